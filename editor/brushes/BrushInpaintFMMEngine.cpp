/*
 * Fills the masked hole of a photo by marching a band from its edge inwards, on flat row-major
 * arrays that cover one work area. run copies the area out of src and flags its pixels, outsideFMM
 * measures distances away from the hole, two passes take colour and distance gradients, and
 * insideFMM fills pixel by pixel before run copies the area to dst. The order matters because
 * later stages read the flags and T left by earlier ones. Colours come from Known pixels alone,
 * distances from Band and Known ones. The image is source and target at once, so pixels filled
 * early feed deeper ones.
 */
#include "BrushInpaintFMMEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace BrushInpaintFMM {

namespace {

// Row comes before column here, yet width before height; all four are plain ints, so a swapped
// pair compiles unnoticed.
inline bool insideArea(int row, int col, int width, int height)
{
    return row >= 0 && col >= 0 && row < height && col < width;
}

// Holds only for 32-bit images, which run checks by depth. constScanLine reads without detaching
// shared image data.
inline QRgb pixelAt(const QImage &image, int row, int col)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(row))[col];
}

// The three channels (red, green, blue) of a pixel as floats.
inline void channels(QRgb p, float out[3])
{
    out[0] = float(qRed(p));
    out[1] = float(qGreen(p));
    out[2] = float(qBlue(p));
}

// Whether the pixel has a 4-neighbour inside the hole (outside the area counts as not).
inline bool nextToInside(const uchar *flags, int row, int col, int width, int height)
{
    static const int dr[4] = {-1, 0, 0, 1}, dc[4] = {0, -1, 1, 0};
    for (int k = 0; k < 4; ++k) {
        const int r = row + dr[k], c = col + dc[k];
        if (insideArea(r, c, width, height) && flags[r * width + c] == Inside)
            return true;
    }
    return false;
}

} // namespace

// Only T decides; entries of equal T compare false both ways, so their order is left to the heap.
bool heapGreater(const HeapValue &a, const HeapValue &b)
{
    return a.T > b.T;
}

float min(float a, float b, float c, float d)
{
    return std::min(std::min(a, b), std::min(c, d));
}

void initialize(const QImage &image, uchar *mask, uchar *flags)
{
    const int width = image.width(), height = image.height();
    const int count = width * height;
    for (int i = 0; i < count; ++i)
        flags[i] = mask[i] ? Inside : Far;
    // Needs the Inside flags of the whole area in place, as right and lower neighbours are looked
    // at too. Setting Band on the way does not disturb the test, which looks for Inside only. A
    // single mask row 0 1 1 0 0 becomes Band, Inside, Inside, Band, Far.
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            uchar &f = flags[row * width + col];
            if (f != Inside && nextToInside(flags, row, col, width, height))
                f = Band;
        }
    }
}

// Solves (t - t1)² + (t - t2)² = 1 for t, from one vertical and one horizontal neighbour on a grid
// of unit steps. A neighbour counts only inside the area and with one of the two given flags.
float solve(uchar *flags, float *T, int r1, int c1, int r2, int c2, int flagA, int flagB, int width, int height)
{
    auto known = [&](int r, int c) {
        if (!insideArea(r, c, width, height))
            return false;
        const int f = flags[r * width + c];
        return f == flagA || f == flagB;
    };
    const bool k1 = known(r1, c1), k2 = known(r2, c2);
    if (k1 && k2) {
        const float t1 = T[r1 * width + c1], t2 = T[r2 * width + c2];
        const double diff = double(t1) - double(t2);
        const double radicand = 2.0 - diff * diff;
        // Neighbours whose distances differ by more than the square root of 2 leave no real root.
        if (radicand < 0.0)
            return kFar;
        const float g = float(std::sqrt(radicand));
        const float h = (t1 + t2 - g) * 0.5f;
        if (h >= t1 && h >= t2)
            return h;
        // The larger root, valid only if it lies behind neither neighbour. Distances 0 and 0 give
        // about 0.71, 0 and 1 give 1; 0 and 1.2 give about 0.97, which is below 1.2, so the result
        // is kFar.
        const float s = h + g;
        if (t1 <= s && t2 <= s)
            return s;
        return kFar;
    }
    // With a single usable neighbour the front is taken to arrive straight from it, one step
    // further on.
    if (k1)
        return T[r1 * width + c1] + 1.0f;
    if (k2)
        return T[r2 * width + c2] + 1.0f;
    return kFar;
}

float distance(uchar *flags, float *T, int row, int col, int width, int height)
{
    // The pixel's own flag and T are not read, so a caller may set its flag first. A quadrant that
    // returns kFar drops out as soon as another gives a smaller value.
    return min(solve(flags, T, row - 1, col, row, col - 1, Band, Known, width, height),
               solve(flags, T, row + 1, col, row, col - 1, Band, Known, width, height),
               solve(flags, T, row - 1, col, row, col + 1, Band, Known, width, height),
               solve(flags, T, row + 1, col, row, col + 1, Band, Known, width, height));
}

// Expects T of the Band pixels to be set already, since they are pushed with the value found
// there; run starts them at 0. The heap is drained on return, which lets insideFMM reuse it.
void outsideFMM(const QImage &image, Heap<HeapValue> &heap, uchar *flags, float *T)
{
    const int width = image.width(), height = image.height();
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int i = row * width + col;
            if (flags[i] == Far)
                T[i] = kFar;
            else if (flags[i] == Band)
                heap.push(HeapValue{col, row, T[i]});
        }
    }
    static const int dr[4] = {-1, 0, 0, 1}, dc[4] = {0, -1, 1, 0};
    while (!heap.empty()) {
        const HeapValue v = heap.pop();
        for (int k = 0; k < 4; ++k) {
            const int r = v.y + dr[k], c = v.x + dc[k];
            if (!insideArea(r, c, width, height))
                continue;
            const int i = r * width + c;
            // Band and Known pixels are settled, and hole pixels are left to insideFMM.
            if (flags[i] != Far)
                continue;
            const float t = distance(flags, T, r, c, width, height);
            T[i] = t;
            // Limits the march to a rim around the hole, wider than the 5-pixel reach of inpaint.
            // A lone neighbour at 9 gives 10, which is stored but neither flagged nor pushed; the
            // pixel stays Far, is no colour source, and may be computed again from another
            // neighbour.
            if (t < 10.0f) {
                flags[i] = Known;
                heap.push(HeapValue{c, r, t});
            }
        }
    }
    // Distances outside turn negative only after the march, which needs them positive. Across the
    // edge T then runs -2, -1, 0, 1 with one steady slope, instead of falling to the band and
    // rising again. Band pixels keep their value.
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        if (flags[i] == Far || flags[i] == Known)
            T[i] = -T[i];
    }
}

// Hole neighbours are left out, as their colours are not filled yet. Where neither neighbour on an
// axis takes part, the old entry for that axis stays.
void get_gI(const QImage &image, float *gIx, float *gIy, uchar *flags, int row, int col)
{
    const int width = image.width(), height = image.height();
    auto takesPart = [&](int r, int c) { return insideArea(r, c, width, height) && flags[r * width + c] != Inside; };
    float here[3];
    channels(pixelAt(image, row, col), here);
    float *gx = gIx + size_t(row * width + col) * 3, *gy = gIy + size_t(row * width + col) * 3;
    // A third of the one-sided difference where one neighbour takes part, a sixth
    // of the two differences' sum where both do.
    auto gradient = [&](int r1, int c1, int r2, int c2, float *out) {
        const bool before = takesPart(r1, c1), after = takesPart(r2, c2);
        if (!before && !after)
            return;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        if (before) {
            float v[3];
            channels(pixelAt(image, r1, c1), v);
            for (int k = 0; k < 3; ++k)
                sum[k] += here[k] - v[k];
        }
        if (after) {
            float v[3];
            channels(pixelAt(image, r2, c2), v);
            for (int k = 0; k < 3; ++k)
                sum[k] += v[k] - here[k];
        }
        // Both cases agree on an even ramp: for 90, 120, 150 the middle pixel gets (30 + 30) / 6 =
        // 10, and with one neighbour missing 30 / 3 = 10.
        const float divisor = before && after ? 6.0f : 3.0f;
        for (int k = 0; k < 3; ++k)
            out[k] = sum[k] / divisor;
    };
    gradient(row, col - 1, row, col + 1, gx);
    gradient(row - 1, col, row + 1, col, gy);
}

void init_gI(const QImage &image, float *gIx, float *gIy, uchar *flags)
{
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col)
            get_gI(image, gIx, gIy, flags, row, col);
}

// Differs from get_gI in that the differences are averaged in full: T of -2, -1, 0 gives (1 + 1) /
// 2 = 1 at the middle pixel. It reads the signed distances, so outsideFMM must have finished.
void get_gT(const QImage &image, uchar *flags, float *T, float *gTx, float *gTy, int row, int col)
{
    const int width = image.width(), height = image.height();
    auto takesPart = [&](int r, int c) { return insideArea(r, c, width, height) && flags[r * width + c] != Inside; };
    const float here = T[row * width + col];
    auto gradient = [&](int r1, int c1, int r2, int c2, float &out) {
        const bool before = takesPart(r1, c1), after = takesPart(r2, c2);
        if (!before && !after)
            return;
        float sum = 0.0f;
        if (before)
            sum += here - T[r1 * width + c1];
        if (after)
            sum += T[r2 * width + c2] - here;
        out = sum / float(int(before) + int(after));
    };
    gradient(row, col - 1, row, col + 1, gTx[row * width + col]);
    gradient(row - 1, col, row + 1, col, gTy[row * width + col]);
}

// A gradient depends on the pixel and its 4-neighbours, so one newly filled pixel affects just
// these five entries.
void renew_gI_gT(const QImage &image, uchar *flags, float *T, float *gTx, float *gTy, float *gIx, float *gIy, int row,
                 int col)
{
    const int width = image.width(), height = image.height();
    static const int dr[5] = {-1, 0, 0, 0, 1}, dc[5] = {0, -1, 0, 1, 0};
    for (int k = 0; k < 5; ++k) {
        if (insideArea(row + dr[k], col + dc[k], width, height))
            get_gI(image, gIx, gIy, flags, row + dr[k], col + dc[k]);
    }
    for (int k = 0; k < 5; ++k) {
        if (insideArea(row + dr[k], col + dc[k], width, height))
            get_gT(image, flags, T, gTx, gTy, row + dr[k], col + dc[k]);
    }
}

// Each source's weight is the product of three factors: direction, closeness and similarity of T.
// The target must not be flagged Inside any more by the time its gradients are renewed, but it
// still is while this runs from insideFMM.
void inpaint(QImage &image, int row, int col, uchar *flags, float *T, float *gTx, float *gTy, float *gIx, float *gIy)
{
    const int width = image.width(), height = image.height();
    const float tx = T[row * width + col];
    float weighted[3] = {0.0f, 0.0f, 0.0f}, plain[3] = {0.0f, 0.0f, 0.0f};
    float weights = 0.0f;
    int contributors = 0;
    for (int r = row - 5; r <= row + 5; ++r) {
        for (int c = col - 5; c <= col + 5; ++c) {
            if ((r == row && c == col) || !insideArea(r, c, width, height))
                continue;
            const int i = r * width + c;
            // Band pixels do not contribute until insideFMM pops them and flags them Known.
            if (flags[i] != Known)
                continue;
            const int dr = row - r, dc = col - c;
            const float length = float(std::sqrt(double(dr * dr + dc * dc)));
            // Cuts the 11 × 11 window to a disc: offset (3, 4) has length 5 and stays, (4, 4) has
            // about 5.66 and goes.
            if (length > 5.0f)
                continue;
            // How well the offset from source to target lines up with the gradient of T at the
            // source. With gTx = 1, gTy = 0 and a source 3 columns left and 4 rows up this is 3 /
            // 5 = 0.6, and dst is 1 / 25 = 0.04.
            const float dir = std::fabs(gTy[i] * float(dr) + gTx[i] * float(dc)) / length;
            const float dst = float(1.0 / double(dr * dr + dc * dc));
            const float lev = 1.0f / (1.0f + std::fabs(T[i] - tx));
            const float w = dir * dst * lev;
            float v[3];
            channels(pixelAt(image, r, c), v);
            // A source that still borders the hole lends its plain colour; the others are
            // extrapolated along their gradient to the target.
            if (!nextToInside(flags, r, c, width, height)) {
                for (int k = 0; k < 3; ++k)
                    v[k] += gIy[size_t(i) * 3 + size_t(k)] * float(dr) + gIx[size_t(i) * 3 + size_t(k)] * float(dc);
            }
            for (int k = 0; k < 3; ++k) {
                weighted[k] += w * v[k];
                plain[k] += v[k];
            }
            weights += w;
            ++contributors;
        }
    }
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(row));
    // Cannot happen from insideFMM, where the pixel just popped is a Known neighbour of the
    // target. A direct call without sources keeps the colour and makes it opaque.
    if (contributors == 0) {
        line[col] = line[col] | 0xff000000u;
        return;
    }
    int out[3];
    for (int k = 0; k < 3; ++k) {
        // Where every weight vanished (no band direction at any source) the
        // sources count alike.
        const float value = weights > 0.0f ? weighted[k] / weights : plain[k] / float(contributors);
        // Extrapolation can leave the byte range: 250 with a gradient of 3 over 3 columns gives
        // 259, stored as 255. Fractions are cut off, not rounded.
        out[k] = std::clamp(int(value), 0, 255);
    }
    line[col] = qRgba(out[0], out[1], out[2], 255);
}

void insideFMM(QImage &image, Heap<HeapValue> &heap, uchar *flags, float *T, float *gTx, float *gTy, float *gIx,
               float *gIy)
{
    const int width = image.width(), height = image.height();
    // outsideFMM leaves Band flags as they are, so the hole's edge can be collected again here.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (flags[row * width + col] == Band)
                heap.push(HeapValue{col, row, T[row * width + col]});
    static const int dr[4] = {-1, 0, 0, 1}, dc[4] = {0, -1, 1, 0};
    while (!heap.empty()) {
        const HeapValue v = heap.pop();
        // Must come before the neighbours are filled, so that inpaint finds this pixel as a
        // source.
        flags[v.y * width + v.x] = Known;
        for (int k = 0; k < 4; ++k) {
            const int r = v.y + dr[k], c = v.x + dc[k];
            if (!insideArea(r, c, width, height))
                continue;
            const int i = r * width + c;
            // A filled pixel becomes Band and never Inside again, so each hole pixel is filled and
            // pushed once and the loop ends.
            if (flags[i] != Inside)
                continue;
            inpaint(image, r, c, flags, T, gTx, gTy, gIx, gIy);
            // Set before the gradients are renewed, because pixels flagged Inside are left out of
            // their neighbours' differences.
            flags[i] = Band;
            renew_gI_gT(image, flags, T, gTx, gTy, gIx, gIy, r, c);
            // Outside the hole its pixels touch only Band pixels, so the negated distances of the
            // rim never enter this solve.
            T[i] = distance(flags, T, r, c, width, height);
            heap.push(HeapValue{c, r, T[i]});
        }
    }
}

} // namespace BrushInpaintFMM

using namespace BrushInpaintFMM;

BrushInpaintFMMEngine::BrushInpaintFMMEngine(QObject *parent)
    : QObject(parent)
{
}

BrushInpaintFMMEngine::~BrushInpaintFMMEngine() = default;

// Halves round down: columns 10 to 19 grow by 5 to 5 to 24, while a rectangle one pixel wide does
// not grow sideways.
QRect BrushInpaintFMMEngine::workArea(const QRect &rect, const QSize &size)
{
    const QRect r = rect.normalized();
    const int ex = (r.right() - r.left() + 1) / 2, ey = (r.bottom() - r.top() + 1) / 2;
    const int left = std::max(0, r.left() - ex), top = std::max(0, r.top() - ey);
    const int right = std::min(r.right() + ex, size.width() - 1), bottom = std::min(r.bottom() + ey, size.height() - 1);
    // Reached for a null rectangle or one that lies wholly off the image even after growing; run
    // then leaves dst alone.
    if (left > right || top > bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void BrushInpaintFMMEngine::run(const QImage &src, QImage &dst, const QImage *mask, const QRect &rect, int)
{
    if (src.isNull() || src.depth() != 32 || dst.size() != src.size() || dst.depth() != 32 || !mask ||
        mask->size() != src.size() || mask->depth() != 8)
        return;
    const QRect area = workArea(rect, src.size());
    if (area.isEmpty())
        return;
    const int width = area.width(), height = area.height();
    const size_t count = size_t(width) * size_t(height);
    QImage image = src.copy(area);
    if (image.isNull())
        return;
    try {
        std::vector<uchar> holes(count), flags(count);
        size_t holeCount = 0;
        for (int row = 0; row < height; ++row) {
            const uchar *m = mask->constScanLine(area.top() + row) + area.left();
            std::memcpy(holes.data() + size_t(row) * size_t(width), m, size_t(width));
            for (int col = 0; col < width; ++col)
                holeCount += m[col] != 0;
        }
        // Without a hole there is nothing to fill, and without a known pixel nothing to fill from;
        // the copied area then goes to dst unchanged. In between, every hole pixel is reached,
        // since the area is 4-connected and some known pixel borders each part of the hole.
        if (holeCount > 0 && holeCount < count) {
            std::vector<float> T(count, 0.0f), gTx(count, 0.0f), gTy(count, 0.0f);
            std::vector<float> gIx(count * 3, 0.0f), gIy(count * 3, 0.0f);
            initialize(image, holes.data(), flags.data());
            Heap<HeapValue> heap(heapGreater);
            outsideFMM(image, heap, flags.data(), T.data());
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col)
                    get_gI(image, gIx.data(), gIy.data(), flags.data(), row, col);
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col)
                    get_gT(image, flags.data(), T.data(), gTx.data(), gTy.data(), row, col);
            insideFMM(image, heap, flags.data(), T.data(), gTx.data(), gTy.data(), gIx.data(), gIy.data());
        }
    } catch (const std::bad_alloc &) {
        // All work happens on the copy, so dst has not been written yet when an allocation fails
        // here.
        return; // dst as it was
    }
    // Copies row by row, since dst is wider than the area in general and its lines have their own
    // stride; 4 is the bytes per pixel.
    for (int row = 0; row < height; ++row)
        std::memcpy(dst.scanLine(area.top() + row) + size_t(area.left()) * 4, image.constScanLine(row),
                    size_t(width) * 4);
}

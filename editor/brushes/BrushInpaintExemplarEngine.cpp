/*
 * Fills the masked pixels of a picture by copying from 7 × 7 windows of its unmasked part: take
 * the front pixel of highest priority, find the best matching source window, copy its pixels into
 * the gap, renew marks and priorities nearby. An ExemplarVar holds this state for one resolution;
 * the engine has a full-size one and, from scale 2 on, a reduced one that can steer the full-size
 * search. prePare() comes first, then drawBoundary(), whose box makeMaskRange() and checkScale()
 * read. Front marks and source maps of both levels must exist before run(), which copies mWorking
 * to the result.
 */
#include "BrushInpaintExemplarEngine.h"

#include "FilterWorker.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kHalf = 3; // 7 × 7 windows
// A mark is 0 for a known pixel, kFront for a hole pixel on the rim and kHole for one further in.
// Both hole values are non-zero, so "known" can be tested as mark == 0.
constexpr uchar kHole = 255;
constexpr uchar kFront = 254;

} // namespace

// ---------------------------------------------------------------- ExemplarVar

bool ExemplarVar::init(QImage &image, const uchar *fullMask, int levelScale)
{
    // Also drops the state of an earlier picture; the two radius and margin settings and
    // remainingCount survive it.
    release();
    const int iw = image.width();
    const int ih = image.height();
    if (image.isNull() || image.depth() != 32 || !fullMask)
        return false;
    try {
        if (levelScale < 2) {
            scale = 1;
            width = iw;
            height = ih;
            // The full-size level works directly on the image's own memory, so filling changes the
            // image. The image must stay alive and must not be reassigned or detached while this
            // level is in use.
            pixels = reinterpret_cast<QRgb *>(image.bits());
            mask.assign(fullMask, fullMask + size_t(iw) * size_t(ih));
        } else {
            scale = levelScale;
            width = iw / levelScale;
            height = ih / levelScale;
            if (width <= 0 || height <= 0) {
                release();
                return false;
            }
            // Smooth scaling may return another 32-bit format, hence the conversion back: pixels
            // copied within the level must keep the layout of the input.
            scaledImage = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(image.format());
            // Pixels are addressed as y × width + x without a separate stride, so padded rows
            // could not be used.
            if (scaledImage.isNull() || scaledImage.bytesPerLine() != width * 4) {
                release();
                return false;
            }
            pixels = reinterpret_cast<QRgb *>(scaledImage.bits());
            mask.assign(size_t(width) * size_t(height), 0);
            remainingCount = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    bool any = false;
                    // A reduced pixel belongs to the hole as soon as one pixel of its block is
                    // masked; a colour mixed with hole content is therefore not taken as known. At
                    // scale 4, reduced pixel (2, 1) looks at columns 8 to 11 and rows 4 to 7.
                    for (int yy = y * levelScale; yy < qMin(ih, (y + 1) * levelScale) && !any; ++yy)
                        for (int xx = x * levelScale; xx < qMin(iw, (x + 1) * levelScale) && !any; ++xx)
                            any = fullMask[size_t(yy) * size_t(iw) + size_t(xx)] != 0;
                    if (any) {
                        mask[size_t(index(x, y))] = 1;
                        ++remainingCount;
                    }
                }
            }
        }
        const size_t n = size_t(width) * size_t(height);
        marks.assign(n + 1, 0);
        source.assign(n + 1, 0);
        confidence.assign(n + 1, 0.f);
        priorities.assign(n + 1, 0.f);
        grey.assign(n + 1, 0.f);
        planes.assign(3 * n, 0);
    } catch (const std::bad_alloc &) {
        release();
        return false;
    }
    // The hole's bounding box starts inverted so that drawBoundary() can narrow it with minimums
    // and maximums. With no hole it stays inverted, and loops from top to bottom do not run.
    top = height;
    bottom = 0;
    left = width;
    right = 0;
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i) {
        const QRgb p = pixels[i];
        const bool hole = mask[i] != 0;
        // The planes are a snapshot of the colours before filling, used for the candidate side of
        // the window comparison. Hole pixels are stored as pure red. update() does not refresh the
        // planes, so the source map must contain only windows that were known from the start.
        planes[i] = hole ? 255 : uchar(qRed(p));
        planes[n + i] = hole ? 0 : uchar(qGreen(p));
        planes[2 * n + i] = hole ? 0 : uchar(qBlue(p));
    }
    return true;
}

void ExemplarVar::release()
{
    // Resets the level but carries over the settings and the hole count. prePare() counts the
    // masked pixels before init() runs, and init() begins with this reset; without the carry-over
    // the count would be lost.
    const int keepScaleRadius = brushRadius;
    const float keepRate = marginRate;
    const int keepRemaining = remainingCount;
    *this = ExemplarVar();
    brushRadius = keepScaleRadius;
    marginRate = keepRate;
    remainingCount = keepRemaining;
}

// Turns the mask into marks and confidences (0 in the hole, 1 outside), finds the hole's bounding
// box and derives the search box from it. It overwrites front marks, so drawBoundaryMark() has to
// follow it.
void ExemplarVar::drawBoundary()
{
    if (!isReady())
        return;
    holeTotal = 0;
    filledCount = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(index(x, y));
            if (mask[i]) {
                marks[i] = kHole;
                confidence[i] = 0.f;
                top = qMin(top, y);
                bottom = qMax(bottom, y);
                left = qMin(left, x);
                right = qMax(right, x);
                ++holeTotal;
            } else {
                marks[i] = 0;
                confidence[i] = 1.0f;
            }
        }
    }
    const float m = marginRate;
    // The search box is the hole's box grown by marginRate times its size, plus a few pixels. With
    // left 100, right 200 and rate 0.5, boxLeft is 100 - 50 - 7 = 43, the span is 100 × 2 + 8 =
    // 208 and boxRight is 43 + 208 - 1 = 250.
    boxLeft = qMax(0, int((float)left - (float)(right - left) * m - 6 - 1));
    boxTop = qMax(0, int((float)top - (float)(bottom - top) * m - 6 - 1));
    const double g = 2.0 * double(m) + 1.0;
    const int spanX = int((double)(right - left) * g + 6 + 2);
    const int spanY = int((double)(bottom - top) * g + 6 + 2);
    // The span is cut at the image edge. When boxLeft was clamped to 0 the span is not shortened,
    // so the box reaches further to the right instead.
    boxRight = boxLeft + (boxLeft + spanX <= width ? spanX : width - boxLeft) - 1;
    boxBottom = boxTop + (boxTop + spanY <= height ? spanY : height - boxTop) - 1;
    searchRect = searchBox();
}

// Turns hole pixels into front pixels where they touch a known pixel on one of four sides or lie
// on the image edge. Working in place is fine: a new front mark is not 0, so it cannot make its
// neighbour a front pixel too.
void ExemplarVar::applyFront(int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            uchar &m = marks[size_t(index(x, y))];
            if (m != kHole)
                continue;
            // The edge tests come first because they keep the four neighbour reads inside the
            // image.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1 || marks[size_t(index(x - 1, y))] == 0
                || marks[size_t(index(x + 1, y))] == 0 || marks[size_t(index(x, y - 1))] == 0
                || marks[size_t(index(x, y + 1))] == 0)
                m = kFront;
        }
    }
}

void ExemplarVar::drawBoundaryMark()
{
    // Only hole pixels become front pixels: the hole's bounding box holds them all.
    if (isReady() && holeTotal > 0)
        applyFront(left, top, right, bottom);
}

// Limits the source area to the surroundings of the hole: the search box is divided into coarse
// cells, the cells containing hole pixels are grown by 20 steps, and the result is written out as
// a map of 255 and 0 per pixel. Needs the box from drawBoundary().
void ExemplarVar::makeMaskRange()
{
    if (!isReady())
        return;
    constexpr int kCells = 81;
    // Rounds up so that 80 cells cover the box: a width of 208 gives (208 + 79) / 80 = 3 pixels a
    // cell, and 80 × 3 = 240 reaches past the end.
    const int cellW = qMax(1, (boxRight - boxLeft + 1 + 79) / 80);
    const int cellH = qMax(1, (boxBottom - boxTop + 1 + 79) / 80);
    std::vector<uchar> grid(size_t(kCells * kCells), 0);
    auto cellSpan = [&](int i, int j, int &x0, int &x1, int &y0, int &y1) {
        x0 = boxLeft + i * cellW;
        y0 = boxTop + j * cellH;
        x1 = qMin(width, x0 + cellW);
        y1 = qMin(height, y0 + cellH);
        return x0 < x1 && y0 < y1;
    };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            int x0, x1, y0, y1;
            if (!cellSpan(i, j, x0, x1, y0, y1))
                continue;
            bool hole = false;
            for (int y = y0; y < y1 && !hole; ++y)
                for (int x = x0; x < x1 && !hole; ++x)
                    hole = mask[size_t(index(x, y))] != 0;
            if (hole)
                grid[size_t(j * kCells + i)] = 255;
        }
    }
    auto cell = [&](int i, int j) -> int {
        return (i < 0 || j < 0 || i >= kCells || j >= kCells) ? 0 : grid[size_t(j * kCells + i)];
    };
    // Each pass adds one ring of cells, numbered with the pass. A neighbour numbered p was set in
    // this same pass and is ignored; otherwise growth would run across the grid in a single pass.
    // From a lone hole cell at (40, 40), cell (45, 42) is reached in pass 5 + 2 = 7.
    for (int p = 1; p <= 20; ++p) {
        for (int j = 0; j < kCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                if (grid[size_t(j * kCells + i)])
                    continue;
                const int n[4] = {cell(i + 1, j), cell(i - 1, j), cell(i, j + 1), cell(i, j - 1)};
                for (int v : n) {
                    if (v != 0 && v != p) {
                        grid[size_t(j * kCells + i)] = uchar(p);
                        break;
                    }
                }
            }
        }
    }
    try {
        maskRange.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc &) {
        // An empty map means "no restriction" to drawSource(), so running out of memory here
        // merely widens the source area.
        maskRange.clear();
        return;
    }
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            int x0, x1, y0, y1;
            if (!grid[size_t(j * kCells + i)] || !cellSpan(i, j, x0, x1, y0, y1))
                continue;
            for (int y = y0; y < y1; ++y)
                std::memset(maskRange.data() + index(x0, y), 255, size_t(x1 - x0));
        }
    }
}

// Computes the greys that the gradients read. It covers the search box, with its right and bottom
// ends excluded; pixels outside keep the 0 set by init(). Must run before initPriority().
void ExemplarVar::convert2Gray()
{
    if (!isReady())
        return;
    for (int y = qMax(0, boxTop); y < qMin(height, boxBottom); ++y) {
        for (int x = qMax(0, boxLeft); x < qMin(width, boxRight); ++x) {
            const QRgb p = pixels[index(x, y)];
            // The three weights add up to 32767, so the result stays between 0 and 255 and white
            // gives 255.
            grey[size_t(index(x, y))] = float(9765 * qBlue(p) + 19267 * qGreen(p) + 3735 * qRed(p)) / 32767.f;
        }
    }
}

// Marks with 1 the centres whose whole 7 × 7 window is known and, if there is a range map, lies
// within it. Run it before filling starts: pixels filled later count as known, but the planes
// still hold the hole's placeholder colour for them.
void ExemplarVar::drawSource()
{
    if (!isReady())
        return;
    std::fill(source.begin(), source.end(), 0);
    const bool ranged = !maskRange.empty();
    // Keeping three pixels away from the image edge lets the window loops read without bounds
    // tests.
    for (int y = qMax(kHalf, boxTop); y < qMin(height - kHalf, boxBottom); ++y) {
        for (int x = qMax(kHalf, boxLeft); x < qMin(width - kHalf, boxRight); ++x) {
            bool ok = true;
            for (int dy = -kHalf; dy <= kHalf && ok; ++dy) {
                for (int dx = -kHalf; dx <= kHalf && ok; ++dx) {
                    const size_t i = size_t(index(x + dx, y + dy));
                    ok = marks[i] == 0 && (!ranged || maskRange[i] != 0);
                }
            }
            source[size_t(index(x, y))] = ok ? 1 : 0;
        }
    }
}

// Gives the front pixels their first priorities and clears the rest. Needs the greys and the front
// marks; afterwards fill() keeps the values current around each copied window.
void ExemplarVar::initPriority()
{
    if (!isReady())
        return;
    std::fill(priorities.begin(), priorities.end(), 0.f);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (marks[size_t(index(x, y))] == kFront)
                priorities[size_t(index(x, y))] = priority(x, y);
}

// The product favours rim pixels where a strong edge runs into the hole and much of the window is
// already known. If either factor is 0, the priority is 0.
float ExemplarVar::priority(int x, int y) const
{
    return computeData(x, y) * computeConfidence(x, y);
}

// Looks through the hole's bounding box for the next pixel to fill. Strict comparisons let the
// first pixel in row order win a tie. Returns false, leaving x and y untouched, when no front
// pixel is left.
bool ExemplarVar::getPriorityPos(int &x, int &y) const
{
    float best = 0.f;
    int bx = -1, by = -1;
    // Fallback when every priority is 0 (uniform surroundings): the front pixel of
    // highest confidence, first in row-major order.
    float bestConf = -1.f;
    int cx = -1, cy = -1;
    for (int v = top; v <= bottom; ++v) {
        for (int u = left; u <= right; ++u) {
            const size_t i = size_t(index(u, v));
            // Filled pixels keep their old priority value, so the mark has to be tested before the
            // priority is trusted.
            if (marks[i] != kFront)
                continue;
            if (priorities[i] > best) {
                best = priorities[i];
                bx = u;
                by = v;
            }
            if (confidence[i] > bestConf) {
                bestConf = confidence[i];
                cx = u;
                cy = v;
            }
        }
    }
    if (bx >= 0) {
        x = bx;
        y = by;
        return true;
    }
    if (cx >= 0) {
        x = cx;
        y = cy;
        return true;
    }
    return false;
}

void ExemplarVar::setBrushRadius(int r)
{
    // Converts a full-size radius to this level and keeps it between 6 and 60: 100 at scale 4
    // becomes 25, and 0 becomes 6. Since it uses scale, it has to be called after init().
    brushRadius = qBound(6, r / qMax(1, scale), 60);
}

// The mean confidence of the 7 × 7 window, with pixels outside the image counting as 0. The
// divisor stays 49: at an image corner just 16 pixels exist, so the value cannot exceed 16 / 49,
// about 0.33.
float ExemplarVar::computeConfidence(int x, int y) const
{
    float sum = 0.f;
    for (int v = qMax(0, y - kHalf); v <= qMin(height - 1, y + kHalf); ++v)
        for (int u = qMax(0, x - kHalf); u <= qMin(width - 1, x + kHalf); ++u)
            sum += confidence[size_t(index(u, v))];
    return sum / 49.f;
}

// Central differences of the grey values. Positions on the image edge take the gradient of the
// pixel one step inwards; a level less than three pixels wide or high gives 0.
void ExemplarVar::getGradient(int x, int y, float &gx, float &gy) const
{
    if (x == 0)
        x = 1;
    if (y == 0)
        y = 1;
    x = qMin(x, width - 2);
    y = qMin(y, height - 2);
    if (x < 1 || y < 1) {
        gx = gy = 0.f;
        return;
    }
    gx = (grey[size_t(index(x + 1, y))] - grey[size_t(index(x - 1, y))]) * 0.5f;
    gy = (grey[size_t(index(x, y + 1))] - grey[size_t(index(x, y - 1))]) * 0.5f;
}

// Yields the unit vector from the first to the second front pixel found among the eight neighbours
// in row order, so it follows the front. Neighbours at (x - 1, y) and (x + 1, y) give dy 0 and dx
// 2, hence ny 0 and nx 1. Note that ny comes before nx in the parameters.
void ExemplarVar::getNorm(int x, int y, float &ny, float &nx) const
{
    int found = 0;
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    for (int v = qMax(0, y - 1); v <= qMin(height - 1, y + 1) && found < 2; ++v) {
        for (int u = qMax(0, x - 1); u <= qMin(width - 1, x + 1) && found < 2; ++u) {
            if ((u == x && v == y) || marks[size_t(index(u, v))] != kFront)
                continue;
            if (found == 0) {
                r0 = v;
                c0 = u;
            } else {
                r1 = v;
                c1 = u;
            }
            ++found;
        }
    }
    // With fewer than two front neighbours there is no direction to measure; a fixed vector of
    // length 1 stands in. Past this point the two pixels differ, so the length is not 0.
    if (found < 2) {
        ny = 0.6f;
        nx = 0.8f;
        return;
    }
    const float dy = float(r1 - r0);
    const float dx = float(c1 - c0);
    const float len = std::fabs(std::sqrt(dy * dy + dx * dx));
    ny = dy / len;
    nx = dx / len;
}

// Rates how strongly picture structure meets the front: the steepest gradient in the window is
// combined with the front direction. For a horizontal front (ny 0, nx 1) the result is |gx| / 255,
// so vertical edges running into the hole score high.
float ExemplarVar::computeData(int x, int y) const
{
    float gx = 0.f, gy = 0.f, best = -1.f;
    for (int v = qMax(1, y - kHalf); v <= qMin(height - 2, y + kHalf); ++v) {
        for (int u = qMax(1, x - kHalf); u <= qMin(width - 2, x + kHalf); ++u) {
            // A gradient counts only if the pixel and its four neighbours are known; otherwise
            // greys of unfilled pixels would look like edges. If no pixel qualifies, the gradient
            // stays 0 and so does the priority.
            if (!known(u, v) || !known(u - 1, v) || !known(u + 1, v) || !known(u, v - 1) || !known(u, v + 1))
                continue;
            float ax, ay;
            getGradient(u, v, ax, ay);
            const float mag = ax * ax + ay * ay;
            if (mag > best) {
                best = mag;
                gx = ax;
                gy = ay;
            }
        }
    }
    float ny, nx;
    getNorm(x, y, ny, nx);
    const float diff = float(double(gy) * ny - double(gx) * nx);
    return std::fabs(diff) / 255.f;
}

// Finds the source centre whose window has the smallest sum of squared colour differences to the
// known pixels around (x, y). Those pixels are gathered once as taps, including ones filled
// earlier, and compared with the planes. Returns false with sx and sy at -1 when the rectangle
// holds no source centre.
bool ExemplarVar::searchIn(const QRect &rect, int x, int y, int &sx, int &sy) const
{
    sx = sy = -1;
    struct Tap
    {
        int dx, dy;
        // dy x width + dx: the tap's offset from a window centre.
        ptrdiff_t offset;
        int r, g, b;
    };
    Tap taps[49];
    int count = 0;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const int u = x + dx, v = y + dy;
            if (!inside(u, v) || !known(u, v))
                continue;
            const QRgb p = pixels[index(u, v)];
            taps[count++] = {dx, dy, ptrdiff_t(dy) * width + dx, qRed(p), qGreen(p), qBlue(p)};
        }
    }
    const size_t n = size_t(width) * size_t(height);
    const uchar *pr = planes.data();
    const uchar *pg = pr + n;
    const uchar *pb = pg + n;
    // Larger than the worst possible sum, 49 × 3 × 255² = 9558675, so the first candidate is
    // accepted however poor it is.
    qint64 best = 99999999;
    // The right and bottom of the rectangle are exclusive ends here.
    const int x0 = qMax(0, rect.left()), x1 = qMin(width, rect.right());
    const int y0 = qMax(0, rect.top()), y1 = qMin(height, rect.bottom());
    for (int cy = y0; cy < y1; ++cy) {
        for (int cx = x0; cx < x1; ++cx) {
            const size_t centre = size_t(index(cx, cy));
            if (source[centre] != 1)
                continue;
            qint64 sum = 0;
            if (cx >= kHalf && cy >= kHalf && cx < width - kHalf && cy < height - kHalf) {
                // The whole window lies in the level (as for every centre of the
                // source map): no tap needs its bounds tested.
                for (int t = 0; t < count && sum <= best; ++t) {
                    const size_t i = size_t(ptrdiff_t(centre) + taps[t].offset);
                    const int dr = pr[i] - taps[t].r, dg = pg[i] - taps[t].g, db = pb[i] - taps[t].b;
                    sum += dr * dr + dg * dg + db * db;
                }
            } else {
                for (int t = 0; t < count && sum <= best; ++t) {
                    const int u = cx + taps[t].dx, v = cy + taps[t].dy;
                    if (!inside(u, v))
                        continue;
                    const size_t i = size_t(index(u, v));
                    const int dr = pr[i] - taps[t].r, dg = pg[i] - taps[t].g, db = pb[i] - taps[t].b;
                    sum += qint64(dr * dr + dg * dg + db * db);
                }
            }
            // Among equal matches the first in row order is kept.
            if (sum < best) {
                best = sum;
                sx = cx;
                sy = cy;
            }
        }
    }
    return sx >= 0;
}

// Searches the current searchRect, which mapSearchRect() and processNearest() move between calls.
bool ExemplarVar::patchTextureA(int x, int y, int &sx, int &sy) const
{
    return searchIn(searchRect, x, y, sx, sy);
}

// Searches a square of radius r around the target, clipped to searchRect. The return value does
// not tell whether a source was found (sx does) but whether the scanned box differed from
// searchRect, that is, whether a larger radius could still bring new candidates.
bool ExemplarVar::patchTextureScale(int x, int y, int &sx, int &sy, int r) const
{
    if (r == 0) {
        searchIn(searchRect, x, y, sx, sy);
        return false;
    }
    const int l = qMax(x - r, searchRect.left()), t = qMax(y - r, searchRect.top());
    const int rr = qMin(x + r, searchRect.right()), b = qMin(y + r, searchRect.bottom());
    QRect scan = exemplarBox(l, t, rr, b);
    // The target can lie so far outside searchRect that nothing of the square remains; then the
    // hole's box joined with the square is scanned.
    if (l >= rr || t >= b)
        scan = exemplarBox(qMin(left, x - r), qMin(top, y - r), qMax(x + r, right), qMax(y + r, bottom));
    searchIn(scan, x, y, sx, sy);
    return scan != searchRect;
}

// Copies the unknown pixels of the target window from the same places in the source window, with
// grey and confidence; known pixels stay as they are. Clearing the mask makes each hole pixel
// count once. Returns the number newly filled, and the calling loops stop on 0, because repeating
// the step would change nothing.
int ExemplarVar::update(int x, int y, int sx, int sy, float c)
{
    int filled = 0;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const int u = x + dx, v = y + dy, su = sx + dx, sv = sy + dy;
            if (!inside(u, v) || !inside(su, sv) || known(u, v))
                continue;
            const size_t t = size_t(index(u, v)), s = size_t(index(su, sv));
            pixels[t] = pixels[s];
            grey[t] = grey[s];
            confidence[t] = c;
            if (mask[t]) {
                mask[t] = 0;
                --remainingCount;
                ++filledCount;
                ++filled;
            }
        }
    }
    return filled;
}

// Rebuilds the marks from the mask around a filled window and then finds the front again. The copy
// reaches 3 pixels and can expose hole pixels one step further, so 8 pixels cover the changes.
void ExemplarVar::updateBoundary(int x, int y)
{
    const int x0 = qMax(0, x - 8), x1 = qMin(width - 1, x + 8);
    const int y0 = qMax(0, y - 8), y1 = qMin(height - 1, y + 8);
    for (int v = y0; v <= y1; ++v)
        for (int u = x0; u <= x1; ++u)
            marks[size_t(index(u, v))] = mask[size_t(index(u, v))] ? kHole : 0;
    applyFront(x0, y0, x1, y1);
}

// A filled pixel lies up to 3 pixels from the target and enters the confidence windows of pixels
// up to 3 further away, hence the reach of 6.
void ExemplarVar::updatePri(int x, int y)
{
    for (int v = qMax(0, y - 6); v <= qMin(height - 1, y + 6); ++v)
        for (int u = qMax(0, x - 6); u <= qMin(width - 1, x + 6); ++u)
            if (marks[size_t(index(u, v))] == kFront)
                priorities[size_t(index(u, v))] = priority(u, v);
}

// Picks a hole pixel within a clipped rectangle. Returns 1 for the front pixel of highest positive
// priority, 2 for the first masked pixel (column by column) if there is none, and 0 when the
// rectangle has no hole pixels left.
int ExemplarVar::findBoundary(int &x, int &y, int x0, int x1, int y0, int y1) const
{
    x0 = qMax(0, x0);
    y0 = qMax(0, y0);
    x1 = qMin(width - 1, x1);
    y1 = qMin(height - 1, y1);
    float best = 0.f;
    int bx = -1, by = -1, mx = -1, my = -1;
    for (int u = x0; u <= x1; ++u) {
        for (int v = y0; v <= y1; ++v) {
            const size_t i = size_t(index(u, v));
            if (marks[i] == kFront && priorities[i] > best) {
                best = priorities[i];
                bx = u;
                by = v;
            }
            if (mx < 0 && mask[i]) {
                mx = u;
                my = v;
            }
        }
    }
    if (bx >= 0) {
        x = bx;
        y = by;
        return 1;
    }
    if (mx >= 0) {
        x = mx;
        y = my;
        return 2;
    }
    return 0;
}

// The order matters: the confidence is taken before update() overwrites values in the window, the
// marks are rebuilt from the mask that update() cleared, and the priorities need the new marks and
// confidences.
int ExemplarVar::fill(int x, int y, int sx, int sy)
{
    const float c = computeConfidence(x, y);
    const int filled = update(x, y, sx, sy, c);
    updateBoundary(x, y);
    updatePri(x, y);
    return filled;
}

// ------------------------------------------------------------------ the engine

BrushInpaintExemplarEngine::BrushInpaintExemplarEngine(int scale, QObject *parent)
    : QObject(parent), mScale(scale)
{
}

BrushInpaintExemplarEngine::~BrushInpaintExemplarEngine()
{
    mFullVar.release();
    mScaledVar.release();
}

// Takes effect at the next drawBoundary(); the rate survives init() and release().
void BrushInpaintExemplarEngine::setMarginRate(float rate)
{
    mFullVar.marginRate = rate;
    mScaledVar.marginRate = rate;
}

// Makes the private 32-bit copy that is filled and sets up the full-size level. A missing mask, or
// one of another size or depth, counts as nothing to fill: the result is true, the level stays
// unready, and run() hands out the plain copy.
bool BrushInpaintExemplarEngine::prePare(const QImage &src, const QImage *mask)
{
    mFailed = false;
    mFullVar.release();
    mScaledVar.release();
    // release() keeps this count, so an old one has to be cleared by hand.
    mFullVar.remainingCount = 0;
    mMaskBuffer.clear();
    mWorking = src.depth() == 32 ? src.copy() : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mWorking.isNull() || mWorking.bytesPerLine() != mWorking.width() * 4) {
        mFailed = !src.isNull();
        mWorking = QImage();
        return false;
    }
    const int w = mWorking.width(), h = mWorking.height();
    if (!mask || mask->size() != src.size() || mask->depth() != 8)
        return true; // nothing to fill
    try {
        mMaskBuffer.assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc &) {
        mFailed = true;
        return false;
    }
    int count = 0;
    for (int y = 0; y < h; ++y) {
        const uchar *row = mask->constScanLine(y);
        // Copied row by row because QImage pads 8-bit rows to a multiple of four bytes: a width of
        // 10 takes 12 bytes.
        std::memcpy(mMaskBuffer.data() + size_t(y) * size_t(w), row, size_t(w));
        for (int x = 0; x < w; ++x)
            count += row[x] != 0;
    }
    // Set before init(), which does not count hole pixels at full size.
    mFullVar.remainingCount = count;
    if (count > 0 && !mFullVar.init(mWorking, mMaskBuffer.data(), 1)) {
        mFailed = true;
        return false;
    }
    return true;
}

void BrushInpaintExemplarEngine::drawBoundary(bool scaled)
{
    if (!scaled)
        mFullVar.drawBoundary();
    else if (mScale > 1)
        mScaledVar.drawBoundary();
}

void BrushInpaintExemplarEngine::makeMaskRange()
{
    mFullVar.makeMaskRange();
}

void BrushInpaintExemplarEngine::drawBoundaryMark(bool scaled)
{
    if (!scaled)
        mFullVar.drawBoundaryMark();
    else if (mScale >= 2)
        mScaledVar.drawBoundaryMark();
}

// Chooses the reduction from an estimate of the search work. A box of 100 × 100 with 1000 hole
// pixels costs 10 million and gives 0 (no reduced level); 208 × 208 with 10000 costs about 433
// million and gives 4; 1000 × 1000 with 30000 reaches 30 billion and gives 8.
int BrushInpaintExemplarEngine::scaleForCost(qint64 cost)
{
    if (cost < 50000000LL)
        return 0;
    if (cost > 29999999999LL)
        return 8;
    return 4;
}

int BrushInpaintExemplarEngine::judgeScale() const
{
    const ExemplarVar &v = mFullVar;
    // Box area times hole pixels, since each filled window may scan the whole box. The 64-bit
    // factors prevent overflow. The box must already have been set by drawBoundary().
    const qint64 cost = qint64(v.boxRight - v.boxLeft + 1) * qint64(v.boxBottom - v.boxTop + 1) * qint64(v.remainingCount);
    return scaleForCost(cost);
}

// Settles the scale, where 0 asks for an automatic choice, and creates the reduced level from the
// still unfilled picture. That level then needs its own boundary, front marks and source map.
void BrushInpaintExemplarEngine::checkScale()
{
    if (!mFullVar.isReady())
        return;
    if (mScale == 0)
        mScale = judgeScale();
    if (mScale >= 2 && !mScaledVar.init(mWorking, mMaskBuffer.data(), mScale)) {
        // No scaled copy (too small, or out of memory): full resolution only.
        mScaledVar.release();
        mScale = 1;
    }
}

// The "Inpaint" "drawsource" keys of one level.
static void exemplarSourceKeys(const ExemplarVar &v, QMap<QString, QVariant> &map, bool withRange)
{
    // The map carries raw pointers into the level's vectors; they become invalid when the level is
    // released or initialised again.
    auto pointer = [](const uchar *p) { return QVariant::fromValue(static_cast<void *>(const_cast<uchar *>(p))); };
    map.insert(QStringLiteral("source"), pointer(v.source.data()));
    map.insert(QStringLiteral("clipRect"), v.searchBox());
    map.insert(QStringLiteral("mark"), pointer(v.marks.data()));
    map.insert(QStringLiteral("winsize"), kHalf);
    if (withRange && !v.maskRange.empty())
        map.insert(QStringLiteral("maskRange"), pointer(v.maskRange.data()));
}

bool BrushInpaintExemplarEngine::getDrawSourceParam(QMap<QString, QVariant> &map) const
{
    // Without buffers (empty mask) there is nothing the kernel may write into.
    if (!mFullVar.isReady())
        return false;
    exemplarSourceKeys(mFullVar, map, true);
    return true;
}

bool BrushInpaintExemplarEngine::getScaleDrawSourceParam(QMap<QString, QVariant> &map) const
{
    if (mScale < 2 || !mScaledVar.isReady())
        return false;
    // The range map is made for the full-size level alone, so it is left out here.
    exemplarSourceKeys(mScaledVar, map, false);
    return true;
}

bool BrushInpaintExemplarEngine::getBoundaryParam(QMap<QString, QVariant> &map, bool scaled) const
{
    if (scaled && mScale < 2)
        return false;
    const ExemplarVar &v = scaled ? mScaledVar : mFullVar;
    if (!v.isReady())
        return false;
    map.insert(QStringLiteral("mark"), QVariant::fromValue(static_cast<void *>(const_cast<uchar *>(v.marks.data()))));
    return true;
}

void BrushInpaintExemplarEngine::drawSource()
{
    mFullVar.drawSource();
    if (mScale >= 2)
        mScaledVar.drawSource();
}

bool BrushInpaintExemplarEngine::aborted() const
{
    return mWorker && mWorker->isAborted();
}

void BrushInpaintExemplarEngine::reportProgress() const
{
    if (!mWorker || mFullVar.holeTotal <= 0)
        return;
    // Spreads the filled share over what remains above progressStart: with a start of 20 and half
    // the hole filled, 20 + 80 / 2 = 60 is reported.
    const qint64 value = progressStart + qint64(100 - progressStart) * mFullVar.filledCount / mFullVar.holeTotal;
    mWorker->progressChanged(int(value));
}

bool BrushInpaintExemplarEngine::processBasic()
{
    mFullVar.convert2Gray();
    mFullVar.initPriority();
    return processNormal();
}

bool BrushInpaintExemplarEngine::processNormal()
{
    return fullPass(false);
}

// Widens the square by brushRadius at a time (20, 40, 60 …) until a source turns up or the scan
// has become the whole searchRect.
bool BrushInpaintExemplarEngine::radiusSearch(ExemplarVar &var, int x, int y, int &sx, int &sy) const
{
    int r = var.brushRadius;
    bool differs = var.patchTextureScale(x, y, sx, sy, r);
    while (sx < 0 && differs && r > 0) {
        r += var.brushRadius;
        differs = var.patchTextureScale(x, y, sx, sy, r);
    }
    return sx >= 0;
}

bool BrushInpaintExemplarEngine::processRadiusNormal()
{
    return fullPass(true);
}

// Fills the full-size hole by priority. False means aborted; true means finished or stuck, with no
// front pixel, no source or nothing newly filled, in which case the remaining pixels keep their
// original colours.
bool BrushInpaintExemplarEngine::fullPass(bool radius)
{
    ExemplarVar &v = mFullVar;
    while (v.isReady() && v.filledCount < v.holeTotal) {
        int x, y, sx, sy;
        if (!v.getPriorityPos(x, y))
            return true;
        if (!(radius ? radiusSearch(v, x, y, sx, sy) : v.patchTextureA(x, y, sx, sy)))
            return true;
        const int filled = v.fill(x, y, sx, sy);
        reportProgress();
        if (aborted())
            return false;
        if (filled == 0)
            return true;
    }
    return true;
}

// Places the full-size search box around the match found in the reduced level. It extends 16
// pixels each way at scale 4 and 24 at scale 8.
void BrushInpaintExemplarEngine::mapSearchRect(int sx, int sy)
{
    ExemplarVar &f = mFullVar;
    const ExemplarVar &s = mScaledVar;
    // The true ratio is used instead of mScale because the reduced size was rounded down: 403 /
    // 100 gives 4.03, so column 50 maps to 201.5 and, at scale 4, to the range 185 to 217.
    const float fx = float(f.width) / float(s.width);
    const float fy = float(f.height) / float(s.height);
    const float d = float(mScale * (mScale > 4 ? 3 : 4));
    const int l = qMax(0, int(float(sx) * fx - d));
    const int t = qMax(0, int(float(sy) * fy - d));
    int r = int(float(sx) * fx + d);
    int b = int(float(sy) * fy + d);
    if (r >= f.width)
        r = f.width - 1;
    if (b >= f.height)
        b = f.height - 1;
    f.searchRect = exemplarBox(l, t, r, b);
}

// Fills the hole pixels in the square of half-width a around (X, Y) until none is left or no
// progress is possible. Only an abort returns false, so a stuck square does not end the pass.
bool BrushInpaintExemplarEngine::fillWindow(int X, int Y, int a, bool radius)
{
    ExemplarVar &f = mFullVar;
    while (f.filledCount < f.holeTotal) {
        int x, y, sx, sy;
        if (f.findBoundary(x, y, X - a, X + a, Y - a, Y + a) == 0)
            return true;
        const bool found = radius ? radiusSearch(f, x, y, sx, sy) : f.patchTextureA(x, y, sx, sy);
        if (!found)
            return true;
        const int filled = f.fill(x, y, sx, sy);
        if (aborted())
            return false;
        if (filled == 0)
            return true;
    }
    return true;
}

bool BrushInpaintExemplarEngine::processScale()
{
    return scaledPass(false);
}

bool BrushInpaintExemplarEngine::processRadiusScale()
{
    return scaledPass(true);
}

// The plain pass moves the full-size search rectangle around the mapped scaled
// source; the radius pass leaves it and searches growing squares at both levels.
bool BrushInpaintExemplarEngine::scaledPass(bool radius)
{
    ExemplarVar &s = mScaledVar;
    ExemplarVar &f = mFullVar;
    if (!s.isReady() || !f.isReady())
        return true;
    const float fx = float(f.width) / float(s.width);
    const float fy = float(f.height) / float(s.height);
    // Half of a seven-pixel reduced window, measured in full-size pixels: 14 at scale 4, 28 at
    // scale 8.
    const int a = int(mScale * 3.5);
    while (s.filledCount < s.holeTotal) {
        int x, y, sx, sy;
        if (!s.getPriorityPos(x, y))
            return true;
        if (!(radius ? radiusSearch(s, x, y, sx, sy) : s.patchTextureA(x, y, sx, sy)))
            return true;
        if (!radius)
            mapSearchRect(sx, sy);
        if (!fillWindow(int(float(x) * fx), int(float(y) * fy), a, radius))
            return false;
        // The reduced level is filled as well, so that its next target and match build on this
        // step.
        const int filled = s.fill(x, y, sx, sy);
        reportProgress();
        if (aborted())
            return false;
        if (filled == 0)
            return true;
    }
    return true;
}

// Lets the fill continue where it just worked: the next target is sought within 15 pixels of the
// last one, and its source within 40 pixels of the last source. If no hole pixel is nearby, the
// target comes from the whole hole. Greys, priorities and the source map must be ready beforehand.
bool BrushInpaintExemplarEngine::processNearest()
{
    ExemplarVar &v = mFullVar;
    bool first = true;
    int px = 0, py = 0, psx = 0, psy = 0;
    while (v.isReady() && v.filledCount < v.holeTotal) {
        int x, y, sx, sy;
        if (first || v.findBoundary(x, y, px - 15, px + 15, py - 15, py + 15) == 0) {
            if (!v.getPriorityPos(x, y))
                return true;
        }
        if (!first) {
            const int l = qMax(0, int(float(psx) - 40.f)), t = qMax(0, int(float(psy) - 40.f));
            const int r = qMin(v.width - 1, int(float(psx) + 40.f)), b = qMin(v.height - 1, int(float(psy) + 40.f));
            v.searchRect = exemplarBox(l, t, r, b);
        }
        if (!v.patchTextureA(x, y, sx, sy))
            return true;
        const int filled = v.fill(x, y, sx, sy);
        reportProgress();
        if (aborted())
            return false;
        if (filled == 0)
            return true;
        first = false;
        px = x;
        py = y;
        psx = sx;
        psy = sy;
    }
    return true;
}

// Goes by full-size priority and uses the reduced level to locate sources, one match per reduced
// pixel. It prepares greys, source maps and priorities itself, but needs the front marks of both
// levels. Returns false without a reduced level or after an abort.
bool BrushInpaintExemplarEngine::processMap()
{
    ExemplarVar &f = mFullVar;
    ExemplarVar &s = mScaledVar;
    if (mScale < 2 || !s.isReady() || !f.isReady())
        return false;
    for (ExemplarVar *v : {&f, &s}) {
        v->convert2Gray();
        v->drawSource();
        v->initPriority();
    }
    // Remembers the reduced match for each reduced pixel, so several full-size targets in one
    // block share a source area and the reduced window is filled once.
    QHash<qint64, qint64> sources;
    while (!aborted() && f.filledCount < f.holeTotal) {
        int x, y;
        if (!f.getPriorityPos(x, y))
            break;
        // Columns beyond the last whole block are clamped: at width 403 and scale 4 there are 100
        // reduced columns, and x = 402 gives 100, which becomes 99.
        const int tx = qMin(s.width - 1, x / mScale), ty = qMin(s.height - 1, y / mScale);
        const qint64 key = qint64(y / mScale) * f.width + x / mScale;
        int ssx, ssy;
        const auto it = sources.constFind(key);
        if (it == sources.constEnd()) {
            if (!s.patchTextureA(tx, ty, ssx, ssy))
                break;
            // Packs the position into one number, reversible because ssx is smaller than f.width:
            // with width 400, (30, 12) becomes 4830, and 4830 / 400 = 12, remainder 30.
            sources.insert(key, qint64(ssy) * f.width + ssx);
            s.fill(tx, ty, ssx, ssy);
        } else {
            ssy = int(it.value() / f.width);
            ssx = int(it.value() % f.width);
        }
        mapSearchRect(ssx, ssy);
        int sx, sy;
        if (!f.patchTextureA(x, y, sx, sy))
            break;
        const int filled = f.fill(x, y, sx, sy);
        reportProgress();
        if (filled == 0)
            break;
    }
    return !aborted();
}

// Runs the pass guided by the reduced level, then a full-size pass for what it left over, such as
// hole pixels beyond the last whole block. The source maps are not built here and must already
// exist.
bool BrushInpaintExemplarEngine::process()
{
    mFullVar.convert2Gray();
    mFullVar.initPriority();
    mScaledVar.convert2Gray();
    mScaledVar.initPriority();
    const bool radius = brushRadius > 0;
    if (!(radius ? processRadiusScale() : processScale()))
        return false;
    if (mFullVar.filledCount < mFullVar.holeTotal)
        return radius ? processRadiusNormal() : processNormal();
    return true;
}

// Fills the copy made by prePare() and delivers it; src itself is not read. After a failed
// preparation or an abort, result stays untouched.
void BrushInpaintExemplarEngine::run(FilterWorker *worker, const QImage &src, QImage &result)
{
    Q_UNUSED(src);
    // Done here and not earlier because the conversion depends on each level's scale, which init()
    // sets.
    mFullVar.setBrushRadius(brushRadius);
    mScaledVar.setBrushRadius(brushRadius);
    mWorker = worker;
    if (mFailed || mWorking.isNull())
        return;
    if (mFullVar.isReady() && mFullVar.remainingCount > 0) {
        if (mScale < 2)
            processBasic();
        else
            process();
    }
    // The levels have their own masks, so this buffer is no longer needed; another picture has to
    // start again with prePare().
    mMaskBuffer.clear();
    mMaskBuffer.shrink_to_fit();
    if (aborted())
        return;
    // A result of matching size and format is overwritten row by row; otherwise it is replaced by
    // a deep copy, so it does not share memory with mWorking.
    if (result.size() == mWorking.size() && result.format() == mWorking.format()) {
        for (int y = 0; y < mWorking.height(); ++y)
            std::memcpy(result.scanLine(y), mWorking.constScanLine(y), size_t(mWorking.width()) * 4);
    } else {
        result = mWorking.copy();
    }
}

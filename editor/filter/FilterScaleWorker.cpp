#include "FilterScaleWorker.h"

#include "FilterScaleEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "KernelSimd.h"
#include "PixelLanes.h"
#include "ProgressUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using namespace PixelLanes;

namespace {

// ---- The Lanczos path

// Lanczos-3 at distances i / 4000, i = 0 .. 15999 (the distance accumulated by
// repeated addition), made once.
const float *lanczosTable()
{
    static float table[16000];
    static std::once_flag once;
    std::call_once(once, [] {
        const auto sinc = [](double t) { return std::fabs(t) < 0.00025 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
        double d = 0.0;
        for (int i = 0; i < 16000; ++i, d += 0.00025)
            table[i] = float(d < 3.0 ? sinc(d) * sinc(d / 3.0) : 0.0);
    });
    return table;
}

// An index folded into 0 .. n - 1: a negative one is reflected about 0, one past
// the end about n - 0.5.
LV_KERNEL_INLINE int fold(int64_t i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * int64_t(n) - 1 - i % (2 * int64_t(n))) % n;
    return int(i);
}

typedef double v4d __attribute__((vector_size(32)));
// For containers: without AVX enabled for the whole file the vector type is
// aligned to 16 bytes only, while the AVX2 clones store it aligned to 32.
struct alignas(32) Quad
{
    v4d v;
};


// A source of 32-bit pixels read in memory order (three colour bytes, alpha).
struct Source
{
    const uchar *bits;
    qsizetype bytesPerLine;
    int width;
    int height;

    const uint32_t *row(int y) const { return reinterpret_cast<const uint32_t *>(bits + y * bytesPerLine); }
};

// Adaptive supersampling in 10-bit fixed point: a region given by its centre and
// four corners (left, top, right, bottom) is split in four, at most three times,
// while its corners lie more than one source pixel apart; each final region adds
// one bilinear sample at its centre. Midpoints are taken per coordinate, so the x
// coordinates of every region depend only on the destination column and the y
// coordinates only on the row: each axis keeps, per index, the centre of every
// region of the tree (root 0, the children of n at 4n + 1 .. 4n + 4) and whether
// its corners lie apart along that axis. A region splits when they lie apart
// along either.
struct SuperAxis
{
    static constexpr int kMaxNodes = 85; // 1 + 4 + 16 + 64
    int nodes = 1;
    std::vector<int64_t> centre; // nodes per index
    std::vector<char> apart;     // nodes per index

    // The five coordinates of a region along this axis: centre, then the corners.
    struct Node
    {
        int64_t q, p1, p2, p3, p4;
    };

    static int64_t mid(int64_t a, int64_t b) { return (a + b) / 2; }
    static bool far(int64_t a, int64_t b) { return (a > b ? a - b : b - a) > 1024; }
    static bool farApart(const Node &n) { return far(n.p1, n.p2) || far(n.p2, n.p3) || far(n.p3, n.p4) || far(n.p4, n.p1); }

    // The whole tree of one index; the root along x is (c; b, c, a, c), along y
    // (c; c, b, c, a).
    static void tree(Node root, Node *out)
    {
        out[0] = root;
        for (int n = 0; 4 * n + 4 < kMaxNodes; ++n) {
            const Node &r = out[n];
            const int64_t m12 = mid(r.p1, r.p2), m23 = mid(r.p2, r.p3), m34 = mid(r.p3, r.p4), m14 = mid(r.p1, r.p4);
            out[4 * n + 1] = {mid(r.q, r.p1), r.p1, m12, r.q, m14};
            out[4 * n + 2] = {mid(r.q, r.p2), m12, r.p2, m23, r.q};
            out[4 * n + 3] = {mid(r.q, r.p3), r.q, m23, r.p3, m34};
            out[4 * n + 4] = {mid(r.q, r.p4), m14, r.q, m34, r.p4};
        }
    }

    static Node root(int64_t b, int64_t c, int64_t a, bool vertical)
    {
        return vertical ? Node{c, c, b, c, a} : Node{c, b, c, a, c};
    }

    // The deepest level (0 .. 3) at which any region of this axis still lies apart,
    // plus one: the levels the tree needs.
    static int levelsNeeded(const std::vector<int64_t> &b, const std::vector<int64_t> &c,
                            const std::vector<int64_t> &a, bool vertical)
    {
        Node t[kMaxNodes];
        int levels = 0;
        for (size_t i = 0; i < c.size() && levels < 3; ++i) {
            tree(root(b[i], c[i], a[i], vertical), t);
            for (int level = 0, first = 0, count = 1; level < 3; first += count, count *= 4, ++level) {
                for (int n = first; n < first + count; ++n) {
                    if (farApart(t[n]))
                        levels = qMax(levels, level + 1);
                }
            }
        }
        return levels;
    }

    void build(const std::vector<int64_t> &b, const std::vector<int64_t> &c, const std::vector<int64_t> &a,
               bool vertical, int levels)
    {
        nodes = (levels >= 3 ? 85 : levels == 2 ? 21 : levels == 1 ? 5 : 1);
        centre.resize(c.size() * size_t(nodes));
        apart.resize(c.size() * size_t(nodes));
        Node t[kMaxNodes];
        for (size_t i = 0; i < c.size(); ++i) {
            tree(root(b[i], c[i], a[i], vertical), t);
            for (int n = 0; n < nodes; ++n) {
                centre[i * size_t(nodes) + size_t(n)] = t[n].q;
                apart[i * size_t(nodes) + size_t(n)] = farApart(t[n]);
            }
        }
    }
};

// The bilinear sample at (x, y), indices folded into the image; transparent
// samples add no colour.
LV_KERNEL_INLINE v4i supersample(const Source &src, int64_t x, int64_t y)
{
    const int64_t x0 = x >> 10, y0 = y >> 10;
    const int fx = int(x & 1023), fy = int(y & 1023);
    int xa = int(x0), xb = int(x0 + 1), ya = int(y0), yb = int(y0 + 1);
    if (x0 < 0 || x0 + 1 >= src.width) {
        xa = fold(x0, src.width);
        xb = fold(x0 + 1, src.width);
    }
    if (y0 < 0 || y0 + 1 >= src.height) {
        ya = fold(y0, src.height);
        yb = fold(y0 + 1, src.height);
    }
    const uint32_t *r0 = src.row(ya);
    const uint32_t *r1 = src.row(yb);
    const v4i left = (expand(r0[xa]) * (1024 - fy) + expand(r1[xa]) * fy) >> 10;
    const v4i right = (expand(r0[xb]) * (1024 - fy) + expand(r1[xb]) * fy) >> 10;
    const v4i c = (left * (1024 - fx) + right * fx) >> 10;
    return c[3] == 0 ? v4i{} : c;
}

// floor(s / n) for 0 <= s < 2^14 and 1 <= n <= 64 as a multiplication:
// (2^32 / n + 1) / 2^32 exceeds 1 / n by less than 2^-32, too little to reach the
// next integer, since s / n is at least 1 / n below it.
LV_KERNEL_INLINE int divideSmall(int s, uint64_t reciprocal)
{
    return int((uint64_t(s) * reciprocal) >> 32);
}

// The premultiplied average of the samples of one destination pixel, colours
// limited to the alpha. cx, ax: the column's centres and flags; cy, ay the row's.
LV_KERNEL_INLINE uint32_t superPixel(const Source &src, const int64_t *cx, const char *ax, const int64_t *cy,
                                     const char *ay)
{
    int stack[16];
    int top = 0;
    stack[top++] = 0;
    v4i sum = {};
    int count = 0;
    while (top > 0) {
        const int n = stack[--top];
        // Nodes 0, 1 .. 4 and 5 .. 20 are above the last level.
        if (n < 21 && (ax[n] | ay[n])) {
            for (int k = 4; k >= 1; --k)
                stack[top++] = 4 * n + k;
        } else {
            sum += supersample(src, cx[n], cy[n]);
            ++count;
        }
    }
    const uint64_t reciprocal = (uint64_t(1) << 32) / uint64_t(count) + 1;
    const int a = divideSmall(sum[3], reciprocal);
    uint32_t p = uint32_t(a) << 24;
    for (int c = 0; c < 3; ++c)
        p |= uint32_t(qMin(divideSmall(sum[c], reciprocal), a)) << (8 * c);
    return p;
}

// The positions of one axis of the Lanczos path: per destination index the
// centre, the four corner coordinates in fixed point, whether the pixel is
// supersampled along it, and the seven normalised taps of the 7 x 7 filter.
struct LanczosAxis
{
    std::vector<int64_t> centre, before, after; // 10-bit fixed point
    std::vector<char> wide;                     // corners more than sqrt(2) apart
    std::vector<int> taps;                      // 7 folded source indices each
    std::vector<double> weights;                // 7 each

    void build(int n, int sourceLength, double s, const float *table)
    {
        centre.resize(size_t(n));
        before.resize(size_t(n));
        after.resize(size_t(n));
        wide.resize(size_t(n));
        taps.resize(size_t(n) * 7);
        weights.resize(size_t(n) * 7);
        const double limit = std::sqrt(2.0);
        for (int i = 0; i < n; ++i) {
            const double c = s * (i + 0.5);
            const double b = s * (i - 0.5);
            const double a = s * (i + 1.5);
            // The differences between neighbouring corners along this axis.
            wide[size_t(i)] = std::fabs(b - c) > limit || std::fabs(c - a) > limit || std::fabs(a - c) > limit
                              || std::fabs(c - b) > limit;
            centre[size_t(i)] = int64_t(c * 1024.0);
            before[size_t(i)] = int64_t(b * 1024.0);
            after[size_t(i)] = int64_t(a * 1024.0);
            const int64_t ic = int64_t(c);
            const int f = int((c - double(ic)) * 4000.0);
            double sum = 0.0;
            double *w = weights.data() + size_t(i) * 7;
            for (int k = 0; k < 7; ++k) {
                w[k] = double(table[std::abs(f + 4000 * (3 - k))]);
                sum += w[k];
                taps[size_t(i) * 7 + size_t(k)] = fold(ic - 3 + k, sourceLength);
            }
            for (int k = 0; k < 7; ++k)
                w[k] /= sum;
        }
    }
};

// One source row filtered along x: seven taps for each of width destination columns.
LV_KERNEL_CLONES void filterRow(const uint32_t *in, Quad *out, int width, const int *taps, const double *weights)
{
    for (int x = 0; x < width; ++x, taps += 7, weights += 7) {
        v4d acc = {};
        for (int k = 0; k < 7; ++k)
            acc += __builtin_convertvector(expand(in[taps[k]]), v4d) * weights[k];
        out[x].v = acc;
    }
}

// Source rows filtered along x for every destination column (four doubles a
// pixel), kept for the few rows the next destination rows share.
class FilteredRows
{
public:
    static constexpr int kSlots = 8;

    FilteredRows(const Source &src, const LanczosAxis &columns, int width)
        : mSrc(src), mColumns(columns), mWidth(width), mRows(size_t(kSlots) * size_t(width))
    {
        std::fill(mIndex, mIndex + kSlots, -1);
    }

    const Quad *row(int y)
    {
        for (int s = 0; s < kSlots; ++s) {
            if (mIndex[s] == y) {
                mUsed[s] = ++mClock;
                return mRows.data() + size_t(s) * size_t(mWidth);
            }
        }
        int slot = 0;
        for (int s = 1; s < kSlots; ++s) {
            if (mUsed[s] < mUsed[slot])
                slot = s;
        }
        mIndex[slot] = y;
        mUsed[slot] = ++mClock;
        Quad *out = mRows.data() + size_t(slot) * size_t(mWidth);
        filterRow(mSrc.row(y), out, mWidth, mColumns.taps.data(), mColumns.weights.data());
        return out;
    }

private:
    const Source &mSrc;
    const LanczosAxis &mColumns;
    int mWidth;
    std::vector<Quad> mRows;
    int mIndex[kSlots];
    uint64_t mUsed[kSlots] = {};
    uint64_t mClock = 0;
};

// The 7 x 7 filter's pixel from the seven filtered rows: channels rounded half up,
// the alpha to nearest with ties to even, colours limited to the alpha.
LV_KERNEL_INLINE uint32_t lanczosPixel(const Quad *const *rows, const double *wy, int x)
{
    v4d v = {};
    for (int j = 0; j < 7; ++j)
        v += rows[j][x].v * wy[j];
    double o = v[3];
    if (!(o > 0.0))
        return 0;
    o = o < 255.0 ? o : 255.0;
    const int a = int(std::nearbyint(o));
    uint32_t p = uint32_t(a) << 24;
    for (int c = 0; c < 3; ++c) {
        const double f = std::floor(v[c] + 0.5);
        const int byte = f < 0.0 ? 0 : f > 255.0 ? 255 : int(f);
        p |= uint32_t(qMin(byte, a)) << (8 * c);
    }
    return p;
}

// Destination row y of the Lanczos path: supersampled where a pixel spans more
// than sqrt(2) source pixels along an axis, else the 7 x 7 filter.
LV_KERNEL_CLONES void lanczosRow(const Source &src, const LanczosAxis &columns, const LanczosAxis &rows,
                                 const SuperAxis &superColumns, const SuperAxis &superRows, FilteredRows &filtered,
                                 int y, uint32_t *out, int w)
{
    const Quad *lines[7] = {};
    const double *wy = rows.weights.data() + size_t(y) * 7;
    const bool wideRow = rows.wide[size_t(y)];
    const int nodes = superColumns.nodes;
    const int64_t *cy = superRows.centre.data() + size_t(y) * size_t(nodes);
    const char *ay = superRows.apart.data() + size_t(y) * size_t(nodes);
    for (int x = 0; x < w; ++x) {
        if (wideRow || columns.wide[size_t(x)]) {
            out[x] = superPixel(src, superColumns.centre.data() + size_t(x) * size_t(nodes),
                                superColumns.apart.data() + size_t(x) * size_t(nodes), cy, ay);
        } else {
            if (!lines[0]) {
                for (int j = 0; j < 7; ++j)
                    lines[j] = filtered.row(rows.taps[size_t(y) * 7 + size_t(j)]);
            }
            out[x] = lanczosPixel(lines, wy, x);
        }
    }
}

// ---- The separate Lanczos-3 resampler

struct ResampleTaps
{
    std::vector<int> first, count, offset;
    std::vector<double> weights;
};

ResampleTaps resampleTaps(int n, int m, double support)
{
    ResampleTaps t;
    const double scale = double(m) / n;
    const double radius = scale > 1.0 ? support : support / scale;
    const double kernelScale = qMin(scale, 1.0);
    t.first.resize(size_t(m));
    t.count.resize(size_t(m));
    t.offset.resize(size_t(m));
    for (int i = 0; i < m; ++i) {
        const double q = i / scale;
        const int j0 = int(q + 0.5 - radius);
        const int j1 = int(j0 + 2.0 * radius);
        t.offset[size_t(i)] = int(t.weights.size());
        int count = 0;
        for (int j = j0; j <= j1; ++j) {
            if (j < 0 || j >= n)
                continue;
            const double w = FilterScaleWorker::_Lanczos3((q - j) * kernelScale);
            if (w == 0.0)
                continue;
            if (count == 0)
                t.first[size_t(i)] = j;
            // Skipped taps inside the run keep their place with weight 0.
            while (t.first[size_t(i)] + count < j) {
                t.weights.push_back(0.0);
                ++count;
            }
            t.weights.push_back(w);
            ++count;
        }
        t.count[size_t(i)] = count;
    }
    return t;
}

// One pass along an axis: length lines of pixels, in steps of inStep / outStep
// between pixels of a line and inLine / outLine between lines.
void resamplePass(const uint32_t *in, uint32_t *out, int lines, const ResampleTaps &t, int64_t inStep,
                  int64_t inLine, int64_t outStep, int64_t outLine, bool limitToAlpha)
{
    const int m = int(t.count.size());
    for (int line = 0; line < lines; ++line) {
        const uint32_t *src = in + line * inLine;
        uint32_t *dst = out + line * outLine;
        for (int i = 0; i < m; ++i) {
            const double *w = t.weights.data() + t.offset[size_t(i)];
            double sum[4] = {0, 0, 0, 0};
            double total = 0.0;
            for (int k = 0; k < t.count[size_t(i)]; ++k) {
                const uint32_t p = src[(t.first[size_t(i)] + k) * inStep];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * double((p >> (8 * c)) & 255);
                total += w[k];
            }
            int value[4];
            for (int c = 0; c < 4; ++c) {
                const double v = total != 0.0 ? sum[c] / total : 0.0;
                value[c] = v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v);
            }
            if (limitToAlpha) {
                for (int c = 0; c < 3; ++c)
                    value[c] = qMin(value[c], value[3]);
            }
            dst[i * outStep] = uint32_t(value[3]) << 24 | uint32_t(value[2]) << 16 | uint32_t(value[1]) << 8
                               | uint32_t(value[0]);
        }
    }
}

} // namespace

FilterScaleWorker::FilterScaleWorker() = default;

FilterParamSpec FilterScaleWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addSize(QStringLiteral("size"), QSize(), kMaxSide, kMaxPixels)
        .addText(QStringLiteral("interpolation"), QString())
        .addText(QStringLiteral("scaleMode"), QString());
}

QImage FilterScaleWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    if (size.width() < 1 || size.height() < 1 || image.isNull())
        return QImage();
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const QString interpolation = parameters.value(QStringLiteral("interpolation")).toString();
    const QString scaleMode = parameters.value(QStringLiteral("scaleMode")).toString();

    if (interpolation.isEmpty())
        return processQtScale(source, parameters, progressStart, progressEnd);

    if (interpolation == QLatin1String("sharper")) {
        ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
        progress.add("scale", 10.0);
        progress.add("sharper", 10.0);
        progress.analyze();
        const auto scaleRange = progress.range("scale");
        const QImage scaled = processQtScale(source, parameters, int(scaleRange.first), int(scaleRange.second));
        if (isAborted() || scaled.isNull())
            return QImage();
        // The sharpen worker lives in a tool folder above this one; it is reached
        // through the registry its folder fills.
        const std::unique_ptr<FilterWorker> sharpen(FilterWorkerRegistry::create(QStringLiteral("FilterSharpenWorker")));
        if (!sharpen)
            return QImage();
        sharpen->setController(controller());
        const float m = qMax(float(size.width()) / float(source.width()), float(size.height()) / float(source.height()));
        const float radius = m < 1.0f ? 1.0f : m - 1.0f;
        const int amount = m < 1.0f ? int((1.0f - m) * 50.0f) : 50;
        const QVariantMap sharpenParameters{
            {QStringLiteral("radius"), radius},
            {QStringLiteral("threshold"), 0},
            {QStringLiteral("amount"), amount},
        };
        const auto sharpenRange = progress.range("sharper");
        return sharpen->processImage(scaled, sharpenParameters, int(sharpenRange.first), int(sharpenRange.second));
    }

    if (interpolation == QLatin1String("lanczos"))
        return resizeImage(source, size);

    QImage destination(size, QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Scale");
    req.setImages(source, destination);
    const QVariantMap band{
        {QStringLiteral("interpolation"), interpolation},
        {QStringLiteral("scaleMode"), scaleMode},
    };
    runThreadWorkerY(&req, band, false, progressStart, progressEnd);
    return destination;
}

QImage FilterScaleWorker::processQtScale(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    const int w = size.width();
    const int h = size.height();
    if (w < 1 || h < 1 || image.isNull())
        return QImage();
    QImage source = prepareSourceImage(image);
    if (parameters.value(QStringLiteral("scaleMode")).toString() == QLatin1String("fill")) {
        // The centre of the source in the target's shape; at least one pixel.
        const double W = source.width();
        const double H = source.height();
        const double s = qMax(h / H, w / W);
        const double cw = w / s;
        const double ch = h / s;
        const int left = int((W - cw) * 0.5);
        const int top = int((H - ch) * 0.5);
        const int width = qMax(1, int(std::floor(cw + 0.5)));
        const int height = qMax(1, int(std::floor(ch + 0.5)));
        source = source.copy(left, top, width, height);
    }
    FilterScaleEngine::ScaleInfo *info =
        FilterScaleEngine::calcScaleInfo(source, source.width(), source.height(), w, h, true);
    if (!info)
        return QImage();
    QImage destination(w, h, QImage::Format_ARGB32_Premultiplied);
    if (!destination.isNull() && !isAborted()) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ScaleQt");
        req.setImages(source, destination);
        const QVariantMap band{{QStringLiteral("scaleInfo"), QVariant::fromValue(static_cast<void *>(info))}};
        runThreadWorkerY(&req, band, false, progressStart, progressEnd);
    }
    FilterScaleEngine::freeScaleInfo(info);
    return destination;
}

QImage FilterScaleWorker::resizeImage(const QImage &image, const QSize &size, int, int)
{
    const int w = size.width();
    const int h = size.height();
    if (w < 1 || h < 1 || image.isNull())
        return QImage();
    const QImage source = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage destination(w, h, QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || destination.isNull())
        return QImage();
    const Source src{source.constBits(), source.bytesPerLine(), source.width(), source.height()};
    const double sx = double(src.width) / w;
    const double sy = double(src.height) / h;
    try {
        const float *table = lanczosTable();
        LanczosAxis columns, rows;
        columns.build(w, src.width, sx, table);
        rows.build(h, src.height, sy, table);
        FilteredRows filtered(src, columns, w);
        // The supersampling trees, as deep as either axis needs them.
        SuperAxis superColumns, superRows;
        const bool wide = std::find(columns.wide.begin(), columns.wide.end(), 1) != columns.wide.end()
                          || std::find(rows.wide.begin(), rows.wide.end(), 1) != rows.wide.end();
        if (wide) {
            const int levels =
                qMax(SuperAxis::levelsNeeded(columns.before, columns.centre, columns.after, false),
                     SuperAxis::levelsNeeded(rows.before, rows.centre, rows.after, true));
            superColumns.build(columns.before, columns.centre, columns.after, false, levels);
            superRows.build(rows.before, rows.centre, rows.after, true, levels);
        }
        for (int y = 0; y < h; ++y)
            lanczosRow(src, columns, rows, superColumns, superRows, filtered, y,
                       reinterpret_cast<uint32_t *>(destination.scanLine(y)), w);
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    return destination;
}

void FilterScaleWorker::InitGamma(const float *&toLinear, const unsigned char *&fromLinear)
{
    if (toLinear && fromLinear)
        return;
    const FilterScaleEngine::GammaTables tables = FilterScaleEngine::gammaTables();
    toLinear = tables.toLinear;
    fromLinear = tables.fromLinear;
}

double FilterScaleWorker::_Lanczos3(double x)
{
    if (x == 0.0)
        return 1.0;
    const double a = std::fabs(x);
    if (a >= 3.0)
        return 0.0;
    const double t = M_PI * a;
    return 3.0 * std::sin(t) * std::sin(t / 3.0) / (t * t);
}

int FilterScaleWorker::_resample(const unsigned char *src, int srcWidth, int srcHeight, unsigned char *dst,
                                 int dstWidth, int dstHeight, double support)
{
    if (!src || !dst || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1 || !(support > 0.0))
        return 0;
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        std::memcpy(dst, src, size_t(srcWidth) * size_t(srcHeight) * 4);
        return 1;
    }
    try {
        const ResampleTaps columns = resampleTaps(srcWidth, dstWidth, support);
        const ResampleTaps rows = resampleTaps(srcHeight, dstHeight, support);
        std::vector<uint32_t> temp(size_t(srcHeight) * size_t(dstWidth));
        const auto *in = reinterpret_cast<const uint32_t *>(src);
        auto *out = reinterpret_cast<uint32_t *>(dst);
        resamplePass(in, temp.data(), srcHeight, columns, 1, srcWidth, 1, dstWidth, false);
        resamplePass(temp.data(), out, dstWidth, rows, dstWidth, 1, dstWidth, 1, true);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

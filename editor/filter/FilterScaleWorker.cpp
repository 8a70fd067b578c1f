#include "FilterScaleWorker.h"

#include "FilterScaleEngine.h"
#include "FilterSharpenWorker.h"
#include "FilterThreadWorkerReq.h"
#include "KernelSimd.h"
#include "ProgressUtil.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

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
inline int fold(int64_t i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * int64_t(n) - 1 - i % (2 * int64_t(n))) % n;
    return int(i);
}

typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint8_t v4b __attribute__((vector_size(4)));
typedef double v4d __attribute__((vector_size(32)));
// For containers: without AVX enabled for the whole file the vector type is
// aligned to 16 bytes only, while the AVX2 clones store it aligned to 32.
struct alignas(32) Quad
{
    v4d v;
};

LV_KERNEL_INLINE v4i expand(uint32_t p)
{
    v4b b;
    std::memcpy(&b, &p, sizeof b);
    return __builtin_convertvector(b, v4i);
}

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
// four corners is split in four (at most three times) while its corners lie more
// than one source pixel apart; each final region adds one bilinear sample.
struct Supersampler
{
    const Source &src;
    v4i sum{};
    int count = 0;

    struct P
    {
        int64_t x, y;
    };
    static P mid(P a, P b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
    static bool apart(int64_t a, int64_t b) { return (a > b ? a - b : b - a) > 1024; }

    void sample(P q)
    {
        const int64_t x0 = q.x >> 10, y0 = q.y >> 10;
        const int fx = int(q.x & 1023), fy = int(q.y & 1023);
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
        v4i c = (left * (1024 - fx) + right * fx) >> 10;
        if (c[3] == 0)
            c = v4i{};
        sum += c;
        ++count;
    }

    void region(P q, P p1, P p2, P p3, P p4, int level)
    {
        if (level > 0
            && (apart(p1.x, p2.x) || apart(p2.x, p3.x) || apart(p3.x, p4.x) || apart(p4.x, p1.x)
                || apart(p1.y, p2.y) || apart(p2.y, p3.y) || apart(p3.y, p4.y) || apart(p4.y, p1.y))) {
            const P m12 = mid(p1, p2), m23 = mid(p2, p3), m34 = mid(p3, p4), m14 = mid(p1, p4);
            region(mid(q, p1), p1, m12, q, m14, level - 1);
            region(mid(q, p2), m12, p2, m23, q, level - 1);
            region(mid(q, p3), q, m23, p3, m34, level - 1);
            region(mid(q, p4), m14, q, m34, p4, level - 1);
        } else {
            sample(q);
        }
    }

    // The premultiplied average of the samples, colours limited to the alpha.
    uint32_t pixel() const
    {
        const int n = count > 0 ? count : 1;
        const int a = sum[3] / n;
        uint32_t p = uint32_t(a) << 24;
        for (int c = 0; c < 3; ++c)
            p |= uint32_t(qMin(sum[c] / n, a)) << (8 * c);
        return p;
    }
};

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
                                 FilteredRows &filtered, int y, uint32_t *out, int w)
{
    const Quad *lines[7] = {};
    const double *wy = rows.weights.data() + size_t(y) * 7;
    const bool wideRow = rows.wide[size_t(y)];
    for (int x = 0; x < w; ++x) {
        if (wideRow || columns.wide[size_t(x)]) {
            // Centre, then the left, top, right and bottom corners.
            Supersampler s{src};
            const Supersampler::P q{columns.centre[size_t(x)], rows.centre[size_t(y)]};
            s.region(q, {columns.before[size_t(x)], q.y}, {q.x, rows.before[size_t(y)]},
                     {columns.after[size_t(x)], q.y}, {q.x, rows.after[size_t(y)]}, 3);
            out[x] = s.pixel();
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
        FilterSharpenWorker sharpen;
        sharpen.setController(controller());
        const float m = qMax(float(size.width()) / float(source.width()), float(size.height()) / float(source.height()));
        const float radius = m < 1.0f ? 1.0f : m - 1.0f;
        const int amount = m < 1.0f ? int((1.0f - m) * 50.0f) : 50;
        const QVariantMap sharpenParameters{
            {QStringLiteral("radius"), radius},
            {QStringLiteral("threshold"), 0},
            {QStringLiteral("amount"), amount},
        };
        const auto sharpenRange = progress.range("sharper");
        return sharpen.processImage(scaled, sharpenParameters, int(sharpenRange.first), int(sharpenRange.second));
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
        for (int y = 0; y < h; ++y)
            lanczosRow(src, columns, rows, filtered, y, reinterpret_cast<uint32_t *>(destination.scanLine(y)), w);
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

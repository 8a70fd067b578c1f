#include "kernelDenoiseYCC.h"

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <immintrin.h>

// The wavelet noise reduction in YCbCr: "Rgb2YCC" turns the source into three
// float planes, "DenoiseYCC" runs one step ("func") of a level of the a-trous
// transform with soft thresholding of the detail by a noise estimate in five
// bands of the low-pass value, and "YCC2Rgb" turns the planes back into pixels.

namespace {

// Reflects an index into 0 .. n - 1 about both ends: -1 reads 1, n reads n - 2.
inline int reflect(int i, int n)
{
    if (i >= 0 && i < n)
        return i;
    const int period = 2 * n - 2;
    if (period <= 0)
        return 0;
    int u = i % period;
    if (u < 0)
        u += period;
    return u < n ? u : period - u;
}

} // namespace

void hatTransform(float *out, const float *src, int step, int length, int scale)
{
    const int n = length, s = scale;
    auto at = [&](int k) { return src[qint64(step) * k]; };
    // The middle, where both neighbours lie inside the line.
    const int lo = qMin(s, n), hi = qMax(lo, n - s);
    for (int i = 0; i < lo; ++i)
        out[i] = 2 * at(i) + at(reflect(i - s, n)) + at(reflect(i + s, n));
    for (int i = lo; i < hi; ++i)
        out[i] = 2 * at(i) + at(i - s) + at(i + s);
    for (int i = hi; i < n; ++i)
        out[i] = 2 * at(i) + at(reflect(i - s, n)) + at(reflect(i + s, n));
}

namespace {

constexpr int kBands = 5;

float *planeOf(const QVariantMap &band, const char *key)
{
    return static_cast<float *>(band.value(QLatin1String(key)).value<void *>());
}

// The intensity band of a low-pass value.
inline int bandOf(float v)
{
    const double d = v;
    return d <= 0.2 ? 0 : d <= 0.4 ? 1 : d <= 0.6 ? 2 : d <= 0.8 ? 3 : 4;
}

} // namespace

int waveletBand(float value)
{
    return bandOf(value);
}

float waveletNoiseWindow(int level)
{
    return float(std::exp(-2.6 * std::sqrt(double(level) + 1.0)) * 0.078125 * 0.8002 / 0.07427357821433388);
}

void waveletDenoise(float **planes, unsigned width, unsigned height, float threshold, double keep)
{
    if (!planes || !planes[0] || !planes[1] || !planes[2] || width == 0 || height == 0)
        return;
    const int W = int(width), H = int(height);
    const qint64 size = qint64(W) * H;
    std::vector<float> line(size_t(qMax(W, H)));
    const float k = float(keep);
    int hp = 0;
    for (int level = 0; level < 5; ++level) {
        const int sc = 1 << level;
        const int lp = (level & 1) + 1;
        float *h = planes[hp], *l = planes[lp];
        for (int y = 0; y < H; ++y) {
            hatTransform(line.data(), h + qint64(y) * W, 1, W, sc);
            for (int x = 0; x < W; ++x)
                l[qint64(y) * W + x] = line[size_t(x)] * 0.25f;
        }
        for (int x = 0; x < W; ++x) {
            hatTransform(line.data(), l + x, W, H, sc);
            for (int y = 0; y < H; ++y)
                l[qint64(y) * W + x] = line[size_t(y)] * 0.25f;
        }
        const float thold = waveletNoiseWindow(level);
        double sums[kBands] = {};
        qint64 counts[kBands] = {};
        for (qint64 i = 0; i < size; ++i) {
            const float d = h[i] - l[i];
            h[i] = d;
            if (-thold < d && d < thold) {
                const int b = bandOf(l[i]);
                sums[b] += double(d) * d;
                ++counts[b];
            }
        }
        float t[kBands];
        for (int b = 0; b < kBands; ++b)
            t[b] = float(std::sqrt(sums[b] / double(qint32(counts[b]) + 1))) * threshold;
        for (qint64 i = 0; i < size; ++i) {
            const float out = waveletShrink(h[i], t[bandOf(l[i])], k);
            h[i] = out;
            if (hp != 0)
                planes[0][i] += out;
        }
        hp = lp;
    }
    float *d = planes[0];
    const float *l = planes[hp];
    for (qint64 i = 0; i < size; ++i)
        d[i] += l[i];
}

namespace {

int scaleOf(const QVariantMap &band)
{
    return 1 << qBound(0, band.value(QStringLiteral("level")).toInt(), 30);
}

// Runs perRow(y) for the band's rows of a W x H plane, with progress and the
// cancellation poll; false when cancelled.
template <typename PerRow>
bool eachRow(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, PerRow perRow)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    for (int y = qMax(startY, 0); y < qMin(endY, req->srcHeight); ++y) {
        perRow(y);
        runner->stepProgress();
        if (runner->isCanceled())
            return false;
    }
    return true;
}

// Columns are transformed in strips of this many, read row by row into a
// buffer so that the plane is walked along its rows.
constexpr int kStrip = 16;

void kernelDenoiseYCC(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QString func = band.value(QStringLiteral("func")).toString();
    const int W = req->srcWidth, H = req->srcHeight;
    if (W <= 0 || H <= 0)
        return;
    float *hpass = planeOf(band, "hpass");
    float *lpass = planeOf(band, "lpass");
    if (func == QLatin1String("transformY")) {
        if (!hpass || !lpass)
            return;
        const int sc = scaleOf(band);
        std::vector<float> buffer(size_t(qMax(W, H)));
        eachRow(req, band, runner, [&](int y) {
            hatTransform(buffer.data(), hpass + qint64(y) * W, 1, W, sc);
            float *out = lpass + qint64(y) * W;
            for (int x = 0; x < W; ++x)
                out[x] = buffer[x] * 0.25f;
        });
    } else if (func == QLatin1String("transformX")) {
        const int startX = band.value(QStringLiteral("startX")).toInt();
        const int endX = band.value(QStringLiteral("endX")).toInt();
        runner->initProgress(req, startX, endX);
        if (!lpass)
            return;
        const int sc = scaleOf(band);
        std::vector<float> strip(size_t(H) * kStrip);
        std::vector<float> buffer(size_t(qMax(W, H)));
        for (int x0 = qMax(startX, 0); x0 < qMin(endX, W); x0 += kStrip) {
            const int columns = qMin(kStrip, qMin(endX, W) - x0);
            for (int y = 0; y < H; ++y)
                std::memcpy(&strip[size_t(y) * kStrip], lpass + qint64(y) * W + x0, sizeof(float) * size_t(columns));
            bool cancelled = false;
            int done = 0;
            for (int c = 0; c < columns && !cancelled; ++c) {
                hatTransform(buffer.data(), strip.data() + c, kStrip, H, sc);
                for (int y = 0; y < H; ++y)
                    strip[size_t(y) * kStrip + c] = buffer[y] * 0.25f;
                ++done;
                runner->stepProgress();
                cancelled = runner->isCanceled();
            }
            for (int y = 0; y < H; ++y)
                std::memcpy(lpass + qint64(y) * W + x0, &strip[size_t(y) * kStrip], sizeof(float) * size_t(done));
            if (cancelled)
                return;
        }
    } else if (func == QLatin1String("calcStdevs")) {
        auto *stdev = static_cast<double *>(band.value(QStringLiteral("stdev")).value<void *>());
        auto *samples = static_cast<qint32 *>(band.value(QStringLiteral("samples")).value<void *>());
        if (!hpass || !lpass || !stdev || !samples)
            return;
        const float thold = band.value(QStringLiteral("thold")).toFloat();
        // Each row's sums stand alone, and the rows are added to the totals in their
        // order, whatever band holds them: once the band above has added its rows
        // (the request's relay), this band adds its own and hands on. The totals are
        // then those of one band at every thread count.
        BandRelay turn(req->relay, band, 0);
        const int first = qMax(band.value(QStringLiteral("startY")).toInt(), 0);
        const int last = qMin(band.value(QStringLiteral("endY")).toInt(), H);
        std::vector<double> rowSums(size_t(qMax(last - first, 0)) * kBands, 0.0);
        qint64 counts[kBands] = {};
        eachRow(req, band, runner, [&](int y) {
            float *h = hpass + qint64(y) * W;
            const float *l = lpass + qint64(y) * W;
            double *sums = rowSums.data() + size_t(y - first) * kBands;
            for (int x = 0; x < W; ++x) {
                const float d = h[x] - l[x];
                h[x] = d;
                if (-thold < d && d < thold) {
                    const int b = bandOf(l[x]);
                    sums[b] += double(d) * d;
                    ++counts[b];
                }
            }
        });
        turn.receive();
        for (size_t row = 0; row < rowSums.size(); row += kBands) {
            for (int b = 0; b < kBands; ++b)
                stdev[b] += rowSums[row + size_t(b)];
        }
        for (int b = 0; b < kBands; ++b)
            samples[b] += qint32(counts[b]);
        turn.handOn(0);
    } else if (func == QLatin1String("calcThreshold")) {
        float *dst = planeOf(band, "dst");
        const auto *stdev = static_cast<const double *>(band.value(QStringLiteral("stdev")).value<void *>());
        const bool add = band.value(QStringLiteral("nHpass")).toInt() != 0;
        if (!hpass || !lpass || !stdev || (add && !dst))
            return;
        const float threshold = band.value(QStringLiteral("threshold")).toFloat();
        const float softness = band.value(QStringLiteral("softness")).toFloat();
        float t[kBands];
        for (int b = 0; b < kBands; ++b)
            t[b] = float(stdev[b]) * threshold;
        eachRow(req, band, runner, [&](int y) {
            float *h = hpass + qint64(y) * W;
            const float *l = lpass + qint64(y) * W;
            float *d = add ? dst + qint64(y) * W : nullptr;
            for (int x = 0; x < W; ++x) {
                const float tb = t[bandOf(l[x])];
                const float v = h[x];
                const float out = waveletShrink(v, tb, softness);
                h[x] = out;
                if (d)
                    d[x] += out;
            }
        });
    } else if (func == QLatin1String("update")) {
        float *dst = planeOf(band, "dst");
        if (!lpass || !dst)
            return;
        eachRow(req, band, runner, [&](int y) {
            float *d = dst + qint64(y) * W;
            const float *l = lpass + qint64(y) * W;
            for (int x = 0; x < W; ++x)
                d[x] += l[x];
        });
    }
}

typedef double v8d __attribute__((vector_size(64)));
typedef float v8f __attribute__((vector_size(32)));
typedef int32_t v8i __attribute__((vector_size(32)));
typedef uint32_t v8u __attribute__((vector_size(32)));

// Eight pixels at a time, in the same double-precision arithmetic as the tail
// loop. Bytes over 255 are divided in float, eight to an instruction: the float
// quotient is rounded once, and for every byte it is the float that the double
// quotient rounds to. The vector steps are written out in the loop itself rather
// than in helpers: a helper taking or returning these vectors is called
// differently with and without AVX, which clang refuses from a clone.
LV_KERNEL_CLONES_WIDE void rgbRowToYcc(const uchar *src, float *Y, float *Cb, float *Cr, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8u p;
        std::memcpy(&p, src + 4 * x, sizeof p);
        const v8u mask = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
        const v8d b = __builtin_convertvector(__builtin_convertvector((v8i)(p & mask), v8f) / 255.0f, v8d);
        const v8d g = __builtin_convertvector(__builtin_convertvector((v8i)(p >> 8 & mask), v8f) / 255.0f, v8d);
        const v8d r = __builtin_convertvector(__builtin_convertvector((v8i)(p >> 16 & mask), v8f) / 255.0f, v8d);
        const v8f y = __builtin_convertvector(0.114 * b + 0.587 * g + 0.299 * r, v8f);
        const v8f cb = __builtin_convertvector(0.5 * b - 0.3313 * g - 0.1687 * r + 0.5, v8f);
        const v8f cr = __builtin_convertvector(-0.0813 * b - 0.4187 * g + 0.5 * r + 0.5, v8f);
        std::memcpy(Y + x, &y, sizeof y);
        std::memcpy(Cb + x, &cb, sizeof cb);
        std::memcpy(Cr + x, &cr, sizeof cr);
    }
    for (; x < width; ++x) {
        const double b = float(src[4 * x] / 255.0);
        const double g = float(src[4 * x + 1] / 255.0);
        const double r = float(src[4 * x + 2] / 255.0);
        Y[x] = float(0.114 * b + 0.587 * g + 0.299 * r);
        Cb[x] = float(0.5 * b - 0.3313 * g - 0.1687 * r + 0.5);
        Cr[x] = float(-0.0813 * b - 0.4187 * g + 0.5 * r + 0.5);
    }
}

void kernelRgb2YCC(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *ycc = planeOf(band, "ycc");
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!ycc || rows.last <= rows.first)
        return;
    const int W = req->srcWidth;
    const qint64 plane = qint64(W) * req->srcHeight;
    // Rows stand alone: the threads share the dispatch's rows in blocks of sixteen,
    // so that a thread the machine holds up does not keep the others waiting.
    KernelBand::RowBlocks shared(req, band, req->srcHeight, 16, 16, runner);
    int first = 0, last = 0;
    while (shared.next(first, last)) {
        for (int y = first; y < last; ++y) {
            float *Y = ycc + qint64(y) * W;
            rgbRowToYcc(req->src + qint64(y) * W * 4, Y, Y + plane, Y + 2 * plane, W);
        }
    }
}

// A plane value 0..1 as a byte: v·255 rounded half up, held to 0..255; a value
// that is not finite gives 0.
LV_KERNEL_INLINE int byteOf(float v)
{
    const double s = std::floor(double(v) * 255.0 + 0.5);
    const double held = s < 0.0 ? 0.0 : (s > 255.0 ? 255.0 : s);
    return s - s == 0.0 ? int(held) : 0;
}

// Pixels one at a time in double, the formulas of the conversion back.
void yccPixelsToRgb(const float *Y, const float *Cb, const float *Cr, const uint32_t *src, uint32_t *dst, int count)
{
    for (int x = 0; x < count; ++x) {
        const float cb = Cb[x] - 0.5f, cr = Cr[x] - 0.5f;
        const int r = byteOf(float(Y[x] + 1.402 * cr));
        const int g = byteOf(float(Y[x] - 0.34414 * cb - 0.71414 * cr));
        const int b = byteOf(float(Y[x] + 1.772 * cb));
        const int a = int(src[x] >> 24);
        dst[x] = uint32_t(a) << 24 | uint32_t(r < a ? r : a) << 16 | uint32_t(g < a ? g : a) << 8
                 | uint32_t(b < a ? b : a);
    }
}

// Eight pixels at a time, as byteOf per channel: holding v to 0..1 first gives the
// same bytes (below 0 the rounded product is at most 0, above 1 at least 255). The
// byte of a held value h = m * 2^(e - 150) (m its 24-bit mantissa with the leading
// bit, e its biased exponent) comes from those in integers: h * 255 + 1/2 rounded
// down is ((255 * m >> (149 - e)) + 1) >> 1, and 0 for e below 118, where
// h * 255 < 1/2; this is the double product's byte for every float 0..1.
LV_KERNEL_CLONES_WIDE void yccRowToRgb(const float *Y, const float *Cb, const float *Cr, const uint32_t *src,
                                       uint32_t *dst, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8f yf, cbf, crf;
        std::memcpy(&yf, Y + x, sizeof yf);
        std::memcpy(&cbf, Cb + x, sizeof cbf);
        std::memcpy(&crf, Cr + x, sizeof crf);
        const v8d y = __builtin_convertvector(yf, v8d);
        const v8d cb = __builtin_convertvector(cbf - 0.5f, v8d);
        const v8d cr = __builtin_convertvector(crf - 0.5f, v8d);
        v8f channel[3] = {__builtin_convertvector(y + 1.402 * cr, v8f),
                          __builtin_convertvector(y - 0.34414 * cb - 0.71414 * cr, v8f),
                          __builtin_convertvector(y + 1.772 * cb, v8f)};
        v8u bytes[3];
        const v8f zero = {}, one = zero + 1.0f;
        for (int c = 0; c < 3; ++c) {
            const v8f v = channel[c];
            v8f held = v < zero ? zero : v;
            held = held > one ? one : held;
            held = (v - v) == zero ? held : zero;
            const v8u bits = (v8u)held;
            const v8u e = bits >> 23;
            const v8u m = (bits & 0x7fffffu) | 0x800000u;
            const v8u rounded = (((m * 255u) >> ((149u - e) & 31u)) + 1u) >> 1;
            bytes[c] = e >= 118u ? rounded : v8u{};
        }
        v8u s;
        std::memcpy(&s, src + x, sizeof s);
        const v8u a = s >> 24;
        const v8u out = a << 24 | (bytes[0] < a ? bytes[0] : a) << 16 | (bytes[1] < a ? bytes[1] : a) << 8
                        | (bytes[2] < a ? bytes[2] : a);
        std::memcpy(dst + x, &out, sizeof out);
    }
    yccPixelsToRgb(Y + x, Cb + x, Cr + x, src + x, dst + x, width - x);
}

// With AVX2 and FMA: eight pixels at a time in float, each channel's byte from
// its value v' = Y + k·Cr (and the others) by fused multiply-adds and its sum
// s = v'·255 + 1/2 rounded down. Where all of a group's plane values lie within
// -2 .. 2 (after the chroma's 1/2 is taken off), v' lies within 9.3e-7 of the
// float v of the double formula (its constants as floats, at most two roundings
// of at most 5.6 and v's own rounding), so s within 2.6e-4 of v·255 + 1/2, and
// s rounded down is v's byte wherever s lies more than 2^-11 from a whole number.
// Groups with a value out of that range or a sum nearer a whole number than that
// (about 2 in 100 on a photo) take the pixels of yccPixelsToRgb.
__attribute__((target("avx2,fma"))) void yccRowToRgbFloat(const float *Y, const float *Cb, const float *Cr,
                                                        const uint32_t *src, uint32_t *dst, int width)
{
    const __m256 half = _mm256_set1_ps(0.5f), range = _mm256_set1_ps(2.0f);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 k255 = _mm256_set1_ps(255.0f), low = _mm256_set1_ps(-0.5f), high = _mm256_set1_ps(256.5f);
    const __m256 margin = _mm256_set1_ps(0.5f - 1.0f / 2048.0f);
    const __m256 kr = _mm256_set1_ps(1.402f), kgb = _mm256_set1_ps(-0.34414f), kgr = _mm256_set1_ps(-0.71414f),
                 kb = _mm256_set1_ps(1.772f);
    const __m256i byteMax = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 y = _mm256_loadu_ps(Y + x);
        const __m256 cb = _mm256_sub_ps(_mm256_loadu_ps(Cb + x), half);
        const __m256 cr = _mm256_sub_ps(_mm256_loadu_ps(Cr + x), half);
        const __m256 largest = _mm256_max_ps(_mm256_and_ps(y, absMask),
                                             _mm256_max_ps(_mm256_and_ps(cb, absMask), _mm256_and_ps(cr, absMask)));
        // False for a value that is not a number.
        __m256 unsure = _mm256_cmp_ps(largest, range, _CMP_NLE_UQ);
        const __m256 values[3] = {_mm256_fmadd_ps(kr, cr, y), _mm256_fmadd_ps(kgr, cr, _mm256_fmadd_ps(kgb, cb, y)),
                                  _mm256_fmadd_ps(kb, cb, y)};
        __m256i bytes[3];
        for (int c = 0; c < 3; ++c) {
            const __m256 sum = _mm256_min_ps(_mm256_max_ps(_mm256_fmadd_ps(values[c], k255, half), low), high);
            const __m256 whole = _mm256_floor_ps(sum);
            const __m256 off = _mm256_and_ps(_mm256_sub_ps(_mm256_sub_ps(sum, whole), half), absMask);
            unsure = _mm256_or_ps(unsure, _mm256_cmp_ps(off, margin, _CMP_GT_OQ));
            bytes[c] = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(whole), zero), byteMax);
        }
        if (_mm256_movemask_ps(unsure) != 0) {
            yccPixelsToRgb(Y + x, Cb + x, Cr + x, src + x, dst + x, 8);
            continue;
        }
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i out = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(_mm256_min_epi32(bytes[0], a), 16)),
            _mm256_or_si256(_mm256_slli_epi32(_mm256_min_epi32(bytes[1], a), 8), _mm256_min_epi32(bytes[2], a)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), out);
    }
    yccPixelsToRgb(Y + x, Cb + x, Cr + x, src + x, dst + x, width - x);
}

void kernelYCC2Rgb(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *ycc = planeOf(band, "ycc");
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!ycc || rows.last <= rows.first)
        return;
    const int W = req->srcWidth;
    const qint64 plane = qint64(W) * req->srcHeight;
    // Shared rows, as in "Rgb2YCC".
    KernelBand::RowBlocks shared(req, band, qMin(req->srcHeight, req->dstHeight), 16, 16, runner);
    const bool useFloat = KernelShortcuts::fma();
    int first = 0, last = 0;
    while (shared.next(first, last)) {
        for (int y = first; y < last; ++y) {
            const float *Y = ycc + qint64(y) * W;
            const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * W * 4);
            auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
            if (useFloat)
                yccRowToRgbFloat(Y, Y + plane, Y + 2 * plane, s, d, W);
            else
                yccRowToRgb(Y, Y + plane, Y + 2 * plane, s, d, W);
        }
    }
}

FilterParamSpec yccSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBuffer(QStringLiteral("ycc"), 3 * int(sizeof(float)), 0, true);
}

} // namespace

LV_FILTER_KERNEL("Rgb2YCC", kernelRgb2YCC, false, yccSpec());
LV_FILTER_KERNEL("YCC2Rgb", kernelYCC2Rgb, false, yccSpec());

LV_FILTER_KERNEL("DenoiseYCC", kernelDenoiseYCC, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addText(QStringLiteral("func"), QString())
        .addBuffer(QStringLiteral("hpass"), int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("lpass"), int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("dst"), int(sizeof(float)), 0, false)
        .addBuffer(QStringLiteral("stdev"), 0, 5 * int(sizeof(double)), false)
        .addBuffer(QStringLiteral("samples"), 0, 5 * int(sizeof(qint32)), false)
        .addInt(QStringLiteral("level"), 0, 0, 4)
        .addInt(QStringLiteral("nHpass"), 0, 0, 2)
        .addReal(QStringLiteral("thold"), 0, 0, 1)
        .addReal(QStringLiteral("threshold"), 0, 0, 100)
        .addReal(QStringLiteral("softness"), 1, 0, 1));

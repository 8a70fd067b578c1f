#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSobelGray.h"
#include "KernelSimd.h"

#include <array>
#include <cmath>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

LV_KERNEL_CLONES void KernelSobelGray::loadRow(const uint32_t *src, int width, int32_t *out)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        out[x + 1] = int32_t(((p >> 16) & 255) * (p >> 24) / 255);
    }
    out[0] = out[1];
    out[width + 1] = out[width];
}

namespace {

constexpr int kMaxSobelGrayAmount = 10000;
// The largest |X| or |Y| of a 3 x 3 Sobel sum over bytes.
constexpr int kMaxSobelGraySum = 4 * 255;

// The directions a truncated quotient m = |X| / |Y| (0 .. kMaxSobelGraySum) gives:
// same[m] where X and Y have one sign, atan(m) in degrees; opposite[m] where they
// differ, 180 - atan(-m). Each is the double value rounded once to float.
struct SobelGrayAngles
{
    std::array<float, kMaxSobelGraySum + 1> same;
    std::array<float, kMaxSobelGraySum + 1> opposite;
};

const SobelGrayAngles &sobelGrayAngles()
{
    static const SobelGrayAngles table = [] {
        SobelGrayAngles t{};
        for (int m = 0; m <= kMaxSobelGraySum; ++m) {
            const double alpha = std::atan(double(m)) * 180.0 / M_PI;
            t.same[size_t(m)] = float(alpha);
            t.opposite[size_t(m)] = float(180.0 - -alpha);
        }
        return t;
    }();
    return table;
}

// The gradient direction in degrees: 0 without a gradient or for a horizontal
// edge (X = 0), 90 for a vertical one (Y = 0); otherwise from the arc tangent of
// the truncated quotient X / Y, so directions are quantised.
inline float sobelAngle(int X, int Y, const SobelGrayAngles &angles)
{
    if (X == 0)
        return 0.0f;
    if (Y == 0)
        return 90.0f;
    const int m = (X < 0 ? -X : X) / (Y < 0 ? -Y : Y);
    return (X < 0) != (Y < 0) ? angles.opposite[size_t(m)] : angles.same[size_t(m)];
}

// The grey edge of one Sobel sum: 255 minus the magnitude times f (when f is not
// 0), cut to 0 .. 256 and truncated, or its complement with reverse.
inline uint32_t sobelGrayPixel(int X, int Y, float f, bool reverse)
{
    double magnitude = std::sqrt(double(X * X + Y * Y));
    if (f != 0.0f)
        magnitude *= double(f);
    const int e = magnitude >= 256.0 ? 256 : magnitude > 0.0 ? int(magnitude) : 0;
    int v = 255 - e < 0 ? 0 : 255 - e;
    if (reverse)
        v = 255 - v;
    return 0xff000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// A row's edge pixels from its three grey lines (each with its end pixels
// repeated), and with angle (not null) their directions.
void sobelGrayRow(const int32_t *top, const int32_t *mid, const int32_t *bottom, int width, float f, bool reverse,
                  uint32_t *dst, float *angle, const SobelGrayAngles &angles)
{
    for (int x = 0; x < width; ++x) {
        int X, Y;
        KernelSobelGray::gradient(top + x, mid + x, bottom + x, X, Y);
        dst[x] = sobelGrayPixel(X, Y, f, reverse);
        if (angle)
            angle[x] = sobelAngle(X, Y, angles);
    }
}

#if defined(__x86_64__)
// sobelGrayRow four pixels at a time: the same sums, the square root and product
// in double precision, the cut by min and max. The quotient |X| / |Y| is taken in
// single precision, whose truncation is the integer one: both are at most
// kMaxSobelGraySum, so a quotient that is not whole lies at least 1 / |Y| from the
// next integer, far more than its rounding.
__attribute__((target("avx2"))) void sobelGrayRowAvx2(const int32_t *top, const int32_t *mid, const int32_t *bottom,
                                                      int width, float f, bool reverse, uint32_t *dst, float *angle,
                                                      const SobelGrayAngles &angles)
{
    const bool scaled = f != 0.0f;
    const __m256d factor = _mm256_set1_pd(double(f));
    const __m256d cap = _mm256_set1_pd(256.0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    const __m128i full = _mm_set1_epi32(255);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const __m128 vertical = _mm_set1_ps(90.0f);
    auto load = [](const int32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i t0 = load(top + x);
        const __m128i t1 = load(top + x + 1);
        const __m128i t2 = load(top + x + 2);
        const __m128i m0 = load(mid + x);
        const __m128i m2 = load(mid + x + 2);
        const __m128i b0 = load(bottom + x);
        const __m128i b1 = load(bottom + x + 1);
        const __m128i b2 = load(bottom + x + 2);
        const __m128i X = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(t0, _mm_slli_epi32(m0, 1)), b0),
                                        _mm_add_epi32(_mm_add_epi32(t2, _mm_slli_epi32(m2, 1)), b2));
        const __m128i Y = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(b0, _mm_slli_epi32(b1, 1)), b2),
                                        _mm_add_epi32(_mm_add_epi32(t0, _mm_slli_epi32(t1, 1)), t2));
        const __m128i sum = _mm_add_epi32(_mm_mullo_epi32(X, X), _mm_mullo_epi32(Y, Y));
        __m256d magnitude = _mm256_sqrt_pd(_mm256_cvtepi32_pd(sum));
        if (scaled)
            magnitude = _mm256_mul_pd(magnitude, factor);
        const __m128i e = _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(magnitude, cap)), zero);
        __m128i v = _mm_max_epi32(_mm_sub_epi32(full, e), zero);
        if (reverse)
            v = _mm_sub_epi32(full, v);
        const __m128i px = _mm_or_si128(_mm_or_si128(opaque, _mm_slli_epi32(v, 16)),
                                        _mm_or_si128(_mm_slli_epi32(v, 8), v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), px);
        if (angle) {
            const __m128i flatY = _mm_cmpeq_epi32(Y, zero);
            // |Y| of 0 divides as 1: those lanes take 90 degrees below.
            const __m128i divisor = _mm_or_si128(_mm_abs_epi32(Y), _mm_and_si128(flatY, one));
            const __m128i m = _mm_cvttps_epi32(
                _mm_div_ps(_mm_cvtepi32_ps(_mm_abs_epi32(X)), _mm_cvtepi32_ps(divisor)));
            const __m128 same = _mm_i32gather_ps(angles.same.data(), m, 4);
            const __m128 opposite = _mm_i32gather_ps(angles.opposite.data(), m, 4);
            // The sign bit of X ^ Y: the signs differ.
            const __m128 differ = _mm_castsi128_ps(_mm_srai_epi32(_mm_xor_si128(X, Y), 31));
            __m128 a = _mm_blendv_ps(same, opposite, differ);
            a = _mm_blendv_ps(a, vertical, _mm_castsi128_ps(flatY));
            a = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(X, zero)), a);
            _mm_storeu_ps(angle + x, a);
        }
    }
    sobelGrayRow(top + x, mid + x, bottom + x, width - x, f, reverse, dst + x, angle ? angle + x : nullptr, angles);
}
#endif

// Edges of a grey image (the red channel, weighted by alpha) as opaque grey: 255
// minus the Sobel magnitude, or with "reverse" the magnitude itself; with
// "anglemap" also the gradient direction of every pixel. Border pixels repeat.
void kernelSobelEdgeGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto *angles = static_cast<float *>(band.value(QStringLiteral("anglemap")).value<void *>());
    const SobelGrayAngles &angleTable = sobelGrayAngles();
    auto *row = sobelGrayRow;
#if defined(__x86_64__)
    if (KernelShortcuts::avx2())
        row = sobelGrayRowAvx2;
#endif
    // Rows y - 1, y and y + 1 of the band's current row, rolled down as it moves.
    std::vector<int32_t> lines(3 * (size_t(W) + 2));
    int32_t *top = lines.data();
    int32_t *mid = top + W + 2;
    int32_t *bottom = mid + W + 2;
    KernelSobelGray::loadRow(im.srcRow(qMax(rows.first - 1, 0)), W, top);
    KernelSobelGray::loadRow(im.srcRow(rows.first), W, mid);
    KernelSobelGray::loadRow(im.srcRow(qMin(rows.first + 1, H - 1)), W, bottom);
    for (int y = rows.first; y < rows.last; ++y) {
        if (y > rows.first) {
            int32_t *reuse = top;
            top = mid;
            mid = bottom;
            bottom = reuse;
            KernelSobelGray::loadRow(im.srcRow(qMin(y + 1, H - 1)), W, bottom);
        }
        row(top, mid, bottom, W, f, reverse, im.dstRow(y), angles ? angles + qint64(y) * W : nullptr, angleTable);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("SobelEdgeGray", kernelSobelEdgeGray, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, -kMaxSobelGrayAmount, kMaxSobelGrayAmount)
        .addBuffer(QStringLiteral("anglemap"), int(sizeof(float)), 0, false)
        .addBool(QStringLiteral("reverse"), false));

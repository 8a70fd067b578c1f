#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"
#include "KernelSobelGray.h"

#include <array>
#include <cmath>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The grey level of a pixel of an opaque grey image.
inline int cannyGrey(uint32_t p)
{
    return int((p >> 16) & 255);
}

// The pixels 1 .. width - 2 of a suppressed row: the neighbours across the edge
// picked by selects rather than branches, so that the lanes run in vectors.
LV_KERNEL_CLONES void cannySuppressInterior(const uint32_t *up, const uint32_t *mid, const uint32_t *down,
                                            const float *angle, int width, uint32_t *dst)
{
    for (int x = 1; x < width - 1; ++x) {
        const float t = angle[x];
        const bool across = t < 22.5f || t > 157.5f;
        const bool rising = t < 67.5f;
        const bool along = t <= 112.5f;
        const int a = across ? cannyGrey(up[x]) : rising ? cannyGrey(up[x + 1]) : along ? cannyGrey(mid[x - 1])
                                                                                       : cannyGrey(up[x - 1]);
        const int b = across ? cannyGrey(down[x]) : rising ? cannyGrey(down[x - 1]) : along ? cannyGrey(mid[x + 1])
                                                                                           : cannyGrey(down[x + 1]);
        const int v = cannyGrey(mid[x]);
        const int out = v >= a && v >= b ? v : 0;
        dst[x] = 0xff000000u | uint32_t(out) << 16 | uint32_t(out) << 8 | uint32_t(out);
    }
}

// Non-maximum suppression of a gradient magnitude (grey): a pixel keeps its value
// when it is at least as large as both neighbours across its edge, picked by the
// gradient direction in "anglemap" (degrees); otherwise it becomes 0. Neighbours
// outside the image are the nearest border pixels.
void kernelCannyNonMaxSuppression(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const auto *angles = static_cast<const float *>(band.value(QStringLiteral("anglemap")).value<void *>());
    if (!angles)
        return;
    const int W = im.width;
    const int H = im.height;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *up = im.srcRow(qMax(y - 1, 0));
        const uint32_t *mid = im.srcRow(y);
        const uint32_t *down = im.srcRow(qMin(y + 1, H - 1));
        const float *angle = angles + qint64(y) * W;
        uint32_t *dst = im.dstRow(y);
        cannySuppressInterior(up, mid, down, angle, W, dst);
        // The two end pixels, whose neighbours outside repeat the border.
        for (int x = 0; x < W; x = x == 0 && W > 1 ? W - 1 : W) {
            const int left = qMax(x - 1, 0);
            const int right = qMin(x + 1, W - 1);
            const float t = angle[x];
            int a;
            int b;
            if (t < 22.5f || t > 157.5f) {
                a = cannyGrey(up[x]);
                b = cannyGrey(down[x]);
            } else if (t < 67.5f) {
                a = cannyGrey(up[right]);
                b = cannyGrey(down[left]);
            } else if (t <= 112.5f) {
                a = cannyGrey(mid[left]);
                b = cannyGrey(mid[right]);
            } else {
                a = cannyGrey(up[left]);
                b = cannyGrey(down[right]);
            }
            const int v = cannyGrey(mid[x]);
            const int out = v >= a && v >= b ? v : 0;
            dst[x] = 0xff000000u | uint32_t(out) << 16 | uint32_t(out) << 8 | uint32_t(out);
        }
        runner->stepProgress();
    }
}

// The edge map from the magnitude (source) and, in the destination, its
// suppressed ridge: s = min(255, magnitude + 150 where the ridge is above 8),
// written as s with "reverse", else 255 - s. Each pixel reads only its own
// destination pixel before it writes it.
void kernelCannyThreshold(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *magnitude = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const int ridge = cannyGrey(dst[x]) > 8 ? 150 : 0;
            const int s = qMin(255, cannyGrey(magnitude[x]) + ridge);
            const uint32_t out = uint32_t(reverse ? s : 255 - s);
            dst[x] = 0xff000000u | out << 16 | out << 8 | out;
        }
        runner->stepProgress();
    }
}

// The largest sum of squares X^2 + Y^2 of a 3 x 3 Sobel pair over bytes.
constexpr int kCannyMaxSquares = 2 * (4 * 255) * (4 * 255);
constexpr int kCannyEdgeMaxAmount = 10000;

// The neighbours across the edge that a gradient direction picks, as sectors of
// the directions SobelEdgeGray gives: above and below, up-right and down-left, or
// left and right.
enum CannySector : uint8_t
{
    kCannyAcross = 0,
    kCannyRising = 1,
    kCannyAlong = 2,
};

// The sector of a Sobel pair's direction. SobelEdgeGray gives 0 degrees for X = 0,
// 90 for Y = 0, 180 and more where X and Y differ in sign, else the arc tangent
// of the truncated quotient |X| / |Y|: 0 for a quotient of 0 (|X| < |Y|), 45 and
// 63.4 for 1 and 2, from 71.6 up to below 90 for 3 and more (|X| >= 3 |Y|). So the
// bounds 22.5, 67.5 and 112.5 fall between quotients, and no direction reaches
// the falling diagonal (above 112.5 up to 157.5).
inline uint8_t cannySector(int X, int Y)
{
    if (X == 0)
        return kCannyAcross;
    if (Y == 0)
        return kCannyAlong;
    if ((X < 0) != (Y < 0))
        return kCannyAcross;
    const int ax = X < 0 ? -X : X;
    const int ay = Y < 0 ? -Y : Y;
    return ax < ay ? kCannyAcross : ax < 3 * ay ? kCannyRising : kCannyAlong;
}

// The magnitude byte of a Sobel pair with squares S at gain f as SobelEdgeGray
// with "reverse" gives it: min(255, truncated sqrt(S) * f) in double precision,
// f of 0 taken as no gain.
inline int cannyMagnitude(int S, float f)
{
    double magnitude = std::sqrt(double(S));
    if (f != 0.0f)
        magnitude *= double(f);
    return magnitude >= 255.0 ? 255 : magnitude > 0.0 ? int(magnitude) : 0;
}

// The magnitude bytes of one gain by their bounds: least[k] is the smallest sum of
// squares whose cannyMagnitude is at least k (beyond kCannyMaxSquares when none
// is). The double square root and product are correctly rounded, so monotonic in
// S, and a magnitude of S is at least k exactly when S >= least[k].
struct CannyGain
{
    float f = 0.0f;
    float factor = 1.0f;
    std::array<int32_t, 256> least{};

    explicit CannyGain(float gain) : f(gain), factor(gain != 0.0f ? gain : 1.0f)
    {
        for (int k = 1; k < 256; ++k) {
            int low = least[size_t(k - 1)];
            int high = kCannyMaxSquares + 1;
            while (low < high) {
                const int S = low + (high - low) / 2;
                if (cannyMagnitude(S, f) >= k)
                    high = S;
                else
                    low = S + 1;
            }
            least[size_t(k)] = low;
        }
    }
};

// A row's magnitude bytes and sectors from its three grey lines (each with its end
// pixels repeated).
void cannyGradientRow(const int32_t *top, const int32_t *mid, const int32_t *bottom, int width, const CannyGain &gain,
                      uint8_t *magnitude, uint8_t *sector)
{
    for (int x = 0; x < width; ++x) {
        int X, Y;
        KernelSobelGray::gradient(top + x, mid + x, bottom + x, X, Y);
        magnitude[x] = uint8_t(cannyMagnitude(X * X + Y * Y, gain.f));
        sector[x] = cannySector(X, Y);
    }
}

#if defined(__x86_64__)
// The low bytes of eight 32-bit lanes (each 0 .. 255) to p.
__attribute__((target("avx2"))) inline void cannyStoreBytes(uint8_t *p, __m256i v)
{
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(words, words));
}

__attribute__((target("avx2"))) inline __m256i cannyLoad(const int32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// cannyGradientRow eight pixels at a time. The magnitude comes from a single
// precision estimate y = sqrtf(S) * f: S is below 2^24, so exact in a float, and
// up to 257 the estimate lies within 4e-5 of the exact product and so of the
// double one. Where y is more than 2^-12 from its nearest whole number r, or r is
// 0 or above 255, no whole number lies between the two and y truncated (at most
// 255) is the byte; else the double one is in [r - 1, r + 1) and truncates to r - 1
// or r as S is below least[r] or not. Without a gain (factor 1) nothing needs
// settling: below 255^2 both truncate to the integer square root, sqrt(S) lying at
// least 1 / 510 below the next whole number, far more than either rounding, and
// from 255^2 on both give 255.
__attribute__((target("avx2"))) void cannyGradientRowAvx2(const int32_t *top, const int32_t *mid,
                                                          const int32_t *bottom, int width, const CannyGain &gain,
                                                          uint8_t *magnitude, uint8_t *sector)
{
    const __m256 factor = _mm256_set1_ps(gain.factor);
    const bool settles = gain.factor != 1.0f;
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 closeness = _mm256_set1_ps(1.0f / 4096.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 cap = _mm256_set1_ps(255.0f);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top255 = _mm256_set1_epi32(255);
    const __m256i rising = _mm256_set1_epi32(kCannyRising);
    const __m256i along = _mm256_set1_epi32(kCannyAlong);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i t0 = cannyLoad(top + x);
        const __m256i t1 = cannyLoad(top + x + 1);
        const __m256i t2 = cannyLoad(top + x + 2);
        const __m256i m0 = cannyLoad(mid + x);
        const __m256i m2 = cannyLoad(mid + x + 2);
        const __m256i b0 = cannyLoad(bottom + x);
        const __m256i b1 = cannyLoad(bottom + x + 1);
        const __m256i b2 = cannyLoad(bottom + x + 2);
        const __m256i X = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(t0, _mm256_slli_epi32(m0, 1)), b0),
                                           _mm256_add_epi32(_mm256_add_epi32(t2, _mm256_slli_epi32(m2, 1)), b2));
        const __m256i Y = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(b0, _mm256_slli_epi32(b1, 1)), b2),
                                           _mm256_add_epi32(_mm256_add_epi32(t0, _mm256_slli_epi32(t1, 1)), t2));
        const __m256i S = _mm256_add_epi32(_mm256_mullo_epi32(X, X), _mm256_mullo_epi32(Y, Y));
        const __m256 y = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(S)), factor);
        __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(y), zero), top255);
        if (settles) {
            const __m256 nearest = _mm256_round_ps(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            const __m256 near = _mm256_and_ps(
                _mm256_cmp_ps(_mm256_andnot_ps(sign, _mm256_sub_ps(y, nearest)), closeness, _CMP_LE_OQ),
                _mm256_and_ps(_mm256_cmp_ps(nearest, one, _CMP_GE_OQ), _mm256_cmp_ps(nearest, cap, _CMP_LE_OQ)));
            if (_mm256_movemask_ps(near) != 0) {
                const __m256i r = _mm256_cvttps_epi32(_mm256_and_ps(near, nearest));
                const __m256i least = _mm256_i32gather_epi32(gain.least.data(), r, 4);
                k = _mm256_blendv_epi8(k, _mm256_add_epi32(r, _mm256_cmpgt_epi32(least, S)),
                                       _mm256_castps_si256(near));
            }
        }
        cannyStoreBytes(magnitude + x, k);

        const __m256i ax = _mm256_abs_epi32(X);
        const __m256i ay = _mm256_abs_epi32(Y);
        const __m256i ay3 = _mm256_add_epi32(ay, _mm256_slli_epi32(ay, 1));
        const __m256i flatX = _mm256_cmpeq_epi32(X, zero);
        const __m256i flatY = _mm256_cmpeq_epi32(Y, zero);
        const __m256i differ = _mm256_srai_epi32(_mm256_xor_si256(X, Y), 31);
        // |X| < 3 |Y| and |X| < |Y|; wide: one sign and |X| >= 3 |Y|.
        const __m256i steep = _mm256_cmpgt_epi32(ay3, ax);
        const __m256i below = _mm256_cmpgt_epi32(ay, ax);
        const __m256i wide = _mm256_andnot_si256(_mm256_or_si256(differ, steep), _mm256_set1_epi32(-1));
        const __m256i isAlong = _mm256_andnot_si256(flatX, _mm256_or_si256(flatY, wide));
        const __m256i isRising = _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(flatX, flatY),
                                                                     _mm256_or_si256(differ, below)),
                                                     steep);
        cannyStoreBytes(sector + x,
                        _mm256_or_si256(_mm256_and_si256(isAlong, along), _mm256_and_si256(isRising, rising)));
    }
    cannyGradientRow(top + x, mid + x, bottom + x, width - x, gain, magnitude + x, sector + x);
}
#endif

// One row of the edge map from the magnitude bytes of its row and the rows above
// and below (each with its end pixels repeated, so index -1 and width are valid)
// and its sectors: a pixel above 8 that is at least both neighbours across its
// edge is lifted by 150 (at most 255); the result s, or 255 - s without reverse.
void cannyEdgeRow(const uint8_t *up, const uint8_t *mid, const uint8_t *down, const uint8_t *sector, int width,
                  bool reverse, uint32_t *dst)
{
    const int flip = reverse ? 0 : 255;
    for (int x = 0; x < width; ++x) {
        const int s = sector[x];
        const int a = s == kCannyAcross ? up[x] : s == kCannyRising ? up[x + 1] : mid[x - 1];
        const int b = s == kCannyAcross ? down[x] : s == kCannyRising ? down[x - 1] : mid[x + 1];
        const int v = mid[x];
        const int lifted = v > 8 && v >= a && v >= b ? std::min(255, v + 150) : v;
        dst[x] = 0xff000000u | uint32_t(lifted ^ flip) * 0x010101u;
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i cannyLoadBytes(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// cannyEdgeRow 32 pixels at a time in byte lanes: the neighbours picked by
// blends, the tests as unsigned maxima, the lift as a saturated sum, each byte
// spread to its opaque grey pixel by a shuffle.
__attribute__((target("avx2"))) void cannyEdgeRowAvx2(const uint8_t *up, const uint8_t *mid, const uint8_t *down,
                                                      const uint8_t *sector, int width, bool reverse, uint32_t *dst)
{
    const __m256i flip = _mm256_set1_epi8(char(reverse ? 0 : 255));
    const __m256i rising = _mm256_set1_epi8(char(kCannyRising));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i lift = _mm256_set1_epi8(char(150));
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1, 0, 0, 0, -1, 4, 4,
                                            4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i s = cannyLoadBytes(sector + x);
        const __m256i across = _mm256_cmpeq_epi8(s, zero);
        const __m256i diagonal = _mm256_cmpeq_epi8(s, rising);
        const __m256i a = _mm256_blendv_epi8(_mm256_blendv_epi8(cannyLoadBytes(mid + x - 1), cannyLoadBytes(up + x + 1),
                                                                diagonal),
                                             cannyLoadBytes(up + x), across);
        const __m256i b = _mm256_blendv_epi8(_mm256_blendv_epi8(cannyLoadBytes(mid + x + 1),
                                                                cannyLoadBytes(down + x - 1), diagonal),
                                             cannyLoadBytes(down + x), across);
        const __m256i v = cannyLoadBytes(mid + x);
        const __m256i top = _mm256_max_epu8(_mm256_max_epu8(a, b), nine);
        const __m256i keep = _mm256_cmpeq_epi8(_mm256_max_epu8(v, top), v);
        const __m256i out = _mm256_xor_si256(_mm256_blendv_epi8(v, _mm256_adds_epu8(v, lift), keep), flip);
        const __m128i low = _mm256_castsi256_si128(out);
        const __m128i high = _mm256_extracti128_si256(out, 1);
        const __m128i eights[4] = {low, _mm_srli_si128(low, 8), high, _mm_srli_si128(high, 8)};
        for (int q = 0; q < 4; ++q) {
            const __m256i px = _mm256_or_si256(_mm256_shuffle_epi8(_mm256_cvtepu8_epi32(eights[q]), spread), opaque);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x + 8 * q), px);
        }
    }
    cannyEdgeRow(up + x, mid + x, down + x, sector + x, width - x, reverse, dst + x);
}
#endif

// The whole edge map from a blurred grey image in one pass over each band: the
// gradients of SobelEdgeGray with "reverse" and the gain "amount" / 50, their
// non-maximum suppression and the lift of the ridge above 8, byte for byte as
// SobelEdgeGray, CannyNonMaxSuppression and CannyThreshold give them in turn. The
// band keeps four grey lines and four rows of magnitudes and sectors, each by its
// row modulo 4: a magnitude row reads the grey rows next to it, an edge row the
// magnitude rows next to it, border rows repeated.
void kernelCannyEdge(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const CannyGain gain(float(band.value(QStringLiteral("amount")).toInt()) / 50.0f);
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto *gradientRow = cannyGradientRow;
    auto *edgeRow = cannyEdgeRow;
#if defined(__x86_64__)
    if (KernelShortcuts::avx2()) {
        gradientRow = cannyGradientRowAvx2;
        edgeRow = cannyEdgeRowAvx2;
    }
#endif
    const size_t line = size_t(W) + 2;
    std::vector<int32_t> greyLines(4 * line);
    std::vector<uint8_t> magnitudeLines(4 * line);
    std::vector<uint8_t> sectorLines(4 * size_t(W));
    int greyOf[4] = {-1, -1, -1, -1};
    int magnitudeOf[4] = {-1, -1, -1, -1};
    auto grey = [&](int y) {
        int32_t *l = greyLines.data() + size_t(y & 3) * line;
        if (greyOf[y & 3] != y) {
            KernelSobelGray::loadRow(im.srcRow(y), W, l);
            greyOf[y & 3] = y;
        }
        return l;
    };
    // The slot of row y's magnitudes and sectors, computed when not kept.
    auto magnitudes = [&](int y) {
        const int slot = y & 3;
        if (magnitudeOf[slot] != y) {
            uint8_t *m = magnitudeLines.data() + size_t(slot) * line;
            gradientRow(grey(qMax(y - 1, 0)), grey(y), grey(qMin(y + 1, H - 1)), W, gain, m + 1,
                        sectorLines.data() + size_t(slot) * size_t(W));
            m[0] = m[1];
            m[W + 1] = m[W];
            magnitudeOf[slot] = y;
        }
        return slot;
    };
    for (int y = rows.first; y < rows.last; ++y) {
        const int up = magnitudes(qMax(y - 1, 0));
        const int mid = magnitudes(y);
        const int down = magnitudes(qMin(y + 1, H - 1));
        auto row = [&](int slot) { return magnitudeLines.data() + size_t(slot) * line + 1; };
        edgeRow(row(up), row(mid), row(down), sectorLines.data() + size_t(mid) * size_t(W), W, reverse,
                     im.dstRow(y));
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("CannyNonMaxSuppression", kernelCannyNonMaxSuppression, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBuffer(QStringLiteral("anglemap"), int(sizeof(float)), 0, true));
LV_FILTER_KERNEL("CannyThreshold", kernelCannyThreshold, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addBool(QStringLiteral("reverse"), false));
LV_FILTER_KERNEL("CannyEdge", kernelCannyEdge, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addInt(QStringLiteral("amount"), 50, -kCannyEdgeMaxAmount, kCannyEdgeMaxAmount)
                     .addBool(QStringLiteral("reverse"), false));

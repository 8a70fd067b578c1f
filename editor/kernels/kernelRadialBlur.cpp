#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QPoint>
#include <cmath>

#if defined(__x86_64__)
#include "KernelGatherAvx2.h"
#endif

// The radial (spin) blur: every pixel averages up to 32 samples on an arc about
// the centre, "angle" degrees long and centred on the pixel; near the centre,
// where the arc is short, fewer samples.

namespace {

constexpr int kMaxRadialAngle = 360;

// The blur of pixel x of the row dy below the centre.
LV_KERNEL_INLINE uint32_t radialPixel(const KernelBand::Images &im, int x, int dy, int cx, int cy, double hd,
                                      const double *cosT, const double *sinT)
{
    const int W = im.width;
    const int H = im.height;
    const int dx = x - cx;
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    int J = 1;
    if (d != 0) {
        const double K = hd / (d * 4);
        J = K < 1.0 ? 1 : K >= 32.0 ? 31 : int(K);
    }
    const double dxf = double(float(dx));
    int n = 0;
    uint32_t sA = 0, sR = 0, sG = 0, sB = 0;
    for (int k = 0; k < 32; k += J) {
        const int P = KernelBand::mirror(int((cosT[k] * dxf + cx) - sinT[k] * dy), W);
        const int Q = KernelBand::mirror(int(cosT[k] * dy + (sinT[k] * dxf + cy)), H);
        const uint32_t p = im.srcRow(Q)[P];
        const uint32_t a = p >> 24;
        ++n;
        sA += a;
        sR += a * ((p >> 16) & 255);
        sG += a * ((p >> 8) & 255);
        sB += a * (p & 255);
    }
    const uint32_t alpha = sA / uint32_t(n);
    return alpha == 0 ? 0u
                      : alpha << 24 | qMin(sR / sA, alpha) << 16 | qMin(sG / sA, alpha) << 8 | qMin(sB / sA, alpha);
}

// One row of the blur.
LV_KERNEL_CLONES void radialRow(const KernelBand::Images &im, int y, int cx, int cy, double hd, const double *cosT,
                                const double *sinT)
{
    uint32_t *dst = im.dstRow(y);
    for (int x = 0; x < im.width; ++x)
        dst[x] = radialPixel(im, x, y - cy, cx, cy, hd, cosT, sinT);
}

#if defined(__x86_64__)
// radialRow eight pixels at a time: each sample of eight neighbours in one gather,
// its position in the same double-precision steps as radialPixel takes (with the
// row's products cos * dy and sin * dy made once, as the same products). A group
// where a pixel takes fewer than all 32 samples (near the centre) or a sample
// falls beyond the mirrored image, and the last pixels, go through radialPixel.
LV_AVX2 void radialRowAvx2(const KernelBand::Images &im, int y, int cx, int cy, double hd, const double *cosT,
                           const double *sinT)
{
    const int W = im.width;
    const int dy = y - cy;
    double cosDy[32], sinDy[32];
    for (int k = 0; k < 32; ++k) {
        cosDy[k] = cosT[k] * dy;
        sinDy[k] = sinT[k] * dy;
    }
    const auto *src = reinterpret_cast<const int *>(im.src);
    const __m256i stride = _mm256_set1_epi32(W);
    const __m256d cxd = _mm256_set1_pd(double(cx)), cyd = _mm256_set1_pd(double(cy));
    const __m256d dySquared = _mm256_set1_pd(double(dy) * dy), hdd = _mm256_set1_pd(hd);
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4.0), two = _mm256_set1_pd(2.0);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    uint32_t *dst = im.dstRow(y);
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        const __m256i dx = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), lanes), _mm256_set1_epi32(cx));
        const __m256d dxLo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(dx));
        const __m256d dxHi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(dx, 1));
        // All 32 samples (J = 1) where d = 0 or hd / (4 d) < 2.
        auto allSamples = [&](__m256d dxd) LV_AVX2 {
            const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dxd, dxd), dySquared));
            const __m256d K = _mm256_div_pd(hdd, _mm256_mul_pd(d, four));
            return _mm256_or_pd(_mm256_cmp_pd(d, zero, _CMP_EQ_OQ), _mm256_cmp_pd(K, two, _CMP_LT_OQ));
        };
        if (_mm256_movemask_pd(_mm256_and_pd(allSamples(dxLo), allSamples(dxHi))) != 15) {
            for (int i = x; i < x + 8; ++i)
                dst[i] = radialPixel(im, i, dy, cx, cy, hd, cosT, sinT);
            continue;
        }
        // double(float(dx)).
        const __m256 dxFloat = _mm256_cvtepi32_ps(dx);
        const __m256d fLo = _mm256_cvtps_pd(_mm256_castps256_ps128(dxFloat));
        const __m256d fHi = _mm256_cvtps_pd(_mm256_extractf128_ps(dxFloat, 1));
        __m256i inside = _mm256_set1_epi32(-1);
        KernelGather::WeightedSums sums;
        for (int k = 0; k < 32; ++k) {
            const __m256d c = _mm256_set1_pd(cosT[k]), s = _mm256_set1_pd(sinT[k]);
            const __m256d sdy = _mm256_set1_pd(sinDy[k]), cdy = _mm256_set1_pd(cosDy[k]);
            const __m256d pLo = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(c, fLo), cxd), sdy);
            const __m256d pHi = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(c, fHi), cxd), sdy);
            const __m256d qLo = _mm256_add_pd(cdy, _mm256_add_pd(_mm256_mul_pd(s, fLo), cyd));
            const __m256d qHi = _mm256_add_pd(cdy, _mm256_add_pd(_mm256_mul_pd(s, fHi), cyd));
            const __m256i P = _mm256_set_m128i(_mm256_cvttpd_epi32(pHi), _mm256_cvttpd_epi32(pLo));
            const __m256i Q = _mm256_set_m128i(_mm256_cvttpd_epi32(qHi), _mm256_cvttpd_epi32(qLo));
            const __m256i column = KernelGather::fold(P, W, inside);
            const __m256i row = KernelGather::fold(Q, im.height, inside);
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(row, stride), column);
            sums.add(_mm256_i32gather_epi32(src, at, 4));
        }
        if (_mm256_movemask_epi8(inside) != -1) {
            for (int i = x; i < x + 8; ++i)
                dst[i] = radialPixel(im, i, dy, cx, cy, hd, cosT, sinT);
            continue;
        }
        // alpha = sA / 32; each colour sum / sA (in single precision, exact for
        // sums below 2^24 and quotients below 256), lowered to the alpha.
        const __m256i alpha = _mm256_srli_epi32(sums.a, 5);
        const __m256 total = _mm256_cvtepi32_ps(sums.a);
        auto quotient = [&](__m256i sum) LV_AVX2 {
            return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(sum), total));
        };
        const __m256i px = KernelGather::packClamped(alpha, quotient(sums.r), quotient(sums.g), quotient(sums.b));
        const __m256i transparent = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), _mm256_andnot_si256(transparent, px));
    }
    for (; x < W; ++x)
        dst[x] = radialPixel(im, x, dy, cx, cy, hd, cosT, sinT);
}
#endif

void kernelRadialBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const QPoint c = KernelBand::centreOf(band, W, H);
    const int cx = c.x(), cy = c.y();
    const double w = band.value(QStringLiteral("angle")).toInt() / 180.0 * 3.141592653589793 / 31;
    double cosT[32], sinT[32];
    for (int k = 0; k < 32; ++k) {
        const double theta = k * w - 31 * w * 0.5;
        cosT[k] = std::cos(theta);
        sinT[k] = std::sin(theta);
    }
    const double hd = std::sqrt(double(qint64(W) * W / 4 + qint64(H) * H / 4));
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2() && qint64(W) * H < (qint64(1) << 31);
#endif
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, H, 8, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
#if defined(__x86_64__)
            if (avx2) {
                radialRowAvx2(im, y, cx, cy, hd, cosT, sinT);
                continue;
            }
#endif
            radialRow(im, y, cx, cy, hd, cosT, sinT);
        }
    }
}

} // namespace

LV_FILTER_KERNEL("RadialBlur", kernelRadialBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("angle"), 5, 0, kMaxRadialAngle)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));

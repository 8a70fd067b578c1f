#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTransformEngine.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <vector>

namespace {

// k x c / 255 (rounding down) for every k = 255 - alpha and each channel c of the
// background, so that laying a sample over it costs four lookups.
struct Background
{
    uint8_t part[4][256]; // blue, green, red, alpha
    uint32_t color;
    uint32_t outside; // a sample of nothing (0) laid over the background

    explicit Background(uint32_t B)
        : color(B)
    {
        for (int c = 0; c < 4; ++c) {
            const int v = int((B >> (8 * c)) & 255);
            for (int k = 0; k < 256; ++k)
                part[c][k] = uint8_t(k * v / 255);
        }
        outside = over(0);
    }

    // The sample's colours limited to its alpha, laid over the background unless opaque.
    LV_KERNEL_INLINE uint32_t over(uint32_t S) const
    {
        const int a = int(S >> 24);
        const int r = qMin(int((S >> 16) & 255), a), g = qMin(int((S >> 8) & 255), a), b = qMin(int(S & 255), a);
        if (a == 255)
            return KernelBand::clampedArgb(a, r, g, b);
        const int k = 255 - a;
        return KernelBand::clampedArgb(a + part[3][k], r + part[2][k], g + part[1][k], b + part[0][k]);
    }
};

#if defined(__x86_64__)
// Four pixels at a time from x on while each of the four positions is either
// inside [0, W - 1) x [0, H - 1), where the sampler takes its integer path (and
// truncation is its floor), or, when nothing is read outside the source (outside
// true), beyond the sampler's reach, where it gives 0; returns the first column
// left. A sample over the background is the sample with its colours limited to
// its alpha laid over the background colour, opaque ones as they are.
LV_AVX2 int innerFourAvx2(const float *pos, const uint32_t *src, int W, int H, const Background &background,
                          bool outside, int x, int w, uint32_t *out)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 lastU = _mm_set1_ps(float(W - 1)), lastV = _mm_set1_ps(float(H - 1));
    const __m128 minusOne = _mm_set1_ps(-1.0f), width = _mm_set1_ps(float(W)), height = _mm_set1_ps(float(H));
    const __m128 scale = _mm_set1_ps(256.0f);
    const __m128i under = _mm_set1_epi32(int(background.color));
    const __m128i nothing = _mm_set1_epi32(int(background.outside));
    const bool plain = background.color == 0;
    for (; x + 4 <= w; x += 4) {
        const __m128 lo = _mm_loadu_ps(pos + 2 * x), hi = _mm_loadu_ps(pos + 2 * x + 4);
        const __m128 u = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 v = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 inner = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, lastU)),
                                        _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, lastV)));
        const int innerLanes = _mm_movemask_ps(inner);
        __m128 far = _mm_setzero_ps();
        if (innerLanes != 15) {
            if (!outside)
                return x;
            far = _mm_andnot_ps(_mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(u, minusOne), _mm_cmplt_ps(u, width)),
                                           _mm_and_ps(_mm_cmpgt_ps(v, minusOne), _mm_cmplt_ps(v, height))),
                                _mm_castsi128_ps(_mm_set1_epi32(-1)));
            const int farLanes = _mm_movemask_ps(far);
            if ((innerLanes | farLanes) != 15)
                return x;
            if (farLanes == 15) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), nothing);
                continue;
            }
        }
        // Lanes beyond reach sample the first block (there is one: another lane
        // is inside) and are set to 0.
        const __m128i keep = _mm_castps_si128(inner);
        const __m128i x0 = _mm_and_si128(_mm_cvttps_epi32(u), keep), y0 = _mm_and_si128(_mm_cvttps_epi32(v), keep);
        const __m128i a = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(x0)), scale)), keep);
        const __m128i b = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(y0)), scale)), keep);
        alignas(16) int xs[4], ys[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(xs), x0);
        _mm_store_si128(reinterpret_cast<__m128i *>(ys), y0);
        const uint32_t *p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = src + xs[k] + int64_t(W) * ys[k];
        const __m128i S = _mm_andnot_si128(_mm_castps_si128(far), KernelBilinear::samples4(p, W, a, b));
        // Opaque samples are written as they are.
        const __m128i alpha = _mm_srli_epi32(S, 24);
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)))) == 15) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), S);
            continue;
        }
        const __m128i limited = KernelBilinear::clampToAlpha(S);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                         plain ? limited : KernelBilinear::overFour(limited, under));
    }
    return x;
}
#endif

// A row of destination pixels from their source positions (two floats each):
// bilinear samples laid over the background.
void sampleRow(const float *pos, const uint32_t *src, int W, int H, ImageMath::OverflowMethod method,
               const Background &background, int w, uint32_t *out)
{
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2();
    const bool readsNothingOutside = method != ImageMath::OverflowClamp && method != ImageMath::OverflowWrap
                                     && method != ImageMath::OverflowMirror;
#endif
    for (int x = 0; x < w;) {
#if defined(__x86_64__)
        if (avx2) {
            const int next = innerFourAvx2(pos, src, W, H, background, readsNothingOutside, x, w, out);
            if (next != x) {
                x = next;
                continue;
            }
        }
#endif
        // Up to four pixels one by one, then the four-pixel path may take over again.
        const int end = qMin(w, x + 4);
        for (; x < end; ++x)
            out[x] = background.over(ImageMath::bilinearInterpolate(src, W, H, pos[2 * x], pos[2 * x + 1], method, 0));
    }
}

// The source resampled through the engine's inverse mapping: every destination
// pixel, offset by the engine's transformed rectangle and "offsetX", "offsetY",
// takes the bilinear sample at its source position under the engine's overflow
// method; partly transparent samples lie over the engine's background colour.
// Without an engine nothing is written.
void kernelTransform(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine =
        static_cast<const FilterTransformEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine)
        return;
    const ImageMath::OverflowMethod method = engine->overflowMethod();
    const Background background(engine->backgroundColor());
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const int offsetX = band.value(QStringLiteral("offsetX")).toInt();
    const int offsetY = band.value(QStringLiteral("offsetY")).toInt();
    runner->initProgress(req, startY, endY);
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const int w = req->dstWidth;
    if (!req->src || !req->dst || W <= 0 || H <= 0 || w <= 0)
        return;
    const QRect rect = engine->transformedRect();
    const int X0 = offsetX + rect.left();
    const int Y0 = offsetY + rect.top();
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    std::vector<float> pos(size_t(w) * 2);
    // Rows are independent: the threads share them in blocks of eight.
    KernelBand::RowBlocks rows(req, band, req->dstHeight, 8, 8, runner);
    int first, last;
    while (rows.next(first, last)) {
        for (int y = first; y < last; ++y) {
            auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * w * 4);
            engine->transformInverseRow(X0, y + Y0, w, pos.data());
            sampleRow(pos.data(), src, W, H, method, background, w, d);
        }
    }
}

} // namespace

// Offsets select a part of the transformed rectangle; the image sides bound them.
LV_FILTER_KERNEL("Transform", kernelTransform, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addPointer(QStringLiteral("engine"), true)
                     .addInt(QStringLiteral("offsetX"), 0, -1000000, 1000000)
                     .addInt(QStringLiteral("offsetY"), 0, -1000000, 1000000));

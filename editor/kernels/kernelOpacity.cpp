#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

// The whole pixel scaled by "opacity" / 100, each channel truncated, colours lowered
// to the new alpha.

namespace {

// The scaled value of every channel value, taken once per band: the same float
// product, truncated, as a multiplication per pixel would give.
void opacityRow(const uint32_t *src, uint32_t *dst, int width, const int *scaled)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        dst[x] = KernelBand::clampedArgb(scaled[KernelBand::alphaOf(p)], scaled[KernelBand::redOf(p)],
                                         scaled[KernelBand::greenOf(p)], scaled[KernelBand::blueOf(p)]);
    }
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_OPACITY_AVX2 __attribute__((target("avx2")))

// opacityRow in AVX2 instructions, eight pixels a step: each channel converted to
// float, times m and truncated (the product of the table, m at most 1 so nothing
// leaves 0 .. 255), the colours lowered to the new alpha; with stream (and dst on a
// 32-byte boundary) around the caches.
LV_OPACITY_AVX2 void opacityRowAvx2(const uint32_t *src, uint32_t *dst, int width, float m, bool stream)
{
    const __m256 factor = _mm256_set1_ps(m);
    auto eight = [&factor](const uint32_t *in, uint32_t *out,
                           bool toMemory) __attribute__((target("avx2"), always_inline)) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        const __m256i mask = _mm256_set1_epi32(255);
        auto scaled = [&factor](__m256i c) __attribute__((target("avx2"), always_inline)) {
            return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(c), factor));
        };
        const __m256i a = scaled(_mm256_srli_epi32(w, 24));
        const __m256i r = _mm256_min_epi32(scaled(_mm256_and_si256(_mm256_srli_epi32(w, 16), mask)), a);
        const __m256i g = _mm256_min_epi32(scaled(_mm256_and_si256(_mm256_srli_epi32(w, 8), mask)), a);
        const __m256i b = _mm256_min_epi32(scaled(_mm256_and_si256(w, mask)), a);
        const __m256i ab = _mm256_or_si256(_mm256_slli_epi32(a, 24), b);
        const __m256i rg = _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8));
        const __m256i o = _mm256_or_si256(ab, rg);
        KernelSimd::putEightAvx2(out, o, toMemory);
    };
    KernelSimd::forEightPixelsAvx2(src, dst, width, stream, eight);
}
#endif

void kernelOpacity(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im)) {
        KernelBand::rows(req, band, runner, true);
        return;
    }
    // The parameter "opacity" is held to 0 .. 100, so m is at most 1.
    const float m = float(band.value(QStringLiteral("opacity")).toInt()) / 100.0f;
#if defined(LV_OPACITY_AVX2)
    if (KernelShortcuts::avx2()) {
        const bool stream = KernelSimd::streamsResult(im.width, im.height);
        KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
            opacityRowAvx2(im.srcRow(y), im.dstRow(y), im.width, m, stream);
        });
        KernelSimd::endStream(stream);
        return;
    }
#endif
    int scaled[256];
    for (int c = 0; c < 256; ++c)
        scaled[c] = int(float(c) * m);
    KernelBand::eachFreeRow(req, band, runner, true,
                            [&](int y) { opacityRow(im.srcRow(y), im.dstRow(y), im.width, scaled); });
}

} // namespace

LV_FILTER_KERNEL("Opacity", kernelOpacity, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("opacity"), 100, 0, 100));

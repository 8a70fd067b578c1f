#pragma once

// Bicubic samples of eight positions at once with AVX2 (and AVX-512), for the
// distortion kernels: the weights and sums of ImageMath::bicubicInterpolate in its
// order, so the pixels are the same. A sample whose 4 x 4 window does not lie
// inside the image goes through the portable sampler.

#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#ifndef LV_AVX2
#define LV_AVX2 __attribute__((target("avx2")))
#endif

namespace KernelBicubic {

// The cubic convolution weight of ImageMath::cubicWeight for eight distances t,
// with the same operations in the same order.
LV_AVX2 inline __m256 cubicWeights(__m256 t)
{
    const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), t);
    const __m256 aa = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(7.5f), a), a);
    const __m256 near = _mm256_div_ps(
        _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(aa, a), _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(13.5f), a), a)),
                      _mm256_set1_ps(6.0f)),
        _mm256_set1_ps(6.0f));
    const __m256 bb = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(4.5f), a), a);
    const __m256 far = _mm256_div_ps(
        _mm256_add_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(22.5f), a), a),
                                                  _mm256_mul_ps(bb, a)),
                                    _mm256_mul_ps(_mm256_set1_ps(36.0f), a)),
                      _mm256_set1_ps(18.0f)),
        _mm256_set1_ps(6.0f));
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 w = _mm256_blendv_ps(far, near, _mm256_cmp_ps(a, one, _CMP_LT_OQ));
    return _mm256_and_ps(w, _mm256_cmp_ps(a, two, _CMP_LT_OQ));
}

// What the bicubic samples of eight pixels need: the weights of ImageMath::
// bicubicInterpolate (wx[k][l], wy[k][l] for pixel l), the positions, the offset of
// each 4 x 4 window's first pixel and the pixels whose window lies inside the
// image (bit l).
struct Group
{
    alignas(32) float wx[4][8];
    alignas(32) float wy[4][8];
    alignas(32) float fx[8];
    alignas(32) float fy[8];
    alignas(32) int32_t corner[8];
    int inside = 0;
};

// The eight samples of a group into out (not yet lowered to the alpha).
// A window across the image edge reads through ImageMath::bicubicInterpolate with
// the overflow method given.
typedef void (*Samples)(const uint32_t *src, int W, int H, ImageMath::OverflowMethod overflow, const Group &g,
                        uint32_t *out);

// The sums of ImageMath::bicubicInterpolate in its order, for the taps of pixel i
// of each 16-byte row of four: its four channels as 32-bit lanes.
inline __m128i tapBytes(int i)
{
    return _mm_setr_epi8(char(4 * i), -1, -1, -1, char(4 * i + 1), -1, -1, -1, char(4 * i + 2), -1, -1, -1,
                         char(4 * i + 3), -1, -1, -1);
}

// Samples two at a time, one pixel's four channels in each half of a vector. A
// pair with either window across the edge goes through the portable sampler.
LV_AVX2 inline void samplesAvx2(const uint32_t *src, int W, int H, ImageMath::OverflowMethod overflow, const Group &g,
                                uint32_t *out)
{
    __m256i tap[4];
    for (int i = 0; i < 4; ++i)
        tap[i] = _mm256_broadcastsi128_si256(tapBytes(i));
    const __m256 zero = _mm256_setzero_ps(), full = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    for (int l = 0; l < 8; l += 2) {
        if ((g.inside >> l & 3) != 3) {
            for (int m = l; m < l + 2; ++m)
                out[m] = ImageMath::bicubicInterpolate(src, W, H, g.fx[m], g.fy[m], overflow, 0);
            continue;
        }
        const uint32_t *pa = src + g.corner[l], *pb = src + g.corner[l + 1];
        // The weights of sample l in the low half, of l + 1 in the high one.
        const __m256i halves = _mm256_setr_epi32(l, l, l, l, l + 1, l + 1, l + 1, l + 1);
        // Sums start from their first product: adding it to zero gives the same
        // value (at most the sign of a zero differs, which no later step shows).
        __m256 v;
        for (int j = 0; j < 4; ++j) {
            const __m256i rows =
                _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pa + int64_t(W) * j)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(pb + int64_t(W) * j)));
            __m256 row;
            for (int i = 0; i < 4; ++i) {
                const __m256 w = _mm256_permutevar8x32_ps(_mm256_load_ps(g.wx[i]), halves);
                const __m256 term = _mm256_mul_ps(w, _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows, tap[i])));
                row = i == 0 ? term : _mm256_add_ps(row, term);
            }
            const __m256 term = _mm256_mul_ps(_mm256_permutevar8x32_ps(_mm256_load_ps(g.wy[j]), halves), row);
            v = j == 0 ? term : _mm256_add_ps(v, term);
        }
        v = _mm256_min_ps(_mm256_max_ps(v, zero), full);
        const __m256i ints = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(v, half)));
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(ints, ints), _mm256_setzero_si256());
        out[l] = uint32_t(_mm256_cvtsi256_si32(bytes));
        out[l + 1] = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    }
}

#ifndef LV_AVX512
#define LV_AVX512 __attribute__((target("arch=x86-64-v4")))
#endif

// GCC 12's AVX-512 intrinsics start from self-initialised vectors, which its
// uninitialised-value warnings report inside every caller (clang has only the
// first of the two).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Samples four at a time with AVX-512, one pixel's channels in each quarter of a
// vector, in the same operations as samplesAvx2.
LV_AVX512 inline void samplesAvx512(const uint32_t *src, int W, int H, ImageMath::OverflowMethod overflow,
                                    const Group &g, uint32_t *out)
{
    __m512i tap[4];
    for (int i = 0; i < 4; ++i)
        tap[i] = _mm512_broadcast_i32x4(tapBytes(i));
    const __m512 zero = _mm512_setzero_ps(), full = _mm512_set1_ps(255.0f), half = _mm512_set1_ps(0.5f);
    for (int l = 0; l < 8; l += 4) {
        if ((g.inside >> l & 15) != 15) {
            for (int m = l; m < l + 4; ++m)
                out[m] = ImageMath::bicubicInterpolate(src, W, H, g.fx[m], g.fy[m], overflow, 0);
            continue;
        }
        const __m512i quarters = _mm512_setr_epi32(l, l, l, l, l + 1, l + 1, l + 1, l + 1, l + 2, l + 2, l + 2, l + 2,
                                                   l + 3, l + 3, l + 3, l + 3);
        __m512 wx[4], wy[4];
        for (int k = 0; k < 4; ++k) {
            wx[k] = _mm512_permutexvar_ps(quarters, _mm512_zextps256_ps512(_mm256_load_ps(g.wx[k])));
            wy[k] = _mm512_permutexvar_ps(quarters, _mm512_zextps256_ps512(_mm256_load_ps(g.wy[k])));
        }
        __m512 v;
        for (int j = 0; j < 4; ++j) {
            const int64_t at = int64_t(W) * j;
            const auto window = [&](int m) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + g.corner[m] + at));
            };
            __m512i rows = _mm512_zextsi128_si512(window(l));
            rows = _mm512_inserti32x4(rows, window(l + 1), 1);
            rows = _mm512_inserti32x4(rows, window(l + 2), 2);
            rows = _mm512_inserti32x4(rows, window(l + 3), 3);
            __m512 row;
            for (int i = 0; i < 4; ++i) {
                const __m512 term = _mm512_mul_ps(wx[i], _mm512_cvtepi32_ps(_mm512_shuffle_epi8(rows, tap[i])));
                row = i == 0 ? term : _mm512_add_ps(row, term);
            }
            const __m512 term = _mm512_mul_ps(wy[j], row);
            v = j == 0 ? term : _mm512_add_ps(v, term);
        }
        v = _mm512_min_ps(_mm512_max_ps(v, zero), full);
        const __m512 rounded = _mm512_roundscale_ps(_mm512_add_ps(v, half), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + l), _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(rounded)));
    }
}
#pragma GCC diagnostic pop

// The group of eight positions (sx, sy) on a source of W x H pixels: the
// windows' corners, which of them lie inside, and the weights.
LV_AVX2 inline void prepare(Group &g, __m256 sx, __m256 sy, int W, int H)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i left = _mm256_set1_epi32(0), right = _mm256_set1_epi32(W - 2), bottom = _mm256_set1_epi32(H - 2);
    const __m256 zero = _mm256_setzero_ps();
    // floorIndex: the truncation, less one below zero (NaN and huge values give
    // a lane that is not inside).
    const __m256i xBelow = _mm256_castps_si256(_mm256_cmp_ps(sx, zero, _CMP_LT_OQ));
    const __m256i yBelow = _mm256_castps_si256(_mm256_cmp_ps(sy, zero, _CMP_LT_OQ));
    const __m256i x0 = _mm256_sub_epi32(_mm256_cvttps_epi32(sx), _mm256_and_si256(xBelow, one));
    const __m256i y0 = _mm256_sub_epi32(_mm256_cvttps_epi32(sy), _mm256_and_si256(yBelow, one));
    // x0 > 0, x0 + 2 < W, y0 > 0, y0 + 2 < H.
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(x0, left), _mm256_cmpgt_epi32(right, x0)),
        _mm256_and_si256(_mm256_cmpgt_epi32(y0, left), _mm256_cmpgt_epi32(bottom, y0)));
    g.inside = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
    for (int k = 0; k < 4; ++k) {
        const __m256i offset = _mm256_set1_epi32(k - 1);
        const __m256 tx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(x0, offset)), sx);
        const __m256 ty = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(y0, offset)), sy);
        _mm256_store_ps(g.wx[k], cubicWeights(tx));
        _mm256_store_ps(g.wy[k], cubicWeights(ty));
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(g.corner),
                       _mm256_add_epi32(_mm256_sub_epi32(x0, one),
                                        _mm256_mullo_epi32(_mm256_sub_epi32(y0, one), _mm256_set1_epi32(W))));
    _mm256_store_ps(g.fx, sx);
    _mm256_store_ps(g.fy, sy);
}

// Eight samples each lowered to their alpha (the premultiplied clamp).
LV_AVX2 inline __m256i clampedToAlpha(const uint32_t *samples)
{
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(samples));
    const __m256i alpha = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11,
                                 11, 11, 11, 15, 15, 15, 15));
    return _mm256_min_epu8(pixels, alpha);
}

// A row of count results: dst[i] the sample at (sx[i], sy[i]) lowered to its
// alpha, eight at a time through samples, the last few one by one.
LV_AVX2 inline void sampleRow(const uint32_t *src, int W, int H, ImageMath::OverflowMethod overflow, const float *sx,
                              const float *sy, int count, uint32_t *dst, Samples samples)
{
    Group g;
    alignas(32) uint32_t out[8];
    alignas(32) float fx[8], fy[8];
    // Within the sampler's reach: -2 < x < W + 1 and -2 < y < H + 1.
    const __m256 low = _mm256_set1_ps(-2.0f);
    const __m256 right = _mm256_set1_ps(float(W + 1)), bottom = _mm256_set1_ps(float(H + 1));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256 X = _mm256_loadu_ps(sx + x), Y = _mm256_loadu_ps(sy + x);
        const int reached = _mm256_movemask_ps(
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(X, low, _CMP_GT_OQ), _mm256_cmp_ps(X, right, _CMP_LT_OQ)),
                          _mm256_and_ps(_mm256_cmp_ps(Y, low, _CMP_GT_OQ), _mm256_cmp_ps(Y, bottom, _CMP_LT_OQ))));
        if (reached != 255) {
            // Positions beyond the reach are folded first, as the sampler folds
            // them, so that the windows they fold to inside are sampled here too.
            _mm256_store_ps(fx, X);
            _mm256_store_ps(fy, Y);
            for (int l = 0; l < 8; ++l) {
                float u = fx[l], v = fy[l];
                if (!(reached >> l & 1) && ImageMath::bicubicPosition(u, v, W, H, overflow)) {
                    fx[l] = u;
                    fy[l] = v;
                }
            }
            X = _mm256_load_ps(fx);
            Y = _mm256_load_ps(fy);
        }
        prepare(g, X, Y, W, H);
        samples(src, W, H, overflow, g, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), clampedToAlpha(out));
    }
    for (; x < count; ++x)
        dst[x] = KernelBand::clampedPixel(ImageMath::bicubicInterpolate(src, W, H, sx[x], sy[x], overflow, 0));
}

// The sampler of this processor: AVX-512 where the wide shortcuts are on.
inline Samples samples()
{
    return KernelShortcuts::avx512() ? samplesAvx512 : samplesAvx2;
}

} // namespace KernelBicubic

#endif

namespace KernelBicubic {

// Columns per strip of a block of rows.
constexpr int kStripColumns = 256;

// Rows top .. bottom - 1 of the destination sampled from the source at the
// positions sx, sy (a row of im.width after the other, from row top), each
// lowered to its alpha; in strips of columns down all the rows, so that the source
// windows of one row are still in the caches for the rows below it.
inline void sampleBlock(const KernelBand::Images &im, ImageMath::OverflowMethod overflow, int top, int bottom,
                        const float *sx, const float *sy)
{
    const int W = im.width;
    const int H = im.height;
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2();
    const Samples sampler = avx2 ? samples() : nullptr;
#endif
    for (int first = 0; first < W; first += kStripColumns) {
        const int count = std::min(kStripColumns, W - first);
        for (int y = top; y < bottom; ++y) {
            const size_t at = size_t(y - top) * size_t(W) + size_t(first);
            uint32_t *dst = im.dstRow(y) + first;
#if defined(__x86_64__)
            if (avx2) {
                sampleRow(im.src, W, H, overflow, sx + at, sy + at, count, dst, sampler);
                continue;
            }
#endif
            for (int x = 0; x < count; ++x)
                dst[x] = KernelBand::clampedPixel(
                    ImageMath::bicubicInterpolate(im.src, W, H, sx[at + x], sy[at + x], overflow, 0));
        }
    }
}

} // namespace KernelBicubic

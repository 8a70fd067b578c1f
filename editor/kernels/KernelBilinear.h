#pragma once

// Four bilinear samples at once with AVX2, for the resampling kernels: the same
// integer arithmetic as ImageMath::bilinearInner (weights w00 = 256 - a - w01,
// w10 = a - ab, w01 = b - ab, w11 = ab with ab = (a * b) >> 8, each channel the
// weighted sum >> 8), as word multiply-adds: a pixel's two horizontal neighbours
// are interleaved byte by byte, so that each 32-bit lane adds both products.

#include "KernelShortcuts.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#include <cstring>

#ifndef LV_AVX2
#define LV_AVX2 __attribute__((target("avx2")))
#endif

namespace KernelBilinear {

LV_AVX2 inline long long pair(const uint32_t *p)
{
    long long v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Four samples from their 2 x 2 blocks: top holds the four upper pixel pairs
// (left, right) of samples 0 .. 3 in order, bottom the lower ones; a[k] and b[k]
// are the fractions (0 .. 255, as 32-bit lanes). The four pixels come back in
// order, unclamped.
LV_AVX2 inline __m128i samples4(__m256i top, __m256i bottom, __m128i a, __m128i b)
{
    const __m128i ab = _mm_srli_epi32(_mm_mullo_epi32(a, b), 8);
    const __m128i w10 = _mm_sub_epi32(a, ab);
    const __m128i w01 = _mm_sub_epi32(b, ab);
    const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), a), w01);
    const __m128i upper = _mm_or_si128(w00, _mm_slli_epi32(w10, 16)); // (w00, w10) words
    const __m128i lower = _mm_or_si128(w01, _mm_slli_epi32(ab, 16));  // (w01, w11) words
    // Lane halves hold samples 0 and 2 (low unpack) or 1 and 3 (high unpack).
    const __m256i evenIndex = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i oddIndex = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i upperEven = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(upper), evenIndex);
    const __m256i upperOdd = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(upper), oddIndex);
    const __m256i lowerEven = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(lower), evenIndex);
    const __m256i lowerOdd = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(lower), oddIndex);

    // Each 8-byte pair (left, right pixel) interleaved channel by channel.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                                                6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    // Samples 0 and 1 in the low lane, 2 and 3 in the high one.
    const __m256i t = _mm256_shuffle_epi8(top, interleave);
    const __m256i u = _mm256_shuffle_epi8(bottom, interleave);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i even = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(t, zero), upperEven),
                                          _mm256_madd_epi16(_mm256_unpacklo_epi8(u, zero), lowerEven));
    const __m256i odd = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(t, zero), upperOdd),
                                         _mm256_madd_epi16(_mm256_unpackhi_epi8(u, zero), lowerOdd));
    // Words: (0, 1 | 2, 3), then bytes.
    const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(even, 8), _mm256_srli_epi32(odd, 8));
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

// Sample k reads the 2 x 2 block at p[k] (rows stride pixels apart) with the
// fractions a[k] and b[k].
LV_AVX2 inline __m128i samples4(const uint32_t *const p[4], int64_t stride, __m128i a, __m128i b)
{
    return samples4(_mm256_setr_epi64x(pair(p[0]), pair(p[1]), pair(p[2]), pair(p[3])),
                    _mm256_setr_epi64x(pair(p[0] + stride), pair(p[1] + stride), pair(p[2] + stride),
                                       pair(p[3] + stride)),
                    a, b);
}

// Samples whose blocks lie side by side (p, p + 2, p + 4, p + 6): two loads.
LV_AVX2 inline __m128i samples4SideBySide(const uint32_t *p, int64_t stride, __m128i a, __m128i b)
{
    return samples4(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + stride)), a, b);
}

// Four pixels with each colour lowered to the alpha.
LV_AVX2 inline __m128i clampToAlpha(__m128i p)
{
    const __m128i alpha = _mm_shuffle_epi8(p, _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    return _mm_min_epu8(p, alpha);
}

// Four pixels p laid over four pixels d, channel by channel: the new alpha
// A = d.alpha x (255 - p.alpha) / 255 + p.alpha, each colour
// min(d.colour x (255 - p.alpha) / 255 + p.colour, A), every division rounding
// down (as x * 0x8081 >> 23, exact for x < 65536).
LV_AVX2 inline __m128i overFour(__m128i p, __m128i d)
{
    // Words: pixels 0 and 1 in the low lane, 2 and 3 in the high one.
    const __m256i P = _mm256_cvtepu8_epi16(p);
    const __m256i D = _mm256_cvtepu8_epi16(d);
    const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(P, alphaWords));
    const __m256i part = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(D, rest), _mm256_set1_epi16(int16_t(0x8081))), 7);
    const __m256i sum = _mm256_add_epi16(part, P);
    const __m256i out = _mm256_min_epu16(sum, _mm256_shuffle_epi8(sum, alphaWords));
    const __m256i bytes = _mm256_packus_epi16(out, out);
    return _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

} // namespace KernelBilinear
#endif

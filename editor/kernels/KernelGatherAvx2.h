#pragma once

// Eight samples at once with AVX2 for the kernels that average pixels gathered
// from anywhere in the source (the zoom and radial blurs): coordinates folded
// into the image as KernelBand::mirror folds them, and the alpha-weighted sums of
// the gathered pixels. Included by kernel sources on x86-64 only; the callers
// check KernelShortcuts::avx2() and that pixel offsets fit 32 bits.

#include <immintrin.h>

#include <cstdint>

#ifndef LV_AVX2
#define LV_AVX2 __attribute__((target("avx2")))
#endif

namespace KernelGather {

// Eight coordinates folded into 0 .. size - 1 as KernelBand::mirror folds those
// within -size .. 2 size - 1 (the edge not repeated below 0, repeated at size).
// A lane beyond that range is not folded as mirror would fold it: it comes back
// within the image (so that a gather stays inside) and clears its lane of inside,
// whose caller then takes the scalar loop for those pixels.
LV_AVX2 inline __m256i fold(__m256i v, int size, __m256i &inside)
{
    const __m256i last = _mm256_set1_epi32(size - 1);
    v = _mm256_abs_epi32(v);
    const __m256i beyond = _mm256_cmpgt_epi32(v, last);
    v = _mm256_blendv_epi8(v, _mm256_sub_epi32(_mm256_set1_epi32(2 * size - 1), v), beyond);
    // Unsigned: a negative lane (beyond 2 size - 1, or abs of INT_MIN) is above last.
    const __m256i within = _mm256_min_epu32(v, last);
    inside = _mm256_and_si256(inside, _mm256_cmpeq_epi32(within, v));
    return within;
}

// The alpha sum and the alpha-weighted colour sums of gathered pixels, one pixel
// per 32-bit lane.
struct WeightedSums
{
    __m256i a, r, g, b;

    LV_AVX2 WeightedSums()
        : a(_mm256_setzero_si256()), r(_mm256_setzero_si256()), g(_mm256_setzero_si256()), b(_mm256_setzero_si256())
    {
    }

    // Adds alpha to a and alpha times each colour to r, g and b.
    LV_AVX2 void add(__m256i p)
    {
        const __m256i byte = _mm256_set1_epi32(255);
        const __m256i alpha = _mm256_srli_epi32(p, 24);
        a = _mm256_add_epi32(a, alpha);
        r = _mm256_add_epi32(r, _mm256_mullo_epi32(alpha, _mm256_and_si256(_mm256_srli_epi32(p, 16), byte)));
        g = _mm256_add_epi32(g, _mm256_mullo_epi32(alpha, _mm256_and_si256(_mm256_srli_epi32(p, 8), byte)));
        b = _mm256_add_epi32(b, _mm256_mullo_epi32(alpha, _mm256_and_si256(p, byte)));
    }
};

// Eight pixels alpha << 24 | red << 16 | green << 8 | blue, each colour lowered to
// the alpha; every lane 0 .. 255.
LV_AVX2 inline __m256i packClamped(__m256i a, __m256i r, __m256i g, __m256i b)
{
    r = _mm256_min_epi32(r, a);
    g = _mm256_min_epi32(g, a);
    b = _mm256_min_epi32(b, a);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

} // namespace KernelGather

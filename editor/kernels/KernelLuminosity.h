#pragma once

// ColorUtil::getL and ColorUtil::setL on eight (or sixteen) pixels at once, in the
// vector types of KernelSimd: the same operations in the same order and precision,
// so the results are theirs bit for bit (kernels are built without contraction).
// The functions are written for any lane count: F is a float vector, I the int
// vector of as many lanes.

#include "KernelSimd.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
// Kernels may add AVX-512 rows of sixteen lanes, chosen at run time.
#define LV_LUMINOSITY_WIDE 1
#endif

namespace KernelLuminosity {

using KernelSimd::v8f;
using KernelSimd::v8i;
typedef float v16f __attribute__((vector_size(64)));
typedef int32_t v16i __attribute__((vector_size(64)));
typedef uint32_t v16u __attribute__((vector_size(64)));

// True when any lane of the comparison result m is set: the halves of a wide
// vector or'd together first, then the words of the last 32 bytes tested.
template <typename I>
LV_KERNEL_INLINE bool anyOf(const I &m)
{
    if constexpr (sizeof(I) > 32) {
        v8i half[sizeof(I) / 32];
        std::memcpy(half, &m, sizeof half);
        v8i any = half[0];
        for (size_t i = 1; i < sizeof(I) / 32; ++i)
            any |= half[i];
        return anyOf(any);
    } else {
        uint64_t words[sizeof(I) / 8];
        std::memcpy(words, &m, sizeof words);
        uint64_t any = 0;
        for (uint64_t w : words)
            any |= w;
        return any != 0;
    }
}

// The luminosity of channels 0..255: 0.3 r + 0.59 g + 0.11 b rounded half up, as
// getL sums it in double and rounds it as a float. For bytes that is exactly
// (30 r + 59 g + 11 b + 50) / 100 in integers (the sum is below 2^15, and
// x * 5243 >> 19 divides such sums by 100), without the double lanes.
template <typename I>
LV_KERNEL_INLINE void luminosityOf(const I &r, const I &g, const I &b, I &l)
{
    l = ((r * 30 + g * 59 + b * 11 + 50) * 5243) >> 19;
}

LV_KERNEL_INLINE v8i luminosity(v8i r, v8i g, v8i b)
{
    v8i l;
    luminosityOf(r, g, b, l);
    return l;
}

// v x 255 as a byte: the float product rounded half up (as floor(x + 0.5) in
// double gives it: the fraction is exact in float), NaN and values below 0 to 0,
// above 255 to 255.
template <typename I, typename F>
LV_KERNEL_INLINE void byteOf(const F &v, I &out)
{
    F x = v * 255.0f;
    const F zero = {};
    const F top = zero + 255.0f;
    x = x > zero ? x : zero;
    x = x < top ? x : top;
    const I q = __builtin_convertvector(x, I);
    out = q - ((x - __builtin_convertvector(q, F)) >= 0.5f);
}

// byteOf for v x 255 strictly inside 0..255 (no NaN): the same byte without the
// limits.
template <typename I, typename F>
LV_KERNEL_INLINE void byteInsideOf(const F &v, I &out)
{
    const F x = v * 255.0f;
    const I q = __builtin_convertvector(x, I);
    out = q - ((x - __builtin_convertvector(q, F)) >= 0.5f);
}

// setLuminosity on colours and a luminosity already divided by 255 (R, G, B, Lu:
// byte / 255.0f, from a table, say); the results are bytes in r, g, b. (Vectors
// go by reference: a caller of sixteen lanes may then be an AVX-512 function.)
template <typename F, typename I>
LV_KERNEL_INLINE void setLuminosityOfAllUnits(const F &R0, const F &G0, const F &B0, const F &Lu, I &r, I &g, I &b)
{
    F R = R0, G = G0, B = B0;
    const F d = Lu - ((0.3f * R + 0.59f * G) + 0.11f * B);
    R += d;
    G += d;
    B += d;
    const F L = (0.3f * R + 0.59f * G) + 0.11f * B;
    // qMin(a, b) is a < b ? a : b, qMax(a, b) is a < b ? b : a.
    const F gb = G < B ? G : B;
    const F n = R < gb ? R : gb;
    const F GB = G < B ? B : G;
    const F x = R < GB ? GB : R;
    const F zero = {};
    const F one = zero + 1.0f;
    // Most groups need neither correction: their divisions are skipped.
    const I low = n < zero;
    if (anyOf(low)) {
        R = low ? L + (R - L) * L / (L - n) : R;
        G = low ? L + (G - L) * L / (L - n) : G;
        B = low ? L + (B - L) * L / (L - n) : B;
    }
    const I high = x > one;
    if (anyOf(high)) {
        R = high ? L + (R - L) * (one - L) / (x - L) : R;
        G = high ? L + (G - L) * (one - L) / (x - L) : G;
        B = high ? L + (B - L) * (one - L) / (x - L) : B;
    }
    byteOf(R, r);
    byteOf(G, g);
    byteOf(B, b);
}

// setLuminosity on colours already divided by 255; the luminosity l 0..255.
template <typename F, typename I>
LV_KERNEL_INLINE void setLuminosityOfUnits(F R, F G, F B, I l, I &r, I &g, I &b)
{
    setLuminosityOfAllUnits<F, I>(R, G, B, __builtin_convertvector(l, F) / 255.0f, r, g, b);
}

#if defined(LV_LUMINOSITY_WIDE)
#define LV_LUMINOSITY_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// c / 255.0f for whole numbers c 0..255 without a division: the product with the
// float nearest 1/255, corrected by its fused residual. For each of those 256
// values the quotient's bits.
LV_LUMINOSITY_TARGET LV_KERNEL_INLINE v16f unitsOfBytes(v16i c)
{
    const __m512 x = __m512(__builtin_convertvector(c, v16f));
    const __m512 k = _mm512_set1_ps(255.0f);
    const __m512 inverse = _mm512_set1_ps(1.0f / 255.0f);
    const __m512 q = _mm512_mul_ps(x, inverse);
    return v16f(_mm512_fmadd_ps(_mm512_fnmadd_ps(q, k, x), inverse, q));
}

// setLuminosityIn on sixteen lanes of bytes, the divisions by 255 done by unitsOfBytes.
LV_LUMINOSITY_TARGET LV_KERNEL_INLINE void setLuminosity16(v16i &r, v16i &g, v16i &b, v16i l)
{
    const v16f R = unitsOfBytes(r), G = unitsOfBytes(g), B = unitsOfBytes(b), Lu = unitsOfBytes(l);
    setLuminosityOfAllUnits(R, G, B, Lu, r, g, b);
}
#endif

#if defined(LV_LUMINOSITY_WIDE)
#define LV_LUMINOSITY_AVX2 __attribute__((target("avx2,fma")))

// unitsOfBytes on eight lanes (AVX2 with FMA): c / 255.0f for whole numbers c
// 0..255, the same bits as the division.
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE v8f unitsOfBytes8(v8i c)
{
    const __m256 x = __m256(__builtin_convertvector(c, v8f));
    const __m256 k = _mm256_set1_ps(255.0f);
    const __m256 inverse = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 q = _mm256_mul_ps(x, inverse);
    return v8f(_mm256_fmadd_ps(_mm256_fnmadd_ps(q, k, x), inverse, q));
}

// Eight pixels of alpha a and colours r, g, b (AVX2): 0xAARRGGBB words, each
// colour lowered to the alpha, as KernelSimd::packPremultiplied.
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE __m256i packed8(__m256i a, __m256i r, __m256i g, __m256i b)
{
    const __m256i colours = _mm256_or_si256(
        _mm256_or_si256(_mm256_min_epi32(b, a), _mm256_slli_epi32(_mm256_min_epi32(g, a), 8)),
        _mm256_slli_epi32(_mm256_min_epi32(r, a), 16));
    return _mm256_or_si256(colours, _mm256_slli_epi32(a, 24));
}

// setLuminosityOfAllUnits on eight colours c (0x00RRGGBB words) moved to the
// luminosities l (0..255) where at least one of them leaves 0..255, in exact
// terms: with Y = 100 c + D per channel (the moved colour times 100, D as in
// luminosityRow8), P = 100 l and the least and most Y, a colour below 0 gives
// the bytes l + (Y - P) l / (P - least), one above 255 l + (Y - P) (255 - l) /
// (most - P), one inside both Y / 100; each rounded half up. The float steps end
// close to these values (where a colour lies exactly at 0 or 255 their own test
// may pull it, by as little), so where the value is not within kLuminosityMargin
// of a whole number plus one half their byte is the same: for every byte c and
// l, as checked once over all 2^32 of them (a margin of 2^-16 is too narrow,
// 2^-12 holds). (No colour goes below 0 while another goes above 255: the most
// and least Y lie at most 25500 apart.) The bytes go to r, g, b (the top byte
// of c is not read); the result has a bit per lane near such a tie, which the
// float steps must decide.
constexpr float kLuminosityMargin = 1.0f / 4096;

LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE int pulledColours8(__m256i c, __m256i l, __m256i &r, __m256i &g, __m256i &b)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i hundred = _mm256_set1_epi32(100);
    const __m256i top = _mm256_set1_epi32(25500);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i channel[3] = {_mm256_and_si256(_mm256_srli_epi32(c, 16), byte),
                                _mm256_and_si256(_mm256_srli_epi32(c, 8), byte), _mm256_and_si256(c, byte)};
    // The weighted sum 30 r + 59 g + 11 b by byte multiply-adds.
    const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(c, _mm256_set1_epi32(30 << 16 | 59 << 8 | 11)),
                                          _mm256_set1_epi16(1));
    const __m256i P = _mm256_madd_epi16(l, hundred);
    // Y - P per channel: 100 c - sum.
    __m256i offset[3];
    for (int k = 0; k < 3; ++k)
        offset[k] = _mm256_sub_epi32(_mm256_madd_epi16(channel[k], hundred), sum);
    const __m256i least = _mm256_add_epi32(_mm256_min_epi32(_mm256_min_epi32(offset[0], offset[1]), offset[2]), P);
    const __m256i most = _mm256_add_epi32(_mm256_max_epi32(_mm256_max_epi32(offset[0], offset[1]), offset[2]), P);
    const __m256i low = _mm256_cmpgt_epi32(zero, least);
    const __m256i high = _mm256_cmpgt_epi32(most, top);
    __m256i open = _mm256_setzero_si256();
    const __m256i numerator = _mm256_blendv_epi8(
        _mm256_blendv_epi8(_mm256_set1_epi32(1), _mm256_sub_epi32(byte, l), high), l, low);
    const __m256i denominator = _mm256_blendv_epi8(
        _mm256_blendv_epi8(hundred, _mm256_sub_epi32(most, P), high), _mm256_sub_epi32(P, least), low);
    const __m256 scale = _mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(denominator));
    const __m256 base = _mm256_add_ps(_mm256_cvtepi32_ps(l), _mm256_set1_ps(0.5f));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 near = _mm256_set1_ps(0.5f - kLuminosityMargin);
    __m256i out[3];
    for (int k = 0; k < 3; ++k) {
        // v + 1/2 and its whole part; the fraction's distance from 1/2 tells a
        // value near a tie.
        const __m256 t = _mm256_fmadd_ps(_mm256_cvtepi32_ps(offset[k]), scale, base);
        const __m256 whole = _mm256_floor_ps(t);
        const __m256 away = _mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_sub_ps(t, whole), half));
        open = _mm256_or_si256(open, _mm256_castps_si256(_mm256_cmp_ps(away, near, _CMP_GT_OQ)));
        out[k] = _mm256_cvttps_epi32(whole);
    }
    r = out[0];
    g = out[1];
    b = out[2];
    return _mm256_movemask_ps(_mm256_castsi256_ps(open));
}

// setLuminosityOfAllUnits on the colours of a row (AVX2 with FMA), eight pixels
// at a time, each moved to the luminosity of its source pixel: colours(x, words,
// c) gives in c the colours of the eight pixels from x on (words: their source
// pixels, zero past the row's end) as 0x00RRGGBB words. Each result goes to dst
// limited to its source's alpha; with stream (and dst on a 32-byte boundary)
// around the caches.
//
// Most pixels take a route in integers with the same result. For bytes the
// exact value of the moved colour is x = c + D / 100 (D = 100 l - 30 r - 59 g -
// 11 b, the steps' decimal weights), and the float steps stay within 3e-4 of it
// (the weights' own float error included). So where x is not a whole number plus
// one half (D + 50 not a multiple of 100), byteOf's rounding half up gives
// c + floor((D + 50) / 100); and where every moved colour lies strictly inside
// 0..255 (100 min + D > 0, 100 max + D < 25500) the float steps find nothing to
// correct either. The route works on the packed words: the weighted sums by
// byte multiply-adds, the least and most channel by byte minimum and maximum,
// the shift added to the three colour bytes at once (the sums inside 0..255,
// so a byte's wrap-around never shows). A group of eight with a lane outside
// that is set aside and, after each run of kLuminosityRun pixels, taken through
// the float steps, the same operations on the same lanes: with a tie alone (its
// colours inside) the move and byteOf; with a colour reaching 0 or 255 or beyond
// first pulledColours8, then, where it leaves a lane open, all of
// setLuminosityOfAllUnits, its corrections toward the luminosity included.
constexpr int kLuminosityRun = 64;

template <typename Colours>
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE void luminosityRow8(const uint32_t *src, uint32_t *dst, int width, bool stream,
                                                        Colours colours)
{
    constexpr int groups = kLuminosityRun / 8;
    alignas(32) uint32_t run[kLuminosityRun];
    // Per group the colours with the luminosity in the top byte.
    __m256i kept[groups];
    int marked[groups], tied[groups];
    const bool around = stream && (reinterpret_cast<uintptr_t>(dst) & 31) == 0;
    const __m256i weights = _mm256_set1_epi32(30 << 16 | 59 << 8 | 11);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i hundred = _mm256_set1_epi32(100);
    const __m256i byte = _mm256_set1_epi32(255);
    // The low byte of each word to its three colour bytes; the alpha to all four.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1, 0, 0, 0, -1, 4, 4,
                                            4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                            7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alphaByte = _mm256_set1_epi32(int(0xff000000u));
    auto weighted = [weights, ones](__m256i w) __attribute__((target("avx2,fma"), always_inline)) {
        return _mm256_madd_epi16(_mm256_maddubs_epi16(w, weights), ones);
    };
    for (int x0 = 0; x0 < width; x0 += kLuminosityRun) {
        const int count = width - x0 < kLuminosityRun ? width - x0 : kLuminosityRun;
        // The lines kLuminosityRun pixels on are asked for: the stream the
        // processor's own prefetch keeps runs short of the work's pace.
        for (int k = 0; k < kLuminosityRun; k += 16)
            _mm_prefetch(reinterpret_cast<const char *>(src + x0 + kLuminosityRun * 4 + k), _MM_HINT_T0);
        int n = 0, m = 0;
        for (int j = 0; j * 8 < count; ++j) {
            __m256i w;
            if (count - 8 * j < 8) {
                alignas(32) uint32_t padded[8] = {};
                std::memcpy(padded, src + x0 + 8 * j, size_t(count - 8 * j) * 4);
                w = _mm256_load_si256(reinterpret_cast<const __m256i *>(padded));
            } else {
                w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x0 + 8 * j));
            }
            __m256i c;
            colours(x0 + 8 * j, w, c);
            // luminosityOf of the source bytes. The products here are of factors
            // below 2^15, by word multiply-adds on the low halves of the words.
            const __m256i l = _mm256_srli_epi32(
                _mm256_madd_epi16(_mm256_add_epi32(weighted(w), _mm256_set1_epi32(50)), _mm256_set1_epi32(5243)), 19);
            // With S = 30 r + 59 g + 11 b of the colours (D = 100 l - S): the
            // least colour moved is above 0 where 100 (least + l) > S, the most
            // below 255 where 100 (most + l - 255) < S (factors below 2^15).
            const __m256i S = weighted(c);
            const __m256i c8 = _mm256_srli_epi32(c, 8), c16 = _mm256_srli_epi32(c, 16);
            const __m256i least = _mm256_and_si256(_mm256_min_epu8(_mm256_min_epu8(c, c8), c16), byte);
            const __m256i most = _mm256_and_si256(_mm256_max_epu8(_mm256_max_epu8(c, c8), c16), byte);
            const __m256i inside = _mm256_and_si256(
                _mm256_cmpgt_epi32(_mm256_madd_epi16(_mm256_add_epi32(least, l), hundred), S),
                _mm256_cmpgt_epi32(S, _mm256_madd_epi16(_mm256_add_epi32(most, _mm256_sub_epi32(l, byte)), hundred)));
            // The shift floor((D + 50) / 100) is l - floor((S + 49) / 100) (its low
            // byte is what the colours add); D + 50 is a multiple of 100, a tie,
            // where S - 50 is 100 times that quotient.
            const __m256i u = _mm256_srli_epi32(
                _mm256_madd_epi16(_mm256_add_epi32(S, _mm256_set1_epi32(49)), _mm256_set1_epi32(5243)), 19);
            const __m256i q = _mm256_sub_epi32(l, u);
            const __m256i tie = _mm256_cmpeq_epi32(_mm256_madd_epi16(u, hundred), _mm256_sub_epi32(S, _mm256_set1_epi32(50)));
            kept[j] = _mm256_or_si256(c, _mm256_slli_epi32(l, 24));
            const bool outside = _mm256_movemask_ps(_mm256_castsi256_ps(inside)) != 0xff;
            const bool halves = _mm256_movemask_ps(_mm256_castsi256_ps(tie)) != 0;
            marked[n] = j;
            n += outside;
            tied[m] = j;
            m += !outside && halves;
            const __m256i moved = _mm256_add_epi8(c, _mm256_shuffle_epi8(q, spread));
            _mm256_store_si256(reinterpret_cast<__m256i *>(run + 8 * j),
                               _mm256_or_si256(_mm256_min_epu8(moved, _mm256_shuffle_epi8(w, alphas)),
                                               _mm256_and_si256(w, alphaByte)));
        }
        // A group's colours, luminosity and alphas (the top bytes of its results
        // so far) as lanes.
        auto unpack = [byte, &kept, &run](int j, v8i &r, v8i &g, v8i &b, v8i &l, __m256i &a)
                          __attribute__((target("avx2,fma"), always_inline)) {
                              r = v8i(_mm256_and_si256(_mm256_srli_epi32(kept[j], 16), byte));
                              g = v8i(_mm256_and_si256(_mm256_srli_epi32(kept[j], 8), byte));
                              b = v8i(_mm256_and_si256(kept[j], byte));
                              l = v8i(_mm256_srli_epi32(kept[j], 24));
                              a = _mm256_srli_epi32(
                                  _mm256_load_si256(reinterpret_cast<const __m256i *>(run + 8 * j)), 24);
                          };
        for (int i = 0; i < m; ++i) {
            const int j = tied[i];
            v8i kr, kg, kb, kl;
            __m256i a;
            unpack(j, kr, kg, kb, kl, a);
            v8f R = unitsOfBytes8(kr), G = unitsOfBytes8(kg), B = unitsOfBytes8(kb);
            const v8f d = unitsOfBytes8(kl) - ((0.3f * R + 0.59f * G) + 0.11f * B);
            // Every lane of these groups is inside, its moved colours within 3e-4
            // of their exact values, which lie at least 0.01 inside 0..255.
            v8i r, g, b;
            byteInsideOf(R + d, r);
            byteInsideOf(G + d, g);
            byteInsideOf(B + d, b);
            _mm256_store_si256(reinterpret_cast<__m256i *>(run + 8 * j), packed8(a, __m256i(r), __m256i(g), __m256i(b)));
        }
        // Groups with a colour leaving 0..255: the exact route, then the float
        // steps for those with a lane it leaves open.
        int open = 0;
        for (int i = 0; i < n; ++i) {
            const int j = marked[i];
            __m256i r, g, b;
            const int lanes = pulledColours8(kept[j], _mm256_srli_epi32(kept[j], 24), r, g, b);
            _mm256_store_si256(reinterpret_cast<__m256i *>(run + 8 * j),
                               packed8(_mm256_srli_epi32(
                                           _mm256_load_si256(reinterpret_cast<const __m256i *>(run + 8 * j)), 24),
                                       r, g, b));
            marked[open] = j;
            open += lanes != 0;
        }
        for (int i = 0; i < open; ++i) {
            const int j = marked[i];
            v8i kr, kg, kb, kl;
            __m256i a;
            unpack(j, kr, kg, kb, kl, a);
            v8i r, g, b;
            setLuminosityOfAllUnits(unitsOfBytes8(kr), unitsOfBytes8(kg), unitsOfBytes8(kb), unitsOfBytes8(kl), r, g, b);
            _mm256_store_si256(reinterpret_cast<__m256i *>(run + 8 * j), packed8(a, __m256i(r), __m256i(g), __m256i(b)));
        }
        if (around && count == kLuminosityRun) {
            for (int j = 0; j < groups; ++j)
                _mm256_stream_si256(reinterpret_cast<__m256i *>(dst + x0 + 8 * j),
                                    _mm256_load_si256(reinterpret_cast<const __m256i *>(run + 8 * j)));
        } else {
            std::memcpy(dst + x0, run, size_t(count) * 4);
        }
    }
}
#endif

// Moves the colours to the luminosity l (0..255), keeping them inside 0..1 by
// pulling them toward their luminosity; each result a byte.
template <typename F, typename I>
LV_KERNEL_INLINE void setLuminosityIn(I &r, I &g, I &b, I l)
{
    setLuminosityOfUnits<F, I>(__builtin_convertvector(r, F) / 255.0f, __builtin_convertvector(g, F) / 255.0f,
                               __builtin_convertvector(b, F) / 255.0f, l, r, g, b);
}

LV_KERNEL_INLINE void setLuminosity(v8i &r, v8i &g, v8i &b, v8i l)
{
    setLuminosityIn<v8f, v8i>(r, g, b, l);
}

} // namespace KernelLuminosity

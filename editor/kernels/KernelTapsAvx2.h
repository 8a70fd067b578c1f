#pragma once

// The AVX2 frame of separable 32-bit kernels whose results sum their taps
// directly (included by their sources only, on x86-64). A chunk computes eight
// result pixels from the 2R + 1 taps of reach R at a byte offset: the taps lie
// side by side in pass 1 (pixels of a padded row) and one row apart in pass 2, so
// both passes walk memory in order and need no transposes. Pass 2 runs in place
// and keeps the rows it has overwritten but still reads in a ring.
//
// A chunk is a type with
//     __m256i operator()(const uint8_t *const *taps, size_t at, const uint8_t *src) const
// returning the eight pixels for taps[0 .. 2R] + at (taps[R] the centre); src
// points at the eight source pixels in the same place (pass 2; null in pass 1).

#include "KernelPass32.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#define LV_AVX2 __attribute__((target("avx2")))
#define LV_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

namespace KernelTaps {

using KernelLines::kBlock32;
using KernelLines::Pass32;

LV_AVX2_INLINE __m256i load32(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

LV_AVX2_INLINE void store32(uint8_t *p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// The even bytes (blue, red) and the odd bytes (green, alpha) of eight pixels in
// 16-bit lanes.
LV_AVX2_INLINE __m256i evenBytes(__m256i v)
{
    return _mm256_and_si256(v, _mm256_set1_epi16(0x00ff));
}
LV_AVX2_INLINE __m256i oddBytes(__m256i v)
{
    return _mm256_srli_epi16(v, 8);
}

// Pixel words from even and odd results (each 0 .. 255), each colour lowered to
// its pixel's alpha.
LV_AVX2_INLINE __m256i clampToAlpha(__m256i px)
{
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                            7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm256_min_epu8(px, _mm256_shuffle_epi8(px, alphas));
}
LV_AVX2_INLINE __m256i clampedPixels(__m256i even, __m256i odd)
{
    return clampToAlpha(_mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

// The unsharp mask of one channel of eight pixels in 32-bit lanes (o the source,
// b the blur), in sharpenChannel's single-precision order.
struct SharpenLanes
{
    __m256 amount;
    __m256i threshold;
    bool thresholded;
};

LV_AVX2_INLINE SharpenLanes sharpenLanes(const KernelLines::Sharpen &sh)
{
    return {_mm256_set1_ps(sh.amount), _mm256_set1_epi32(sh.threshold), sh.threshold != 0};
}

LV_AVX2_INLINE __m256i sharpenChannel(const SharpenLanes &sh, __m256i o, __m256i b)
{
    const __m256i d = _mm256_sub_epi32(o, b);
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(d), sh.amount), _mm256_cvtepi32_ps(o));
    __m256i out = _mm256_cvttps_epi32(v);
    out = _mm256_min_epi32(_mm256_max_epi32(out, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    if (sh.thresholded) {
        const __m256i keep = _mm256_cmpgt_epi32(sh.threshold, _mm256_slli_epi32(_mm256_abs_epi32(d), 1));
        out = _mm256_blendv_epi8(out, o, keep);
    }
    return out;
}

// The unsharp mask of eight pixels from even and odd blur results against the
// source words at src, then clamped against the new alpha; without
// sharpenAlpha the alpha stays the blurred one.
LV_AVX2_INLINE __m256i sharpenedPixels(const SharpenLanes &sh, bool sharpenAlpha, __m256i even, __m256i odd,
                                       const uint8_t *src)
{
    const __m256i s = load32(src);
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i word = _mm256_set1_epi32(0xffff);
    const __m256i b = sharpenChannel(sh, _mm256_and_si256(s, byte), _mm256_and_si256(even, word));
    const __m256i g = sharpenChannel(sh, _mm256_and_si256(_mm256_srli_epi32(s, 8), byte), _mm256_and_si256(odd, word));
    const __m256i r = sharpenChannel(sh, _mm256_and_si256(_mm256_srli_epi32(s, 16), byte), _mm256_srli_epi32(even, 16));
    const __m256i blurredAlpha = _mm256_srli_epi32(odd, 16);
    const __m256i a = sharpenAlpha ? sharpenChannel(sh, _mm256_srli_epi32(s, 24), blurredAlpha) : blurredAlpha;
    const __m256i px = _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(g, 8)),
                                       _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(a, 24)));
    return clampToAlpha(px);
}

// Pass 1 over the band's rows: each row is copied with reach pixels of its edges
// on either side (and a block's worth more, which the last block reads), then
// filtered a chunk at a time. One progress step per row; with checkCancel a
// cancel stops after a row.
template <class Chunk>
LV_AVX2 void rowsByTaps(const Pass32 &p, int reach, const Chunk &chunk, FilterThreadWorker *runner, bool checkCancel)
{
    const int n = p.n;
    std::vector<uint32_t> pad(size_t(n) + size_t(2 * reach + kBlock32));
    std::vector<const uint8_t *> taps(size_t(2 * reach + 1));
    for (int i = 0; i <= 2 * reach; ++i)
        taps[size_t(i)] = reinterpret_cast<const uint8_t *>(pad.data() + i);
    for (int y = p.first; y < p.last; ++y) {
        const uint32_t *in = p.in.at(y, 0);
        std::fill_n(pad.begin(), reach, in[0]);
        std::memcpy(pad.data() + reach, in, size_t(n) * sizeof(uint32_t));
        std::fill(pad.begin() + reach + n, pad.end(), in[n - 1]);
        auto *out = reinterpret_cast<uint8_t *>(p.out.at(y, 0));
        int x = 0;
        for (; x + kBlock32 <= n; x += kBlock32)
            store32(out + 4 * x, chunk(taps.data(), size_t(4 * x), nullptr));
        if (x < n) {
            const __m256i px = chunk(taps.data(), size_t(4 * x), nullptr);
            std::memcpy(out + 4 * x, &px, size_t(n - x) * sizeof(uint32_t));
        }
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return;
    }
}

// Pass 2 over the band's columns in place, walking the rows in order. Row t is
// kept in a ring before it is overwritten, as rows t + 1 .. t + reach still read
// it; rows below t are read where they are. Progress counts columns in
// proportion to the rows done; with checkCancel a cancel stops after a row.
template <class Chunk>
LV_AVX2 void columnsByTaps(const Pass32 &p, int reach, const Chunk &chunk, FilterThreadWorker *runner,
                           bool checkCancel)
{
    const int n = p.n;
    const int columns = p.last - p.first;
    const size_t bytes = size_t(columns) * sizeof(uint32_t);
    const size_t blocks = size_t(columns / kBlock32) * kBlock32 * sizeof(uint32_t);
    const size_t rest = bytes - blocks;
    const int ringRows = std::min(reach + 1, n);
    std::vector<uint8_t> ring(size_t(ringRows) * bytes);
    auto row = [&](int y) { return reinterpret_cast<const uint8_t *>(p.in.at(p.first, y)); };
    const size_t taps = size_t(2 * reach + 1);
    std::vector<const uint8_t *> at(taps);
    // The last few columns of each tap and of the source, for the last chunk.
    std::vector<uint8_t> tails((taps + 1) * 32, 0);
    std::vector<const uint8_t *> tailAt(taps);
    for (size_t i = 0; i < taps; ++i)
        tailAt[i] = tails.data() + 32 * i;
    uint8_t *tailSource = tails.data() + 32 * taps;
    KernelLines::ColumnProgress progress(runner, columns, n);
    for (int t = 0; t < n; ++t) {
        std::memcpy(ring.data() + size_t(t % ringRows) * bytes, row(t), bytes);
        for (size_t i = 0; i < taps; ++i) {
            const int y = std::clamp(t + int(i) - reach, 0, n - 1);
            at[i] = y <= t ? ring.data() + size_t(y % ringRows) * bytes : row(y);
        }
        const auto *src = reinterpret_cast<const uint8_t *>(p.source.at(p.first, t));
        auto *out = reinterpret_cast<uint8_t *>(p.out.at(p.first, t));
        for (size_t x = 0; x < blocks; x += 32)
            store32(out + x, chunk(at.data(), x, src + x));
        if (rest) {
            for (size_t i = 0; i < taps; ++i)
                std::memcpy(tails.data() + 32 * i, at[i] + blocks, rest);
            std::memcpy(tailSource, src + blocks, rest);
            const __m256i px = chunk(tailAt.data(), 0, tailSource);
            std::memcpy(out + blocks, &px, rest);
        }
        if (!progress.rowDone(t) && checkCancel)
            return;
    }
}

} // namespace KernelTaps

#pragma once

// The AVX2 frame of separable 32-bit kernels whose results sum their taps
// directly (included by their sources only, on x86-64). Pixels are first split
// into their even bytes (blue, red) and odd bytes (green, alpha), one 32-bit word
// per pixel holding two 16-bit lanes, so that taps load as vectors of sixteen
// channels. A chunk computes eight result pixels from the 2R + 1 taps of reach R
// at a byte offset: the taps lie side by side in pass 1 (pixels of a padded row)
// and one row apart in pass 2, so both passes walk memory in order with no
// transposes. Pass 2 runs in place: each row is split into a ring of the window's
// rows before the row is overwritten.
//
// A chunk is a type with
//     __m256i operator()(const Taps &taps, size_t at, const uint8_t *src) const
// returning the eight pixels for the taps at byte offset at (tap R the centre);
// src points at the eight source pixels in the same place (pass 2; null in pass 1).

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

// Taps of split pixels: even[i] and odd[i] for i = 0 .. 2R.
struct Taps
{
    const uint8_t *const *even;
    const uint8_t *const *odd;
};

// Splits count pixels into even and odd words; whole groups of eight are
// written, so both must have room for count rounded up to eight.
LV_AVX2_INLINE void splitPixels(const uint32_t *from, int count, uint32_t *even, uint32_t *odd)
{
    int x = 0;
    for (; x + kBlock32 <= count; x += kBlock32) {
        const __m256i v = load32(reinterpret_cast<const uint8_t *>(from + x));
        store32(reinterpret_cast<uint8_t *>(even + x), evenBytes(v));
        store32(reinterpret_cast<uint8_t *>(odd + x), oddBytes(v));
    }
    if (x < count) {
        uint32_t rest[kBlock32] = {};
        std::memcpy(rest, from + x, size_t(count - x) * sizeof(uint32_t));
        const __m256i v = load32(reinterpret_cast<const uint8_t *>(rest));
        store32(reinterpret_cast<uint8_t *>(even + x), evenBytes(v));
        store32(reinterpret_cast<uint8_t *>(odd + x), oddBytes(v));
    }
}

inline uint32_t evenWord(uint32_t px)
{
    return px & 0x00ff00ffu;
}
inline uint32_t oddWord(uint32_t px)
{
    return (px >> 8) & 0x00ff00ffu;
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

// The widest strip of columns, in whole chunks, whose ring of ringRows split rows
// (eight bytes a pixel) fits kRingBytes; at least four chunks.
constexpr size_t kRingBytes = size_t(192) << 10;
inline int stripWidth(int ringRows)
{
    const size_t words = kRingBytes / (size_t(ringRows) * 2 * sizeof(uint32_t));
    return int(std::max<size_t>(words / kBlock32, 4) * kBlock32);
}

// Pass 1 over the band's rows: each row is split with reach pixels of its edges
// on either side (and a chunk's worth more, which the last chunk reads), then
// filtered a chunk at a time. One progress step per row; with checkCancel a
// cancel stops after a row.
template <class Chunk>
LV_AVX2 void rowsByTaps(const Pass32 &p, int reach, const Chunk &chunk, FilterThreadWorker *runner, bool checkCancel)
{
    const int n = p.n;
    const size_t padded = size_t(n) + size_t(2 * reach + kBlock32);
    std::vector<uint32_t> even(padded), odd(padded);
    const size_t taps = size_t(2 * reach + 1);
    std::vector<const uint8_t *> evenTaps(taps), oddTaps(taps);
    for (size_t i = 0; i < taps; ++i) {
        evenTaps[i] = reinterpret_cast<const uint8_t *>(even.data() + i);
        oddTaps[i] = reinterpret_cast<const uint8_t *>(odd.data() + i);
    }
    const Taps at{evenTaps.data(), oddTaps.data()};
    for (int y = p.first; y < p.last; ++y) {
        const uint32_t *in = p.in.at(y, 0);
        splitPixels(in, n, even.data() + reach, odd.data() + reach);
        std::fill_n(even.begin(), reach, evenWord(in[0]));
        std::fill_n(odd.begin(), reach, oddWord(in[0]));
        std::fill(even.begin() + reach + n, even.end(), evenWord(in[n - 1]));
        std::fill(odd.begin() + reach + n, odd.end(), oddWord(in[n - 1]));
        auto *out = reinterpret_cast<uint8_t *>(p.out.at(y, 0));
        int x = 0;
        for (; x + kBlock32 <= n; x += kBlock32)
            store32(out + 4 * x, chunk(at, size_t(4 * x), nullptr));
        if (x < n) {
            const __m256i px = chunk(at, size_t(4 * x), nullptr);
            std::memcpy(out + 4 * x, &px, size_t(n - x) * sizeof(uint32_t));
        }
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return;
    }
}

// Pass 2 over the band's columns in place, walking the rows in order, in strips
// of columns narrow enough that the window's rows stay in the core's cache. The
// rows of the window, t - reach .. t + reach, are held split in a ring; row y
// enters it before the pass writes row y. Progress counts columns in proportion
// to the rows done; with checkCancel a cancel stops after a row.
template <class Chunk>
LV_AVX2 void columnsByTaps(const Pass32 &p, int reach, const Chunk &chunk, FilterThreadWorker *runner,
                           bool checkCancel)
{
    const int n = p.n;
    const int columns = p.last - p.first;
    const int ringRows = std::min(2 * reach + 1, n);
    const int stripWords = std::min(stripWidth(ringRows), (columns + kBlock32 - 1) / kBlock32 * kBlock32);
    const int strips = (columns + stripWords - 1) / stripWords;
    const size_t stride = size_t(stripWords); // words per ring row
    std::vector<uint32_t> even(size_t(ringRows) * stride), odd(size_t(ringRows) * stride);
    const size_t taps = size_t(2 * reach + 1);
    std::vector<const uint8_t *> evenTaps(taps), oddTaps(taps);
    const Taps at{evenTaps.data(), oddTaps.data()};
    uint32_t tailSource[kBlock32] = {};
    KernelLines::ColumnProgress progress(runner, columns, n * strips);
    for (int strip = 0; strip < strips; ++strip) {
        const int first = p.first + strip * stripWords;
        const int width = std::min(stripWords, p.last - first);
        const size_t blocks = size_t(width / kBlock32) * kBlock32 * sizeof(uint32_t);
        const size_t rest = size_t(width) * sizeof(uint32_t) - blocks;
        for (int y = 0; y < std::min(reach, n); ++y) {
            const size_t slot = size_t(y % ringRows) * stride;
            splitPixels(p.in.at(first, y), width, even.data() + slot, odd.data() + slot);
        }
        for (int t = 0; t < n; ++t) {
            if (t + reach < n) {
                const size_t slot = size_t((t + reach) % ringRows) * stride;
                splitPixels(p.in.at(first, t + reach), width, even.data() + slot, odd.data() + slot);
            }
            // Tap i reads row t + i - reach, clamped to the image; the ring slots
            // of consecutive rows follow each other.
            int row = std::clamp(t - reach, 0, n - 1);
            int slot = row % ringRows;
            for (size_t i = 0; i < taps; ++i) {
                const int y = std::clamp(t + int(i) - reach, 0, n - 1);
                if (y != row) {
                    row = y;
                    slot = slot + 1 == ringRows ? 0 : slot + 1;
                }
                evenTaps[i] = reinterpret_cast<const uint8_t *>(even.data() + size_t(slot) * stride);
                oddTaps[i] = reinterpret_cast<const uint8_t *>(odd.data() + size_t(slot) * stride);
            }
            const auto *src = reinterpret_cast<const uint8_t *>(p.source.at(first, t));
            auto *out = reinterpret_cast<uint8_t *>(p.out.at(first, t));
            for (size_t x = 0; x < blocks; x += 32)
                store32(out + x, chunk(at, x, src + x));
            if (rest) {
                std::memcpy(tailSource, src + blocks, rest);
                const __m256i px = chunk(at, blocks, reinterpret_cast<const uint8_t *>(tailSource));
                std::memcpy(out + blocks, &px, rest);
            }
            if (!progress.rowDone(strip * n + t) && checkCancel)
                return;
        }
    }
}

// Filters columns first .. first + width - 1 of the row in (n pixels) along the
// row with chunk, split into even and odd words at toEven and toOdd (whole chunks).
// The segment buffers receive the row's pixels from first - reach on, the edge
// pixels repeated beyond the row as far as the chunks read; alongRow's taps point
// into them. They hold width rounded up to whole chunks, 2 reach and one chunk
// more.
template <class Chunk>
LV_AVX2_INLINE void filterSegment(const uint32_t *in, int n, int first, int width, int reach, const Chunk &chunk,
                                  const Taps &alongRow, uint32_t *segmentEven, uint32_t *segmentOdd,
                                  uint32_t *toEven, uint32_t *toOdd)
{
    const int from = first - reach;
    const int lo = std::max(from, 0);
    const int hi = std::min(first + width + reach, n);
    const int lead = lo - from;
    const int read = (width + kBlock32 - 1) / kBlock32 * kBlock32 + 2 * reach;
    std::fill_n(segmentEven, lead, evenWord(in[0]));
    std::fill_n(segmentOdd, lead, oddWord(in[0]));
    splitPixels(in + lo, hi - lo, segmentEven + lead, segmentOdd + lead);
    std::fill(segmentEven + lead + (hi - lo), segmentEven + read, evenWord(in[n - 1]));
    std::fill(segmentOdd + lead + (hi - lo), segmentOdd + read, oddWord(in[n - 1]));
    auto *e = reinterpret_cast<uint8_t *>(toEven);
    auto *o = reinterpret_cast<uint8_t *>(toOdd);
    for (int x = 0; x < width; x += kBlock32) {
        const __m256i px = chunk(alongRow, size_t(4 * x), nullptr);
        store32(e + 4 * x, evenBytes(px));
        store32(o + 4 * x, oddBytes(px));
    }
}

// Both passes over the band's rows at once, in strips of columns. Each row of the
// vertical window, t - reach .. t + reach clamped to the image's height rows, is
// filtered along its strip by rowChunk (from the source segment with reach pixels
// on either side, the row's edge pixels repeated) into a ring of split rows, and
// each row of the band is columnChunk of that ring against the source. The source
// is only read, so a band reads the rows of its neighbours; the destination's rows
// are written once, with the results of rowsByTaps followed by columnsByTaps.
// Progress: one step per band row, in proportion over the strips; with
// checkCancel a cancel stops after a row.
template <class RowChunk, class ColumnChunk>
LV_AVX2 void bandByTaps(const Pass32 &p, int height, int reach, const RowChunk &rowChunk,
                        const ColumnChunk &columnChunk, FilterThreadWorker *runner, bool checkCancel)
{
    const int n = p.n;
    const int rows = p.last - p.first;
    if (rows <= 0 || n <= 0 || height <= 0)
        return;
    const int ringRows = std::min(2 * reach + 1, height);
    const int stripWords = std::min(stripWidth(ringRows), (n + kBlock32 - 1) / kBlock32 * kBlock32);
    const int strips = (n + stripWords - 1) / stripWords;
    const size_t stride = size_t(stripWords); // words per ring row
    std::vector<uint32_t> even(size_t(ringRows) * stride), odd(size_t(ringRows) * stride);
    // A strip's source segment, split: reach pixels either side, a chunk's worth
    // more that the last chunk reads, and room for splitPixels' whole groups.
    const size_t segment = size_t(stripWords) + size_t(2 * reach + 2 * kBlock32);
    std::vector<uint32_t> segmentEven(segment), segmentOdd(segment);
    const size_t taps = size_t(2 * reach + 1);
    std::vector<const uint8_t *> rowEven(taps), rowOdd(taps), evenTaps(taps), oddTaps(taps);
    for (size_t i = 0; i < taps; ++i) {
        rowEven[i] = reinterpret_cast<const uint8_t *>(segmentEven.data() + i);
        rowOdd[i] = reinterpret_cast<const uint8_t *>(segmentOdd.data() + i);
    }
    const Taps alongRow{rowEven.data(), rowOdd.data()};
    const Taps down{evenTaps.data(), oddTaps.data()};
    uint32_t tailSource[kBlock32] = {};
    KernelLines::ColumnProgress progress(runner, rows, rows * strips);
    for (int strip = 0; strip < strips; ++strip) {
        const int first = strip * stripWords;
        const int width = std::min(stripWords, n - first);
        const size_t blocks = size_t(width / kBlock32) * kBlock32 * sizeof(uint32_t);
        const size_t rest = size_t(width) * sizeof(uint32_t) - blocks;
        // Row y filtered along the strip into its ring slot.
        auto enter = [&](int y) LV_AVX2 {
            const size_t slot = size_t(y % ringRows) * stride;
            filterSegment(p.in.at(y, 0), n, first, width, reach, rowChunk, alongRow, segmentEven.data(),
                          segmentOdd.data(), even.data() + slot, odd.data() + slot);
        };
        for (int y = std::max(p.first - reach, 0); y < std::min(p.first + reach, height); ++y)
            enter(y);
        for (int t = p.first; t < p.last; ++t) {
            if (t + reach < height)
                enter(t + reach);
            // Tap i reads row t + i - reach, clamped to the image; the ring slots
            // of consecutive rows follow each other.
            int row = std::clamp(t - reach, 0, height - 1);
            int slot = row % ringRows;
            for (size_t i = 0; i < taps; ++i) {
                const int y = std::clamp(t + int(i) - reach, 0, height - 1);
                if (y != row) {
                    row = y;
                    slot = slot + 1 == ringRows ? 0 : slot + 1;
                }
                evenTaps[i] = reinterpret_cast<const uint8_t *>(even.data() + size_t(slot) * stride);
                oddTaps[i] = reinterpret_cast<const uint8_t *>(odd.data() + size_t(slot) * stride);
            }
            const auto *src = reinterpret_cast<const uint8_t *>(p.source.at(t, first));
            auto *out = reinterpret_cast<uint8_t *>(p.out.at(t, first));
            for (size_t x = 0; x < blocks; x += 32)
                store32(out + x, columnChunk(down, x, src + x));
            if (rest) {
                std::memcpy(tailSource, src + blocks, rest);
                const __m256i px = columnChunk(down, blocks, reinterpret_cast<const uint8_t *>(tailSource));
                std::memcpy(out + blocks, &px, rest);
            }
            if (!progress.rowDone(strip * rows + (t - p.first)) && checkCancel)
                return;
        }
    }
}

} // namespace KernelTaps

#include "FilterScaleEngine.h"

#include "FilterThreadWorker.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"
#include "PixelLanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#ifndef LV_AVX2
#define LV_AVX2 __attribute__((target("avx2")))
#endif
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

using namespace PixelLanes;

namespace {

// Four channels of a pixel in memory order (blue, green, red, alpha), for
// containers: a template argument loses the vector type's alignment, a member
// keeps it.
struct alignas(16) Lanes
{
    v4i v;
};

// Channels 0..255 back into a pixel, each colour lowered to the alpha.
LV_KERNEL_INLINE uint32_t packClamped(v4i c)
{
    return PixelLanes::pack(clampToAlpha(c));
}

std::atomic<int> gMaximumUpscale{100};

// The start value and step of an axis of n target positions over s source ones,
// in 16.16 fixed point; 64 bits, so that a source beyond 32767 does not overflow.
struct Steps
{
    int64_t start;
    int64_t inc;
};

Steps pointSteps(int s, int n)
{
    const int64_t inc = (int64_t(s) << 16) / n;
    const int64_t start = n >= s ? (int64_t(s) << 15) / n - 32768 : 0;
    return {start, inc};
}

template <typename T>
void reverse(T *table, int n)
{
    std::reverse(table, table + n);
}

// Appends the weights of the source pixels that a reducing axis's weight entry e
// averages to out: the first, partly covered pixel, then whole ones, then the rest,
// 16384 in all. Returns their number.
int areaWeights(int e, std::vector<int> &out)
{
    const int a = e & 0xffff;
    const int wf = e >> 16;
    out.push_back(a);
    int count = 1;
    int remaining = 16384 - a;
    while (wf < remaining) {
        out.push_back(wf);
        remaining -= wf;
        ++count;
    }
    if (remaining > 0) {
        out.push_back(remaining);
        ++count;
    }
    return count;
}

// The weights of every target column of a band along a reducing axis.
struct ColumnTaps
{
    std::vector<int> offset; // width + 1 entries into weights
    std::vector<int> weights;

    void build(const int *apoints, int from, int width)
    {
        offset.resize(size_t(width) + 1);
        weights.clear();
        weights.reserve(size_t(width) * 3);
        for (int i = 0; i < width; ++i) {
            offset[size_t(i)] = int(weights.size());
            areaWeights(apoints[from + i], weights);
        }
        offset[size_t(width)] = int(weights.size());
    }
};

// A thread's column tables, built when a run first needs them: a thread that
// finds every row taken, or rows that need no tables (an exact halving), builds
// nothing.
class LazyTaps
{
public:
    LazyTaps(ColumnTaps &taps, const int *apoints, int from, int width)
        : mTaps(taps), mApoints(apoints), mFrom(from), mWidth(width)
    {
    }
    const ColumnTaps &get()
    {
        if (!mReady) {
            mTaps.build(mApoints, mFrom, mWidth);
            mReady = true;
        }
        return mTaps;
    }

private:
    ColumnTaps &mTaps;
    const int *mApoints;
    int mFrom, mWidth;
    bool mReady = false;
};

// Sum over the taps of pixel x weight, from p along step.
LV_KERNEL_INLINE v4i boxSum(const uint32_t *p, const int *w, int count, int64_t step)
{
    v4i sum = expand(p[0]) * w[0];
    for (int k = 1; k < count; ++k) {
        p += step;
        sum += expand(p[0]) * w[k];
    }
    return sum;
}

class RowLoop
{
public:
    explicit RowLoop(void *runner) : mRunner(static_cast<FilterThreadWorker *>(runner)) {}
    // One progress step; false when the run was cancelled.
    bool next()
    {
        if (!mRunner)
            return true;
        mRunner->stepProgress();
        return !mRunner->isCanceled();
    }

private:
    FilterThreadWorker *mRunner;
};

struct Block
{
    const FilterScaleEngine::ScaleInfo *info;
    uint32_t *dest;
    int tableX, tableY, destX, destY, width, destStride, srcStride, startY, endY;

    uint32_t *destRow(int y) const { return dest + int64_t(destY + y) * destStride + destX; }
    const uint32_t *srcRow(int y) const { return reinterpret_cast<const uint32_t *>(info->ypoints[tableY + y]); }
    int column(int i) const { return info->xpoints[tableX + i]; }
};

// Both axes enlarging: interpolation between neighbours.
LV_KERNEL_CLONES void scaleUpXY(const Block &b, void *runner)
{
    RowLoop loop(runner);
    const int64_t stride = b.srcStride;
    for (int y = b.startY; y < b.endY; ++y) {
        const uint32_t *row = b.srcRow(y);
        const int ry = b.info->yapoints[b.tableY + y];
        uint32_t *out = b.destRow(y);
        for (int i = 0; i < b.width; ++i) {
            const uint32_t *p = row + b.column(i);
            const int rx = b.info->xapoints[b.tableX + i];
            if (ry == 0) {
                if (rx > 0)
                    out[i] = packClamped((expand(p[0]) * (256 - rx) + expand(p[1]) * rx) >> 8);
                else
                    out[i] = p[0];
            } else if (rx == 0) {
                out[i] = packClamped((expand(p[0]) * (256 - ry) + expand(p[stride]) * ry) >> 8);
            } else {
                const v4i top = expand(p[0]) * (256 - rx) + expand(p[1]) * rx;
                const v4i bottom = expand(p[stride]) * (256 - rx) + expand(p[stride + 1]) * rx;
                out[i] = packClamped((top * (256 - ry) + bottom * ry) >> 16);
            }
        }
        if (!loop.next())
            break;
    }
}

// Width enlarging, height reducing: vertical box sums, interpolated across.
LV_KERNEL_CLONES void scaleUpXDownY(const Block &b, void *runner)
{
    RowLoop loop(runner);
    std::vector<Lanes> sum(size_t(b.width)), sumR(size_t(b.width));
    std::vector<int> rows;
    for (int y = b.startY; y < b.endY; ++y) {
        rows.clear();
        const int count = areaWeights(b.info->yapoints[b.tableY + y], rows);
        const uint32_t *row = b.srcRow(y);
        std::fill(sum.begin(), sum.end(), Lanes{});
        std::fill(sumR.begin(), sumR.end(), Lanes{});
        for (int r = 0; r < count; ++r, row += b.srcStride) {
            const int w = rows[size_t(r)];
            for (int i = 0; i < b.width; ++i) {
                const uint32_t *p = row + b.column(i);
                sum[size_t(i)].v += expand(p[0]) * w;
                if (b.info->xapoints[b.tableX + i] > 0)
                    sumR[size_t(i)].v += expand(p[1]) * w;
            }
        }
        uint32_t *out = b.destRow(y);
        for (int i = 0; i < b.width; ++i) {
            const int rx = b.info->xapoints[b.tableX + i];
            const v4i s0 = sum[size_t(i)].v;
            const v4i v = rx > 0 ? (s0 * (256 - rx) + sumR[size_t(i)].v * rx) >> 12 : s0 >> 4;
            out[i] = packClamped(v >> 10);
        }
        if (!loop.next())
            break;
    }
}

// The AVX2 tables of a band along a reducing axis, and its AVX2 loop for row y:
// returns the first column it leaves to the portable loop (0 without tables).
struct ReduceScratch;
int fastColumns(const Block &b, ReduceScratch *fast, int y);

// Width reducing, height enlarging: horizontal box sums, interpolated down.
LV_KERNEL_CLONES void scaleDownXUpY(const Block &b, LazyTaps &lazy, ReduceScratch *fast, void *runner)
{
    RowLoop loop(runner);
    for (int y = b.startY; y < b.endY; ++y) {
        const uint32_t *row = b.srcRow(y);
        const int ry = b.info->yapoints[b.tableY + y];
        uint32_t *out = b.destRow(y);
        const int from = fastColumns(b, fast, y);
        if (from < b.width) {
            const ColumnTaps &taps = lazy.get();
            for (int i = from; i < b.width; ++i) {
                const int o = taps.offset[size_t(i)];
                const int n = taps.offset[size_t(i) + 1] - o;
                const uint32_t *p = row + b.column(i);
                const v4i h0 = boxSum(p, taps.weights.data() + o, n, 1);
                v4i v;
                if (ry > 0) {
                    const v4i h1 = boxSum(p + b.srcStride, taps.weights.data() + o, n, 1);
                    v = (h0 * (256 - ry) + h1 * ry) >> 12;
                } else {
                    v = h0 >> 4;
                }
                out[i] = packClamped(v >> 10);
            }
        }
        if (!loop.next())
            break;
    }
}

// The row sums of scaleDownXY for width columns: the thread's own, kept from one
// block of rows to the next (each sum is set by the first row it adds).
std::vector<Lanes> &scaleDownSums(int width)
{
    thread_local std::vector<Lanes> sums;
    if (sums.size() < size_t(width))
        sums.resize(size_t(width));
    return sums;
}

// Both reducing: horizontal box sums of every covered row, weighted down the rows.
LV_KERNEL_CLONES void scaleDownXY(const Block &b, LazyTaps &lazy, ReduceScratch *fast, void *runner)
{
    RowLoop loop(runner);
    std::vector<Lanes> &acc = scaleDownSums(b.width);
    std::vector<int> rows;
    for (int y = b.startY; y < b.endY; ++y) {
        const int from = fastColumns(b, fast, y);
        if (from >= b.width) {
            if (!loop.next())
                break;
            continue;
        }
        const ColumnTaps &taps = lazy.get();
        const int *weights = taps.weights.data();
        const int *offset = taps.offset.data();
        rows.clear();
        const int count = areaWeights(b.info->yapoints[b.tableY + y], rows);
        const uint32_t *row = b.srcRow(y);
        const int *columns = b.info->xpoints + b.tableX;
        Lanes *a = acc.data();
        for (int r = 0; r < count; ++r, row += b.srcStride) {
            const int wy = rows[size_t(r)];
            for (int i = from; i < b.width; ++i) {
                const int o = offset[i];
                const v4i h = boxSum(row + columns[i], weights + o, offset[i + 1] - o, 1);
                a[i].v = r == 0 ? (h >> 5) * wy : a[i].v + (h >> 5) * wy;
            }
        }
        uint32_t *out = b.destRow(y);
        for (int i = from; i < b.width; ++i)
            out[i] = packClamped(a[i].v >> 23);
        if (!loop.next())
            break;
    }
}

#if defined(__x86_64__)
// The reducing axis's box sums with AVX2 word multiply-adds, four destination
// columns at a time: each step takes a pair of neighbouring source pixels per
// column (one load when the four pairs lie side by side, else four),
// interleaved channel by channel, so that each 32-bit lane adds both products. A
// column of an odd number of taps ends with the pair before its last pixel,
// weighted 0 and its last weight; shorter columns of a group are padded with
// pairs of weight 0.
struct QuadSteps
{
    struct Step
    {
        int32_t offset[4];
        int32_t weights[16]; // (first, second) words, four times per column
        bool sideBySide;
    };
    std::vector<Step> steps;
    std::vector<int> first; // per group of four columns, groups + 1 entries

    // False when a column has a single tap (never along a reducing axis).
    bool build(const Block &b, const ColumnTaps &taps)
    {
        const int groups = b.width / 4;
        first.assign(size_t(groups) + 1, 0);
        steps.clear();
        for (int g = 0; g < groups; ++g) {
            first[size_t(g)] = int(steps.size());
            int count[4], start[4];
            const int *w[4];
            int most = 0;
            for (int c = 0; c < 4; ++c) {
                const int i = 4 * g + c;
                start[c] = b.column(i);
                w[c] = taps.weights.data() + taps.offset[size_t(i)];
                count[c] = taps.offset[size_t(i) + 1] - taps.offset[size_t(i)];
                if (count[c] < 2)
                    return false;
                most = qMax(most, count[c]);
            }
            for (int j = 0; j < (most + 1) / 2; ++j) {
                Step s;
                for (int c = 0; c < 4; ++c) {
                    int offset, lo, hi;
                    if (2 * j + 1 < count[c]) {
                        offset = start[c] + 2 * j;
                        lo = w[c][2 * j];
                        hi = w[c][2 * j + 1];
                    } else if (2 * j + 1 == count[c]) {
                        offset = start[c] + 2 * j - 1;
                        lo = 0;
                        hi = w[c][2 * j];
                    } else {
                        offset = start[c] + count[c] - 2;
                        lo = hi = 0;
                    }
                    s.offset[c] = offset;
                    for (int k = 0; k < 4; ++k)
                        s.weights[4 * c + k] = int32_t(uint32_t(lo) | uint32_t(hi) << 16);
                }
                s.sideBySide = s.offset[1] == s.offset[0] + 2 && s.offset[2] == s.offset[0] + 4
                               && s.offset[3] == s.offset[0] + 6;
                steps.push_back(s);
            }
        }
        first[size_t(groups)] = int(steps.size());
        return true;
    }
};

// Two neighbouring pixels as one 64-bit value (separate loads: a gather is slower
// on many processors).
LV_AVX2 inline long long pixelPair(const uint32_t *p)
{
    long long v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The box sums of one group of four columns along a source row: columns 0 and 1
// in sum01 (low and high half), 2 and 3 in sum23.
LV_AVX2 inline void quadSums(const uint32_t *row, const QuadSteps::Step *s, const QuadSteps::Step *end,
                             __m256i &sum01, __m256i &sum23)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                                                6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    sum01 = _mm256_setzero_si256();
    sum23 = _mm256_setzero_si256();
    // The row a kilobyte ahead: the processor's own prefetching falls behind on
    // these reads.
    _mm_prefetch(reinterpret_cast<const char *>(row + s->offset[0] + 256), _MM_HINT_T0);
    for (; s < end; ++s) {
        __m256i four;
        if (s->sideBySide)
            four = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + s->offset[0]));
        else
            four = _mm256_setr_epi64x(pixelPair(row + s->offset[0]), pixelPair(row + s->offset[1]),
                                      pixelPair(row + s->offset[2]), pixelPair(row + s->offset[3]));
        four = _mm256_shuffle_epi8(four, interleave);
        const auto *w = reinterpret_cast<const __m256i *>(s->weights);
        sum01 = _mm256_add_epi32(sum01, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(four)),
                                                          _mm256_loadu_si256(w)));
        sum23 = _mm256_add_epi32(sum23, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(four, 1)),
                                                          _mm256_loadu_si256(w + 1)));
    }
}

// Four pixels of channels 0 .. 255 (as quadSums orders them), colours limited to
// the alpha, stored.
LV_AVX2 inline void storeQuad(uint32_t *out, __m256i sum01, __m256i sum23)
{
    // Words: pixels 0, 2 in the low half, 1, 3 in the high one; then bytes.
    const __m256i words = _mm256_packus_epi32(sum01, sum23);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i four = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    const __m128i alpha = _mm_shuffle_epi8(four, _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_min_epu8(four, alpha));
}

// The AVX2 tables of a band; halving when every column averages the two source
// columns 2i, 2i + 1 from the band's first (an exact halving of the width).
struct ReduceScratch
{
    QuadSteps quads;
    std::vector<int> rows;
    bool halving = false;
    // The group tables are built from the column tables when a row first needs them.
    LazyTaps *taps = nullptr;
    bool quadsBuilt = false;
    bool quadsOk = false;
};

// The weight entry of a reducing axis halved exactly: 8193 for the first source
// pixel, 8191 for the second.
constexpr int kHalvingWeights = 8193 << 16 | 8193;

// Four target pixels of an exact halving of both axes, as words (pixels 0, 1 in
// the low lane, 2, 3 in the high one): top holds source pixels 0 .. 7 of the upper
// row, bottom those of the lower one. Per channel, with a, b the upper pair and
// c, d the lower one, the area sum ((8193 a + 8191 b) >> 5) x 8193 +
// ((8193 c + 8191 d) >> 5) x 8191, >> 23, is S / 4 rounded down, S = a + b + c + d,
// less one where S is a multiple of 4 and 32 Q + e0 - e1 is negative, with
// e0 = (a - b) >> 5, e1 = (c - d) >> 5 (rounding down) and
// Q = 32 (e0 + e1) + a + b - c - d: the sum is 2^21 S plus 256 Q + e0 - e1, whose
// size stays below 2^18, and |e0 - e1| <= 16, so the sign of 32 Q + e0 - e1 (a
// word) is the sign of the rest.
LV_AVX2 inline __m256i halvedFour(__m256i top, __m256i bottom)
{
    const __m256i zero = _mm256_setzero_si256();
    // Words of the left (even) and right (odd) pixel of each pair.
    const __m256i tl = _mm256_unpacklo_epi8(top, zero), th = _mm256_unpackhi_epi8(top, zero);
    const __m256i bl = _mm256_unpacklo_epi8(bottom, zero), bh = _mm256_unpackhi_epi8(bottom, zero);
    const __m256i a = _mm256_unpacklo_epi64(tl, th), b = _mm256_unpackhi_epi64(tl, th);
    const __m256i c = _mm256_unpacklo_epi64(bl, bh), d = _mm256_unpackhi_epi64(bl, bh);
    const __m256i upper = _mm256_add_epi16(a, b), lower = _mm256_add_epi16(c, d);
    const __m256i e0 = _mm256_srai_epi16(_mm256_sub_epi16(a, b), 5);
    const __m256i e1 = _mm256_srai_epi16(_mm256_sub_epi16(c, d), 5);
    const __m256i q = _mm256_sub_epi16(_mm256_add_epi16(_mm256_slli_epi16(_mm256_add_epi16(e0, e1), 5), upper), lower);
    const __m256i rest = _mm256_sub_epi16(_mm256_add_epi16(_mm256_slli_epi16(q, 5), e0), e1);
    const __m256i sum = _mm256_add_epi16(upper, lower);
    const __m256i whole = _mm256_cmpeq_epi16(_mm256_and_si256(sum, _mm256_set1_epi16(3)), zero);
    const __m256i lessOne = _mm256_and_si256(whole, _mm256_cmpgt_epi16(zero, rest));
    return _mm256_add_epi16(_mm256_srli_epi16(sum, 2), lessOne);
}

// Target columns 0 .. 8k - 1 of a row of an exact halving of both axes, eight at
// a time from the source rows row and row + stride (the band's first column
// first); returns the first column left.
LV_AVX2 int halvedRowAvx2(const uint32_t *row, int64_t stride, uint32_t *out, int width)
{
    int i = 0;
    for (; i + 8 <= width; i += 8, row += 16) {
        _mm_prefetch(reinterpret_cast<const char *>(row + 256), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(row + stride + 256), _MM_HINT_T0);
        const auto *p = reinterpret_cast<const __m256i *>(row);
        const auto *q = reinterpret_cast<const __m256i *>(row + stride);
        const __m256i first = halvedFour(_mm256_loadu_si256(p), _mm256_loadu_si256(q));
        const __m256i second = halvedFour(_mm256_loadu_si256(p + 1), _mm256_loadu_si256(q + 1));
        // Bytes of pixels 0, 1, 4, 5 | 2, 3, 6, 7, then in order.
        const __m256i eight = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i alpha = _mm256_shuffle_epi8(eight, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15,
                                                                          15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11,
                                                                          15, 15, 15, 15));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_min_epu8(eight, alpha));
    }
    return i;
}

// Both reducing (vertical area weights), or width reducing and height enlarging
// (two rows interpolated), for the columns in groups of four. Returns the first
// column left for the portable loop.
// Eight pixels of channels 0 .. 255 (two groups as quadSums orders them),
// colours limited to the alpha, stored.
LV_AVX2 inline void storeEight(uint32_t *out, __m256i a01, __m256i a23, __m256i b01, __m256i b23)
{
    // Bytes: pixels 0, 2, 4, 6 in the low half, 1, 3, 5, 7 in the high one.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a01, a23), _mm256_packus_epi32(b01, b23));
    const __m256i eight = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const __m256i alpha = _mm256_shuffle_epi8(eight, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15,
                                                                      15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15,
                                                                      15, 15, 15));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_min_epu8(eight, alpha));
}

// One group of four target pixels with both axes reducing: the box sums of the
// count source rows from row, weighted by wy.
LV_AVX2 inline void reduceGroup(const uint32_t *row, int64_t stride, const QuadSteps::Step *s,
                                const QuadSteps::Step *e, int count, const int *wy, __m256i &r01, __m256i &r23)
{
    __m256i acc01 = _mm256_setzero_si256(), acc23 = _mm256_setzero_si256();
    for (int k = 0; k < count; ++k, row += stride) {
        __m256i s01, s23;
        quadSums(row, s, e, s01, s23);
        const __m256i w = _mm256_set1_epi32(wy[k]);
        acc01 = _mm256_add_epi32(acc01, _mm256_mullo_epi32(_mm256_srli_epi32(s01, 5), w));
        acc23 = _mm256_add_epi32(acc23, _mm256_mullo_epi32(_mm256_srli_epi32(s23, 5), w));
    }
    r01 = _mm256_srli_epi32(acc01, 23);
    r23 = _mm256_srli_epi32(acc23, 23);
}

// One group of four target pixels with the width reducing and the height
// enlarging: the box sums of row and the row below mixed by ry.
LV_AVX2 inline void interpolateGroup(const uint32_t *row, int64_t stride, const QuadSteps::Step *s,
                                     const QuadSteps::Step *e, int ry, __m256i &r01, __m256i &r23)
{
    quadSums(row, s, e, r01, r23);
    if (ry > 0) {
        __m256i b01, b23;
        quadSums(row + stride, s, e, b01, b23);
        const __m256i top = _mm256_set1_epi32(256 - ry), bottom = _mm256_set1_epi32(ry);
        r01 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r01, top), _mm256_mullo_epi32(b01, bottom)), 22);
        r23 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r23, top), _mm256_mullo_epi32(b23, bottom)), 22);
    } else {
        r01 = _mm256_srli_epi32(r01, 14);
        r23 = _mm256_srli_epi32(r23, 14);
    }
}

// Both reducing (vertical area weights), or width reducing and height enlarging
// (two rows interpolated), for the columns in groups of four, stored eight at a
// time. Returns the first column left for the portable loop.
LV_AVX2 int scaleDownXAvx2(const Block &b, ReduceScratch &t, int y)
{
    const uint32_t *row = b.srcRow(y);
    uint32_t *out = b.destRow(y);
    const int weight = b.info->yapoints[b.tableY + y];
    const int64_t stride = b.srcStride;
    if (t.halving && b.info->xup_yup == 0 && weight == kHalvingWeights)
        return halvedRowAvx2(row + b.column(0), stride, out, b.width);
    if (!t.quadsBuilt) {
        t.quadsOk = t.quads.build(b, t.taps->get());
        t.quadsBuilt = true;
    }
    if (!t.quadsOk)
        return 0;
    const int groups = int(t.quads.first.size()) - 1;
    const int *first = t.quads.first.data();
    const QuadSteps::Step *steps = t.quads.steps.data();
    int count = 0;
    const int *wy = nullptr;
    if (b.info->xup_yup == 0) {
        t.rows.clear();
        count = areaWeights(weight, t.rows);
        wy = t.rows.data();
    }
    int g = 0;
    if (wy) {
        for (; g + 2 <= groups; g += 2) {
            __m256i a01, a23, b01, b23;
            reduceGroup(row, stride, steps + first[g], steps + first[g + 1], count, wy, a01, a23);
            reduceGroup(row, stride, steps + first[g + 1], steps + first[g + 2], count, wy, b01, b23);
            storeEight(out + 4 * g, a01, a23, b01, b23);
        }
    } else {
        for (; g + 2 <= groups; g += 2) {
            __m256i a01, a23, b01, b23;
            interpolateGroup(row, stride, steps + first[g], steps + first[g + 1], weight, a01, a23);
            interpolateGroup(row, stride, steps + first[g + 1], steps + first[g + 2], weight, b01, b23);
            storeEight(out + 4 * g, a01, a23, b01, b23);
        }
    }
    if (g < groups) {
        __m256i a01, a23;
        if (wy)
            reduceGroup(row, stride, steps + first[g], steps + first[g + 1], count, wy, a01, a23);
        else
            interpolateGroup(row, stride, steps + first[g], steps + first[g + 1], weight, a01, a23);
        storeQuad(out + 4 * g, a01, a23);
    }
    return 4 * groups;
}
#else
struct ReduceScratch
{
};
#endif

int fastColumns(const Block &b, ReduceScratch *fast, int y)
{
#if defined(__x86_64__)
    if (fast)
        return scaleDownXAvx2(b, *fast, y);
#else
    Q_UNUSED(b);
    Q_UNUSED(fast);
    Q_UNUSED(y);
#endif
    return 0;
}

} // namespace

int *FilterScaleEngine::calcXPoints(int sw, int dw)
{
    const bool mirrored = dw < 0;
    const int n = mirrored ? -dw : dw;
    if (sw <= 0 || n <= 0 || n == INT_MAX)
        return nullptr;
    int *p = new (std::nothrow) int[size_t(n) + 1];
    if (!p)
        return nullptr;
    const Steps st = pointSteps(sw, n);
    int64_t value = st.start;
    for (int i = 0; i < n; ++i, value += st.inc)
        p[i] = int(std::max<int64_t>(0, value >> 16));
    p[n] = p[n - 1];
    if (mirrored)
        reverse(p, n);
    return p;
}

const unsigned int **FilterScaleEngine::calcYPoints(const unsigned int *src, int stride, int sh, int dh)
{
    const bool mirrored = dh < 0;
    const int n = mirrored ? -dh : dh;
    if (!src || sh <= 0 || n <= 0 || n == INT_MAX)
        return nullptr;
    const unsigned int **p = new (std::nothrow) const unsigned int *[size_t(n) + 1];
    if (!p)
        return nullptr;
    const Steps st = pointSteps(sh, n);
    int64_t value = st.start;
    for (int i = 0; i < n; ++i, value += st.inc)
        p[i] = src + std::max<int64_t>(0, value >> 16) * stride;
    p[n] = p[n - 1];
    if (mirrored)
        reverse(p, n);
    return p;
}

int *FilterScaleEngine::calcApoints(int s, int d, int up)
{
    const bool mirrored = d < 0;
    const int n = mirrored ? -d : d;
    if (s <= 0 || n <= 0)
        return nullptr;
    int *p = new (std::nothrow) int[size_t(n)];
    if (!p)
        return nullptr;
    const int64_t inc = (int64_t(s) << 16) / n;
    if (up) {
        int64_t value = (int64_t(s) << 15) / n - 32768;
        for (int i = 0; i < n; ++i, value += inc) {
            const int64_t pos = value >> 16;
            p[i] = pos >= 0 && pos < s - 1 ? int((value >> 8) & 255) : 0;
        }
    } else {
        const int wf = int((int64_t(n) << 14) / s + 1);
        int64_t value = 0;
        for (int i = 0; i < n; ++i, value += inc) {
            const int first = int(((256 - ((value >> 8) & 255)) * wf) >> 8);
            p[i] = (wf << 16) | first;
        }
    }
    if (mirrored)
        reverse(p, n);
    return p;
}

FilterScaleEngine::ScaleInfo *FilterScaleEngine::calcScaleInfo(const QImage &source, int sw, int sh, int dw, int dh,
                                                               char aa)
{
    const int W = source.width();
    const int H = source.height();
    if (source.isNull() || source.depth() != 32 || sw <= 0 || sh <= 0 || dw == 0 || dh == 0)
        return nullptr;
    const int64_t scw = int64_t(dw) * W / sw;
    const int64_t sch = int64_t(dh) * H / sh;
    if (scw == 0 || sch == 0 || std::abs(scw) >= INT_MAX || std::abs(sch) >= INT_MAX)
        return nullptr;
    auto *info = new (std::nothrow) ScaleInfo;
    if (!info)
        return nullptr;
    info->xup_yup = (std::abs(dw) >= sw ? 1 : 0) + (std::abs(dh) >= sh ? 2 : 0);
    info->xpoints = calcXPoints(W, int(scw));
    info->ypoints = calcYPoints(reinterpret_cast<const unsigned int *>(source.constBits()),
                                int(source.bytesPerLine() / 4), H, int(sch));
    bool ok = info->xpoints && info->ypoints;
    if (ok && aa) {
        info->xapoints = calcApoints(W, int(scw), info->xup_yup & 1);
        info->yapoints = calcApoints(H, int(sch), info->xup_yup & 2);
        ok = info->xapoints && info->yapoints;
    }
    if (!ok) {
        freeScaleInfo(info);
        return nullptr;
    }
    return info;
}

void FilterScaleEngine::freeScaleInfo(ScaleInfo *info)
{
    if (!info)
        return;
    delete[] info->xpoints;
    delete[] info->ypoints;
    delete[] info->xapoints;
    delete[] info->yapoints;
    delete info;
}

namespace {

// The rows that nextRows gives, each run as a block of b, through one set of
// column tables.
void scaleBlocks(Block b, const std::function<bool(int &, int &)> &nextRows, void *runner)
{
    const FilterScaleEngine::ScaleInfo *info = b.info;
    // The column tables are rebuilt for every run but their storage stays with the
    // thread: freed after each run (over a hundred kilobytes a thread), it went back
    // to the system, and each thread's release flushed the address translations of
    // every core running the filter threads.
    thread_local ColumnTaps taps;
    LazyTaps lazy(taps, info->xapoints, b.tableX, b.width);
    bool prepared = false;
    ReduceScratch *fast = nullptr;
    auto *thread = static_cast<FilterThreadWorker *>(runner);
    while (nextRows(b.startY, b.endY)) {
        if (b.startY >= b.endY)
            continue;
        if (!prepared) {
            prepared = true;
#if defined(__x86_64__)
            thread_local ReduceScratch scratch;
            if ((info->xup_yup == 0 || info->xup_yup == 2) && KernelShortcuts::avx2()) {
                fast = &scratch;
                scratch.taps = &lazy;
                scratch.quadsBuilt = false;
                scratch.halving = true;
                for (int i = 0; i < b.width && scratch.halving; ++i)
                    scratch.halving = info->xapoints[b.tableX + i] == kHalvingWeights
                                      && info->xpoints[b.tableX + i] == info->xpoints[b.tableX] + 2 * i;
            }
#endif
        }
        switch (info->xup_yup) {
        case 3:
            scaleUpXY(b, runner);
            break;
        case 1:
            scaleUpXDownY(b, runner);
            break;
        case 2:
            scaleDownXUpY(b, lazy, fast, runner);
            break;
        default:
            scaleDownXY(b, lazy, fast, runner);
            break;
        }
        if (thread && thread->isCanceled())
            break;
    }
}

} // namespace

void FilterScaleEngine::scale(ScaleInfo *info, unsigned int *dest, int tableX, int tableY, int destX, int destY,
                              int width, int height, int destStride, int srcStride, int startY, int endY,
                              void *runner)
{
    Q_UNUSED(height)
    if (!info || !dest || !info->xpoints || !info->ypoints || !info->xapoints || !info->yapoints || width <= 0
        || startY >= endY)
        return;
    const Block b{info, reinterpret_cast<uint32_t *>(dest), tableX, tableY, destX, destY, width, destStride,
                  srcStride, startY, endY};
    bool given = false;
    scaleBlocks(
        b,
        [&](int &from, int &to) {
            if (given)
                return false;
            given = true;
            from = startY;
            to = endY;
            return true;
        },
        runner);
}

void FilterScaleEngine::scaleRuns(ScaleInfo *info, unsigned int *dest, int width, int destStride, int srcStride,
                                  const std::function<bool(int &, int &)> &nextRows, void *runner)
{
    if (!info || !dest || !info->xpoints || !info->ypoints || !info->xapoints || !info->yapoints || width <= 0)
        return;
    const Block b{info, reinterpret_cast<uint32_t *>(dest), 0, 0, 0, 0, width, destStride, srcStride, 0, 0};
    scaleBlocks(b, nextRows, runner);
}

void FilterScaleEngine::SetMaximumUpscale(int percent)
{
    gMaximumUpscale = percent;
}

int FilterScaleEngine::maximumUpscale()
{
    return gMaximumUpscale;
}

FilterScaleEngine::GammaTables FilterScaleEngine::gammaTables()
{
    static float toLinear[256];
    static unsigned char fromLinear[250000];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 256; ++i)
            toLinear[i] = float(std::pow(i / 255.0, 2.2));
        fromLinear[0] = 0;
        for (int i = 1; i <= 200000; ++i)
            fromLinear[i] = (unsigned char)(int(std::pow(i / 200000.0, 1.0 / 2.2) * 255.0));
        std::memset(fromLinear + 200001, 255, sizeof fromLinear - 200001);
    });
    return {toLinear, fromLinear};
}

QImage FilterScaleEngine::GetResizedImageInfo(int srcWidth, int srcHeight, int reqWidth, int reqHeight)
{
    CResizeImage resizer(srcWidth, srcHeight, reqWidth, reqHeight);
    return resizer.DetermineNewSize();
}

void FilterScaleEngine::ResizeImage(unsigned char *srcData, QImage &source, unsigned char *dstData,
                                    QImage &destination)
{
    CResizeImage resizer(srcData, source, dstData, destination);
    resizer.Resize();
}

// ---- CResizeImage

FilterScaleEngine::CResizeImage::CResizeImage(int srcWidth, int srcHeight, int reqWidth, int reqHeight)
    : mSrcWidth(srcWidth), mSrcHeight(srcHeight), mReqWidth(reqWidth), mReqHeight(reqHeight)
{
    InitGamma();
}

FilterScaleEngine::CResizeImage::CResizeImage(unsigned char *srcData, const QImage &source, unsigned char *dstData,
                                              QImage &destination)
    : mSrcWidth(source.width()), mDstWidth(destination.width()), mSrcHeight(source.height()),
      mDstHeight(destination.height()), mReqWidth(destination.width()), mReqHeight(destination.height()),
      mSrcData(srcData), mDstData(dstData), mSrcImage(source), mDstImage(destination)
{
    InitGamma();
}

void FilterScaleEngine::CResizeImage::InitGamma()
{
    if (!mGamma.toLinear || !mGamma.fromLinear)
        mGamma = gammaTables();
}

float FilterScaleEngine::CResizeImage::Lanczos(float t)
{
    if (t == 0.0f)
        return 1.0f;
    const float pi = 3.141593f;
    const float x = pi * t;
    return 2.0f * std::sin(x) * std::sin(x / 2.0f) / (x * x);
}

int FilterScaleEngine::CResizeImage::CalculateRowSize(int width, int bytesPerPixel)
{
    return (width * bytesPerPixel + 3) / 4 * 4;
}

QImage FilterScaleEngine::CResizeImage::DetermineNewSize()
{
    if (mSrcWidth < 1 || mSrcHeight < 1 || mReqWidth < 1 || mReqHeight < 1)
        return QImage();
    const float rx = float(mReqWidth) / float(mSrcWidth);
    const float ry = float(mReqHeight) / float(mSrcHeight);
    const int maxUpscale = gMaximumUpscale;
    float r;
    if (mSrcWidth < mReqWidth && mSrcHeight < mReqHeight && maxUpscale > 100)
        r = std::min(std::min(float(maxUpscale) / 100.0f, rx), ry);
    else if (mSrcWidth <= mReqWidth && mSrcHeight <= mReqHeight)
        r = 1.0f;
    else
        r = std::min(rx, ry);
    mXRatio = mYRatio = r;
    const double w = std::floor(double(mSrcWidth) * r + 0.5);
    const double h = std::floor(double(mSrcHeight) * r + 0.5);
    if (w < 1.0 || h < 1.0 || w > 65535.0 || h > 65535.0)
        return QImage();
    mDstWidth = int(w);
    mDstHeight = int(h);
    mDstImage = QImage(mDstWidth, mDstHeight, QImage::Format_ARGB32_Premultiplied);
    return mDstImage;
}

void FilterScaleEngine::CResizeImage::Resize()
{
    if (!mSrcData || !mDstData || mSrcWidth < 1 || mSrcHeight < 1 || mDstWidth < 1 || mDstHeight < 1)
        return;
    mXRatio = float(mSrcWidth) / float(mDstWidth);
    mYRatio = float(mSrcHeight) / float(mDstHeight);
    mSrcRowSize = CalculateRowSize(mSrcWidth, mSrcBytesPerPixel);
    mDstRowSize = CalculateRowSize(mDstWidth, mDstBytesPerPixel);
    if (mXRatio > 1.0f || mYRatio > 1.0f)
        ScaleDown();
    else
        ScaleUp();
}

namespace {

// A linear value back to a byte: index trunc(v x 200000) within the table.
inline unsigned char fromLinearByte(const unsigned char *fromLinear, float v)
{
    const float i = v * 200000.0f;
    if (!(i > 0.0f))
        return fromLinear[0];
    return fromLinear[i < 249999.0f ? int(i) : 249999];
}

} // namespace

FilterScaleEngine::CResizeImage::AxisTaps
FilterScaleEngine::CResizeImage::ScaleDownPreCalculate(int sourceLength, int targetLength, float ratio,
                                                       bool accumulate)
{
    AxisTaps t;
    t.first.resize(size_t(targetLength));
    t.count.resize(size_t(targetLength));
    t.span.resize(size_t(targetLength));
    t.offset.resize(size_t(targetLength));
    float end = 0.0f;
    for (int i = 0; i < targetLength; ++i) {
        float start;
        if (accumulate) {
            start = end;
            end = start + ratio;
        } else {
            start = float(i) * ratio;
            end = float(i + 1) * ratio;
        }
        t.offset[size_t(i)] = int(t.weights.size());
        const int k0 = int(std::floor(start));
        int count = 0;
        for (int k = k0; float(k) < end; ++k) {
            const float from = std::max(start, float(k));
            const float to = std::min(end, float(k + 1));
            if (to <= from)
                continue;
            if (count == 0)
                t.first[size_t(i)] = std::min(std::max(k, 0), sourceLength - 1);
            // Positions past the last source pixel (accumulated ends) read it.
            t.weights.push_back(to - from);
            ++count;
        }
        if (count == 0) {
            t.first[size_t(i)] = std::min(std::max(k0, 0), sourceLength - 1);
            t.weights.push_back(end - start);
            count = 1;
        }
        t.count[size_t(i)] = count;
        t.span[size_t(i)] = end - start;
    }
    return t;
}

FilterScaleEngine::CResizeImage::AxisTaps
FilterScaleEngine::CResizeImage::ScaleUpPreCalculate(int sourceLength, int targetLength, float ratio)
{
    AxisTaps t;
    t.first.resize(size_t(targetLength));
    t.count.resize(size_t(targetLength));
    t.span.resize(size_t(targetLength), 1.0f);
    t.offset.resize(size_t(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        const float m = (float(i) + 0.5f) * ratio;
        const int from = std::max(0, int(m - 2.0f));
        const int to = std::min(int(std::ceil(m + 2.0f)), sourceLength);
        t.offset[size_t(i)] = int(t.weights.size());
        t.first[size_t(i)] = from;
        float sum = 0.0f;
        for (int k = from; k < to; ++k) {
            const float w = Lanczos((float(k) + 0.5f - m) / 1.25f);
            t.weights.push_back(w);
            sum += w;
        }
        const int count = std::max(0, to - from);
        for (int k = 0; k < count && sum != 0.0f; ++k)
            t.weights[size_t(t.offset[size_t(i)] + k)] /= sum;
        t.count[size_t(i)] = count;
    }
    return t;
}

void FilterScaleEngine::CResizeImage::ScaleDown()
{
    const AxisTaps cols = ScaleDownPreCalculate(mSrcWidth, mDstWidth, mXRatio, true);
    const AxisTaps rows = ScaleDownPreCalculate(mSrcHeight, mDstHeight, mYRatio, false);
    const float *toLinear = mGamma.toLinear;
    const unsigned char *fromLinear = mGamma.fromLinear;
    for (int y = 0; y < mDstHeight; ++y) {
        unsigned char *out = mDstData + int64_t(y) * mDstRowSize;
        const int ry0 = rows.first[size_t(y)];
        const int ryn = rows.count[size_t(y)];
        const float *rw = rows.weights.data() + rows.offset[size_t(y)];
        for (int x = 0; x < mDstWidth; ++x) {
            const int cx0 = cols.first[size_t(x)];
            const int cxn = cols.count[size_t(x)];
            const float *cw = cols.weights.data() + cols.offset[size_t(x)];
            const float area = cols.span[size_t(x)] * rows.span[size_t(y)];
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < ryn; ++j) {
                const int sy = std::min(ry0 + j, mSrcHeight - 1);
                const unsigned char *row = mSrcData + int64_t(sy) * mSrcRowSize;
                for (int i = 0; i < cxn; ++i) {
                    const int sx = std::min(cx0 + i, mSrcWidth - 1);
                    const unsigned char *p = row + sx * mSrcBytesPerPixel;
                    const float w = rw[j] * cw[i];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * toLinear[p[c]];
                }
            }
            for (int c = 0; c < 4; ++c)
                out[x * mDstBytesPerPixel + c] = fromLinearByte(fromLinear, sum[c] / area);
        }
    }
}

void FilterScaleEngine::CResizeImage::ScaleUp()
{
    const AxisTaps cols = ScaleUpPreCalculate(mSrcWidth, mDstWidth, mXRatio);
    const AxisTaps rows = ScaleUpPreCalculate(mSrcHeight, mDstHeight, mYRatio);
    const float *toLinear = mGamma.toLinear;
    const unsigned char *fromLinear = mGamma.fromLinear;
    for (int y = 0; y < mDstHeight; ++y) {
        unsigned char *out = mDstData + int64_t(y) * mDstRowSize;
        const int ry0 = rows.first[size_t(y)];
        const int ryn = rows.count[size_t(y)];
        const float *rw = rows.weights.data() + rows.offset[size_t(y)];
        for (int x = 0; x < mDstWidth; ++x) {
            const int cx0 = cols.first[size_t(x)];
            const int cxn = cols.count[size_t(x)];
            const float *cw = cols.weights.data() + cols.offset[size_t(x)];
            float v[4] = {0, 0, 0, 0};
            for (int j = 0; j < ryn; ++j) {
                const unsigned char *row = mSrcData + int64_t(ry0 + j) * mSrcRowSize;
                float h[4] = {0, 0, 0, 0};
                for (int i = 0; i < cxn; ++i) {
                    const unsigned char *p = row + (cx0 + i) * mSrcBytesPerPixel;
                    for (int c = 0; c < 4; ++c)
                        h[c] += cw[i] * toLinear[p[c]];
                }
                for (int c = 0; c < 4; ++c)
                    v[c] += rw[j] * h[c];
            }
            for (int c = 0; c < 4; ++c)
                out[x * mDstBytesPerPixel + c] =
                    v[c] < 0.0f ? fromLinear[0] : fromLinearByte(fromLinear, std::min(v[c], 1.0f));
        }
    }
}

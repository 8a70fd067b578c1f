#include "kernelMedianBlur.h"

#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Median filters: the colour median picks the whole pixel whose luminance key is
// the median of its window, the grey medians the median red value.

namespace {

constexpr int kMaxWindow = 100;

// The quick-select of medianOfInts over values compared by keyFor(value); returns
// the median position (count - 1) / 2.
template <typename T, typename KeyFor>
inline int quickSelect(T *v, int count, KeyFor keyFor)
{
    const int k = (count - 1) / 2;
    int low = 0;
    int high = count - 1;
    auto greater = [&](int i, int j) { return keyFor(v[i]) > keyFor(v[j]); };
    auto swap = [&](int i, int j) { std::swap(v[i], v[j]); };
    for (;;) {
        if (high <= low)
            return k;
        if (high == low + 1) {
            if (greater(low, high))
                swap(low, high);
            return k;
        }
        const int middle = (low + high) / 2;
        if (greater(middle, high))
            swap(middle, high);
        if (greater(low, high))
            swap(low, high);
        if (greater(middle, low))
            swap(middle, low);
        swap(middle, low + 1);
        int ll = low + 1;
        int hh = high;
        for (;;) {
            do
                ++ll;
            while (greater(low, ll));
            do
                --hh;
            while (greater(hh, low));
            if (hh < ll)
                break;
            swap(ll, hh);
        }
        swap(low, hh);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

inline int windowOf(const QVariantMap &band)
{
    return qBound(1, band.value(QStringLiteral("radius")).toInt(), kMaxWindow);
}

inline uint32_t greyPixel(uint32_t source, int m)
{
    const uint32_t a = source >> 24;
    return a << 24 | qMin(uint32_t(m), a) * 0x010101u;
}

// The median red value of the window columns x - left .. x + right and rows
// y - left .. y + right, clipped to the image.
inline int clippedMedian(const KernelBand::Images &im, int x, int y, int left, int right, int *values)
{
    const int x0 = qMax(0, x - left), x1 = qMin(im.width - 1, x + right);
    const int y0 = qMax(0, y - left), y1 = qMin(im.height - 1, y + right);
    int count = 0;
    for (int yy = y0; yy <= y1; ++yy) {
        const uint32_t *row = im.srcRow(yy);
        for (int xx = x0; xx <= x1; ++xx)
            values[count++] = int((row[xx] >> 16) & 255);
    }
    return medianOfInts(values, count);
}

typedef uint8_t v32b __attribute__((vector_size(32)));

LV_KERNEL_INLINE v32b load32(const uint8_t *p)
{
    v32b v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
LV_KERNEL_INLINE void store32(uint8_t *p, v32b v)
{
    std::memcpy(p, &v, sizeof v);
}

// Pixels 1 .. 8 * groups of a row whose 3 x 3 windows lie inside the image, eight
// at a time on the red channels left in place: the three columns of a window
// sorted (lo, mid, hi), then its median is the median of the largest lo, the
// middle mid and the smallest hi. Each grey is clamped to the pixel's alpha.
LV_KERNEL_CLONES void median3GreyRow(const uint32_t *above, const uint32_t *middle, const uint32_t *below,
    int groups, bool stream, uint32_t *dst)
{
    using KernelSimd::v8i;
    auto red = [](const uint32_t *p) LV_KERNEL_LAMBDA {
        v8i v;
        std::memcpy(&v, p, sizeof v);
        return v & 0xff0000;
    };
    auto vmin = [](v8i a, v8i b) LV_KERNEL_LAMBDA { return a < b ? a : b; };
    auto vmax = [](v8i a, v8i b) LV_KERNEL_LAMBDA { return a < b ? b : a; };
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8i lo[3], mi[3], hi[3];
        for (int d = 0; d < 3; ++d) {
            const v8i a = red(above + x - 1 + d), b = red(middle + x - 1 + d), c = red(below + x - 1 + d);
            const v8i l = vmin(a, b), h = vmax(a, b);
            lo[d] = vmin(l, c);
            hi[d] = vmax(h, c);
            mi[d] = vmax(l, vmin(h, c));
        }
        const v8i maxLo = vmax(vmax(lo[0], lo[1]), lo[2]);
        const v8i minHi = vmin(vmin(hi[0], hi[1]), hi[2]);
        const v8i medMid = vmax(vmin(mi[0], mi[1]), vmin(vmax(mi[0], mi[1]), mi[2]));
        const v8i m = vmax(vmin(maxLo, medMid), vmin(vmax(maxLo, medMid), minHi)) >> 16;
        v8i a;
        std::memcpy(&a, middle + x, sizeof a);
        a = a >> 24 & 255;
        const v8i v = vmin(m, a);
        KernelSimd::putEight(dst + x, KernelSimd::v8u(a << 24 | v * 0x010101), stream);
    };
    // The row below is the one read from memory: asked for 4 KB ahead, it keeps
    // arriving while the row ahead is written.
    for (int g = 0; g < groups; ++g) {
        __builtin_prefetch(below + 8 * g + 1024);
        eight(1 + 8 * g);
    }
}

#if defined(__x86_64__)
// The 3 x 3 grey median with the red and alpha bytes of each source row taken out
// once into byte lines, 32 pixels to a register.

// Bytes a line holds past the row: the last group reads up to 33 past its first pixel.
constexpr int kGreyLinePad = 64;

// The red and alpha bytes of pixels x .. x + 31 into red and alpha.
__attribute__((target("avx2"))) inline void greyBytes32(const uint32_t *src, int x, uint8_t *red, uint8_t *alpha)
{
    // Two packs interleave the 128-bit lanes' groups of four pixels; the
    // permutation puts them back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i low = _mm256_set1_epi16(0xff);
    __m256i w[4];
    for (int k = 0; k < 4; ++k)
        w[k] = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x + 8 * k)), 16);
    // Words alpha << 8 | red.
    const __m256i a = _mm256_packus_epi32(w[0], w[1]), b = _mm256_packus_epi32(w[2], w[3]);
    const __m256i r = _mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
    const __m256i al = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(red + x), _mm256_permutevar8x32_epi32(r, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(alpha + x), _mm256_permutevar8x32_epi32(al, order));
}

// The red and alpha bytes of width pixels into red and alpha.
__attribute__((target("avx2"))) void greyLineAvx2(const uint32_t *src, int width, uint8_t *red, uint8_t *alpha)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        greyBytes32(src, x, red, alpha);
    for (; x < width; ++x) {
        red[x] = uint8_t(src[x] >> 16);
        alpha[x] = uint8_t(src[x] >> 24);
    }
}

// The pixels x .. x + 31 of a row whose windows lie inside the image, from the
// red lines above, middle and below and the middle row's alpha: each column of a
// window sorted (lo, mid, hi), then the median of the largest lo, the middle mid
// and the smallest hi, clamped to the alpha. Aligned to 32 bytes, out may be
// written around the caches.
__attribute__((target("avx2"))) inline void median3Grey32(const uint8_t *above, const uint8_t *middle,
    const uint8_t *below, const uint8_t *alpha, int x, uint32_t *out, bool stream)
{
    auto at = [](const uint8_t *p) __attribute__((target("avx2"), always_inline)) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    };
    __m256i lo[3], mi[3], hi[3];
    for (int d = 0; d < 3; ++d) {
        const __m256i a = at(above + x - 1 + d), b = at(middle + x - 1 + d), c = at(below + x - 1 + d);
        const __m256i l = _mm256_min_epu8(a, b), h = _mm256_max_epu8(a, b);
        lo[d] = _mm256_min_epu8(l, c);
        hi[d] = _mm256_max_epu8(h, c);
        mi[d] = _mm256_max_epu8(l, _mm256_min_epu8(h, c));
    }
    const __m256i maxLo = _mm256_max_epu8(_mm256_max_epu8(lo[0], lo[1]), lo[2]);
    const __m256i minHi = _mm256_min_epu8(_mm256_min_epu8(hi[0], hi[1]), hi[2]);
    const __m256i medMid = _mm256_max_epu8(_mm256_min_epu8(mi[0], mi[1]),
        _mm256_min_epu8(_mm256_max_epu8(mi[0], mi[1]), mi[2]));
    const __m256i m = _mm256_max_epu8(_mm256_min_epu8(maxLo, medMid),
        _mm256_min_epu8(_mm256_max_epu8(maxLo, medMid), minHi));
    // Groups of four pixels in the order the lanes' unpacks take them: the low
    // halves of the 128-bit lanes hold pixels 0 .. 7 and 8 .. 15 as
    // 0-3 8-11 | 4-7 12-15, the high halves the same for 16 .. 31.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(at(alpha + x), order);
    const __m256i v = _mm256_min_epu8(_mm256_permutevar8x32_epi32(m, order), a);
    const __m256i vvLow = _mm256_unpacklo_epi8(v, v), vaLow = _mm256_unpacklo_epi8(v, a);
    const __m256i vvHigh = _mm256_unpackhi_epi8(v, v), vaHigh = _mm256_unpackhi_epi8(v, a);
    const __m256i pixels[4] = {_mm256_unpacklo_epi16(vvLow, vaLow), _mm256_unpackhi_epi16(vvLow, vaLow),
                               _mm256_unpacklo_epi16(vvHigh, vaHigh), _mm256_unpackhi_epi16(vvHigh, vaHigh)};
    auto *o = reinterpret_cast<__m256i *>(out);
    for (int k = 0; k < 4; ++k) {
        if (stream)
            _mm256_stream_si256(o + k, pixels[k]);
        else
            _mm256_storeu_si256(o + k, pixels[k]);
    }
}

// Pixels 1 .. width - 2 of a row whose windows lie inside the image, from the
// byte lines of greyLineAvx2 (padded by kGreyLinePad). With stream the groups on
// 32-byte boundaries of dst go around the caches, the pieces before and after
// them through a copy. The row next (null for none), read after this one, is
// asked for meanwhile: a row read from memory only when its bytes are taken out
// would leave the memory idle while this row is computed and written.
__attribute__((target("avx2"))) void median3GreyLine(const uint8_t *above, const uint8_t *middle,
    const uint8_t *below, const uint8_t *alpha, int width, bool stream, uint32_t *dst, const uint32_t *next)
{
    alignas(32) uint32_t piece[32];
    const int end = width - 1;
    int x = 1;
    while (x < end) {
        if (next) {
            __builtin_prefetch(next + x, 0, 3);
            __builtin_prefetch(next + x + 16, 0, 3);
        }
        const int misaligned = int(reinterpret_cast<uintptr_t>(dst + x) & 31) / 4;
        if (x + 32 <= end && (!stream || misaligned == 0)) {
            median3Grey32(above, middle, below, alpha, x, dst + x, stream);
            x += 32;
            continue;
        }
        int count = qMin(32, end - x);
        if (stream && misaligned != 0)
            count = qMin(count, 8 - misaligned);
        median3Grey32(above, middle, below, alpha, x, piece, false);
        std::memcpy(dst + x, piece, size_t(count) * 4);
        x += count;
    }
}
#endif

// Rows go to the filter threads in blocks as they come free: the windows near the
// transparent borders of a photo cost more than the others, and a band holding
// many of them would otherwise finish last.
constexpr int kMedianBlockRows = 16;
constexpr int kMedianStealRows = 4;
// The grey medians read the source from memory about as fast as it arrives: their
// blocks are longer, since each reads the rows beside it once more.
constexpr int kGreyBlockRows = 64;
constexpr int kGreyStealRows = 16;

// The grey median of the rows of the band's blocks over windows x - left .. x +
// right (and the same rows), clipped to the image: the full 3 x 3 windows through
// the column network, every other window through medianOfInts.
void greyMedian(FilterThreadWorkerReq *req, const QVariantMap &band, const KernelBand::Images &im, int left,
    int right, FilterThreadWorker *runner)
{
    const int W = im.width;
    const int H = im.height;
    std::vector<int> values(size_t(left + right + 1) * size_t(left + right + 1) + 1);
    // Pixels 1 .. 8 * groups have their 3 x 3 windows inside the row.
    const int groups = left == 1 && right == 1 ? qMax(0, (W - 2) / 8) : 0;
    const bool stream = KernelSimd::streamsResult(W, H);
    KernelBand::RowBlocks blocks(req, band, H, kGreyBlockRows, kGreyStealRows, runner);
#if defined(__x86_64__)
    // With AVX2 the inside of each row comes from byte lines of the red and alpha
    // values, three rows kept (row r in slot r % 3), each taken out once while the
    // rows of a block go by.
    const bool lines = groups > 0 && KernelShortcuts::avx2();
    const size_t lineBytes = size_t(W) + kGreyLinePad;
    std::vector<uint8_t> bytes(lines ? 6 * lineBytes : 0);
    int held[3] = {-1, -1, -1};
    auto line = [&](int r) {
        uint8_t *red = bytes.data() + size_t(r % 3) * 2 * lineBytes;
        if (held[r % 3] != r) {
            greyLineAvx2(im.srcRow(r), W, red, red + lineBytes);
            held[r % 3] = r;
        }
        return red;
    };
#endif
    int first = 0, last = 0;
    while (blocks.next(first, last)) {
        for (int y = first; y < last; ++y) {
            const uint32_t *src = im.srcRow(y);
            uint32_t *dst = im.dstRow(y);
            int x = 0;
            const bool network = groups > 0 && y > 0 && y + 1 < H;
#if defined(__x86_64__)
            if (network && lines) {
                const uint8_t *above = line(y - 1), *middle = line(y), *below = line(y + 1);
                median3GreyLine(above, middle, below, middle + lineBytes, W, stream, dst,
                    y + 2 < H ? im.srcRow(y + 2) : nullptr);
                dst[0] = greyPixel(src[0], clippedMedian(im, 0, y, left, right, values.data()));
                dst[W - 1] = greyPixel(src[W - 1], clippedMedian(im, W - 1, y, left, right, values.data()));
                continue;
            }
#endif
            for (; x < W; ++x) {
                if (network && x == 1) {
                    median3GreyRow(im.srcRow(y - 1), src, im.srcRow(y + 1), groups, stream, dst);
                    x += 8 * groups;
                    if (x >= W)
                        break;
                }
                dst[x] = greyPixel(src[x], clippedMedian(im, x, y, left, right, values.data()));
            }
        }
    }
    KernelSimd::endStream(stream);
}

// The luminance key of the colour median.
inline int keyOf(uint32_t p)
{
    const float r = float((p >> 16) & 255), g = float((p >> 8) & 255), b = float(p & 255);
    return int((g * 0.587f + r * 0.299f) + b * 0.114f) & 0xff;
}

// The keys of one row, eight pixels at a time in the order of keyOf.
LV_KERNEL_CLONES void keyRow(const uint32_t *src, int width, uint8_t *out)
{
    using namespace KernelSimd;
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8i p;
        std::memcpy(&p, src + x, sizeof p);
        const v8f r = __builtin_convertvector(p >> 16 & 255, v8f);
        const v8f g = __builtin_convertvector(p >> 8 & 255, v8f);
        const v8f b = __builtin_convertvector(p & 255, v8f);
        store8(out + x, __builtin_convertvector((g * 0.587f + r * 0.299f) + b * 0.114f, v8i) & 0xff);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(x);
    for (; x < width; ++x)
        out[x] = uint8_t(keyOf(src[x]));
}

// The largest window side whose counts fit the byte lanes of medianKeyRow.
constexpr int kMaxByteWindow = 15;

// The lower median key of the n x n windows whose top left keys are at
// rows[dy] + x (dy = 0 .. n - 1), for x = 0 .. count - 1, found bit by bit: the
// median is the largest t with at most (n * n - 1) / 2 keys below it. Thirty-two
// windows at a time, the width of an AVX2 register: wider byte vectors are taken
// apart byte by byte there. Reads up to 31 + n - 1 bytes past count in each row
// and writes up to 31 past it.
LV_KERNEL_CLONES_WIDE void medianKeyRow(const uint8_t *const *rows, int n, int count, uint8_t *med)
{
    // The byte is named first: under the undefined-behaviour sanitizer GCC takes the
    // checked division inside the cast for an int, which a byte vector does not take.
    const uint8_t half = uint8_t((n * n - 1) / 2);
    const v32b rank = v32b {} + half;
    auto thirtyTwo = [&](int x) LV_KERNEL_LAMBDA {
        v32b m = {};
        for (int bit = 128; bit > 0; bit >>= 1) {
            const v32b t = m | uint8_t(bit);
            v32b below = {};
            for (int dy = 0; dy < n; ++dy) {
                const uint8_t *row = rows[dy] + x;
                for (int dx = 0; dx < n; ++dx)
                    below -= v32b(load32(row + dx) < t);
            }
            m = below <= rank ? t : m;
        }
        store32(med + x, m);
    };
    for (int x = 0; x < count; x += 32)
        thirtyTwo(x);
}

// For x = 0 .. count - 1 in groups of eight (count a multiple of eight): the pixel
// of the window at pixels[dy] + x (n x n, keys at keys[dy] + x) whose key is
// med[x], written to dst[x]; ambiguous[x] is set where pixels of different values
// share that key, and their choice is left to the caller.
LV_KERNEL_CLONES void pickRow(const uint32_t *const *pixels, const uint8_t *const *keys, int n, int count,
    const uint8_t *med, uint32_t *dst, uint8_t *ambiguous)
{
    using namespace KernelSimd;
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        const v8i m = load8(med + x);
        v8i pick = {}, seen = {}, clash = {};
        for (int dy = 0; dy < n; ++dy) {
            const uint32_t *prow = pixels[dy] + x;
            const uint8_t *krow = keys[dy] + x;
            for (int dx = 0; dx < n; ++dx) {
                v8i p;
                std::memcpy(&p, prow + dx, sizeof p);
                const v8i match = load8(krow + dx) == m;
                clash |= match & seen & (p != pick);
                pick = (match & ~seen) != 0 ? p : pick;
                seen |= match;
            }
        }
        std::memcpy(dst + x, &pick, sizeof pick);
        store8(ambiguous + x, clash & 1);
    };
    for (int x = 0; x < count; x += 8)
        eight(x);
}

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start from self-initialised vectors, which its
// uninitialised-value warnings report inside every caller (clang has only the
// first of the two).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// pickRow sixteen windows at a time with AVX-512 (count a multiple of sixteen),
// the lanes' choices kept in mask registers.
__attribute__((target("arch=x86-64-v4"))) void pickRowWide(const uint32_t *const *pixels,
    const uint8_t *const *keys, int n, int count, const uint8_t *med, uint32_t *dst, uint8_t *ambiguous)
{
    for (int x = 0; x < count; x += 16) {
        const __m512i m = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(med + x)));
        __m512i pick = _mm512_setzero_si512();
        __mmask16 seen = 0, clash = 0;
        for (int dy = 0; dy < n; ++dy) {
            const uint32_t *prow = pixels[dy] + x;
            const uint8_t *krow = keys[dy] + x;
            for (int dx = 0; dx < n; ++dx) {
                const __m512i p = _mm512_loadu_si512(prow + dx);
                const __m512i k = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(krow + dx)));
                const __mmask16 match = _mm512_cmpeq_epi32_mask(k, m);
                clash = __mmask16(clash | (match & seen & _mm512_cmpneq_epi32_mask(p, pick)));
                pick = _mm512_mask_mov_epi32(pick, __mmask16(match & ~seen), p);
                seen = __mmask16(seen | match);
            }
        }
        _mm512_storeu_si512(dst + x, pick);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(ambiguous + x), _mm_maskz_set1_epi8(clash, 1));
    }
}

#pragma GCC diagnostic pop
#endif

#if defined(__SSE2__)
// The bits of the 32 entries (key << 8 | place) whose keys are at least
// (returned) and at most (le) the key t.
inline uint32_t keyMasks(const uint16_t *entry, int t, uint32_t &le)
{
    // Unsigned comparisons through the sign bit flipped.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i least = _mm_set1_epi16(short((t << 8) ^ 0x8000));
    const __m128i most = _mm_set1_epi16(short((t << 8 | 255) ^ 0x8000));
    uint32_t ge = 0;
    le = 0;
    for (int q = 0; q < 2; ++q) {
        __m128i a, b;
        std::memcpy(&a, entry + 16 * q, sizeof a);
        std::memcpy(&b, entry + 16 * q + 8, sizeof b);
        a = _mm_xor_si128(a, flip);
        b = _mm_xor_si128(b, flip);
        const __m128i below = _mm_packs_epi16(_mm_cmplt_epi16(a, least), _mm_cmplt_epi16(b, least));
        const __m128i above = _mm_packs_epi16(_mm_cmpgt_epi16(a, most), _mm_cmpgt_epi16(b, most));
        ge |= uint32_t(~_mm_movemask_epi8(below) & 0xffff) << (16 * q);
        le |= uint32_t(~_mm_movemask_epi8(above) & 0xffff) << (16 * q);
    }
    return ge;
}

// quickSelect over fewer than 32 keys, each entry the key in the high byte and
// its place in the low one (the array holds 32): the same comparisons of keys and
// swaps, the partition's scans found in bit masks of the keys against the pivot
// instead of key by key. Returns a position whose place is the one quickSelect
// leaves at the median position (count - 1) / 2: given the median key (median >=
// 0), the place of the only key equal to it in the part still to be ordered, as
// soon as there is one, since the median position takes its element from that
// part.
inline int quickSelectSmall(uint16_t *entry, int count, int median)
{
    const int k = (count - 1) / 2;
    int low = 0;
    int high = count - 1;
    auto swap = [&](int i, int j) { std::swap(entry[i], entry[j]); };
    auto order = [&](int i, int j) {
        const uint16_t a = entry[i], b = entry[j];
        const bool greater = (a >> 8) > (b >> 8);
        entry[i] = greater ? b : a;
        entry[j] = greater ? a : b;
    };
    for (;;) {
        if (high <= low || k < low || k > high)
            return k;
        if (median >= 0) {
            uint32_t atMost;
            const uint32_t equal = keyMasks(entry, median, atMost) & atMost & ~0u << low & ~0u >> (31 - high);
            if ((equal & (equal - 1)) == 0)
                return __builtin_ctz(equal);
        }
        if (high == low + 1) {
            order(low, high);
            return k;
        }
        const int middle = (low + high) / 2;
        order(middle, high);
        order(low, high);
        order(middle, low);
        swap(middle, low + 1);
        uint32_t le;
        const uint32_t ge = keyMasks(entry, entry[low] >> 8, le);
        // The pivot's neighbours stop both scans inside low + 1 .. high. The masks
        // stay those before the swaps: a scan reaches a swapped key only by
        // passing the last pair, where it stops, so the last pair (other than a
        // key swapped with itself, which ends the pass) bounds where the scans end.
        int ll = low + 1;
        int hh = high;
        int pairLl = -1, pairHh = 32;
        for (;;) {
            ll = __builtin_ctz(ge & (~0u << (ll + 1)));
            hh = 31 - __builtin_clz(le & ((1u << hh) - 1));
            if (hh < ll)
                break;
            swap(ll, hh);
            pairLl = ll == hh ? pairLl : ll;
            pairHh = ll == hh ? pairHh : hh;
        }
        ll = qMin(ll, pairHh);
        hh = qMax(hh, pairLl);
        swap(low, hh);
        const int nextLow = hh <= k ? ll : low;
        high = hh >= k ? hh - 1 : high;
        low = nextLow;
    }
}
#endif

#if defined(__x86_64__)
#define LV_MEDIAN_AVX2 __attribute__((target("avx2")))
#define LV_MEDIAN_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

// The 32 bytes of v at the places idx (each below 32): in-lane byte shuffles of
// both halves, the half each place lies in chosen by its bit 4.
LV_MEDIAN_AVX2_INLINE __m256i gatherBytes(__m256i v, __m256i idx)
{
    const __m256i low = _mm256_permute2x128_si256(v, v, 0x00);
    const __m256i high = _mm256_permute2x128_si256(v, v, 0x11);
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(low, idx), _mm256_shuffle_epi8(high, idx),
                              _mm256_slli_epi16(idx, 3));
}

// idx with place i set to source.
LV_MEDIAN_AVX2_INLINE __m256i withPlace(__m256i idx, __m256i identity, int i, int source)
{
    return _mm256_blendv_epi8(idx, _mm256_set1_epi8(char(source)), _mm256_cmpeq_epi8(identity, _mm256_set1_epi8(char(i))));
}

// The keys a and b in ascending order, their places sa and sb with them, without
// a branch: a swap only where a is greater, as in quickSelect.
inline void orderKeys(int &a, int &sa, int &b, int &sb)
{
    const int flip = -int(a > b);
    const int d = (a ^ b) & flip, ds = (sa ^ sb) & flip;
    a ^= d;
    b ^= d;
    sa ^= ds;
    sb ^= ds;
}

// quickSelectSmall over the count (< 32) keys at keys (32 bytes, the median key
// median known) with the keys and their places in two registers: each pass's moves
// gathered into one rearrangement of both, the median of three and the choice of
// the part to go on with without branches (which way each goes is a coin toss,
// and a mispredicted branch costs more than the pass's arithmetic). Returns the
// place quickSelectSmall leaves at the median position.
LV_MEDIAN_AVX2 int quickSelectPlace(const uint8_t *keys, int count, int median)
{
    alignas(32) uint8_t bytes[32];
    const __m256i identity =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                         26, 27, 28, 29, 30, 31);
    __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys));
    __m256i place = identity;
    const __m256i medianKey = _mm256_set1_epi8(char(median));
    const int k = (count - 1) / 2;
    int low = 0;
    int high = count - 1;
    alignas(32) uint8_t out[32];
    for (;;) {
        if (high <= low || k < low || k > high)
            break;
        const uint32_t equal = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(key, medianKey))) & ~0u << low
                               & ~0u >> (31 - high);
        if ((equal & (equal - 1)) == 0) {
            _mm256_store_si256(reinterpret_cast<__m256i *>(out), place);
            return out[__builtin_ctz(equal)];
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(bytes), key);
        if (high == low + 1) {
            if (bytes[low] > bytes[high])
                place = gatherBytes(place, withPlace(withPlace(identity, identity, low, high), identity, high, low));
            break;
        }
        // The median of three: the orders of middle and high, low and high, middle
        // and low, then middle to low + 1, as one rearrangement.
        const int middle = (low + high) / 2;
        int a = bytes[low], b = bytes[middle], c = bytes[high];
        int sa = low, sb = middle, sc = high;
        orderKeys(b, sb, c, sc);
        orderKeys(a, sa, c, sc);
        orderKeys(b, sb, a, sa);
        __m256i idx = withPlace(identity, identity, low, sa);
        idx = withPlace(idx, identity, high, sc);
        idx = withPlace(idx, identity, middle, middle != low + 1 ? low + 1 : sb);
        idx = withPlace(idx, identity, low + 1, sb);
        key = gatherBytes(key, idx);
        place = gatherBytes(place, idx);
        // The partition: the scans' stops from the keys against the pivot a, as in
        // quickSelectSmall (the masks before the swaps, the last pair bounding
        // where the scans end), each swap one more change of the rearrangement.
        const __m256i pivot = _mm256_set1_epi8(char(a));
        const uint32_t ge = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(key, pivot), key)));
        const uint32_t le = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(key, pivot), key)));
        int ll = low + 1;
        int hh = high;
        int pairLl = -1, pairHh = 32;
        idx = identity;
        for (;;) {
            ll = __builtin_ctz(ge & (~0u << (ll + 1)));
            hh = 31 - __builtin_clz(le & ((1u << hh) - 1));
            if (hh < ll)
                break;
            idx = withPlace(withPlace(idx, identity, ll, hh), identity, hh, ll);
            pairLl = ll == hh ? pairLl : ll;
            pairHh = ll == hh ? pairHh : hh;
        }
        ll = qMin(ll, pairHh);
        hh = qMax(hh, pairLl);
        _mm256_store_si256(reinterpret_cast<__m256i *>(out), idx);
        idx = withPlace(withPlace(idx, identity, low, out[hh]), identity, hh, low);
        key = gatherBytes(key, idx);
        place = gatherBytes(place, idx);
        const int below = -int(hh <= k), above = -int(hh >= k);
        const int nextLow = low ^ ((low ^ ll) & below);
        high ^= (high ^ (hh - 1)) & above;
        low = nextLow;
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(out), place);
    return out[k];
}

// The ties of many windows at once: the same passes as quickSelectPlace, each
// one arithmetic without branches on the keys and places in two registers, so
// that nothing waits on a branch that goes either way at random, and several
// windows in flight side by side.
#define LV_MEDIAN_TIES __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt")))
#define LV_MEDIAN_TIES_INLINE inline __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt"), always_inline))

// Bytes 0 .. 31 of kFromLane + 32 - t are set from lane t on; of kAtLane + 32 -
// t at lane t alone (t = 0 .. 32).
alignas(64) constexpr uint8_t kFromLane[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
alignas(64) constexpr uint8_t kAtLane[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

LV_MEDIAN_TIES_INLINE __m256i lanesFrom(int t)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kFromLane + 32 - t));
}

// v with lane i set to value.
LV_MEDIAN_TIES_INLINE __m256i withLane(__m256i v, int i, int value)
{
    return _mm256_blendv_epi8(v, _mm256_set1_epi8(char(value)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kAtLane + 32 - i)));
}

LV_MEDIAN_TIES_INLINE int choose(bool c, int a, int b)
{
    return c ? a : b;
}

LV_MEDIAN_TIES_INLINE __m256i laneIndices()
{
    return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                            25, 26, 27, 28, 29, 30, 31);
}

// The sums of the bytes of x from lane 0 up to each lane, and from each lane up to 31.
LV_MEDIAN_TIES_INLINE __m256i sumsUp(__m256i x)
{
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 1));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 2));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 8));
    const __m256i last = _mm256_shuffle_epi8(x, _mm256_set1_epi8(15));
    return _mm256_add_epi8(x, _mm256_permute2x128_si256(last, last, 0x08));
}
LV_MEDIAN_TIES_INLINE __m256i sumsDown(__m256i x)
{
    x = _mm256_add_epi8(x, _mm256_srli_si256(x, 1));
    x = _mm256_add_epi8(x, _mm256_srli_si256(x, 2));
    x = _mm256_add_epi8(x, _mm256_srli_si256(x, 4));
    x = _mm256_add_epi8(x, _mm256_srli_si256(x, 8));
    const __m256i first = _mm256_shuffle_epi8(x, _mm256_setzero_si256());
    return _mm256_add_epi8(x, _mm256_permute2x128_si256(first, first, 0x81));
}

// The rearrangement that reverses the order of the lanes in the set (lanes as the
// bits of set, and as the set bytes of setLanes): each lane of it takes the place
// of its mirror in the set, every other lane its own. The five bits of the places
// found as bit masks, each the lanes' bit in ascending order laid down in the
// set's lanes in descending order.
LV_MEDIAN_TIES_INLINE __m256i reversedWithin(__m256i setLanes, uint32_t set)
{
    const __m256i mirror = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                            10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const uint32_t reversed =
        uint32_t(_mm256_movemask_epi8(_mm256_shuffle_epi8(_mm256_permute4x64_epi64(setLanes, 0x4e), mirror)));
    // Lane 31 - t of the reversed set holds place t; bit b of 31 - t is the
    // complement of bit b of t.
    const uint32_t b0 = _pdep_u32(_pext_u32(0x55555555u, reversed), set);
    const uint32_t b1 = _pdep_u32(_pext_u32(0x33333333u, reversed), set);
    const uint32_t b2 = _pdep_u32(_pext_u32(0x0f0f0f0fu, reversed), set);
    const uint32_t b3 = _pdep_u32(_pext_u32(0x00ff00ffu, reversed), set);
    const uint32_t b4 = _pdep_u32(_pext_u32(0x0000ffffu, reversed), set);
    const __m256i low = _mm256_broadcastsi128_si256(_mm_insert_epi64(
        _mm_cvtsi64_si128(int64_t(uint64_t(b0) | uint64_t(b1) << 32)), int64_t(uint64_t(b2) | uint64_t(b3) << 32), 1));
    const __m256i high = _mm256_set1_epi32(int(b4));
    const __m256i bit = _mm256_set1_epi64x(int64_t(0x8040201008040201ull));
    const __m256i byteOf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    __m256i out = _mm256_andnot_si256(setLanes, laneIndices());
    for (int b = 0; b < 5; ++b) {
        const __m256i bytes =
            _mm256_shuffle_epi8(b < 4 ? low : high, _mm256_add_epi8(byteOf, _mm256_set1_epi8(char(4 * (b & 3)))));
        const __m256i on = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
        out = _mm256_or_si256(out, _mm256_and_si256(on, _mm256_set1_epi8(char(1 << b))));
    }
    return out;
}

// One window of the ties: its keys and places (lanes beyond the part still to
// be ordered are never looked at), the median key in every lane, the part low ..
// high.
struct TieWindow {
    __m256i key, place, median;
    int low, high;
};

// Whether quickSelectPlace stops before the next pass, with the place it returns.
LV_MEDIAN_TIES_INLINE bool tieSettled(const TieWindow &t, int k, int &place)
{
    const __m256i part = _mm256_andnot_si256(lanesFrom(t.high + 1), lanesFrom(t.low));
    const uint32_t equal =
        uint32_t(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(t.key, t.median), part)));
    const bool outside = (t.high <= t.low) | (k < t.low) | (k > t.high);
    const bool single = (equal & (equal - 1)) == 0;
    alignas(32) uint8_t places[32];
    _mm256_store_si256(reinterpret_cast<__m256i *>(places), t.place);
    place = places[choose(!outside & single, int(_tzcnt_u32(equal)) & 31, k)];
    return outside | (t.high == t.low + 1) | single;
}

// One pass of quickSelectPlace over a window it does not stop at: the median of
// three as one rearrangement; then the partition's pairs, the i-th key at least
// the pivot from the left with the i-th at most it from the right while the
// first lies left of the second, found from the counts of both kinds up to each
// lane; the pairs' swaps reverse the order of their lanes; the pivot to the lane
// where the right scan stops.
LV_MEDIAN_TIES_INLINE void tiePass(TieWindow &t, int k)
{
    const int low = t.low, high = t.high;
    alignas(32) uint8_t keys[32];
    _mm256_store_si256(reinterpret_cast<__m256i *>(keys), t.key);
    const int middle = (low + high) >> 1;
    int a = keys[low], b = keys[middle], c = keys[high];
    int sa = low, sb = middle, sc = high;
    orderKeys(b, sb, c, sc);
    orderKeys(a, sa, c, sc);
    orderKeys(b, sb, a, sa);
    __m256i three = withLane(laneIndices(), low, sa);
    three = withLane(three, high, sc);
    three = withLane(three, middle, low + 1);
    three = withLane(three, low + 1, sb);
    const __m256i key = gatherBytes(t.key, three);
    const __m256i pivot = _mm256_set1_epi8(char(a));
    const __m256i atLeast = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(key, pivot), key),
                                             _mm256_andnot_si256(lanesFrom(high + 1), lanesFrom(low + 2)));
    const __m256i atMost = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(key, pivot), key),
                                            _mm256_andnot_si256(lanesFrom(high), lanesFrom(low + 1)));
    // Counts as negative numbers: a lane at least the pivot is the left of a pair
    // when as many lanes at most it lie from there up as such lanes up to there.
    const __m256i fromLeft = sumsUp(atLeast), fromRight = sumsDown(atMost);
    const __m256i left = _mm256_andnot_si256(_mm256_cmpgt_epi8(fromRight, fromLeft), atLeast);
    const __m256i right = _mm256_andnot_si256(_mm256_cmpgt_epi8(fromLeft, fromRight), atMost);
    const __m256i paired = _mm256_or_si256(left, right);
    const uint32_t lefts = uint32_t(_mm256_movemask_epi8(left));
    const uint32_t rights = uint32_t(_mm256_movemask_epi8(right));
    const uint32_t self = lefts & rights;
    // Where the scans stop after the last pair: at the next key of their kind, or
    // at the last pair other than a key swapped with itself, whichever comes first.
    const int nextLeft = int(_tzcnt_u32(uint32_t(_mm256_movemask_epi8(atLeast)) & ~lefts));
    const int nextRight = 31 - int(_lzcnt_u32(uint32_t(_mm256_movemask_epi8(atMost)) & ~rights));
    const int lastLeft = 31 - int(_lzcnt_u32(lefts & ~self));
    const int lastRight = int(_tzcnt_u32(rights & ~self));
    const int hh = choose(nextRight > lastLeft, nextRight, lastLeft);
    const int ll = choose(nextLeft < lastRight, nextLeft, lastRight);
    __m256i moves = reversedWithin(paired, uint32_t(_mm256_movemask_epi8(paired)));
    moves = withLane(moves, low, choose(hh == lastLeft, lastRight, hh));
    moves = withLane(moves, hh, low);
    t.key = gatherBytes(key, moves);
    t.place = gatherBytes(t.place, gatherBytes(three, moves));
    const int nextLow = choose(hh <= k, ll, low);
    t.high = choose(hh >= k, hh - 1, high);
    t.low = nextLow;
}

// The places quickSelectPlace returns for count keys (count < 32) of each of
// the windows, at keys + starts[i] (32 bytes readable there), median key
// medians[i], into places[i] (places[windows] is written too). Windows of
// several lanes in flight: a lane whose window stops takes the next one, the
// passes themselves without a branch.
LV_MEDIAN_TIES void selectTies(const uint8_t *keys, const int *starts, const uint8_t *medians, int windows,
    int count, uint8_t *places)
{
    constexpr int kLanes = 6;
    if (windows <= 0)
        return;
    const int k = (count - 1) / 2;
    TieWindow lane[kLanes];
    int window[kLanes];
    // Lanes past the last window go through its keys again, their places to
    // places[windows].
    int next = 0;
    for (int l = 0; l < kLanes; ++l, ++next) {
        const int i = qMin(next, windows - 1);
        lane[l].key = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys + starts[i]));
        lane[l].median = _mm256_set1_epi8(char(medians[i]));
        lane[l].place = laneIndices();
        lane[l].low = 0;
        lane[l].high = count - 1;
        window[l] = qMin(next, windows);
    }
    int left = windows;
    while (left > 0) {
        for (int l = 0; l < kLanes; ++l) {
            TieWindow &t = lane[l];
            int place;
            if (tieSettled(t, k, place)) {
                places[window[l]] = uint8_t(place);
                left -= int(window[l] < windows);
                const int i = qMin(next, windows - 1);
                t.key = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys + starts[i]));
                t.median = _mm256_set1_epi8(char(medians[i]));
                t.place = laneIndices();
                t.low = 0;
                t.high = count - 1;
                window[l] = qMin(next, windows);
                ++next;
            }
            tiePass(t, k);
        }
    }
}
#endif

// The colour median of one window (columns x0 .. x1, rows y0 .. y1): the window's
// keys gathered column by column, each with its place, through the quick-select;
// the pixel whose key it leaves at the median position. median is the window's
// median key, or -1 when it is not known.
inline uint32_t selectedPixel(const KernelBand::Images &im, const uint8_t *keys, size_t keyStride, int top, int x0,
    int x1, int y0, int y1, int median, uint32_t *places)
{
    const int rowsOf = y1 - y0 + 1;
    const int count = (x1 - x0 + 1) * rowsOf;
    const uint8_t *first = keys + size_t(y0 - top) * keyStride + size_t(x0);
    int slot;
#if defined(__x86_64__)
    if (count < 32 && median >= 0 && KernelShortcuts::avx2()) {
        uint8_t column[32] = {};
        int i = 0;
        for (int xx = 0; xx <= x1 - x0; ++xx) {
            for (int yy = 0; yy < rowsOf; ++yy, ++i)
                column[i] = first[size_t(yy) * keyStride + size_t(xx)];
        }
        slot = quickSelectPlace(column, count, median);
    } else
#endif
#if defined(__SSE2__)
    if (count < 32) {
        uint16_t entry[32] = {};
        int i = 0;
        for (int xx = 0; xx <= x1 - x0; ++xx) {
            for (int yy = 0; yy < rowsOf; ++yy, ++i)
                entry[i] = uint16_t(first[size_t(yy) * keyStride + size_t(xx)] << 8 | i);
        }
        slot = entry[quickSelectSmall(entry, count, median)] & 255;
    } else
#endif
    {
        int i = 0;
        for (int xx = 0; xx <= x1 - x0; ++xx) {
            for (int yy = 0; yy < rowsOf; ++yy, ++i)
                places[i] = uint32_t(first[size_t(yy) * keyStride + size_t(xx)]) << 16 | uint32_t(i);
        }
        slot = int(places[quickSelect(places, count, [](uint32_t s) { return s >> 16; })] & 0xffff);
    }
    return im.srcRow(y0 + slot % rowsOf)[x0 + slot / rowsOf];
}

// Each pixel becomes the source pixel of its window (columns and rows x - w ..
// x - w + n - 1, pixels outside skipped, gathered column by column) whose key the
// quick-select leaves at the median position; keys are computed once per pixel.
// Where the window lies inside the image and the pixels of its median key are
// all alike, that pixel is found without the quick-select.
void colourMedian(FilterThreadWorkerReq *req, const QVariantMap &band, const KernelBand::Images &im, int n,
    FilterThreadWorker *runner)
{
    const int W = im.width;
    const int H = im.height;
    const int w = n / 2;
    const size_t keyStride = size_t(W) + 64;
    // The keys of a block's rows and of the rows its windows reach above and below.
    std::vector<uint8_t> keys(keyStride * size_t(qMax(kMedianBlockRows, kMedianStealRows) + n - 1));
    std::vector<uint32_t> places(size_t(n) * size_t(n));
    // Windows x - w .. x - w + n - 1 inside the image: x = w .. W - n + w, of which
    // the first inner (a multiple of eight) go through the vector rows.
    const int innerFrom = w;
    const int inner = n <= kMaxByteWindow && W >= n ? (W - n + 1) / 8 * 8 : 0;
    std::vector<uint8_t> med(keyStride), ambiguous(keyStride);
    std::vector<const uint8_t *> keyRows(static_cast<size_t>(n));
    std::vector<const uint32_t *> pixelRows(static_cast<size_t>(n));
    [[maybe_unused]] const bool wide = KernelShortcuts::avx512();
#if defined(__x86_64__)
    // The ties of windows of fewer than 32 pixels many at a time, where the
    // processor deposits and extracts bits as fast as it adds.
    const bool batchTies = inner > 0 && n >= 2 && n * n < 32 && KernelShortcuts::avx2() && KernelShortcuts::bitDeposit();
    std::vector<int> tieAt, tieStarts;
    std::vector<uint8_t> tieMedians, tiePlaces, columns;
    int placeRow[32] = {}, placeColumn[32] = {};
    if (batchTies) {
        tieAt.resize(size_t(inner));
        tieStarts.resize(size_t(inner));
        tieMedians.resize(size_t(inner));
        tiePlaces.resize(size_t(inner) + 1);
        columns.resize(size_t(inner + n - 1) * size_t(n) + 32);
        for (int place = 0; place < n * n; ++place) {
            placeRow[place] = place % n;
            placeColumn[place] = place / n;
        }
    }
#endif
    KernelBand::RowBlocks blocks(req, band, H, kMedianBlockRows, kMedianStealRows, runner);
    int first = 0, last = 0;
    while (blocks.next(first, last)) {
        const int top = qMax(0, first - w);
        const int bottom = qMin(H - 1, last - 1 - w + n - 1);
        for (int y = top; y <= bottom; ++y)
            keyRow(im.srcRow(y), W, keys.data() + size_t(y - top) * keyStride);
        auto exact = [&](int x, int y, int median) {
            return selectedPixel(im, keys.data(), keyStride, top, qMax(0, x - w), qMin(W - 1, x - w + n - 1),
                qMax(0, y - w), qMin(H - 1, y - w + n - 1), median, places.data());
        };
        for (int y = first; y < last; ++y) {
            uint32_t *dst = im.dstRow(y);
            const bool innerRow = inner > 0 && y - w >= 0 && y - w + n - 1 < H;
            if (innerRow) {
                for (int dy = 0; dy < n; ++dy) {
                    keyRows[size_t(dy)] = keys.data() + size_t(y - w + dy - top) * keyStride;
                    pixelRows[size_t(dy)] = im.srcRow(y - w + dy);
                }
                medianKeyRow(keyRows.data(), n, inner, med.data());
                int picked = 0;
#if defined(__x86_64__)
            if (wide) {
                picked = inner / 16 * 16;
                pickRowWide(pixelRows.data(), keyRows.data(), n, picked, med.data(), dst + innerFrom, ambiguous.data());
            }
#endif
            if (picked < inner) {
                for (int dy = 0; dy < n; ++dy)
                    pixelRows[size_t(dy)] += picked;
                for (int dy = 0; dy < n; ++dy)
                    keyRows[size_t(dy)] += picked;
                pickRow(pixelRows.data(), keyRows.data(), n, inner - picked, med.data() + picked,
                    dst + innerFrom + picked, ambiguous.data() + picked);
            }
#if defined(__x86_64__)
                if (batchTies) {
                    // The ambiguous windows listed without a branch per window, their
                    // keys read from the row's columns (the window at column at holds
                    // the n keys of each of its columns in turn).
                    int ties = 0;
                    for (int i = 0; i < inner; ++i) {
                        tieAt[size_t(ties)] = i;
                        tieStarts[size_t(ties)] = i * n;
                        tieMedians[size_t(ties)] = med[size_t(i)];
                        ties += ambiguous[size_t(i)];
                    }
                    for (int c = 0; c < inner + n - 1; ++c) {
                        for (int dy = 0; dy < n; ++dy)
                            columns[size_t(c * n + dy)] = keys[size_t(y - w + dy - top) * keyStride + size_t(c)];
                    }
                    selectTies(columns.data(), tieStarts.data(), tieMedians.data(), ties, n * n, tiePlaces.data());
                    for (int i = 0; i < ties; ++i) {
                        const int at = tieAt[size_t(i)], place = tiePlaces[size_t(i)];
                        dst[innerFrom + at] = im.srcRow(y - w + placeRow[place])[at + placeColumn[place]];
                    }
                } else
#endif
                {
                    // The ambiguous windows eight flags at a time (each 0 or 1), one
                    // bit per window: a branch per window would go either way at random.
                    for (int i = 0; i < inner; i += 8) {
                        uint64_t flags;
                        std::memcpy(&flags, ambiguous.data() + i, sizeof flags);
                        for (; flags != 0; flags &= flags - 1) {
                            const int at = i + __builtin_ctzll(flags) / 8;
                            dst[innerFrom + at] = exact(innerFrom + at, y, med[size_t(at)]);
                        }
                    }
                }
            }
            for (int x = 0; x < W; ++x) {
                if (innerRow && x == innerFrom)
                    x += inner;
                if (x < W)
                    dst[x] = exact(x, y, -1);
            }
        }
    }
}

void kernelMedianBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int n = windowOf(band);
    if (band.value(QStringLiteral("isgray")).toInt() != 0)
        greyMedian(req, band, im, n / 2, n - 1 - n / 2, runner);
    else
        colourMedian(req, band, im, n, runner);
}

// The whole image through "median3": each piece comes with n / 2 rows above and
// below it where the image has them.
bool medianGray3Gpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int W = im.width;
    const int H = im.height;
    const int h = windowOf(band) / 2;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("median.cl"), W, H, 4) || !dispatch.CreateKernel("median3", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    dispatch.SetDefMargin(h, h);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(h);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

// The grey median of the window x - h .. x + h (h = n / 2) on both axes, clipped.
void kernelMedianBlurGray3(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return medianGray3Gpu(req, band, runner); });
        return;
    }
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int h = windowOf(band) / 2;
    greyMedian(req, band, im, h, h, runner);
}

} // namespace

int medianOfInts(int *values, int count)
{
    if (!values || count < 1)
        return 0;
    return values[quickSelect(values, count, [](int v) { return v; })];
}

LV_FILTER_KERNEL("MedianBlur", kernelMedianBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 3, 1, kMaxWindow)
        .addInt(QStringLiteral("isgray"), 0, 0, 1));

LV_FILTER_KERNEL("MedianBlurGray3", kernelMedianBlurGray3, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 3, 1, kMaxWindow));

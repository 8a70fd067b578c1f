#include "KernelTentShort.h"
#include "KernelShortcuts.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include "KernelTapsAvx2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#define LV_SHORT_TENT 1
#else
#define LV_SHORT_TENT 0
#endif

namespace KernelLines {

#if LV_SHORT_TENT

namespace {

using namespace KernelTaps;

// How the sums of a tent become its results.
struct Rounding
{
    // A whole radius (f = 0): D = (r + 1)^2 is an integer and the result, S / D
    // rounded half up in single precision, is (S + floor(D / 2)) / D in integers
    // (a quotient within 1 / (2D) of a half is never rounded across it while
    // D < 2^15). The division is a 16-bit multiply-high by magic and a shift,
    // exact for every S up to 255 * D.
    bool whole = false;
    uint16_t half = 0;
    uint16_t magic = 0;
    int shift = 0;
    // Otherwise tentResults' single-precision arithmetic.
    float f = 0;
    float D = 0;
    float invD16 = 0; // the rounded reciprocal of D times 65536

    explicit Rounding(const Tent &tent) : f(tent.f), D(tent.D), invD16((1.0f / tent.D) * 65536.0f)
    {
        if (tent.f != 0.0f)
            return;
        const uint64_t d = uint64_t(tent.r + 1) * uint64_t(tent.r + 1);
        const uint64_t top = 255 * d + d / 2;
        // The largest shift whose magic fits 16 bits is the most precise; it
        // divides exactly when top times the magic's excess stays below 2^(16 + s).
        for (int s = 16; s >= 0; --s) {
            const uint64_t unit = uint64_t(1) << (16 + s);
            const uint64_t m = (unit + d - 1) / d;
            if (m > 65535)
                continue;
            if (top * (m * d - unit) < unit) {
                whole = true;
                half = uint16_t(d / 2);
                magic = uint16_t(m);
                shift = s;
            }
            return;
        }
    }
};

// The sums of eight pixels: blue and red (the even bytes) in sE and wE, green and
// alpha (the odd bytes) in sO and wO, one channel per 16-bit lane. Above
// kShortTentInner the weighted sums pass 2^16 and the lanes hold them modulo 2^16;
// iE and iO then hold those of the tent of radius kShortTentInner about the same
// centre, which stay below it, as does the difference of the two.
struct Sums
{
    __m256i sE, sO; // weighted: r + 1 - |i| at tap i
    __m256i wE, wO; // plain
    __m256i iE, iO; // weighted, the inner tent's (split sums only)
};

// How far (in 2^-16) the scaled product may lie from the quotient before the
// lanes are divided: it lies within 4.
constexpr int kNear = 16;

// num = float(S) - float(W) * f, in tentResults' order.
LV_AVX2_INLINE __m256 numerator(const Rounding &k, __m256i s, __m256i w)
{
    return _mm256_sub_ps(_mm256_cvtepi32_ps(s), _mm256_mul_ps(_mm256_cvtepi32_ps(w), _mm256_set1_ps(k.f)));
}

// num / D rounded half up, from the product with the reciprocal scaled by 2^16;
// near gains the lanes whose product lies within kNear of a half.
LV_AVX2_INLINE __m256i roundScaled(const Rounding &k, __m256 num, __m256i &near)
{
    const __m256i z = _mm256_cvttps_epi32(_mm256_mul_ps(num, _mm256_set1_ps(k.invD16)));
    const __m256i up = _mm256_add_epi32(z, _mm256_set1_epi32(32768 + kNear));
    const __m256i fraction = _mm256_and_si256(up, _mm256_set1_epi32(0xffff));
    near = _mm256_or_si256(near, _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * kNear), fraction));
    return _mm256_srli_epi32(up, 16);
}

// num / D divided and rounded half up, as tentResults' lanes near a half are.
LV_AVX2_INLINE __m256i roundDivided(const Rounding &k, __m256 num)
{
    const __m256 v = _mm256_div_ps(num, _mm256_set1_ps(k.D));
    const __m256i i = _mm256_cvttps_epi32(v);
    const __m256 fraction = _mm256_sub_ps(v, _mm256_cvtepi32_ps(i));
    // The comparison's all-ones lanes are -1: subtracting adds one.
    return _mm256_sub_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(fraction, _mm256_set1_ps(0.5f), _CMP_GE_OQ)));
}

// The rounded results of the sums, in the sums' 16-bit lanes (each 0 .. 255).
// With Split the weighted sums are the inner ones plus their difference.
template <bool Whole, bool Split>
LV_AVX2_INLINE void roundSums(const Rounding &k, const Sums &s, __m256i &e, __m256i &o)
{
    if (Whole) {
        const __m256i half = _mm256_set1_epi16(short(k.half));
        const __m256i magic = _mm256_set1_epi16(short(k.magic));
        const __m128i shift = _mm_cvtsi32_si128(k.shift);
        e = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(s.sE, half), magic), shift);
        o = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(s.sO, half), magic), shift);
        return;
    }
    const __m256i word = _mm256_set1_epi32(0xffff);
    auto low = [word](__m256i v) LV_AVX2 { return _mm256_and_si256(v, word); };
    auto high = [](__m256i v) LV_AVX2 { return _mm256_srli_epi32(v, 16); };
    __m256i sumB = low(s.sE), sumR = high(s.sE), sumG = low(s.sO), sumA = high(s.sO);
    if (Split) {
        const __m256i outerE = _mm256_sub_epi16(s.sE, s.iE), outerO = _mm256_sub_epi16(s.sO, s.iO);
        sumB = _mm256_add_epi32(low(s.iE), low(outerE));
        sumR = _mm256_add_epi32(high(s.iE), high(outerE));
        sumG = _mm256_add_epi32(low(s.iO), low(outerO));
        sumA = _mm256_add_epi32(high(s.iO), high(outerO));
    }
    const __m256 numB = numerator(k, sumB, low(s.wE));
    const __m256 numR = numerator(k, sumR, high(s.wE));
    const __m256 numG = numerator(k, sumG, low(s.wO));
    const __m256 numA = numerator(k, sumA, high(s.wO));
    __m256i near = _mm256_setzero_si256();
    __m256i b = roundScaled(k, numB, near);
    __m256i r = roundScaled(k, numR, near);
    __m256i g = roundScaled(k, numG, near);
    __m256i a = roundScaled(k, numA, near);
    if (!_mm256_testz_si256(near, near)) {
        b = roundDivided(k, numB);
        r = roundDivided(k, numR);
        g = roundDivided(k, numG);
        a = roundDivided(k, numA);
    }
    e = _mm256_or_si256(b, _mm256_slli_epi32(r, 16));
    o = _mm256_or_si256(g, _mm256_slli_epi32(a, 16));
}

// How many rows ahead the row pass asks for a row's source segment.
constexpr int kTentAheadRows = 2;

// out[0] = 0 and out[j + 1] = in[0] + .. + in[j] for j < count (a multiple of
// eight), in 16-bit lanes modulo 2^16.
LV_AVX2_INLINE void prefixWords(const uint32_t *in, uint32_t *out, size_t count)
{
    __m256i carry = _mm256_setzero_si256();
    out[0] = 0;
    for (size_t j = 0; j < count; j += kBlock32) {
        __m256i x = load32(reinterpret_cast<const uint8_t *>(in + j));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
        const __m256i lowLast = _mm256_shuffle_epi32(x, 0xff);
        x = _mm256_add_epi16(x, _mm256_permute2x128_si256(lowLast, lowLast, 0x08));
        x = _mm256_add_epi16(x, carry);
        store32(reinterpret_cast<uint8_t *>(out + j + 1), x);
        carry = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
    }
}

// The row pass of one strip: the row's pixels from first - r on (edge pixels
// repeated, as filterSegment lays them out) and their sums from two running
// prefixes: with P1 the prefix of the segment and P2 that of P1, the result at
// segment word x (taps x .. x + 2r) has W = P1[x + 2r + 1] - P1[x] and
// S = P2[x + 2r + 2] - 2 P2[x + r + 1] + P2[x] (modulo 2^16; both stay below it for
// r <= 15), and the inner tent of radius J about the same centre
// P2[x + r + J + 2] - 2 P2[x + r + 1] + P2[x + r - J]. The results go split into
// toEven and toOdd.
struct RowPrefixes
{
    std::vector<uint32_t> segmentEven, segmentOdd, p1Even, p1Odd, p2Even, p2Odd;
    explicit RowPrefixes(size_t words)
        : segmentEven(words), segmentOdd(words), p1Even(words + 1), p1Odd(words + 1), p2Even(words + 1),
          p2Odd(words + 1)
    {
    }
};

template <bool Whole, bool Split>
LV_AVX2_INLINE void filterRowByPrefixes(const uint32_t *in, int n, int first, int width, int r, const Rounding &k,
                                        RowPrefixes &b, uint32_t *toEven, uint32_t *toOdd)
{
    constexpr int J = kShortTentInner;
    const int from = first - r;
    const int lo = std::max(from, 0);
    const int hi = std::min(first + width + r, n);
    const int lead = lo - from;
    const int chunks = (width + kBlock32 - 1) / kBlock32 * kBlock32;
    const int read = chunks + 2 * r;
    uint32_t *segmentEven = b.segmentEven.data();
    uint32_t *segmentOdd = b.segmentOdd.data();
    std::fill_n(segmentEven, lead, evenWord(in[0]));
    std::fill_n(segmentOdd, lead, oddWord(in[0]));
    splitPixels(in + lo, hi - lo, segmentEven + lead, segmentOdd + lead);
    std::fill(segmentEven + lead + (hi - lo), segmentEven + read, evenWord(in[n - 1]));
    std::fill(segmentOdd + lead + (hi - lo), segmentOdd + read, oddWord(in[n - 1]));
    // P2 is read up to word read + 1: both prefixes run over whole groups past it.
    const size_t count = size_t(read + 2 + kBlock32 - 1) / kBlock32 * kBlock32;
    prefixWords(segmentEven, b.p1Even.data(), count);
    prefixWords(segmentOdd, b.p1Odd.data(), count);
    prefixWords(b.p1Even.data(), b.p2Even.data(), count);
    prefixWords(b.p1Odd.data(), b.p2Odd.data(), count);
    auto word = [](const std::vector<uint32_t> &v, int at) LV_AVX2 {
        return load32(reinterpret_cast<const uint8_t *>(v.data() + at));
    };
    for (int x = 0; x < chunks; x += kBlock32) {
        Sums sums;
        sums.wE = _mm256_sub_epi16(word(b.p1Even, x + 2 * r + 1), word(b.p1Even, x));
        sums.wO = _mm256_sub_epi16(word(b.p1Odd, x + 2 * r + 1), word(b.p1Odd, x));
        const __m256i middleE = word(b.p2Even, x + r + 1), middleO = word(b.p2Odd, x + r + 1);
        sums.sE = _mm256_sub_epi16(_mm256_add_epi16(word(b.p2Even, x + 2 * r + 2), word(b.p2Even, x)),
                                   _mm256_add_epi16(middleE, middleE));
        sums.sO = _mm256_sub_epi16(_mm256_add_epi16(word(b.p2Odd, x + 2 * r + 2), word(b.p2Odd, x)),
                                   _mm256_add_epi16(middleO, middleO));
        if (Split) {
            sums.iE = _mm256_sub_epi16(_mm256_add_epi16(word(b.p2Even, x + r + J + 2), word(b.p2Even, x + r - J)),
                                       _mm256_add_epi16(middleE, middleE));
            sums.iO = _mm256_sub_epi16(_mm256_add_epi16(word(b.p2Odd, x + r + J + 2), word(b.p2Odd, x + r - J)),
                                       _mm256_add_epi16(middleO, middleO));
        }
        __m256i e, o;
        roundSums<Whole, Split>(k, sums, e, o);
        const __m256i px = clampedPixels(e, o);
        store32(reinterpret_cast<uint8_t *>(toEven + x), evenBytes(px));
        store32(reinterpret_cast<uint8_t *>(toOdd + x), oddBytes(px));
    }
}

// Both passes over the band's rows at once, in strips of columns, as bandByTaps
// runs them, but down the columns the sums of each window are carried from row to
// row instead of summed anew. With q_j the filtered row j (clamped to the image),
// the weighted sum S, the plain sum W, P = q_(t+1) + .. + q_(t+r+1) and
// M = q_(t-r) + .. + q_t of row t give those of row t + 1 as
//     S += P - M,  P += q_(t+r+2) - q_(t+1),  M += q_(t+1) - q_(t-r),
//     W += q_(t+r+1) - q_(t-r),
// in 16-bit lanes modulo 2^16: S and W themselves stay below 2^16, so they are
// the sums themselves. With Split (r above kShortTentInner) S only modulo 2^16,
// and the inner tent's S, P and M of radius J = kShortTentInner are carried as
// well, by the same steps with J for r; they stay below 2^16. The ring holds the
// 2r + 3 rows t - r - 1 .. t + r + 1.
template <bool Whole, bool Sharpened, bool Split>
LV_AVX2 void band(const Pass32 &p, int height, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    constexpr int J = kShortTentInner;
    const Rounding k(tent);
    const SharpenLanes lanes = sharpenLanes(sh);
    const int r = tent.r;
    const int n = p.n;
    const int rows = p.last - p.first;
    if (rows <= 0 || n <= 0 || height <= 0)
        return;
    const int ringRows = std::min(2 * r + 3, height);
    const int stripWords = std::min(stripWidth(ringRows), (n + kBlock32 - 1) / kBlock32 * kBlock32);
    const int strips = (n + stripWords - 1) / stripWords;
    const size_t stride = size_t(stripWords); // words per ring row
    std::vector<uint32_t> even(size_t(ringRows) * stride), odd(size_t(ringRows) * stride);
    RowPrefixes prefixes(size_t(stripWords) + size_t(2 * r + 3 * kBlock32));
    // The carried sums of the strip's columns: S, W, P and M, even and odd words,
    // then with Split the inner S, P and M.
    constexpr int planes = Split ? 14 : 8;
    std::vector<uint32_t> carried(planes * stride);
    uint8_t *const sums = reinterpret_cast<uint8_t *>(carried.data());
    const size_t plane = stride * sizeof(uint32_t);
    uint32_t tailSource[kBlock32] = {};
    // A large result goes around the caches: each of its pixels is written once
    // and none is read here again.
    const bool stream = KernelSimd::streamsResult(n, height);
    KernelLines::ColumnProgress progress(runner, rows, rows * strips);
    for (int strip = 0; strip < strips; ++strip) {
        const int first = strip * stripWords;
        const int width = std::min(stripWords, n - first);
        const size_t blocks = size_t(width / kBlock32) * kBlock32 * sizeof(uint32_t);
        const size_t rest = size_t(width) * sizeof(uint32_t) - blocks;
        const size_t chunkBytes = size_t((width + kBlock32 - 1) / kBlock32) * kBlock32 * sizeof(uint32_t);
        int entered = std::max(p.first - r, 0); // the next row to filter into the ring
        auto enterTo = [&](int last) LV_AVX2 {
            last = std::min(last, height - 1);
            for (; entered <= last; ++entered) {
                // The source segment of a row further down is asked for ahead:
                // rows of a strip are far apart, past what the processor
                // fetches ahead by itself.
                if (entered + kTentAheadRows < height) {
                    const uint32_t *ahead = p.in.at(entered + kTentAheadRows, 0);
                    const int from = std::max(first - r, 0), to = std::min(first + width + r, n);
                    for (int x = from; x < to; x += 16)
                        __builtin_prefetch(ahead + x);
                    __builtin_prefetch(ahead + to - 1);
                }
                const size_t slot = size_t(entered % ringRows) * stride;
                filterRowByPrefixes<Whole, Split>(p.in.at(entered, 0), n, first, width, r, k, prefixes,
                                                  even.data() + slot, odd.data() + slot);
            }
        };
        auto ringEven = [&](int j) LV_AVX2 {
            return reinterpret_cast<const uint8_t *>(even.data() + size_t(std::clamp(j, 0, height - 1) % ringRows) * stride);
        };
        auto ringOdd = [&](int j) LV_AVX2 {
            return reinterpret_cast<const uint8_t *>(odd.data() + size_t(std::clamp(j, 0, height - 1) % ringRows) * stride);
        };
        // The sums of the band's first row, tap by tap.
        const int t0 = p.first;
        enterTo(t0 + r + 1);
        for (size_t x = 0; x < chunkBytes; x += 32) {
            __m256i s[2] = {}, w[2] = {}, plus[2] = {}, minus[2] = {};
            __m256i innerS[2] = {}, innerPlus[2] = {}, innerMinus[2] = {};
            for (int i = -r; i <= r + 1; ++i) {
                const __m256i q[2] = {load32(ringEven(t0 + i) + x), load32(ringOdd(t0 + i) + x)};
                for (int c = 0; c < 2; ++c) {
                    if (i <= r) {
                        const __m256i weight = _mm256_set1_epi16(short(r + 1 - std::abs(i)));
                        s[c] = _mm256_add_epi16(s[c], _mm256_mullo_epi16(q[c], weight));
                        w[c] = _mm256_add_epi16(w[c], q[c]);
                    }
                    if (i >= 1)
                        plus[c] = _mm256_add_epi16(plus[c], q[c]);
                    else
                        minus[c] = _mm256_add_epi16(minus[c], q[c]);
                    if (Split && i >= -J && i <= J + 1) {
                        if (i <= J) {
                            const __m256i weight = _mm256_set1_epi16(short(J + 1 - std::abs(i)));
                            innerS[c] = _mm256_add_epi16(innerS[c], _mm256_mullo_epi16(q[c], weight));
                        }
                        if (i >= 1)
                            innerPlus[c] = _mm256_add_epi16(innerPlus[c], q[c]);
                        else
                            innerMinus[c] = _mm256_add_epi16(innerMinus[c], q[c]);
                    }
                }
            }
            for (int c = 0; c < 2; ++c) {
                store32(sums + c * plane + x, s[c]);
                store32(sums + (2 + c) * plane + x, w[c]);
                store32(sums + (4 + c) * plane + x, plus[c]);
                store32(sums + (6 + c) * plane + x, minus[c]);
                if (Split) {
                    store32(sums + (8 + c) * plane + x, innerS[c]);
                    store32(sums + (10 + c) * plane + x, innerPlus[c]);
                    store32(sums + (12 + c) * plane + x, innerMinus[c]);
                }
            }
        }
        for (int t = p.first; t < p.last; ++t) {
            enterTo(t + r + 2);
            const uint8_t *nextEven = ringEven(t + 1), *nextOdd = ringOdd(t + 1);
            const uint8_t *inEven = ringEven(t + r + 1), *inOdd = ringOdd(t + r + 1);
            const uint8_t *aheadEven = ringEven(t + r + 2), *aheadOdd = ringOdd(t + r + 2);
            const uint8_t *outEven = ringEven(t - r), *outOdd = ringOdd(t - r);
            // The inner tent's rows entering and leaving (with Split).
            const uint8_t *innerAheadEven = ringEven(t + J + 2), *innerAheadOdd = ringOdd(t + J + 2);
            const uint8_t *innerOutEven = ringEven(t - J), *innerOutOdd = ringOdd(t - J);
            const auto *src = reinterpret_cast<const uint8_t *>(p.source.at(t, first));
            auto *out = reinterpret_cast<uint8_t *>(p.out.at(t, first));
            auto chunk = [&](size_t x, const uint8_t *source) LV_AVX2 {
                uint8_t *const at = sums + x;
                Sums now{load32(at), load32(at + plane), load32(at + 2 * plane), load32(at + 3 * plane), {}, {}};
                if (Split) {
                    now.iE = load32(at + 8 * plane);
                    now.iO = load32(at + 9 * plane);
                }
                __m256i e, o;
                roundSums<Whole, Split>(k, now, e, o);
                const __m256i px = Sharpened ? sharpenedPixels(lanes, true, e, o, source) : clampedPixels(e, o);
                const __m256i plusE = load32(at + 4 * plane), plusO = load32(at + 5 * plane);
                const __m256i minusE = load32(at + 6 * plane), minusO = load32(at + 7 * plane);
                const __m256i qE = load32(nextEven + x), qO = load32(nextOdd + x);
                const __m256i goneE = load32(outEven + x), goneO = load32(outOdd + x);
                store32(at, _mm256_add_epi16(now.sE, _mm256_sub_epi16(plusE, minusE)));
                store32(at + plane, _mm256_add_epi16(now.sO, _mm256_sub_epi16(plusO, minusO)));
                store32(at + 2 * plane, _mm256_add_epi16(now.wE, _mm256_sub_epi16(load32(inEven + x), goneE)));
                store32(at + 3 * plane, _mm256_add_epi16(now.wO, _mm256_sub_epi16(load32(inOdd + x), goneO)));
                store32(at + 4 * plane, _mm256_add_epi16(plusE, _mm256_sub_epi16(load32(aheadEven + x), qE)));
                store32(at + 5 * plane, _mm256_add_epi16(plusO, _mm256_sub_epi16(load32(aheadOdd + x), qO)));
                store32(at + 6 * plane, _mm256_add_epi16(minusE, _mm256_sub_epi16(qE, goneE)));
                store32(at + 7 * plane, _mm256_add_epi16(minusO, _mm256_sub_epi16(qO, goneO)));
                if (Split) {
                    const __m256i innerPlusE = load32(at + 10 * plane), innerPlusO = load32(at + 11 * plane);
                    const __m256i innerMinusE = load32(at + 12 * plane), innerMinusO = load32(at + 13 * plane);
                    store32(at + 8 * plane, _mm256_add_epi16(now.iE, _mm256_sub_epi16(innerPlusE, innerMinusE)));
                    store32(at + 9 * plane, _mm256_add_epi16(now.iO, _mm256_sub_epi16(innerPlusO, innerMinusO)));
                    store32(at + 10 * plane,
                            _mm256_add_epi16(innerPlusE, _mm256_sub_epi16(load32(innerAheadEven + x), qE)));
                    store32(at + 11 * plane,
                            _mm256_add_epi16(innerPlusO, _mm256_sub_epi16(load32(innerAheadOdd + x), qO)));
                    store32(at + 12 * plane,
                            _mm256_add_epi16(innerMinusE, _mm256_sub_epi16(qE, load32(innerOutEven + x))));
                    store32(at + 13 * plane,
                            _mm256_add_epi16(innerMinusO, _mm256_sub_epi16(qO, load32(innerOutOdd + x))));
                }
                return px;
            };
            if (stream && (reinterpret_cast<uintptr_t>(out) & 31) == 0) {
                for (size_t x = 0; x < blocks; x += 32)
                    _mm256_stream_si256(reinterpret_cast<__m256i *>(out + x), chunk(x, src + x));
            } else {
                for (size_t x = 0; x < blocks; x += 32)
                    store32(out + x, chunk(x, src + x));
            }
            if (rest) {
                std::memcpy(tailSource, src + blocks, rest);
                const __m256i px = chunk(blocks, reinterpret_cast<const uint8_t *>(tailSource));
                std::memcpy(out + blocks, &px, rest);
            }
            if (!progress.rowDone(strip * rows + (t - p.first))) {
                KernelSimd::endStream(stream);
                return;
            }
        }
    }
    KernelSimd::endStream(stream);
}

} // namespace

bool shortTentServes(const Tent &tent)
{
    return tent.r <= kShortTentRadius && KernelShortcuts::avx2();
}

void shortTentBand(const Pass32 &p, int height, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    // Split sums round in single precision: their whole radii too, as
    // tentResults rounds them.
    if (tent.r > kShortTentInner) {
        if (sh.on)
            band<false, true, true>(p, height, tent, sh, runner);
        else
            band<false, false, true>(p, height, tent, sh, runner);
        return;
    }
    const bool whole = Rounding(tent).whole;
    if (whole && sh.on)
        band<true, true, false>(p, height, tent, sh, runner);
    else if (whole)
        band<true, false, false>(p, height, tent, sh, runner);
    else if (sh.on)
        band<false, true, false>(p, height, tent, sh, runner);
    else
        band<false, false, false>(p, height, tent, sh, runner);
}

#else

bool shortTentServes(const Tent &)
{
    return false;
}

void shortTentBand(const Pass32 &, int, const Tent &, const Sharpen &, FilterThreadWorker *)
{
}

#endif

} // namespace KernelLines

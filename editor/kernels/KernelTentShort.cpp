#include "KernelTentShort.h"
#include "KernelShortcuts.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include "KernelTapsAvx2.h"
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
// alpha (the odd bytes) in sO and wO, one channel per 16-bit lane.
struct Sums
{
    __m256i sE, sO; // weighted: r + 1 - |i| at tap i
    __m256i wE, wO; // plain
};

// The sums at byte offset at of taps 0 .. 2r (tap r the centre). Boxes grow from
// the centre, B_k = B_(k-1) + p[-k] + p[k], and S is B_0 + ... + B_r, so p[+-k]
// counts r + 1 - k times; W is B_r. Every sum stays below 2^16 for r <= 15.
LV_AVX2_INLINE Sums tapSums(const Taps &taps, size_t at, int r)
{
    __m256i bE = load32(taps.even[r] + at);
    __m256i bO = load32(taps.odd[r] + at);
    __m256i sE = bE;
    __m256i sO = bO;
    for (int i = 1; i <= r; ++i) {
        bE = _mm256_add_epi16(bE, _mm256_add_epi16(load32(taps.even[r - i] + at), load32(taps.even[r + i] + at)));
        bO = _mm256_add_epi16(bO, _mm256_add_epi16(load32(taps.odd[r - i] + at), load32(taps.odd[r + i] + at)));
        sE = _mm256_add_epi16(sE, bE);
        sO = _mm256_add_epi16(sO, bO);
    }
    return {sE, sO, bE, bO};
}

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
template <bool Whole>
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
    const __m256 numB = numerator(k, _mm256_and_si256(s.sE, word), _mm256_and_si256(s.wE, word));
    const __m256 numR = numerator(k, _mm256_srli_epi32(s.sE, 16), _mm256_srli_epi32(s.wE, 16));
    const __m256 numG = numerator(k, _mm256_and_si256(s.sO, word), _mm256_and_si256(s.wO, word));
    const __m256 numA = numerator(k, _mm256_srli_epi32(s.sO, 16), _mm256_srli_epi32(s.wO, 16));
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

// Eight result pixels of a tent of radius r: clamped, or with Sharpened the
// unsharp mask of all four channels of the source.
template <bool Whole, bool Sharpened>
struct TentChunk
{
    Rounding k;
    int r;
    SharpenLanes sh;

    LV_AVX2_INLINE __m256i operator()(const Taps &taps, size_t at, const uint8_t *src) const
    {
        __m256i even, odd;
        roundSums<Whole>(k, tapSums(taps, at, r), even, odd);
        return Sharpened ? sharpenedPixels(sh, true, even, odd, src) : clampedPixels(even, odd);
    }
};

template <bool Whole, bool Sharpened>
LV_AVX2 void band(const Pass32 &p, int height, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    const Rounding k(tent);
    const TentChunk<Whole, false> alongRow{k, tent.r, {}};
    const TentChunk<Whole, Sharpened> down{k, tent.r, sharpenLanes(sh)};
    bandByTaps(p, height, tent.r, alongRow, down, runner, true);
}

} // namespace

bool shortTentServes(const Tent &tent)
{
    return tent.r <= kShortTentRadius && KernelShortcuts::avx2();
}

void shortTentBand(const Pass32 &p, int height, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    const bool whole = Rounding(tent).whole;
    if (whole && sh.on)
        band<true, true>(p, height, tent, sh, runner);
    else if (whole)
        band<true, false>(p, height, tent, sh, runner);
    else if (sh.on)
        band<false, true>(p, height, tent, sh, runner);
    else
        band<false, false>(p, height, tent, sh, runner);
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

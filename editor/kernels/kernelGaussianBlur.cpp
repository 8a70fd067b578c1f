#include "FilterKernelRegistry.h"
#include "KernelPass32.h"
#include "KernelShortcuts.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include "KernelTapsAvx2.h"
#define LV_GAUSS_AVX2 1
#else
#define LV_GAUSS_AVX2 0
#endif

using namespace KernelLines;

namespace {

constexpr float kMaxGaussianRadius = 16384.0f;
// The longest reach summed directly from split rows on AVX2 (gaussianPassAvx2);
// longer ones walk blocks of eight lines, whose window stays in the nearer cache.
constexpr int kTapsReach = 64;

// Integer taps t(k), k = -r..r, of a Gaussian with sigma = rho / 3, scaled to
// 1024 and truncated (their sum may fall short of 1024).
struct GaussTaps
{
    int r = 0;
    int reach = 0; // the largest k whose tap is not 0
    std::vector<int32_t> taps; // taps[k + r]

    explicit GaussTaps(float rho)
    {
        rho = std::min(rho, kMaxGaussianRadius);
        r = int(std::ceil(rho));
        const float sigma = rho / 3.0f;
        const double s = sigma;
        const float a = float(1.0 / (2.0 * s * s));
        const float q = float(1.0 / (s * 2.5066282746310002));
        std::vector<float> g(size_t(2 * r + 1));
        float sum = 0.0f;
        for (int k = -r; k <= r; ++k) {
            const float e = -(float(k * k) * a);
            g[size_t(k + r)] = float(std::exp(double(e)) * double(q));
            sum += g[size_t(k + r)];
        }
        taps.assign(size_t(2 * r + 1), 0);
        if (!std::isfinite(sum) || !(sum > 0.0f)) {
            // Only a radius too small for single precision (below about 1e-19)
            // gets here: the limit of the Gaussian, the pixel itself.
            taps[size_t(r)] = 1024;
        } else {
            for (int i = 0; i < 2 * r + 1; ++i) {
                const float t = (g[size_t(i)] / sum) * 1024.0f;
                taps[size_t(i)] = t >= 0.0f && t <= 1024.0f ? int32_t(t) : 0;
            }
        }
        for (int k = 1; k <= r; ++k) {
            if (taps[size_t(r + k)] != 0)
                reach = k;
        }
    }
};

// The sums of one step for all kLanes32 lanes: centre[k] * t(0) plus, for
// j = 1..reach, (centre[k + j steps] + centre[k - j steps]) * t(j), shifted
// down by 10 bits. Every product and partial sum is an integer below 2^24 (taps
// sum to at most 1024, pixels to 255), so single precision is exact.
LV_KERNEL_INLINE void gaussianSums(const uint8_t *centre, int reach, const int32_t *taps, int32_t *res)
{
    float acc[kLanes32];
    const float t0 = float(taps[0]);
    for (int k = 0; k < kLanes32; ++k)
        acc[k] = t0 * float(centre[k]);
    for (int j = 1; j <= reach; ++j) {
        const float tj = float(taps[j]);
        const uint8_t *after = centre + size_t(j) * kLanes32;
        const uint8_t *before = centre - size_t(j) * kLanes32;
        for (int k = 0; k < kLanes32; ++k)
            acc[k] += tj * float(int32_t(after[k]) + int32_t(before[k]));
    }
    for (int k = 0; k < kLanes32; ++k)
        res[k] = int32_t(acc[k]) >> 10;
}

#if LV_GAUSS_AVX2
using namespace KernelTaps;

// Eight result pixels from the taps at byte offset at. The taps pair up, (0, 1),
// (2, 3) ...: the pair sums p[j] + p[-j] of two taps (at most 510, the centre
// taken once) are interleaved per 16-bit lane, so that one multiply-add takes
// both; every sum stays below 2^18. Pass 2 with Sharpened sharpens the colours.
template <bool Sharpened>
struct GaussChunk
{
    const int32_t *pairs; // (t(j + 1) << 16) | t(j) for j = 0, 2, 4 ...
    int reach;
    SharpenLanes sh;

    // Pair sums of tap j (the centre for j = 0) in even and odd bytes.
    LV_AVX2_INLINE void term(const Taps &taps, size_t at, int j, __m256i &even, __m256i &odd) const
    {
        even = load32(taps.even[reach + j] + at);
        odd = load32(taps.odd[reach + j] + at);
        if (j != 0) {
            even = _mm256_add_epi16(even, load32(taps.even[reach - j] + at));
            odd = _mm256_add_epi16(odd, load32(taps.odd[reach - j] + at));
        }
    }

    LV_AVX2_INLINE __m256i operator()(const Taps &taps, size_t at, const uint8_t *src) const
    {
        __m256i accE0 = _mm256_setzero_si256(), accE1 = accE0, accO0 = accE0, accO1 = accE0;
        for (int j = 0; j <= reach; j += 2) {
            __m256i aE, aO, bE, bO;
            term(taps, at, j, aE, aO);
            if (j + 1 <= reach) {
                term(taps, at, j + 1, bE, bO);
            } else {
                bE = _mm256_setzero_si256();
                bO = bE;
            }
            const __m256i w = _mm256_set1_epi32(pairs[j / 2]);
            accE0 = _mm256_add_epi32(accE0, _mm256_madd_epi16(_mm256_unpacklo_epi16(aE, bE), w));
            accE1 = _mm256_add_epi32(accE1, _mm256_madd_epi16(_mm256_unpackhi_epi16(aE, bE), w));
            accO0 = _mm256_add_epi32(accO0, _mm256_madd_epi16(_mm256_unpacklo_epi16(aO, bO), w));
            accO1 = _mm256_add_epi32(accO1, _mm256_madd_epi16(_mm256_unpackhi_epi16(aO, bO), w));
        }
        // The unpacks' halves pack back into the lanes' order.
        const __m256i even = _mm256_packs_epi32(_mm256_srai_epi32(accE0, 10), _mm256_srai_epi32(accE1, 10));
        const __m256i odd = _mm256_packs_epi32(_mm256_srai_epi32(accO0, 10), _mm256_srai_epi32(accO1, 10));
        return Sharpened ? sharpenedPixels(sh, false, even, odd, src) : clampedPixels(even, odd);
    }
};

template <bool Sharpened>
LV_AVX2 void gaussianPassAvx2(const Pass32 &p, const GaussTaps &g, const Sharpen &sh, FilterThreadWorker *runner)
{
    std::vector<int32_t> pairs;
    const int32_t *taps = g.taps.data() + g.r;
    for (int j = 0; j <= g.reach; j += 2) {
        const int32_t next = j + 1 <= g.reach ? taps[j + 1] : 0;
        pairs.push_back(int32_t(uint32_t(next) << 16 | uint32_t(taps[j])));
    }
    const GaussChunk<Sharpened> chunk{pairs.data(), g.reach, sharpenLanes(sh)};
    if (p.pass == 2)
        columnsByTaps(p, g.reach, chunk, runner, false);
    else
        rowsByTaps(p, g.reach, chunk, runner, false);
}

static_assert(kLanes32 == 32, "one step is two vectors of 16 words");

// The block walk's sums (reaches beyond kTapsReach) with AVX2 word multiply-adds:
// the pair sums fit 16 bits (at most 510) and so do the taps, and each 32-bit lane
// adds two taps' products at once.

// Sixteen byte lanes of a step as words.
LV_AVX2 inline __m256i stepWords(const uint8_t *p, int half)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * half)));
}

// The pair sum of tap j (the centre for j = 0, nothing past reach).
LV_AVX2 inline __m256i tapTerm(const uint8_t *centre, int reach, int j, int half)
{
    if (j == 0)
        return stepWords(centre, half);
    if (j > reach)
        return _mm256_setzero_si256();
    return _mm256_add_epi16(stepWords(centre + size_t(j) * kLanes32, half),
                            stepWords(centre - size_t(j) * kLanes32, half));
}

LV_AVX2 void gaussianSumsAvx2(const uint8_t *centre, int reach, const int32_t *taps, int32_t *res)
{
    // acc[half][0] holds lanes 0-3 and 8-11 of the half, acc[half][1] lanes 4-7 and 12-15.
    __m256i acc[2][2];
    for (auto &h : acc)
        h[0] = h[1] = _mm256_setzero_si256();
    for (int j = 0; j <= reach; j += 2) {
        const int32_t tb = j + 1 <= reach ? taps[j + 1] : 0;
        const __m256i pair = _mm256_set1_epi32(int32_t(uint32_t(tb) << 16 | uint32_t(taps[j] & 0xffff)));
        for (int half = 0; half < 2; ++half) {
            const __m256i a = tapTerm(centre, reach, j, half);
            const __m256i b = tapTerm(centre, reach, j + 1, half);
            acc[half][0] = _mm256_add_epi32(acc[half][0], _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pair));
            acc[half][1] = _mm256_add_epi32(acc[half][1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pair));
        }
    }
    for (int half = 0; half < 2; ++half) {
        const __m256i lo = _mm256_srai_epi32(acc[half][0], 10);
        const __m256i hi = _mm256_srai_epi32(acc[half][1], 10);
        auto *out = reinterpret_cast<__m256i *>(res + 16 * half);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
}
#endif

// One block: the lines padded with reach copies of their edge pixels on each
// side, then the symmetric taps summed per lane.
void gaussianBlock(const Pass32 &p, const GaussTaps &g, const Sharpen &sh, int first, int count, uint32_t *scratch)
{
    const int reach = g.reach;
    const int n = p.n;
    gather<uint32_t, kBlock32>(p.in, first, count, n, scratch + size_t(reach) * kBlock32);
    for (int i = 0; i < reach; ++i) {
        std::memcpy(scratch + size_t(i) * kBlock32, scratch + size_t(reach) * kBlock32, kBlock32 * 4);
        std::memcpy(scratch + size_t(reach + n + i) * kBlock32, scratch + size_t(reach + n - 1) * kBlock32,
                    kBlock32 * 4);
    }
    const auto *s = reinterpret_cast<const uint8_t *>(scratch);
    const int32_t *taps = g.taps.data() + g.r;
#if LV_GAUSS_AVX2
    const bool words = KernelShortcuts::avx2();
#endif
    int32_t res[kLanes32];
    for (int t = 0; t < n; ++t) {
        const uint8_t *centre = s + size_t(t + reach) * kLanes32;
#if LV_GAUSS_AVX2
        if (words)
            gaussianSumsAvx2(centre, reach, taps, res);
        else
#endif
            gaussianSums(centre, reach, taps, res);
        finish32(p, sh, false, first, count, t, res);
    }
}

// A Gaussian with integer taps; it never looks at the cancel flag.
void kernelGaussianBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass32 p;
    float rho = 0;
    if (!beginRadiusPass(req, band, runner, p, rho, false))
        return;
    const GaussTaps g(rho);
    const Sharpen sh(band);
#if LV_GAUSS_AVX2
    if (g.reach <= kTapsReach && KernelShortcuts::avx2()) {
        if (p.first >= p.last)
            return;
        if (sh.on && p.pass == 2)
            gaussianPassAvx2<true>(p, g, sh, runner);
        else
            gaussianPassAvx2<false>(p, g, sh, runner);
        return;
    }
#endif
    std::vector<uint32_t> scratch(size_t(p.n + 2 * g.reach) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, false,
                           [&](int first, int count) { gaussianBlock(p, g, sh, first, count, scratch.data()); });
}

} // namespace

LV_FILTER_KERNEL("GaussianBlur", kernelGaussianBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxGaussianRadius)
                     .addBool(QStringLiteral("sharpen"), false)
                     .addInt(QStringLiteral("threshold"), 0, 0, 510)
                     .addInt(QStringLiteral("amount"), 100, -1000, 1000));

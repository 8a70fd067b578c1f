#include "FilterWhiteBalanceEngine.h"

#include "ColorUtil.h"
#include "KernelLuminosity.h"
#include "KernelShortcuts.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

struct FilterWhiteBalanceEnginePrivate
{
    double black = 0;
    double exposure = 0;
    double temperature = 6500;
    double green = 1;
    double dark = 0.5;
    double gamma = 1;
    double saturation = 1;
    int blackPoint = 0;
    int whitePoint = 256;
    int range = 256;
    float curve[256] = {};
    float redMultiplier = 1;
    float greenMultiplier = 1;
    float blueMultiplier = 1;
    // With floatRows the AVX2 rows may take a saturation of 1 in float, rounded
    // toward zero, with these in place of the multipliers (floatRowsOf).
    float zeroMultiplier[3] = {1, 1, 1};
    bool floatRows = false;
};

namespace {

// A multiplier k' whose products with the bytes b, rounded toward zero and
// truncated, are for every b the truncated product b x k rounded to the
// nearest float: k itself or one of the floats just above it (a byte whose
// product lies a hair below a whole number rounds up to it). False when none
// is, or k lies outside 0 .. 2^22. (Truncating a product rounded toward zero
// gives the exact product's whole part below 2^24, where every whole number is
// a float; double holds these products exactly.)
bool towardZeroMultiplier(float k, float &out)
{
    if (!(k >= 0 && k < 4194304.0f))
        return false;
    float candidate = k;
    for (int tries = 0; tries < 4; ++tries) {
        bool same = true;
        for (int b = 1; b < 256 && same; ++b)
            same = std::floor(double(b) * double(candidate)) == double(int(float(b) * k));
        if (same) {
            out = candidate;
            return true;
        }
        candidate = std::nextafter(candidate, 8388608.0f);
    }
    return false;
}

// floatRows and zeroMultiplier of d: the float rows need a range of 256,
// multipliers towardZeroMultiplier finds and tone gains inside 0 .. 2^21 (so
// that no product is negative or near 2^30).
void floatRowsOf(FilterWhiteBalanceEnginePrivate &d)
{
    const float k[3] = {d.redMultiplier, d.greenMultiplier, d.blueMultiplier};
    bool fits = d.range == 256;
    for (int c = 0; c < 3 && fits; ++c)
        fits = towardZeroMultiplier(k[c], d.zeroMultiplier[c]);
    for (int i = 0; i < d.range && fits; ++i)
        fits = d.curve[i] >= 0 && d.curve[i] < 2097152.0f;
    d.floatRows = fits;
}

} // namespace

FilterWhiteBalanceEngine::FilterWhiteBalanceEngine() : d(new FilterWhiteBalanceEnginePrivate)
{
}

FilterWhiteBalanceEngine::~FilterWhiteBalanceEngine() = default;

void FilterWhiteBalanceEngine::prepare(double black, double exposure, double temperature, double green, double dark,
                                       double gamma, double saturation)
{
    d->black = black;
    d->exposure = exposure;
    d->temperature = temperature;
    d->green = green;
    d->dark = dark;
    d->gamma = gamma;
    d->saturation = saturation;
    setRGBmult();
    // The table's white point follows the exposure alone, not the tint.
    d->redMultiplier = d->greenMultiplier = d->blueMultiplier = 1;
    setLUTv();
    setRGBmult();
}

void FilterWhiteBalanceEngine::setRGBmult()
{
    setRGBmult(d->temperature, d->green, d->redMultiplier, d->greenMultiplier, d->blueMultiplier);
    floatRowsOf(*d);
}

void FilterWhiteBalanceEngine::setRGBmult(double &temperature, double &green, float &redMultiplier,
                                          float &greenMultiplier, float &blueMultiplier)
{
    if (temperature > 12000)
        temperature = 12000;
    const double t = temperature;
    const double t2 = t * t;
    const double t3 = t2 * t;
    double x;
    if (t <= 4000)
        x = 2.7475e8 / t3 - 9.8598e5 / t2 + 1174.44 / t + 0.145986;
    else if (t <= 7000)
        x = -4.607e9 / t3 + 2.9678e6 / t2 + 99.11 / t + 0.244063;
    else
        x = -2.0064e9 / t3 + 1.9018e6 / t2 + 247.48 / t + 0.23704;
    const double y = -3 * x * x + 2.87 * x - 0.275;
    const double X = x / y;
    const double Y = 1;
    const double Z = (1 - x - y) / y;
    double r = float(3.24071 * X - 1.53726 * Y - 0.498571 * Z);
    double g = float(-0.969258 * X + 1.87599 * Y + 0.0415557 * Z);
    double b = float(0.0556352 * X - 0.203996 * Y + 1.05707 * Z);
    g = g / green;
    r = 1 / r;
    g = 1 / g;
    b = 1 / b;
    const double m = std::min(r, std::min(g, b));
    redMultiplier = float(r / m);
    greenMultiplier = float(g / m);
    blueMultiplier = float(b / m);
}

void FilterWhiteBalanceEngine::setLUTv()
{
    const double scale = d->greenMultiplier * std::pow(2.0, d->exposure);
    d->blackPoint = int(d->black * d->range);
    d->whitePoint = int(d->range / scale);
    if (d->whitePoint <= d->blackPoint)
        d->whitePoint = d->blackPoint + 1;
    d->curve[0] = 0;
    const double g = d->gamma >= 1 ? 0.335 * (2 - d->gamma) + 0.665 : 1.8 * (2 - d->gamma) - 0.8;
    for (int i = 1; i < d->range; ++i) {
        const float x = float(i - d->blackPoint) / float(d->whitePoint - d->blackPoint);
        float v = i < d->blackPoint ? 0.0f : float((d->range - 1) * std::pow(double(x), g));
        v = float(v * (1 - d->dark * std::exp(-double(x) * x / 0.002)));
        d->curve[i] = v / float(i);
    }
    floatRowsOf(*d);
}

void FilterWhiteBalanceEngine::adjustColours(unsigned int pixel, int out[3]) const
{
    const int r = int((pixel >> 16) & 255);
    const int g = int((pixel >> 8) & 255);
    const int b = int(pixel & 255);
    const int top = d->range - 1;
    int c[3] = {int(float(r) * d->redMultiplier), int(float(g) * d->greenMultiplier), int(float(b) * d->blueMultiplier)};
    const int v = std::min(std::max(c[0], std::max(c[1], c[2])), top);
    const double gain = d->curve[v];
    for (int k = 0; k < 3; ++k) {
        const int w = c[k] > d->range ? d->range : c[k];
        const int value = int((v - d->saturation * (v - w)) * gain);
        out[k] = value < 0 ? 0 : (value > top ? top : value);
    }
}

unsigned int FilterWhiteBalanceEngine::adjustPixel(unsigned int pixel) const
{
    const int a = int(pixel >> 24);
    int c[3];
    adjustColours(pixel, c);
    if (preserveLuminosity)
        ColorUtil::setL(c[0], c[1], c[2], ColorUtil::getL(int((pixel >> 16) & 255), int((pixel >> 8) & 255), int(pixel & 255)));
    const int r = std::min(c[0], a);
    const int g = std::min(c[1], a);
    const int b = std::min(c[2], a);
    return unsigned(a) << 24 | unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b);
}

namespace {

// What a row needs of the engine.
struct RowModel
{
    float multiplier[3];
    double saturation;
    int range;
    const float *curve;
    bool preserveLuminosity;
    // The multipliers for products rounded toward zero; whether they may be taken.
    float zeroMultiplier[3];
    bool floatRows;
};

// adjustColours, the luminosity step and the alpha clamp of adjustPixel on eight
// pixels at once, in the same steps and precision.
LV_KERNEL_CLONES void adjustEights(const RowModel &m, const uint32_t *src, uint32_t *dst, int count)
{
    using namespace KernelSimd;
    typedef double v8d __attribute__((vector_size(64)));
    // Copied, so that the stores through bytes need not reload them.
    const RowModel model = m;
    const int top = model.range - 1;
    auto eight = [model, top](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        const RowModel &m = model;
        v8u w;
        std::memcpy(&w, in, sizeof w);
        const v8i byte[3] = {__builtin_convertvector((w >> 16) & 255, v8i), __builtin_convertvector((w >> 8) & 255, v8i),
                             __builtin_convertvector(w & 255, v8i)};
        v8i c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = __builtin_convertvector(__builtin_convertvector(byte[k], v8f) * m.multiplier[k], v8i);
        v8i v = c[1] > c[2] ? c[1] : c[2];
        v = c[0] > v ? c[0] : v;
        v = v < top ? v : top;
        v8d gain;
        for (int j = 0; j < 8; ++j)
            gain[j] = m.curve[v[j]];
        const v8d vd = __builtin_convertvector(v, v8d);
        for (int k = 0; k < 3; ++k) {
            const v8i u = c[k] > m.range ? m.range : c[k];
            const v8i value = __builtin_convertvector((vd - m.saturation * __builtin_convertvector(v - u, v8d)) * gain, v8i);
            c[k] = value < 0 ? 0 : (value > top ? top : value);
        }
        if (m.preserveLuminosity)
            KernelLuminosity::setLuminosity(c[0], c[1], c[2], KernelLuminosity::luminosity(byte[0], byte[1], byte[2]));
        const v8u p = packPremultiplied(__builtin_convertvector(w >> 24, v8i), c[0], c[1], c[2]);
        std::memcpy(out, &p, sizeof p);
    };
    forEightPixels(reinterpret_cast<const uint8_t *>(src), reinterpret_cast<uint8_t *>(dst), count, eight);
}

#if defined(LV_LUMINOSITY_WIDE)
// Pixels ahead of the group being worked whose line the rows ask for: the stream
// the processor's own prefetch keeps runs short of the work's pace.
constexpr int kWhiteAhead = 256;

#define LV_WHITE_WIDE __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// The products u x gain truncated toward zero as the exact product (in double, as
// adjustColours has it) truncates, in single precision: a product p rounded to
// the nearest float has no whole number strictly between it and the exact
// product, so only a whole p moves, by one toward zero when the fused residual
// (exact - p) points there. False when a lane is out of that reasoning's range
// (u below 0, a product of 2^30 or more, NaN): the caller then takes the doubles.
LV_WHITE_WIDE LV_KERNEL_INLINE bool truncatedProducts(const KernelLuminosity::v16i *u, __m512 gain,
                                                       KernelLuminosity::v16i *out)
{
    using KernelLuminosity::v16f;
    using KernelLuminosity::v16i;
    const __m512 zero = _mm512_setzero_ps();
    const __m512i one = _mm512_set1_epi32(1);
    __mmask16 far = 0;
    for (int k = 0; k < 3; ++k) {
        const __m512 x = __m512(__builtin_convertvector(u[k], v16f));
        const __m512 p = _mm512_mul_ps(x, gain);
        const __m512 residual = _mm512_fmsub_ps(x, gain, p);
        __m512i t = __m512i(__builtin_convertvector(v16f(p), v16i));
        const __mmask16 whole = _mm512_cmp_ps_mask(__m512(__builtin_convertvector(v16i(t), v16f)), p, _CMP_EQ_OQ);
        const __mmask16 down = whole & _mm512_cmp_ps_mask(p, zero, _CMP_GT_OQ)
                               & _mm512_cmp_ps_mask(residual, zero, _CMP_LT_OQ);
        const __mmask16 up = whole & _mm512_cmp_ps_mask(p, zero, _CMP_LT_OQ)
                             & _mm512_cmp_ps_mask(residual, zero, _CMP_GT_OQ);
        t = _mm512_mask_sub_epi32(t, down, t, one);
        t = _mm512_mask_add_epi32(t, up, t, one);
        far |= _mm512_cmp_ps_mask(_mm512_abs_ps(p), _mm512_set1_ps(1073741824.0f), _CMP_NLT_UQ);
        far |= _mm512_cmp_epi32_mask(__m512i(u[k]), _mm512_setzero_si512(), _MM_CMPINT_LT);
        out[k] = v16i(t);
    }
    return far == 0;
}

// adjustEights on sixteen pixels at in (AVX-512): the tone table's gains gathered
// in one instruction, the products in double as before, or with plain (a
// saturation of 1, where (v - 1 x (v - u)) is u) by truncatedProducts; with stream
// the result goes around the caches.
LV_WHITE_WIDE LV_KERNEL_INLINE void adjustSixteen(const RowModel &m, const uint32_t *in, uint32_t *out, bool plain,
                                                  bool stream)
{
    using KernelLuminosity::v16f;
    using KernelLuminosity::v16i;
    using KernelLuminosity::v16u;
    typedef double v16d __attribute__((vector_size(128)));
    const int top = m.range - 1;
    const v16u w = v16u(_mm512_loadu_si512(in));
    const v16i byte[3] = {v16i((w >> 16) & 255), v16i((w >> 8) & 255), v16i(w & 255)};
    v16i c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = __builtin_convertvector(__builtin_convertvector(byte[k], v16f) * m.multiplier[k], v16i);
    v16i v = c[1] > c[2] ? c[1] : c[2];
    v = c[0] > v ? c[0] : v;
    v = v < top ? v : top;
    const v16f gains = v16f(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), __mmask16(0xffff), __m512i(v), m.curve, 4));
    v16i u[3], value[3];
    for (int k = 0; k < 3; ++k)
        u[k] = c[k] > m.range ? m.range : c[k];
    if (!plain || !truncatedProducts(u, __m512(gains), value)) {
        const v16d gain = __builtin_convertvector(gains, v16d);
        const v16d vd = __builtin_convertvector(v, v16d);
        for (int k = 0; k < 3; ++k)
            value[k] = __builtin_convertvector((vd - m.saturation * __builtin_convertvector(v - u[k], v16d)) * gain,
                                               v16i);
    }
    for (int k = 0; k < 3; ++k)
        c[k] = value[k] < 0 ? 0 : (value[k] > top ? top : value[k]);
    if (m.preserveLuminosity) {
        v16i l;
        KernelLuminosity::luminosityOf(byte[0], byte[1], byte[2], l);
        KernelLuminosity::setLuminosity16(c[0], c[1], c[2], l);
    }
    const v16i a = v16i(w >> 24);
    const v16u o = v16u(c[2] < a ? c[2] : a) | v16u(c[1] < a ? c[1] : a) << 8 | v16u(c[0] < a ? c[0] : a) << 16
                   | v16u(a) << 24;
    if (stream)
        _mm512_stream_si512(reinterpret_cast<__m512i *>(out), __m512i(o));
    else
        _mm512_storeu_si512(out, __m512i(o));
}

LV_WHITE_WIDE void adjustSixteens(const RowModel &m, const uint32_t *src, uint32_t *dst, int count, bool stream)
{
    const RowModel model = m;
    const bool streamed = stream && (reinterpret_cast<uintptr_t>(dst) & 63) == 0;
    const bool plain = model.saturation == 1.0;
    int x = 0;
    if (plain) {
        for (; x + 16 <= count; x += 16) {
            _mm_prefetch(reinterpret_cast<const char *>(src + x + kWhiteAhead), _MM_HINT_T0);
            adjustSixteen(model, src + x, dst + x, true, streamed);
        }
    } else {
        for (; x + 16 <= count; x += 16) {
            _mm_prefetch(reinterpret_cast<const char *>(src + x + kWhiteAhead), _MM_HINT_T0);
            adjustSixteen(model, src + x, dst + x, false, streamed);
        }
    }
    if (x < count) {
        uint32_t in[16] = {};
        uint32_t out[16];
        std::memcpy(in, src + x, size_t(count - x) * 4);
        adjustSixteen(model, in, out, plain, false);
        std::memcpy(dst + x, out, size_t(count - x) * 4);
    }
}
#endif

#if defined(LV_LUMINOSITY_WIDE)
#define LV_WHITE_AVX2 __attribute__((target("avx2,fma")))

// The colour bytes of the eight pixels w (AVX2) as floats, red, green, blue.
LV_WHITE_AVX2 LV_KERNEL_INLINE void channelFloats8(__m256i w, __m256 f[3])
{
    const __m256i red = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1, 6,
                                         -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    const __m256i green = _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1, -1, -1,
                                           5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
    f[0] = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(w, red));
    f[1] = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(w, green));
    f[2] = _mm256_cvtepi32_ps(_mm256_and_si256(w, _mm256_set1_epi32(255)));
}

// Rounding toward zero for the float steps of a scope (the processor's control
// word; the barriers keep the steps that read memory on their side), the
// rounding before restored at its end.
struct TowardZero
{
    TowardZero() : mode(_mm_getcsr())
    {
        asm volatile("" ::: "memory");
        _mm_setcsr((mode & ~unsigned(_MM_ROUND_MASK)) | _MM_ROUND_TOWARD_ZERO);
        asm volatile("" ::: "memory");
    }
    ~TowardZero()
    {
        asm volatile("" ::: "memory");
        _mm_setcsr(mode);
        asm volatile("" ::: "memory");
    }
    TowardZero(const TowardZero &) = delete;
    TowardZero &operator=(const TowardZero &) = delete;
    const unsigned mode;
};

// adjustColours on the eight pixels w (AVX2 with FMA) for a row of floatRows at a
// saturation of 1 (where (v - 1 x (v - u)) is u), inside a TowardZero scope:
// the bytes b, g, r and a (with alpha, else 0) of each result in a word, colours
// not yet limited to the alpha. The products rounded toward zero: truncated,
// each is the exact product's whole part, which is what adjustColours' products
// give (c with the engine's multipliers rounded to nearest, then truncated; u x
// gain in double, truncated) in the range where it matters (a product of 2^24
// or more is above 255 either way). The gains gathered in one instruction; the
// limit to 255 is the saturation of the packs (to 32767 in words, then to 255
// in bytes).
LV_WHITE_AVX2 LV_KERNEL_INLINE __m256i floatColours8(const RowModel &m, __m256i w, bool alpha)
{
    __m256 f[3];
    channelFloats8(w, f);
    __m256 x[3];
    for (int k = 0; k < 3; ++k)
        x[k] = _mm256_round_ps(_mm256_mul_ps(f[k], _mm256_set1_ps(m.zeroMultiplier[k])),
                               _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 most = _mm256_max_ps(x[0], _mm256_max_ps(x[1], x[2]));
    const __m256i v = _mm256_cvttps_epi32(_mm256_min_ps(most, _mm256_set1_ps(255.0f)));
    const __m256 gains = _mm256_i32gather_ps(m.curve, v, 4);
    __m256i value[3];
    for (int k = 0; k < 3; ++k)
        value[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_min_ps(x[k], _mm256_set1_ps(256.0f)), gains));
    const __m256i last = alpha ? _mm256_srli_epi32(w, 24) : _mm256_setzero_si256();
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(value[2], value[1]),
                                              _mm256_packs_epi32(value[0], last));
    // Within each half: the four blue bytes, green, red, alpha, to pixel order.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(bytes, order);
}

// adjustColours on the eight pixels w (AVX2 with FMA): their bytes and
// corrected colours, the products in double. The tone table's gains are gathered
// in one instruction; with plain (a saturation of 1, where (v - 1 x (v - u)) is
// u) the products are u x gain alone.
LV_WHITE_AVX2 LV_KERNEL_INLINE void colours8(const RowModel &m, __m256i w, bool plain, __m256i byte[3],
                                             __m256i c[3])
{
    const __m256i top = _mm256_set1_epi32(m.range - 1);
    const __m256i range = _mm256_set1_epi32(m.range);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mask = _mm256_set1_epi32(255);
    byte[0] = _mm256_and_si256(_mm256_srli_epi32(w, 16), mask);
    byte[1] = _mm256_and_si256(_mm256_srli_epi32(w, 8), mask);
    byte[2] = _mm256_and_si256(w, mask);
    for (int k = 0; k < 3; ++k)
        c[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(byte[k]), _mm256_set1_ps(m.multiplier[k])));
    const __m256i v = _mm256_min_epi32(_mm256_max_epi32(c[0], _mm256_max_epi32(c[1], c[2])), top);
    const __m256 gains = _mm256_i32gather_ps(m.curve, v, 4);
    const __m256d gainLow = _mm256_cvtps_pd(_mm256_castps256_ps128(gains));
    const __m256d gainHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(gains, 1));
    __m256d vLow = gainLow, vHigh = gainHigh, saturation = gainLow;
    if (!plain) {
        vLow = _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
        vHigh = _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
        saturation = _mm256_set1_pd(m.saturation);
    }
    for (int k = 0; k < 3; ++k) {
        const __m256i u = _mm256_min_epi32(c[k], range);
        __m256d low, high;
        if (plain) {
            low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(u));
            high = _mm256_cvtepi32_pd(_mm256_extracti128_si256(u, 1));
        } else {
            const __m256i vu = _mm256_sub_epi32(v, u);
            low = _mm256_sub_pd(vLow, _mm256_mul_pd(saturation, _mm256_cvtepi32_pd(_mm256_castsi256_si128(vu))));
            high = _mm256_sub_pd(vHigh, _mm256_mul_pd(saturation, _mm256_cvtepi32_pd(_mm256_extracti128_si256(vu, 1))));
        }
        const __m256i value = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_mul_pd(high, gainHigh)),
                                               _mm256_cvttpd_epi32(_mm256_mul_pd(low, gainLow)));
        c[k] = _mm256_min_epi32(_mm256_max_epi32(value, zero), top);
    }
}

// Pixels whose colours adjustRowAvx2 finds before moving them to their
// luminosity.
constexpr int kWhiteStretch = 512;

// The ways adjustRowAvx2 takes the products: in double with a saturation, in
// double without (a saturation of 1), in float rounded toward zero
// (floatColours8).
enum class Products { Saturated, Plain, Float };

// adjustEights along a row (AVX2 with FMA); with the luminosity kept through
// KernelLuminosity::luminosityRow8. With stream the result goes around the caches.
template <Products route>
LV_WHITE_AVX2 void adjustRowAvx2(const RowModel &m, const uint32_t *src, uint32_t *dst, int count, bool stream)
{
    using namespace KernelSimd;
    const RowModel model = m;
    // The corrected colours of w as 0x00RRGGBB words, or with alpha its alpha
    // above them and each colour limited to it.
    auto corrected = [&model](__m256i w, bool alpha) __attribute__((target("avx2,fma"), always_inline)) {
        if constexpr (route == Products::Float) {
            const __m256i bytes = floatColours8(model, w, alpha);
            if (!alpha)
                return bytes;
            const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3,
                                                    7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
            return _mm256_min_epu8(bytes, _mm256_shuffle_epi8(w, alphas));
        } else {
            __m256i byte[3], c[3];
            colours8(model, w, route == Products::Plain, byte, c);
            if (alpha)
                return KernelLuminosity::packed8(_mm256_srli_epi32(w, 24), c[0], c[1], c[2]);
            return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(c[0], 16), _mm256_slli_epi32(c[1], 8)), c[2]);
        }
    };
    if (model.preserveLuminosity) {
        // The colours of a stretch first, then its luminosity route: each pass's
        // chain of steps per group is short enough for several groups to run at
        // once.
        alignas(32) uint32_t colours[kWhiteStretch];
        for (int x0 = 0; x0 < count; x0 += kWhiteStretch) {
            const int n = count - x0 < kWhiteStretch ? count - x0 : kWhiteStretch;
            std::optional<TowardZero> rounding;
            if constexpr (route == Products::Float)
                rounding.emplace();
            int x = 0;
            for (; x + 8 <= n; x += 8) {
                _mm_prefetch(reinterpret_cast<const char *>(src + x0 + x + kWhiteAhead), _MM_HINT_T0);
                _mm256_store_si256(reinterpret_cast<__m256i *>(colours + x),
                                   corrected(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x0 + x)), false));
            }
            if (x < n) {
                uint32_t in[8] = {};
                std::memcpy(in, src + x0 + x, size_t(n - x) * 4);
                _mm256_store_si256(reinterpret_cast<__m256i *>(colours + x),
                                   corrected(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in)), false));
            }
            // The luminosity steps round to nearest.
            rounding.reset();
            const uint32_t *c = colours;
            KernelLuminosity::luminosityRow8(src + x0, dst + x0, n, stream,
                                             [c](int at, __m256i, __m256i &packed)
                                                 __attribute__((target("avx2,fma"), always_inline)) {
                                                     packed = _mm256_load_si256(
                                                         reinterpret_cast<const __m256i *>(c + at));
                                                 });
        }
        return;
    }
    const bool streamed = stream && (reinterpret_cast<uintptr_t>(dst) & 31) == 0;
    auto eight = [&corrected](const uint32_t *in, uint32_t *out, bool around)
                     __attribute__((target("avx2,fma"), always_inline)) {
                         const __m256i o = corrected(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in)), true);
                         if (around)
                             _mm256_stream_si256(reinterpret_cast<__m256i *>(out), o);
                         else
                             _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), o);
                     };
    std::optional<TowardZero> rounding;
    if constexpr (route == Products::Float)
        rounding.emplace();
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        _mm_prefetch(reinterpret_cast<const char *>(src + x + kWhiteAhead), _MM_HINT_T0);
        eight(src + x, dst + x, streamed);
    }
    if (x < count) {
        uint32_t in[8] = {};
        uint32_t out[8];
        std::memcpy(in, src + x, size_t(count - x) * 4);
        eight(in, out, false);
        std::memcpy(dst + x, out, size_t(count - x) * 4);
    }
}
#endif

} // namespace

void FilterWhiteBalanceEngine::adjustRow(const unsigned int *src, unsigned int *dst, int count, bool stream) const
{
    const RowModel model{{d->redMultiplier, d->greenMultiplier, d->blueMultiplier},
                         d->saturation,
                         d->range,
                         d->curve,
                         preserveLuminosity,
                         {d->zeroMultiplier[0], d->zeroMultiplier[1], d->zeroMultiplier[2]},
                         d->floatRows};
#if defined(LV_LUMINOSITY_WIDE)
    if (KernelShortcuts::avx512()) {
        adjustSixteens(model, src, dst, count, stream);
        return;
    }
    if (KernelShortcuts::avx2() && KernelShortcuts::fma()) {
        if (model.floatRows && model.saturation == 1.0)
            adjustRowAvx2<Products::Float>(model, src, dst, count, stream);
        else if (model.saturation == 1.0)
            adjustRowAvx2<Products::Plain>(model, src, dst, count, stream);
        else
            adjustRowAvx2<Products::Saturated>(model, src, dst, count, stream);
        return;
    }
#endif
    Q_UNUSED(stream);
    adjustEights(model, src, dst, count);
}

void FilterWhiteBalanceEngine::autoWBAdjustementFromColor(const unsigned int &color, double &temperature,
                                                          double &green)
{
    // A zero byte would make the target or the tint infinite.
    const int r = std::max(int((color >> 16) & 255), 1);
    const int g = std::max(int((color >> 8) & 255), 1);
    const int b = std::max(int(color & 255), 1);
    const double target = double(b) / r;
    green = 1;
    temperature = 7000;
    double low = 2000;
    double high = 12000;
    float rm = 1, gm = 1, bm = 1;
    do {
        setRGBmult(temperature, green, rm, gm, bm);
        if (rm / bm > target)
            high = temperature;
        else
            low = temperature;
        temperature = (low + high) / 2;
    } while (high - low > 10);
    green = (double(rm) / gm) / (double(g) / r);
    if (!(green > 0))
        green = double(0.001f);
}

float FilterWhiteBalanceEngine::redMultiplier() const { return d->redMultiplier; }
float FilterWhiteBalanceEngine::greenMultiplier() const { return d->greenMultiplier; }
float FilterWhiteBalanceEngine::blueMultiplier() const { return d->blueMultiplier; }
int FilterWhiteBalanceEngine::blackPoint() const { return d->blackPoint; }
int FilterWhiteBalanceEngine::whitePoint() const { return d->whitePoint; }
float FilterWhiteBalanceEngine::curve(int level) const
{
    return level >= 0 && level < d->range ? d->curve[level] : 0.0f;
}

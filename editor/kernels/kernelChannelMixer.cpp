#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <cstdint>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using namespace KernelSimd;

typedef double v4d __attribute__((vector_size(32)));
typedef int32_t v4i __attribute__((vector_size(16)));

// Truncated toward zero and limited to 0..255.
LV_KERNEL_INLINE int toChannel(double v)
{
    const int i = int(v);
    return i > 255 ? 255 : (i <= 0 ? 0 : i);
}

struct Mix
{
    int w[3][3]; // new red, green, blue from red, green, blue, in percent
    double constant[3];
};

// toChannel(double(sum) * 0.01 + constant) of eight sums, in double precision in
// two halves of four (one register each with AVX), lowered to the alphas a (at
// most 255, so that the limit of 255 falls within it).
LV_KERNEL_INLINE v8i mixedChannel(v8i sum, double constant, v8i a)
{
    const v4i lowSums = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
    const v4i highSums = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
    const v4i l = __builtin_convertvector(__builtin_convertvector(lowSums, v4d) * 0.01 + constant, v4i);
    const v4i h = __builtin_convertvector(__builtin_convertvector(highSums, v4d) * 0.01 + constant, v4i);
    v8i v = __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7);
    const v8i zero = {};
    v = v > a ? a : v;
    return v > zero ? v : zero;
}

// Eight pixels at a time (the last few through a zero-padded copy), the whole
// group in registers; with stream (large results) the rows go around the caches.
LV_KERNEL_CLONES_WIDE void mixRow(const uint32_t *s, uint32_t *d, int width, const Mix &m, bool stream)
{
    // The calls that pass vectors stay inside the lambda: the clone itself passes
    // only pointers, as a vector of 32 bytes goes differently with and without AVX.
    const Mix mix = m;
    auto eight = [&mix](const uint32_t *in, uint32_t *out, bool around) LV_KERNEL_LAMBDA {
        v8u p;
        std::memcpy(&p, in, sizeof p);
        const v8i a = v8i(p >> 24);
        const v8i r = v8i((p >> 16) & 255);
        const v8i g = v8i((p >> 8) & 255);
        const v8i b = v8i(p & 255);
        v8i c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = mixedChannel(r * mix.w[k][0] + g * mix.w[k][1] + b * mix.w[k][2], mix.constant[k], a);
        putEight(out, v8u(c[2]) | v8u(c[1]) << 8 | v8u(c[0]) << 16 | v8u(a) << 24, around);
    };
    KernelSimd::forEightPixels(s, d, width, stream, eight);
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_MIXER_AVX2 __attribute__((target("avx2")))

// mixedChannel in AVX2 instructions: the sums' halves converted to four doubles
// each in one step, the same products, sums and truncations.
LV_MIXER_AVX2 LV_KERNEL_INLINE __m256i mixedChannelAvx2(__m256i sum, __m256d constant, __m256i a)
{
    const __m256d hundredth = _mm256_set1_pd(0.01);
    const __m128i l = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(sum)), hundredth), constant));
    const __m128i h = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(sum, 1)), hundredth), constant));
    return _mm256_max_epi32(_mm256_min_epi32(_mm256_set_m128i(h, l), a), _mm256_setzero_si256());
}

// True when every weight fits a signed 16-bit word, as mixRowAvx2<true> takes them.
bool wordWeights(const Mix &m)
{
    for (const auto &row : m.w) {
        for (int w : row) {
            if (w < INT16_MIN || w > INT16_MAX)
                return false;
        }
    }
    return true;
}

// mixRow in AVX2 instructions. With words (every weight a signed 16-bit word,
// wordWeights) each sum comes from two word multiply-adds on the pixels' bytes
// in place, blue and red from the even bytes, green (and the alpha, weighed 0)
// from the odd ones: the same whole numbers as the three products.
template <bool words>
LV_MIXER_AVX2 void mixRowAvx2(const uint32_t *s, uint32_t *d, int width, const Mix &m, bool stream)
{
    __m256i w[3][3];
    __m256d constant[3];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i)
            w[k][i] = _mm256_set1_epi32(m.w[k][i]);
        constant[k] = _mm256_set1_pd(m.constant[k]);
        if (words) {
            // Weights of the even bytes (blue low, red high) and the odd ones.
            w[k][0] = _mm256_set1_epi32(int(uint32_t(m.w[k][0]) << 16 | (uint32_t(m.w[k][2]) & 0xffffu)));
            w[k][1] = _mm256_set1_epi32(int(uint32_t(m.w[k][1]) & 0xffffu));
        }
    }
    auto eight = [&](const uint32_t *in, uint32_t *out, bool toMemory) __attribute__((target("avx2"), always_inline)) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        const __m256i mask = _mm256_set1_epi32(255);
        const __m256i a = _mm256_srli_epi32(p, 24);
        __m256i c[3];
        if (words) {
            const __m256i even = _mm256_set1_epi32(0x00ff00ff);
            const __m256i blueRed = _mm256_and_si256(p, even);
            const __m256i greenAlpha = _mm256_and_si256(_mm256_srli_epi32(p, 8), even);
            for (int k = 0; k < 3; ++k) {
                const __m256i sum =
                    _mm256_add_epi32(_mm256_madd_epi16(blueRed, w[k][0]), _mm256_madd_epi16(greenAlpha, w[k][1]));
                c[k] = mixedChannelAvx2(sum, constant[k], a);
            }
        } else {
            const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), mask);
            const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), mask);
            const __m256i b = _mm256_and_si256(p, mask);
            for (int k = 0; k < 3; ++k) {
                const __m256i sum = _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(r, w[k][0]), _mm256_mullo_epi32(g, w[k][1])),
                    _mm256_mullo_epi32(b, w[k][2]));
                c[k] = mixedChannelAvx2(sum, constant[k], a);
            }
        }
        const __m256i o = _mm256_or_si256(
            _mm256_or_si256(c[2], _mm256_slli_epi32(c[1], 8)),
            _mm256_or_si256(_mm256_slli_epi32(c[0], 16), _mm256_slli_epi32(a, 24)));
        KernelSimd::putEightAvx2(out, o, toMemory);
    };
    KernelSimd::forEightPixelsAvx2(s, d, width, stream, eight);
}
#endif

// Grey from the weights of each channel, as tables of their 256 terms.
struct Grey
{
    double red[256];
    double green[256];
    double blue[256];
    double constant;
};

LV_KERNEL_CLONES void greyRow(const uint32_t *s, uint32_t *d, int width, const Grey &t)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = s[x];
        const uint32_t a = p >> 24;
        const int v = toChannel(((t.green[(p >> 8) & 255] + t.red[(p >> 16) & 255]) + t.blue[p & 255]) + t.constant);
        const uint32_t c = qMin(uint32_t(v), a);
        d[x] = a << 24 | c << 16 | c << 8 | c;
    }
}

int key(const QVariantMap &band, const char *name)
{
    return band.value(QLatin1String(name)).toInt();
}

// New red, green and blue as percentages of the old ones plus a constant in
// percent of 255 ("rr" .. "bb", "cr", "cg", "cb"), or with "mono" one grey from
// "mr", "mg", "mb" and "cm", over the rows of runThreadWorkerY; a band without rows
// writes nothing.
void kernelChannelMixer(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (rows.first >= rows.last)
        return;
    const bool mono = band.value(QStringLiteral("mono")).toBool();
    Mix mix;
    Grey grey;
    if (mono) {
        const int mr = key(band, "mr");
        const int mg = key(band, "mg");
        const int mb = key(band, "mb");
        for (int v = 0; v < 256; ++v) {
            grey.red[v] = v * mr / 100.0;
            grey.green[v] = v * mg / 100.0;
            grey.blue[v] = v * mb / 100.0;
        }
        grey.constant = key(band, "cm") * 255 / 100.0;
    } else {
        const char *names[3][4] = {{"rr", "rg", "rb", "cr"}, {"gr", "gg", "gb", "cg"}, {"br", "bg", "bb", "cb"}};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 3; ++i)
                mix.w[c][i] = key(band, names[c][i]);
            mix.constant[c] = key(band, names[c][3]) * 255 / 100.0;
        }
    }
    // Rows stand alone: the threads share the dispatch's rows in blocks of sixteen,
    // so that a thread the machine holds up does not keep the others waiting.
    const bool stream = !mono && streamsResult(req->srcWidth, req->srcHeight);
    const bool avx2 = KernelShortcuts::avx2();
#if defined(LV_MIXER_AVX2)
    const bool words = !mono && wordWeights(mix);
#endif
    KernelBand::RowBlocks shared(req, band, qMin(req->srcHeight, req->dstHeight), 16, 16, runner);
    int top = 0, bottom = 0;
    while (shared.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
            const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
            auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
            if (mono)
                greyRow(s, d, req->srcWidth, grey);
#if defined(LV_MIXER_AVX2)
            else if (avx2 && words)
                mixRowAvx2<true>(s, d, req->srcWidth, mix, stream);
            else if (avx2)
                mixRowAvx2<false>(s, d, req->srcWidth, mix, stream);
#endif
            else
                mixRow(s, d, req->srcWidth, mix, stream);
        }
    }
    endStream(stream);
}

FilterParamSpec mixerSpec()
{
    // The panels offer -200 .. 200 percent for every weight and constant.
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Rows).addBool(QStringLiteral("mono"), false);
    for (const char *name : {"rr", "rg", "rb", "gr", "gg", "gb", "br", "bg", "bb", "cr", "cg", "cb", "mr", "mg", "mb", "cm"}) {
        const QString n = QLatin1String(name);
        const bool diagonal = n == QLatin1String("rr") || n == QLatin1String("gg") || n == QLatin1String("bb");
        spec.addInt(n, diagonal ? 100 : 0, -200, 200);
    }
    return spec;
}

} // namespace

LV_FILTER_KERNEL("ChannelMixer", kernelChannelMixer, false, mixerSpec());

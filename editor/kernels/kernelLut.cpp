#include "kernelLut.h"

#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"
#include "Lut.h"
#include "OpenCLDispatch.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace KernelSimd;

namespace {

// Stores a pixel with each colour lowered to the alpha.
LV_KERNEL_INLINE uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | (r < a ? r : a) << 16 | (g < a ? g : a) << 8 | (b < a ? b : a);
}

// The grey of a pixel, summed in this order in single precision, low 8 bits.
LV_KERNEL_INLINE uint32_t greyOf(uint32_t p)
{
    const float v = (float((p >> 16) & 255) * 0.299f + float((p >> 8) & 255) * 0.587f) + float(p & 255) * 0.114f;
    return uint32_t(int(v)) & 255;
}

// The tables a band applies, each tested once per band.
struct LutBand
{
    bool grey = false;
    const Lut *rgb = nullptr; // null: not applied
    const Lut *hsl = nullptr; // null: not applied
    // The RGB tables moved to their places in a pixel word, for opaque pixels; with
    // the grey step, placed[0] holds the three tables' entries of each grey level
    // in one word.
    uint32_t placed[3][256];
};

// One loop per case, chosen once per band.
using LutRow = void (*)(const uint32_t *src, uint32_t *dst, int width, const LutBand &t);

LV_KERNEL_CLONES void clampRow(const uint32_t *src, uint32_t *dst, int width, const LutBand &)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        dst[x] = pack(p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
}

// Opaque pixels, most of a photo, need no clamp: three placed entries or'd.
void rgbRow(const uint32_t *src, uint32_t *dst, int width, const LutBand &t)
{
    const uint32_t *R = t.placed[0];
    const uint32_t *G = t.placed[1];
    const uint32_t *B = t.placed[2];
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t v = R[(p >> 16) & 255] | G[(p >> 8) & 255] | B[p & 255];
        if (p >= 0xff000000u)
            dst[x] = v | 0xff000000u;
        else
            dst[x] = pack(p >> 24, v >> 16, (v >> 8) & 255, v & 255);
    }
}

// The tables of the negative (each entry 255 - its index), eight pixels at a
// time: the three colours inverted and lowered to the alpha, which is what
// rgbRow writes for them.
LV_KERNEL_CLONES void negativeRow(const uint32_t *src, uint32_t *dst, int width, const LutBand &)
{
    // A lambda that takes pointers: packPremultiplied's 32-byte vector arguments are
    // passed from it, never from the clone itself, as a 32-byte vector goes
    // differently with and without AVX.
    auto eight = [](const uint32_t *in, uint32_t *out) LV_KERNEL_LAMBDA {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        const v8i a = __builtin_convertvector(w >> 24, v8i);
        const v8i r = 255 - __builtin_convertvector((w >> 16) & 255, v8i);
        const v8i g = 255 - __builtin_convertvector((w >> 8) & 255, v8i);
        const v8i b = 255 - __builtin_convertvector(w & 255, v8i);
        const v8u packed = packPremultiplied(a, r, g, b);
        std::memcpy(out, &packed, sizeof packed);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, dst + x);
    for (; x < width; ++x) {
        const uint32_t p = src[x];
        dst[x] = pack(p >> 24, 255 - ((p >> 16) & 255), 255 - ((p >> 8) & 255), 255 - (p & 255));
    }
}

// True when each of the three tables holds 255 - i at i.
bool isNegativeLut(const Lut &lut)
{
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            if (lut.table(c)[i] != 255 - i)
                return false;
        }
    }
    return true;
}

// The grey of eight pixels at once (the sums of greyOf in the same order), each
// through the placed table, then the colours lowered to the alpha (which leaves
// opaque pixels as they are).
LV_KERNEL_CLONES void greyRow(const uint32_t *src, uint32_t *dst, int width, const LutBand &t)
{
    const uint32_t *placed = t.placed[0];
    // Takes pointers, as negativeRow's lambda does.
    auto eight = [placed](const uint32_t *in, uint32_t *out) LV_KERNEL_LAMBDA {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        const v8f R = __builtin_convertvector((w >> 16) & 255, v8f);
        const v8f G = __builtin_convertvector((w >> 8) & 255, v8f);
        const v8f B = __builtin_convertvector(w & 255, v8f);
        const v8i grey = __builtin_convertvector((R * 0.299f + G * 0.587f) + B * 0.114f, v8i) & 255;
        const v8i v = {int32_t(placed[grey[0]]), int32_t(placed[grey[1]]), int32_t(placed[grey[2]]),
                       int32_t(placed[grey[3]]), int32_t(placed[grey[4]]), int32_t(placed[grey[5]]),
                       int32_t(placed[grey[6]]), int32_t(placed[grey[7]])};
        const v8i a = __builtin_convertvector(w >> 24, v8i);
        const v8u packed = packPremultiplied(a, v >> 16, (v >> 8) & 255, v & 255);
        std::memcpy(out, &packed, sizeof packed);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, dst + x);
    for (; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t v = placed[greyOf(p)];
        dst[x] = pack(p >> 24, v >> 16, (v >> 8) & 255, v & 255);
    }
}

#if defined(__x86_64__)
// greyRow with AVX2: the same sums in the same order, the eight table entries
// gathered in one load.
__attribute__((target("avx2"))) void greyRowAvx2(const uint32_t *src, uint32_t *dst, int width, const LutBand &t)
{
    const int *placed = reinterpret_cast<const int *>(t.placed[0]);
    const __m256i bytes = _mm256_set1_epi32(255);
    const __m256 kR = _mm256_set1_ps(0.299f);
    const __m256 kG = _mm256_set1_ps(0.587f);
    const __m256 kB = _mm256_set1_ps(0.114f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x));
        const __m256 R = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(w, 16), bytes));
        const __m256 G = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(w, 8), bytes));
        const __m256 B = _mm256_cvtepi32_ps(_mm256_and_si256(w, bytes));
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(R, kR), _mm256_mul_ps(G, kG)), _mm256_mul_ps(B, kB));
        const __m256i grey = _mm256_and_si256(_mm256_cvttps_epi32(sum), bytes);
        const __m256i v = _mm256_i32gather_epi32(placed, grey, 4);
        // Each colour lowered to the alpha; the alpha kept.
        const __m256i a = _mm256_srli_epi32(w, 24);
        const __m256i alphaEverywhere = _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi32(a, 8)), _mm256_slli_epi32(a, 16));
        const __m256i colours = _mm256_min_epu8(v, alphaEverywhere);
        const __m256i out = _mm256_or_si256(colours, _mm256_slli_epi32(a, 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), out);
    }
    for (; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t v = t.placed[0][greyOf(p)];
        dst[x] = pack(p >> 24, v >> 16, (v >> 8) & 255, v & 255);
    }
}
#endif

// The general case: grey step and RGB tables when asked, then the HSL tables on
// every pixel that has a hue.
void hslRow(const uint32_t *src, uint32_t *dst, int width, const LutBand &t)
{
    const unsigned char *R = t.rgb ? t.rgb->table(0) : Lut::mDefaultData;
    const unsigned char *G = t.rgb ? t.rgb->table(1) : Lut::mDefaultData;
    const unsigned char *B = t.rgb ? t.rgb->table(2) : Lut::mDefaultData;
    const unsigned char *hue = t.hsl->table(0);
    const unsigned char *sat = t.hsl->table(1);
    const unsigned char *light = t.hsl->table(2);
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        int r, g, b;
        if (t.grey) {
            r = g = b = int(greyOf(p));
        } else {
            r = int((p >> 16) & 255);
            g = int((p >> 8) & 255);
            b = int(p & 255);
        }
        r = R[r];
        g = G[g];
        b = B[b];
        int h, s, l;
        ColorUtil::RgbToHsl(r, g, b, h, s, l);
        if (h >= 0) {
            // The hue table is indexed by the hue scaled to 0..255; an unchanged
            // entry keeps the exact hue.
            const int i = h * 255 / 359;
            const int shifted = hue[i];
            if (shifted != i)
                h = shifted * 359 / 255;
            ColorUtil::HslToRgb(h, sat[s], light[l], r, g, b);
        }
        dst[x] = pack(p >> 24, uint32_t(r), uint32_t(g), uint32_t(b));
    }
}

// The whole image through the program "lut", piece by piece; false on any failure.
bool lutOpenCl(FilterThreadWorkerReq *req, const LutBand &t, FilterThreadWorker *runner)
{
    if (!req->src || !req->dst || req->dstWidth != req->srcWidth || req->dstHeight < req->srcHeight)
        return false;
    if (req->srcWidth <= 0 || req->srcHeight <= 0)
        return true;
    unsigned char rgb[768] = {};
    unsigned char hsl[768] = {};
    for (int c = 0; c < 3; ++c) {
        if (t.rgb)
            std::memcpy(rgb + 256 * c, t.rgb->table(c), 256);
        if (t.hsl)
            std::memcpy(hsl + 256 * c, t.hsl->table(c), 256);
    }
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("lut.cl"), req->srcWidth, req->srcHeight, 4)
        || !dispatch.CreateKernel("lut", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, req->srcWidth, req->srcHeight);
    dispatch.SetDefExtra(0, sizeof rgb, 0);
    dispatch.PutExtraData(0, rgb);
    dispatch.SetDefExtra(1, sizeof hsl, 0);
    dispatch.PutExtraData(1, hsl);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(req->srcWidth);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(int(t.grey));
    dispatch.AddArg(int(t.rgb != nullptr));
    dispatch.AddArg(int(t.hsl != nullptr));
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    dispatch.AddArgExtra(1, false, 0, 0, 0);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

const Lut *usedTable(const QVariantMap &band, const QString &key)
{
    const auto *lut = static_cast<const Lut *>(band.value(key).value<void *>());
    return lut && !lut->isIdentity() ? lut : nullptr;
}

} // namespace

void kernelLut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    LutBand t;
    t.grey = band.value(QStringLiteral("grayscale")).toBool();
    t.rgb = usedTable(band, QStringLiteral("lutRgb"));
    t.hsl = usedTable(band, QStringLiteral("lutHsl"));
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return lutOpenCl(req, t, runner); });
        return;
    }
    LutRow row = clampRow;
    if (t.hsl) {
        row = hslRow;
    } else if (t.grey) {
        row = greyRow;
        const unsigned char *R = t.rgb ? t.rgb->table(0) : Lut::mDefaultData;
        const unsigned char *G = t.rgb ? t.rgb->table(1) : Lut::mDefaultData;
        const unsigned char *B = t.rgb ? t.rgb->table(2) : Lut::mDefaultData;
        for (int i = 0; i < 256; ++i)
            t.placed[0][i] = uint32_t(R[i]) << 16 | uint32_t(G[i]) << 8 | B[i];
    } else if (t.rgb && isNegativeLut(*t.rgb)) {
        row = negativeRow;
    } else if (t.rgb) {
        row = rgbRow;
        for (int i = 0; i < 256; ++i) {
            t.placed[0][i] = uint32_t(t.rgb->table(0)[i]) << 16;
            t.placed[1][i] = uint32_t(t.rgb->table(1)[i]) << 8;
            t.placed[2][i] = t.rgb->table(2)[i];
        }
    }
#if defined(__x86_64__)
    if (row == greyRow && KernelShortcuts::avx2())
        row = greyRowAvx2;
#endif
    // Every row stands alone: rows go to the threads as they come free.
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        row(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
            reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth, t);
    });
}

LV_FILTER_KERNEL("Lut", kernelLut, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBool(QStringLiteral("grayscale"), false)
                     .addPointer(QStringLiteral("lutRgb"), false)
                     .addPointer(QStringLiteral("lutHsl"), false));

#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cstdint>
#include <cstring>

// Scan enhancement: the luminance of each pixel is moved toward a prepared target
// by "strength" / 100, its chroma kept (YUV). The target is the red channel of the
// destination's own pixel, which the worker has filled beforehand; with
// "brighten" (32-bit pixels of the image's size) the target is first mixed with
// its red channel, "shadow" / 100 of the target. Colours stay within the alpha.
// Rows go eight pixels at a time through the same float and double arithmetic,
// operation for operation, as ColorUtil::RgbToYuv, the mixes and
// ColorUtil::YuvToRgb of the pixel by pixel loop that takes the last few pixels.

namespace {

using KernelSimd::v8f;
using KernelSimd::v8i;
using KernelSimd::v8u;
typedef double scanV4d __attribute__((vector_size(32)));
typedef int32_t scanV4i __attribute__((vector_size(16)));

// The shares of one band: s of the target against the brightened one, w of the
// target against the pixel's own luminance.
struct ScanShares
{
    double s = 0.0;
    double w = 0.0;
};

LV_KERNEL_INLINE uint32_t enhanceScansPixel(uint32_t p, uint32_t target, const uint32_t *light, const ScanShares &k)
{
    const double s = k.s;
    const double w = k.w;
    int Y, U, V;
    ColorUtil::RgbToYuv(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), Y, U, V);
    int T = KernelBand::redOf(target);
    if (light)
        T = int((T * s + KernelBand::redOf(*light) * (1.0 - s)) / (s + (1.0 - s)));
    int r, g, b;
    ColorUtil::YuvToRgb(int(Y * (1.0 - w) + T * w), U, V, r, g, b);
    return KernelBand::clampedArgb(KernelBand::alphaOf(p), r, g, b);
}

LV_KERNEL_INLINE v8i scanByteLanes(v8u p, int shift)
{
    return __builtin_convertvector((p >> shift) & 255, v8i);
}

LV_KERNEL_INLINE v8i scanClampLanes(v8i v)
{
    const v8i zero = {};
    const v8i top = zero + 255;
    v = v < top ? v : top;
    return v > zero ? v : zero;
}

// int(a * ka + b * kb) lane by lane in double, the sum divided by divisor first
// when divide is set.
LV_KERNEL_INLINE v8i scanMixLanes(v8i a, v8i b, double ka, double kb, bool divide, double divisor)
{
    scanV4i half[4];
    std::memcpy(&half[0], &a, sizeof a);
    std::memcpy(&half[2], &b, sizeof b);
    scanV4i out[2];
    for (int i = 0; i < 2; ++i) {
        scanV4d m = __builtin_convertvector(half[i], scanV4d) * ka + __builtin_convertvector(half[i + 2], scanV4d) * kb;
        if (divide)
            m = m / divisor;
        out[i] = __builtin_convertvector(m, scanV4i);
    }
    v8i r;
    std::memcpy(&r, out, sizeof r);
    return r;
}

LV_KERNEL_CLONES void enhanceScansRow(const uint32_t *src, uint32_t *dst, const uint32_t *light, int width,
                                      ScanShares k)
{
    const double s = k.s;
    const double w = k.w;
    // Eight pixels from src8 into dst8 (which holds their targets), with light8's
    // brightened targets when set. A lambda that takes pointers: the helpers that
    // take 32-byte vectors are called from it, never from the clone itself, as a
    // 32-byte vector goes differently with and without AVX.
    auto eight = [s, w](const uint32_t *src8, uint32_t *dst8, const uint32_t *light8) LV_KERNEL_LAMBDA {
        v8u p;
        v8u t;
        std::memcpy(&p, src8, sizeof p);
        std::memcpy(&t, dst8, sizeof t);
        const v8i r = scanByteLanes(p, 16);
        const v8i g = scanByteLanes(p, 8);
        const v8i b = scanByteLanes(p, 0);
        const v8i a = __builtin_convertvector(p >> 24, v8i);
        // ColorUtil::RgbToYuv.
        const v8i Y = __builtin_convertvector(0.299f * __builtin_convertvector(r, v8f)
                                                  + 0.587f * __builtin_convertvector(g, v8f)
                                                  + 0.114f * __builtin_convertvector(b, v8f),
                                              v8i);
        const v8i U = scanClampLanes(__builtin_convertvector(__builtin_convertvector(b - Y, v8f) * 0.565f + 128.0f, v8i));
        const v8i V = scanClampLanes(__builtin_convertvector(__builtin_convertvector(r - Y, v8f) * 0.713f + 128.0f, v8i));
        v8i T = scanByteLanes(t, 16);
        if (light8) {
            v8u l;
            std::memcpy(&l, light8, sizeof l);
            T = scanMixLanes(T, scanByteLanes(l, 16), s, 1.0 - s, true, s + (1.0 - s));
        }
        const v8i y = scanMixLanes(scanClampLanes(Y), T, 1.0 - w, w, false, 1.0);
        // ColorUtil::YuvToRgb.
        const v8f Uf = __builtin_convertvector(U - 128, v8f);
        const v8f Vf = __builtin_convertvector(V - 128, v8f);
        const v8f Yf = __builtin_convertvector(y, v8f);
        const v8i ro = scanClampLanes(__builtin_convertvector(1.403f * Vf + Yf, v8i));
        const v8i go = scanClampLanes(__builtin_convertvector(-0.344f * Uf + Yf - 0.714f * Vf, v8i));
        const v8i bo = scanClampLanes(__builtin_convertvector(1.77f * Uf + Yf, v8i));
        const v8u out = KernelSimd::packPremultiplied(a, ro, go, bo);
        std::memcpy(dst8, &out, sizeof out);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, dst + x, light ? light + x : nullptr);
    for (; x < width; ++x)
        dst[x] = enhanceScansPixel(src[x], dst[x], light ? light + x : nullptr, k);
}

void kernelEnhanceScans(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    ScanShares k;
    k.s = band.value(QStringLiteral("shadow")).toInt() / 100.0;
    k.w = band.value(QStringLiteral("strength")).toInt() / 100.0;
    const auto *brighten = static_cast<const uint32_t *>(band.value(QStringLiteral("brighten")).value<void *>());
    const bool mixBrighten = brighten && 1.0 - k.s != 0.0;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *light = mixBrighten ? brighten + qint64(y) * im.width : nullptr;
        enhanceScansRow(im.srcRow(y), im.dstRow(y), light, im.width, k);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("EnhanceScans", kernelEnhanceScans, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("strength"), 50, 0, 100)
        .addInt(QStringLiteral("shadow"), 50, 0, 100)
        .addBuffer(QStringLiteral("brighten"), 4, 0, false));

#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelLab.h"
#include "KernelSimd.h"

#include <cmath>

// Colour-space conversions of every pixel, each giving what its ColorUtil
// conversion gives (RGB to HSV, YUV and Lab several pixels at a time). HSV and
// YUV travel packed in the colour channels (hue code, saturation, value; Y, U, V),
// alpha kept; Lab goes to a float table of three values per pixel. The conversions
// back to RGB lower the colours to the alpha, the others store what they compute.

namespace {

// Hue codes 1..254 (grey 0, from hue -1) back to hue: trunc(code / 255 · 361) − 1.
inline int hueOfCode(int code)
{
    return int(float(code) / 255.0f * 361.0f) - 1;
}

template <typename Pixel>
void convertColorRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Pixel pixel)
{
    // Locals: the pixel stores could otherwise alias the request's fields.
    const int W = req->srcWidth;
    const qint64 srcStride = qint64(req->srcWidth) * 4, dstStride = qint64(req->dstWidth) * 4;
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + y * srcStride);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + y * dstStride);
        for (int x = 0; x < W; ++x)
            dst[x] = pixel(src[x]);
    });
}

// Rows of eight pixels at a time through eight(in, out, width, stream), 32-bit
// pixels in and out; a large result goes around the caches.
template <typename Eight>
void convertColorRowsByEight(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                             Eight eight)
{
    const int W = req->srcWidth;
    const qint64 srcStride = qint64(req->srcWidth) * 4, dstStride = qint64(req->dstWidth) * 4;
    const bool stream = KernelSimd::streamsResult(W, req->srcHeight);
    KernelBand::eachFreeRow(req, band, runner, true,
                            [&](int y) { eight(req->src + y * srcStride, req->dst + y * dstStride, W, stream); });
    KernelSimd::endStream(stream);
}

using KernelSimd::v8f;
using KernelSimd::v8i;
using KernelSimd::v8u;

LV_KERNEL_INLINE v8u colorSpaceLoad(const uint8_t *p)
{
    v8u v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

LV_KERNEL_INLINE void colorSpaceStore(uint8_t *p, v8u alphaOf, v8i c1, v8i c2, v8i c3, bool stream)
{
    const v8u out = (alphaOf & 0xff000000u) | __builtin_convertvector(c1, v8u) << 16
                    | __builtin_convertvector(c2, v8u) << 8 | __builtin_convertvector(c3, v8u);
    KernelSimd::putEight(reinterpret_cast<uint32_t *>(p), out, stream);
}

LV_KERNEL_INLINE v8i colorSpaceClamp(v8i v)
{
    v = v > 0 ? v : 0;
    return v < 255 ? v : 255;
}

// ColorUtil::RgbToYuv on eight pixels: the same single-precision operations in the
// same order.
LV_KERNEL_CLONES void yuvRow(const uint8_t *src, uint8_t *dst, int width, bool yOnly, bool stream)
{
    KernelSimd::forEightPixels(src, dst, width, [yOnly, stream](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        const v8u s = colorSpaceLoad(in);
        const v8f r = __builtin_convertvector(v8i(s >> 16 & 0xffu), v8f);
        const v8f g = __builtin_convertvector(v8i(s >> 8 & 0xffu), v8f);
        const v8f b = __builtin_convertvector(v8i(s & 0xffu), v8f);
        const v8i Y = __builtin_convertvector(0.299f * r + 0.587f * g + 0.114f * b, v8i);
        const v8f fy = __builtin_convertvector(Y, v8f);
        const v8i y = colorSpaceClamp(Y);
        if (yOnly) {
            colorSpaceStore(out, s, y, y, y, stream);
            return;
        }
        const v8i u = colorSpaceClamp(__builtin_convertvector((b - fy) * 0.565f + 128.0f, v8i));
        const v8i v = colorSpaceClamp(__builtin_convertvector((r - fy) * 0.713f + 128.0f, v8i));
        colorSpaceStore(out, s, y, u, v, stream);
    });
}

// ColorUtil::RgbToHsv and the hue code on eight pixels, in single precision and
// whole numbers with the same results. The hue there is trunc(60 · (num / diff +
// offset)), wrapped into 0 .. 359, in double precision: here the whole numerator
// 60 · num + 60 · offset · diff (plus 360 · diff below 0, at most 91,800) over diff
// in single precision, whose truncation is the exact floor (a quotient that is not
// whole lies at least 1 / 255 from the next whole number, far beyond a rounding
// step). Where the quotient is whole, the double arithmetic there falls just short
// of it for the hues 62, 70, 85, 123 and 245 to 247 (offsets 2 and 4, whatever
// num and diff give them), and gives one less. The saturation's integer division
// as a single-precision one, which truncates alike for dividends up to 255 · 255.
// The hue code round((h + 1) / 361 · 255) as floor(((h + 1) · 510 + 361) / 722):
// never a half, and the product with 1 / 722 in single precision truncates to it
// for every hue.
LV_KERNEL_CLONES void hsvRow(const uint8_t *src, uint8_t *dst, int width, bool stream)
{
    KernelSimd::forEightPixels(src, dst, width, [stream](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        const v8u s = colorSpaceLoad(in);
        const v8i r = v8i(s >> 16 & 0xffu), g = v8i(s >> 8 & 0xffu), b = v8i(s & 0xffu);
        const v8i max = r > g ? (r > b ? r : b) : (g > b ? g : b);
        const v8i min = r < g ? (r < b ? r : b) : (g < b ? g : b);
        const v8i diff = max - min;
        const v8i grey = diff == 0;
        const v8f fmax = __builtin_convertvector(grey ? 1 : max, v8f);
        const v8i sat = grey ? 0 : __builtin_convertvector(__builtin_convertvector(diff * 255, v8f) / fmax, v8i);
        const v8i num = max == r ? g - b : (max == g ? b - r : r - g);
        const v8i d = grey ? 1 : diff;
        v8i p = num * 60 + (max == r ? 0 : (max == g ? 120 : 240)) * d;
        p = p < 0 ? p + 360 * d : p;
        v8i h = __builtin_convertvector(__builtin_convertvector(p, v8f) / __builtin_convertvector(d, v8f), v8i);
        const v8i shortOfWhole =
            (p == h * d) & ((h == 62) | (h == 70) | (h == 85) | (h == 123) | ((h >= 245) & (h <= 247)));
        h = grey ? -1 : h + shortOfWhole;
        const v8i code =
            __builtin_convertvector(__builtin_convertvector(h * 510 + 871, v8f) * (1.0f / 722.0f), v8i);
        colorSpaceStore(out, s, code, sat, max, stream);
    });
}

inline uint32_t colorSpacePacked(uint32_t alphaOf, int c1, int c2, int c3)
{
    return (alphaOf & 0xff000000u) | uint32_t(c1) << 16 | uint32_t(c2) << 8 | uint32_t(c3);
}

void kernelRgb2HSV(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace KernelBand;
    if (band.value(QStringLiteral("vonly")).toBool()) {
        convertColorRows(req, band, runner, [](uint32_t s) {
            const int l = ColorUtil::getL(redOf(s), greenOf(s), blueOf(s));
            return colorSpacePacked(s, l, l, l);
        });
    } else {
        convertColorRowsByEight(req, band, runner, hsvRow);
    }
}

void kernelHSV2Rgb(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace KernelBand;
    convertColorRows(req, band, runner, [](uint32_t s) {
        int r, g, b;
        ColorUtil::HsvToRgb(hueOfCode(redOf(s)), greenOf(s), blueOf(s), r, g, b);
        return clampedArgb(alphaOf(s), r, g, b);
    });
}

void kernelRgb2YUV(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace KernelBand;
    const bool yOnly = band.value(QStringLiteral("yonly")).toBool();
    convertColorRowsByEight(req, band, runner, [yOnly](const uint8_t *src, uint8_t *dst, int width, bool stream) {
        yuvRow(src, dst, width, yOnly, stream);
    });
}

void kernelYUV2Rgb(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace KernelBand;
    convertColorRows(req, band, runner, [](uint32_t s) {
        int r, g, b;
        ColorUtil::YuvToRgb(redOf(s), greenOf(s), blueOf(s), r, g, b);
        return clampedArgb(alphaOf(s), r, g, b);
    });
}

// L, a, b of every source pixel into "labTable" (W·H·3 floats, row by row); the
// destination is not written.
void kernelRgb2LAB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *table = static_cast<float *>(band.value(QStringLiteral("labTable")).value<void *>());
    if (!table) {
        KernelBand::rows(req, band, runner, false);
        return;
    }
    const int W = req->srcWidth;
    KernelBand::eachFreeRow(req, band, runner, false, [&](int y) {
        float *out = table + qint64(y) * W * 3;
        KernelLab::rgbToLabRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * W * 4), out, out + 1, out + 2,
                               3, W);
    });
}

FilterParamSpec colorSpaceSpec()
{
    return FilterParamSpec().setBands(FilterParamSpec::Bands::Rows);
}

} // namespace

LV_FILTER_KERNEL("Rgb2HSV", kernelRgb2HSV, false, colorSpaceSpec().addBool(QStringLiteral("vonly"), false));
LV_FILTER_KERNEL("HSV2Rgb", kernelHSV2Rgb, false, colorSpaceSpec());
LV_FILTER_KERNEL("Rgb2LAB", kernelRgb2LAB, false,
                 colorSpaceSpec().addBuffer(QStringLiteral("labTable"), 3 * int(sizeof(float)), 0, true));
LV_FILTER_KERNEL("Rgb2YUV", kernelRgb2YUV, false, colorSpaceSpec().addBool(QStringLiteral("yonly"), false));
LV_FILTER_KERNEL("YUV2Rgb", kernelYUV2Rgb, false, colorSpaceSpec());

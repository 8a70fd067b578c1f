#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>

// Colour-space conversions of every pixel, one ColorUtil conversion each. HSV and
// YUV travel packed in the colour channels (hue code, saturation, value; Y, U, V),
// alpha kept; Lab goes to a float table of three values per pixel. The conversions
// back to RGB lower the colours to the alpha, the others store what they compute.

namespace {

// Hue 0..359 as 1..254, grey (-1) as 0: (h + 1) / 361 · 255, rounded half up.
inline int hueCodeOf(int h)
{
    return int(std::floor(float(h + 1) / 361.0f * 255.0f + 0.5f));
}

inline int hueOfCode(int code)
{
    return int(float(code) / 255.0f * 361.0f) - 1;
}

template <typename Pixel>
void convertColorRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Pixel pixel)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x)
            dst[x] = pixel(src[x]);
        runner->stepProgress();
    }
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
        convertColorRows(req, band, runner, [](uint32_t s) {
            int h, sat, v;
            ColorUtil::RgbToHsv(redOf(s), greenOf(s), blueOf(s), h, sat, v);
            return colorSpacePacked(s, hueCodeOf(h), sat, v);
        });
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
    if (band.value(QStringLiteral("yonly")).toBool()) {
        convertColorRows(req, band, runner, [](uint32_t s) {
            int Y, u, v;
            ColorUtil::RgbToYuv(redOf(s), greenOf(s), blueOf(s), Y, u, v);
            return colorSpacePacked(s, Y, Y, Y);
        });
    } else {
        convertColorRows(req, band, runner, [](uint32_t s) {
            int Y, u, v;
            ColorUtil::RgbToYuv(redOf(s), greenOf(s), blueOf(s), Y, u, v);
            return colorSpacePacked(s, Y, u, v);
        });
    }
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
    using namespace KernelBand;
    auto *table = static_cast<float *>(band.value(QStringLiteral("labTable")).value<void *>());
    const Rows rows = KernelBand::rows(req, band, runner, false);
    if (!table)
        return;
    const int W = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * W * 4);
        float *out = table + qint64(y) * W * 3;
        for (int x = 0; x < W; ++x, out += 3)
            ColorUtil::RgbToLab(redOf(src[x]), greenOf(src[x]), blueOf(src[x]), out[0], out[1], out[2]);
        runner->stepProgress();
    }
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

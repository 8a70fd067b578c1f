#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "Lut.h"
#include "kernelLut.h"

namespace {
namespace BlendColorBand {

// One solid colour "color" (0xAARRGGBB) blended over every pixel by the mode
// "blend" (an unknown id blends as normal) at "alpha" percent, each colour then
// lowered to the alpha. Row bands, no cancellation polling.
//
// With an opaque colour a separable mode gives every channel from that channel
// alone, so three tables of the 256 results run through the lookup kernel; the
// other modes, and a translucent colour whose weight depends on each pixel's
// alpha, blend pixel by pixel.
void kernelBlendColor(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const uint32_t color = band.value(QStringLiteral("color")).toUInt();
    const int mode = ColorUtil::blendModeFromId(band.value(QStringLiteral("blend")).toString());
    const int opacity = band.value(QStringLiteral("alpha")).toInt();
    const bool separable = mode <= ColorUtil::BlendPinLight;
    if (opacity <= 0 || (separable && color >> 24 == 255)) {
        QVariantMap lutBand{{QStringLiteral("startY"), band.value(QStringLiteral("startY"))},
                            {QStringLiteral("endY"), band.value(QStringLiteral("endY"))}};
        Lut lut;
        if (opacity > 0) {
            for (int i = 0; i < 256; ++i) {
                const uint32_t grey = 0xFF000000u | uint32_t(i) * 0x010101u;
                const uint32_t t = ColorBlend::pixel(grey, color, mode, opacity);
                for (int c = 0; c < 3; ++c)
                    lut.table(c)[i] = uchar(t >> (16 - 8 * c));
            }
            lutBand.insert(QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void *>(&lut)));
        }
        kernelLut(req, lutBand, runner);
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        for (int x = 0; x < width; ++x)
            dst[x] = KernelBand::clampedPixel(ColorBlend::pixel(src[x], color, mode, opacity));
        runner->stepProgress();
    }
}

} // namespace BlendColorBand
} // namespace

LV_FILTER_KERNEL("BlendColor", BlendColorBand::kernelBlendColor, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
                     .addText(QStringLiteral("blend"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 0, 0, 100));

#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

namespace {
namespace GradientMapBand {

// The table entry of a pixel: its luminance in single precision, each product and
// sum rounded to float as written (the band loops keep that order), truncated and
// taken modulo 256.
inline int luminanceIndex(uint32_t p)
{
    const float r = float(KernelBand::redOf(p));
    const float g = float(KernelBand::greenOf(p));
    const float b = float(KernelBand::blueOf(p));
    const float s = (r * 0.299f + g * 0.587f) + b * 0.114f;
    return int(s) & 255;
}

// Every pixel takes the colour of "color" (256 words 0xAARRGGBB, the entry's alpha
// unused) at its luminance, keeping its own alpha; that colour is blended over the
// pixel by "blend" at "alpha" percent unless the mode is normal at full opacity.
// Rows are addressed by the images' widths. Row bands, no cancellation polling.
void kernelGradientMap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *table = static_cast<const uint32_t *>(band.value(QStringLiteral("color")).value<void *>());
    const int mode = ColorUtil::blendModeFromId(band.value(QStringLiteral("blend")).toString());
    const int opacity = band.value(QStringLiteral("alpha")).toInt();
    const bool blend = mode != ColorUtil::BlendNormal || opacity < 100;
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!table)
        return;
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src) + qint64(y) * req->srcWidth;
        auto *dst = reinterpret_cast<uint32_t *>(req->dst) + qint64(y) * req->dstWidth;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            uint32_t out = (p & 0xFF000000u) | (table[luminanceIndex(p)] & 0x00FFFFFFu);
            if (blend)
                out = ColorBlend::pixel(p, out, mode, opacity);
            dst[x] = out >> 24 < 255 ? KernelBand::clampedPixel(out) : out;
        }
        runner->stepProgress();
    }
}

} // namespace GradientMapBand
} // namespace

LV_FILTER_KERNEL("GradientMap", GradientMapBand::kernelGradientMap, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addBuffer(QStringLiteral("color"), 0, 256 * 4, true)
                     .addText(QStringLiteral("blend"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 0, 0, 100));

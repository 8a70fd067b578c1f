#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterGradient.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

namespace {
namespace GradientFillBand {

// Lays the gradient of two prepared renderers over every pixel: the colour
// renderer ("colorEngine") gives each pixel's position and colour, the opacity
// renderer ("opacityEngine") the alpha there; that non-premultiplied layer is
// blended over the pixel by "blend" at "alpha" percent and each colour lowered to
// the alpha. The renderers are only read, so every band shares them. Rows are
// addressed by the images' widths. Row bands, no cancellation polling.
void kernelGradientFill(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using GradientEngine::FilterGradient;
    const auto *color = static_cast<const FilterGradient *>(band.value(QStringLiteral("colorEngine")).value<void *>());
    const auto *opacity =
        static_cast<const FilterGradient *>(band.value(QStringLiteral("opacityEngine")).value<void *>());
    const int mode = ColorUtil::blendModeFromId(band.value(QStringLiteral("blend")).toString());
    const int alpha = band.value(QStringLiteral("alpha")).toInt();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!color || !opacity)
        return;
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src) + qint64(y) * req->srcWidth;
        auto *dst = reinterpret_cast<uint32_t *>(req->dst) + qint64(y) * req->dstWidth;
        for (int x = 0; x < width; ++x) {
            const double t = color->calcRate(x, y);
            QColor c = color->valueForColor(t);
            c.setAlpha(opacity->valueForAlpha(t));
            dst[x] = KernelBand::clampedPixel(ColorBlend::pixel(src[x], c.rgba(), mode, alpha));
        }
        runner->stepProgress();
    }
}

} // namespace GradientFillBand
} // namespace

LV_FILTER_KERNEL("GradientFill", GradientFillBand::kernelGradientFill, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addPointer(QStringLiteral("colorEngine"), true)
                     .addPointer(QStringLiteral("opacityEngine"), true)
                     .addText(QStringLiteral("blend"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 0, 0, 100));

#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

// Scan enhancement: the luminance of each pixel is moved toward a prepared target
// by "strength" / 100, its chroma kept (YUV). The target is the red channel of the
// destination's own pixel, which the worker has filled beforehand; with
// "brighten" (32-bit pixels of the image's size) the target is first mixed with
// its red channel, "shadow" / 100 of the target. Colours stay within the alpha.

namespace {

void kernelEnhanceScans(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const double s = band.value(QStringLiteral("shadow")).toInt() / 100.0;
    const double w = band.value(QStringLiteral("strength")).toInt() / 100.0;
    const auto *brighten = static_cast<const uint32_t *>(band.value(QStringLiteral("brighten")).value<void *>());
    const bool mixBrighten = brighten && 1.0 - s != 0.0;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        const uint32_t *light = mixBrighten ? brighten + qint64(y) * im.width : nullptr;
        for (int x = 0; x < im.width; ++x) {
            const uint32_t p = src[x];
            int Y, U, V;
            ColorUtil::RgbToYuv(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), Y, U, V);
            int T = KernelBand::redOf(dst[x]);
            if (light)
                T = int((T * s + KernelBand::redOf(light[x]) * (1.0 - s)) / (s + (1.0 - s)));
            int r, g, b;
            ColorUtil::YuvToRgb(int(Y * (1.0 - w) + T * w), U, V, r, g, b);
            dst[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), r, g, b);
        }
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

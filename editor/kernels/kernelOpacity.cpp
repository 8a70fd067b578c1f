#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

// The whole pixel scaled by "opacity" / 100, each channel truncated, colours lowered
// to the new alpha.

namespace {

LV_KERNEL_CLONES void opacityRow(const uint32_t *src, uint32_t *dst, int width, float m)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const int a = int(float(KernelBand::alphaOf(p)) * m);
        dst[x] = KernelBand::clampedArgb(a, int(float(KernelBand::redOf(p)) * m),
                                         int(float(KernelBand::greenOf(p)) * m), int(float(KernelBand::blueOf(p)) * m));
    }
}

void kernelOpacity(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float m = float(band.value(QStringLiteral("opacity")).toInt()) / 100.0f;
    for (int y = rows.first; y < rows.last; ++y) {
        opacityRow(im.srcRow(y), im.dstRow(y), im.width, m);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Opacity", kernelOpacity, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("opacity"), 100, 0, 100));

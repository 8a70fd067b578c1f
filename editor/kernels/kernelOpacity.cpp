#include "FilterKernelRegistry.h"
#include "KernelBand.h"

// The whole pixel scaled by "opacity" / 100, each channel truncated, colours lowered
// to the new alpha.

namespace {

// The scaled value of every channel value, taken once per band: the same float
// product, truncated, as a multiplication per pixel would give.
void opacityRow(const uint32_t *src, uint32_t *dst, int width, const int *scaled)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        dst[x] = KernelBand::clampedArgb(scaled[KernelBand::alphaOf(p)], scaled[KernelBand::redOf(p)],
                                         scaled[KernelBand::greenOf(p)], scaled[KernelBand::blueOf(p)]);
    }
}

void kernelOpacity(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float m = float(band.value(QStringLiteral("opacity")).toInt()) / 100.0f;
    int scaled[256];
    for (int c = 0; c < 256; ++c)
        scaled[c] = int(float(c) * m);
    for (int y = rows.first; y < rows.last; ++y) {
        opacityRow(im.srcRow(y), im.dstRow(y), im.width, scaled);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Opacity", kernelOpacity, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("opacity"), 100, 0, 100));

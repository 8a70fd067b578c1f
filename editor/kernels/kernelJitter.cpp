#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"

namespace {

int jitterOffset(int radius)
{
    return int((double(KernelRandom::unit()) - 0.5) * (2.0 * radius));
}

// Each pixel is the source pixel at a random offset of up to "radius" on each
// axis, the position clamped to the image.
void kernelJitter(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int radius = band.value(QStringLiteral("radius")).toInt();
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const int ox = jitterOffset(radius);
            const int oy = jitterOffset(radius);
            const int sx = qMax(qMin(x + ox, im.width - 1), 0);
            const int sy = qMax(qMin(y + oy, im.height - 1), 0);
            dst[x] = im.srcRow(sy)[sx];
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Jitter", kernelJitter, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .setRandom(true)
        .addInt(QStringLiteral("radius"), 0, 0, 1000000));

#include "FilterKernelRegistry.h"
#include "FilterStainedGlassEngine.h"
#include "KernelBand.h"

namespace {

// Stained glass: every pixel of the band asked of the engine at "engine", set up
// for the image before the run and only read here.
void kernelStainedGlass(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const auto *engine =
        static_cast<const FilterStainedGlassEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine || engine->columns() <= 0)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x)
            dst[x] = engine->getPixel(x, y, im.src, im.width, im.height);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("StainedGlass", kernelStainedGlass, false,
    FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("engine"), true));

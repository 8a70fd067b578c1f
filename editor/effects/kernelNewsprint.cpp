#include "FilterKernelRegistry.h"
#include "FilterNewsprintEngine.h"
#include "KernelBand.h"

namespace {

// Each row of the band rendered by the halftone engine at "engine"; without an
// engine nothing is written.
void kernelNewsprint(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterNewsprintEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine)
        return;
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        engine->processLine(y, im.srcRow(y), im.dstRow(y), im.width);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Newsprint", kernelNewsprint, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("engine"), false));

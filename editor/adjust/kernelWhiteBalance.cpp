#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWhiteBalanceEngine.h"
#include "KernelBand.h"

namespace {

// Every pixel of the band's rows through the prepared engine "engine"; writes
// nothing without one.
void kernelWhiteBalance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterWhiteBalanceEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!engine)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        engine->adjustRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
                          reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("WhiteBalance", kernelWhiteBalance, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("engine"), true));

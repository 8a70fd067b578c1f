#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWhiteBalanceEngine.h"
#include "KernelBand.h"
#include "KernelSimd.h"

namespace {

// Every pixel of the band's rows through the prepared engine "engine"; writes
// nothing without one.
void kernelWhiteBalance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterWhiteBalanceEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!engine || rows.first >= rows.last)
        return;
    // Rows shared out between the filter threads as they come free.
    const int height = qMin(req->srcHeight, req->dstHeight);
    const bool stream = KernelSimd::streamsResult(req->dstWidth, height);
    KernelBand::RowBlocks blocks(req, band, height, 16, 4, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            engine->adjustRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
                              reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth,
                              stream);
    }
    KernelSimd::endStream(stream);
}

} // namespace

LV_FILTER_KERNEL("WhiteBalance", kernelWhiteBalance, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("engine"), true));

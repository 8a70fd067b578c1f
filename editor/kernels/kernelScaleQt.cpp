// "ScaleQt": the area-averaging scaler over rows. Its threads share the
// destination rows of the dispatch's bands ("startY" .. "endY" - 1) of a
// destination whose size may differ from the source's; the destination is never
// the source.

#include "FilterKernelRegistry.h"
#include "FilterScaleEngine.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

namespace {

void kernelScaleQt(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *info = static_cast<FilterScaleEngine::ScaleInfo *>(band.value(QStringLiteral("scaleInfo")).value<void *>());
    if (!info)
        return;
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (!req->dst)
        return;
    // Rows are independent: the threads share them in blocks of eight (the scaler
    // steps the progress of the rows it does).
    KernelBand::RowBlocks rows(req, band, req->dstHeight, 8, 8, nullptr);
    FilterScaleEngine::scaleRuns(info, reinterpret_cast<unsigned int *>(req->dst), req->dstWidth, req->dstWidth,
                                 req->srcWidth, [&rows](int &from, int &to) { return rows.next(from, to); }, runner);
}

} // namespace

// The tables belong to the requester and match the request's source and
// destination sizes.
LV_FILTER_KERNEL("ScaleQt", kernelScaleQt, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("scaleInfo"), true));

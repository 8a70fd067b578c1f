// "ScaleQt": the area-averaging scaler over a band of rows. It writes destination
// rows "startY" .. "endY" - 1 of a destination whose size may differ from the
// source's; the destination is never the source.

#include "FilterKernelRegistry.h"
#include "FilterScaleEngine.h"
#include "FilterThreadWorkerReq.h"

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
    FilterScaleEngine::scale(info, reinterpret_cast<unsigned int *>(req->dst), 0, 0, 0, 0, req->dstWidth,
                             req->dstHeight, req->dstWidth, req->srcWidth, qMax(startY, 0),
                             qMin(endY, req->dstHeight), runner);
}

} // namespace

// The tables belong to the requester and match the request's source and
// destination sizes.
LV_FILTER_KERNEL("ScaleQt", kernelScaleQt, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("scaleInfo"), true));

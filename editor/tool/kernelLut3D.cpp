#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "Lut3D.h"

namespace {


// Maps every pixel of the band through the 3D table under "lut" (tetrahedral,
// clamped to its alpha). Source and destination may be the same image.
void kernelLut3D(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *lut = static_cast<const Lut3D *>(band.value(QStringLiteral("lut")).value<void *>());
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (!lut || endY <= startY || !req->src || !req->dst || req->dstWidth < req->srcWidth)
        return;
    const int first = qMax(startY, 0);
    const int last = qMin(endY, qMin(req->srcHeight, req->dstHeight));
    const int width = req->srcWidth;
    for (int y = first; y < last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src) + qint64(y) * width;
        auto *dst = reinterpret_cast<uint32_t *>(req->dst) + qint64(y) * req->dstWidth;
        lut->getValues(src, dst, width);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Lut3D", kernelLut3D, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("lut"), true));

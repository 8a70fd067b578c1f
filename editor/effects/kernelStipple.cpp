#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "Stippler.h"

#include <QMutexLocker>

namespace {

// One relaxation step of the stippler at "handle", spread over the bands: the
// request's image is a grid whose cell (x, y) stands for stipple y × width + x.
// Each band relaxes its cells and adds the sum of their displacements to the
// stippler's total once, under the user mutex, since every band adds to it.
void kernelStipple(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    void *handle = band.value(QStringLiteral("handle")).value<void *>();
    if (!handle)
        return;
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const int width = req->srcWidth;
    double sum = 0;
    for (int y = startY; y < endY; ++y)
        for (int x = 0; x < width; ++x)
            sum += stippler_redistribute(handle, y * width + x);
    QMutexLocker lock(runner->userMutex());
    stippler_addDisplacement(handle, sum);
}

} // namespace

LV_FILTER_KERNEL("Stipple", kernelStipple, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("handle"), false));

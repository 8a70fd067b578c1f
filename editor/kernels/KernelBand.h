#pragma once

// The frame that the per-row band kernels share: the rows of the band they may
// touch, with the band's progress started, and the GPU path whose failure (a false
// result or an exception) is reported with setOpenClError(1), so that the
// controller reruns the operation on the CPU.

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "OpenCLDispatch.h"

namespace KernelBand {

// Rows first .. last - 1 of the band, within the source (and the destination when
// the kernel writes one); empty when there is nothing to do.
struct Rows
{
    int first = 0;
    int last = 0;
};

// Starts the progress of the band "startY" .. "endY" (one step per row) and
// returns the rows that exist.
inline Rows rows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, bool writes)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (endY <= startY || !req->src || (writes && (!req->dst || req->dstWidth < req->srcWidth)))
        return Rows();
    Rows r;
    r.first = qMax(startY, 0);
    r.last = qMin(endY, writes ? qMin(req->srcHeight, req->dstHeight) : req->srcHeight);
    return r;
}

// Runs gpuPath(), which returns false on failure.
template <typename GpuPath>
void runOpenCl(FilterThreadWorker *runner, GpuPath gpuPath)
{
    bool done = false;
    try {
        done = gpuPath();
    } catch (...) {
        done = false;
    }
    if (!done)
        runner->setOpenClError(1);
}

// One work item per pixel: cuts the source into the dispatch's pieces of rows and
// runs the current program kernel on them in order, one progress step a piece;
// false when a piece fails.
inline bool runPixelPieces(OpenCL::Dispatch &dispatch, FilterThreadWorkerReq *req, FilterThreadWorker *runner)
{
    const int pieces = dispatch.ExecCommandParam(2, req->srcWidth, req->srcHeight, 0, 0);
    runner->initProgressSteps(req, pieces);
    for (int i = 0; i < pieces; ++i) {
        if (!dispatch.ExecCommand(i))
            return false;
        runner->stepProgress();
    }
    return true;
}

} // namespace KernelBand

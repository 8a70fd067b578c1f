#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Each colour becomes its minimum over an s x s window (s = "kernelSize").
void kernelErode(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Integer, "erode.cl", "erode"); });
    else
        runBand(req, band, runner, Window::Integer, false);
}

} // namespace

LV_FILTER_KERNEL("Erode", kernelErode, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("kernelSize"), 3, 0, kMaxKernelSize));

#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Each colour becomes its maximum over an s x s window (s = "kernelSize").
void kernelDilate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Integer, "dilate.cl", "dilate"); });
    else
        runBand(req, band, runner, Window::Integer, true);
}

} // namespace

LV_FILTER_KERNEL("Dilate", kernelDilate, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("kernelSize"), 3, 0, kMaxKernelSize));

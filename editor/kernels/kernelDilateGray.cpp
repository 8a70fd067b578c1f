#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Grey from the maximum of the red channel over a window of fractional size "kernelSize".
void kernelDilateGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Grey, "dilatef.cl", "dilategray"); });
    else
        runBand(req, band, runner, Window::Grey, true);
}

} // namespace

LV_FILTER_KERNEL("DilateGray", kernelDilateGray, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("kernelSize"), 1.0, 0.0, kMaxKernelSize));

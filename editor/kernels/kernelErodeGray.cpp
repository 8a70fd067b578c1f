#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Grey from the minimum of the red channel over a window of fractional size "kernelSize".
void kernelErodeGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Grey, "erodef.cl", "erodegray"); });
    else
        runBand(req, band, runner, Window::Grey, false);
}

} // namespace

LV_FILTER_KERNEL("ErodeGray", kernelErodeGray, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("kernelSize"), 1.0, 0.0, kMaxKernelSize));

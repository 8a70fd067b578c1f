/*
 * Registers the "ErodeFloat" filter, whose row bands go either to the "erodef" OpenCL kernel or to
 * runBand on the CPU, both with Window::Fractional.
 */
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Each colour becomes its minimum over a window of fractional size "kernelSize".
void kernelErodeFloat(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Fractional, "erodef.cl", "erodef"); });
    else
        runBand(req, band, runner, Window::Fractional, false);
}

} // namespace

// kernelSize is declared as a real here because the window takes fractional sizes.
LV_FILTER_KERNEL("ErodeFloat", kernelErodeFloat, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("kernelSize"), 1.0, 0.0, kMaxKernelSize));

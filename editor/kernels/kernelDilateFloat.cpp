/*
 * Registers a per-channel maximum filter that runs through OpenCL or on the CPU as the request
 * asks.
 */
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"

using namespace KernelMorphology;

namespace {

// Each colour becomes its maximum over a window of fractional size "kernelSize".
void kernelDilateFloat(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // Both branches must name the same window kind, or the two paths would give different results.
    if (req->useOpenCL)
        KernelBand::runOpenCl(
            runner, [&] { return gpuPath(req, band, runner, Window::Fractional, "dilatef.cl", "dilatef"); });
    else
        runBand(req, band, runner, Window::Fractional, true);
}

} // namespace

// A real parameter, so a size such as 2.5 keeps its fraction.
LV_FILTER_KERNEL("DilateFloat", kernelDilateFloat, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("kernelSize"), 1.0, 0.0, kMaxKernelSize));

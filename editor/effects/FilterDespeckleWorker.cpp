#include "FilterDespeckleWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"

#include <climits>

QImage FilterDespeckleWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    return EffectKernelRun::intoNew(*this, QStringLiteral("Despeckle"), image, parameters, progressStart,
                                    progressEnd);
}

FilterParamSpec FilterDespeckleWorker::parameterSpec() const
{
    // The kernel's rings hold the pixels of a 61 x 61 window.
    return FilterParamSpec()
        .addReal(QStringLiteral("radius"), 3, 1, 30)
        .addReal(QStringLiteral("black"), 0, 0, 255)
        .addReal(QStringLiteral("white"), 255, 0, 255)
        .addBool(QStringLiteral("adaptive"), false)
        // Recorded with each run, so that a redo draws the same numbers.
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX);
}

LV_FILTER_WORKER(FilterDespeckleWorker);

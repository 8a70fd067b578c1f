/*
 * Passes the image and the unchanged parameter map to the "Noise" kernel, which renders into a new
 * image.
 */
#include "FilterNoiseWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"

#include <climits>

QImage FilterNoiseWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    return EffectKernelRun::intoNew(*this, QStringLiteral("Noise"), image, parameters, progressStart, progressEnd);
}

FilterParamSpec FilterNoiseWorker::parameterSpec() const
{
    // The numbers after a key are its default, then its lowest and highest value: amount starts at
    // 100 and stays within 10 to 400.
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 0, 0, 3)
        .addReal(QStringLiteral("amount"), 100, 10, 400)
        .addBool(QStringLiteral("mono"), false)
        // Recorded with each run, so that a redo draws the same numbers.
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX);
}

LV_FILTER_WORKER(FilterNoiseWorker);

/*
 * Passes a run on to the simple worker with a fresh map that holds one key, so nothing else the
 * caller sends gets through.
 */
#include "FilterLeveltestWorker.h"

#include "FilterParamSpec.h"
#include "FilterWorkerRegistry.h"

FilterLeveltestWorker::FilterLeveltestWorker()
    : FilterSimpleWorker(QStringLiteral("Leveltest"))
{
}

QImage FilterLeveltestWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    // An absent key reaches the kernel as an invalid value.
    const QString key = QStringLiteral("amount");
    return FilterSimpleWorker::processImage(image, {{key, parameters.value(key)}}, progressStart, progressEnd);
}

FilterParamSpec FilterLeveltestWorker::parameterSpec() const
{
    // The range is declared here, while processImage() forwards the value without clamping it.
    return FilterParamSpec().addReal(QStringLiteral("amount"), 0.0, -255.0, 255.0);
}

LV_FILTER_WORKER(FilterLeveltestWorker);

/*
 * Turns the level setting into a lookup table and leaves the pixel work to the base class. Only
 * that table is passed on, not the caller's other parameters; a missing level counts as a
 * default-constructed one.
 */
#include "FilterLevelWorker.h"

#include "FilterWorkerRegistry.h"
#include "Level.h"

QImage FilterLevelWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const Lut lut = parameters.value(QStringLiteral("level")).value<Level>().toLut();
    return FilterLutWorker::processImage(image, {{QStringLiteral("lutRgb"), QVariant::fromValue(lut)}},
                                         progressStart, progressEnd);
}

FilterParamSpec FilterLevelWorker::parameterSpec() const
{
    return FilterParamSpec().addValue(QStringLiteral("level"), qMetaTypeId<Level>(), QVariant::fromValue(Level()));
}

LV_FILTER_WORKER(FilterLevelWorker);

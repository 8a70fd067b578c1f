/*
 * Turns the curve and its strength into one lookup table, which the base class then applies to the
 * photo's pixels.
 */
#include "FilterCurveWorker.h"

#include "Curve.h"
#include "FilterWorkerRegistry.h"

QImage FilterCurveWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const auto amount = parameters.constFind(QStringLiteral("amount"));
    // A missing "amount" must be told from a stored 0: toInt() on a missing value gives 0, no
    // change at all, where 100 is meant.
    const int percent = amount == parameters.constEnd() ? 100 : amount->toInt();
    const Lut lut = parameters.value(QStringLiteral("curve")).value<Curve>().toLut(percent / 100.0);
    return FilterLutWorker::processImage(image, {{QStringLiteral("lutRgb"), QVariant::fromValue(lut)}},
                                         progressStart, progressEnd);
}

FilterParamSpec FilterCurveWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 100, 0, 100)
        .addValue(QStringLiteral("curve"), qMetaTypeId<Curve>(), QVariant::fromValue(Curve()));
}

LV_FILTER_WORKER(FilterCurveWorker);

/*
 * Narrows the parameters to "amount" before the base class runs the kernel, and supplies preset
 * levels whose value is the percentage itself, so the selected value becomes "amount" without a
 * table.
 */
#include "FilterVibranceWorker.h"

#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

FilterVibranceWorker::FilterVibranceWorker()
    : FilterSimpleWorker(QStringLiteral("Vibrance"))
{
    auto *preset = new FilterWorkerPreset;
    for (int value = 10; value <= 100; value += 10)
        preset->addLevel(value, QStringLiteral("%1").arg(value), QStringLiteral("%1%").arg(value));
    // An index, not a value: levels count from 0, so 5 is the sixth, 10 * (5 + 1) = 60.
    preset->setDefaultLevel(5);
    setPreset(preset);
}

QImage FilterVibranceWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    return FilterSimpleWorker::processImage(
        image, {{QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))}}, progressStart, progressEnd);
}

ActionProperty FilterVibranceWorker::presetActionProperty() const
{
    ActionProperty property;
    property.set(QStringLiteral("amount"), preset() ? preset()->value() : 0);
    return property;
}

LV_FILTER_WORKER(FilterVibranceWorker);

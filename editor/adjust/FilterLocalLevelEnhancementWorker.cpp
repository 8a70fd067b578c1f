/*
 * Sets up a simple kernel worker with three strengths and translates the chosen one into the
 * kernel's threshold.
 */
#include "FilterLocalLevelEnhancementWorker.h"

#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <QObject>

FilterLocalLevelEnhancementWorker::FilterLocalLevelEnhancementWorker()
    : FilterSimpleWorker(QStringLiteral("LocalLevelEnhancement"))
{
    auto *preset = new FilterWorkerPreset;
    preset->addLevel(0, QObject::tr("filter/low"));
    preset->addLevel(10, QObject::tr("filter/mid"));
    preset->addLevel(50, QObject::tr("filter/high"));
    preset->setDefaultLevel(1);
    setPreset(preset);
}

ActionProperty FilterLocalLevelEnhancementWorker::presetActionProperty() const
{
    ActionProperty property;
    // The stored levels are whole numbers in hundredths: 10, the default at index 1, becomes 0.1
    // and 50 becomes 0.5. Without a preset the property stays empty.
    if (const FilterWorkerPreset *levels = preset())
        property.set(QStringLiteral("threshold"), levels->value() / 100.0);
    return property;
}

LV_FILTER_WORKER(FilterLocalLevelEnhancementWorker);

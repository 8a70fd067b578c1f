/*
 * Lists a preset's levels as one batch combo and turns the chosen value back into a level; both
 * functions must keep the same offset of one between value and level.
 */
#include "FilterPresetLevels.h"

#include "FilterBatchParameter.h"
#include "FilterWorker.h"
#include "FilterWorkerPreset.h"

namespace FilterPresetLevels {

QList<FilterBatchParameter *> batchParameterList(const FilterWorkerPreset *preset, const QString &title)
{
    if (!preset)
        return {};
    QList<FilterBatchComboParameter::Entry> entries;
    entries.append({QString(), 0});
    for (int i = 0; i < preset->count(); ++i) {
        if (preset->hasSeparator(i))
            entries.append({QString(), QVariant()});
        entries.append({preset->levelName(i, true), i + 1});
    }
    return {new FilterBatchComboParameter(QStringLiteral("amount"), title, entries)};
}

ActionProperty actionProperty(const FilterWorker &worker, const QList<FilterBatchParameter *> &parameters)
{
    // Stays 0 for an empty list or a first parameter of neither type, so setLevel then receives
    // -1.
    int value = 0;
    if (!parameters.isEmpty()) {
        if (const auto *combo = dynamic_cast<const FilterBatchComboParameter *>(parameters.first()))
            value = combo->value().toInt();
        else if (const auto *slider = dynamic_cast<const FilterBatchSliderParameter *>(parameters.first()))
            value = slider->value();
    }
    // The third level, i = 2, is listed with value 3 and comes back here as setLevel(2).
    if (FilterWorkerPreset *preset = worker.preset())
        preset->setLevel(value - 1);
    return worker.presetActionProperty();
}

} // namespace FilterPresetLevels

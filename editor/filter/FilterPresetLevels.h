#pragma once

#include "ActionProperty.h"

#include <QList>
#include <QString>

class FilterBatchParameter;
class FilterWorker;
class FilterWorkerPreset;

// The batch description shared by the workers whose preset levels are the whole
// of their settings (sharpen, bloom, vignette): one combo "amount" whose first
// entry (empty, value 0) leaves the image as it is and whose entry of value v
// selects level v - 1.
namespace FilterPresetLevels {

// The combo: (empty, 0), then for every level a separator entry where the preset
// has one, and (the level's long name, level + 1). Empty without a preset.
QList<FilterBatchParameter *> batchParameterList(const FilterWorkerPreset *preset, const QString &title);
// Selects level v - 1 for the value v of the first parameter and answers the
// worker's presetActionProperty().
ActionProperty actionProperty(const FilterWorker &worker, const QList<FilterBatchParameter *> &parameters);

} // namespace FilterPresetLevels

#include "EditorPropertyBilateral.h"

#include "CoSliderBox.h"
#include "FilterBlurWorker.h"
#include "FilterWorkerRegistry.h"
#include "WidgetStateHolder.h"

#include <cmath>

namespace {

const QString kBilateralRadius = QStringLiteral("radius");
const QString kBilateralDenoise = QStringLiteral("FilterDenoiseWorker");
// The noise-reduction worker's methods of entries 2 and 3.
constexpr int kBilateralMedianType = 6;
constexpr int kBilateralGridType = 1;

int bilateralTenths(double value)
{
    return int(std::trunc(value * 10.0 + 1e-4));
}

} // namespace

EditorPropertyBilateral::EditorPropertyBilateral(EditorArea *area)
    : EditorEffectWidget(area, "filter/bilateral", false, nullptr)
    , mRadius(addSliderBox("radius", 5, 300, 40, 50))
{
    mWorkers[0] = new FilterBlurWorker;
    mWorkers[1] = new FilterLensblurWorker;
    mWorkers[2] = FilterWorkerRegistry::create(kBilateralDenoise, kBilateralMedianType);
    mWorkers[kGridIndex] = FilterWorkerRegistry::create(kBilateralDenoise, kBilateralGridType);
    for (int i = 0; i < kWorkerCount; ++i)
        if (i != kGridIndex)
            adoptWorker(mWorkers[size_t(i)]);
    setWorker(mWorkers[kGridIndex]);
    cancellablePreviews()->addSliderBox(mRadius);
    finishControls(CompareSplit, WithPresets);
}

FilterWorker *EditorPropertyBilateral::tableWorker(int index) const
{
    return index >= 0 && index < kWorkerCount ? mWorkers[size_t(index)] : nullptr;
}

void EditorPropertyBilateral::restoreDefaults()
{
    FilterWorker *grid = mWorkers[kGridIndex];
    if (!grid)
        return;
    grid->resetPreset();
    grid->setPresetImageSize(sourceImageSize());
    const QSignalBlocker blocker(mRadius);
    mRadius->setValue(grid->presetActionProperty().value(kBilateralRadius).toDouble());
}

void EditorPropertyBilateral::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("index"), kGridIndex);
    property.set(kBilateralRadius, float(mRadius->value()));
    property.set(QStringLiteral("amount"), mRadius->value());
    property.set(QStringLiteral("type"), kBilateralGridType);
    property.set(QStringLiteral("useopencl"), true);
}

void EditorPropertyBilateral::showPresetMenu()
{
    openPresetMenu(
        mWorkers[kGridIndex],
        [this](const QVariantMap &level) {
            return bilateralTenths(level.value(kBilateralRadius).toDouble()) == bilateralTenths(mRadius->value());
        },
        [this](const QVariantMap &level) {
            {
                const QSignalBlocker blocker(mRadius);
                mRadius->setValue(level.value(kBilateralRadius).toDouble());
            }
            onValueChanged();
        });
}

void EditorPropertyBilateral::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    // Recorded actions and saved presets carry the index; one outside the table,
    // or naming a worker that is not at hand, runs the bilateral grid.
    int index = property.value(QStringLiteral("index"), 0).toInt();
    if (!tableWorker(index))
        index = kGridIndex;
    // Only a preview can be cancelled, not the apply run or a replay.
    setWaitingCancelable(preview);
    startWorker(mWorkers[size_t(index)], image, property, preview ? 1 : 0);
}

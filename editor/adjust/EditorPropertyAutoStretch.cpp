/*
 * Drives the auto level and auto contrast tools with a single threshold slider. The slider's 10 to
 * 100 maps to a threshold of 0 to 0.5 by two straight lines that meet at 50. New photos and chosen
 * presets set the slider silently and then start one run, for which makeProperty() turns the
 * slider back into a threshold.
 */
#include "EditorPropertyAutoStretch.h"

#include "CoSliderBox.h"
#include "FilterColorWorker.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Slider 10 gives 0, 30 gives 0.05, 50 gives 0.1, 75 gives 0.3 and 100 gives 0.5. Anything below
// 10 is held at 0, and a fraction is dropped first.
float AutoStretchScale::thresholdFromSlider(double sliderValue)
{
    const int a = int(sliderValue);
    double t;
    if (a >= 50)
        t = std::min(double((a - 50) / 50.0f) * 0.4 + 0.1, 0.5);
    else
        t = std::min(double((a - 10) / 40.0f) * 0.1, 0.1);
    return float(std::max(t, 0.0));
}

// The inverse, rounded to the nearest step by adding 0.5 before floor: 0.3 gives 75.5 and so 75.
// The result is held between 10 and 100.
int AutoStretchScale::sliderFromThreshold(float threshold)
{
    const double v = threshold;
    int s;
    if (v >= 0.1)
        s = std::min(int(std::floor((v - 0.1) / 0.4 * 50.0 + 50.0 + 0.5)), 100);
    else
        s = std::min(int(std::floor(v / 0.1 * 40.0 + 10.0 + 0.5)), 50);
    return std::max(s, 10);
}

EditorPropertyAutoStretch::EditorPropertyAutoStretch(EditorArea *area, int presetMode, const QString &mode)
    : EditorAdjustWidget(area)
    , mThresholdBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mWorker(new FilterColorWorker)
    , mMode(mode)
{
    mWorker->setPresetMode(FilterColorWorker::PresetMode(presetMode));
    setWorker(mWorker);
    mThresholdBox->setSliderType(CoSlider::Bar);
    mThresholdBox->setPrefix(tr("threshold"));
    mThresholdBox->setRange(10, 50, 100);
    mThresholdBox->setTracking(false);
    connect(mThresholdBox, &CoSliderBox::valueChanged, this, &EditorPropertyAutoStretch::onSliderBoxValueChanged);
    contentLayout()->addWidget(mThresholdBox);
    addStandardButtons(WithCompare | WithPresets);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

void EditorPropertyAutoStretch::setSliderFromThreshold(const QVariant &threshold)
{
    // The earlier blocking state is put back rather than cleared, so a caller that has already
    // blocked the box keeps it blocked.
    const bool blocked = mThresholdBox->blockSignals(true);
    mThresholdBox->setValue(AutoStretchScale::sliderFromThreshold(threshold.toFloat()));
    mThresholdBox->blockSignals(blocked);
}

void EditorPropertyAutoStretch::onSourceImagePrepared()
{
    // The preset is reset and given the photo's size before its threshold is read for the slider.
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    setSliderFromThreshold(mWorker->presetActionProperty().parameters().value(QStringLiteral("threshold")));
    onSliderBoxValueChanged();
}

void EditorPropertyAutoStretch::onSliderBoxValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyAutoStretch::makeProperty(bool)
{
    ActionProperty property;
    // The action name keys equal the title keys of the two tools.
    property.setActionName(mMode == QLatin1String("AutoLevel") ? tr("filter/autolevel") : tr("filter/autocontrast"));
    property.set(QStringLiteral("mode"), mMode);
    property.set(QStringLiteral("threshold"), AutoStretchScale::thresholdFromSlider(mThresholdBox->value()));
    return property;
}

void EditorPropertyAutoStretch::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &p) {
            // Compared as slider steps, because the threshold doesn't survive the rounding
            // exactly: 0.3 and 0.301 both stand at 75 and count as the same setting.
            return AutoStretchScale::sliderFromThreshold(p.value(QStringLiteral("threshold")).toFloat()) ==
                   int(mThresholdBox->value());
        },
        [this](const QVariantMap &p) {
            setSliderFromThreshold(p.value(QStringLiteral("threshold")));
            onSliderBoxValueChanged();
        });
}

// The preset mode and the mode string must name the same tool: one sets up the worker's presets,
// the other goes into each run's parameters.
EditorPropertyAutoLevel::EditorPropertyAutoLevel(EditorArea *area)
    : EditorPropertyAutoStretch(area, FilterColorWorker::PresetAutoLevel, QStringLiteral("AutoLevel"))
{
}

EditorPropertyAutoContrast::EditorPropertyAutoContrast(EditorArea *area)
    : EditorPropertyAutoStretch(area, FilterColorWorker::PresetAutoContrast, QStringLiteral("AutoContrast"))
{
}

#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterColorWorker;

// The clipping threshold of the auto level and auto contrast tools against their
// slider of 10 .. 100: piecewise linear, 10 -> 0, 50 -> 0.1 (the middle level),
// 100 -> 0.5 percent clipped at each end.
namespace AutoStretchScale {
// The slider value is truncated to an integer first.
float thresholdFromSlider(double sliderValue);
// Rounded half up, limited to 10 .. 100.
int sliderFromThreshold(float threshold);
} // namespace AutoStretchScale

// The one-slider panel both tools share: the threshold previewed on the full-size
// photo at once after every release, the worker's three levels in the preset menu,
// the adjustment mask. Apply always applies the current result.
class EditorPropertyAutoStretch : public EditorAdjustWidget
{
    Q_OBJECT

public:
    CoSliderBox *thresholdBox() const { return mThresholdBox; }

protected:
    // presetMode is FilterColorWorker::PresetAutoLevel or PresetAutoContrast.
    EditorPropertyAutoStretch(EditorArea *area, int presetMode, const QString &mode);

    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    void setSliderFromThreshold(const QVariant &threshold);

    CoSliderBox *mThresholdBox;
    FilterColorWorker *mWorker;
    QString mMode;
};

// "AutoLevel": each colour channel stretched on its own.
class EditorPropertyAutoLevel : public EditorPropertyAutoStretch
{
    Q_OBJECT

public:
    explicit EditorPropertyAutoLevel(EditorArea *area);
};

// "AutoContrast": the three channels stretched together by one table.
class EditorPropertyAutoContrast : public EditorPropertyAutoStretch
{
    Q_OBJECT

public:
    explicit EditorPropertyAutoContrast(EditorArea *area);
};

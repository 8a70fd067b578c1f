#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterLocalLevelEnhancementWorker;

// "LocalLevelEnhancement": the threshold (10 .. 100, mapped to the share cut at
// each end of a channel's window as the auto level tools map theirs) and the
// radius (10 .. 200) of the local levels stretch, previewed on the full-size photo
// after every release; the worker's three levels set the threshold alone.
class EditorPropertyLocalLevelEnhancement : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLocalLevelEnhancement(EditorArea *area);

    CoSliderBox *thresholdBox() const { return mThresholdBox; }
    CoSliderBox *radiusBox() const { return mRadiusBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    void _setThreshold(const QVariant &threshold);

    CoSliderBox *mThresholdBox;
    CoSliderBox *mRadiusBox;
    FilterLocalLevelEnhancementWorker *mWorker;
};

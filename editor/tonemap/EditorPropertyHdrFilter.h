#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class WidgetStateHolder;

// What the panels that run the HDR filter share: previews that can be
// cancelled (a cancelled preview puts the recorded controls back to the last
// finished one, or closes the panel when none has finished yet), a run without
// an image that keeps the last preview, and the preset menu of the filter's
// levels, which set amount and radius. The panel's worker (setWorker) runs the
// previews; the panel records its controls in stateHolder() and names its
// amount and radius boxes with setPresetBoxes.
class EditorPropertyHdrFilter : public EditorAdjustWidget
{
    Q_OBJECT

protected:
    explicit EditorPropertyHdrFilter(EditorArea *area);

    WidgetStateHolder *stateHolder() const { return mStateHolder; }
    void setPresetBoxes(CoSliderBox *amount, CoSliderBox *radius);
    // After a cancelled preview has put the controls back.
    virtual void onControlsReverted() {}

    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void showPresetMenu() override;

private:
    WidgetStateHolder *mStateHolder;
    CoSliderBox *mPresetAmount = nullptr;
    CoSliderBox *mPresetRadius = nullptr;
};

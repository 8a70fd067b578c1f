#pragma once

#include "EditorAdjustWidget.h"

class CoIconButton;
class CoSliderBox;

// The offset tool: the photo shifted sideways and up or down with wrap-around,
// the shift entered in pixels or in percent of the photo's size (the switch keeps
// its choice while the panel lives). The action always records whole pixels;
// apply is offered only for a shift. Runs go through the task timer on the photo
// at full size.
class EditorPropertyOffset : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyOffset(EditorArea *area);

    // The controls, for tests.
    CoIconButton *percentSwitch() const { return mPercent; }
    CoSliderBox *xPixelBox() const { return mXPixel; }
    CoSliderBox *xPercentBox() const { return mXPercent; }
    CoSliderBox *yPixelBox() const { return mYPixel; }
    CoSliderBox *yPercentBox() const { return mYPercent; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    void updateWidgetVisibility();

    CoIconButton *mPercent;
    CoSliderBox *mXPixel;
    CoSliderBox *mXPercent;
    CoSliderBox *mYPixel;
    CoSliderBox *mYPercent;
};

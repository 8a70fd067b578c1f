#pragma once

#include "EditorAdjustWidget.h"

class BlendModeComboBox;
class CoPatternButton;
class CoSliderBox;

// The pattern fill tool: a tiling pattern laid over the whole photo by a blend
// mode and an opacity. The scale slider and the pattern button's own scale are
// one value shown twice. The pattern, its offset and angle stay on the button
// between uses; opening with a new photo resets scale, opacity and blend mode (or
// takes them from the action edited in sub mode). Runs go through the task timer
// on the photo at full size.
class EditorPropertyFillPattern : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyFillPattern(EditorArea *area);

    // The controls, for tests.
    CoPatternButton *patternButton() const { return mPatternButton; }
    BlendModeComboBox *blendBox() const { return mBlendBox; }
    CoSliderBox *opacityBox() const { return mOpacityBox; }
    CoSliderBox *scaleBox() const { return mScaleBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    CoPatternButton *mPatternButton;
    BlendModeComboBox *mBlendBox;
    CoSliderBox *mOpacityBox;
    CoSliderBox *mScaleBox;
};

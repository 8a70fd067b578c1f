#pragma once

#include "EditorAdjustWidget.h"

class BlendModeComboBox;
class CoColorButton;
class CoSliderBox;

// The colour fill tool: one opaque colour laid over the whole photo by a blend
// mode and an opacity. Runs go through the task timer on the photo at full size,
// so that a burst of changes gives one run.
class EditorPropertyFill : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyFill(EditorArea *area);

    // The controls, for tests.
    CoColorButton *colorButton() const { return mColorButton; }
    BlendModeComboBox *blendBox() const { return mBlendBox; }
    CoSliderBox *opacityBox() const { return mOpacityBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    CoColorButton *mColorButton = nullptr;
    BlendModeComboBox *mBlendBox = nullptr;
    CoSliderBox *mOpacityBox = nullptr;
};

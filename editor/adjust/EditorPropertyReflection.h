#pragma once

#include "EditorAdjustWidget.h"

class BackgroundBrushButton;
class CoSliderBox;

// The reflection tool ("Reflection"): a fading mirror image below the photo, its
// size and fade level, a turn about a vertical axis and the fill behind it. Changes
// run through the task timer on the full-size photo. The fill is shared with the
// editor's other transforming tools through "Editor/Filter.TransformBack": read
// when the source is prepared, written when the panel closes, applied or not.
class EditorPropertyReflection : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyReflection(EditorArea *area);

    void leave() override;

    CoSliderBox *sizeBox() const { return mSizeBox; }
    CoSliderBox *levelBox() const { return mLevelBox; }
    CoSliderBox *perspectiveBox() const { return mPerspectiveBox; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mSizeBox;
    CoSliderBox *mLevelBox;
    CoSliderBox *mPerspectiveBox;
    BackgroundBrushButton *mBackground;
};

#pragma once

#include "EditorAdjustWidget.h"

class BackgroundBrushButton;
class CoSliderBox;

// The perspective tool ("Perspective"): tilts the photo about its horizontal and
// vertical axes to correct converging lines, with the fill for the corners the
// tilted photo leaves. Works on the full photo; a burst of changes becomes one run
// through the task timer, and Cancel and Apply wait for the running one. Apply
// stays off while both tilts are 0. The fill is shared with the editor's other
// transforming tools through "Editor/Filter.TransformBack": read when the source
// arrives, written when the panel closes, applied or not.
class EditorPropertyPerspective : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyPerspective(EditorArea *area);

    void leave() override;

    CoSliderBox *verticalBox() const { return mVertical; }
    CoSliderBox *horizontalBox() const { return mHorizontal; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mVertical;
    CoSliderBox *mHorizontal;
    BackgroundBrushButton *mBackground;
};

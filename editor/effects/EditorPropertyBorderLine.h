#pragma once

#include "EditorAdjustWidget.h"

class CoBrushButton;
class CoSliderBox;
class LineCapComboBox;
class LinePatternComboBox;

// The border line tool: a line along the photo's edges, at a distance inside
// them, with rounded corners, a dash pattern, a cap style and a fill at an
// opacity. The sliders start anew on every opening with ranges from the photo's
// size; the dash pattern, cap and fill keep their choices while the panel lives.
// Runs go through the task timer on the photo at full size.
class EditorPropertyBorderLine : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyBorderLine(EditorArea *area);

    // The controls, for tests.
    CoSliderBox *thicknessBox() const { return mThickness; }
    CoSliderBox *insideBox() const { return mInside; }
    CoSliderBox *roundBox() const { return mRound; }
    CoSliderBox *opacityBox() const { return mOpacity; }
    LinePatternComboBox *patternBox() const { return mPattern; }
    LineCapComboBox *capBox() const { return mCap; }
    CoBrushButton *brushButton() const { return mBrush; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mThickness;
    CoSliderBox *mInside;
    CoSliderBox *mRound;
    CoSliderBox *mOpacity;
    LinePatternComboBox *mPattern;
    LineCapComboBox *mCap;
    CoBrushButton *mBrush;
};

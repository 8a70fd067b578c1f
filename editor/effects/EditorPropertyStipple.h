#pragma once

#include "EditorEffectWidget.h"

class FilterStippleWorker;
class QButtonGroup;
class QCheckBox;

// "Stipple": the photo redrawn as dots on white at low, mid or high detail, in the
// photo's colours or black, with the dot size on a slider. A new detail level (or
// overlap rule) places the dots anew; the other controls only repaint the dots
// already placed. The radius mode and overlap boxes show only to developers
// testing the program.
class EditorPropertyStipple : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyStipple(EditorArea *area);

    QButtonGroup *detailGroup() const { return mDetailGroup; }
    QCheckBox *fixedRadiusBox() const { return mFixedRadius; }
    QCheckBox *colorBox() const { return mColor; }
    QCheckBox *overlapBox() const { return mOverlap; }
    CoSliderBox *radiusBox() const { return mRadius; }
    FilterStippleWorker *stippleWorker() const { return mWorker; }

    void leave() override;

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private Q_SLOTS:
    // A change that needs the dots placed anew.
    void onPlacementChanged();

private:
    FilterStippleWorker *mWorker;
    QButtonGroup *mDetailGroup;
    QCheckBox *mFixedRadius;
    QCheckBox *mColor;
    QCheckBox *mOverlap;
    CoSliderBox *mRadius = nullptr;
};

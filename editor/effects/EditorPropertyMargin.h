#pragma once

#include "EditorAdjustWidget.h"

#include <QPoint>

class BackgroundBrushButton;
class CoIconButton;
class CoSliderBox;
class QCheckBox;

// The margin tool: the photo framed by margins of a background fill, outside it
// (a larger canvas) or inside over its edges, with rounded corners; margins and
// radius in pixels or in percent. While an outside margin moves the photo inside
// the preview, the objects over the photo are moved with it; apply keeps them
// there (one object snapshot), every other close moves them back. The inside box
// and the two unit switches keep their states while the panel lives; the
// background is kept in the settings ("Editor/Filter.MarginBack").
class EditorPropertyMargin : public EditorAdjustWidget
{
    Q_OBJECT

public:
    enum Side { All = 0, Top, Bottom, Left, Right, SideCount };

    explicit EditorPropertyMargin(EditorArea *area);

    void leave() override;

    // The controls, for tests.
    QCheckBox *insideBox() const { return mInside; }
    CoIconButton *marginUnitSwitch() const { return mMarginUnit; }
    CoIconButton *roundUnitSwitch() const { return mRoundUnit; }
    CoSliderBox *pixelBox(Side side) const { return mPixel[side]; }
    CoSliderBox *percentBox(Side side) const { return mPercent[side]; }
    CoSliderBox *roundPixelBox() const { return mRoundPixel; }
    CoSliderBox *roundPercentBox() const { return mRoundPercent; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    // How far the objects are moved for the preview.
    QPoint objectOffset() const { return mObjectOffset; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onApplyClicked() override;

private Q_SLOTS:
    void onSliderTemporaryChanged();
    void onValueChanged();

private:
    void updatePxMarginSliderRange();
    void updateWidgetVisibility();
    void syncPxMarginSlider();
    void syncPcMarginSlider();
    // Moves the objects by offset - mObjectOffset, which becomes offset.
    void moveObjectsTo(const QPoint &offset);

    QCheckBox *mInside;
    CoIconButton *mMarginUnit;
    CoIconButton *mRoundUnit;
    CoSliderBox *mPixel[SideCount];
    CoSliderBox *mPercent[SideCount];
    CoSliderBox *mRoundPixel;
    CoSliderBox *mRoundPercent;
    BackgroundBrushButton *mBackground;
    QPoint mObjectOffset;
    bool mApplying = false;
    // The last run gave no picture (margins too large for memory).
    bool mLastRunFailed = false;
};

#pragma once

#include "EditorAdjustWidget.h"
#include "EditorLensCorrectionItem.h"

#include <QPointer>

class BackgroundBrushButton;
class CoSliderBox;
class QCheckBox;
class QComboBox;

// The lens-correction tool ("LensCorrection"): barrel and pincushion distortion,
// vertical and horizontal tilt and a small rotation in one step, with a guide
// grid over the canvas. Previews run at once on a copy reduced to the screen, and
// Apply runs again on the photo. The result is cut to the corrected area, or kept
// at the photo's size, or left whole ("none") with the fill shown for its empty
// corners; the fill is shared with the other transforming tools through
// "Editor/Filter.TransformBack". Apply stays off while every slider is 0.
class EditorPropertyLensCorrection : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLensCorrection(EditorArea *area);
    ~EditorPropertyLensCorrection() override;

    void leave() override;

    CoSliderBox *distortionBox() const { return mDistortion; }
    CoSliderBox *verticalBox() const { return mVertical; }
    CoSliderBox *horizontalBox() const { return mHorizontal; }
    CoSliderBox *rotationBox() const { return mRotation; }
    QComboBox *cropBox() const { return mCrop; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    QCheckBox *gridBox() const { return mGrid; }
    EditorLensCorrectionItem *gridItem() const { return mGridItem; }

public Q_SLOTS:
    void compareImage(bool on) override;

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onValueChanged();
    void onGridChanged();

private:
    CoSliderBox *mDistortion;
    CoSliderBox *mVertical;
    CoSliderBox *mHorizontal;
    CoSliderBox *mRotation;
    QComboBox *mCrop;
    BackgroundBrushButton *mBackground;
    QCheckBox *mGrid;
    // Off the canvas while the panel is not shown; the panel deletes it unless the
    // scene went first.
    QPointer<EditorLensCorrectionItem> mGridItem;
};

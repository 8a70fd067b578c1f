#pragma once

#include "CoPopup.h"
#include "EditorAdjustWidget.h"

#include <QPointer>
#include <QSize>


class CoSliderBox;
class FilterResizeWorker;
class ImageSizeWidget;
class QCheckBox;
class QComboBox;
class QLabel;

// The resize tool's panel: a new pixel size for the whole photo, typed in pixels,
// inches or centimetres, set by a percentage slider or picked from the longer-side
// and fraction presets of a popup, with the chosen resampling. There is no
// preview: Apply resizes the full photo once, scales the canvas objects by the
// same factor and closes the panel; a resize that produces nothing leaves the
// photo, the objects and the panel as they were and says so.
//
// Settings: "Editor/resize" (the resampling, written when the panel is destroyed)
// and "Editor/Resize.LastUsedType" (the unit, written when it is left).
class EditorPropertyResize : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyResize(EditorArea *area);
    ~EditorPropertyResize() override;

    void leave() override;

    QLabel *originalSizeLabel() const { return mOriginalLabel; }
    QLabel *resultSizeLabel() const { return mResultLabel; }
    ImageSizeWidget *sizeWidget() const { return mSizeWidget; }
    CoSliderBox *ratioSlider() const { return mRatioSlider; }
    QCheckBox *aspectRatioCheckBox() const { return mAspectCheckBox; }
    QComboBox *interpolationComboBox() const { return mInterpolationCombo; }
    // The open preset popup, null when none is open.
    CoPopup *presetPopup() const { return mPopup; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    // The preset popup.
    void showPresetMenu() override;
    void onApplyClicked() override;

private Q_SLOTS:
    void onSizeChanged(int width, int height);
    void onSliderValueChanged(double value);
    void onCheckBoxClicked(bool checked);
    void onPopupButtonClicked();

private:
    void setImageSize();
    QWidget *createPopupContentWidget();
    void _setAspectRatio(bool keep);

    QLabel *mOriginalLabel = nullptr;
    QLabel *mResultLabel = nullptr;
    ImageSizeWidget *mSizeWidget = nullptr;
    CoSliderBox *mRatioSlider = nullptr;
    QCheckBox *mAspectCheckBox = nullptr;
    QComboBox *mInterpolationCombo = nullptr;
    // Owned by the base, so that they outlive the panel's processor; the first runs
    // the resize.
    FilterResizeWorker *mLongerSideWorker = nullptr;
    FilterResizeWorker *mFractionWorker = nullptr;
    QPointer<CoPopup> mPopup;
    QSize mSourceSize{-1, -1};
    int mLastUsedType = 0;
};

#pragma once

#include "EditorColorPickWidget.h"

class CoSlider;
class CoSliderBox;
class FilterColorReplacementWorker;
class QFrame;

// The colour replacement tool ("ColorReplacement"): the user picks a colour on the
// photo; everything close to it in L*a*b* is turned towards a new hue (keeping its
// hue difference from the picked colour) with its saturation and lightness changed.
// Every pick or slider release runs on the full-size photo at once; the photo's
// L*a*b* table is made by the first run and reused until the source is prepared
// again or the panel closes. Switching the mask on starts it from the changed
// pixels.
class EditorPropertyColorReplacement : public EditorColorPickWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyColorReplacement(EditorArea *area);

    void leave() override;

    bool isPicked() const { return mPicked; }
    QRgb pickedColor() const { return mPickedColor; }
    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSlider *hueSlider() const { return mHueSlider; }
    CoSliderBox *saturationBox() const { return mSaturationBox; }
    CoSliderBox *lightnessBox() const { return mLightnessBox; }
    QFrame *topFrame() const { return mTopFrame; }
    QFrame *colorFrame() const { return mColorFrame; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMaskStateChanged(bool activated) override;
    void onResetClicked() override;
    void colorPicked(QRgb color, const QPoint &point) override;

private Q_SLOTS:
    void onParameterChanged();

private:
    // Nothing picked: the source is the preview and only a pick acts.
    void showNothingPicked();

    bool mPicked = false;
    QRgb mPickedColor = 0;
    QFrame *mTopFrame;
    CoSliderBox *mToleranceBox;
    QFrame *mColorFrame;
    CoSlider *mHueSlider;
    CoSliderBox *mSaturationBox;
    CoSliderBox *mLightnessBox;
    FilterColorReplacementWorker *mWorker;
};

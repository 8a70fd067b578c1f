#pragma once

#include "EditorKeyColorWidget.h"

class CoSlider;
class CoSliderBox;

// The colour replacement tool of the catalogue ("HueReplacement"): the hues near
// the key colour are turned so that the key's hue becomes the chosen one, with
// saturation and lightness changed; every change runs on the full-size photo.
class EditorPropertyHueReplacement : public EditorKeyColorWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyHueReplacement(EditorArea *area);

    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSlider *hueSlider() const { return mHueSlider; }
    CoSliderBox *saturationBox() const { return mSaturationBox; }
    CoSliderBox *lightnessBox() const { return mLightnessBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private:
    CoSliderBox *mToleranceBox;
    CoSlider *mHueSlider;
    CoSliderBox *mSaturationBox;
    CoSliderBox *mLightnessBox;
};

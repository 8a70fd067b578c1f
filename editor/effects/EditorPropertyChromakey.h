#pragma once

#include "EditorKeyColorWidget.h"

class CoHueSlider;
class CoSliderBox;
class FilterChromakeyWorker;

// The chroma key tool ("Chromakey"): everything close to the key colour turns
// transparent, measured by a CIELAB distance (tolerance and feathering) or, for the
// type "normal", by a hue range, which becomes a brightness range for a dark or
// greyish key. Every change runs on the full-size photo at once; the photo's
// L*a*b* table is made by the first distance run and kept until the source is
// prepared again or the panel closes.
class EditorPropertyChromakey : public EditorKeyColorWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyChromakey(EditorArea *area);

    void leave() override;

    int type() const { return mType; }
    QButtonGroup *typeGroup() const { return mTypeGroup; }
    CoHueSlider *hueSlider() const { return mHueSlider; }
    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSliderBox *featheringBox() const { return mFeatheringBox; }

    // Centres the hue slider's range, its shape kept, on the key colour: on its hue,
    // or on its brightness (grey ramp) for a dark or greyish key.
    void updateHueRange();

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onKeyColorChanged() override { updateHueRange(); }
    void onKeyCleared() override;

private Q_SLOTS:
    void onTypeButtonClicked(int id);

private:
    void showSlidersOfType();

    int mType = 1;
    QButtonGroup *mTypeGroup;
    CoHueSlider *mHueSlider;
    CoSliderBox *mToleranceBox;
    CoSliderBox *mFeatheringBox;
    FilterChromakeyWorker *mWorker;
};

#pragma once

#include "EditorAdjustWidget.h"

class CoSlider;
class CoSliderBox;
class FilterSimpleWorker;

// The colorize tool ("Colorize"): the whole photo takes one hue and saturation
// and keeps its lightness, mixed into the photo by an amount; previewed on the
// full-size photo at once on entry and again on every slider release. The hue is
// kept from one use of the panel to the next; saturation and amount start again.
class EditorPropertyColorize : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyColorize(EditorArea *area);

    CoSlider *hueSlider() const { return mHueSlider; }
    // Null in the colour-cast removal.
    CoSliderBox *saturationBox() const { return mSaturationBox; }
    CoSliderBox *amountBox() const { return mAmountBox; }

protected:
    // Without a saturation box when withSaturation is false.
    EditorPropertyColorize(EditorArea *area, bool withSaturation);

    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

protected Q_SLOTS:
    void onParameterChanged();

private:
    CoSlider *mHueSlider;
    CoSliderBox *mSaturationBox = nullptr;
    CoSliderBox *mAmountBox;
    FilterSimpleWorker *mWorker;
};

// The colour-cast removal ("RemoveColorCast"): the hue slider names the cast;
// every pixel takes the opposite hue, keeping its own saturation and lightness,
// and at most a third of that is mixed into the photo.
class EditorPropertyRemoveColorCast : public EditorPropertyColorize
{
    Q_OBJECT

public:
    explicit EditorPropertyRemoveColorCast(EditorArea *area);

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
};

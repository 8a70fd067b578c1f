#pragma once

#include "EditorAdjustWidget.h"

class CoHueSlider;
class CoSliderBox;
class QComboBox;

// The hue and saturation tool: hue shift, saturation and lightness over the whole
// photo (the master channel) or within one of six hue ranges whose limits the
// hue-range slider moves, mixed with the photo by an amount. Previews run on a
// copy reduced to the screen as soon as a control is released; all seven channels
// are always sent.
class EditorPropertyHueSaturation : public EditorAdjustWidget
{
    Q_OBJECT

public:
    // Master, reds, yellows, greens, cyans, blues, magentas.
    static constexpr int kChannels = 7;

    explicit EditorPropertyHueSaturation(EditorArea *area);

    void leave() override;

    // Loads every channel from a parameter map, but only one that describes
    // exactly the channels of the list.
    void getProperty(const ActionProperty &property);
    // The slider boxes show the channel; the hue-range slider shows its range, or
    // hides for the master.
    void updateSlider(int index);
    // Any adjustment, or a range moved from its default.
    bool isModified() const override;
    bool updateState();
    void resetParameters() override;
    void clear();

    // The controls, for tests.
    QComboBox *channelBox() const { return mChannelBox; }
    CoHueSlider *hueRangeSlider() const { return mHueSlider; }
    CoSliderBox *hueBox() const { return mHueBox; }
    CoSliderBox *saturationBox() const { return mSaturationBox; }
    CoSliderBox *lightnessBox() const { return mLightnessBox; }
    CoSliderBox *amountBox() const { return mAmountBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onResetClicked() override;

private Q_SLOTS:
    void onChannelButtonClicked(int index);
    void onSliderBoxValueChanged();
    void onHueChanged();

private:
    struct Channel
    {
        int hue = 0;
        int saturation = 0;
        int lightness = 0;
        int range[4] = {0, 0, 0, 0};
    };

    int currentChannel() const;
    void setAmount(int amount);

    // Room for the ten channels the kernel knows; the list uses the first seven.
    Channel mChannels[10];
    QComboBox *mChannelBox = nullptr;
    CoHueSlider *mHueSlider = nullptr;
    CoSliderBox *mHueBox = nullptr;
    CoSliderBox *mSaturationBox = nullptr;
    CoSliderBox *mLightnessBox = nullptr;
    CoSliderBox *mAmountBox = nullptr;
};

#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class QButtonGroup;
class QCheckBox;

// The channel mixer tool: each output channel (or one grey) as percentages of the
// source red, green and blue plus a constant. Three channel buttons choose the
// output the four sliders show; the constant and the monochrome switch sit in the
// "more" group.
class EditorPropertyChannelMixer : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyChannelMixer(EditorArea *area);
    ~EditorPropertyChannelMixer() override;

    void leave() override;

    // Loads the sixteen cells from a property, a missing key giving 0.
    void getProperty(const ActionProperty &property);
    void updateCurrentChannel();
    void updateMonoState();
    // 3 for monochrome, else 0, 1, 2 for the checked channel button, else -1.
    int currentChannel() const;
    bool isModified() const override;
    void resetParameters() override;

    // The controls and the mix table [source row][output column], for tests.
    QAbstractButton *channelButton(int channel) const;
    CoSliderBox *sliderBox(int row) const { return mSliders[row]; }
    QCheckBox *monochromeBox() const { return mMono; }
    int cell(int row, int column) const { return mMix[row][column]; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onMoreButtonToggled(int index, bool checked) override;
    void showParameters() override;

private Q_SLOTS:
    void onChannelButtonClicked(QAbstractButton *button);
    void onSliderBoxValueChanged();
    void onValueChanged();

private:
    void restoreDefaultMix();
    // Without reporting the change.
    void setMonoChecked(bool checked);

    int mMix[4][4];
    QButtonGroup *mChannels = nullptr;
    CoSliderBox *mSliders[4] = {};
    QCheckBox *mMono = nullptr;
};

#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class QButtonGroup;
class QCheckBox;

// The colour balance tool: the shadows, midtones and highlights each shifted along
// cyan-red, magenta-green and yellow-blue, optionally keeping each pixel's
// luminosity. Three range buttons choose which range the three sliders show.
class EditorPropertyColorBalance : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyColorBalance(EditorArea *area);
    ~EditorPropertyColorBalance() override;

    void leave() override;

    // Whether any shift is non-zero.
    bool isModified() const override;
    void resetParameters() override;

    // The controls, for tests and the screenshots.
    QAbstractButton *rangeButton(int range) const;
    CoSliderBox *sliderBox(int axis) const { return mSliders[axis]; }
    QCheckBox *preserveLuminosityBox() const { return mPreserve; }
    int shift(int axis, int range) const;

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showParameters() override;

private Q_SLOTS:
    void onRangeButtonClicked(QAbstractButton *button);
    void onSliderBoxValueChanged();

private:
    int checkedRange() const;

    int mShift[3][3] = {}; // [axis: red, green, blue][range]
    QButtonGroup *mRanges = nullptr;
    CoSliderBox *mSliders[3] = {};
    QCheckBox *mPreserve = nullptr;
};

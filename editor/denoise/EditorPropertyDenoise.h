#pragma once

#include "EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterWorker;
class QButtonGroup;
class QRadioButton;
class WidgetStateHolder;

// The noise reduction tool ("Denoise"): luminance-noise and colour-noise sliders
// over a full-size preview of the wavelet method. In the developer testing mode it
// also offers six methods, an amount for those other than the wavelet, and a
// "more" part with the two softness sliders. A cancelled preview puts the sliders
// back to the last finished one, or closes the panel when none has finished yet.
class EditorPropertyDenoise : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyDenoise(EditorArea *area);
    ~EditorPropertyDenoise() override;

    void enter() override;
    void leave() override;
    QImage currentImage() const override { return mCurrentImage; }

    int noiseType() const { return mType; }
    QRadioButton *methodButton(int type) const;
    CoSliderBox *amountBox() const { return mAmount; }
    CoSliderBox *luminanceBox() const { return mLuminance; }
    CoSliderBox *colourBox() const { return mColour; }
    CoSliderBox *luminanceSoftnessBox() const { return mLuminanceSoftness; }
    CoSliderBox *colourSoftnessBox() const { return mColourSoftness; }
    QWidget *moreSection() const { return mMore; }
    FilterWorker *worker() const { return mWorker; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool cancelable) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMoreButtonToggled(int index, bool expanded) override;

private Q_SLOTS:
    void onValueChanged();
    void onButtonClicked();
    void onNoiseTypeButtonClicked(int id);

private:
    CoSliderBox *_addSlider(const QString &prefix, double minimum, double stop, double maximum, QLayout *layout);
    void updateNoiseType();

    WidgetStateHolder *mStateHolder;
    QButtonGroup *mTypeGroup;
    int mType = 9;
    CoSliderBox *mAmount = nullptr;
    CoSliderBox *mLuminance = nullptr;
    CoSliderBox *mColour = nullptr;
    CoSliderBox *mLuminanceSoftness = nullptr;
    CoSliderBox *mColourSoftness = nullptr;
    QWidget *mMore = nullptr;
    QImage mCurrentImage;
    // The wavelet worker, entered by name; null in a build without it.
    FilterWorker *mWorker = nullptr;
};

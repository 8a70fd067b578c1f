#pragma once

// The effect panels of the tone and grain tools (EditorEffectWidget tells their
// shared life cycle), each on the full-size photo, so that apply keeps the last
// preview: smart blur and despeckle with cancellable previews, threshold, dither
// and add noise.

#include "EditorEffectWidget.h"

class FilterSmartBlurWorker;
class FilterThresholdWorker;
class QButtonGroup;
class QCheckBox;
class QWidget;

// "SmartBlur": the edge-keeping blur, "radius" 1 to 30 pixels, with the worker's
// preset radii in a menu.
class EditorPropertySmartBlur : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertySmartBlur(EditorArea *area);
    CoSliderBox *radiusBox() const { return mRadius; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;
    void showPresetMenu() override;

private:
    CoSliderBox *mRadius;
    FilterSmartBlurWorker *mWorker;
};

// "Threshold": black and white by an adaptive local threshold (radius and
// tolerance, with the worker's presets) or a fixed level, Otsu's level on the first
// fixed run; grey pre-processing with a median ("denoise") or a blur in the "more"
// part. The panel keeps the pre-processed picture between runs while denoise and
// blur stay as they are; the worker fills that cache on the filter thread, so the
// panel empties it only while none of its runs is in flight, and sends no cache
// meanwhile.
class EditorPropertyThreshold : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyThreshold(EditorArea *area);

    QCheckBox *adaptiveBox() const { return mAdaptive; }
    CoSliderBox *radiusBox() const { return mRadius; }
    CoSliderBox *levelBox() const { return mLevel; }
    CoSliderBox *toleranceBox() const { return mTolerance; }
    QCheckBox *denoiseBox() const { return mDenoise; }
    CoSliderBox *blurBox() const { return mBlur; }
    QWidget *morePart() const { return mMore; }

    void leave() override;

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;
    void showPresetMenu() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMoreButtonToggled(int index, bool checked) override;
    void onValueChanged() override;

private:
    void onAdaptiveToggled();
    // Empties the pre-processed picture now, or once no run is in flight.
    void dropPreImage();

    QCheckBox *mAdaptive;
    CoSliderBox *mRadius;
    CoSliderBox *mLevel;
    CoSliderBox *mTolerance;
    QWidget *mMore;
    QCheckBox *mDenoise;
    CoSliderBox *mBlur;
    FilterThresholdWorker *mWorker;
    QImage mPreImage;
    bool mPreImageStale = false;
    int mRunsInFlight = 0;
    // Otsu's level once a fixed run computed it; -1 before.
    int mLevelFound = -1;
};

// "Dither": Sierra Lite error diffusion to black and white; no controls.
class EditorPropertyDither : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyDither(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;
};

// "Noise": uniform, Gaussian, impulse or sparse impulse noise, in grey or colour,
// "amount" 10 to 400.
class EditorPropertyNoise : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyNoise(EditorArea *area);
    QButtonGroup *typeGroup() const { return mTypes; }
    QCheckBox *monoBox() const { return mMono; }
    CoSliderBox *amountBox() const { return mAmount; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    QButtonGroup *mTypes;
    QCheckBox *mMono;
    CoSliderBox *mAmount;
};

// "Despeckle": the adaptive median, "radius" 1 to 30; the black and white levels
// and the adaptive switch only in developer testing mode.
class EditorPropertyDespeckle : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyDespeckle(EditorArea *area);
    CoSliderBox *radiusBox() const { return mRadius; }
    CoSliderBox *blackBox() const { return mBlack; }
    CoSliderBox *whiteBox() const { return mWhite; }
    QCheckBox *adaptiveBox() const { return mAdaptive; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mRadius;
    CoSliderBox *mBlack;
    CoSliderBox *mWhite;
    QCheckBox *mAdaptive;
};

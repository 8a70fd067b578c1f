#pragma once

#include "EditorPropertyHdrFilter.h"

class CoSliderBox;
class FilterHDRWorker;
class FilterTonemapWorker;

// The contrast-limited adaptive histogram equalisation tool ("CLAHE"): amount
// and radius, saturation and brightness behind "more", run by the HDR filter
// with "type" 0 and previewed at full size. Previews can be cancelled: a
// cancelled preview puts the controls back to the last finished one, or closes
// the panel when none has finished yet. Presets set amount and radius.
class EditorPropertyCLAHE : public EditorPropertyHdrFilter
{
    Q_OBJECT

public:
    explicit EditorPropertyCLAHE(EditorArea *area);
    ~EditorPropertyCLAHE() override;

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *radiusBox() const { return mRadiusBox; }
    CoSliderBox *saturationBox() const { return mSaturationBox; }
    CoSliderBox *brightnessBox() const { return mBrightnessBox; }
    FilterHDRWorker *hdrWorker() const { return mWorker; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onMoreButtonToggled(int index, bool checked) override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    FilterHDRWorker *mWorker;
    CoSliderBox *mAmountBox;
    CoSliderBox *mRadiusBox;
    CoSliderBox *mSaturationBox;
    CoSliderBox *mBrightnessBox;
};

// The local Laplacian filter tool ("LocalLaplacian"): amount, gamma, alpha,
// beta, sigma and the number of reference levels, run by the tone-mapping
// worker with the operator "laplacian" on the full-size photo. Its runs are not
// cancellable; a run that gives no image keeps the last preview.
class EditorPropertyLocalLaplacian : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLocalLaplacian(EditorArea *area);
    ~EditorPropertyLocalLaplacian() override;

    void leave() override;

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *gammaBox() const { return mGammaBox; }
    CoSliderBox *alphaBox() const { return mAlphaBox; }
    CoSliderBox *betaBox() const { return mBetaBox; }
    CoSliderBox *sigmaBox() const { return mSigmaBox; }
    CoSliderBox *iterationBox() const { return mIterationBox; }
    FilterTonemapWorker *tonemapWorker() const { return mWorker; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onValueChanged();

private:
    FilterTonemapWorker *mWorker;
    CoSliderBox *mAmountBox;
    CoSliderBox *mGammaBox;
    CoSliderBox *mAlphaBox;
    CoSliderBox *mBetaBox;
    CoSliderBox *mSigmaBox;
    CoSliderBox *mIterationBox;
};

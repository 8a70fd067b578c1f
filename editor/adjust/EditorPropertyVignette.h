#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterVignetteWorker;
class QButtonGroup;

// The vignette tool ("Vignette"): amount and size of a darkening, lightening,
// dodging or burning toward the corners, previewed on the full-size photo, three
// presets. Amount 0 shows the photo as it is and cannot be applied.
class EditorPropertyVignette : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyVignette(EditorArea *area);

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *sizeBox() const { return mSizeBox; }
    QButtonGroup *blendTypeGroup() const { return mBlendTypeGroup; }
    int blendType() const { return mBlendType; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onParameterChanged();
    void onBlendTypeButtonClicked(int id);

private:
    void _setValues(const QVariantMap &parameters);

    CoSliderBox *mAmountBox;
    CoSliderBox *mSizeBox;
    QButtonGroup *mBlendTypeGroup;
    int mBlendType = 0;
    FilterVignetteWorker *mWorker;
};

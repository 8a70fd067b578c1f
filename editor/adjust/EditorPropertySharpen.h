#pragma once

#include "EditorAdjustWidget.h"

#include <QList>

class CoSliderBox;
class FilterSharpenWorker;

// The sharpen tool ("Sharpen"): radius, threshold and amount of an unsharp mask,
// previewed on the full-size photo after every change, seven size-dependent
// presets, the adjustment mask.
class EditorPropertySharpen : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertySharpen(EditorArea *area);

    CoSliderBox *radiusBox() const { return mBoxes.at(0); }
    CoSliderBox *thresholdBox() const { return mBoxes.at(1); }
    CoSliderBox *amountBox() const { return mBoxes.at(2); }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    void _setValues(const QVariantMap &parameters);

    QList<CoSliderBox *> mBoxes;
    FilterSharpenWorker *mWorker;
};

#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterHistogramEqualizationWorker;
class QButtonGroup;

// "HistEqualization": the amount (0 .. 100) and radius (10 .. 100) of the local
// histogram equalization, previewed on a copy reduced to the screen after every
// release and applied at full size. It always opens at amount 5 and radius 50.
// Its action carries the HDR filter's name and keys, "type" 0 asking that filter
// for its equalization stage alone; the two type buttons are kept hidden.
//
// A run that fails (a picture too long for the distribution table) leaves the
// last preview and says so.
class EditorPropertyHistogramEqualization : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyHistogramEqualization(EditorArea *area);

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *radiusBox() const { return mRadiusBox; }
    QButtonGroup *typeGroup() const { return mTypeGroup; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onSliderBoxValueChanged();
    void onTypeButtonClicked(int id);

private:
    CoSliderBox *mAmountBox;
    CoSliderBox *mRadiusBox;
    QButtonGroup *mTypeGroup;
    FilterHistogramEqualizationWorker *mWorker;
};

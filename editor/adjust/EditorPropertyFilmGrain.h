#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterFilmGrainWorker;

// "FilmGrain": the grain's amount (0 .. 200 percent) and size (50 .. 200 percent),
// run on the full-size photo after every release, with the worker's levels in the
// preset menu. Opens at the default level, or at a stored step's values in sub
// mode.
class EditorPropertyFilmGrain : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyFilmGrain(EditorArea *area);
    ~EditorPropertyFilmGrain() override;

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *scaleBox() const { return mScaleBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();

private:
    void _setValues(int amount, int scale);

    CoSliderBox *mAmountBox;
    CoSliderBox *mScaleBox;
    FilterFilmGrainWorker *mWorker;
};

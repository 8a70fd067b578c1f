#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterDehazeWorker;
class QButtonGroup;
class QWidget;

// "Dehaze": the amount of haze removed (0 .. 100, 50 at every opening), the
// shadows lightened afterwards (0 .. 150, 0; shown only while a shadow worker is
// registered) and, behind "more", the tolerance (1 .. 50, 40), the lowest
// transmission in percent. Runs on the full-size photo after every release; moving
// the amount or the tolerance reruns only the per-pixel stage, the shadows only the
// shadow step. Apply is disabled at amount 0.
//
// In developer testing mode the cutoff (50 .. 100 percent of the smoothed dark
// channel) and three views are offered: the result, "Dark" (the smoothed dark
// channel as grey) and "Trans" (the result as well).
class EditorPropertyDehaze : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyDehaze(EditorArea *area);
    ~EditorPropertyDehaze() override;

    void enter() override;
    void leave() override;

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *shadowBox() const { return mShadowBox; }
    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSliderBox *cutoffBox() const { return mCutoffBox; }
    QButtonGroup *testViews() const { return mTestViews; }
    FilterDehazeWorker *worker() const { return mWorker; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onMoreButtonToggled(int index, bool checked) override;

private Q_SLOTS:
    void onValueChanged();
    void onTestTypeClicked(int id);

private:
    void showTestingControls();

    CoSliderBox *mAmountBox;
    CoSliderBox *mShadowBox;
    CoSliderBox *mToleranceBox;
    CoSliderBox *mCutoffBox;
    QWidget *mTestRow;
    QButtonGroup *mTestViews;
    int mTestView = 0;
    FilterDehazeWorker *mWorker;
};

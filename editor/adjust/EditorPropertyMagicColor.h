#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterMagicColorWorker;
class QCheckBox;

// "MagicColor": the darkening and the brightening amount (0 .. 100, 50 each at
// every opening) and skin-tone protection (on), run on the full-size photo after
// every release. The brightening row follows the darkening row at the distance the
// user last set by moving it, also while the darkening handle is dragged. The
// smoothing switch and the tolerance (1 .. 50, 40) are hidden outside developer
// testing mode but still sent; the cutoff (50 .. 100) is offered and sent only in
// it. Apply is disabled while both amounts are 0.
class EditorPropertyMagicColor : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyMagicColor(EditorArea *area);
    ~EditorPropertyMagicColor() override;

    void enter() override;
    void leave() override;

    CoSliderBox *darkBox() const { return mDarkBox; }
    CoSliderBox *brightBox() const { return mBrightBox; }
    QCheckBox *skinTonesBox() const { return mSkinTonesBox; }
    QCheckBox *smoothBox() const { return mSmoothBox; }
    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSliderBox *cutoffBox() const { return mCutoffBox; }
    FilterMagicColorWorker *worker() const { return mWorker; }
    // The distance kept between the darkening and the brightening amount.
    int linkOffset() const { return mLinkOffset; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onValueChanged();
    void onDrkSliderChanged(double value);

private:
    void _followDark(double dark);
    void showTestingControls();

    CoSliderBox *mDarkBox;
    CoSliderBox *mBrightBox;
    QCheckBox *mSkinTonesBox;
    QCheckBox *mSmoothBox;
    CoSliderBox *mToleranceBox;
    CoSliderBox *mCutoffBox;
    FilterMagicColorWorker *mWorker;
    int mLinkOffset = 0;
};

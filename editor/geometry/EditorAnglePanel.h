#pragma once

#include "EditorPanel.h"

class CoSliderBox;
class EditorRotatePreviewWidget;
class FilterWorker;
class QCheckBox;

// What the rotate and straighten panels share: a working copy of the photo reduced
// to fit the screen, a preview that turns it, an angle slider, a keep-size check
// box, and one preview run at a time of the panel's own worker on the copy. Apply
// at angle 0 closes without an action; otherwise the panel's action carries the
// parameters and the opener runs the worker of the same name on the full photo.
class EditorAnglePanel : public EditorPanel
{
    Q_OBJECT

public:
    EditorRotatePreviewWidget *previewWidget() const { return mPreview; }
    CoSliderBox *angleBox() const { return mAngleBox; }
    QCheckBox *keepSizeBox() const { return mKeepSizeBox; }
    QImage workingImage() const { return mWorkingImage; }
    // The parameters of the pending or running preview.
    ActionProperty taskProperty() const { return mTaskProperty; }

    // Shows the panel's busy overlay and, when the panel's photo is larger than the
    // screen allows, starts the panel's "Scale" worker on it and returns true; the
    // photo is then its own working copy.
    static bool startWorkingCopy(EditorPanel *panel, const QSize &screen, int reserve);

public Q_SLOTS:
    void onAccepted();
    void onAngleChanged(double value);
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();

protected:
    // workerName names the preview worker, which the panel's set takes over;
    // reserve is the control column's share of the screen width.
    EditorAnglePanel(QWidget *parent, const QMargins &margins, bool rotateMode, const QString &workerName,
                     FilterWorker *worker, int reserve);

    // The parameters of a preview run (applied false) or of the applied action.
    virtual ActionProperty makeProperty(bool applied) const = 0;
    // The working copy is shown; a panel may start its first preview here.
    virtual void onWorkingImageReady() {}
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    // Rebuilds the task parameters from the controls and asks for a run.
    void processImage();

    void onShow() override;
    void onDone(bool accepted) override;
    void runTask() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    QString mWorkerName;
    int mReserve;
    EditorRotatePreviewWidget *mPreview;
    CoSliderBox *mAngleBox;
    QCheckBox *mKeepSizeBox;
    QImage mWorkingImage;
    ActionProperty mTaskProperty;
    bool mDone = false;
};

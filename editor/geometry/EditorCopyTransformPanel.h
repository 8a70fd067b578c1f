#pragma once

#include "EditorPanel.h"

class BackgroundBrushButton;
class CompareButtonHelper;
class EditorTransformPreviewWidget;
class FilterTransformWorker;
class QBoxLayout;
class QCheckBox;

// What the full-screen free transform and warp share: a working copy of the photo
// reduced to the screen beside the control column, handles on it that the user
// drags, the choice whether the result keeps the photo's size and what fills the
// uncovered area, a transform-worker render of the copy on every release, compare
// and reset. Apply hands the shape (the "Transform" action) to the opener, which
// renders it on the full photo as one step. A panel adds its own controls around
// those of addSizeAndFill, then calls finishButtons.
class EditorCopyTransformPanel : public EditorPanel
{
    Q_OBJECT

public:
    EditorTransformPreviewWidget *previewWidget() const { return mPreview; }
    QCheckBox *keepOriginalBox() const { return mKeepOriginalBox; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    CompareButtonHelper *compareHelper() const { return mCompareHelper; }
    QImage workingImage() const { return mWorkingImage; }
    QImage resultImage() const { return mResultImage; }
    ActionProperty action() const { return mAction; }

    // The working copy (on) or the last render (off) on the canvas.
    void compareImage(bool on);
    void processImage();
    void makeProperty();

public Q_SLOTS:
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onChanged();
    void onCommit();
    void onKeepOriginal();
    void onValueChanged();

protected:
    // The control column's width, which the working copy leaves free on the screen.
    static constexpr int kControlWidth = 240;

    EditorCopyTransformPanel(QWidget *parent, const QMargins &margins, const QString &title);

    // The keep-size box (checked) and the fill button (the fill of the last
    // geometry panel) appended to layout.
    void addSizeAndFill(QBoxLayout *layout);
    // Compare and reset in the first row of buttons, cancel and apply, and the
    // scaling and transform workers.
    void finishButtons();
    // The working copy has just been shown, before its first render.
    virtual void onWorkingCopyShown() {}

    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    // The worker set's transform worker; null when another kind stands there.
    FilterTransformWorker *_transformWorker() const;

    EditorTransformPreviewWidget *mPreview;
    QCheckBox *mKeepOriginalBox;
    BackgroundBrushButton *mBackground;
    CompareButtonHelper *mCompareHelper = nullptr;
    QImage mWorkingImage;
    QImage mResultImage;
    ActionProperty mAction;
};

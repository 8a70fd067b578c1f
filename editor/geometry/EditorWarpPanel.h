#pragma once

#include "EditorPanel.h"

class BackgroundBrushButton;
class CompareButtonHelper;
class EditorTransformPreviewWidget;
class QCheckBox;

// The full-screen warp: twelve handles (the four corners and two on each edge, at
// one and two thirds) bend the edges of a working copy of the photo; the user
// chooses whether the result keeps the photo's size and what fills the uncovered
// area. Every release on the canvas renders the warp of the copy through the
// transform worker; Apply hands the handles to the opener, which warps the full
// photo as one step.
class EditorWarpPanel : public EditorPanel
{
    Q_OBJECT

public:
    EditorWarpPanel(QWidget *parent, const QMargins &margins);

    EditorTransformPreviewWidget *previewWidget() const { return mPreview; }
    QCheckBox *keepOriginalBox() const { return mKeepOriginalBox; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    CompareButtonHelper *compareHelper() const { return mCompareHelper; }
    QImage workingImage() const { return mWorkingImage; }
    QImage resultImage() const { return mResultImage; }
    ActionProperty action() const { return mAction; }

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
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    void makeProperty();
    void processImage();

    EditorTransformPreviewWidget *mPreview;
    QCheckBox *mKeepOriginalBox;
    BackgroundBrushButton *mBackground;
    CompareButtonHelper *mCompareHelper = nullptr;
    QImage mWorkingImage;
    QImage mResultImage;
    ActionProperty mAction;
};

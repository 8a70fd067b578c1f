#pragma once

#include "EditorPanel.h"

class BackgroundBrushButton;
class CompareButtonHelper;
class EditorTransformPreviewWidget;
class QButtonGroup;
class QCheckBox;

// The full-screen free transform: the user drags the corners and edges of a
// quadrilateral over a working copy of the photo in one of three ways (distort,
// perspective, skew), chooses whether the result keeps the photo's size and what
// fills the uncovered area, and applies. Every release on the canvas renders the
// shape on the copy; Apply hands the shape to the opener, which renders it on the
// full photo as one step.
class EditorTransformPanel : public EditorPanel
{
    Q_OBJECT

public:
    EditorTransformPanel(QWidget *parent, const QMargins &margins);

    EditorTransformPreviewWidget *previewWidget() const { return mPreview; }
    QButtonGroup *typeGroup() const { return mTypeGroup; }
    QCheckBox *keepOriginalBox() const { return mKeepOriginalBox; }
    QCheckBox *gridBox() const { return mGridBox; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    CompareButtonHelper *compareHelper() const { return mCompareHelper; }
    QImage workingImage() const { return mWorkingImage; }
    QImage resultImage() const { return mResultImage; }
    ActionProperty action() const { return mAction; }

    void compareImage(bool on);
    void processImage();
    void makeProperty();

public Q_SLOTS:
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onTypeChanged();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onCommit();
    void onKeepOriginal();
    void onValueChanged();
    void onGridChanged();

protected:
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    EditorTransformPreviewWidget *mPreview;
    QButtonGroup *mTypeGroup;
    QCheckBox *mKeepOriginalBox;
    BackgroundBrushButton *mBackground;
    QCheckBox *mGridBox;
    CompareButtonHelper *mCompareHelper = nullptr;
    QImage mWorkingImage;
    QImage mResultImage;
    ActionProperty mAction;
};

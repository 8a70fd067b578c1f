#pragma once

#include "EditorPanel.h"

class CoIconButton;
class CoSliderBox;
class CompareButtonHelper;
class EditorStretchPreviewWidget;

// The full-screen panel that scales a band of the photo while the rest keeps its
// proportions: the user places two horizontal and two vertical lines over a working
// copy and sets a vertical and a horizontal scale with sliders that follow the band.
// Each preview runs on the copy and moves the lines onto the stretched band; Apply
// hands the same band and scales to the opener, which stretches the full photo.
class EditorStretchPanel : public EditorPanel
{
    Q_OBJECT

public:
    EditorStretchPanel(QWidget *parent, const QMargins &margins);

    EditorStretchPreviewWidget *previewWidget() const { return mPreview; }
    CoSliderBox *verticalBox() const { return mVerticalBox; }
    CoSliderBox *horizontalBox() const { return mHorizontalBox; }
    QWidget *verticalContainer() const { return mVerticalContainer; }
    QWidget *horizontalStrip() const { return mHorizontalStrip; }
    CoIconButton *helpButton() const { return mHelpButton; }
    CompareButtonHelper *compareHelper() const { return mCompareHelper; }
    QImage workingImage() const { return mWorkingImage; }
    QImage resultImage() const { return mResultImage; }
    ActionProperty taskProperty() const { return mTaskProperty; }

    // Places each slider on the middle of its band as the fitted preview shows it.
    void adjustControls();
    void compareImage(bool on);

public Q_SLOTS:
    void onAccepted();
    void onChanged();
    void onStretchCommit();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onHelpButtonClicked();
    void onComparePress();
    void onCompareRelease();

protected:
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;
    void processImage();
    ActionProperty makeProperty() const;

    void onShow() override;
    void runTask() override;
    void onContentResize(const QSize &size) override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    EditorStretchPreviewWidget *mPreview;
    QWidget *mVerticalContainer;
    CoSliderBox *mVerticalBox;
    QWidget *mHorizontalStrip;
    CoSliderBox *mHorizontalBox;
    CoIconButton *mHelpButton;
    CompareButtonHelper *mCompareHelper = nullptr;
    QImage mWorkingImage;
    QImage mResultImage;
    ActionProperty mTaskProperty;
};

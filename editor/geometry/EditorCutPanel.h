#pragma once

#include "EditorPanel.h"

#include <QColor>

#include <utility>

class BackgroundBrushButton;
class CoImageListWidget;
class CoSliderBox;
class CompareButtonHelper;
class EditorCutItemDelegate;
class EditorImagePreviewWidget;
class EditorStretchPreviewWidget;
class QButtonGroup;

// The full-screen scissor cut: two parallel lines over a working copy of the photo
// mark the band to take out, a shape from the list gives the cut edges, and the
// result of the cut shows beside the copy after every change. Sliders set the
// band's place and width, the gap left between the pieces and the shape's scale; a
// radio pair makes the lines horizontal or vertical, the background button fills
// the gap. Apply (or a double click on a shape) hands the cut to the opener, which
// cuts the full photo as one step.
class EditorCutPanel : public EditorPanel
{
    Q_OBJECT
    Q_PROPERTY(QColor thumbnailfore READ thumbnailfore WRITE setThumbnailfore)
    Q_PROPERTY(QColor thumbnailback READ thumbnailback WRITE setThumbnailback)

public:
    EditorCutPanel(QWidget *parent, const QMargins &margins);

    QColor thumbnailfore() const { return mThumbnailFore; }
    // Set by the style sheet; the list's cells take them at once.
    void setThumbnailfore(const QColor &color);
    QColor thumbnailback() const { return mThumbnailBack; }
    void setThumbnailback(const QColor &color);

    EditorStretchPreviewWidget *bandView() const { return mBandView; }
    EditorImagePreviewWidget *resultView() const { return mResultView; }
    CoImageListWidget *shapeList() const { return mList; }
    EditorCutItemDelegate *itemDelegate() const { return mDelegate; }
    CoSliderBox *locationBox() const { return mLocationBox; }
    CoSliderBox *widthBox() const { return mWidthBox; }
    CoSliderBox *distanceBox() const { return mDistanceBox; }
    CoSliderBox *scaleBox() const { return mScaleBox; }
    QButtonGroup *orientationGroup() const { return mOrientationGroup; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    QImage workingImage() const { return mWorkingImage; }
    QImage resultImage() const { return mResultImage; }
    ActionProperty action() const { return mAction; }
    QString currentShapePath() const { return mCurrentPath; }

public Q_SLOTS:
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onStretchCommit();
    void onTypeChanged();
    void onFileSelected(const QString &filePath, bool doubleClick);
    void loadData();
    void onBackgroundChanged();

protected:
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    // The band's lines along the axis of orientation, in working-image pixels: the
    // later one first.
    std::pair<double, double> linePositions(Qt::Orientation orientation) const;
    Qt::Orientation checkedOrientation() const;
    double axisLength(Qt::Orientation orientation) const;
    void setLines(Qt::Orientation orientation, double first, double second);
    void initSlider();
    void updatePositionSlider(Qt::Orientation orientation, bool setValue);
    void updateWidthSlider();
    ActionProperty makeProperty(bool applied) const;
    void processImage();

    EditorStretchPreviewWidget *mBandView;
    EditorImagePreviewWidget *mResultView;
    CoImageListWidget *mList;
    EditorCutItemDelegate *mDelegate;
    CoSliderBox *mLocationBox;
    CoSliderBox *mWidthBox;
    CoSliderBox *mDistanceBox;
    CoSliderBox *mScaleBox;
    QButtonGroup *mOrientationGroup;
    BackgroundBrushButton *mBackground;
    CompareButtonHelper *mCompareHelper = nullptr;
    QImage mWorkingImage;
    QImage mResultImage;
    ActionProperty mAction;
    int mSelectedIndex = 1;
    QString mCurrentPath;
    QColor mThumbnailFore;
    QColor mThumbnailBack;
};

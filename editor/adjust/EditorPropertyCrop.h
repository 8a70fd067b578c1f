#pragma once

#include "CoBrush.h"
#include "EditorAdjustWidget.h"
#include "EditorCropRubberBand.h"

#include <QList>
#include <QListView>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class CoBrushButton;
class CoIconButton;
class CropRatioDialog;
class FilterCropWorker;
class FilterTrimWorker;
class QCheckBox;
class QStandardItemModel;

// The ratio list of the crop panel; asks for a height of 300 pixels, which the
// panel replaces by the height of its rows.
class EditorPropertyCrop_ListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;
    QSize sizeHint() const override;
};

// The crop tool's panel ("Crop"): puts the crop rubber band on the canvas and
// offers perspective and circular crops (with the fill of the circle's corners),
// the list of crop ratios with a custom size or ratio dialog, and four actions:
// crop the photo (apply), save the crop as a new file named after the photo with
// "-crop", copy it to the clipboard, and trim fully transparent borders.
//
// A crop or trim moves the canvas objects so that they stay over the same photo
// content and replaces the photo; a crop that produces nothing leaves the photo,
// the objects and the panel and says so. The last crop area is remembered while
// the panel lives and restored when the tool opens on a photo it fits.
class EditorPropertyCrop : public EditorAdjustWidget
{
    Q_OBJECT

public:
    // The role of a ratio row's QSize.
    static constexpr int RatioRole = Qt::UserRole + 1;

    explicit EditorPropertyCrop(EditorArea *area);
    ~EditorPropertyCrop() override;

    void leave() override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    void viewZoomChanged(double zoom) override;
    void sceneKeyEvent(QKeyEvent *event) override;

    EditorCropRubberBand *rubberBand() const { return mRubberBand; }
    QStandardItemModel *ratioModel() const { return mRatioModel; }
    EditorPropertyCrop_ListView *ratioListView() const { return mRatioListView; }
    QWidget *circularGroup() const { return mCircularGroup; }
    QCheckBox *circularCheckBox() const { return mCircularCheckBox; }
    QCheckBox *perspectiveCheckBox() const { return mPerspectiveCheckBox; }
    CoBrushButton *brushButton() const { return mBrushButton; }
    CoIconButton *transparentButton() const { return mTransparentButton; }
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *copyButton() const { return mCopyButton; }
    CoIconButton *trimButton() const { return mTrimButton; }
    // Null until the custom row is first chosen.
    CropRatioDialog *ratioDialog() const { return mRatioDialog; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onApplyClicked() override;

private Q_SLOTS:
    void onRubberBandChanged();
    void onCheckBoxClicked(bool checked);
    void onBrushChanged(CoBrush brush);
    void onButtonClicked();
    void onListItemClicked(QModelIndex index);

private:
    void restoreLastState();
    void backupLastState();
    bool _isCropValid() const;

    // The canvas's scene deletes the items still on it when the editor goes first.
    QPointer<EditorCropRubberBand> mRubberBand;
    QStandardItemModel *mRatioModel;
    QWidget *mCircularGroup;
    EditorPropertyCrop_ListView *mRatioListView;
    QCheckBox *mCircularCheckBox;
    CoBrushButton *mBrushButton;
    CoIconButton *mTransparentButton;
    QCheckBox *mPerspectiveCheckBox;
    CoIconButton *mSaveButton;
    CoIconButton *mCopyButton;
    CoIconButton *mTrimButton;
    CropRatioDialog *mRatioDialog = nullptr;
    // Owned by the base, so that they outlive the panel's processor.
    FilterCropWorker *mCropWorker;
    FilterTrimWorker *mTrimWorker;

    bool mHasLastState = false;
    int mLastRow = 0;
    int mLastMode = 0;
    QRect mLastRect;
    QSize mLastRatio{-1, -1};
    QList<QPoint> mLastPoints;
};

#pragma once

#include "CommWidget.h"
#include "GraphicsEvent.h"
#include "ShareAction.h"

#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QString>

class BatchBottomFrame;
class BatchControlFrame;
class BatchWidgetPrivate;
class EditorImageItem;
class EditorObjectLayer;
class GraphicsView;
class HIconListContextMenuHelper;
class HIconListView;
class ImageInfoDialog;
class QLabel;
class SaveLocationConfig;
class SaveNameConfig;
class SaveOptionConfig;
class TnListModel;
class ZoomNavigation;

namespace IMG {
class Image;
}

// The batch editor tab ("batch"): photos collected in a strip, the selected one
// previewed with the recipe of the panel applied (crop, size, turn, and what the
// panel's further groups add), with zoom, navigator, press-and-hold compare and the
// metadata dialog. Photos arrive by drop, paste, the bar's open command or a
// double-click in the explorer. The object layer, when the objects area supplies
// one, lies over the preview; without it the tab has no objects.
class BatchWidget : public CommWidget, public GraphicsEvent, public ShareAction
{
    Q_OBJECT

public:
    explicit BatchWidget(QWidget *parent = nullptr);
    ~BatchWidget() override;

    // Enters the tab's factory under "batch".
    static void registerTab();

    GraphicsView *graphicsView() const { return mView; }
    // Null without the objects area.
    EditorObjectLayer *objectControlItem() const { return mObjectLayer; }
    BatchControlFrame *controlFrame() const { return mControlFrame; }
    BatchBottomFrame *bottomFrame() const { return mBottomFrame; }
    EditorImageItem *imageItem() const { return mImageItem; }
    TnListModel *listModel() const { return mModel; }
    HIconListView *listView() const { return mStrip; }
    ZoomNavigation *navigation() const { return mNavigation; }
    QLabel *beforeLabel() const { return mBeforeLabel; }
    ImageInfoDialog *infoDialog() const { return mInfoDialog; }
    BatchWidgetPrivate *processing() const { return mPrivate; }
    QImage previewImage() const { return mPreviewImage; }

    // Shows a processed image (the end of every run of the chain).
    void setImage(const QImage &image);
    // The current photo as saved: the objects over a copy of the preview item.
    QImage makeImage();
    QImage imageForCurve() const;
    QImage imageForFilm() const;
    QImage imageForLight() const;
    // While on, the photo after the geometry steps, without decoration and objects.
    void compareImage(bool on);
    // Saves every listed photo with the recipe (see BatchWidgetPrivate::startSave).
    void startSave(SaveLocationConfig *location, SaveNameConfig *name, SaveOptionConfig *option,
                   bool writeDamaged = false);

    void updateSizeInfo();
    void updateNavigation();
    void updateNavigationVisibility();
    void updateZoomRange();

    // ShareAction
    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The automatic recipe file, read when the tab is created and kept up to date:
    // written a moment after the last change of the recipe (so that a crash loses
    // at most that moment) and at quit.
    static QString automaticRecipePath();
    // The delay between the last change of the recipe and its write.
    static constexpr int kRecipeWriteDelayMs = 1000;
    // Writes the recipe into the automatic file when the panel reports a change.
    void saveConfig() override;
    // User recipe files; a failure shows a message.
    void loadBatch(const QString &path);
    void saveBatch(const QString &path);

public Q_SLOTS:
    void created() override;
    void loadFiles(const QList<QString> &files);
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    void showInfo();
    // Adds angle to the turn of the selected rows (or the current one) and reloads.
    void rotateImage(int angle);

protected:
    // GraphicsEvent
    void viewZoomChanged(double zoom) override;
    void sceneKeyEvent(QKeyEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

private Q_SLOTS:
    void onImageItemMarginsChanged();
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onRowCountChanged(int count);
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onImageLoaded(QString path, IMG::Image image);
    void onProjectReaderFinished(bool success, const QString &error);
    void onProjectWriterFinished(bool success, const QString &error);

private:
    void _selectAdded(int first, int last);
    void _clearObjectSelection();
    void _loadRecipe(const QString &path, bool automatic);
    void _showRecipeError(const char *key, const QString &error);
    // Writes a modified recipe into the automatic file; the outcome is not reported
    // (the next change or the quit writes again).
    void _writeAutomaticRecipe();

    TnListModel *mModel;
    HIconListView *mStrip;
    HIconListContextMenuHelper *mMenuHelper;
    GraphicsView *mView;
    ZoomNavigation *mNavigation;
    QLabel *mBeforeLabel;
    BatchControlFrame *mControlFrame;
    BatchBottomFrame *mBottomFrame;
    QTimer *mRecipeTimer;
    EditorImageItem *mImageItem;
    EditorObjectLayer *mObjectLayer = nullptr;
    QImage mPreviewImage;
    // Owned by the window; null once it is gone.
    ImageInfoDialog *mInfoDialog = nullptr;
    BatchWidgetPrivate *mPrivate;
};

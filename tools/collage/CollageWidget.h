#pragma once

#include "CommWidget.h"
#include "GraphicsEvent.h"
#include "PrintAction.h"
#include "ShareAction.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class CollageBottomFrame;
class CollageControlFrame;
class CollageGraphicsItem;
class CollageRegionControlFrame;
class CollageRubberBand;
class EditorObjectControlItem;
class EditorObjectItem;
class GraphicsView;
class ProjectWriter;
class ZoomNavigationWidget;

// The Collage tab ("collage"): the collage canvas (one canvas item on a zoomable
// view named "tabWorkArea") with the object layer over it and the navigator, the
// side panel and the bottom bar. Photos arrive by a double-click in the explorer,
// drops on the canvas (on a region: from that region on) or on the tab button,
// pastes and the open dialog, and fill the regions without a photo in order. It
// hands the collage to the share menu as "collage.png", keeps it as a collage
// project (".lvqcol") and prints it as one page at the printer's resolution.
class CollageWidget : public CommWidget, public GraphicsEvent, public ShareAction, public PrintAction
{
    Q_OBJECT

public:
    explicit CollageWidget(QWidget *parent = nullptr);
    ~CollageWidget() override;

    // Enters the tab's factory under "collage".
    static void registerTab();

    GraphicsView *graphicsView() const { return mView; }
    CollageGraphicsItem *graphicsItem() const { return mItem; }
    EditorObjectControlItem *objectControlItem() const { return mObjectLayer; }
    CollageRubberBand *rubberBand() const { return mRubberBand; }
    CollageRegionControlFrame *regionControlFrame() const { return mRegionControlFrame; }
    CollageControlFrame *controlFrame() const { return mControlFrame; }
    CollageBottomFrame *bottomFrame() const { return mBottomFrame; }
    // Null without the viewer's navigator.
    ZoomNavigationWidget *navigation() const { return mNavigation; }

    void saveImage();
    // Whether the collage holds photos or objects and has changed since it was
    // opened or saved as a project, or since the tab started empty.
    bool isModified() const;
    // Runs the print dialog on the collage.
    void print();
    // Written and read on the container's thread; the outcome comes back queued.
    void saveProject(const QString &path);
    // A project opened over a changed collage asks first whether to save it.
    void loadProject(const QString &path);
    // The largest print image side; a larger printable area gets an enlarged one.
    static constexpr int kMaxPrintSide = 20000;
    void hideRegionControlFrame();
    void rotateTemplate(int direction);
    void flipTemplate(bool horizontal);
    // Dropped or pasted files or an image, from region regionIndex on (-1: the
    // empty regions from region 0).
    void processMimeDataWithIndex(const QMimeData &mimeData, int regionIndex);
    void setFrame();
    void updateNavigation();

    bool eventFilter(QObject *watched, QEvent *event) override;

    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    int pageCount() const override;
    // Renders the whole page on the GUI thread; printPage only draws it.
    void preparePrint(int dpi, const QRect &paintRect) override;
    void printFinished() override;
    void printPage(QPainter *painter, int page, int dpi, const QRect &paintRect) override;
    QImage printImage() const { return mPrintImage; }
    QRect printRect() const { return mPrintRect; }

public Q_SLOTS:
    void showToast(const QString &text);
    void loadFiles(const QList<QString> &fileList);
    void created() override;
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    // A changed collage asks whether to save it as a project first.
    bool confirmQuit(QWidget *widget) override;

protected:
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void viewZoomChanged(double zoom) override;
    void sceneKeyEvent(QKeyEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

private Q_SLOTS:
    void onItemFrameMovementStarted();
    void onItemFrameMovementFinished();
    void onItemFrameMoved();
    void onItemControlHideRequested();
    void onItemControlStarted();
    void onItemControlFinished(int index);
    void onFilterStarted(int regionIndex);
    void onFilterFinished(int regionIndex);
    void onFilterProgressChanged(int progress);
    void onProjectReaderFinished(bool success, const QString &error);
    void onProjectWriterFinished(bool success, const QString &error);
    void onItemChanged();
    void onItemSizeChanged();
    void onItemImageChanged();
    void onItemTemplateChanged();
    void onObjectSelectionChanged(QList<EditorObjectItem *> itemList);
    void onZoomChanged(double zoom);
    void onViewSizeChanged();

private:
    void _updateZoomRange();
    void _updateNavigationVisibility();
    void _showProjectError(const char *key, const QString &error);
    void _noteChange();
    // Starts writing the project; the collage counts as saved once it is written.
    ProjectWriter *_writeProject(const QString &path);
    // The save dialog, then the project written before this returns; false when the
    // dialog was cancelled or the file could not be written.
    bool _saveProjectAndWait();
    // Before the collage is asked about: a drag under the mouse button let go, the
    // animations finished, the objects' change taken.
    void _settle();
    // Before a project replaces a changed collage: asks whether to save it first.
    // False keeps the collage.
    bool _mayReplace();
    // The collage rendered to fit target; null when it cannot be held.
    QImage _renderPrintImage(const QSize &target) const;

    GraphicsView *mView;
    CollageGraphicsItem *mItem;
    CollageRubberBand *mRubberBand;
    EditorObjectControlItem *mObjectLayer;
    CollageRegionControlFrame *mRegionControlFrame;
    // The region whose controls showed when the current press began.
    int mRegionAtControlStart = -1;
    // The page of the print job between preparePrint and printFinished.
    QImage mPrintImage;
    QRect mPrintRect;
    ZoomNavigationWidget *mNavigation = nullptr;
    CollageControlFrame *mControlFrame;
    CollageBottomFrame *mBottomFrame;
    // Changes counted since the tab started; the count the last opened or written
    // project stands for.
    quint64 mChanges = 0;
    quint64 mSavedChanges = 0;
};

#pragma once

#include "CommWidget.h"
#include "GraphicsEvent.h"
#include "ShareAction.h"

#include <QList>
#include <QRectF>
#include <QString>

class GraphicsView;
class HIconListView;
class PrintBottomFrame;
class PrintControlFrame;
class PrintGraphicsItem;
class PrintListModel;
class ZoomNavigationWidget;

// The Print tab ("print"): the photos in a strip, the pages as the page layout
// item lays them out on a zoomable canvas with the navigator, the options panel and
// the bottom bar. Photos arrive by a double-click in the explorer, drops on the
// canvas or the strip, pastes and the open dialog. The view is fitted to one page
// when the first photos come and on a new page layout; other changes keep the
// user's zoom. It shares nothing: its share items do nothing and a paste adds
// photos.
class PrintWidget : public CommWidget, public GraphicsEvent, public ShareAction
{
    Q_OBJECT

public:
    explicit PrintWidget(QWidget *parent = nullptr);
    ~PrintWidget() override;

    // Enters the tab's factory under "print".
    static void registerTab();

    GraphicsView *graphicsView() const { return mView; }
    PrintControlFrame *controlFrame() const { return mControlFrame; }
    PrintBottomFrame *bottomFrame() const { return mBottomFrame; }
    PrintGraphicsItem *graphicsItem() const { return mItem; }
    PrintListModel *listModel() const { return mModel; }
    HIconListView *listView() const { return mStrip; }
    // Null without the viewer's navigator.
    ZoomNavigationWidget *navigation() const { return mNavigation; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

public Q_SLOTS:
    void showToast(const QString &text);
    void loadFiles(const QList<QString> &fileList);
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    // The tab keeps its photos in no file (the layout's options are settings):
    // photos in the list ask before they are dropped.
    bool confirmQuit(QWidget *widget) override;

protected:
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    // Entering the tab reads the printers again.
    void visibilityChanged(bool visible) override;

private Q_SLOTS:
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onItemChanged(QRectF rect, int code);
    void onRowCountChanged(int count);

private:
    void _updateZoomRange();
    void _updateNavigationVisibility();

    PrintListModel *mModel = nullptr;
    HIconListView *mStrip = nullptr;
    GraphicsView *mView = nullptr;
    PrintGraphicsItem *mItem = nullptr;
    PrintControlFrame *mControlFrame = nullptr;
    PrintBottomFrame *mBottomFrame = nullptr;
    ZoomNavigationWidget *mNavigation = nullptr;
    int mLastRowCount = 0;
};

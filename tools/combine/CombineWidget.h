#pragma once

#include "CommWidget.h"
#include "GraphicsEvent.h"

#include <QList>
#include <QRect>
#include <QString>

class CombineBottomFrame;
class CombineControlFrame;
class CombineGraphicsItem;
class CombineListModel;
class GraphicsView;
class HIconListView;
class ToolTabChanges;
class ZoomNavigationWidget;

// The Combine tab ("combine"): the pictures in a strip, the joined picture on a
// zoomable canvas with the navigator, the control panel and the bottom bar.
// Pictures arrive by a double-click in the explorer, drops on the canvas, the
// strip or the tab button, pastes and the open dialog. The picture is fitted into
// the view when pictures come or go and when the type, size rule or column count
// changes; other changes keep the user's zoom.
class CombineWidget : public CommWidget, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit CombineWidget(QWidget *parent = nullptr);
    ~CombineWidget() override;

    // Enters the tab's factory under "combine".
    static void registerTab();

    GraphicsView *graphicsView() const { return mView; }
    CombineControlFrame *controlFrame() const { return mControlFrame; }
    CombineBottomFrame *bottomFrame() const { return mBottomFrame; }
    CombineGraphicsItem *graphicsItem() const { return mItem; }
    CombineListModel *listModel() const { return mModel; }
    HIconListView *listView() const { return mStrip; }
    // Null without the viewer's navigator.
    ZoomNavigationWidget *navigation() const { return mNavigation; }

    // The save dialog over the combined picture; whether it was written.
    bool saveImage();
    // Whether the tab holds pictures and they or the options changed since the tab
    // started empty or the combined picture was last saved.
    bool isModified() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void showToast(const QString &text);
    void loadFiles(const QList<QString> &fileList);
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    // Changed pictures ask whether to save the combined picture first.
    bool confirmQuit(QWidget *widget) override;

protected:
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

private Q_SLOTS:
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onItemChanged(QRect rect, int code);
    void onRowCountChanged(int count);

private:
    void _updateZoomRange();
    void _updateNavigationVisibility();

    CombineListModel *mModel = nullptr;
    HIconListView *mStrip = nullptr;
    GraphicsView *mView = nullptr;
    CombineGraphicsItem *mItem = nullptr;
    CombineControlFrame *mControlFrame = nullptr;
    CombineBottomFrame *mBottomFrame = nullptr;
    ZoomNavigationWidget *mNavigation = nullptr;
    ToolTabChanges *mChanges = nullptr;
    int mLastRowCount = 0;
};

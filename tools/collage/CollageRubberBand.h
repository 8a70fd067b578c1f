#pragma once

#include "EditorObjectEventHandler.h"
#include "HandleDrawer.h"

#include <QGraphicsObject>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

class CollageGraphicsItem;
class CollageTemplate;
class GraphicsView;

// The round handle on the region under the pointer that has a photo and, while
// that photo is dragged, a half-transparent picture of the region beside it. All
// sizes are screen pixels, so they are divided by the zoom. A child of the rubber
// band.
class CollageRubberBand_SwapHandleItem : public QGraphicsItem
{
public:
    explicit CollageRubberBand_SwapHandleItem(QGraphicsItem *parent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    double handleSize() const;
    QPointF offset() const { return mOffset; }
    bool isHovered() const { return mHover; }
    QImage image() const { return mImage; }
    void setZoom(double zoom);
    // point: where the handle lies in the picture; offset: handle minus pointer.
    void setImage(const QImage &image, const QPointF &point, const QPointF &offset);
    void checkMouseOver(const QPointF &scenePoint);

private:
    HandleDrawer mNormalDrawer;
    HandleDrawer mHoverDrawer;
    double mZoom = 1.0;
    QImage mImage;
    QPointF mImageOffset;
    QSizeF mImageSize;
    QPointF mOffset;
    bool mHover = false;
};

// The editing overlay of the collage canvas, a child of the canvas item and the
// event handler of the object layer, so it gets the pointer events no object took.
// Hovering shows the outlines, the dividing lines and handles on movable nodes;
// dragging a node or line reshapes the template within its constraints (a refused
// step marks the blocking node red), dragging inside a region scrolls its photo,
// dragging the round handle moves the photo onto another region or off the
// collage, and a click on a region asks for that region's controls. Coordinates
// are the template's scaled coordinates. GUI thread only.
class CollageRubberBand : public QGraphicsObject, public EditorObjectEventHandler
{
    Q_OBJECT

public:
    CollageRubberBand(CollageGraphicsItem *item, GraphicsView *view);
    ~CollageRubberBand() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool keyEvent(QKeyEvent *event, bool handled) override;
    bool mouseEvent(QGraphicsSceneMouseEvent *event, bool handled) override;

    double zoom() const;
    void setZoom(double zoom);
    void updateRegionIndex(int index);
    void enterEvent();
    void leaveEvent();

    int handleMargin() const { return mHandleMargin; }
    int nodeIndex() const { return mNodeIndex; }
    int lineIndex() const { return mLineIndex; }
    int regionIndex() const { return mRegionIndex; }
    int errorNodeIndex() const { return mErrorNode; }
    bool isHovered() const { return mHovered; }
    bool isDragging() const { return mDragging; }
    CollageRubberBand_SwapHandleItem *swapHandle() const { return mSwapHandle; }

public Q_SLOTS:
    void resetSize();
    void resetIndexes();

Q_SIGNALS:
    void frameMovementStarted();
    void frameMovementFinished();
    void frameMoved();
    void controlHideRequested();
    void controlStarted();
    void controlFinished(int index);

private:
    void _hover(const QPoint &p);
    void _press(const QPoint &p);
    void _move(const QPoint &p);
    void _release(const QPoint &p);
    double _tolerance() const;

    GraphicsView *mView;
    CollageGraphicsItem *mItem;
    CollageTemplate *mTemplate;
    int mHandleMargin = 0;
    int mNodeIndex = -1;
    int mLineIndex = -1;
    int mRegionIndex = -1;
    int mSwapSource = -1;
    int mSwapTarget = -1;
    int mErrorNode = -1;
    bool mPressed = false;
    bool mDragging = false;
    QPoint mPressPos;
    QPoint mLastPos;
    bool mHovered = false;
    CollageRubberBand_SwapHandleItem *mSwapHandle;
    HandleDrawer mNodeDrawer;
    HandleDrawer mActiveNodeDrawer;
    HandleDrawer mErrorNodeDrawer;
};

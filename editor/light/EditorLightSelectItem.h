#pragma once

#include "GraphicsObject.h"
#include "HandleDrawer.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

class GraphicsView;
class QGraphicsSceneMouseEvent;

// The light beam's handle on the canvas: the centre where the light falls, the
// header it comes from, two side points across the axis for the pool's width and
// a move point between centre and header. Positions are scene coordinates (the
// item stays at the origin), the image centred on the origin; parameters() gives
// them relative to the image rectangle, so they do not depend on the preview's
// scale. Hit areas keep their size on screen at every zoom. The handle shows for
// two seconds after showShortly() and while the pointer is over the canvas.
class EditorLightSelectItem : public GraphicsObject
{
    Q_OBJECT

public:
    enum Mode { POINT_MODE = 0 };
    enum Handle { NoHandle = 0, HeaderHandle = 1, CenterHandle = 2, MoveHandle = 3, LeftHandle = 4, RightHandle = 5 };

    explicit EditorLightSelectItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    void setRect(const QRectF &rect);
    void setParameters(const QVariantMap &parameters) { mPendingParameters = parameters; }
    QVariantMap parameters() const;
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    int findHandle(const QPointF &point) const;
    bool ptInHandle(const QPointF &point, const HandleDrawer &drawer, const QPointF &handlePos) const;
    void adjustLeftRightHandle(double distance);
    double zoom() const;
    void reset();
    void enterEvent();
    void leaveEvent();
    void showShortly();
    int mode() const { return mMode; }
    void setMode(int mode);
    void setLiveUpdate(bool on) { mLiveUpdate = on; }
    void setAlwaysShow(bool on) { mAlwaysShow = on; }
    bool isShowing() const { return mAlwaysShow || mHover || mTimer.isActive(); }

    QPointF center() const { return mCenter; }
    QPointF header() const { return mHeader; }
    QPointF left() const { return mLeft; }
    QPointF right() const { return mRight; }
    QRectF rect() const { return mRect; }

    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter *painter, const QRectF &exposedRect) override;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onTimeout() { update(); }

private:
    void applyParameters();
    void setGraphicsViewCursor(Qt::CursorShape shape);
    QPointF headerBounded(const QPointF &p) const;
    QPointF inRect(const QPointF &p) const;

    HandleDrawer mCenterDrawer{HandleDrawer::Big};
    HandleDrawer mHandleDrawer{HandleDrawer::Small};
    HandleDrawer mMoveDrawer{HandleDrawer::Move};
    QPointer<GraphicsView> mView;
    QRectF mRect{0, 0, 1, 1};
    int mMode = POINT_MODE;
    QPointF mCenter, mHeader, mSideOffset, mLeft, mRight, mSavedHeader, mSavedCenter, mPressPos;
    int mDragHandle = NoHandle;
    bool mDragging = false;
    QVariantMap mPendingParameters;
    bool mLiveUpdate = false;
    bool mHover = false;
    bool mAlwaysShow = true;
    QTimer mTimer;
};

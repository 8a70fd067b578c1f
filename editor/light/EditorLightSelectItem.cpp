/*
 * Draws a light beam's handles over the canvas and turns mouse input into new positions for them.
 * setParameters only stores relative values; the next setRect turns them into scene positions, and
 * parameters() converts back. During a drag, mouseEvent moves the centre or header from the
 * positions saved at the press, then adjustLeftRightHandle sets both side points again, so they
 * stay square to the axis at equal distances from the centre. The changed signal tells listeners
 * to read the new state.
 */
#include "EditorLightSelectItem.h"

#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

EditorLightSelectItem::EditorLightSelectItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(2000);
    connect(&mTimer, &QTimer::timeout, this, &EditorLightSelectItem::onTimeout);
}

void EditorLightSelectItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    mRect = rect;
    // Default placement, used when no parameters wait. A 500 x 250 rectangle puts the header at
    // (-100, -50) and the side offset at two thirds of that; turning the offset by 90 degrees both
    // ways gives the left point (-33.3, 66.7) and the right point (33.3, -66.7).
    mHeader = QPointF(std::trunc(-rect.width() / 5), std::trunc(-rect.height() / 5));
    mSideOffset = 2 * mHeader / 3;
    mLeft = QPointF(mSideOffset.y(), -mSideOffset.x());
    mRight = QPointF(-mSideOffset.y(), mSideOffset.x());
    mCenter = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
    applyParameters();
    Q_EMIT changed();
}

// Stored values are used once and then cleared. A later setRect without a new setParameters
// therefore returns to the default placement, so a caller that wants to keep the handles has to
// pass parameters() back in first.
void EditorLightSelectItem::applyParameters()
{
    if (mPendingParameters.isEmpty())
        return;
    const QPointF c = mPendingParameters.value(QStringLiteral("centerpos")).toPointF();
    const QPointF h = mPendingParameters.value(QStringLiteral("headerpos")).toPointF();
    mCenter = QPointF(c.x() * mRect.width() + mRect.x(), c.y() * mRect.height() + mRect.y());
    mHeader = QPointF(h.x() * mRect.width() + mRect.x(), h.y() * mRect.height() + mRect.y());
    // The side handles follow the restored radius across the restored axis.
    bool ok = false;
    const double radius = mPendingParameters.value(QStringLiteral("radius")).toDouble(&ok);
    mPendingParameters.clear();
    // A missing or non-finite radius leaves the side points where setRect put them.
    if (ok && std::isfinite(radius))
        adjustLeftRightHandle(radius * mRect.width());
}

// The exact reverse of applyParameters. The radius is divided by the width alone, as it is
// multiplied by the width there. The rectangle needs a width and height other than zero.
QVariantMap EditorLightSelectItem::parameters() const
{
    auto relative = [this](const QPointF &p) {
        return QPointF((p.x() - mRect.x()) / mRect.width(), (p.y() - mRect.y()) / mRect.height());
    };
    return QVariantMap{{QStringLiteral("centerpos"), relative(mCenter)},
                       {QStringLiteral("headerpos"), relative(mHeader)},
                       {QStringLiteral("radius"), std::hypot(mLeft.x() - mCenter.x(), mLeft.y() - mCenter.y())
                                                      / mRect.width()}};
}

// The header may leave the image by half of each edge's distance from the origin: with x from -100
// to 100 it can go from -150 to 150. This relies on the rectangle lying around the origin.
QPointF EditorLightSelectItem::headerBounded(const QPointF &p) const
{
    return QPointF(qBound(1.5 * mRect.x(), p.x(), 1.5 * (mRect.x() + mRect.width())),
                   qBound(1.5 * mRect.y(), p.y(), 1.5 * (mRect.y() + mRect.height())));
}

QPointF EditorLightSelectItem::inRect(const QPointF &p) const
{
    return QPointF(qBound(mRect.left(), p.x(), mRect.right()), qBound(mRect.top(), p.y(), mRect.bottom()));
}

// Returns true when the event was used for the handles; plain hovering only changes the cursor and
// returns false.
bool EditorLightSelectItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isVisible())
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    auto distance = [this](const QPointF &q) { return std::hypot(q.x() - mCenter.x(), q.y() - mCenter.y()); };
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton) {
            setGraphicsViewCursor(findHandle(p) != NoHandle ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return false;
        }
        if (!mDragging) {
            if (mView)
                mView->startAutoScroll(event->scenePos());
            return false;
        }
        // Measured before the centre or header moves, so that the pool keeps its radius while the
        // axis changes. Only the side handles replace it with the pointer's distance from the
        // centre.
        double d = distance(mLeft);
        switch (mDragHandle) {
        case HeaderHandle:
            mHeader = headerBounded(p);
            break;
        case CenterHandle:
            mCenter = inRect(p);
            break;
        case MoveHandle: {
            // The shift is taken from the press position and added to the saved points, not to the
            // current ones, so limiting one step does not add up over the drag.
            const QPointF shift = p - mPressPos;
            mCenter = mSavedCenter + shift;
            mHeader = headerBounded(mSavedHeader + shift);
            // When the centre meets the edge, the header gets the same shortened shift, which
            // keeps the beam's length and direction. A centre saved at x = 40 and dragged by 30
            // stops at an edge at 50, and the header moves by 10 as well.
            if (!mRect.contains(mCenter)) {
                mCenter = inRect(mCenter);
                mHeader = mSavedHeader + (mCenter - mSavedCenter);
            }
            break;
        }
        case LeftHandle:
        case RightHandle:
            d = distance(p);
            break;
        default:
            update();
            return true;
        }
        adjustLeftRightHandle(d);
        if (mLiveUpdate)
            Q_EMIT changed();
        update();
        return true;
    }
    case QEvent::GraphicsSceneMousePress:
        mDragging = true;
        mPressPos = p;
        mSavedHeader = mHeader;
        mSavedCenter = mCenter;
        mDragHandle = findHandle(p);
        if (mDragHandle != NoHandle) {
            setGraphicsViewCursor(Qt::ClosedHandCursor);
        } else {
            // A press beside the handles still starts a drag: the left button brings the header to
            // the pointer at once, the right one moves the whole beam. Other buttons leave the
            // handles where they are.
            if (event->buttons() == Qt::LeftButton) {
                mHeader = headerBounded(p);
                mDragHandle = HeaderHandle;
                adjustLeftRightHandle(distance(mLeft));
            } else if (event->buttons() == Qt::RightButton) {
                mDragHandle = MoveHandle;
            }
            Q_EMIT changed();
        }
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        // Sent even without live update, so the final position of a drag is always reported. It
        // has to come before the handle is cleared.
        if (mDragHandle != NoHandle)
            Q_EMIT changed();
        mDragHandle = NoHandle;
        mDragging = false;
        if (mView)
            mView->stopAutoScroll();
        update();
        setGraphicsViewCursor(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

bool EditorLightSelectItem::ptInHandle(const QPointF &point, const HandleDrawer &drawer,
                                       const QPointF &handlePos) const
{
    // The radius is in screen pixels and the point in scene units: a radius of 6 at zoom 2 reaches
    // 3 units. The area tested is a square.
    const double reach = drawer.radius() / zoom();
    return handlePos.x() - reach < point.x() && point.x() < handlePos.x() + reach && handlePos.y() - reach < point.y()
           && point.y() < handlePos.y() + reach;
}

// The order decides when handles overlap: the header wins over the sides, and the centre comes
// last, so a beam shrunk to a point can still be pulled open by its header.
int EditorLightSelectItem::findHandle(const QPointF &point) const
{
    if (ptInHandle(point, mHandleDrawer, mHeader))
        return HeaderHandle;
    if (ptInHandle(point, mHandleDrawer, mLeft))
        return LeftHandle;
    if (ptInHandle(point, mHandleDrawer, mRight))
        return RightHandle;
    if (ptInHandle(point, mMoveDrawer, (mCenter + mHeader) / 2))
        return MoveHandle;
    if (ptInHandle(point, mCenterDrawer, mCenter))
        return CenterHandle;
    return NoHandle;
}

void EditorLightSelectItem::adjustLeftRightHandle(double distance)
{
    // With the centre at (0, 0), the header at (0, -30) and distance 10, v is (0, -10), which
    // gives left (-10, 0) and right (10, 0). If header and centre coincide, atan2 returns 0 and
    // the side points lie above and below the centre.
    const double theta = std::atan2(mHeader.y() - mCenter.y(), mHeader.x() - mCenter.x());
    const QPointF v = distance * QPointF(std::cos(theta), std::sin(theta));
    mLeft = mCenter + QPointF(v.y(), -v.x());
    mRight = mCenter + QPointF(-v.y(), v.x());
}

void EditorLightSelectItem::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (mView && mView->viewport()->cursor().shape() != shape)
        mView->viewport()->setCursor(shape);
}

double EditorLightSelectItem::zoom() const
{
    const double z = mView ? mView->zoom() : 1.0;
    // Callers divide by this, so a zoom of zero or less is replaced by 1.
    return z > 0.0 ? z : 1.0;
}

void EditorLightSelectItem::reset()
{
    mDragHandle = NoHandle;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
    mCenter = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
}

void EditorLightSelectItem::enterEvent()
{
    mHover = true;
    update();
}

void EditorLightSelectItem::leaveEvent()
{
    // The pointer may leave the canvas in the middle of a drag; the handles have to stay visible
    // until then.
    if (mDragging)
        return;
    mHover = false;
    update();
}

// Calling it again restarts the two seconds. Clearing mAlwaysShow is what lets the handles
// disappear when the timer ends.
void EditorLightSelectItem::showShortly()
{
    update();
    mTimer.start();
    mAlwaysShow = false;
}

void EditorLightSelectItem::setMode(int mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    update();
    Q_EMIT changed();
}

void EditorLightSelectItem::paint(QPainter *painter, const QRectF &)
{
    if (!isShowing())
        return;
    painter->setClipRect(boundingRect(), Qt::ReplaceClip);
    const double z = zoom();
    // Dividing by the zoom keeps the line one pixel wide on screen. Dash lengths count in pen
    // widths, so the white pen's offset of 2 fills exactly the gaps of the black one, and the axis
    // can be seen on light and dark images.
    QPen black(Qt::black, 1.0 / z, Qt::SolidLine, Qt::FlatCap);
    black.setDashPattern({2, 2});
    QPen white = black;
    white.setColor(Qt::white);
    white.setDashOffset(2);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(black);
    painter->drawLine(mCenter, mHeader);
    painter->setPen(white);
    painter->drawLine(mCenter, mHeader);
    painter->drawLine(mHeader, mLeft);
    painter->drawLine(mHeader, mRight);
    mCenterDrawer.paint(painter, mCenter, 1.0 / z);
    mHandleDrawer.paint(painter, mHeader, 1.0 / z);
    mMoveDrawer.paint(painter, (mCenter + mHeader) / 2, 1.0 / z);
    mHandleDrawer.paint(painter, mLeft, 1.0 / z);
    mHandleDrawer.paint(painter, mRight, 1.0 / z);
}

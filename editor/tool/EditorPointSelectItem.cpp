/*
 * Draws a centre point and, in all modes but PointCenter, a header point over a rectangle and lets
 * the mouse drag them. Points are kept in item coordinates and leave as fractions of the rectangle
 * through parameters(); incoming fractions wait in mPending until setRect() knows the size. A
 * press picks a handle and records the start, moves go through _move(), and the release ends the
 * drag. Painting and hit testing both divide by the view's zoom, so they agree at any scale.
 */
#include "EditorPointSelectItem.h"

#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kShowShortlyMs = 2000;
const QString kCenterPos = QStringLiteral("centerpos");
const QString kHeaderPos = QStringLiteral("headerpos");

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF clampedTo(const QPointF &p, const QRectF &r)
{
    return QPointF(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
}

} // namespace

EditorPointSelectItem::EditorPointSelectItem(GraphicsView *view, QGraphicsItem *parent, bool headerDefault)
    : QGraphicsObject(parent)
    , mView(view)
    , mCenterHandle(HandleDrawer::Big)
    , mHeaderHandle(HandleDrawer::Small)
    , mMoveHandle(HandleDrawer::Move)
    , mTimer(new QTimer(this))
    , mHeaderDefault(headerDefault)
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(kShowShortlyMs);
    connect(mTimer, &QTimer::timeout, this, &EditorPointSelectItem::onTimeout);
}

void EditorPointSelectItem::setMode(POINT_MODE mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    update();
    Q_EMIT changed();
}

void EditorPointSelectItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    mRect = rect;
    if (mHeaderDefault) {
        mHeader = QPointF(std::trunc(-rect.width() / 4), std::trunc(-rect.height() / 4));
    } else {
        // Both axes use the height, so the header lies diagonally up and to the left, 7/16 of the
        // height from the origin: a height of 1080 gives trunc(-334.1), thus (-334, -334).
        const double d = std::trunc(-0.4375 * rect.height() * 0.7071067811865475);
        mHeader = QPointF(d, d);
    }
    mCenter = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
    applyParameters();
    Q_EMIT changed();
}

QVariantMap EditorPointSelectItem::parameters() const
{
    // A side of zero length yields 0 instead of a division by zero. In a rectangle from -810 to
    // 810, x = -405 becomes (-405 + 810) / 1620 = 0.25, and applyParameters() turns 0.25 back into
    // -405.
    auto fraction = [this](const QPointF &p) {
        return QPointF(mRect.width() > 0 ? (p.x() - mRect.left()) / mRect.width() : 0.0,
                       mRect.height() > 0 ? (p.y() - mRect.top()) / mRect.height() : 0.0);
    };
    QVariantMap map;
    map.insert(kCenterPos, fraction(mCenter));
    if (mMode != PointCenter)
        map.insert(kHeaderPos, fraction(mHeader));
    return map;
}

void EditorPointSelectItem::setParameters(const QVariantMap &parameters)
{
    mPending = parameters;
}

void EditorPointSelectItem::applyParameters()
{
    if (mPending.isEmpty())
        return;
    auto place = [this](const QString &key, QPointF &point) {
        const QPointF f = mPending.value(key).toPointF();
        // A stored action may carry a point that is no number; the point keeps its place.
        if (!finitePoint(f))
            return;
        point = QPointF(f.x() * mRect.width() + mRect.left(), f.y() * mRect.height() + mRect.top());
    };
    place(kCenterPos, mCenter);
    // The mode has to be set beforehand: in PointCenter a stored header position is skipped and
    // then lost when the map is cleared.
    if (mMode != PointCenter)
        place(kHeaderPos, mHeader);
    mPending.clear();
    update();
}

void EditorPointSelectItem::reset()
{
    mActive = HandleNone;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
    mCenter = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
}

double EditorPointSelectItem::zoom() const
{
    const double z = mView ? mView->zoom() : 1.0;
    return z > 0 ? z : 1.0;
}

void EditorPointSelectItem::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mView)
        return;
    QWidget *viewport = mView->viewport();
    if (viewport->cursor().shape() != shape)
        viewport->setCursor(shape);
}

QRectF EditorPointSelectItem::boundingRect() const
{
    return mRect;
}

bool EditorPointSelectItem::isShown() const
{
    return mAlwaysVisible || mHovered || mTimer->isActive();
}

void EditorPointSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!isShown() || mRect.isEmpty())
        return;
    const double z = zoom();
    painter->save();
    painter->setClipRect(mRect);
    // The pen is 1 / zoom wide in item units, 4 at a zoom of 0.25, which makes one pixel in the
    // view. Dashes count in pen widths: black covers 0 to 2, and white, offset by 2, fills the
    // gap, so the lines show on dark and light pictures.
    QPen black(Qt::black, 1.0 / z, Qt::SolidLine, Qt::FlatCap);
    black.setDashPattern({2, 2});
    QPen white = black;
    white.setColor(Qt::white);
    white.setDashOffset(2);
    for (const QPen &pen : {black, white}) {
        painter->setPen(pen);
        painter->drawLine(QPointF(mRect.left(), mCenter.y()), QPointF(mRect.right(), mCenter.y()));
        painter->drawLine(QPointF(mCenter.x(), mRect.top()), QPointF(mCenter.x(), mRect.bottom()));
        if (mMode != PointCenter)
            painter->drawLine(mCenter, mHeader);
    }
    painter->setClipping(false);
    mCenterHandle.paint(painter, mCenter, 1.0 / z);
    if (mMode != PointCenter)
        mHeaderHandle.paint(painter, mHeader, 1.0 / z);
    if (mMode == PointHeaderMove)
        mMoveHandle.paint(painter, (mCenter + mHeader) / 2, 1.0 / z);
    painter->restore();
}

int EditorPointSelectItem::findHandle(const QPointF &point) const
{
    const double z = zoom();
    auto hit = [&](const QPointF &at, const HandleDrawer &handle) {
        const double r = handle.radius() / z;
        return qAbs(point.x() - at.x()) < r && qAbs(point.y() - at.y()) < r;
    };
    // The order decides between overlapping handles: the centre comes last, so a header dropped on
    // it can be pulled off again.
    if (mMode != PointCenter && hit(mHeader, mHeaderHandle))
        return HandleHeader;
    if (mMode == PointHeaderMove && hit((mCenter + mHeader) / 2, mMoveHandle))
        return HandleBoth;
    if (hit(mCenter, mCenterHandle))
        return HandleCenter;
    return HandleNone;
}

QPointF EditorPointSelectItem::_clampedToRect(const QPointF &point) const
{
    return clampedTo(point, mRect);
}

// In mode 2 a rectangle from -810 to 810 lets the header reach -1215 to 1215, which parameters()
// reports as -0.25 to 1.25.
QPointF EditorPointSelectItem::_clampedHeader(const QPointF &point) const
{
    // Mode 2 lets the header go past the edges by half the rectangle about the origin.
    if (mMode == PointHeaderMove)
        return clampedTo(point, QRectF(mRect.topLeft() * 1.5, mRect.bottomRight() * 1.5));
    return _clampedToRect(point);
}

void EditorPointSelectItem::_move(const QPointF &pos)
{
    switch (mActive) {
    case HandleCenter:
        mCenter = _clampedToRect(pos);
        break;
    case HandleHeader:
        mHeader = _clampedHeader(pos);
        break;
    case HandleBoth: {
        // Measured from the press, not from the last move, so a pointer that went past the edge
        // and returns finds the points at the same offset.
        const QPointF d = pos - mPressPos;
        mCenter = mPressCenter + d;
        mHeader = _clampedHeader(mPressHeader + d);
        // With x from -810 to 810, a centre pressed at 700 and a header at 300, a drag of 200
        // takes the centre to 900; it is held at 810 and the header goes to 300 + 110 = 410.
        const QPointF clamped = _clampedToRect(mCenter);
        if (clamped != mCenter) {
            // The centre stops at the edge and the header keeps its offset from it.
            mHeader = mPressHeader + (clamped - mPressCenter);
            mCenter = clamped;
        }
        break;
    }
    default:
        break;
    }
}

bool EditorPointSelectItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    // This is the item's own visibility flag, not isShown(): points that are not painted at the
    // moment can still be grabbed.
    if (!isVisible())
        return false;
    const QPointF pos = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        mDragging = true;
        mPressPos = pos;
        mPressCenter = mCenter;
        mPressHeader = mHeader;
        mActive = findHandle(pos);
        if (mActive != HandleNone) {
            setGraphicsViewCursor(Qt::ClosedHandCursor);
        } else {
            // Off the handles, PointCenter brings the centre to the pointer for any button. In the
            // other modes the left button brings the header there, and the right one starts a drag
            // of both points without moving them yet.
            if (mMode == PointCenter) {
                mCenter = pos;
                mActive = HandleCenter;
            } else if (event->button() == Qt::LeftButton) {
                mHeader = pos;
                mActive = HandleHeader;
            } else if (event->button() == Qt::RightButton) {
                mActive = HandleBoth;
            }
            Q_EMIT changed();
        }
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove:
        if (event->buttons() == Qt::NoButton) {
            setGraphicsViewCursor(findHandle(pos) != HandleNone ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return false;
        }
        // A button is held but its press did not start a drag here, so the view scrolls instead.
        if (!mDragging) {
            if (mView)
                mView->startAutoScroll(event->scenePos());
            return false;
        }
        _move(pos);
        if (mTracking)
            Q_EMIT changed();
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease: {
        // Kept because mActive is cleared before changed() goes out; with tracking off, this
        // signal reports where the drag ended.
        const bool wasActive = mActive != HandleNone;
        mActive = HandleNone;
        mDragging = false;
        if (mView)
            mView->stopAutoScroll();
        if (wasActive)
            Q_EMIT changed();
        update();
        setGraphicsViewCursor(Qt::ArrowCursor);
        return true;
    }
    default:
        return false;
    }
}

void EditorPointSelectItem::enterEvent()
{
    mHovered = true;
    update();
}

void EditorPointSelectItem::leaveEvent()
{
    // A drag may carry the pointer out of the view; the points stay painted meanwhile.
    if (mDragging)
        return;
    mHovered = false;
    update();
}

void EditorPointSelectItem::showShortly()
{
    update();
    mTimer->start();
    mAlwaysVisible = false;
}

void EditorPointSelectItem::onTimeout()
{
    // The single-shot timer is no longer active here, so this repaint removes the points unless
    // the pointer hovers or mAlwaysVisible is set.
    update();
}

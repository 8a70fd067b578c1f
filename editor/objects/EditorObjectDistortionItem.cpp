/*
 * Lets the user shape a quad and its surrounding rectangle on a preview by dragging handles. The
 * owning dialog passes scene events to mouseEvent(): a press picks a handle through findHandle(),
 * moves go through adjustLines(), and a release announces the end of the drag. Corner drags write
 * the normalised quad once the convexity test passes; side drags go through setItemRectSize(),
 * which clamps, recomputes the bounds and reports the rectangle. Mirroring lives in the item's
 * transform, so the hit tests and drag arithmetic work in unmirrored local coordinates. Sizes
 * meant for the screen are divided by the view's zoom.
 */
#include "EditorObjectDistortionItem.h"

#include "GraphicsView.h"
#include "HandleDrawer.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace
{

// Z component of the cross product. With y pointing down, a positive value is a clockwise turn on
// screen: (1, 0) and (0, 1) give 1, the reverse order gives -1.
double distortionItemCross(const QPointF &u, const QPointF &v)
{
    return u.x() * v.y() - u.y() * v.x();
}

} // namespace

EditorObjectDistortionItem::EditorObjectDistortionItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , mCornerDrawer(std::make_unique<HandleDrawer>(HandleDrawer::Small))
    , mSideDrawer(std::make_unique<HandleDrawer>(HandleDrawer::Small02))
{
    // The unit square in quad order is the undistorted state.
    mQuad[0] = QPointF(0, 0);
    mQuad[1] = QPointF(1, 0);
    mQuad[2] = QPointF(1, 1);
    mQuad[3] = QPointF(0, 1);
    updateBoundingRect();
}

EditorObjectDistortionItem::~EditorObjectDistortionItem() = default;

void EditorObjectDistortionItem::setGraphicsView(GraphicsView *view)
{
    // Another view may mean another zoom, and the zoom sets the margin of the bounds, so the scene
    // has to be told before they change.
    prepareGeometryChange();
    mView = view;
    updateBoundingRect();
}

double EditorObjectDistortionItem::zoom() const
{
    return mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
}

void EditorObjectDistortionItem::setZoom(double)
{
    // The bounds are recomputed from zoom(), so the view must already hold its new zoom when this
    // is called.
    prepareGeometryChange();
    updateBoundingRect();
}

void EditorObjectDistortionItem::setItemRect(const QRectF &rect)
{
    // A negative width puts the right edge left of the origin: x = 50 with width -100 compares 50
    // with -50 and flips. The flags are set before the resize below because its signal reads them.
    mFlipX = rect.x() > rect.x() + rect.width();
    mFlipY = rect.y() > rect.y() + rect.height();
    setTransform(QTransform::fromScale(mFlipX ? -1 : 1, mFlipY ? -1 : 1));
    // Must precede setItemRectSize(), which clamps against it. Only the size of the rectangle
    // counts from here on, since the item draws around its own origin.
    mMaxRect = rect.normalized();
    setItemRectSize(mMaxRect.size());
}

void EditorObjectDistortionItem::setItemMaxRect(const QRectF &rect)
{
    mMaxRect = rect;
}

void EditorObjectDistortionItem::setItemRectSize(const QSizeF &size)
{
    prepareGeometryChange();
    // The lower bound of 1 is applied last, so it wins even over an empty max rect. It also keeps
    // toNormalizedPoint() and adjustLines() from dividing by zero.
    mSize = QSizeF(std::max(std::min(size.width(), mMaxRect.width()), 1.0),
        std::max(std::min(size.height(), mMaxRect.height()), 1.0));
    updateBoundingRect();
    update();
    const double w = mSize.width();
    const double h = mSize.height();
    QRectF reported(-w / 2, -h / 2, w, h);
    if (mFlipX) {
        // setX() keeps the right edge, so the width must be set afterwards. For w = 100, setX(50)
        // shrinks the width to 0 and setWidth(-100) then gives a rectangle running from 50 back to
        // -50.
        reported.setX(w / 2);
        reported.setWidth(-w);
    }
    if (mFlipY) {
        reported.setY(h / 2);
        reported.setHeight(-h);
    }
    Q_EMIT itemRectChanged(reported);
}

void EditorObjectDistortionItem::updateBoundingRect()
{
    const double w = mSize.width();
    const double h = mSize.height();
    const double z = zoom();
    // Handles are centred on the edge and keep their screen size, so at zoom 0.5 they reach twice
    // their radius in item units. The extra 1 covers what the int conversions below cut off.
    // Callers announce the geometry change, as this method does not.
    const double margin = std::max(mCornerDrawer->radius() / z + 1, mSideDrawer->radius() / z + 1);
    mBoundingRect = QRectF(int(-w / 2), int(-h / 2), int(w), int(h)).adjusted(-margin, -margin, margin, margin);
}

QPolygonF EditorObjectDistortionItem::perspetiveQuad() const
{
    return QPolygonF({ mQuad[0], mQuad[1], mQuad[2], mQuad[3] });
}

void EditorObjectDistortionItem::setPerspectiveQuad(const QPolygonF &quad)
{
    if (quad.size() < 4)
        return;
    for (int i = 0; i < 4; ++i)
        mQuad[i] = quad.at(i);
    // A repaint is enough: the bounds depend on the rectangle and the zoom, not on the quad.
    update();
}

// Drops a drag in progress; the quad and the rectangle stay as they are.
void EditorObjectDistortionItem::reset()
{
    mActiveHandle = NoHandle;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
}

void EditorObjectDistortionItem::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mView || !mView->viewport())
        return;
    QWidget *viewport = mView->viewport();
    // Hover moves call this continually, so the cursor is only set when its shape differs.
    if (viewport->cursor().shape() != shape)
        viewport->setCursor(shape);
}

QPointF EditorObjectDistortionItem::toLocalPoint(const QPointF &normalized) const
{
    // For a width of 200, a normalised x of 0.25 becomes 0.25 * 200 - 100 = -50;
    // toNormalizedPoint() reverses it with -50 / 200 + 0.5 = 0.25.
    const double w = mSize.width();
    const double h = mSize.height();
    return QPointF(normalized.x() * w - w / 2, normalized.y() * h - h / 2);
}

QPointF EditorObjectDistortionItem::toNormalizedPoint(const QPointF &local) const
{
    return QPointF(local.x() / mSize.width() + 0.5, local.y() / mSize.height() + 0.5);
}

QPointF EditorObjectDistortionItem::_handlePos(int handle) const
{
    const double w = mSize.width();
    const double h = mSize.height();
    switch (handle) {
    case TopLeftCorner:
    case TopRightCorner:
    case BottomRightCorner:
    case BottomLeftCorner:
        // The corner values of Handle double as indices into mQuad.
        return toLocalPoint(mQuad[handle]);
    case LeftSide:
        return QPointF(-w / 2, 0);
    case TopSide:
        return QPointF(0, -h / 2);
    case RightSide:
        return QPointF(w / 2, 0);
    case BottomSide:
        return QPointF(0, h / 2);
    default:
        return QPointF();
    }
}

// The hit area is a square around each handle, scaled to stay constant on screen. Corners are
// tested first, so a corner dragged onto a side handle can still be grabbed.
int EditorObjectDistortionItem::findHandle(const QPointF &p) const
{
    const double z = zoom();
    const double rc = mCornerDrawer->radius() / z;
    for (int i = TopLeftCorner; i <= BottomLeftCorner; ++i) {
        const QPointF c = _handlePos(i);
        if (std::abs(p.x() - c.x()) < rc && std::abs(p.y() - c.y()) < rc)
            return i;
    }
    const double rs = mSideDrawer->radius() / z;
    for (int i = LeftSide; i <= BottomSide; ++i) {
        const QPointF c = _handlePos(i);
        if (std::abs(p.x() - c.x()) < rs && std::abs(p.y() - c.y()) < rs)
            return i;
    }
    return NoHandle;
}

bool EditorObjectDistortionItem::adjustLines(const QPointF &pointer)
{
    if (mActiveHandle == NoHandle)
        return false;
    // Where the handle goes: it keeps the distance to the pointer it had at the press.
    const QPointF d = pointer + mDragOffset;
    const double w = mSize.width();
    const double h = mSize.height();
    // Relies on the enum placing the four corners before the sides.
    if (mActiveHandle <= BottomLeftCorner) {
        const double halfW = float(w / 2);
        const double halfH = float(h / 2);
        const QPointF clamped(std::clamp(d.x(), -halfW, halfW), std::clamp(d.y(), -halfH, halfH));
        const QPointF current = toLocalPoint(mQuad[mActiveHandle]);
        if (std::abs(clamped.x() - current.x()) <= 1e-12 && std::abs(clamped.y() - current.y()) <= 1e-12)
            return false;
        // The move is tried on a copy in local coordinates. A rejected position leaves mQuad
        // untouched, so the corner rests at its last valid place until the pointer returns to an
        // allowed one.
        QPointF corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = i == mActiveHandle ? clamped : toLocalPoint(mQuad[i]);
        if (!checkTransform(corners[0], corners[1], corners[2], corners[3]))
            return false;
        mQuad[mActiveHandle] = QPointF((clamped.x() + w / 2) / w, (clamped.y() + h / 2) / h);
        return true;
    }
    // The rectangle stays centred, so the size is twice the handle's distance from the centre: the
    // right side at x = 60 gives a width of 120. Dragging past the centre gives a negative size,
    // which setItemRectSize() raises to 1.
    switch (mActiveHandle) {
    case LeftSide:
        setItemRectSize(QSizeF(-2 * d.x(), h));
        break;
    case TopSide:
        setItemRectSize(QSizeF(w, -2 * d.y()));
        break;
    case RightSide:
        setItemRectSize(QSizeF(2 * d.x(), h));
        break;
    case BottomSide:
        setItemRectSize(QSizeF(w, 2 * d.y()));
        break;
    default:
        return false;
    }
    return true;
}

bool EditorObjectDistortionItem::checkTransformPoint(const QPointF &p, const QPointF &q, const QPointF &r)
{
    const QPointF u = q - p;
    const QPointF v = r - p;
    const double lengths = std::hypot(u.x(), u.y()) * std::hypot(v.x(), v.y());
    // Rejects coinciding points, and through isfinite() also NaN and infinite coordinates.
    if (!(lengths != 0) || !std::isfinite(lengths))
        return false;
    return distortionItemCross(u, v) > 0;
}

bool EditorObjectDistortionItem::checkTransform(
    const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3)
{
    // Each corner is tested against its next and previous neighbour. In a unit square with p2
    // moved to (0.4, 0.4), the turn at p2 is 0.16 - 0.36 = -0.2, so the dented quad is refused.
    return checkTransformPoint(p0, p1, p3) && checkTransformPoint(p1, p2, p0) && checkTransformPoint(p2, p3, p1)
        && checkTransformPoint(p3, p0, p2);
}

bool EditorObjectDistortionItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mView)
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        if (event->buttons() == Qt::NoButton) {
            // Indexed by handle, so the order must match the Handle enum.
            static const Qt::CursorShape shapes[] = { Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeVerCursor };
            const int handle = findHandle(p);
            setGraphicsViewCursor(handle == NoHandle ? Qt::ArrowCursor : shapes[handle]);
            return false;
        }
        if (adjustLines(p)) {
            update();
            return true;
        }
        return false;
    case QEvent::GraphicsSceneMousePress:
        mDragOffset = QPointF();
        mActiveHandle = findHandle(p);
        if (mActiveHandle == NoHandle)
            return false;
        // A handle at (50, 0) pressed at (47, 2) stores (3, -2), which adjustLines() adds to later
        // pointer positions so the handle doesn't jump to the pointer.
        mDragOffset = _handlePos(mActiveHandle) - p;
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        // Emitted before the handle is cleared, so a directly connected slot can still ask
        // activeHandle() what was dragged.
        Q_EMIT changed();
        mActiveHandle = NoHandle;
        mDragOffset = QPointF();
        update();
        setGraphicsViewCursor(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

QRectF EditorObjectDistortionItem::boundingRect() const
{
    return mBoundingRect;
}

void EditorObjectDistortionItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // One screen pixel in item units: the view's scaling multiplies it back to 1.
    const double s = 1 / zoom();
    const double w = mSize.width();
    const double h = mSize.height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen frame(Qt::blue, 0);
    frame.setCosmetic(true);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(-w / 2, -h / 2, w, h));

    QPainterPath quad;
    quad.moveTo(toLocalPoint(mQuad[0]));
    for (int i = 1; i < 4; ++i)
        quad.lineTo(toLocalPoint(mQuad[i]));
    quad.closeSubpath();
    QPen line(QColor(170, 170, 170), s);
    line.setCapStyle(Qt::FlatCap);
    painter->setPen(line);
    painter->drawPath(quad);

    for (int i = TopLeftCorner; i <= BottomLeftCorner; ++i) {
        const QPointF c = _handlePos(i);
        mCornerDrawer->paint(painter, c.x(), c.y(), s);
    }
    for (int i = LeftSide; i <= BottomSide; ++i) {
        const QPointF c = _handlePos(i);
        mSideDrawer->paint(painter, c.x(), c.y(), s);
    }
    painter->restore();
}

/*
 * Draws the overlays of a selection frame and hands drags of an inner handle on to the object that
 * owns it. The handle and guide items get an object from setItem and a scale from setZoom, and
 * they ask the object for handles and anchor again at each paint instead of copying them. A drag
 * needs startMovePosition first, then movePosition for each step; the item is then placed at the
 * position read back from the object. Bounds that depend on object or zoom are announced with
 * prepareGeometryChange before they change.
 */
#include "EditorObjectRubberBandItems.h"

#include "HandleDrawer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace
{

// A cosmetic, flat-capped pen: white first, then black dashes on top.
void strokeBandItemPath(QPainter *painter, const QPainterPath &path, double width = 0)
{
    QPen pen(QColor(255, 255, 255, 255), width);
    pen.setCosmetic(width == 0);
    pen.setCapStyle(Qt::FlatCap);
    // The brush is cleared because drawPath would otherwise fill the path with whatever brush the
    // painter still holds.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    painter->drawPath(path);
    pen.setColor(QColor(0, 0, 0, 255));
    // Dashes are counted in pen widths. Flat caps keep the gaps at their full 2 units; a square
    // cap would add half a width at each dash end and halve them.
    pen.setDashPattern({ 2, 2 });
    painter->setPen(pen);
    painter->drawPath(path);
}

} // namespace

// ---- handle ----

EditorObjectRubberBandHandleItem::EditorObjectRubberBandHandleItem(
    const QString &imagePath, int width, int height, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mWidth(width)
    , mHeight(height)
    , mImage(imagePath)
{
}

QRectF EditorObjectRubberBandHandleItem::boundingRect() const
{
    // Integer division comes first: a width of 25 gives a left edge of -12 and a right edge of 13.
    return QRectF(-(mWidth / 2), -(mHeight / 2), mWidth, mHeight);
}

void EditorObjectRubberBandHandleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (mImage.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(boundingRect(), mImage, QRectF(mImage.rect()));
}

// ---- marquee ----

EditorObjectRubberBandSelectItem::EditorObjectRubberBandSelectItem(QGraphicsItem *parent)
    : QGraphicsPathItem(parent)
{
}

// The rect is taken in this item's own coordinates. The objects are read once and not kept, so a
// moved object needs another call; the pointers must not be null.
void EditorObjectRubberBandSelectItem::setItem(const QRectF &rect, const QList<EditorObjectItem *> &objects)
{
    QPainterPath path;
    path.addRect(rect);
    for (EditorObjectItem *item : objects) {
        const QRectF box = item->boundingPath(QSizeF(0, 0)).boundingRect();
        // Mapped as a polygon, not as a rect, so that a turned object keeps a turned box.
        path.addPolygon(item->mapToItem(this, QPolygonF(box)));
        path.closeSubpath();
    }
    setPath(path);
}

void EditorObjectRubberBandSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    strokeBandItemPath(painter, path());
}

// ---- angle label ----

EditorObjectRubberBandAngleItem::EditorObjectRubberBandAngleItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mFont(QApplication::font())
{
    const QFontMetricsF metrics(mFont);
    // Measured once on a sample, so the box keeps its size whatever the number. The factor 1.5
    // leaves a quarter of the text's width free on either side.
    mTextWidth = 1.5 * metrics.horizontalAdvance(QStringLiteral("359\u00B0"));
    mTextHeight = 1.5 * metrics.height();
    // Room for the box on every side of the origin: at 90 degrees its right edge lies at kDistance
    // + mTextWidth, which is exactly half this width.
    mSize = QSizeF(2 * (mTextWidth + kDistance), 2 * (mTextHeight + kDistance));
}

void EditorObjectRubberBandAngleItem::setAngle(int angle)
{
    // One turn at most is added and one taken off, so inputs from -450 to 629 end in the shown
    // range: -100 becomes 260, and -30 goes over 330 back to -30.
    if (angle < 0)
        angle += 360;
    if (angle >= 270)
        angle -= 360;
    if (angle == mAngle)
        return;
    mAngle = angle;
    const double phi = angle * M_PI / 180.0;
    const double tw = mTextWidth;
    const double th = mTextHeight;
    // Angle 0 points up and angles grow clockwise. With a box of 60 by 30, 90 degrees gives x from
    // 18 to 78 and y from -15 to 15.
    const QRectF box(-tw / 2 + std::sin(phi) * (kDistance + tw / 2), -th / 2 - std::cos(phi) * (kDistance + th / 2),
        tw, th);
    mLabelRect = box.intersected(boundingRect());
    update();
}

QString EditorObjectRubberBandAngleItem::text() const
{
    return QStringLiteral("%1\u00B0").arg(mAngle);
}

QRectF EditorObjectRubberBandAngleItem::boundingRect() const
{
    return QRectF(-mSize.width() / 2, -mSize.height() / 2, mSize.width(), mSize.height());
}

void EditorObjectRubberBandAngleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (mLabelRect.isEmpty())
        return;
    painter->setPen(QColor(204, 204, 204, 224));
    painter->setBrush(QColor(255, 255, 255, 224));
    painter->drawRect(mLabelRect);
    painter->setFont(mFont);
    painter->setPen(QColor(51, 51, 51, 255));
    painter->setBrush(Qt::NoBrush);
    painter->drawText(mLabelRect, Qt::AlignHCenter | Qt::AlignVCenter, text());
}

// ---- inner handle ----

EditorObjectRubberBandItemHandleItem::EditorObjectRubberBandItemHandleItem(int id, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mId(id)
{
}

// Needs an attached object. The position is read back after the call because the object may have
// adjusted it.
void EditorObjectRubberBandItemHandleItem::_reapply()
{
    // Not as a user's move: the object only keeps its handle valid.
    mItem->setInnerHandlePos(mId, mItem->innerHandlePos(mId), 0, false);
    setPos(mItem->innerHandlePos(mId));
}

void EditorObjectRubberBandItemHandleItem::setItem(EditorObjectItem *item)
{
    // A refresh of the object already attached does not call show(), so it leaves the item's
    // visibility as it is.
    if (item && item == mItem && item->innerHandleDrawer(mId)) {
        prepareGeometryChange();
        _reapply();
        update();
        return;
    }
    if (item && item->innerHandleDrawer(mId)) {
        prepareGeometryChange();
        mItem = item;
        _reapply();
        show();
        return;
    }
    // Comes before mItem is cleared, because boundingRect() is empty without an object and the
    // scene must still know the old area.
    prepareGeometryChange();
    mItem = nullptr;
    hide();
}

void EditorObjectRubberBandItemHandleItem::setZoom(double zoom)
{
    // The negated test also turns NaN away. The zoom is a divisor everywhere else, so a refused
    // value leaves the last good one in place.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    prepareGeometryChange();
    mZoom = zoom;
}

void EditorObjectRubberBandItemHandleItem::startMovePosition()
{
    // Offsets are measured from this point and not added up, so a snapped or constrained step
    // leaves no error in the next one.
    mStartPos = pos();
}

void EditorObjectRubberBandItemHandleItem::movePosition(double dx, double dy)
{
    if (!mItem)
        return;
    prepareGeometryChange();
    // The snap distance is three view pixels in scene units: 6 units at zoom 0.5.
    mItem->setInnerHandlePos(mId, mStartPos + QPointF(dx, dy), 3 / mZoom, true);
    setPos(mItem->innerHandlePos(mId));
}

bool EditorObjectRubberBandItemHandleItem::inHandle(const QPointF &scenePos) const
{
    if (!mItem)
        return false;
    const HandleDrawer *drawer = mItem->innerHandleDrawer(mId);
    if (!drawer)
        return false;
    // The radius is in view pixels: 5 at zoom 2 accepts 2.5 units to each side.
    const double t = drawer->radius() / mZoom;
    const QPointF q = mapFromScene(scenePos);
    return std::abs(q.x()) <= t && std::abs(q.y()) <= t;
}

QRectF EditorObjectRubberBandItemHandleItem::boundingRect() const
{
    if (!mItem)
        return QRectF();
    // The item's origin is the handle, so the area runs from (0, 0) to the object's centre. That
    // centre may lie to the left or above, hence the normalising.
    const QPointF centre = mapFromItem(mItem, mItem->rect().center());
    QRectF r = QRectF(QPointF(0, 0), centre).normalized();
    if (const HandleDrawer *drawer = mItem->innerHandleDrawer(mId)) {
        const double grow = drawer->radius() / mZoom + 1;
        r.adjust(-grow, -grow, grow, grow);
    }
    return r;
}

void EditorObjectRubberBandItemHandleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mItem)
        return;
    const HandleDrawer *drawer = mItem->innerHandleDrawer(mId);
    if (!drawer)
        return;
    drawer->paint(painter, 0, 0, 1 / mZoom);
    QPointF start;
    if (mItem->innerHandleLine(mId, start)) {
        // The start point comes in the object's coordinates; the line ends at the origin, which is
        // the handle.
        QPainterPath line(mapFromItem(mItem, start));
        line.lineTo(0, 0);
        strokeBandItemPath(painter, line);
    }
}

// ---- anchor guide ----

EditorObjectRubberBandAnchorGuideItem::EditorObjectRubberBandAnchorGuideItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
}

void EditorObjectRubberBandAnchorGuideItem::setItem(EditorObjectItem *item, const QRectF &imageRect)
{
    prepareGeometryChange();
    mItem = item;
    setVisible(item && item->anchor() != EditorObjectItem::NoAnchor);
    mImageRect = imageRect;
    // Set straight away so that no bounds of a former object remain: without an object
    // updateRect() returns early and the picture's rect stays.
    mBoundingRect = imageRect;
    updateRect();
}

void EditorObjectRubberBandAnchorGuideItem::setZoom(double zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    mZoom = zoom;
    updateRect();
}

int EditorObjectRubberBandAnchorGuideItem::penWidth() const
{
    // Cut to a whole number: zoom 0.4 gives 2, zoom 1 gives 1, and zoom 2 gives 0, which
    // strokeBandItemPath takes as cosmetic.
    return int(1 / mZoom);
}

// The bounds are cached, so this has to run after the object moves or changes size.
void EditorObjectRubberBandAnchorGuideItem::updateRect()
{
    if (!mItem)
        return;
    // Half of the marker's 6 view pixels, which stick out when the anchor lies on the picture's
    // edge, and one unit to spare.
    const double m = 3 / mZoom + 1;
    const QRectF b
        = mapRectFromItem(mItem, mItem->boundingRect()).united(mImageRect).adjusted(-m, -m, m, m);
    const bool same = qFuzzyCompare(b.x(), mBoundingRect.x()) && qFuzzyCompare(b.y(), mBoundingRect.y())
        && qFuzzyCompare(b.width(), mBoundingRect.width()) && qFuzzyCompare(b.height(), mBoundingRect.height());
    // The scene's index is refreshed only when the covered area really changed.
    if (!same) {
        prepareGeometryChange();
        mBoundingRect = b;
    }
    // Repaints even when the bounds stay the same, since an object moving inside the picture still
    // shifts the line.
    update(mBoundingRect);
}

QRectF EditorObjectRubberBandAnchorGuideItem::boundingRect() const
{
    return mBoundingRect;
}

void EditorObjectRubberBandAnchorGuideItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mItem)
        return;
    const QRectF &r = mImageRect;
    QPointF a;
    switch (mItem->anchor()) {
    case EditorObjectItem::TopLeft: a = r.topLeft(); break;
    case EditorObjectItem::TopCenter: a = QPointF(r.x() + r.width() / 2, r.y()); break;
    case EditorObjectItem::TopRight: a = QPointF(r.x() + r.width(), r.y()); break;
    case EditorObjectItem::MiddleLeft: a = QPointF(r.x(), r.y() + r.height() / 2); break;
    case EditorObjectItem::MiddleCenter: a = QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2); break;
    case EditorObjectItem::MiddleRight: a = QPointF(r.x() + r.width(), r.y() + r.height() / 2); break;
    case EditorObjectItem::BottomLeft: a = QPointF(r.x(), r.y() + r.height()); break;
    case EditorObjectItem::BottomCenter: a = QPointF(r.x() + r.width() / 2, r.y() + r.height()); break;
    case EditorObjectItem::BottomRight: a = QPointF(r.x() + r.width(), r.y() + r.height()); break;
    default: return;
    }
    // An object's pos() is in its parent's coordinates; for a null parent Qt takes them as scene
    // coordinates.
    QPainterPath line(mapFromItem(mItem->parentItem(), mItem->pos()));
    line.lineTo(a);
    strokeBandItemPath(painter, line, penWidth());

    painter->setPen(Qt::NoPen);
    const double outer = 6 / mZoom;
    const double inner = 3 / mZoom;
    painter->setBrush(QColor(255, 255, 255));
    painter->drawRect(QRectF(a.x() - outer / 2, a.y() - outer / 2, outer, outer));
    painter->setBrush(QColor(0, 0, 0));
    painter->drawRect(QRectF(a.x() - inner / 2, a.y() - inner / 2, inner, inner));
}

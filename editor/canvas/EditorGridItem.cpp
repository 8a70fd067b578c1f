/*
 * Draws four guide lines along a rectangle's edges, across a fixed, very large area. setRect()
 * rebuilds the path from the rectangle, and paint() strokes that stored path.
 */
#include "EditorGridItem.h"

#include <QPainter>

namespace {

const QRectF kBounds(-32767, -32767, 65534, 65534);

} // namespace

EditorGridItem::EditorGridItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
}

void EditorGridItem::setRect(const QRectF &rect)
{
    // For (-50, -40, 100, 80) the lines lie at x = -51 and 50 and at y = -41 and 40.
    const double left = float(rect.x() - 1);
    const double top = float(rect.y() - 1);
    const double right = float((rect.x() - 1) + (rect.width() + 1));
    const double bottom = float((rect.y() - 1) + (rect.height() + 1));
    QPainterPath path;
    path.moveTo(left, kBounds.top());
    path.lineTo(left, kBounds.bottom());
    path.moveTo(right, kBounds.top());
    path.lineTo(right, kBounds.bottom());
    path.moveTo(kBounds.left(), top);
    path.lineTo(kBounds.right(), top);
    path.moveTo(kBounds.left(), bottom);
    path.lineTo(kBounds.right(), bottom);
    mPath = path;
    // The bounding rectangle is constant, so a repaint is enough and no geometry change is
    // announced.
    update();
}

QRectF EditorGridItem::boundingRect() const
{
    return kBounds;
}

void EditorGridItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen(QColor(74, 255, 255, 255), 0, Qt::SolidLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Antialiasing would smear a thin line over two pixel rows.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPath(mPath);
}

/*
 * Builds a path of four guide lines around a rectangle and paints it across the canvas as a thin
 * light-cyan frame.
 */
#include "CutoutGridItem.h"

#include <QPainter>

namespace {
const QRectF kGridBounds(-32767, -32767, 65534, 65534);
}

CutoutGridItem::CutoutGridItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

void CutoutGridItem::setRect(const QRect &r)
{
    const float left = float(r.left()) - 1.0f;
    // QRect::right() is left + width - 1, so the width is added instead to land past the last kept
    // column: left 10 and width 5 give lines at 9 and 15.
    const float right = float(r.left()) + float(r.width());
    const float top = float(r.top()) - 1.0f;
    const float bottom = float(r.top()) + float(r.height());
    QPainterPath path;
    path.moveTo(left, kGridBounds.top());
    path.lineTo(left, kGridBounds.bottom());
    path.moveTo(right, kGridBounds.top());
    path.lineTo(right, kGridBounds.bottom());
    path.moveTo(kGridBounds.left(), top);
    path.lineTo(kGridBounds.right(), top);
    path.moveTo(kGridBounds.left(), bottom);
    path.lineTo(kGridBounds.right(), bottom);
    mPath = path;
    // boundingRect() is constant, so moved lines need a repaint but no prepareGeometryChange().
    update();
}

QRectF CutoutGridItem::boundingRect() const { return kGridBounds; }

void CutoutGridItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen(QColor(74, 255, 255));
    pen.setWidth(1);
    // A cosmetic pen stays one device pixel wide at every zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPath(mPath);
}

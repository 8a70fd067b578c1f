/*
 * Draws a dashed grid of eight by eight fields over a rectangle centred on the item's origin.
 * enter sets that rectangle from a size and asks for a repaint; until then it is empty and paint
 * draws nothing.
 */
#include "EditorLensCorrectionItem.h"

#include "EditorPropertyWidget.h"
#include "GraphicsView.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QSize>

EditorLensCorrectionItem::EditorLensCorrectionItem(EditorPropertyWidget *widget, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mWidget(widget)
{
    setOffScreenBufferEnabled(true);
}

void EditorLensCorrectionItem::enter(const QSize &size)
{
    // Qt needs this call before boundingRect changes, or the scene's index goes out of date.
    prepareGeometryChange();
    const int w = size.width();
    const int h = size.height();
    // The halves are whole numbers: a width of 101 runs from -50 to 51.
    mRect = QRectF(-(w / 2), -(h / 2), w, h);
    update();
}

QRectF EditorLensCorrectionItem::boundingRect() const
{
    return mRect;
}

void EditorLensCorrectionItem::paint(QPainter *painter, const QRectF &)
{
    if (mRect.isEmpty())
        return;
    GraphicsView *view = mWidget ? mWidget->graphicsView() : nullptr;
    const double zoom = view && view->zoom() > 0 ? view->zoom() : 1.0;
    // The pen width undoes the zoom, so lines stay one pixel wide on screen: at zoom 0.5 it is 2.
    const double p = 1.0 / zoom;
    painter->setClipRect(mRect, Qt::IntersectClip);
    QPen light(QColor(255, 255, 255, 160), p, Qt::CustomDashLine, Qt::FlatCap);
    light.setDashPattern({3, 2});
    QPen dark(QColor(128, 128, 128, 128), p, Qt::CustomDashLine, Qt::FlatCap);
    dark.setDashPattern({3, 2});
    const double x0 = mRect.x(), y0 = mRect.y(), w = mRect.width(), h = mRect.height();
    const double sx = (w - 2) * 0.125;
    const double sy = (h - 2) * 0.125;
    // Each pen draws the same seven horizontal and seven vertical lines; the grey
    // ones lie one pixel lower and to the right.
    for (int shift = 0; shift < 2; ++shift) {
        painter->setPen(shift ? dark : light);
        for (int i = 1; i <= 7; ++i) {
            painter->drawLine(QLine(int(x0 + 1), int(y0 + i * sy + 1 + shift), int(x0 + w), int(y0 + i * sy + shift)));
            painter->drawLine(QLine(int(x0 + i * sx + 1 + shift), int(y0 + 1), int(x0 + i * sx + shift), int(y0 + h)));
        }
    }
}

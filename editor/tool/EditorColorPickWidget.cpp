/*
 * Turns mouse events on the canvas into picked pixels and a magnifier that follows the pointer,
 * and paints the swatches of the mode buttons. Each scene event goes to the base class first. What
 * the base leaves unaccepted is mapped to image coordinates, then either moves the magnifier or
 * hands one pixel to colorPicked().
 */
#include "EditorColorPickWidget.h"

#include "CoColorPicker.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

EditorColorPickWidget::EditorColorPickWidget(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setFlags(ViewCompareFlag, false);
}

QPixmap EditorColorPickWidget::swatchPixmap(const QList<QColor> &bands, double scale)
{
    const int w = int(13 * scale);
    const int h = int(15 * scale);
    QPixmap pixmap(qMax(1, w), qMax(1, h));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Relative radii are percentages of half the side they lie on, so the longer side gets a
    // smaller one to keep the corners circular. At scale 1 the shape is 13 x 15: 30% of 6.5 and
    // int(30 * 13 / 15) = 26% of 7.5 are both 1.95 pixels.
    if (w <= h)
        shape.addRoundedRect(QRectF(0, 0, w, h), 30, int(30.0 * w / h), Qt::RelativeSize);
    else
        shape.addRoundedRect(QRectF(0, 0, w, h), int(30.0 * h / w), 30, Qt::RelativeSize);
    painter.setClipPath(shape);
    if (bands.isEmpty()) {
        QColor grey(Qt::gray);
        grey.setAlpha(64);
        painter.fillRect(pixmap.rect(), grey);
        return pixmap;
    }
    // Bands of h / n rows; the one before the last takes what the division leaves.
    const int n = bands.size();
    // With h = 15 and four bands, t is 3 and the bands cover rows 0-3, 3-6, 6-12 and 12-15.
    const int t = h / n;
    for (int i = 0; i < n; ++i) {
        const int top = i * t;
        const int bottom = i == n - 1 ? h : (i == n - 2 ? h - t : (i + 1) * t);
        painter.fillRect(QRect(0, top, w, bottom - top), bands.at(i));
    }
    return pixmap;
}

void EditorColorPickWidget::startPicking()
{
    setDragScrollingEnabled(false);
    setGraphicsViewCursor(colorMagnifierCursor());
    setObjectEnabled(false);
}

void EditorColorPickWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    EditorAdjustWidget::sceneMouseEvent(event);
    if (event->isAccepted() || !isActive())
        return;
    const QImage source = sourceImage();
    const QPoint p = mapSceneToImage(event->scenePos());
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        GraphicsView *view = graphicsView();
        CoColorMagnifier *magnifier = colorMagnifier();
        if (!view || !magnifier)
            return;
        const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(event->scenePos()));
        QWidget *parent = magnifier->parentWidget();
        magnifier->updateFromImage(source, QPointF(p), view->zoom(), parent ? parent->mapFromGlobal(global) : global);
    } else if (event->type() == QEvent::GraphicsSceneMousePress) {
        // Also refuses every point when the source image is null, as its width and height are then
        // 0.
        if (p.x() < 0 || p.y() < 0 || p.x() >= source.width() || p.y() >= source.height())
            return;
        event->accept();
        colorPicked(source.pixel(p), p);
    }
}

void EditorColorPickWidget::viewLeaveEvent(QEvent *)
{
    if (CoColorMagnifier *magnifier = colorMagnifier())
        magnifier->hide();
}

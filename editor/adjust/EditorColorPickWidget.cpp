/*
 * Turns mouse events over the picture into picked source pixels: a move feeds the magnifier, and a
 * press inside the image goes to colorPicked with the pixel's value and position.
 */
#include "EditorColorPickWidget.h"

#include "CoColorPicker.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>

EditorColorPickWidget::EditorColorPickWidget(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setFlags(ViewCompareFlag, false);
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
    // Events the base class has accepted, or that arrive while the panel is inactive, are not used
    // for picking.
    if (event->isAccepted() || !isActive())
        return;
    const QImage source = sourceImage();
    const QPoint p = mapSceneToImage(event->scenePos());
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        GraphicsView *view = graphicsView();
        CoColorMagnifier *magnifier = colorMagnifier();
        if (!view || !magnifier)
            return;
        // The position goes from scene to viewport to global, then into the magnifier's parent if
        // it has one.
        const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(event->scenePos()));
        QWidget *parent = magnifier->parentWidget();
        magnifier->updateFromImage(source, QPointF(p), view->zoom(), parent ? parent->mapFromGlobal(global) : global);
    } else if (event->type() == QEvent::GraphicsSceneMousePress) {
        // source.pixel() needs a position inside the image, so a press at x == width is left
        // unaccepted.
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

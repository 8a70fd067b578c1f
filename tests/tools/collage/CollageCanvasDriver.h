// The shown Collage tab driven on its canvas: mouse events sent to the view's
// viewport at scene points (so they pass the scene, the object layer and the
// rubber band as a user's would), with the zoom pinned and photos in the regions.
#pragma once

#include "CollageTabDriver.h"

#include "CollageRubberBand.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QMouseEvent>

namespace CollageTabFixture {

struct CanvasRig : ShownCollageTab
{
    explicit CanvasRig(const QSize &collage = QSize(600, 600), double zoom = 1.0, const QSize &size = QSize(1200, 800))
        : ShownCollageTab(size)
    {
        item()->setTemplateSize(collage);
        setZoom(zoom);
    }

    GraphicsView *view() { return tab.graphicsView(); }
    CollageRubberBand *band() { return tab.rubberBand(); }
    CollageTemplate *layout() { return item()->collageTemplate(); }

    void setZoom(double zoom)
    {
        view()->setZoomRange(0.05, 8);
        view()->setZoom(zoom);
        view()->centerOn(0, 0);
    }
    void fill(int regions)
    {
        for (int i = 0; i < regions; ++i)
            item()->loadRegionImage(i, solidPhoto(photoColor(i)));
    }
    QPoint at(const QPointF &scene) { return view()->mapFromScene(scene); }
    bool visible(const QPointF &scene) { return view()->viewport()->rect().contains(at(scene)); }
    QPointF regionCentre(int region) { return layout()->regionAt(region)->pathBoundingRect().center(); }

    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        QWidget *viewport = view()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void hover(const QPointF &scene) { mouse(QEvent::MouseMove, at(scene), Qt::NoButton); }
    void press(const QPointF &scene) { mouse(QEvent::MouseButtonPress, at(scene), Qt::LeftButton); }
    void moveTo(const QPointF &scene) { mouse(QEvent::MouseMove, at(scene), Qt::LeftButton); }
    void release(const QPointF &scene) { mouse(QEvent::MouseButtonRelease, at(scene), Qt::NoButton); }
    // Hover, press, the moves, release at the last point.
    void drag(const QPointF &from, const QList<QPointF> &through)
    {
        hover(from);
        press(from);
        for (const QPointF &p : through)
            moveTo(p);
        release(through.isEmpty() ? from : through.last());
    }
    void click(const QPointF &scene) { drag(scene, {}); }
};

} // namespace CollageTabFixture

#pragma once

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QGraphicsSceneMouseEvent;
class QRectF;

// What a canvas owner hears of its view and scene. An owner inherits it beside its
// QObject or widget base, overrides what it needs and hands itself to
// GraphicsView::setEventListener. View and scene hold it without owning it, so the
// owner outlives both or sets the listener back to null; nothing deletes through
// this interface.
class GraphicsEvent
{
public:
    // A key press or release reached the view (after the scene saw it).
    virtual void viewKeyEvent(QKeyEvent *event) {}
    // A mouse press, move or release reached the view; dragScrolling tells whether
    // the view is drag scrolling (for a release: whether it was).
    virtual void viewMouseEvent(QMouseEvent *event, bool dragScrolling) {}
    virtual void viewEnterEvent(QEvent *event) {}
    virtual void viewLeaveEvent(QEvent *event) {}
    virtual void viewZoomChanged(double zoom) {}
    virtual void viewVisualRectChanged(const QRectF &rect) {}
    // Offered before the scene's items: accepting the event keeps it from them.
    virtual void sceneKeyEvent(QKeyEvent *event) {}
    virtual void sceneMouseEvent(QGraphicsSceneMouseEvent *event) {}

protected:
    ~GraphicsEvent() = default;
};

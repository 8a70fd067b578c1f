#pragma once

#include <Qt>

class QGraphicsSceneMouseEvent;
class QKeyEvent;

// What a host (the collage with its frames) plugs into an object layer's rubber
// band: it receives the key and mouse events, told by the flag whether the band
// already consumed them, and may ask for a mouse cursor, which the band applies
// after the mouse event and then clears. The band does not own the handler.
class EditorObjectEventHandler
{
public:
    virtual ~EditorObjectEventHandler();

    void setMouseCursor(Qt::CursorShape shape)
    {
        mMouseCursor = shape;
        mHasMouseCursor = true;
    }
    void unsetMouseCursor() { mHasMouseCursor = false; }
    bool hasMouseCursor() const { return mHasMouseCursor; }
    Qt::CursorShape mouseCursor() const { return mMouseCursor; }

    // Each returns whether the handler took the event.
    virtual bool keyEvent(QKeyEvent *event, bool consumed) = 0;
    virtual bool mouseEvent(QGraphicsSceneMouseEvent *event, bool consumed) = 0;

private:
    Qt::CursorShape mMouseCursor = Qt::ArrowCursor;
    bool mHasMouseCursor = false;
};

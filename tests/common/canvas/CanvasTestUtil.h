// Helpers shared by the canvas tests: a listener that writes down what it hears,
// constructed wheel and gesture events.
#pragma once

#include "GraphicsEvent.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

// Turns each callback into one line of text, so a test can compare the order and kind of what a
// view reported with a list of strings. The two accept flags let it also play a listener that
// consumes scene events; while they are false, the event's accepted state is left alone.
class RecordingListener : public GraphicsEvent
{
public:
    QStringList log;
    bool acceptSceneMouse = false;
    bool acceptSceneKey = false;

    // Widget and scene variants share one word, because the prefix of the log line already tells
    // them apart. Other types, a double click for instance, appear as their number.
    static QString kind(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::GraphicsSceneMousePress:
            return QStringLiteral("press");
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::GraphicsSceneMouseRelease:
            return QStringLiteral("release");
        case QEvent::MouseMove:
        case QEvent::GraphicsSceneMouseMove:
            return QStringLiteral("move");
        default:
            return QString::number(int(type));
        }
    }

    void viewKeyEvent(QKeyEvent *event) override { log << QStringLiteral("viewKey ") + kind(event->type()); }
    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override
    {
        log << QStringLiteral("viewMouse %1 %2").arg(kind(event->type())).arg(dragScrolling ? "drag" : "-");
    }
    void viewEnterEvent(QEvent *) override { log << QStringLiteral("viewEnter"); }
    void viewLeaveEvent(QEvent *) override { log << QStringLiteral("viewLeave"); }
    // The number is written with up to six significant digits, so a zoom of 1.5 reads "viewZoom
    // 1.5" and tiny differences vanish.
    void viewZoomChanged(double zoom) override { log << QStringLiteral("viewZoom %1").arg(zoom); }
    void viewVisualRectChanged(const QRectF &) override { log << QStringLiteral("viewRect"); }
    void sceneKeyEvent(QKeyEvent *event) override
    {
        log << QStringLiteral("sceneKey ") + kind(event->type());
        if (acceptSceneKey)
            event->accept();
    }
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override
    {
        log << QStringLiteral("sceneMouse ") + kind(event->type());
        if (acceptSceneMouse)
            event->accept();
    }

    // Returns the log and empties it, so the next call holds only what came after this one.
    QStringList take()
    {
        const QStringList out = log;
        log.clear();
        return out;
    }
    // Leaves the log as it is. The prefix becomes part of a regular expression, so special
    // characters in it act as a pattern; "view" selects the lines of all the view callbacks.
    QStringList filtered(const QString &prefix) const { return log.filter(QRegularExpression("^" + prefix)); }
};

namespace CanvasTest {

// A wheel turn over the view's viewport at pos, with the cursor put there too (the
// view zooms about the cursor).
inline void wheel(GraphicsView *view, QPoint angle, Qt::KeyboardModifiers mods, QPoint pixel = QPoint(),
                  Qt::ScrollPhase phase = Qt::NoScrollPhase,
                  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized, QPoint pos = QPoint(40, 30))
{
    // The cursor and the event must name the same point, otherwise the zoom would centre elsewhere
    // than the event says.
    QCursor::setPos(view->viewport()->mapToGlobal(pos));
    QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), pixel, angle, Qt::NoButton, mods, phase, false,
                      source);
    // sendEvent delivers before it returns, so the event can live on the stack and the effects can
    // be checked at once.
    QCoreApplication::sendEvent(view->viewport(), &event);
}

inline void gesture(GraphicsView *view, Qt::NativeGestureType type, double value = 0)
{
    // Created on the first call and reused by later ones, so repeated gestures come from the same
    // device.
    static QTouchDevice *device = QTest::createTouchDevice(QTouchDevice::TouchPad);
    const QPointF pos(view->width() / 2.0, view->height() / 2.0);
    QNativeGestureEvent event(type, device, pos, pos, view->mapToGlobal(pos.toPoint()), value, 0, 0);
    // Goes to the view itself, at its centre, whereas wheel() sends to the viewport.
    QCoreApplication::sendEvent(view, &event);
}

inline void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    // Buttons are those held after the event. A left press has button and buttons both left, a
    // move has no button but left still held, which makes it a drag, and a release has button left
    // with none held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, target->mapToGlobal(pos), target->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier, source);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace CanvasTest

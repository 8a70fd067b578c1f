// An editor tab with the real brush mode and brush layer registered (a test mode
// in the basic slot), a photo loaded, and scene mouse events as the canvas hands
// them to the current mode.
#pragma once

#include "EditorTabDoubles.h"

#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>

#include <memory>

namespace BrushTest {

class BrushEditor
{
public:
    explicit BrushEditor(const QImage &photo = EditorTest::picture(120, QSize(400, 300)),
                         const QSize &windowSize = QSize(1000, 700))
    {
        EditorBrushMode::registerModule();
        window = std::make_unique<EditorTest::Window>(windowSize);
        window->open(photo);
        QCoreApplication::processEvents();
    }
    ~BrushEditor()
    {
        window.reset();
        EditorLayerRegistry::setBrushLayerFactory(nullptr);
        EditorTopFrame::setModeFactory(EditorTopFrame::BrushMode, nullptr);
    }

    EditorArea *area() const { return window->area(); }
    GraphicsView *view() const { return area()->graphicsView(); }
    EditorBrushControlItem *layer() const { return static_cast<EditorBrushControlItem *>(area()->brushControlItem()); }
    EditorBrushEngine *engine() const { return layer()->brushEngine(); }
    EditorBrushMode *mode() const
    {
        return static_cast<EditorBrushMode *>(area()->topFrame()->modeFrame(EditorTopFrame::BrushMode));
    }
    EditorBrushPropertyDialog *dialog() const { return mode()->existingPropertyDialog(); }
    void enter() const { area()->topFrame()->setMode(EditorTopFrame::BrushMode); }
    bool brushModeCurrent() const { return area()->topFrame()->currentMode() == EditorTopFrame::BrushMode; }

    // The scene point over the picture's pixel.
    QPointF scenePoint(const QPoint &pixel) const
    {
        return area()->imageItem()->imageRect().topLeft() + QPointF(pixel);
    }
    // One scene mouse event through the mode; answers whether it was accepted.
    bool mouse(QEvent::Type type, const QPoint &pixel, Qt::MouseButton button = Qt::LeftButton) const
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePoint(pixel));
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMousePress || (type == QEvent::GraphicsSceneMouseMove && layer()->isPressed())
                             ? Qt::MouseButtons(button)
                             : Qt::NoButton);
        event.setAccepted(false);
        mode()->sceneMouseEvent(&event);
        return event.isAccepted();
    }
    // A left stroke through the pixels, then waits for the engine.
    bool stroke(const QList<QPoint> &pixels) const
    {
        mouse(QEvent::GraphicsSceneMousePress, pixels.first());
        for (int i = 1; i < pixels.size(); ++i)
            mouse(QEvent::GraphicsSceneMouseMove, pixels.at(i));
        mouse(QEvent::GraphicsSceneMouseRelease, pixels.last());
        return QTest::qWaitFor([this] { return engine()->isIdle(); }, 10000);
    }

    EditorTest::ModeSlots modeSlots{{EditorTopFrame::BasicMode}};
    std::unique_ptr<EditorTest::Window> window;
};

} // namespace BrushTest

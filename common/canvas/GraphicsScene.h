#pragma once

#include <QGraphicsScene>
#include <QImage>

class GraphicsEvent;

// The scene of every canvas: offers its key and mouse events to one listener before
// its items, and keeps one off-screen image that the buffered items of the scene
// share while painting (one after another, on the GUI thread).
class GraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphicsScene(QObject *parent = nullptr);

    GraphicsEvent *eventListener() const { return mListener; }
    void setEventListener(GraphicsEvent *listener);

    // Repaints every item of the scene completely.
    void updateAllItems();

    // The shared buffer, grown to at least size; its contents are what the last
    // user left. It never shrinks but through clearOffScreenBuffer().
    QImage *offScreenBuffer(const QSize &size);
    void clearOffScreenBuffer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool _offerKey(QKeyEvent *event);
    bool _offerMouse(QGraphicsSceneMouseEvent *event);

    GraphicsEvent *mListener = nullptr;
    QImage mBuffer;
};

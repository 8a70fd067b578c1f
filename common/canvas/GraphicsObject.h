#pragma once

#include <QGraphicsObject>
#include <QPainter>

// The base of every canvas item. A subclass paints the exposed part of itself in
// item coordinates; with the off-screen buffer on, that painting goes into the
// scene's shared buffer first and the buffer is then blended onto what lies below
// with the item's composition mode.
class GraphicsObject : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GraphicsObject(QGraphicsItem *parent = nullptr);

    bool offScreenBufferEnabled() const { return mOffScreenBufferEnabled; }
    QPainter::CompositionMode compositionMode() const { return mCompositionMode; }

    // Device pixels per scene unit in the first view of the item's scene; 1 without one.
    double scaleOfView() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) final;
    virtual void paint(QPainter *painter, const QRectF &exposedRect) = 0;

public Q_SLOTS:
    // Takes effect at the next paint; does not repaint by itself.
    void setOffScreenBufferEnabled(bool enabled);
    void setCompositionMode(QPainter::CompositionMode mode);

private:
    bool mOffScreenBufferEnabled = false;
    QPainter::CompositionMode mCompositionMode = QPainter::CompositionMode_SourceOver;
};

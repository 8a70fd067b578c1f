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

    // An object whose look is its own state alone may keep what it painted, at the
    // painter's scale, and show that again while nothing of it changes (update(), a
    // new bounding rectangle or another scale or turn repaints it). Only an object
    // painted through its buffer and composed normally keeps it: the pixels shown
    // are then those of a fresh paint. Off for a copy that is painted once.
    bool deviceCacheEnabled() const { return mDeviceCacheEnabled; }
    void setDeviceCacheEnabled(bool enabled);

public Q_SLOTS:
    // Takes effect at the next paint; does not repaint by itself.
    void setOffScreenBufferEnabled(bool enabled);
    void setCompositionMode(QPainter::CompositionMode mode);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void _updateCacheMode();

    bool mOffScreenBufferEnabled = false;
    bool mDeviceCacheEnabled = false;
    QPainter::CompositionMode mCompositionMode = QPainter::CompositionMode_SourceOver;
};

#pragma once

#include <QGraphicsItem>
#include <QPainterPath>

// Four thin guide lines that continue the edges of the decorated picture across the
// whole canvas, so that the picture's extent stays visible against the canvas
// background. The lines are one device pixel wide at every zoom.
class EditorGridItem : public QGraphicsItem
{
public:
    explicit EditorGridItem(QGraphicsItem *parent = nullptr);

    // Lines just outside the left and top edges of rect and on its right and bottom
    // edges; repaints the whole item.
    void setRect(const QRectF &rect);
    QPainterPath path() const { return mPath; }

    // Always (-32767, -32767, 65534, 65534), so that the lines reach across any canvas.
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath mPath;
};

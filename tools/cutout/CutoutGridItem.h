#pragma once

#include <QGraphicsItem>
#include <QPainterPath>

// The trim guide: four lines across the whole canvas, one pixel outside the kept
// area on every side.
class CutoutGridItem : public QGraphicsItem
{
public:
    explicit CutoutGridItem(QGraphicsItem *parent = nullptr);

    // r in scene pixels: lines at x = left - 1 and left + width, y = top - 1 and
    // top + height.
    void setRect(const QRect &r);
    const QPainterPath &path() const { return mPath; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath mPath;
};

#pragma once

#include <QGraphicsItem>
#include <QPixmap>
#include <QSizeF>

// A theme picture beside a canvas cursor, drawn at its own size in screen pixels
// whatever the zoom: the item ignores the view's transformation. Its position is
// the picture's bottom-left corner, so the picture sits above and right of it.
class EditorCursorIndicator : public QGraphicsItem
{
public:
    // iconName names a theme picture without its extension.
    explicit EditorCursorIndicator(const QString &iconName, QGraphicsItem *parent = nullptr);

    QSizeF logicalSize() const { return mSize; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPixmap mPixmap;
    QSizeF mSize;
};

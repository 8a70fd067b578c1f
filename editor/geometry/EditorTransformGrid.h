#pragma once

#include <QGraphicsItem>
#include <QPainterPath>

class GraphicsView;

// The rule-of-thirds guide grid over the image of the transform preview: four
// vertical and four horizontal lines, grey with white dashes, one device pixel wide
// at every zoom of its view. Its bounding rectangle never changes, so moving the
// grid needs no geometry change of the scene.
class EditorTransformGrid : public QGraphicsItem
{
public:
    explicit EditorTransformGrid(QGraphicsItem *parent = nullptr);

    // Rebuilds the lines for the rectangle and repaints.
    void setRect(const QRectF &rect);
    void setGraphicsView(GraphicsView *view);
    GraphicsView *graphicsView() const { return mView; }
    QPainterPath gridPath() const { return mPath; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath mPath;
    GraphicsView *mView = nullptr;
};

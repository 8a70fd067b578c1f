#pragma once

#include <QGraphicsObject>
#include <QLineF>
#include <QRectF>
#include <QVector>

class GraphicsView;

enum SPLIT_GRID_MODE { SPLIT_GRID_NONE = -1, SPLIT_GRID_CELLSIZE = 0, SPLIT_GRID_TILE = 1 };

// The cut of the split drawn over the preview: a line, one screen pixel wide, at
// every inner cell edge, across the whole visible area. No line lies on the
// picture's outer edges; the last row and column show the remainder.
class BatchSplitGridItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit BatchSplitGridItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    SPLIT_GRID_MODE mode() const { return mMode; }
    void setMode(SPLIT_GRID_MODE mode);
    // The visible area of the view in scene units; also the bounding rectangle.
    void setBaseRect(const QRectF &rect);
    // Where the picture lies in the scene.
    void setRect(const QRectF &rect);
    void setCellsize(int width, int height);
    void setTile(int rows, int columns);
    double zoom() const;

    // The lines paint() draws, in scene units.
    QVector<QLineF> gridLines() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    GraphicsView *mView;
    QRectF mImageRect = QRectF(0, 0, 1, 1);
    QRectF mBaseRect = QRectF(0, 0, 1, 1);
    SPLIT_GRID_MODE mMode = SPLIT_GRID_NONE;
    int mCellWidth = 0;
    int mCellHeight = 0;
    int mRows = 0;
    int mColumns = 0;
};

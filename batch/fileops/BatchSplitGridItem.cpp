/*
 * Turns the cut of a split into lines drawn over a picture in a graphics scene. The setters store
 * the picture's rectangle, the visible area and the cut, and paint() computes the lines afresh
 * from them through gridLines(). The cell size comes from BatchSplitWorker, so preview and tiles
 * follow one rule. Nothing is drawn while the mode is SPLIT_GRID_NONE.
 */
#include "BatchSplitGridItem.h"

#include "BatchSplitWorker.h"
#include "GraphicsView.h"

#include <QPainter>

BatchSplitGridItem::BatchSplitGridItem(GraphicsView *view, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , mView(view)
{
}

void BatchSplitGridItem::setMode(SPLIT_GRID_MODE mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    update();
}

void BatchSplitGridItem::setBaseRect(const QRectF &rect)
{
    // Must come before mBaseRect changes: boundingRect() returns that member, and the scene has to
    // learn of the change while the old value still holds.
    prepareGeometryChange();
    mBaseRect = rect;
    update();
}

void BatchSplitGridItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    mImageRect = rect;
    // Without an offset or rotation of its own, the item can use the scene units of both
    // rectangles directly in paint().
    setPos(0, 0);
    setRotation(0);
}

void BatchSplitGridItem::setCellsize(int width, int height)
{
    mCellWidth = width;
    mCellHeight = height;
    update();
}

void BatchSplitGridItem::setTile(int rows, int columns)
{
    mRows = rows;
    mColumns = columns;
    update();
}

double BatchSplitGridItem::zoom() const
{
    return mView ? mView->zoom() : 1.0;
}

QRectF BatchSplitGridItem::boundingRect() const
{
    return mBaseRect;
}

QVector<QLineF> BatchSplitGridItem::gridLines() const
{
    QVector<QLineF> lines;
    if (mMode == SPLIT_GRID_NONE)
        return lines;
    // The worker's tile rule on the picture's rectangle, so that the lines fall
    // where the tiles will be cut.
    const QSize picture(int(mImageRect.width()), int(mImageRect.height()));
    const QVariantMap rule = mMode == SPLIT_GRID_TILE
        ? QVariantMap { { QStringLiteral("mode"), 1 }, { QStringLiteral("rows"), mRows },
              { QStringLiteral("columns"), mColumns } }
        : QVariantMap { { QStringLiteral("mode"), 0 }, { QStringLiteral("width"), mCellWidth },
              { QStringLiteral("height"), mCellHeight } };
    const QSize cell = BatchSplitWorker::cellSize(picture, rule);
    const int cw = cell.width();
    const int ch = cell.height();
    // An empty picture gives a cell of 0, with which the loops below would never advance.
    if (cw <= 0 || ch <= 0)
        return lines;
    const int left = int(mImageRect.left());
    const int top = int(mImageRect.top());
    const int right = int(mImageRect.left() + mImageRect.width());
    const int bottom = int(mImageRect.top() + mImageRect.height());
    const int spanLeft = int(qMin(mBaseRect.left(), mImageRect.left()));
    const int spanRight = int(qMax(mImageRect.right(), mBaseRect.right()));
    const int spanTop = int(qMin(mBaseRect.top(), mImageRect.top()));
    const int spanBottom = int(qMax(mImageRect.bottom(), mBaseRect.bottom()));
    // A picture 100 high in 3 rows has cells of 34: lines fall at top + 34 and top + 68, and the
    // last row keeps 32.
    for (int y = top + ch; y < bottom; y += ch)
        lines.append(QLineF(spanLeft, y, spanRight, y));
    for (int x = left + cw; x < right; x += cw)
        lines.append(QLineF(x, spanTop, x, spanBottom));
    return lines;
}

void BatchSplitGridItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QVector<QLineF> lines = gridLines();
    if (lines.isEmpty())
        return;
    QPen pen(QColor(74, 255, 255));
    // The pen is measured in scene units, so at zoom 0.25 it must be 4 units wide to cover one
    // screen pixel.
    pen.setWidthF(1.0 / qMax(zoom(), 1e-6));
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRect(mBaseRect, Qt::ReplaceClip);
    painter->drawLines(lines);
}

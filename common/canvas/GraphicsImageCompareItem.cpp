/*
 * Draws a source image, a processed result, or both side by side at a split line, as one scene
 * item. setBaseSize fixes the size the item is laid out in, and initImage then derives from it the
 * scales that the geometry helpers use. After that setResultImage replaces the result while the
 * mode decides what is seen. Both images go through one cache under separate keys, so a change of
 * the result leaves the source's entry alone.
 */
#include "GraphicsImageCompareItem.h"

#include "GraphicsImageItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace {
const QString kSourceKey = QStringLiteral("source");
const QString kResultKey = QStringLiteral("result");
} // namespace

GraphicsImageCompareItem::GraphicsImageCompareItem(QGraphicsItem *parent)
    : GraphicsObject(parent)
{
}

// Call this before initImage: it resets the scales to 1, and initImage computes them from the base
// size.
void GraphicsImageCompareItem::setBaseSize(const QSize &size)
{
    prepareGeometryChange();
    mBaseSize = size;
    mScaledSize = size;
    mScaleX = 1;
    mScaleY = 1;
}

void GraphicsImageCompareItem::initImage(const QImage &image)
{
    prepareGeometryChange();
    mScaledSize = image.size();
    // An image 500 wide on a base 1000 wide gives 0.5. qMax keeps an empty base size from dividing
    // by zero.
    mScaleX = double(image.width()) / qMax(1, mBaseSize.width());
    mScaleY = double(image.height()) / qMax(1, mBaseSize.height());
    mSource = image;
    mResult = image;
    mCache.clearAll();
    mMode = DisplayResult;
    update();
    Q_EMIT sizeChanged();
}

void GraphicsImageCompareItem::clearImage()
{
    mSource = QImage();
    mResult = QImage();
    mCache.clearAll();
    mMode = DisplayResult;
}

void GraphicsImageCompareItem::setResultImage(const QImage &image)
{
    // The result does not set the item's size in the other modes, so no geometry change is
    // announced; in source mode it is not even visible and needs no repaint.
    if (mMode != DisplayResult) {
        mResult = image;
        mCache.clear(kResultKey);
        if (mMode == DisplaySplit)
            update();
        return;
    }
    prepareGeometryChange();
    const QSize oldSize = mResult.size();
    mResult = image;
    mCache.clear(kResultKey);
    update();
    if (image.size() != oldSize)
        Q_EMIT sizeChanged();
}

void GraphicsImageCompareItem::setDisplayMode(DisplayMode mode)
{
    if (mode == mMode)
        return;
    prepareGeometryChange();
    // Source and split modes share one size, so the size can change just when the result mode is
    // entered or left. This has to be worked out before mMode is overwritten.
    const bool sizeMayChange = mode == DisplayResult || mMode == DisplayResult;
    const bool differ = sizeMayChange && mSource.size() != mResult.size();
    mMode = mode;
    update();
    if (differ)
        Q_EMIT sizeChanged();
    Q_EMIT modeChanged(int(mode));
}

void GraphicsImageCompareItem::setSplitPosition(double position)
{
    if (position == mSplit)
        return;
    mSplit = position;
    update();
}

QPoint GraphicsImageCompareItem::mapSceneToImage(const QPointF &scenePos) const
{
    // The scene position is first brought into item coordinates, because the bounds and scales
    // belong to the item.
    return GraphicsImageGeometry::toImage(mapFromScene(scenePos), boundingRect(), mScaleX, mScaleY);
}

QRectF GraphicsImageCompareItem::visualRect() const
{
    const QGraphicsScene *s = scene();
    if (!s)
        return QRectF();
    // With no view to measure, the whole scene counts as visible; with several, the first one
    // decides.
    if (s->views().isEmpty())
        return s->sceneRect();
    const QGraphicsView *view = s->views().first();
    const QPointF topLeft = view->mapToScene(QPoint(0, 0));
    const QPointF bottomRight = view->mapToScene(QPoint(view->width(), view->height()));
    return QRectF(topLeft, QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

GraphicsImageCompareItem *GraphicsImageCompareItem::clone(QGraphicsItem *parent) const
{
    // The images are implicitly shared, so no pixels are copied here. The cache is left out and
    // the copy fills its own; position and transform of the item are not carried over either.
    auto *copy = new GraphicsImageCompareItem(parent);
    copy->mBaseSize = mBaseSize;
    copy->mScaledSize = mScaledSize;
    copy->mScaleX = mScaleX;
    copy->mScaleY = mScaleY;
    copy->mSource = mSource;
    copy->mResult = mResult;
    copy->mMode = mMode;
    copy->mSplit = mSplit;
    return copy;
}

QRectF GraphicsImageCompareItem::boundingRect() const
{
    return GraphicsImageGeometry::bounds(_shown(), mScaleX, mScaleY, mBaseSize);
}

void GraphicsImageCompareItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    mCache.setScale(GraphicsImageGeometry::cacheScale(this, mScaleX, mScaleY));
    if (mSource.isNull())
        return;
    // Rounded outwards to whole units, so an exposed span from 10.3 to 20.6 is drawn from 10 to
    // 21. The source rectangle is derived from this rounded one to keep both in step.
    const QRectF target = QRectF(exposedRect.toAlignedRect());
    const QRectF source = GraphicsImageGeometry::imageSource(target, boundingRect(), mScaleX, mScaleY);
    switch (mMode) {
    case DisplaySource:
        mCache.drawImage(painter, target, mSource, source, kSourceKey);
        break;
    case DisplayResult:
        mCache.drawImage(painter, target, mResult, source, kResultKey);
        break;
    case DisplaySplit: {
        // The line stands at a fraction of the visible width, not of the image.
        const QRectF v = mapRectFromScene(visualRect());
        // With 800 visible and a split of 0.25, the result fills the left 200 and the source the
        // other 600. Both draws use the same target and source rectangles, so the clip alone
        // separates them and the pictures stay aligned at the line.
        const double left = v.width() * mSplit;
        painter->setClipRect(QRectF(v.x(), v.y(), left, v.height()));
        mCache.drawImage(painter, target, mResult, source, kResultKey);
        painter->setClipRect(QRectF(v.x() + left, v.y(), v.width() - left, v.height()));
        mCache.drawImage(painter, target, mSource, source, kSourceKey);
        break;
    }
    }
}

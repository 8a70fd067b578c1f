/*
 * Draws one image centred on the item's origin and converts between item coordinates and image
 * pixels. Two scales, in image pixels per item unit, drive the bounds, the pixel lookup and the
 * painted source rectangle, which agree only while they use the same pair. Painting goes through a
 * cache that is emptied when the image is replaced.
 */
#include "GraphicsImageItem.h"

#include <QPainter>

namespace GraphicsImageGeometry {

QRectF bounds(const QImage &shown, double scaleX, double scaleY, const QSize &baseSize)
{
    if (shown.width() > 0 && shown.height() > 0) {
        const double w = shown.width() / scaleX;
        const double h = shown.height() / scaleY;
        // The corner is cut to whole units but the size is not: an image 101 wide at scale 1 runs
        // from -50 to 51.
        return QRectF(std::trunc(-0.5 * w), std::trunc(-0.5 * h), w, h);
    }
    return QRectF(-(baseSize.width() / 2), -(baseSize.height() / 2), baseSize.width(), baseSize.height());
}

QPoint toImage(const QPointF &itemPos, const QRectF &bounds, double scaleX, double scaleY)
{
    return QPoint(int((itemPos.x() - bounds.x()) * scaleX), int((itemPos.y() - bounds.y()) * scaleY));
}

QRectF imageSource(const QRectF &target, const QRectF &bounds, double scaleX, double scaleY)
{
    return QRectF((target.x() - bounds.x()) * scaleX, (target.y() - bounds.y()) * scaleY, target.width() * scaleX,
                  target.height() * scaleY);
}

double cacheScale(const GraphicsObject *item, double scaleX, double scaleY)
{
    return item->scaleOfView() / qMin(scaleX, scaleY);
}

} // namespace GraphicsImageGeometry

GraphicsImageItem::GraphicsImageItem(QGraphicsItem *parent)
    : GraphicsObject(parent)
{
}

void GraphicsImageItem::setBaseSize(const QSize &size)
{
    prepareGeometryChange();
    mBaseSize = size;
    mScaledSize = size;
    mScaleX = 1;
    mScaleY = 1;
}

void GraphicsImageItem::setScaledSize(const QSize &size)
{
    prepareGeometryChange();
    mScaledSize = size;
    // A base width of 4000 and a copy of 1000 give 0.25. Set the base size first, since setting it
    // resets both scales; qMax keeps an unset or empty base out of the division.
    mScaleX = double(size.width()) / qMax(1, mBaseSize.width());
    mScaleY = double(size.height()) / qMax(1, mBaseSize.height());
}

void GraphicsImageItem::setImage(const QImage &image)
{
    prepareGeometryChange();
    const QSize oldSize = mImage.size();
    mImage = image;
    mCache.clearAll();
    update(boundingRect());
    if (image.size() != oldSize)
        Q_EMIT sizeChanged();
}

QPoint GraphicsImageItem::mapSceneToImage(const QPointF &scenePos) const
{
    return GraphicsImageGeometry::toImage(mapFromScene(scenePos), boundingRect(), mScaleX, mScaleY);
}

QRectF GraphicsImageItem::boundingRect() const
{
    return GraphicsImageGeometry::bounds(mImage, mScaleX, mScaleY, mBaseSize);
}

void GraphicsImageItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    mCache.setScale(GraphicsImageGeometry::cacheScale(this, mScaleX, mScaleY));
    if (mImage.isNull())
        return;
    // The source is worked out from the widened target, so rounding outward does not shift the
    // pixels.
    const QRectF target = QRectF(exposedRect.toAlignedRect());
    const QRectF source = GraphicsImageGeometry::imageSource(target, boundingRect(), mScaleX, mScaleY);
    mCache.drawImage(painter, target, mImage, source, QStringLiteral("scaled"));
}

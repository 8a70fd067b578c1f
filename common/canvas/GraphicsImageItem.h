#pragma once

#include "GraphicsObject.h"
#include "ScaledImageHolder.h"

#include <QImage>

// One image centred on the item's origin, possibly a reduced copy of a larger
// picture: an owner showing a copy sets the picture's size as base size and the
// copy's as scaled size, so that the item keeps the picture's size in the scene.
class GraphicsImageItem : public GraphicsObject
{
    Q_OBJECT

public:
    explicit GraphicsImageItem(QGraphicsItem *parent = nullptr);

    QSize baseSize() const { return mBaseSize; }
    // Base size and scaled size become size; both scales 1.
    void setBaseSize(const QSize &size);
    QSize scaledSize() const { return mScaledSize; }
    // Scales become the scaled size over the base size.
    void setScaledSize(const QSize &size);
    QImage image() const { return mImage; }
    // Drops the reduced copies; sizeChanged() when the pixel size differs.
    void setImage(const QImage &image);

    // The image pixel under a scene point (not clamped to the image).
    QPoint mapSceneToImage(const QPointF &scenePos) const;
    double scaleX() const { return mScaleX; }
    double scaleY() const { return mScaleY; }

    QRectF boundingRect() const override;
    using GraphicsObject::paint;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

Q_SIGNALS:
    void sizeChanged();

private:
    ScaledImageHolder mCache;
    QSize mBaseSize = QSize(-1, -1);
    QSize mScaledSize = QSize(-1, -1);
    double mScaleX = 1;
    double mScaleY = 1;
    QImage mImage;
};

// Geometry shared by the image items: where the displayed image lies in item
// coordinates and which of its pixels a part of the item shows.
namespace GraphicsImageGeometry {
// The displayed image centred on the origin at the given scales, or the base size
// when there is no image.
QRectF bounds(const QImage &shown, double scaleX, double scaleY, const QSize &baseSize);
// Image pixel of an item point, truncated toward zero.
QPoint toImage(const QPointF &itemPos, const QRectF &bounds, double scaleX, double scaleY);
// The image rectangle drawn into target (item coordinates).
QRectF imageSource(const QRectF &target, const QRectF &bounds, double scaleX, double scaleY);
// The scale for the cache: screen pixels per image pixel.
double cacheScale(const GraphicsObject *item, double scaleX, double scaleY);
} // namespace GraphicsImageGeometry

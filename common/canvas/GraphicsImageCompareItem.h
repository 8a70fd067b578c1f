#pragma once

#include "GraphicsObject.h"
#include "ScaledImageHolder.h"

#include <QImage>

// The unprocessed (source) and processed (result) image of one picture: the source,
// the result, or both split by a vertical line at a fraction of the visible width
// (result left, source right).
class GraphicsImageCompareItem : public GraphicsObject
{
    Q_OBJECT

public:
    enum DisplayMode { DisplaySource = 0, DisplayResult = 1, DisplaySplit = 2 };
    Q_ENUM(DisplayMode)

    explicit GraphicsImageCompareItem(QGraphicsItem *parent = nullptr);

    QSize baseSize() const { return mBaseSize; }
    void setBaseSize(const QSize &size);
    QSize scaledSize() const { return mScaledSize; }
    // Source and result become the image, shown as the result (without modeChanged).
    void initImage(const QImage &image);
    // Both images null and the result mode, silently.
    void clearImage();
    QImage sourceImage() const { return mSource; }
    QImage resultImage() const { return mResult; }
    void setResultImage(const QImage &image);

    DisplayMode displayMode() const { return mMode; }
    void setDisplayMode(DisplayMode mode);
    double splitPosition() const { return mSplit; }
    void setSplitPosition(double position);

    QPoint mapSceneToImage(const QPointF &scenePos) const;
    double scaleX() const { return mScaleX; }
    double scaleY() const { return mScaleY; }
    // The scene part seen in the first view of the scene (its scene rectangle
    // without a view).
    QRectF visualRect() const;
    // Same images, sizes, mode and split; a fresh cache and default buffering.
    GraphicsImageCompareItem *clone(QGraphicsItem *parent) const;

    QRectF boundingRect() const override;
    using GraphicsObject::paint;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

Q_SIGNALS:
    void sizeChanged();
    void modeChanged(int mode);

private:
    const QImage &_shown() const { return mMode == DisplayResult ? mResult : mSource; }

    ScaledImageHolder mCache;
    QSize mBaseSize = QSize(-1, -1);
    QSize mScaledSize = QSize(-1, -1);
    double mScaleX = 1;
    double mScaleY = 1;
    QImage mSource;
    QImage mResult;
    DisplayMode mMode = DisplayResult;
    double mSplit = 0.5;
};

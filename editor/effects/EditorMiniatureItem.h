#pragma once

#include "GraphicsObject.h"

#include <QImage>
#include <QRectF>
#include <QVariantMap>

class EditorGradientRubberBand;
class EditorPropertyWidget;
class QGraphicsSceneMouseEvent;

// The canvas item of the tilt-shift tool: it carries the focus shape's rubber band
// and shows the sharp picture through the focus region over the blurred preview
// below it, fading out where the shape's mask turns opaque, so that the two
// together show the finished effect while the shape is dragged. Its rectangle is
// the photo's, centred on the origin; the picture it shows may be a reduced copy.
class EditorMiniatureItem : public GraphicsObject
{
    Q_OBJECT

public:
    EditorMiniatureItem(EditorPropertyWidget *panel, QGraphicsItem *parent = nullptr);

    EditorGradientRubberBand *rubberBand() const { return mRubberBand; }
    int mode() const;
    void setMode(int mode);
    void showRubberBandShortly();

    // The focus mask as an adjustment mask map: "mode" "shape", "inverted" false,
    // "size" (the photo's) and the band's "shapeParameters".
    QVariantMap parameters() const;
    QImage image() const { return mImage; }
    void setImage(const QImage &image);

    // Lays the band out for a photo of imageSize (its default shape) and shows it.
    void enter(const QSize &imageSize);
    void leave();

    QRectF rect() const { return mRect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent();
    void leaveEvent();

public Q_SLOTS:
    void onChanged();

private:
    EditorPropertyWidget *mPanel;
    EditorGradientRubberBand *mRubberBand;
    QImage mImage;
    QRectF mRect;
};

#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QRectF>

// The angle read-out of a gradient shape being turned: a small framed label beside
// the pointer, pushed out in the direction the shape points. It ignores its
// parent's rotation and zoom, so it stays upright and of one size on screen.
// Angles show from -90 to 269 degrees.
class EditorGradientRubberBandAngleItem : public QGraphicsItem
{
public:
    explicit EditorGradientRubberBandAngleItem(QGraphicsItem *parent = nullptr);

    int angle() const { return mAngle; }
    // Any angle in degrees, brought into -90 .. 269.
    void setAngle(int angle);
    // The framed label in item coordinates.
    QRectF labelRect() const { return mLabelRect; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void _placeLabel();

    QFont mFont;
    double mWidth;
    double mHeight;
    QRectF mBounds;
    QRectF mLabelRect;
    int mAngle = 0;
};

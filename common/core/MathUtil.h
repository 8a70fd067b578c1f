#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Small numeric helpers shared by the image code. The rounding steps are part of
// each result: curve tables and rotated bounds depend on them.
class MathUtil
{
public:
    // Rounds half toward positive infinity (2.5 -> 3, -2.5 -> -2).
    static int neari(double x);
    static float degree2radian(float degrees);
    static float radian2degree(float radians);
    // Size of a w x h rectangle turned by angle degrees, plus one unit each way.
    static QSizeF boundingSizeAfterRotation(int width, int height, double angle);
    // Bounds of points turned clockwise by angle degrees about centre, with a margin of 1.
    static QRectF boundingRectAfterRotation(int angle, const QList<QPointF> &points, const QPointF &centre);
    static unsigned char reverseBits(unsigned char byte);
};

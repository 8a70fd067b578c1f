/*
 * Rounds, converts angles, reverses bits and measures rotated shapes. Both bounds methods turn
 * their points through one helper and then widen the result, so a change to the helper moves both.
 */
#include "MathUtil.h"

#include <QPolygonF>

#include <cmath>

namespace {

const double kPi = 3.141592653589793;

// The bounds of points turned about centre by the angle whose cosine and sine are
// c and s (clockwise on screen for a positive angle).
QRectF turnedBounds(const QList<QPointF> &points, const QPointF &centre, double c, double s)
{
    QPolygonF turned;
    turned.reserve(points.size());
    for (const QPointF &p : points) {
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        turned << QPointF(dx * c + dy * s + centre.x(), dy * c - dx * s + centre.y());
    }
    return turned.boundingRect();
}

} // namespace

int MathUtil::neari(double x)
{
    // The cast drops the fraction toward zero, so d carries the sign of x: -2.6 gives t = -2, d =
    // -0.6 and the result -3. x must fit in an int.
    const int t = static_cast<int>(x);
    const double d = x - t;
    if (d >= 0.5)
        return t + 1;
    if (d < -0.5)
        return t - 1;
    return t;
}

float MathUtil::degree2radian(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

float MathUtil::radian2degree(float radians)
{
    // The product is rounded to float before the division in double; doing it all in double can
    // change the last bit.
    const float product = radians * 180.0f;
    return static_cast<float>(static_cast<double>(product) / kPi);
}

QSizeF MathUtil::boundingSizeAfterRotation(int width, int height, double angle)
{
    const double theta = angle * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double w = width * 0.5;
    const double h = height * 0.5;
    // A 4 x 2 rectangle turned by 90 degrees has bounds of 2 x 4, returned as 3 x 5.
    const QRectF bounds = turnedBounds({QPointF(-w, h), QPointF(w, h), QPointF(-w, -h), QPointF(w, -h)},
                                       QPointF(0, 0), c, s);
    return QSizeF(bounds.width() + 1, bounds.height() + 1);
}

QRectF MathUtil::boundingRectAfterRotation(int angle, const QList<QPointF> &points, const QPointF &centre)
{
    // No points give an empty rectangle at centre, without the margin.
    if (points.isEmpty())
        return QRectF(centre, QSizeF(0, 0));
    // The angle is rounded to float before its cosine and sine are taken, which affects the
    // bounds' last digits.
    const float theta = static_cast<float>(static_cast<double>(static_cast<float>(angle)) * -kPi / 180.0);
    const double c = std::cos(static_cast<double>(theta));
    const double s = std::sin(static_cast<double>(theta));
    const QRectF bounds = turnedBounds(points, centre, c, s);
    return QRectF(bounds.x() - 1, bounds.y() - 1, bounds.width() + 2, bounds.height() + 2);
}

unsigned char MathUtil::reverseBits(unsigned char byte)
{
    unsigned char result = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit i lands at 7 - i: 0x06 becomes 0x60.
        if (byte & (1u << i))
            result |= static_cast<unsigned char>(1u << (7 - i));
    }
    return result;
}

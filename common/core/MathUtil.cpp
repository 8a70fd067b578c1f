#include "MathUtil.h"

#include <cmath>

namespace {
const double kPi = 3.141592653589793;
}

int MathUtil::neari(double x)
{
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
    const double xs[4] = {-w, w, -w, w};
    const double ys[4] = {h, h, -h, -h};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i] * c + ys[i] * s;
        const double y = ys[i] * c - xs[i] * s;
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return QSizeF(maxX - minX + 1, maxY - minY + 1);
}

QRectF MathUtil::boundingRectAfterRotation(int angle, const QList<QPointF> &points, const QPointF &centre)
{
    if (points.isEmpty())
        return QRectF(centre, QSizeF(0, 0));
    const float theta = static_cast<float>(static_cast<double>(static_cast<float>(angle)) * -kPi / 180.0);
    const double c = std::cos(static_cast<double>(theta));
    const double s = std::sin(static_cast<double>(theta));
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const QPointF &p : points) {
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        const double x = dx * c + dy * s + centre.x();
        const double y = dy * c - dx * s + centre.y();
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return QRectF(minX - 1, minY - 1, maxX - minX + 2, maxY - minY + 2);
}

unsigned char MathUtil::reverseBits(unsigned char byte)
{
    unsigned char result = 0;
    for (int i = 0; i < 8; ++i) {
        if (byte & (1u << i))
            result |= static_cast<unsigned char>(1u << (7 - i));
    }
    return result;
}

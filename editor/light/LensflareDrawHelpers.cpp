// The helper set of the element painters: easings, alpha and stop rules, the
// streak pen, random fractions and bounded counts.
#include "LensflareRenderers.h"

#include "LensflareEngine.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace LensflareEngine {

// The sign of c picks which control point moves; both branches meet at c = 0, where the curve is
// the straight line y = x. For c = 0.5 the first point becomes (1, 0) and the curve starts slowly;
// for c = -0.5 the second becomes (0, 1) and it starts fast.
double bezierEase(double c, double x)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (c >= 0)
        curve.addCubicBezierSegment(QPointF(2 * c, 0), QPointF(1, 1), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(2 * c + 1, 1), QPointF(1, 1));
    // The NaN test comes first because std::clamp would pass NaN through.
    return curve.valueForProgress(std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0));
}

double easeValue(QEasingCurve::Type type, double x)
{
    return QEasingCurve(type).valueForProgress(std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0));
}

int clampedAlpha(double alpha)
{
    if (std::isnan(alpha))
        return 0;
    return std::clamp(truncatedInt(alpha), 0, 255);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlpha(clampedAlpha(alpha));
    return color;
}

void addStop(QGradient &gradient, double position, const QColor &color)
{
    // Written as a negation so that NaN is rejected too. A stop outside 0 .. 1 is dropped, not
    // moved to the edge.
    if (!(position >= 0.0 && position <= 1.0))
        return;
    gradient.setColorAt(position, color);
}

QPen streakPen(const QBrush &brush, double width)
{
    // Square caps lengthen a line by half the width at each end: width 4 from 0 to 10 covers -2 to
    // 12.
    return QPen(brush, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

double randomFraction()
{
    // Both 0 and 1 can occur. Each call advances the thread's generator, so adding or reordering
    // calls changes the picture for a given seed.
    return double(nextRandom()) / 2147483647.0;
}

int boundedCount(const QString &key, const QVariantMap &map, double fallback, int maximum)
{
    double v = getDrawDouble(key, map, fallback);
    if (!std::isfinite(v))
        v = fallback;
    // maximum must not be negative, since std::clamp needs ordered bounds.
    return std::clamp(truncatedInt(v), 0, maximum);
}

int boundedInteger(const QString &key, const QVariantMap &map, int fallback, int maximum)
{
    const auto it = map.constFind(key);
    // Numbers are truncated here, 3.9 to 3; texts and absent keys go through getDrawInt.
    if (it != map.constEnd() && it->userType() != QMetaType::QString) {
        const double v = it->toDouble();
        return std::clamp(std::isfinite(v) ? truncatedInt(v) : fallback, 0, maximum);
    }
    return std::clamp(getDrawInt(key, map, fallback), 0, maximum);
}

QPointF rotatedAbout(const QPointF &point, const QPointF &centre, double degrees)
{
    // Positive degrees turn clockwise on screen, as y points down.
    return QTransform().rotate(degrees).map(point - centre) + centre;
}

bool elementBoxEmpty(QSize size)
{
    return size.width() <= 0 || size.height() <= 0;
}

void prepareElementPainter(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Screen only lightens, so black parts of an element leave the backdrop unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
}

QColor getDrawColor(const QString &key, const QVariantMap &map, const QColor &fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    if (it->userType() == QMetaType::QString) {
        const QStringList parts = it->toString().split(QLatin1Char(','));
        if (parts.size() != 3)
            return fallback;
        // Spaces around parts are allowed, and a part that is not a number reads 0.
        return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(),
                      parts.at(2).trimmed().toInt(), 255);
    }
    if (it->userType() == QMetaType::QColor)
        return it->value<QColor>();
    return fallback;
}

} // namespace LensflareEngine

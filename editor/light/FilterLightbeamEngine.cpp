#include "FilterLightbeamEngine.h"

#include <QtMath>

#include <cmath>

namespace {

double finiteBounded(const QVariant &value, double fallback, double minimum, double maximum)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return qBound(minimum, v, maximum);
}

QPointF pointBounded(const QVariant &value, const QPointF &fallback, double minimum, double maximum)
{
    if (!value.canConvert<QPointF>())
        return fallback;
    const QPointF p = value.toPointF();
    return QPointF(finiteBounded(p.x(), fallback.x(), minimum, maximum),
                   finiteBounded(p.y(), fallback.y(), minimum, maximum));
}

} // namespace

QVariantMap FilterLightbeamEngine::getEllipseParam(const QSize &size, const QVariantMap &parameters)
{
    const double w = size.width(), h = size.height();
    const int pad = qBound(0, parameters.value(QStringLiteral("pad")).toInt(), 100);
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    const QPointF centrePos = pointBounded(points.value(QStringLiteral("centerpos")), QPointF(0.5, 0.5), 0.0, 1.0);
    const QPointF headerPos = pointBounded(points.value(QStringLiteral("headerpos")), QPointF(0.3, 0.3), -0.25, 1.25);
    const double radius = finiteBounded(points.value(QStringLiteral("radius")), 0.15, 0.0, 2.0);

    QPointF O(centrePos.x() * w, centrePos.y() * h);
    const QPointF Q(headerPos.x() * w, headerPos.y() * h);
    const double r = qMax(radius * w, 1.0);
    QPointF u = Q - O;
    const double l = std::hypot(u.x(), u.y());
    double a = r, b = r;
    if (l > r) {
        const double s = (l / r) * (l / r);
        O = Q - s * u;
        a = s * l;
        // a² − (a − l)², written so that a far header does not cancel it away.
        b = std::sqrt(r * r * a * a / (l * (2.0 * a - l)));
    }
    QPointF e(1.0, 0.0);
    if (l > 0.0)
        e = u / l;
    const double angle = std::atan2(e.y(), e.x());
    const double fd = std::sqrt(qMax(0.0, a * a - b * b));
    QVariantMap ellipse;
    ellipse.insert(QStringLiteral("center"), O);
    ellipse.insert(QStringLiteral("header"), O + a * e);
    ellipse.insert(QStringLiteral("a"), a);
    ellipse.insert(QStringLiteral("b"), b);
    ellipse.insert(QStringLiteral("f1"), O + fd * e);
    ellipse.insert(QStringLiteral("f2"), O - fd * e);
    ellipse.insert(QStringLiteral("angle"), angle);
    ellipse.insert(QStringLiteral("padlength"), (pad * 0.0092 + 0.08) * r);
    return ellipse;
}

double FilterLightbeamEngine::getEllipseRate(const QPointF &p, double a, double b, double c, double d)
{
    // The line as (c, 0) + t·u with u = p - (c, 0), so p is at t = 1; vertical
    // lines need no case of their own.
    const double ux = p.x() - c;
    const double uy = p.y();
    const double length = std::sqrt(ux * ux + uy * uy);
    const double ai = a * d, bi = b * d;
    if (!(length > 0.0) || !(a > 0.0) || !(b > 0.0) || !(ai >= 0.0) || !(bi >= 0.0))
        return 0.0;
    // Inner ellipse, centred on the line's origin: t = ±1 / sqrt(ux²/ai² + uy²/bi²);
    // the crossing nearer to p is the positive one. An inner ellipse shrunk to its
    // centre (d = 0, the softest edge) is crossed there, at t = 0.
    const double tInner =
        ai > 0.0 && bi > 0.0 ? 1.0 / std::sqrt(ux * ux / (ai * ai) + uy * uy / (bi * bi)) : 0.0;
    // Outer ellipse: (c + t·ux)²/a² + (t·uy)²/b² = 1.
    const double qa = ux * ux / (a * a) + uy * uy / (b * b);
    const double qb = 2.0 * c * ux / (a * a);
    const double qc = c * c / (a * a) - 1.0;
    const double disc = qb * qb - 4.0 * qa * qc;
    double tOuter = 1.0;
    if (disc >= 0.0) {
        const double root = std::sqrt(disc);
        const double t1 = (-qb + root) / (2.0 * qa);
        const double t2 = (-qb - root) / (2.0 * qa);
        tOuter = std::abs(t1 - 1.0) <= std::abs(t2 - 1.0) ? t1 : t2;
    }
    const double D = std::abs(1.0 - tInner) * length;
    const double W = std::abs(tOuter - 1.0) * length;
    return D + W > 0.0 ? D / (D + W) : 0.0;
}

#include "FilterLightbeamEngine.h"

#include <QtMath>

#include <cmath>
#include <complex>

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

double FilterLightbeamEngine::getQuadratic(double a, double b, double c, double d, double e)
{
    // Ferrari's closed form in complex arithmetic, so that the intermediate cube
    // and square roots exist whatever the signs; the root's real part is answered.
    using C = std::complex<double>;
    if (a == 0.0)
        return qQNaN();
    const double p = (8.0 * a * c - 3.0 * b * b) / (8.0 * a * a);
    const double q = (b * b * b - 4.0 * a * b * c + 8.0 * a * a * d) / (8.0 * a * a * a);
    const double d0 = c * c - 3.0 * b * d + 12.0 * a * e;
    const double d1 = 2.0 * c * c * c - 9.0 * b * c * d + 27.0 * b * b * e + 27.0 * a * d * d - 72.0 * a * c * e;
    C Q = std::pow((C(d1) + std::sqrt(C(d1 * d1 - 4.0 * d0 * d0 * d0))) / 2.0, 1.0 / 3.0);
    if (std::abs(Q) < 1e-300)
        Q = std::pow((C(d1) - std::sqrt(C(d1 * d1 - 4.0 * d0 * d0 * d0))) / 2.0, 1.0 / 3.0);
    C S = 0.5 * std::sqrt(-2.0 * p / 3.0 + (Q + (std::abs(Q) > 0.0 ? C(d0) / Q : C(0.0))) / (3.0 * a));
    if (std::abs(S) < 1e-12 * (1.0 + std::abs(p))) {
        // A biquadratic once shifted (q = 0): y⁴ + p·y² + r = 0 in y².
        const double r = (256.0 * a * a * a * e - 64.0 * a * a * b * d + 16.0 * a * b * b * c - 3.0 * b * b * b * b)
                         / (256.0 * a * a * a * a);
        const C y2 = (-p - std::sqrt(C(p * p - 4.0 * r))) / 2.0;
        return (-b / (4.0 * a) - std::sqrt(y2)).real();
    }
    const C root = -b / (4.0 * a) - S - 0.5 * std::sqrt(-4.0 * S * S - 2.0 * p + q / S);
    return root.real();
}

double FilterLightbeamEngine::DistanceEllipse0(double a, double b, const QPointF &p)
{
    if (b * p.y() == 0.0)
        return std::abs(a - std::abs(p.x()));
    if (a * p.x() == 0.0)
        return std::abs(b - std::abs(p.y()));
    // The nearest point (x, y) satisfies x = a²·px / (t + a²), y = b²·py / (t + b²)
    // for the one root t > −min(a², b²) of the decreasing function below; bisection
    // finds it to the last bit.
    const double x0 = std::abs(p.x()), y0 = std::abs(p.y());
    const double a2 = a * a, b2 = b * b;
    auto f = [&](double t) {
        const double u = a * x0 / (t + a2), v = b * y0 / (t + b2);
        return u * u + v * v - 1.0;
    };
    double lo = -qMin(a2, b2);
    double hi = std::sqrt(a2 * x0 * x0 + b2 * y0 * y0);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi)
            break;
        (f(mid) > 0.0 ? lo : hi) = mid;
    }
    const double t = 0.5 * (lo + hi);
    const double x = a2 * x0 / (t + a2), y = b2 * y0 / (t + b2);
    return std::hypot(x - x0, y - y0);
}

namespace {

// Steps of the evolute method from the parameter angle theta (radians) on the
// first quadrant; answers the distance from p to the ellipse point reached.
double lightbeamEvoluteDistance(double a, double b, const QPointF &point, double theta, int steps)
{
    const double px = std::abs(point.x()), py = std::abs(point.y());
    for (int i = 0; i < steps; ++i) {
        const double c = std::cos(theta), s = std::sin(theta);
        const double x = a * c, y = b * s;
        const double ex = (a * a - b * b) * c * c * c / a;
        const double ey = (b * b - a * a) * s * s * s / b;
        const double rx = x - ex, ry = y - ey;
        const double qx = px - ex, qy = py - ey;
        const double r = std::hypot(rx, ry), q = std::hypot(qx, qy);
        if (!(r > 0.0) || !(q > 0.0))
            break;
        const double sine = qBound(-1.0, (rx * qy - ry * qx) / (r * q), 1.0);
        const double deltaC = r * std::asin(sine);
        const double deltaT = deltaC / std::sqrt(a * a * s * s + b * b * c * c);
        theta = qBound(0.0, theta + deltaT, M_PI / 2);
    }
    return std::hypot(a * std::cos(theta) - px, b * std::sin(theta) - py);
}

} // namespace

double FilterLightbeamEngine::DistanceEllipse1(double a, double b, const QPointF &p)
{
    return lightbeamEvoluteDistance(a, b, p, M_PI / 2, 1);
}

double FilterLightbeamEngine::DistanceEllipse2(double a, double b, const QPointF &p)
{
    return lightbeamEvoluteDistance(a, b, p, M_PI / 6, 6);
}

double FilterLightbeamEngine::DistanceEllipse(double a, double b, const QPointF &p)
{
    if (std::atan2(std::abs(p.y()), std::abs(p.x())) <= M_PI / 4)
        return DistanceEllipse0(a, b, p);
    return DistanceEllipse1(a, b, p);
}

bool FilterLightbeamEngine::getEllipseIntersected(const QPointF &p1, const QPointF &p2, double a, double b,
                                                  QPointF *out)
{
    if (!out || !(a > 0.0) || !(b > 0.0))
        return false;
    if (p1.x() == p2.x()) {
        const double x = p1.x();
        const double under = 1.0 - x * x / (a * a);
        if (under < 0.0)
            return false;
        const double y = b * std::sqrt(under);
        out[0] = QPointF(x, y);
        out[1] = QPointF(x, -y);
        return true;
    }
    const double k = (p2.y() - p1.y()) / (p2.x() - p1.x());
    const double q = p1.y() - k * p1.x();
    const double A = a * a * k * k + b * b, B = 2.0 * a * a * k * q, Cc = a * a * (q * q - b * b);
    const double disc = B * B - 4.0 * A * Cc;
    if (disc < 0.0)
        return false;
    const double root = std::sqrt(disc);
    const double x1 = (-B + root) / (2.0 * A), x2 = (-B - root) / (2.0 * A);
    out[0] = QPointF(x1, k * x1 + q);
    out[1] = QPointF(x2, k * x2 + q);
    return true;
}

#include "FilterLightbeamEngine.h"

#include <cmath>

double FilterLightbeamEngine::getEllipseRate(const QPointF &p, double a, double b, double c, double d)
{
    // The line as (c, 0) + t·u with u = p - (c, 0), so p is at t = 1; vertical
    // lines need no case of their own.
    const double ux = p.x() - c;
    const double uy = p.y();
    const double length = std::sqrt(ux * ux + uy * uy);
    const double ai = a * d, bi = b * d;
    if (!(length > 0.0) || !(a > 0.0) || !(b > 0.0) || !(ai > 0.0) || !(bi > 0.0))
        return 0.0;
    // Inner ellipse, centred on the line's origin: t = ±1 / sqrt(ux²/ai² + uy²/bi²);
    // the crossing nearer to p is the positive one.
    const double tInner = 1.0 / std::sqrt(ux * ux / (ai * ai) + uy * uy / (bi * bi));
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

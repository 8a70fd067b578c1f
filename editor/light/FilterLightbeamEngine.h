#pragma once

#include <QPointF>
#include <QSize>
#include <QVariantMap>

// The geometry of the light beam: an outer ellipse (the beam's edge) and an inner
// one (its core), both in beam coordinates, the beam running along x.
class FilterLightbeamEngine
{
public:
    // The beam's ellipse in pixels of an image of size from the handle's relative
    // points ("pointparameters": "centerpos", "headerpos", "radius") and "pad":
    // "center", "header" (the end of the major axis towards the header), "a", "b",
    // "f1", "f2", "angle" (major axis, y down) and "padlength". A header beyond the
    // radius stretches the pool away from it into an ellipse through the header and
    // through the two points at the radius across the axis; a header within the
    // radius gives the circle of the radius. Points out of bounds are held to them
    // (centre 0 … 1, header −0.25 … 1.25, radius 0 … 2), a radius below one pixel is
    // one pixel and a header on the centre points the axis along +x, so the map is
    // always finite.
    static QVariantMap getEllipseParam(const QSize &size, const QVariantMap &parameters);

    // Where p lies between the inner ellipse (semi-axes a·d, b·d, centred at (c, 0))
    // and the outer one (semi-axes a, b, centred at the origin), measured along the
    // line from (c, 0) through p: 0 on the inner ellipse, 1 on the outer. With D the
    // distance from p to the inner ellipse and W the distance to the outer one, both
    // at the crossing nearer to p, the rate is D / (D + W); 0 at (c, 0) itself and
    // for an outer ellipse without area. An inner ellipse shrunk to its centre
    // (d = 0) makes the whole pool edge.
    static double getEllipseRate(const QPointF &p, double a, double b, double c, double d);

    // Geometry of the axis-aligned ellipse x²/a² + y²/b² = 1 centred at the origin.
    // One real root of the quartic a·x⁴ + b·x³ + c·x² + d·x + e (Ferrari's closed
    // form; NaN when a is 0).
    static double getQuadratic(double a, double b, double c, double d, double e);
    // The exact distance from p to the ellipse; on an axis, the distance along it.
    static double DistanceEllipse0(double a, double b, const QPointF &p);
    // The distance after one step of the evolute method from the parameter angle
    // 90°, and after six steps from 30° (p folded into the first quadrant).
    static double DistanceEllipse1(double a, double b, const QPointF &p);
    static double DistanceEllipse2(double a, double b, const QPointF &p);
    // The exact distance up to 45° from the major axis, one evolute step beyond.
    static double DistanceEllipse(double a, double b, const QPointF &p);
    // The crossings of the line p1–p2 with the ellipse into out[0] and out[1]: the
    // larger x first, or for a vertical line the upper first; false (out left as it
    // is) when the line misses the ellipse.
    static bool getEllipseIntersected(const QPointF &p1, const QPointF &p2, double a, double b, QPointF *out);
};

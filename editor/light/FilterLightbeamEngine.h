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
};

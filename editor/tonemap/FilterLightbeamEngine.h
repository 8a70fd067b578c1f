#pragma once

#include <QPointF>

// The geometry of the light beam: an outer ellipse (the beam's edge) and an inner
// one (its core), both in beam coordinates, the beam running along x.
class FilterLightbeamEngine
{
public:
    // Where p lies between the inner ellipse (semi-axes a·d, b·d, centred at (c, 0))
    // and the outer one (semi-axes a, b, centred at the origin), measured along the
    // line from (c, 0) through p: 0 on the inner ellipse, 1 on the outer. With D the
    // distance from p to the inner ellipse and W the distance to the outer one, both
    // at the crossing nearer to p, the rate is D / (D + W); 0 at (c, 0) itself and
    // for ellipses without area.
    static double getEllipseRate(const QPointF &p, double a, double b, double c, double d);
};

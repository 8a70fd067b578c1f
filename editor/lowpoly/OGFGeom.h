#pragma once

#include <QPointF>

#include <vector>

// The plane geometry of the low-poly filter. A polygon is an ordered list of points,
// closed implicitly; points are in the working image's pixel coordinates.
namespace OGF {

using Polygon2d = std::vector<QPointF>;

namespace Geom {

// Half the sum of x_i·y_j − x_j·y_i over the edges; 0 for fewer than three vertices.
double signed_area(const Polygon2d &polygon);
// The centroid of the enclosed area; the first vertex when the area is (about) 0.
// polygon holds at least one vertex.
QPointF barycenter(const Polygon2d &polygon);
// One Sutherland-Hodgman step: the part of polygon on the side of the directed line
// q1 → q2 where twice the signed area of (q1, q2, p) is at least 0 (at most 0 with
// invert); vertices on the line are kept. result must not be polygon.
void clip_polygon_by_half_plane(const Polygon2d &polygon, const QPointF &q1, const QPointF &q2, Polygon2d &result,
                                bool invert);
// The part of polygon inside the convex polygon clip (polygon itself when clip is
// empty); result may be either argument.
void convex_clip_polygon(const Polygon2d &polygon, const Polygon2d &clip, Polygon2d &result);
// The circumcentre, with p1 as the base corner, in single precision; not finite for
// collinear corners.
QPointF triangle_circum_center(const QPointF &p1, const QPointF &p2, const QPointF &p3);

} // namespace Geom
} // namespace OGF

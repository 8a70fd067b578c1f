/*
 * Computes areas, centroids, half-plane cuts and circumcentres for the cells of the relaxation.
 * signed_area is the base: barycenter divides by it, and convex_clip_polygon compares two of them
 * to choose which side of the clip edges to keep. That clip runs one half-plane step per clip
 * edge, each step's output feeding the next. Crossings and circumcentres go partly through single
 * precision, so their results carry float rounding.
 */
#include "OGFGeom.h"

#include <cmath>

namespace OGF {
namespace Geom {

namespace {

// The sign of twice the signed area of (q1, q2, p); 0 for 0 and NaN.
int side_of(const QPointF &p, const QPointF &q1, const QPointF &q2)
{
    const double d = (q1.x() - p.x()) * (q2.y() - p.y()) - (q1.y() - p.y()) * (q2.x() - p.x());
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

} // namespace

double signed_area(const Polygon2d &polygon)
{
    const size_t n = polygon.size();
    if (n == 0)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % n];
        // The modulo joins the last vertex to the first. The square (0,0), (1,0), (1,1), (0,1)
        // sums to 2 and gives 1; the reverse order gives -1.
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum * 0.5;
}

// The sign of the area cancels against the sign of the edge terms, so both turning senses give the
// same point. For the square (0,0), (2,0), (2,2), (0,2) the area is 4 and sx is 24, so x = 24 / 24
// = 1.
QPointF barycenter(const Polygon2d &polygon)
{
    const double area = signed_area(polygon);
    if (std::fabs(area) < 1e-30)
        return polygon.front();
    const size_t n = polygon.size();
    double sx = 0;
    double sy = 0;
    for (size_t i = 0; i < n; ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % n];
        const double c = a.x() * b.y() - a.y() * b.x();
        sx += c * (a.x() + b.x());
        sy += c * (a.y() + b.y());
    }
    return QPointF(sx / (6.0 * area), sy / (6.0 * area));
}

void clip_polygon_by_half_plane(const Polygon2d &polygon, const QPointF &q1, const QPointF &q2, Polygon2d &result,
                                bool invert)
{
    result.clear();
    if (polygon.empty())
        return;
    auto side = [&](const QPointF &p) { return invert ? -side_of(p, q1, q2) : side_of(p, q1, q2); };
    if (polygon.size() == 1) {
        if (side(polygon.front()) >= 0)
            result.push_back(polygon.front());
        return;
    }
    QPointF prev = polygon.back();
    int prevSide = side(prev);
    for (const QPointF &cur : polygon) {
        const int curSide = side(cur);
        // Only strictly opposite sides make a crossing; a vertex on the line is kept as itself
        // below, so it is not added twice.
        if (prevSide != 0 && curSide != 0 && prevSide != curSide) {
            const float ex = float(q1.x() - q2.x());
            const float ey = float(q1.y() - q2.y());
            const float fx = float(q1.x() - prev.x());
            const float fy = float(q1.y() - prev.y());
            const float gx = float(cur.x() - prev.x());
            const float gy = float(cur.y() - prev.y());
            // The crossing is prev + t·(cur − prev). With prev (0,0), cur (4,0) and the line
            // (1,-1) → (1,1), d is -8 and m is -2, so t = 0.25 and the point is (1,0). Rounding to
            // float can make d 0 although the sides differ.
            const double d = double(gx) * double(ey) - double(gy) * double(ex);
            const double m = double(fx) * double(ey) - double(fy) * double(ex);
            if (d != 0) {
                const double t = m / d;
                result.push_back(QPointF(t * cur.x() + (1 - t) * prev.x(), t * cur.y() + (1 - t) * prev.y()));
            }
        }
        if (curSide >= 0)
            result.push_back(cur);
        prev = cur;
        prevSide = curSide;
    }
}

void convex_clip_polygon(const Polygon2d &polygon, const Polygon2d &clip, Polygon2d &result)
{
    if (clip.empty()) {
        result = polygon;
        return;
    }
    // Both areas differ for the callers' cells inside clip polygons of the other
    // turning sense; a NaN counts as different.
    const double polygonArea = signed_area(polygon);
    const double clipArea = signed_area(clip);
    const bool invert = !(polygonArea == clipArea);
    // The relaxation clips every cell and every corner pixel of it on each filter
    // thread: the two working polygons keep their storage between calls. polygon
    // may be result itself, so it is copied before result is written.
    thread_local Polygon2d work;
    thread_local Polygon2d next;
    work.assign(polygon.begin(), polygon.end());
    const size_t n = clip.size();
    // The index i % n brings in the closing edge from the last clip vertex to the first.
    for (size_t i = 1; i <= n; ++i) {
        clip_polygon_by_half_plane(work, clip[i - 1], clip[i % n], next, invert);
        work.swap(next);
    }
    result = work;
}

QPointF triangle_circum_center(const QPointF &p1, const QPointF &p2, const QPointF &p3)
{
    const float ux = float(p2.x() - p1.x());
    const float uy = float(p2.y() - p1.y());
    const float vx = float(p3.x() - p1.x());
    const float vy = float(p3.y() - p1.y());
    const double m1x = (p1.x() + p2.x()) / 2;
    const double m1y = (p1.y() + p2.y()) / 2;
    const double m2x = (p1.x() + p3.x()) / 2;
    const double m2y = (p1.y() + p3.y()) / 2;
    // The centre is the middle of p1p2 moved by t along that edge's perpendicular until it is
    // level with the middle of p1p3. For (0,0), (4,0), (0,2): d = 8, t = 0.25, centre (2,1).
    const float d = ux * vy - uy * vx;
    const float t = float(((m2x - m1x) * double(vx) + (m2y - m1y) * double(vy)) / double(d));
    const float cx = float(m1x) - uy * t;
    const float cy = float(m1y) + ux * t;
    return QPointF(double(cx), double(cy));
}

} // namespace Geom
} // namespace OGF

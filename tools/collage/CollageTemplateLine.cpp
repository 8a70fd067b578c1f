/*
 * Does the geometry of a line through two points by way of its equation a*x + b*y + c = 0.
 * equation() supplies the coefficients from which distance() and project() compute, and the member
 * versions pass in the points of the first and last node. Those members need a line that already
 * has nodes.
 */
#include "CollageTemplateLine.h"

#include "CollageTemplateNode.h"

#include <algorithm>
#include <cmath>

CollageTemplateLine::CollageTemplateLine() = default;

CollageTemplateLine::~CollageTemplateLine() = default;

CollageTemplateNode *CollageTemplateLine::nodeAt(int index) const
{
    return index >= 0 && index < mNodes.size() ? mNodes.at(index) : nullptr;
}

QRectF CollageTemplateLine::boundingRect() const
{
    return CollageTemplateNode::boundingRect(mNodes);
}

double CollageTemplateLine::length() const
{
    return CollageTemplateNode::distance(firstNode()->point(), lastNode()->point());
}

void CollageTemplateLine::equation(const QPointF &p1, const QPointF &p2, double &a, double &b, double &c)
{
    const double x1 = p1.x();
    const double y1 = p1.y();
    const double x2 = p2.x();
    const double y2 = p2.y();
    // Two equal points also take this branch and yield the vertical line through them. Thus a and
    // b are not both 0, which the divisions in distance() and project() depend on.
    if (x1 == x2) {
        a = 1;
        b = 0;
        c = -x1;
        return;
    }
    // The points (0, 1) and (4, 4) give a = 3, b = -4, c = 4.
    a = y2 - y1;
    b = x1 - x2;
    c = (x2 - x1) * y1 - (y2 - y1) * x1;
}

void CollageTemplateLine::equation(double &a, double &b, double &c) const
{
    equation(firstNode()->point(), lastNode()->point(), a, b, c);
}

double CollageTemplateLine::distance(const QPointF &p1, const QPointF &p2, const QPointF &p)
{
    double a, b, c;
    equation(p1, p2, a, b, c);
    // The root makes up for the coefficients not being normalised: with (3, -4, 4) the point (0,
    // 6) gives 20 / 5 = 4.
    return std::abs(a * p.x() + b * p.y() + c) / std::sqrt(a * a + b * b);
}

double CollageTemplateLine::distance(const QPointF &p) const
{
    return distance(firstNode()->point(), lastNode()->point(), p);
}

QPointF CollageTemplateLine::project(const QPointF &p1, const QPointF &p2, const QPointF &p)
{
    double a, b, c;
    equation(p1, p2, a, b, c);
    // g is the step along the normal (a, b) that makes the equation 0. For the same line and point
    // g is 0.8, which lands on (2.4, 2.8).
    const double g = -(a * p.x() + b * p.y() + c) / (a * a + b * b);
    return QPointF(p.x() + a * g, p.y() + b * g);
}

QPointF CollageTemplateLine::project(const QPointF &p) const
{
    return project(firstNode()->point(), lastNode()->point(), p);
}

bool CollageTemplateLine::intersected(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                                      QPointF &out)
{
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    const double x3 = p3.x(), y3 = p3.y(), x4 = p4.x(), y4 = p4.y();
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    // Written as a negation so that a NaN determinant also counts as parallel instead of reaching
    // the division.
    if (!(std::abs(d) > 1e-5)) {
        out = QPointF(0, 0);
        return false;
    }
    const double u = x1 * y2 - y1 * x2;
    const double v = x3 * y4 - y3 * x4;
    out = QPointF((u * (x3 - x4) - (x1 - x2) * v) / d, (u * (y3 - y4) - (y1 - y2) * v) / d);
    return true;
}

bool CollageTemplateLine::intersected(CollageTemplateLine *other, QPointF &out) const
{
    return intersected(firstNode()->point(), lastNode()->point(), other->firstNode()->point(),
                       other->lastNode()->point(), out);
}

void CollageTemplateLine::sortNodes()
{
    if (mNodes.size() < 2)
        return;
    const CollageTemplateNode *first = mNodes.first();
    const CollageTemplateNode *last = mNodes.last();
    // The axis is chosen from the ends as they stand before sorting, and a tie goes to y. With
    // ends (0, 0) and (10, 2) the nodes sort by x, so (10, 2) becomes the first.
    if (std::abs(first->x() - last->x()) > std::abs(first->y() - last->y()))
        std::stable_sort(mNodes.begin(), mNodes.end(),
                         [](const CollageTemplateNode *a, const CollageTemplateNode *b) { return a->x() > b->x(); });
    else
        std::stable_sort(mNodes.begin(), mNodes.end(),
                         [](const CollageTemplateNode *a, const CollageTemplateNode *b) { return a->y() > b->y(); });
}

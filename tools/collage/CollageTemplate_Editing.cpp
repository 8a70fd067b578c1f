// Reshaping a template: hit tests, coordinate mapping, and node and line drags
// that keep nodes on their lines, apart from each other and inside the design.
#include "CollageTemplate.h"

#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns pointer movement into changed node positions, or into none at all. Callers find a node,
// line or region with the hit tests, call beginTranslation once, then pass translateNode or
// translateLine the total displacement since that call, because both measure from the saved
// points. An accepted first position is written after backupNodes, then fixNodes and
// fixNodesOnLine call each other to carry the change along connected lines. If a step fails,
// restoreNodes takes back the call and errorNodeIndex may name the node in the way. Distances are
// checked in base coordinates, while tolerances and snapping are given in scaled pixels.
double editAlong(const QPointF &p, bool alongX)
{
    return alongX ? p.x() : p.y();
}

double editCross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The point of the line p0-p1 whose coordinate on the axis is value; the foot of
// the perpendicular from fallback when the line has no extent on that axis.
QPointF editPointOnLineAt(const QPointF &p0, const QPointF &p1, bool axisX, double value, const QPointF &fallback)
{
    // The axis picks which coordinate is given and which is interpolated. With p0 = (0,0), p1 =
    // (10,5), axisX and value 4, the result is (4, 0 + 4 * 5 / 10) = (4,2). The inequality tests
    // keep the divisor from being zero.
    if (axisX) {
        if (p1.x() != p0.x())
            return QPointF(value, p0.y() + (value - p0.x()) * (p1.y() - p0.y()) / (p1.x() - p0.x()));
    } else if (p1.y() != p0.y()) {
        return QPointF(p0.x() + (value - p0.y()) * (p1.x() - p0.x()) / (p1.y() - p0.y()), value);
    }
    // Coinciding ends give no direction to project on, so their common point is the answer.
    if (p0 == p1)
        return p0;
    return CollageTemplateLine::project(p0, p1, fallback);
}

} // namespace

// Inverse of toScaledPoint: the offset from the scaled rectangle's corner is divided by the factor
// of each axis, then counted from the base corner. Both factors must be non-zero.
QPointF CollageTemplate::toBasePoint(const QPointF &p) const
{
    const QPointF d = p - mScaledRect.topLeft();
    return QPointF(d.x() / mScaleX, d.y() / mScaleY) + mBaseRect.topLeft();
}

QPointF CollageTemplate::toScaledPoint(const QPointF &p) const
{
    const QPointF d = p - mBaseRect.topLeft();
    return QPointF(d.x() * mScaleX, d.y() * mScaleY) + mScaledRect.topLeft();
}

QRectF CollageTemplate::toBaseRect(const QRectF &r) const
{
    // Only the corner goes through the point mapping. Width and height are lengths, so they are
    // divided by the factors without any shift of origin.
    return QRectF(toBasePoint(r.topLeft()), QSizeF(r.width() / mScaleX, r.height() / mScaleY));
}

QRectF CollageTemplate::toScaledRect(const QRectF &r) const
{
    return QRectF(toScaledPoint(r.topLeft()), QSizeF(r.width() * mScaleX, r.height() * mScaleY));
}

int CollageTemplate::nodeIndexUnder(const QPointF &p, double tolerance) const
{
    // The tolerance is in scaled pixels but nodes are compared in base units, so a circle on
    // screen becomes an ellipse here: tolerance 10 with factors 2 and 1 gives radii 5 and 10. The
    // negated test below also turns away NaN radii.
    const double rx = tolerance / mScaleX;
    const double ry = tolerance / mScaleY;
    if (!(rx > 0) || !(ry > 0))
        return -1;
    // Searching from the end lets the later node win where two tolerance areas overlap. Nodes that
    // are not movable are passed over, so they don't hide a movable one beneath them.
    for (int i = mNodes.size() - 1; i >= 0; --i) {
        const CollageTemplateNode *node = mNodes.at(i);
        if (!node->movable())
            continue;
        const double ex = (node->x() - p.x()) / rx;
        const double ey = (node->y() - p.y()) / ry;
        if (ex * ex + ey * ey < 1)
            return i;
    }
    return -1;
}

int CollageTemplate::lineIndexUnder(const QPointF &p, double tolerance) const
{
    const double rx = tolerance / mScaleX;
    const double ry = tolerance / mScaleY;
    if (!(rx > 0) || !(ry > 0))
        return -1;
    for (int i = mLines.size() - 1; i >= 0; --i) {
        const CollageTemplateLine *line = mLines.at(i);
        if (!line->movable())
            continue;
        // The widened box limits the hit to the stretch between the ends; the equation below
        // describes the line without ends and would also match points far beyond them.
        const QRectF box = line->boundingRect().adjusted(-rx, -ry, rx, ry);
        if (!box.contains(p))
            continue;
        double a, b, c;
        line->equation(a, b, c);
        // (a * g, b * g) is the step from p to the nearest point of the line. For a = 0, b = 1, c
        // = 0 and p = (5,3), g is -3 and the step (0,-3); with ry = 4 the sum is 0.5625, a hit. If
        // a and b are both 0, the result is NaN and the comparison fails, so there is no hit.
        const double g = -(a * p.x() + b * p.y() + c) / (a * a + b * b);
        const double ex = a * g / rx;
        const double ey = b * g / ry;
        if (ex * ex + ey * ey < 1)
            return i;
    }
    return -1;
}

int CollageTemplate::regionIndexUnder(const QPointF &p) const
{
    for (int i = mRegions.size() - 1; i >= 0; --i) {
        if (mRegions.at(i)->contains(p, false))
            return i;
    }
    return -1;
}

// Sets the positions from which dx and dy are measured. It belongs at the start of a drag: calling
// it between moves of the same drag would add the displacement already applied a second time.
void CollageTemplate::beginTranslation()
{
    for (CollageTemplateNode *node : qAsConst(mNodes))
        node->save();
}

// Undo point for a single translate call, separate from the saved points that last for the whole
// drag. The visit counts are cleared with it, so each attempt gets the full allowance in fixNodes.
void CollageTemplate::backupNodes()
{
    for (CollageTemplateNode *node : qAsConst(mNodes))
        node->backup();
    mNodeFixCounts.clear();
}

void CollageTemplate::restoreNodes()
{
    for (CollageTemplateNode *node : qAsConst(mNodes))
        node->restore();
}

int CollageTemplate::errorNodeIndex() const
{
    return mErrorNode ? mNodes.indexOf(mErrorNode) : -1;
}

// Chooses the axis on which the line is longer, so that positions along it can be compared as
// plain numbers. Equal extents count as y.
bool CollageTemplate::_alongX(CollageTemplateLine *line) const
{
    const QPointF d = line->firstNode()->point() - line->lastNode()->point();
    return std::abs(d.x()) > std::abs(d.y());
}

// Finds the two nodes between which inner node k may slide. With crossing directions 5, -3 and 4
// at indexes 1, 2 and 3, node 3 passes over node 2, because the product is negative, and is
// bounded below by node 1. The line's ends bound it whatever their direction, and a direction of 0
// takes the direct neighbours.
void CollageTemplate::_neighbours(CollageTemplateLine *line, int k, int &lower, int &upper) const
{
    const int n = line->nodeCount();
    lower = k - 1;
    upper = k + 1;
    const int c = line->nodeAt(k)->crossDirection();
    if (c == 0)
        return;
    // Nodes whose crossing lines leave on the other side do not bound this one.
    bool found = false;
    for (int i = k - 1; i >= 1; --i) {
        // The product is formed in 64 bits because _checkNodes allows directions up to 2e9 either
        // way, whose product of 4e18 does not fit an int.
        if (qint64(line->nodeAt(i)->crossDirection()) * c >= 0) {
            lower = i;
            found = true;
            break;
        }
    }
    if (!found)
        lower = 0;
    found = false;
    for (int i = k + 1; i < n - 1; ++i) {
        if (qint64(line->nodeAt(i)->crossDirection()) * c >= 0) {
            upper = i;
            found = true;
            break;
        }
    }
    if (!found)
        upper = n - 1;
}

bool CollageTemplate::canMoveNodeOnLine(CollageTemplateLine *line, int k, const QPointF &p)
{
    const int n = line->nodeCount();
    if (n < 2)
        return false;
    const bool alongX = _alongX(line);
    const double d = alongX ? mMinDistX : mMinDistY;
    const double v = editAlong(p, alongX);
    if (k <= 0 || k >= n - 1) {
        // Only the ends are tested against the design, since an inner node is held between two
        // other nodes of its line. The small margin lets a point on the border pass despite
        // rounding.
        if (!mBaseRect.adjusted(-1e-5, -1e-5, 1e-5, 1e-5).contains(p))
            return false;
        const CollageTemplateNode *self = k <= 0 ? line->firstNode() : line->lastNode();
        const CollageTemplateNode *other = line->nodeAt(k <= 0 ? 1 : n - 2);
        // The sign records on which side of its neighbour the end stands now, so p must keep that
        // side as well as the distance. An end at 100 with its neighbour at 40 and d = 10 may go
        // down to 50, but not to 30.
        const double s = editAlong(self->point(), alongX) > editAlong(other->point(), alongX) ? 1.0 : -1.0;
        return (v - editAlong(other->point(), alongX)) * s >= d;
    }
    int lower, upper;
    _neighbours(line, k, lower, upper);
    const double a = editAlong(line->nodeAt(lower)->point(), alongX);
    const double b = editAlong(line->nodeAt(upper)->point(), alongX);
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (lo + d <= v && v <= hi - d)
        return true;
    // Nodes may already stand closer than the minimum, for instance 30 apart with d = 20, where no
    // position meets both limits. Such a node may stay within 0.01 of its place, so it does not
    // block every change around it.
    if (lo < v && v < hi)
        return std::abs(v - editAlong(line->nodeAt(k)->point(), alongX)) < 0.01;
    return false;
}

// Slides start along the line a-b, using only the part of the displacement on the longer axis.
// With a = (0,0), b = (100,50), mMinDistX = 10, start (40,20) and dx = 70, x would be 110, is held
// at 90, and y follows as 45; limited becomes true. If the gap is too small for both margins, lo
// wins over hi.
QPointF CollageTemplate::calcPointMovement(const QPointF &a, const QPointF &b, const QPointF &start, double dx,
                                           double dy, bool *limited) const
{
    const QPointF r = start + QPointF(dx, dy);
    if (std::abs(a.x() - b.x()) > std::abs(a.y() - b.y())) {
        const double lo = std::min(a.x(), b.x()) + mMinDistX;
        const double hi = std::max(a.x(), b.x()) - mMinDistX;
        if (limited)
            *limited = r.x() >= hi || r.x() <= lo;
        const double x = std::max(lo, std::min(hi, r.x()));
        return QPointF(x, a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x()));
    }
    const double lo = std::min(a.y(), b.y()) + mMinDistY;
    const double hi = std::max(a.y(), b.y()) - mMinDistY;
    if (limited)
        *limited = r.y() >= hi || r.y() <= lo;
    const double y = std::max(lo, std::min(hi, r.y()));
    // The y branch with equal y values means that a and b coincide, so there is no slope to divide
    // by.
    if (a.y() == b.y())
        return QPointF(a.x(), y);
    return QPointF(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()), y);
}

// Puts the inner nodes back on the line after its ends have moved, and passes each change on
// through fixNodes. The ends are checked first, because the inner nodes are placed relative to
// them. Nodes already written stay changed on failure; the translate call restores them.
bool CollageTemplate::fixNodesOnLine(CollageTemplateLine *line)
{
    const int n = line->nodeCount();
    CollageTemplateNode *first = line->firstNode();
    CollageTemplateNode *last = line->lastNode();
    const QPointF p0 = first->point();
    const QPointF p1 = last->point();
    if (!canMoveNodeOnLine(line, 0, p0)) {
        _setError(first);
        return false;
    }
    if (!canMoveNodeOnLine(line, n - 1, p1)) {
        _setError(last);
        return false;
    }
    if (n < 3)
        return true;
    const QPointF s0 = first->savedPoint();
    const QPointF s1 = last->savedPoint();
    // The axis comes from the saved ends, so it stays the same during a drag even when the line
    // turns past 45 degrees.
    const bool savedX = std::abs(s0.x() - s1.x()) > std::abs(s0.y() - s1.y());
    for (int k = 1; k < n - 1; ++k) {
        CollageTemplateNode *node = line->nodeAt(k);
        QList<CollageTemplateLine *> middle = lineListOfNode(node, MiddleLine);
        middle.removeAll(line);
        const QList<CollageTemplateLine *> ending = lineListOfNode(node, EndLine);
        const QPointF current = node->point();
        const QPointF saved = node->savedPoint();
        // Default: the coordinate on the saved axis stays, the other comes from the line.
        QPointF t = editPointOnLineAt(p0, p1, savedX, editAlong(current, savedX), current);
        // With one other line ending here, the node goes to where that line meets the moved one,
        // which keeps the other line's direction as it is.
        if (middle.isEmpty() && ending.size() == 1) {
            CollageTemplateLine *other = ending.first();
            QPointF crossing;
            if (CollageTemplateLine::intersected(p0, p1, other->firstNode()->point(), other->lastNode()->point(),
                                                 crossing))
                t = crossing;
        } else if (middle.isEmpty() && ending.size() >= 2) {
            // Same relative position; saved ends that coincide keep the default.
            const double span = editAlong(s1, savedX) - editAlong(s0, savedX);
            if (span != 0) {
                // Several lines end here, so no single direction can be kept and the node keeps
                // its share of the length instead. Saved ends at 0 and 100 with the node at 25
                // give 0.25; if the ends are now at 20 and 100, the node goes to 40.
                const double ratio = (editAlong(saved, savedX) - editAlong(s0, savedX)) / span;
                const double value = editAlong(p0, savedX) + ratio * (editAlong(p1, savedX) - editAlong(p0, savedX));
                t = editPointOnLineAt(p0, p1, savedX, value, current);
            }
        }
        if (!std::isfinite(t.x()) || !std::isfinite(t.y()) || !canMoveNodeOnLine(line, k, t)) {
            _setError(node);
            return false;
        }
        if (std::abs(t.x() - current.x()) <= 1e-5 && std::abs(t.y() - current.y()) <= 1e-5)
            return true;
        node->setPoint(t);
        // The line being worked on is passed as the exception, otherwise the node could send the
        // correction straight back to it.
        if (!fixNodes(node, line))
            return false;
    }
    return true;
}

// Carries a node's new position to the lines that end in it, then settles a crossing of two lines
// at the node. Together with fixNodesOnLine this is a recursion over the connected lines.
bool CollageTemplate::fixNodes(CollageTemplateNode *node, CollageTemplateLine *except)
{
    int &count = mNodeFixCounts[node];
    // Connected lines can form rings, so a correction may come back to the same node. Five visits
    // per attempt are accepted and the sixth fails, which ends the recursion. The count goes up
    // before descending so that nested calls see it.
    if (count > 4)
        return false;
    ++count;
    const QList<CollageTemplateLine *> ending = lineListOfNode(node, EndLine);
    for (CollageTemplateLine *line : ending) {
        if (line == except)
            continue;
        if (!fixNodesOnLine(line))
            return false;
    }
    return fixNodeOfMultipleMiddleLines(node);
}

// A node inside two lines has no freedom: it must stand where they cross, at a position both lines
// accept. More than two such lines, or a node marked movable, is refused. Lines without a crossing
// leave the node where it is.
bool CollageTemplate::fixNodeOfMultipleMiddleLines(CollageTemplateNode *node)
{
    const QList<CollageTemplateLine *> middle = lineListOfNode(node, MiddleLine);
    if (middle.size() < 2)
        return true;
    if (middle.size() > 2 || node->movable())
        return false;
    CollageTemplateLine *l1 = middle.at(0);
    CollageTemplateLine *l2 = middle.at(1);
    QPointF q;
    if (!l1->intersected(l2, q))
        return true;
    if (canMoveNodeOnLine(l1, l1->indexOf(node), q) && canMoveNodeOnLine(l2, l2->indexOf(node), q)) {
        node->setPoint(q);
        return true;
    }
    _setError(node);
    return false;
}

bool CollageTemplate::translateNode(int index, double dx, double dy)
{
    mErrorNode = nullptr;
    CollageTemplateNode *node = nodeAt(index);
    if (!node || !node->movable())
        return false;
    const QList<CollageTemplateLine *> middle = lineListOfNode(node, MiddleLine);
    const QList<CollageTemplateLine *> ending = lineListOfNode(node, EndLine);

    // The node is inside no line, so it moves freely within the design and the lines ending in it
    // follow.
    if (middle.isEmpty()) {
        QPointF r = node->savedPoint() + QPointF(dx, dy);
        r.setX(qBound(mBaseRect.left(), r.x(), mBaseRect.right()));
        r.setY(qBound(mBaseRect.top(), r.y(), mBaseRect.bottom()));
        if (mMinDistX > 0 && mMinDistY > 0) {
            for (const CollageTemplateNode *other : qAsConst(mNodes)) {
                if (other == node)
                    continue;
                const double ex = (other->x() - r.x()) / mMinDistX;
                const double ey = (other->y() - r.y()) / mMinDistY;
                // Other nodes keep an elliptical area free. With both minimum distances 20, a node
                // 12 away on each axis gives 0.36 + 0.36 = 0.72 and refuses the move. Nothing has
                // been written yet, so there is nothing to restore.
                if (ex * ex + ey * ey < 1) {
                    _setError(node);
                    return false;
                }
            }
        }
        backupNodes();
        node->setPoint(r);
        if (fixNodes(node, nullptr)) {
            updatePath();
            return true;
        }
        restoreNodes();
        return false;
    }

    // A node inside two or more lines is fixed by their crossing and changes only when those lines
    // do.
    if (middle.size() > 1)
        return false;

    CollageTemplateLine *line = middle.first();
    const int k = line->indexOf(node);
    int lower, upper;
    _neighbours(line, k, lower, upper);
    const QPointF a = line->nodeAt(lower)->point();
    const QPointF b = line->nodeAt(upper)->point();
    bool limited = false;
    const QPointF r = calcPointMovement(a, b, node->savedPoint(), dx, dy, &limited);
    // No change of position counts as not moved. The node is reported only if a limit held it, so
    // a drag that merely stands still raises no error.
    if (r == node->point()) {
        if (limited)
            _setError(node);
        return false;
    }
    backupNodes();
    node->setPoint(r);

    // Snapping looks for right angles as seen on screen, so the geometry below uses scaled points.
    // With factors 2 and 1, the perpendicular base directions (1,1) and (1,-1) become (2,1) and
    // (2,-1), which are no longer square. The candidates are mapped back to base units for the
    // distance test.
    const double sx = mSnapAmount / mScaleX;
    const double sy = mSnapAmount / mScaleY;
    if (mSnapAmount > 0 && sx > 0 && sy > 0) {
        const QPointF l0 = line->firstNode()->scaledPoint();
        const QPointF l1 = line->lastNode()->scaledPoint();
        auto inside = [&](const QPointF &q) {
            const double ex = (q.x() - node->x()) / sx;
            const double ey = (q.y() - node->y()) / sy;
            return ex * ex + ey * ey < 1;
        };
        bool found = false;
        QPointF target;
        for (CollageTemplateLine *e : ending) {
            CollageTemplateNode *o = e->firstNode() == node ? e->lastNode() : e->firstNode();
            const QPointF os = o->scaledPoint();
            // First candidate: the foot of the perpendicular from the far end O, where the
            // attached line e stands square on the line being slid along.
            const QPointF q = toBasePoint(CollageTemplateLine::project(l0, l1, os));
            if (inside(q)) {
                target = q;
                found = true;
                break;
            }
            for (CollageTemplateLine *other : qAsConst(mLines)) {
                if (other == e || !other->contains(o))
                    continue;
                // The point of the line whose join to O stands square on the other line.
                const QPointF kd = other->lastNode()->scaledPoint() - other->firstNode()->scaledPoint();
                const QPointF normal(-kd.y(), kd.x());
                QPointF crossing;
                // Skips directions parallel to the sliding line, which have no usable crossing.
                // Written as a negated comparison, it also skips NaN.
                if (!(std::abs(editCross(l1 - l0, normal)) > 1e-5)
                    || !CollageTemplateLine::intersected(l0, l1, os, os + normal, crossing))
                    continue;
                const QPointF q2 = toBasePoint(crossing);
                if (inside(q2)) {
                    target = q2;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        if (found) {
            // The target is turned into a displacement from the saved point and sent through
            // calcPointMovement again, so a snap cannot carry the node past the limits set by its
            // neighbours.
            const QPointF move = target - node->savedPoint();
            node->setPoint(calcPointMovement(a, b, node->savedPoint(), move.x(), move.y()));
        }
    }

    if (fixNodes(node, line)) {
        updatePath();
        return true;
    }
    restoreNodes();
    return false;
}

bool CollageTemplate::translateLine(int index, double dx, double dy)
{
    mErrorNode = nullptr;
    CollageTemplateLine *line = lineAt(index);
    if (!line || !line->movable())
        return false;
    CollageTemplateNode *a = line->firstNode();
    CollageTemplateNode *b = line->lastNode();
    QList<CollageTemplateLine *> la;
    QList<CollageTemplateLine *> lb;
    for (CollageTemplateLine *other : qAsConst(mLines)) {
        if (other == line)
            continue;
        // A line that holds both ends is listed for the first end only. Each end needs at least
        // one other line to slide along, otherwise the line is not moved.
        if (other->contains(a))
            la.append(other);
        else if (other->contains(b))
            lb.append(other);
    }
    if (la.isEmpty() || lb.isEmpty())
        return false;
    // Picks the line along which an end slides: one that has the end as an inner node if there is
    // one, else the first that touches it. An end inside two other lines is fixed by their
    // crossing, so null refuses the move.
    auto carrierOf = [](CollageTemplateNode *node, const QList<CollageTemplateLine *> &lines) {
        CollageTemplateLine *carrier = nullptr;
        int middles = 0;
        for (CollageTemplateLine *l : lines) {
            const int i = l->indexOf(node);
            if (i > 0 && i < l->nodeCount() - 1) {
                if (!carrier)
                    carrier = l;
                ++middles;
            }
        }
        if (middles >= 2)
            return static_cast<CollageTemplateLine *>(nullptr);
        return carrier ? carrier : lines.first();
    };
    CollageTemplateLine *ca = carrierOf(a, la);
    CollageTemplateLine *cb = carrierOf(b, lb);
    if (!ca || !cb)
        return false;
    const QPointF pa = a->savedPoint() + QPointF(dx, dy);
    const QPointF pb = b->savedPoint() + QPointF(dx, dy);
    QPointF qa, qb;
    // The new ends are where the shifted line meets its two carriers, so the ends slide along the
    // carriers instead of taking dx and dy as they are.
    if (!CollageTemplateLine::intersected(pa, pb, ca->firstNode()->point(), ca->lastNode()->point(), qa)
        || !CollageTemplateLine::intersected(pa, pb, cb->firstNode()->point(), cb->lastNode()->point(), qb))
        return false;
    if (!canMoveNodeOnLine(ca, ca->indexOf(a), qa)) {
        _setError(a);
        return false;
    }
    if (!canMoveNodeOnLine(cb, cb->indexOf(b), qb)) {
        _setError(b);
        return false;
    }
    backupNodes();
    a->setPoint(qa);
    b->setPoint(qb);
    // The line's own inner nodes are settled before the lines ending in a and b, and the first
    // failure skips the rest.
    if (fixNodesOnLine(line) && fixNodes(a, line) && fixNodes(b, line)) {
        updatePath();
        return true;
    }
    restoreNodes();
    return false;
}

bool CollageTemplate::scrollRegion(int index, double dx, double dy)
{
    CollageTemplateRegion *region = regionAt(index);
    if (!region)
        return false;
    // A displacement is only multiplied by the factors; toScaledPoint would add the offset of the
    // rectangle as well.
    return region->scroll(dx * mScaleX, dy * mScaleY);
}

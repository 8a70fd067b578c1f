/*
 * Holds the geometry behind template points: the mapping from base onto scaled coordinates,
 * distances and group bounds. scaledPoint works from rectangles stored in each node, so setScale
 * has to run again whenever either one changes.
 */
#include "CollageTemplateNode.h"

#include <algorithm>
#include <cmath>

CollageTemplateNode::CollageTemplateNode() = default;

CollageTemplateNode::CollageTemplateNode(double x, double y, bool movable)
    : mX(x)
    , mY(y)
    , mMovable(movable)
    , mSavedPoint(x, y)
    , mBackupPoint(x, y)
{
}

CollageTemplateNode::~CollageTemplateNode() = default;

void CollageTemplateNode::setScale(const QRectF &base, const QRectF &scaled)
{
    mScaleSource = base;
    mScaleTarget = scaled;
}

QPointF CollageTemplateNode::scaledPoint() const
{
    const QRectF &s = mScaleSource;
    const QRectF &t = mScaleTarget;
    // With a source of x -50, width 100 and a target of x -200, width 400, x = 25 becomes 75 * 4 -
    // 200 = 100.
    if (s.width() > 0 && s.height() > 0)
        return QPointF((mX - s.x()) * t.width() / s.width() + t.x(), (mY - s.y()) * t.height() / s.height() + t.y());
    return point();
}

double CollageTemplateNode::distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double CollageTemplateNode::distance(const QPointF &p) const
{
    return distance(point(), p);
}

QRectF CollageTemplateNode::boundingRect(const QList<CollageTemplateNode *> &nodes)
{
    if (nodes.isEmpty())
        return QRectF(0, 0, 1, 1);
    double minX = nodes.first()->x();
    double maxX = minX;
    double minY = nodes.first()->y();
    double maxY = minY;
    for (const CollageTemplateNode *node : nodes) {
        minX = std::min(minX, node->x());
        maxX = std::max(maxX, node->x());
        minY = std::min(minY, node->y());
        maxY = std::max(maxY, node->y());
    }
    // The extra 1 gives even a single point a rectangle with area.
    return QRectF(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

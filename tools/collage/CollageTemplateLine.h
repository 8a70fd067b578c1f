#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

class CollageTemplateNode;

// One straight dividing line of a collage template: the nodes it passes through,
// ordered along it; its geometry is the chord from the first to the last node.
// The nodes belong to the template.
class CollageTemplateLine
{
public:
    CollageTemplateLine();
    virtual ~CollageTemplateLine();

    void addNode(CollageTemplateNode *node) { mNodes.append(node); }
    bool movable() const { return mMovable; }
    void setMovable(bool movable) { mMovable = movable; }

    int nodeCount() const { return mNodes.size(); }
    CollageTemplateNode *nodeAt(int index) const;
    CollageTemplateNode *firstNode() const { return mNodes.first(); }
    CollageTemplateNode *lastNode() const { return mNodes.last(); }
    int indexOf(CollageTemplateNode *node) const { return mNodes.indexOf(node); }
    bool contains(CollageTemplateNode *node) const { return mNodes.contains(node); }
    const QList<CollageTemplateNode *> &nodes() const { return mNodes; }

    // Over the base positions; width and height are one more than the extent.
    QRectF boundingRect() const;
    double length() const;

    // a·x + b·y + c = 0 through p1 and p2, not normalised; a vertical pair gives (1, 0, -x1).
    static void equation(const QPointF &p1, const QPointF &p2, double &a, double &b, double &c);
    void equation(double &a, double &b, double &c) const;
    static double distance(const QPointF &p1, const QPointF &p2, const QPointF &p);
    double distance(const QPointF &p) const;
    static QPointF project(const QPointF &p1, const QPointF &p2, const QPointF &p);
    QPointF project(const QPointF &p) const;
    // The crossing of the infinite lines p1-p2 and p3-p4; false and (0, 0) when
    // they are parallel within an absolute threshold.
    static bool intersected(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4, QPointF &out);
    bool intersected(CollageTemplateLine *other, QPointF &out) const;

    // Decreasing x when the ends differ more in x than in y, else decreasing y.
    void sortNodes();

private:
    QList<CollageTemplateNode *> mNodes;
    bool mMovable = true;
};

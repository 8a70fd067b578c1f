#pragma once

#include "CollageTemplateImageHolder.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class CollageTemplateNode;
class QPainter;

// One polygonal region of a collage template: its corners (template nodes, in ring
// order), the painted outline in scaled coordinates (corners moved in by the
// spacing, rounded, optionally irregular) and the photo it shows with its
// placement. The nodes belong to the template.
class CollageTemplateRegion
{
public:
    CollageTemplateRegion();
    virtual ~CollageTemplateRegion();

    void addNode(CollageTemplateNode *node) { mNodes.append(node); }
    int nodeCount() const { return mNodes.size(); }
    CollageTemplateNode *nodeAt(int index) const;
    const QList<CollageTemplateNode *> &nodes() const { return mNodes; }

    // Over the corners' base positions; one more than the extent each way.
    QRectF boundingRect() const;
    // The corner polygon in scaled (true) or base (false) coordinates.
    double area(bool scaled) const;
    QPointF centroid(bool scaled) const;
    bool contains(const QPointF &p, bool scaled) const;
    bool isClockwiseOrder() const;
    // Where a handle box of w x h can be centred, in scaled coordinates; cached
    // until the box size changes or the outline is rebuilt.
    QPointF handlePoint(double w, double h);

    CollageTemplateImageHolder *imageHolder() { return &mImageHolder; }
    const CollageTemplateImageHolder *imageHolder() const { return &mImageHolder; }
    const CollageTemplateImageHolder *changeImageHolder() const { return &mChangeHolder; }
    QPainterPath path() const { return mPath; }
    QPainterPath framePath() const;
    QRectF pathBoundingRect() const { return mPathBounds; }
    QList<QPointF> vertices() const { return mVertices; }

    void updateVertices(int width, int height, double spacing, int unused);
    void updateVertices2(int width, int height, double spacing, const QList<QPointF> &points, int unused);
    void updateMinMaxLength(double &minLength, double &maxLength) const;
    void updatePath(int width, int height, double radius, bool noisy);

    void paint(QPainter *painter, bool pattern);
    void drawImage(QPainter *painter, CollageTemplateImageHolder &holder);
    void drawPattern(QPainter *painter);
    QImage capture(QPointF &point);
    void copyData(CollageTemplateRegion *other);

    // Photo placement.
    void setImageHolder(const CollageTemplateImageHolder &holder);
    void updateScale(CollageTemplateImageHolder &holder);
    bool hasImage() const { return mImageHolder.hasImage(); }
    int zoom() const { return mImageHolder.zoom(); }
    bool setZoom(int zoom);
    int angle() const { return mImageHolder.angle(); }
    bool setAngle(int angle);
    bool scroll(double dx, double dy);
    QImage _scaledImage(CollageTemplateImageHolder &holder, bool fastMode);
    void startChangeImageHolder(const CollageTemplateImageHolder &holder, const QPointF &direction);
    void setChangeImageHolderAmount(double amount);
    void finishChangeImageHolder();

    // The spacing inset of a point ring: every edge moved in by spacing pixels,
    // new corners where neighbouring moved edges cross, parallel ones dropped;
    // false (points unchanged) below three points.
    static bool insetPoints(QList<QPointF> &points, int spacing, bool clockwise);
    // Orientation sum of a ring on the given points: clockwise when it is not negative.
    static bool isClockwise(const QList<QPointF> &points);
    // The darkening of the empty-region pattern, per colour channel.
    static int darkenedChannel(int value);

private:
    QList<QPointF> _points(bool scaled) const;
    void _keepInside(CollageTemplateImageHolder &holder) const;

    QList<CollageTemplateNode *> mNodes;
    QList<QPointF> mVertices;
    QPainterPath mPath;
    QRectF mPathBounds;
    QPointF mHandlePoint;
    QSizeF mHandleSize = QSizeF(-1, -1);
    CollageTemplateImageHolder mImageHolder;
    CollageTemplateImageHolder mChangeHolder;
};

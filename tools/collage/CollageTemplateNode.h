#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// One point of a collage template, in base coordinates (design units, the base
// rectangle centred on the origin). It keeps the two rectangles that map base onto
// scaled coordinates (output pixels, origin at the collage's centre), so that it
// answers its own scaled position, and the positions a drag records.
class CollageTemplateNode
{
public:
    CollageTemplateNode();
    CollageTemplateNode(double x, double y, bool movable);
    virtual ~CollageTemplateNode();

    double x() const { return mX; }
    double y() const { return mY; }
    void setX(double x) { mX = x; }
    void setY(double y) { mY = y; }
    void setXY(double x, double y)
    {
        mX = x;
        mY = y;
    }
    QPointF point() const { return QPointF(mX, mY); }
    void setPoint(const QPointF &p)
    {
        mX = p.x();
        mY = p.y();
    }

    bool movable() const { return mMovable; }
    void setMovable(bool movable) { mMovable = movable; }

    void save() { mSavedPoint = point(); }
    QPointF savedPoint() const { return mSavedPoint; }
    void backup() { mBackupPoint = point(); }
    void restore() { setPoint(mBackupPoint); }
    QPointF backupPoint() const { return mBackupPoint; }

    void setScale(const QRectF &base, const QRectF &scaled);
    QRectF scaleSource() const { return mScaleSource; }
    QRectF scaleTarget() const { return mScaleTarget; }
    // The base position while the source rectangle has no area.
    QPointF scaledPoint() const;

    int crossDirection() const { return mCrossDirection; }
    void setCrossDirection(int direction) { mCrossDirection = direction; }

    static double distance(const QPointF &a, const QPointF &b);
    // (min x, min y, extent + 1, extent + 1) over the base positions; (0, 0, 1, 1) for none.
    static QRectF boundingRect(const QList<CollageTemplateNode *> &nodes);
    double distance(const QPointF &p) const;

private:
    friend class CollageTemplate;

    double mX = 0;
    double mY = 0;
    bool mMovable = false;
    QPointF mSavedPoint;
    QPointF mBackupPoint;
    QRectF mScaleSource;
    QRectF mScaleTarget;
    int mCrossDirection = 0;
};

#pragma once

#include "FilterTransformEngine.h"

#include <QPointF>

// The projective mapping between a rectangle (rect()) and the quadrilateral of four
// corners. setCorners builds the map of the unit square onto the quadrilateral,
// (0, 0), (1, 0), (1, 1), (0, 1) going to the four corners in parameter order, or
// its inverse; transformInverse then maps a destination pixel into a source of
// the rect's size. getPerspectivePoint places a point of the rect inside the
// quadrilateral through the vanishing points of its edges.
class FilterPerspectiveEngine : public FilterTransformEngine
{
public:
    FilterPerspectiveEngine();

    // p1 top left, p2 top right, p3 bottom right, p4 bottom left. With inverse the
    // matrix maps the quadrilateral back onto the unit square.
    void setCorners(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4, bool inverse);

    // The bounding rectangle of the corners: left and top truncated, right and
    // bottom one less than the truncated maxima.
    QRect transformedRect() const override;
    // Positions limited to [-65536, 65536].
    void transformInverse(int x, int y, float *out) const override;
    void transformInverseRow(int x, int y, int count, float *out) const override;
    QPointF getPerspectivePoint(QPointF point) const;

    // The matrix m0 .. m8, row major.
    const double *matrix() const { return mMatrix; }
    bool isInverse() const { return mInverse; }

private:
    // Stored as first, second, fourth and third corner of setCorners.
    QPointF mCorners[4];
    double mMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool mInverse = true;
};

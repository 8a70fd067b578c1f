#pragma once

#include "FilterWorker.h"

#include <QPoint>
#include <QVector>

// The low-poly effect: the photo redrawn as flat triangles whose corners gather along
// its outlines and at their corners. The analysis (edges, corners, weights, random
// points, a Delaunay mesh relaxed by weighted Lloyd steps) works on a copy of at most
// 1000 pixels a side; the triangles are painted over a copy of the input at full
// size in the colour of the working image at their centroids.
//
// Parameters: "detail" 0 low, 1 mid, 2 high; "border" white outlines; "uniform" even
// points relaxed without weights; "edge" the edge image at working size instead;
// "trixels" a QVariant of type void* holding a QVector<double> of the caller's:
// empty (or under 2 numbers) it receives the triangles of the run, 6 numbers each
// (x0, y0, x1, y1, x2, y2 in working pixels); otherwise the run repaints those
// triangles without computing. The caller keeps its hands off the vector until the
// run has come back.
class FilterTrianglesWorker : public FilterWorker
{
public:
    FilterTrianglesWorker() = default;

    // A copy of an input whose working image would be under 2 pixels a side; null
    // when memory runs out or the edge worker is missing.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The analysis size: the input when both sides are at most 1000, else the
    // longer side 1000 and the other in proportion, truncated.
    static QSize workingSize(const QSize &input);
    // Paints triangles (6 numbers each, a trailing rest ignored) of working-image
    // coordinates over output, scaled so that the working image's far corner pixel
    // lands on output's far corner, each filled with the working pixel at its
    // centroid; outlined in white with border, else edged in its own colour. The
    // stroke leaves out the edge p2-p0. With a runner that has filter threads the
    // rows are painted in bands on them.
    static void paintTriangles(QImage &output, const QImage &working, const QVector<double> &triangles, bool border,
                               FilterWorker *runner = nullptr);

private:
    QVector<QPoint> detectCorners(const QImage &edgeImage) const;
    // The image stretched to "size" through the "Scale" kernel; null for an empty size.
    QImage scaleImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage run(const QImage &image, const QVariantMap &parameters);
    // The relaxed mesh's triangles into list; the edge image is let go once the
    // weights are made from it.
    void computeTriangles(QImage &edgeImage, int detail, bool uniform, QVector<double> &list);
    void checkCanceled() const;
};

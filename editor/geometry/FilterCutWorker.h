#pragma once

#include "FilterWorker.h"

#include <QVariantMap>

// The scissor cut: the band between two parallel lines is taken out of the photo,
// across its height ("type" 1, horizontal lines) or across its width (any other
// type), and the piece after the band moves back so that a gap is left between the
// pieces. The two cut edges follow an SVG edge shape tiled along the edge (or
// stretched over it when its path holds "-s"); where the shape's red channel is
// zero counts as cut. The uncovered area shows the background fill.
//
// Parameters: "type", "path" (a shape below the bundle's cut folder; anything
// else counts as no shape), "baseline", "distance" (percent of half the shorter
// side with a shape path, pixels without), "scale" (percent), "orgRect" and the
// band map "parameters" ("center", "topPoint", "bottomPoint", "leftPoint",
// "rightPoint" in "orgRect" coordinates), "backgroundBrush".
class FilterCutWorker : public FilterWorker
{
public:
    // The folder that every shape path must lie below.
    static const QString kShapeRoot;
    // How far the shaped edges reach past the band's lines, in pixels.
    static constexpr int kEdgeReach = 25;

    // A shape stretched over the whole edge rather than tiled: its file name holds
    // "-s" (the folders above it do not count).
    static bool isStretchedShape(const QString &path);

    // The band's first and last line along the cut axis, in image pixels: a
    // within 0..L, b within a..L. Not valid for a map without a usable band (an
    // empty "orgRect", values that are not finite).
    struct Band
    {
        double a = 0;
        double b = 0;
        bool valid = false;
    };
    static Band getParameters(const QImage &image, const QVariantMap &parameters);

    // Clears the image and paints it with the fill of "backgroundBrush".
    static void fillImage(QImage &image, const QVariantMap &parameters);

    // The cut image (premultiplied ARGB32); the image itself for a map without a
    // usable band; null when the result cannot be allocated.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

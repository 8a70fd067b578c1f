#pragma once

#include "FilterWorker.h"

#include <QPoint>
#include <QPointF>
#include <QVariantMap>

#include <memory>

namespace FilterTransformWarpEngine {
class TransformWarp;
}

// The free transform: the image bent by the twelve-point mesh warp, mapped onto the
// quadrilateral of the rubber band by a perspective mapping, and placed over the
// background fill on a canvas of the size the options ask for: the whole shape
// ("fullSize", at most twice the image), the image's own size ("keepOriginal"), or
// the shape's extent. The band's map was drawn on an image of "orgRect"'s size;
// the shape is scaled to the processed image.
//
// A shape that cannot be rendered (not convex, non-finite values, an empty
// "orgRect") gives the image unchanged; a canvas larger than the scale worker's
// pixel limit, or one that cannot be allocated, gives a null image.
class FilterTransformWorker : public FilterWorker
{
public:
    FilterTransformWorker();
    ~FilterTransformWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // Whether the mesh warp keeps its engine, with its field and planes, from one
    // run to the next, so that renders of one size (the previews of a panel) do not
    // allocate them again; off lets the engine go.
    void setKeepsWarpEngine(bool keep);
    bool keepsWarpEngine() const { return mKeepsEngine; }

    // The mesh-warped image, enlarged by margins on every side; margins holds a
    // lower bound on entry and the margins used on return. The image itself when no
    // offset bends the mesh; null when the buffers cannot be had. On the kept
    // engine while the worker keeps one, else on an engine of this call.
    QImage processWarp(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd,
                       QPoint &margins);
    // The same on the caller's engine, which keeps its field and order map
    // afterwards (the splats go into planes of the filter threads' own).
    QImage processWarp(FilterTransformWarpEngine::TransformWarp &engine, const QImage &image,
                       const QVariantMap &parameters, int progressStart, int progressEnd, QPoint &margins);
    // The splat passes of the warp of a grid of size, as "passes" of the "Warp"
    // kernel: one over every pixel for a transparent result, else the centre that
    // maps without folding, then the four quadrants, each of which replaces what an
    // earlier pass left where they overlap.
    static QVariantList warpPasses(const QSize &size, bool transparent);
    // Paints the whole image with the fill of "backgroundBrush".
    void fillImage(QImage &image, const QVariantMap &parameters);
    // Replaces the corners (top left, top right, bottom right, bottom left) of a
    // quadrilateral drawn on a rectangle of size by those of the same quadrilateral
    // extended outward by margins, shifted by the margins.
    void getRect(QPointF corners[4], const QPointF &margins, const QSize &size);

private:
    double mScaleX = 1;
    double mScaleY = 1;
    bool mKeepsEngine = false;
    std::unique_ptr<FilterTransformWarpEngine::TransformWarp> mEngine;
};

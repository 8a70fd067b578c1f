#pragma once

// Runs the whole mesh warp of an image through the transform worker's warp step on
// an engine the caller keeps: its edge lists, the "Warp" kernel's "calc" pass, the
// offsets rounded and limited to half the image, the planes for the enlarged
// result, then either one "calcImage" pass over every pixel or the order map with
// its central pass and four quadrant passes, and "apply". Shared by the warp tests
// and the warp benchmarks.

#include "EditorTransformRubberBand.h"
#include "FilterTransformWarpEngine.h"
#include "FilterTransformWorker.h"
#include "FilterWorkerController.h"

#include <QImage>
#include <QtMath>

namespace WarpPasses {

// Corner displacements in setEdge's order (top-left, top-right, bottom-right,
// bottom-left) and the eight control-point displacements.
struct Handles
{
    QPointF corners[4];
    QPointF controls[8];
};

// All twelve handles moved, by amounts in proportion to the size: every edge bent
// and the corners pulled apart, without folding the grid.
inline Handles allMoved(const QSize &size)
{
    const double w = size.width(), h = size.height();
    Handles m;
    m.corners[0] = QPointF(-0.05 * w, -0.04 * h);
    m.corners[1] = QPointF(0.03 * w, -0.06 * h);
    m.corners[2] = QPointF(0.06 * w, 0.05 * h);
    m.corners[3] = QPointF(-0.04 * w, 0.03 * h);
    m.controls[0] = QPointF(-0.06 * w, 0.02 * h);
    m.controls[1] = QPointF(0.04 * w, -0.03 * h);
    m.controls[2] = QPointF(0.05 * w, 0.03 * h);
    m.controls[3] = QPointF(-0.03 * w, -0.02 * h);
    m.controls[4] = QPointF(0.02 * w, -0.07 * h);
    m.controls[5] = QPointF(-0.03 * w, 0.04 * h);
    m.controls[6] = QPointF(0.04 * w, 0.06 * h);
    m.controls[7] = QPointF(-0.02 * w, -0.05 * h);
    return m;
}

class Worker : public FilterWorker
{
public:
    explicit Worker(FilterTransformWarpEngine::TransformWarp &engine)
        : mEngine(engine)
    {
    }

    Handles handles;
    bool transparent = false;
    QImage result;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        QVariantMap band;
        for (int i = 0; i < 4; ++i)
            band.insert(EditorTransformRubberBand::meshKey(i), handles.corners[i]);
        for (int i = 0; i < 8; ++i)
            band.insert(EditorTransformRubberBand::meshKey(4 + i), handles.controls[i]);
        FilterTransformWorker warp;
        warp.setController(controller());
        QPoint margins;
        result = warp.processWarp(mEngine, image,
                                  {{QStringLiteral("transformParameters"), band},
                                   {QStringLiteral("transparent"), transparent}},
                                  0, 100, margins);
        return result;
    }

private:
    FilterTransformWarpEngine::TransformWarp &mEngine;
};

// The warped image on the controller's filter threads (null when the engine's
// buffers could not be had).
inline QImage run(FilterWorkerController &controller, const QImage &image, const Handles &handles,
                  bool transparent = false)
{
    FilterTransformWarpEngine::TransformWarp engine;
    Worker worker(engine);
    worker.handles = handles;
    worker.transparent = transparent;
    controller.processImage(nullptr, &worker, image, ActionProperty(QStringLiteral("Warp"), {}), 0, 0, 100);
    return worker.result;
}

} // namespace WarpPasses

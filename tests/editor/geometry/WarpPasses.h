#pragma once

// Runs the whole mesh warp of an image the way the transform worker drives it: an
// engine for the image, its edge lists, the "Warp" kernel's "calc" pass, the
// offsets rounded and limited to half the image, the planes for the enlarged
// result, then either one "calcImage" pass over every pixel or the order map with
// its central pass and four quadrant passes, and "apply". Shared by the warp tests
// and the warp benchmark.

#include "FilterThreadWorkerReq.h"
#include "FilterTransformWarpEngine.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"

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
        FilterTransformWarpEngine::TransformWarp &e = mEngine;
        const int W = image.width(), H = image.height();
        result = QImage();
        if (!e.setSize(image.size()))
            return result;
        e.setEdge(handles.corners[0], handles.corners[1], handles.corners[2], handles.corners[3]);
        e.setControlPoint(handles.controls);
        if (!e.topBottomChanged() && !e.leftRightChanged()) {
            result = image.copy();
            return result;
        }
        e.transform();
        QVariantMap keys{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&e))},
                         {QStringLiteral("func"), QStringLiteral("calc")}};
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Warp");
        QImage none;
        req.setImages(image, none);
        runThreadWorkerY(&req, keys, true, 0, 25);
        int mx = 0, my = 0;
        {
            std::lock_guard<std::mutex> lock(e.mutex);
            mx = int(e.offsetX + 0.5);
            my = int(e.offsetY + 0.5);
            if (W / 2 < mx)
                mx = qRound(W * 0.5);
            if (H / 2 < my)
                my = qRound(H * 0.5);
            e.offsetX = mx;
            e.offsetY = my;
        }
        QImage out =
            ImageUtil::newTransparentImage(QSize(W + 2 * mx, H + 2 * my), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull() || !e.makeOutBuffer(out.width(), out.height()))
            return result;
        req.setImages(image, out);
        keys.insert(QStringLiteral("func"), QStringLiteral("calcImage"));
        if (transparent) {
            keys.insert(QStringLiteral("order"), -1);
            keys.insert(QStringLiteral("maptype"), 1);
            runThreadWorkerY(&req, keys, true, 25, 80);
        } else {
            e.makeOutOrder();
            auto pass = [&](int order, int id, int minX, int maxX, int minY, int maxY) {
                keys.insert(QStringLiteral("order"), order);
                keys.insert(QStringLiteral("maptype"), id);
                keys.insert(QStringLiteral("minX"), minX);
                keys.insert(QStringLiteral("maxX"), maxX);
                keys.insert(QStringLiteral("minY"), minY);
                keys.insert(QStringLiteral("maxY"), maxY);
                runThreadWorkerY(&req, keys, true, 25, 80);
            };
            pass(2, 1, 0, W - 1, 0, H - 1);
            pass(0, 2, 0, W / 2 - 1, 0, H / 2 - 1);
            pass(0, 3, W / 2, W - 1, H / 2, H - 1);
            pass(0, 4, 0, W / 2 - 1, H / 2, H - 1);
            pass(0, 5, W / 2, W - 1, 0, H / 2 - 1);
        }
        keys.insert(QStringLiteral("func"), QStringLiteral("apply"));
        req.setImages(out, out);
        runThreadWorkerY(&req, keys, true, 80, 100);
        result = out;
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

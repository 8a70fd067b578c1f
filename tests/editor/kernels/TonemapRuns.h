#pragma once

// Runs of the tone-mapping kernels the way the operators request them: index
// bands over rows or elements of float planes, the request's source giving the
// planes' declared size, and pixel-row bands over images; shared by the
// tone-mapping kernel tests and their benchmark.

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"

#include <QImage>
#include <QRandomGenerator>
#include <vector>

namespace TonemapRuns {

using Plane = std::vector<float>;

inline QVariant tmPtr(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// A worker that requests one kernel: count index bands over planes of width x
// height elements, or row bands over its image.
class PlaneWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap keys;
    int width = 0;
    int height = 0;
    int count = 0;
    bool pixelRows = false;
    QImage dst;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int progressFrom, int progressTo) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        if (pixelRows) {
            req.setImages(image, dst);
            runThreadWorkerY(&req, keys, true, progressFrom, progressTo);
            return dst;
        }
        req.srcWidth = width;
        req.srcHeight = height;
        runThreadWorkerN(&req, keys, count, progressFrom, progressTo);
        return image;
    }
};

// Runs kernel in count index bands on threads filter threads over planes
// declared as width x height elements.
inline void runPlanes(const QString &kernel, int width, int height, int count, const QVariantMap &keys,
                      int threads)
{
    FilterWorkerController controller(threads);
    PlaneWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.width = width;
    worker.height = height;
    worker.count = count;
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    controller.processImage(nullptr, &worker, one, ActionProperty(kernel, {}), 0, 0, 100);
}

// Runs a pixel-row kernel on threads filter threads; returns the destination,
// which starts as start (as a copy).
inline QImage runPixels(const QString &kernel, const QImage &src, const QImage &start, const QVariantMap &keys,
                        int threads)
{
    FilterWorkerController controller(threads);
    PlaneWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.pixelRows = true;
    worker.dst = start.copy();
    controller.processImage(nullptr, &worker, src, ActionProperty(kernel, {}), 0, 0, 100);
    return worker.dst;
}

// A plane of n values lo .. hi drawn from seed.
inline Plane randomPlane(size_t n, quint32 seed, float lo = 0.0f, float hi = 1.0f)
{
    QRandomGenerator rng(seed);
    Plane p(n);
    for (float &v : p)
        v = lo + float(rng.generateDouble()) * (hi - lo);
    return p;
}

// The tables the operators build: entry i of i / 255, of (i / 255) to 1 / gamma,
// of ln(i / 255 + offset).
inline Plane div255Table()
{
    Plane t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = float(i) / 255.0f;
    return t;
}

inline Plane powTable(double gamma)
{
    Plane t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = float(std::pow(i / 255.0, 1.0 / gamma));
    return t;
}

inline Plane logTable(double offset)
{
    Plane t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = float(std::log(i / 255.0 + offset));
    return t;
}

// Thread counts every kernel is checked on.
inline QList<int> threadCounts()
{
    return {1, 3, 16};
}

} // namespace TonemapRuns

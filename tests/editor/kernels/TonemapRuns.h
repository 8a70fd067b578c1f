#pragma once

// Runs of the tone-mapping kernels the way the operators request them: index
// bands over rows or elements of float planes, the request's source giving the
// planes' declared size, and pixel-row bands over images; shared by the
// tone-mapping kernel tests and their benchmark.

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerController.h"
#include "FilterWorkerController.h"
#include "TonemapBilateralBody.h"

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace TonemapRuns {

using Plane = std::vector<float>;

inline QVariant tmPtr(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// A worker that requests one kernel: count index bands over planes of width x
// height elements, row then column bands over them (rowsThenColumns), or row
// bands over its image.
class PlaneWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap keys;
    int width = 0;
    int height = 0;
    int count = 0;
    bool pixelRows = false;
    bool rowsThenColumns = false;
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
        if (rowsThenColumns)
            runThreadWorkerYX(&req, keys, true, progressFrom, progressTo);
        else
            runThreadWorkerN(&req, keys, count, progressFrom, progressTo);
        return image;
    }
};

// Runs kernel in count index bands (or rows then columns) on threads filter
// threads over planes declared as width x height elements.
inline void runPlanes(const QString &kernel, int width, int height, int count, const QVariantMap &keys,
                      int threads, bool rowsThenColumns = false)
{
    FilterWorkerController controller(threads);
    PlaneWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.width = width;
    worker.height = height;
    worker.count = count;
    worker.rowsThenColumns = rowsThenColumns;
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

// Runs one band of kernel (band holds its bounds and keys) on a runner of
// its own, over planes declared as width x height elements; with cancelled the
// operation is cancelled before the band starts, so that a kernel which checks
// ends it after its first unit.
inline void runOneBand(const QString &kernel, int width, int height, const QVariantMap &band, bool cancelled)
{
    FilterWorkerController controller(1);
    FilterThreadWorker *runner = controller.threadController(0)->worker();
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.srcWidth = width;
    req.srcHeight = height;
    req.bands = {band};
    req.bandCount = req.runCount = 1;
    if (cancelled)
        controller.abortRequest(QStringLiteral("test cancel"));
    runner->run(&req, 0);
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

// A bilateral body over a plane of channels interleaved floats per pixel,
// prepared as OpenCV's bilateralFilter prepares its float filter: the radius
// from the diameter d (or 1.5 sigmaSpace when d is not positive; at least 1),
// the source mirrored without repeating the edge, the taps within the radius in
// row order with their Gaussian weights, and 4096 colour weights per channel
// over the plane's range (plus two), Gaussian in the distance until they reach 0.
struct BilateralPrepared
{
    std::vector<float> padded, spatial, colour;
    std::vector<int> offsets;
    TonemapBilateralBody body;
    bool flat = false; // the plane is constant: OpenCV copies it
};

inline int bilateralReflect(int v, int n)
{
    if (n == 1)
        return 0;
    while (v < 0 || v >= n)
        v = v < 0 ? -v : 2 * n - 2 - v;
    return v;
}

inline void prepareBilateral(BilateralPrepared &p, const float *src, float *dst, int width, int height, int channels,
                             int d, double sigmaColor, double sigmaSpace)
{
    if (sigmaColor <= 0)
        sigmaColor = 1;
    if (sigmaSpace <= 0)
        sigmaSpace = 1;
    const double colourCoeff = -0.5 / (sigmaColor * sigmaColor);
    const double spaceCoeff = -0.5 / (sigmaSpace * sigmaSpace);
    const int radius = std::max(d <= 0 ? int(std::lround(sigmaSpace * 1.5)) : d / 2, 1);
    const size_t n = size_t(width) * height * channels;
    const float lo = *std::min_element(src, src + n), hi = *std::max_element(src, src + n);
    p.flat = std::fabs(double(lo) - hi) < FLT_EPSILON;
    const int pw = width + 2 * radius, ph = height + 2 * radius;
    p.padded.assign(size_t(pw) * ph * channels, 0.0f);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            for (int c = 0; c < channels; ++c)
                p.padded[(size_t(y) * pw + x) * channels + c] =
                    src[(size_t(bilateralReflect(y - radius, height)) * width + bilateralReflect(x - radius, width))
                            * channels
                        + c];
    p.spatial.clear();
    p.offsets.clear();
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            const double r = std::sqrt(double(i) * i + double(j) * j);
            if (r > radius)
                continue;
            p.spatial.push_back(float(std::exp(r * r * spaceCoeff)));
            p.offsets.push_back(i * pw * channels + j * channels);
        }
    }
    const int bins = 4096 * channels;
    const float len = p.flat ? 1.0f : float(double(hi) - lo) * float(channels);
    const float scale = float(bins) / len;
    p.colour.assign(size_t(bins) + 2, 0.0f);
    float lastValue = 1.0f;
    for (int i = 0; i < bins + 2; ++i) {
        if (lastValue > 0.0f) {
            const double v = i / scale;
            p.colour[size_t(i)] = float(std::exp(v * v * colourCoeff));
            lastValue = p.colour[size_t(i)];
        }
    }
    TonemapBilateralBody &b = p.body;
    b.channels = channels;
    b.radius = radius;
    b.taps = int(p.offsets.size());
    b.tapOffsets = p.offsets.data();
    b.padded = p.padded.data();
    b.paddedStride = qint64(pw) * channels;
    b.destination = dst;
    b.destinationStride = qint64(width) * channels;
    b.width = width;
    b.height = height;
    b.spatialWeights = p.spatial.data();
    b.colourWeights = p.colour.data();
    b.colourEntries = int(p.colour.size());
    b.lookupScale = scale;
}

// Thread counts every kernel is checked on.
inline QList<int> threadCounts()
{
    return {1, 3, 16};
}

} // namespace TonemapRuns

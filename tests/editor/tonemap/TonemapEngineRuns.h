#pragma once

// Runs of the tone-mapping engine as the tone-mapping worker makes them: an
// engine bound to a calling worker on the controller thread of a holder with a
// chosen number of filter threads, the processor's progress recorded; and the
// small pixel fixtures the engine tests share.

#include "LvTest.h"

#include "FilterProcessor.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"

#include <QImage>
#include <QList>
#include <functional>
#include <random>

namespace TonemapEngineRuns {

class EngineCaller;
// The caller's work on the controller thread; its image is the run's result.
using EngineBody = std::function<QImage(EngineCaller &caller, const QImage &image)>;

class EngineCaller : public FilterWorker
{
public:
    EngineBody body;
    FilterProcessor *processor = nullptr;

    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return body(*this, image); }
    // Cancels the run from inside it (it was started cancellable).
    void cancelRun() { controller()->cancel(processor); }
};

struct EngineRun
{
    QImage image;
    int result = -1;
    QList<int> progress;
};

// body on the controller thread with threads filter threads.
inline EngineRun runEngine(int threads, const QImage &image, const EngineBody &body)
{
    FilterWorkerControllerHolder holder(threads);
    FilterProcessor processor(&holder);
    EngineCaller caller;
    caller.body = body;
    caller.processor = &processor;
    EngineRun run;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&run](int v) { run.progress << v; });
    QObject::connect(&processor, &FilterProcessor::processFinished,
                     [&](const QImage &out, const ActionProperty &, int result) {
                         run.image = out;
                         run.result = result;
                         done = true;
                     });
    processor.processImage(&caller, image, ActionProperty(QStringLiteral("tonemap"), {}), 1, 0, 100);
    LvTest::waitFor([&] { return done; }, 20000);
    return run;
}

// The thread counts every step is run on: one band, and several.
inline QList<int> engineThreadCounts()
{
    return {1, 4};
}

// An opaque image of the given rows of RGB triples.
inline QImage rgbImage(int width, const QList<QRgb> &pixels)
{
    const int height = pixels.size() / width;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < pixels.size(); ++i)
        image.setPixel(i % width, i / width, pixels.at(i) | 0xff000000u);
    return image;
}

// An opaque image of random colours.
inline QImage noiseImage(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return image;
}

inline QImage filledImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour | 0xff000000u);
    return image;
}

// A plane's values as a list.
inline QList<float> planeValues(const Array2D<float> &plane)
{
    QList<float> values;
    for (qint64 i = 0; i < plane.size(); ++i)
        values << plane(i);
    return values;
}

inline void fillPlane(Array2D<float> &plane, qint64 cols, qint64 rows, const QList<float> &values)
{
    plane.resize(cols, rows);
    for (qint64 i = 0; i < plane.size(); ++i)
        plane(i) = values.at(int(i % values.size()));
}

// The tone-mapping worker's result of operator type on photo at its table
// defaults with amount 100, on threads filter threads.
inline QImage workerAtDefaults(const QString &type, const QImage &photo, int threads)
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert(QStringLiteral("amount"), 100);
    FilterTonemapWorker worker;
    return runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
               worker.setController(caller.controller());
               return worker.processImage(image, p, 0, 100);
           }).image;
}

} // namespace TonemapEngineRuns

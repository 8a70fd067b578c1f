/*
 * Runs one image through a filter worker and blocks until the result is in, so a test can read it
 * as a plain return value. The helper connects to the processor's signals, queues the request and
 * gathers image, result code and progress steps in one struct. A second helper makes uniform input
 * images.
 */
#pragma once

#include "LvTest.h"

#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <functional>

namespace WorkerHarness {

struct Finished
{
    QImage image;
    // Stays -1, with a null image, if processFinished never arrives before the wait ends.
    int result = -1;
    QList<int> progress;
};

// One request through a FilterProcessor of holder, waited for.
inline Finished process(FilterWorkerControllerHolder &holder, FilterWorker *worker, const QImage &image,
                        const QVariantMap &parameters, int options = 0, int from = 0, int to = 100,
                        const std::function<void(FilterProcessor &)> &afterQueueing = {})
{
    FilterProcessor processor(&holder);
    Finished f;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int v) { f.progress << v; });
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::processFinished,
                     [&](const QImage &out, const ActionProperty &, int result) {
                         f.image = out;
                         f.result = result;
                         done = true;
                     });
    processor.processImage(worker, image, ActionProperty(QString(), parameters), options, from, to);
    // Runs after the request is queued but before the wait, so a test can act on the processor
    // mid-request.
    if (afterQueueing)
        afterQueueing(processor);
    LvTest::waitFor([&] { return done; }, 20000);
    return f;
}

// An opaque image of one grey.
inline QImage grey(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // At alpha 255 premultiplied and straight values are equal, so a grey of 128 is stored as 128.
    image.fill(qRgba(value, value, value, 255));
    return image;
}

} // namespace WorkerHarness

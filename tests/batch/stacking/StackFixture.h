#pragma once

// Runs members of the stacking worker inside a filter job: a worker whose job runs
// one function, on a controller of a chosen number of filter threads, or through
// a processor whose progress reports are kept.

#include "ActionProperty.h"
#include "FilterImageStacksWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "ImageStacksTypes.h"
#include "LvTest.h"
#include "StackPicture.h"

#include <opencv2/core.hpp>

#include <QImage>
#include <functional>

namespace StackFixture {

using StackPicture::texturedPicture;

// A stacking worker whose job runs job(worker, progressStart, progressEnd).
class StackJobWorker : public FilterImageStacksWorker
{
public:
    std::function<void(StackJobWorker &, int, int)> job;
    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int from, int to) override
    {
        if (job)
            job(*this, from, to);
        return image;
    }
};

inline QImage stackOnePixel()
{
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    return one;
}

// Runs job in a filter job on threads filter threads over from .. to.
inline void runJobOn(StackJobWorker &worker, int threads, const std::function<void(StackJobWorker &, int, int)> &job,
                     int from = 0, int to = 100)
{
    FilterWorkerController controller(threads);
    worker.job = job;
    controller.processImage(nullptr, &worker, stackOnePixel(), ActionProperty("imagestacks", {}), 0, from, to);
}

inline void runJob(int threads, const std::function<void(StackJobWorker &, int, int)> &job, int from = 0,
                   int to = 100)
{
    StackJobWorker worker;
    runJobOn(worker, threads, job, from, to);
}

// Runs job through a processor on threads filter threads; the progress values it
// reported, in order. cancelAt >= 0 cancels the job once a value reaches it.
inline QList<int> runJobWithProgress(int threads, const std::function<void(StackJobWorker &, int, int)> &job,
                                     int from, int to, int cancelAt = -1)
{
    FilterWorkerControllerHolder holder(threads);
    FilterProcessor processor(&holder);
    QList<int> progress;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int v) {
        progress.append(v);
        if (cancelAt >= 0 && v >= cancelAt)
            processor.cancel();
    });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { done = true; });
    StackJobWorker worker;
    worker.job = job;
    processor.processImage(&worker, stackOnePixel(), ActionProperty("imagestacks", {}), cancelAt >= 0 ? 1 : 0, from,
                           to);
    LvTest::waitFor([&] { return done; }, 60000);
    return progress;
}

// What a stacking job through a processor gave.
struct StackJobOutcome
{
    QImage image;
    int filterResult = -1;
    QList<int> progress;
};

// Runs worker's "imagestacks" job over parameters through a processor on threads
// filter threads; cancelAt >= 0 cancels it once the progress reaches that value.
inline StackJobOutcome runStacking(FilterImageStacksWorker &worker, const QVariantMap &parameters, int from, int to,
                                   int cancelAt = -1, int threads = 3)
{
    FilterWorkerControllerHolder holder(threads);
    StackJobOutcome outcome;
    bool done = false;
    {
        FilterProcessor processor(&holder);
        QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int v) {
            outcome.progress.append(v);
            if (cancelAt >= 0 && v >= cancelAt)
                processor.cancel();
        });
        QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage image, ActionProperty, int result) {
            outcome.image = image;
            outcome.filterResult = result;
            done = true;
        });
        ActionProperty action;
        action.setAction(QStringLiteral("imagestacks"));
        action.setParameters(parameters);
        processor.processImage(&worker, stackOnePixel(), action, 1, from, to);
        LvTest::waitFor([&] { return done; }, 60000);
    }
    return outcome;
}

// A shot of one colour.
inline QImage uniformShot(int w, int h, int level)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(level, level, level));
    return image;
}

// A shot matrix of random whole values 0 .. 255.
inline cv::Mat randomShot(int rows, int cols, quint64 seed, int cn = 3)
{
    cv::Mat m(rows, cols, CV_MAKETYPE(CV_32F, cn));
    cv::RNG rng(seed);
    for (int y = 0; y < rows; ++y)
        for (int i = 0; i < cols * cn; ++i)
            m.ptr<float>(y)[i] = float(rng.uniform(0, 256));
    return m;
}

inline double maxDifference(const cv::Mat &a, const cv::Mat &b)
{
    return cv::norm(a, b, cv::NORM_INF);
}

// The largest difference of red, green and blue between two images of one size.
inline int maxImageDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// An 8-bit three-channel matrix as a shot matrix (floats 0 .. 255).
inline cv::Mat asShot(const cv::Mat &picture)
{
    cv::Mat shot;
    picture.convertTo(shot, CV_32FC3);
    return shot;
}

// A shot matrix as an ARGB32 image (BGR channels).
inline QImage shotImage(const cv::Mat &picture)
{
    cv::Mat bytes;
    picture.convertTo(bytes, CV_8UC3);
    QImage image(bytes.cols, bytes.rows, QImage::Format_ARGB32);
    for (int y = 0; y < bytes.rows; ++y)
        for (int x = 0; x < bytes.cols; ++x) {
            const cv::Vec3b p = bytes.at<cv::Vec3b>(y, x);
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

} // namespace StackFixture

#pragma once

#include "LvTest.h"

#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerControllerHolder.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

// Pictures with known noise and a run of a worker through a processor, for the
// noise-reduction tests.
namespace DenoiseFixtures {

// A smooth opaque picture: two gradients and a soft disc.
inline QImage cleanPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double dx = x - w * 0.5, dy = y - h * 0.5;
            const double disc = std::exp(-(dx * dx + dy * dy) / (0.08 * w * h));
            const int r = int(60 + 120.0 * x / qMax(1, w - 1));
            const int g = int(50 + 100.0 * y / qMax(1, h - 1) + 60 * disc);
            const int b = int(150 - 80 * disc);
            row[x] = qRgba(r, g, b, 255);
        }
    }
    return image;
}

// The picture with Gaussian noise of deviation sigma on every channel, from seed.
inline QImage withGaussianNoise(const QImage &clean, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    QImage image = clean.copy();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = row[x];
            auto n = [&](int v) { return qBound(0, int(std::lround(v + noise(random))), 255); };
            row[x] = qRgba(n(qRed(p)), n(qGreen(p)), n(qBlue(p)), 255);
        }
    }
    return image;
}

// The picture with a share of its pixels set to black or white, from seed.
inline QImage withImpulseNoise(const QImage &clean, double share, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    QImage image = clean.copy();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (u(random) < share)
                row[x] = u(random) < 0.5 ? 0xff000000u : 0xffffffffu;
        }
    }
    return image;
}

// Root-mean-square difference of the colour channels of two pictures of one size.
inline double rmse(const QImage &a, const QImage &b)
{
    double sum = 0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const double d = double((ra[x] >> shift) & 0xff) - double((rb[x] >> shift) & 0xff);
                sum += d * d;
                ++n;
            }
        }
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Whether no colour byte exceeds its pixel's alpha.
inline bool colourWithinAlpha(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t a = row[x] >> 24;
            if (((row[x] >> 16) & 0xff) > a || ((row[x] >> 8) & 0xff) > a || (row[x] & 0xff) > a)
                return false;
        }
    }
    return true;
}

struct DenoiseRun
{
    QImage image;
    int result = -1;
    QList<int> progress;
};

// One request through a processor of holder, waited for; onProgress may cancel.
inline DenoiseRun runDenoise(FilterWorkerControllerHolder &holder, FilterWorker *worker, const QImage &image,
                             const QVariantMap &parameters, int options = 0,
                             const std::function<void(FilterProcessor &, int)> &onProgress = {})
{
    FilterProcessor processor(&holder);
    DenoiseRun run;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int v) {
        run.progress << v;
        if (onProgress)
            onProgress(processor, v);
    });
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::processFinished,
                     [&](const QImage &out, const ActionProperty &, int result) {
                         run.image = out;
                         run.result = result;
                         done = true;
                     });
    processor.processImage(worker, image, ActionProperty(QString(), parameters), options, 0, 100);
    LvTest::waitFor([&] { return done; }, 120000);
    return run;
}

} // namespace DenoiseFixtures

// A film worker that holds each run until the test lets it go (or the run is
// cancelled) and answers with a picture of the colour its parameters name, for
// the tests of the region filters and the region panel. It stands in under the
// film worker's class name while a HeldFilmWorkerScope lives.
#pragma once

#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QColor>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>

namespace RegionFilterFixture {

struct HeldRuns
{
    std::atomic<int> started{0};
    std::atomic<int> aborted{0};
    QSemaphore release;
    QMutex mutex;
    QList<QVariantMap> parameters;

    void reset()
    {
        started = 0;
        aborted = 0;
        release.tryAcquire(release.available());
        QMutexLocker lock(&mutex);
        parameters.clear();
    }
};

inline HeldRuns &heldRuns()
{
    static HeldRuns runs;
    return runs;
}

class HeldFilmWorker : public FilterWorker
{
public:
    // "marker": the colour of the answer; "null": answer with no image, as a failed run.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        HeldRuns &runs = heldRuns();
        {
            QMutexLocker lock(&runs.mutex);
            runs.parameters.append(parameters);
        }
        ++runs.started;
        while (!runs.release.tryAcquire(1, 5)) {
            if (isAborted()) {
                ++runs.aborted;
                break;
            }
        }
        if (parameters.value(QStringLiteral("null")).toBool())
            return QImage();
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(QColor(parameters.value(QStringLiteral("marker")).toString()));
        return out;
    }
};

class HeldFilmWorkerScope
{
public:
    HeldFilmWorkerScope()
        : mReal(FilterWorkerRegistry::constructor(QStringLiteral("FilterFilmWorker")))
    {
        heldRuns().reset();
        FilterWorkerRegistry::remove(QStringLiteral("FilterFilmWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterFilmWorker"),
                                  [](const QVariant &) -> FilterWorker * { return new HeldFilmWorker; });
    }
    ~HeldFilmWorkerScope()
    {
        FilterWorkerRegistry::remove(QStringLiteral("FilterFilmWorker"));
        if (mReal)
            FilterWorkerRegistry::add(QStringLiteral("FilterFilmWorker"), mReal);
    }

private:
    FilterWorkerRegistry::Constructor mReal;
};

inline bool waitHeld(int runs)
{
    return LvTest::waitFor([runs] { return heldRuns().started >= runs; }, 10000);
}

// Waits until the spy saw count signals.
inline bool waitSignals(QSignalSpy &spy, int count = 1)
{
    return LvTest::waitFor([&spy, count] { return spy.count() >= count; }, 20000);
}

inline QVariantMap heldFilm(const QString &marker)
{
    return {{QStringLiteral("mode"), QStringLiteral("Film")}, {QStringLiteral("marker"), marker}};
}

} // namespace RegionFilterFixture

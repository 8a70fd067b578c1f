// The folder watcher under a burst: 10,000 files created in a watched folder. Reports
// the events delivered to the watcher, rescans caused by a full kernel queue, and the
// CPU time the whole process spent (engine thread, delivery and the writes).
#include "FSPathInfo.h"
#include "FSWatcher.h"
#include "FSWatcherEngine.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

// CPU time of all threads in the process, so work on other threads counts even while this one
// waits. Only the difference of two readings is used.
static double processCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void BM_Create10000FilesInWatchedFolder(benchmark::State &state)
{
    const int files = 10000;
    // The engine is a shared instance, so the latency is set again at the start of each run, 100
    // ms or 3000 ms.
    FS::WatcherEngine::instance()->setLatency(int(state.range(0)));
    double delivered = 0, rescans = 0, cpu = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/r%1").arg(++round);
        QDir().mkpath(folder);
        FS::Watcher watcher;
        watcher.setPath(FS::PathInfo::fromPath(folder), {QStringLiteral("*.jpg")}, 2);
        watcher.setEnabled(true);
        int events = 0, rescan = 0;
        QEventLoop loop;
        // Quitting a loop that is not yet running has no effect, which is why the counts are
        // checked again before exec.
        QObject::connect(&watcher, &FS::Watcher::itemChanged, [&] {
            if (++events >= files)
                loop.quit();
        });
        QObject::connect(&watcher, &FS::Watcher::rescanRequired, [&] {
            ++rescan;
            loop.quit();
        });
        // Read after the folder and the watcher are set up, so that their cost stays out of the
        // CPU figure.
        const double cpuStart = processCpuSeconds();
        state.ResumeTiming();

        for (int i = 0; i < files; ++i) {
            QFile f(folder + QStringLiteral("/f%1.jpg").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write("0123456789");
        }
        // Ends the wait after 60 seconds if fewer than 10,000 events arrive and no rescan is asked
        // for; the events counter then shows the shortfall.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // With the events already in or a rescan already signalled, nothing might be left to quit
        // the loop before the timer does.
        if (events < files && rescan == 0)
            loop.exec();

        state.PauseTiming();
        cpu += processCpuSeconds() - cpuStart;
        delivered += events;
        rescans += rescan;
        state.ResumeTiming();
    }
    // The sums are divided by the iterations: three rounds of 10,000 events add up to 30,000 and
    // are shown as 10,000.
    state.counters["events"] = benchmark::Counter(delivered, benchmark::Counter::kAvgIterations);
    state.counters["rescans"] = benchmark::Counter(rescans, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}
// The argument is the delivery latency in milliseconds.
BENCHMARK(BM_Create10000FilesInWatchedFolder)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Cost of one settings flush: 200 keys written, then written to the database.
#include "CoConfig.h"
#include "CoConfigStore.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// Timing is paused while the keys are set, so the flush alone is measured.
static void BM_Flush200DirtyKeys(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // The round number keeps values from repeating: round 1 sets 1000 to 1199, round 2 sets
        // 2000 to 2199, so a key never gets the value it already has.
        for (int i = 0; i < 200; ++i)
            CoConfig::setValue(QStringLiteral("Bench/Key%1").arg(i), round * 1000 + i);
        state.ResumeTiming();
        CoConfigStore::instance()->flush();
    }
}
BENCHMARK(BM_Flush200DirtyKeys)->Unit(benchmark::kMillisecond);

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Deleted by hand while the application object and the temporary home still exist, as both go
    // only on return.
    delete CoConfigStore::instance();
    return 0;
}

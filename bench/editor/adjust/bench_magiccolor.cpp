// Magic colour, film grain and vibrance on the generated 6000 x 4000 photo at the
// thread count of LV_BENCH_THREADS (default: the controller's): magic colour with
// both passes from a cold cache, its rerun after a change of the brightening
// amount alone (the channels and the darkening pass kept), film grain at 150 (the
// grain from the bundle, at the photo's size factor), vibrance at 60, and the peak
// memory of a first magic colour run above the source. "bench_magiccolor --dump
// FILE" writes the photo as raw BGRA bytes for magiccolor_peers.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "CoResource.h"
#include "FilterFilmGrainWorker.h"
#include "FilterMagicColorWorker.h"
#include "FilterVibranceWorker.h"

#include <QGuiApplication>

using namespace BenchKernels;

namespace {

ActionProperty magicAction(int bright)
{
    return ActionProperty(QString(), {{QStringLiteral("amountDrk"), 50},
                                      {QStringLiteral("amountBrt"), bright},
                                      {QStringLiteral("tolerance"), 40},
                                      {QStringLiteral("skintones"), true}});
}

void BM_MagicColorCold(benchmark::State &state)
{
    FilterMagicColorWorker worker;
    for (auto _ : state) {
        worker.reset(QVariant());
        controller().processImage(nullptr, &worker, image24(), magicAction(50), 0, 0, 100);
    }
    state.counters["threads"] = controller().threadCount();
}

// Brightening amounts that alternate, as releases of that slider in the panel.
void BM_MagicColorBrightOnly(benchmark::State &state)
{
    FilterMagicColorWorker worker;
    controller().processImage(nullptr, &worker, image24(), magicAction(50), 0, 0, 100);
    int bright = 60;
    for (auto _ : state) {
        controller().processImage(nullptr, &worker, image24(), magicAction(bright), 0, 0, 100);
        bright = bright == 60 ? 70 : 60;
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_FilmGrain150(benchmark::State &state)
{
    FilterFilmGrainWorker worker;
    timeWorker(state, &worker,
               ActionProperty(QString(), {{QStringLiteral("amount"), 150}, {QStringLiteral("scale"), 1.0}}));
}

void BM_Vibrance60(benchmark::State &state)
{
    FilterVibranceWorker worker;
    timeWorker(state, &worker, ActionProperty(QString(), {{QStringLiteral("amount"), 60}}));
}

void BM_MagicColorPeak(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterMagicColorWorker; }, magicAction(50).parameters());
}

} // namespace

BENCHMARK(BM_MagicColorCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagicColorBrightOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilmGrain150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vibrance60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagicColorPeak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    // The grain is painted: a GUI application without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        fprintf(stderr, "no resource bundle: build the tree first\n");
        return 1;
    }
    image24();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

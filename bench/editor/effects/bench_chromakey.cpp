// The chroma key and the hue replacement on the generated 6000 x 4000 photo at the
// thread count of LV_BENCH_THREADS (default: the controller's): the first CIE76 run
// from a fresh worker (the L*a*b* table and the keying), a tolerance change with
// the table kept, the hue replacement of a red key to hue 180, and the peak memory
// of a first CIE76 run above the source. "bench_chromakey --dump FILE" writes the
// photo as raw BGRA bytes for chromakey_opencv.sh.
#include "LvBench.h"
#include "../kernels/BenchKernels.h"
#include "FilterChromakeyWorker.h"
#include "FilterHueReplacementWorker.h"

using namespace BenchKernels;

namespace {

// The key: the photo's colour at its centre, as a pick there gives it.
QVariantMap chromaBenchKeying(int tolerance)
{
    const QImage &src = image24();
    return {{"type", 1},
            {"tolerance", tolerance},
            {"feathering", 50},
            {"color", uint(qUnpremultiply(src.pixel(src.width() / 2, src.height() / 2)))}};
}

QImage chromaBenchRun(FilterWorker &worker, const QVariantMap &parameters, const QString &name)
{
    Runner runner(&worker);
    controller().processImage(nullptr, &runner, image24(), ActionProperty(name, parameters), 0, 0, 100);
    return runner.result;
}

void BM_ChromakeyFirst(benchmark::State &state)
{
    for (auto _ : state) {
        FilterChromakeyWorker worker;
        if (chromaBenchRun(worker, chromaBenchKeying(50), QStringLiteral("Chromakey")).isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_ChromakeyToleranceChange(benchmark::State &state)
{
    FilterChromakeyWorker worker;
    chromaBenchRun(worker, chromaBenchKeying(50), QStringLiteral("Chromakey"));
    int tolerance = 40;
    for (auto _ : state) {
        tolerance = tolerance == 40 ? 60 : 40;
        if (chromaBenchRun(worker, chromaBenchKeying(tolerance), QStringLiteral("Chromakey")).isNull())
            state.SkipWithError("no result");
    }
}

void BM_HueReplacement(benchmark::State &state)
{
    FilterHueReplacementWorker worker;
    const QVariantMap parameters{
        {"color", uint(qRgb(255, 0, 0))}, {"tolerance", 60}, {"hue", 180}, {"saturation", 0}, {"lightness", 0}};
    timeWorker(state, &worker, ActionProperty(QStringLiteral("HueReplacement"), parameters));
}

void BM_PeakChromakey(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterChromakeyWorker; }, chromaBenchKeying(50));
}

} // namespace

BENCHMARK(BM_ChromakeyFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromakeyToleranceChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueReplacement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakChromakey)->Unit(benchmark::kMillisecond)->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

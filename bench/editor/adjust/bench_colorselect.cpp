// Colour emphasis, colour replacement and reflection on the generated 6000 x 4000
// photo at the thread count of LV_BENCH_THREADS (default: the controller's):
// emphasis of one picked hue at the panel's start (tolerance 20, +30 % inside,
// -100 % outside); replacement of that colour (tolerance 50, hue 180, saturation
// 20, lightness -10) on a fresh worker, which makes the L*a*b* table, and again on a
// worker that kept it; reflection at size 50 % and level 120 % without a turn and
// with a 30 % turn, over a transparent fill. Then the peak memory of one run above
// the source. "bench_colorselect --dump FILE" writes the photo as raw BGRA bytes
// for colorselect_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterColorEmphasisWorker.h"
#include "FilterColorReplacementWorker.h"
#include "FilterReflectionWorker.h"

using namespace BenchKernels;

namespace {

// A colour of the photo's own, from the middle of its top half.
QRgb colorselectPick()
{
    const QImage &src = image24();
    return qUnpremultiply(src.pixel(src.width() / 2, src.height() / 4));
}

QVariantMap colorselectEmphasis()
{
    return {{QStringLiteral("colorList"), QVariantList{colorselectPick()}},
            {QStringLiteral("tolerance"), 20.0},
            {QStringLiteral("saturationIn"), 0.3},
            {QStringLiteral("saturationOut"), -1.0}};
}

QVariantMap colorselectReplacement()
{
    return {{QStringLiteral("color"), colorselectPick()}, {QStringLiteral("tolerance"), 50.0},
            {QStringLiteral("hue"), 180},                  {QStringLiteral("saturation"), 20.0},
            {QStringLiteral("lightness"), -10.0}};
}

QVariantMap colorselectReflection(double turn)
{
    return {{QStringLiteral("refSize"), 0.5},
            {QStringLiteral("refSlope"), 1.2},
            {QStringLiteral("refPerspective"), turn},
            {QStringLiteral("backgroundBrush"), QString()}};
}

void BM_Emphasis(benchmark::State &state)
{
    FilterColorEmphasisWorker worker;
    timeWorker(state, &worker, ActionProperty(QString(), colorselectEmphasis()));
}

// A first run: the L*a*b* table, then the replacement.
void BM_ReplacementFirst(benchmark::State &state)
{
    FilterColorReplacementWorker worker;
    const ActionProperty action(QString(), colorselectReplacement());
    for (auto _ : state) {
        worker.reset(QVariant());
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, image24(), action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

// A run on the kept table, as after a slider release in the panel.
void BM_ReplacementCached(benchmark::State &state)
{
    FilterColorReplacementWorker worker;
    const ActionProperty action(QString(), colorselectReplacement());
    {
        Runner first(&worker);
        controller().processImage(nullptr, &first, image24(), action, 0, 0, 100);
    }
    timeWorker(state, &worker, action);
}

void BM_Reflection(benchmark::State &state)
{
    FilterReflectionWorker worker;
    timeWorker(state, &worker, ActionProperty(QString(), colorselectReflection(state.range(0) / 100.0)));
}

void BM_PeakEmphasis(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterColorEmphasisWorker; }, colorselectEmphasis());
}

void BM_PeakReplacement(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterColorReplacementWorker; }, colorselectReplacement());
}

void BM_PeakReflection(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterReflectionWorker; }, colorselectReflection(state.range(0) / 100.0));
}

} // namespace

BENCHMARK(BM_Emphasis)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplacementFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplacementCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reflection)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakEmphasis)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakReplacement)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakReflection)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    // The photo is made before the first benchmark, outside its timing.
    image24();
    return BenchKernels::guiMain(argc, argv);
}

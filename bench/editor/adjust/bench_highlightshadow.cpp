// Colorize and highlights and shadows on the generated 6000 x 4000 photo at the
// thread count of LV_BENCH_THREADS (default: the controller's): colorize at hue 200,
// saturation 40, amount 70; highlights and shadows at the panel's start (both
// amounts 50, blur amount 50) on a fresh worker, and again on a worker that kept
// its mask (only the whites changed, as a slider release does); and the peak
// memory of a first run above the source. The workers return a new image each
// run, whose fresh pages the system clears on first touch; the colorize kernel and
// the lightness step alone, writing into a kept result as the peer's calls do, show
// the work without that. "bench_highlightshadow --dump FILE" writes the photo as raw
// BGRA bytes for highlightshadow_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterHighlightShadowWorker.h"
#include "FilterSimpleWorker.h"

using namespace BenchKernels;

namespace {

const QVariantMap &toneParameters()
{
    static const QVariantMap p{{QStringLiteral("shadowAlpha"), 50.0}, {QStringLiteral("highlightAlpha"), 50.0},
                               {QStringLiteral("blurAmount"), 50.0}};
    return p;
}

void BM_Colorize(benchmark::State &state)
{
    FilterSimpleWorker worker(QStringLiteral("Colorize"));
    const ActionProperty action(QStringLiteral("Colorize"), {{QStringLiteral("hue"), 200},
                                                             {QStringLiteral("saturation"), 40},
                                                             {QStringLiteral("amount"), 70}});
    for (auto _ : state)
        controller().processImage(nullptr, &worker, image24(), action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_ColorizeKernel(benchmark::State &state)
{
    const QVariantMap keys{{QStringLiteral("hue"), 200}, {QStringLiteral("saturation"), 40},
                           {QStringLiteral("amount"), 70}};
    for (auto _ : state)
        runKernel(image24(), QStringLiteral("Colorize"), keys);
    state.counters["threads"] = controller().threadCount();
}

// A first run: mask, blur and the per-pixel step.
void BM_HighlightShadowFirst(benchmark::State &state)
{
    FilterHighlightShadowWorker worker;
    const ActionProperty action(QString(), toneParameters());
    for (auto _ : state) {
        worker.reset(QVariant());
        controller().processImage(nullptr, &worker, image24(), action, 0, 0, 100);
    }
    state.counters["threads"] = controller().threadCount();
}

// A run on the kept mask, as after a slider release in the panel.
void BM_HighlightShadowCached(benchmark::State &state)
{
    FilterHighlightShadowWorker worker;
    controller().processImage(nullptr, &worker, image24(), ActionProperty(QString(), toneParameters()), 0, 0, 100);
    QVariantMap whites = toneParameters();
    whites.insert(QStringLiteral("whiteAmount"), 20.0);
    const ActionProperty action(QString(), whites);
    for (auto _ : state)
        controller().processImage(nullptr, &worker, image24(), action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

// The lightness step alone over a blurred mask made beforehand.
void BM_HighlightShadowKernel(benchmark::State &state)
{
    const QImage &src = image24();
    const QImage mask = runKernel(src, QStringLiteral("HighlightShadowMask"), {});
    const QImage blurred =
        runKernel(mask.copy(), QStringLiteral("BlurGray"),
                  {{QStringLiteral("radius"), FilterHighlightShadowWorker::maskRadius(src.size(), 50)}}, true);
    // runKernel hands back its kept buffer, which the next call overwrites.
    const QImage pattern = blurred.copy();
    const QVariantMap keys{{QStringLiteral("pattern"), QVariant::fromValue(const_cast<void *>(
                                                           static_cast<const void *>(&pattern)))},
                           {QStringLiteral("shadowAlpha"), 50},
                           {QStringLiteral("highlightAlpha"), 50},
                           {QStringLiteral("shadowGamma"), 2.0},
                           {QStringLiteral("highlightGamma"), 3.0}};
    for (auto _ : state)
        runKernel(src, QStringLiteral("HighlightShadow"), keys);
    state.counters["threads"] = controller().threadCount();
}

// Memory above what the process held with the source loaded, for one first run.
void BM_Peak(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterHighlightShadowWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, toneParameters(), 0, 100);
    });
}

} // namespace

BENCHMARK(BM_Colorize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorizeKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighlightShadowFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighlightShadowCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighlightShadowKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    // The photo is made before the first benchmark, outside its timing.
    image24();
    return BenchKernels::main(argc, argv);
}

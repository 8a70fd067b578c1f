// The hue and saturation worker on the generated 6000 x 4000 photo at the thread
// count of LV_BENCH_THREADS (default: the controller's), with master hue 30,
// saturation 20 and reds lightness -20; the same on a screen-sized working copy
// (1920 x 1280), the run behind one slider change of the panel; and the peak
// memory of one run above the source. "bench_huesaturation --dump FILE" writes the
// photo as raw BGRA bytes for huesaturation_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterHueSaturationWorker.h"

using namespace BenchKernels;

namespace {

QVariantMap parameters()
{
    QVariantMap p{{QStringLiteral("channel"), 7},     {QStringLiteral("process"), 1},
                  {QStringLiteral("opacity"), 100.0}, {QStringLiteral("hue0"), 30},
                  {QStringLiteral("saturation0"), 20}, {QStringLiteral("lightness1"), -20}};
    const int ranges[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},   {75, 105, 135, 165},
                              {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};
    for (int i = 1; i < 7; ++i)
        for (int k = 0; k < 4; ++k)
            p.insert(QStringLiteral("hr%1_%2").arg(k).arg(i), ranges[i - 1][k]);
    return p;
}

void run(benchmark::State &state, const QImage &src)
{
    FilterHueSaturationWorker worker;
    const ActionProperty action(QStringLiteral("HueSaturatioin"), parameters());
    for (auto _ : state)
        controller().processImage(nullptr, &worker, src, action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_HueSaturation(benchmark::State &state)
{
    run(state, image24());
}

void BM_HueSaturationScreen(benchmark::State &state)
{
    static const QImage screen = image24().scaled(1920, 1280, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    run(state, screen);
}

// Memory above what the process held with the source loaded, for one run.
void BM_Peak(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterHueSaturationWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, parameters(), 0, 100);
    });
}

} // namespace

BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueSaturationScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

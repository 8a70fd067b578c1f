// The selective colour, colour fill and black-and-white workers on the generated
// 6000 x 4000 photo at the thread count of LV_BENCH_THREADS (default: the
// controller's): selective colour with the reds and the blues adjusted by the
// relative method, an opaque orange laid over by overlay at 50 %, and the
// black-and-white weights of the "default" level with a tint; and the peak memory
// of each run above the source. "bench_colortools --dump FILE" writes the photo as
// raw BGRA bytes for colortools_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterBWAdjustWorker.h"
#include "FilterFillWorker.h"
#include "FilterSelectiveColorWorker.h"

#include <memory>

using namespace BenchKernels;

namespace {

QVariantMap selectiveParameters()
{
    QVariantMap p{{QStringLiteral("channel"), 9}, {QStringLiteral("process"), 1},
                  {QStringLiteral("opacity"), 100.0}, {QStringLiteral("relative"), true}};
    for (int i = 0; i < 9; ++i)
        for (const char *ink : {"cyan", "magenta", "yellow", "black"})
            p.insert(QLatin1String(ink) + QString::number(i), 0);
    p.insert(QStringLiteral("cyan0"), -40);
    p.insert(QStringLiteral("yellow0"), 30);
    p.insert(QStringLiteral("magenta4"), 25);
    p.insert(QStringLiteral("black4"), 20);
    return p;
}

QVariantMap fillParameters()
{
    return {{QStringLiteral("color"), 0xFFFF8020u}, {QStringLiteral("blend"), QStringLiteral("overlay")},
            {QStringLiteral("alpha"), 50.0}};
}

QVariantMap bwParameters()
{
    return {{QStringLiteral("red"), 40.0},    {QStringLiteral("yellow"), 60.0}, {QStringLiteral("green"), 40.0},
            {QStringLiteral("cyan"), 60.0},   {QStringLiteral("blue"), 20.0},   {QStringLiteral("magenta"), 80.0},
            {QStringLiteral("tint"), true},   {QStringLiteral("color"), 0xFF483D2Eu}};
}

template <class Worker>
void run(benchmark::State &state, const QVariantMap &parameters)
{
    Worker worker;
    timeWorker(state, &worker, ActionProperty(QStringLiteral("ColorTool"), parameters));
}

template <class Worker>
void peak(benchmark::State &state, const QVariantMap &parameters)
{
    peakWorker(state, [] { return new Worker; }, parameters);
}

void BM_SelectiveColor(benchmark::State &state)
{
    run<FilterSelectiveColorWorker>(state, selectiveParameters());
}
void BM_BlendColor(benchmark::State &state)
{
    run<FilterFillWorker>(state, fillParameters());
}
void BM_BWAdjust(benchmark::State &state)
{
    run<FilterBWAdjustWorker>(state, bwParameters());
}
void BM_PeakSelectiveColor(benchmark::State &state)
{
    peak<FilterSelectiveColorWorker>(state, selectiveParameters());
}
void BM_PeakBlendColor(benchmark::State &state)
{
    peak<FilterFillWorker>(state, fillParameters());
}
void BM_PeakBWAdjust(benchmark::State &state)
{
    peak<FilterBWAdjustWorker>(state, bwParameters());
}

} // namespace

BENCHMARK(BM_SelectiveColor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendColor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BWAdjust)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakSelectiveColor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakBlendColor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakBWAdjust)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The whole-photo transforms as the editor runs them, on the generated 6000 x 4000
// photo, at the thread count of LV_BENCH_THREADS (default: the controller's): the
// flip, rotate (a quarter turn, 10 degrees into the bounding box and 10 degrees
// keeping the size) and straighten workers and the resize worker to a 2000-pixel
// longer side on each of its three resampling paths, each making a new result every
// time, as clients get it; then the peak memory of one rotation beside the sizes of
// its source and result. "bench_transform --dump FILE" writes the photo as raw BGRA
// bytes for the peer tools (geometry_vips.sh).
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterFlipWorker.h"
#include "FilterResizeWorker.h"
#include "FilterRotateWorker.h"
#include "FilterStraightenWorker.h"

using namespace BenchKernels;

namespace {

void run(benchmark::State &state, FilterWorker &worker, const QVariantMap &parameters)
{
    const QImage &src = image24();
    const ActionProperty action(QStringLiteral("Transform"), parameters);
    for (auto _ : state)
        controller().processImage(nullptr, &worker, src, action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_Flip(benchmark::State &state)
{
    FilterFlipWorker worker;
    run(state, worker, {{QStringLiteral("direction"), QStringLiteral("x")}});
}

void BM_Rotate90(benchmark::State &state)
{
    FilterRotateWorker worker;
    run(state, worker, {{QStringLiteral("angle"), 90}});
}

void BM_Rotate10(benchmark::State &state)
{
    FilterRotateWorker worker;
    run(state, worker, {{QStringLiteral("angle"), 10.0}});
}

void BM_Rotate10Keep(benchmark::State &state)
{
    FilterRotateWorker worker;
    run(state, worker, {{QStringLiteral("angle"), 10.0}, {QStringLiteral("keepOriginalSize"), true}});
}

// Straighten paints on the controller thread with QPainter.
void BM_Straighten10(benchmark::State &state)
{
    FilterStraightenWorker worker;
    run(state, worker, {{QStringLiteral("angle"), 10.0}});
}

void resize(benchmark::State &state, const QString &interpolation)
{
    FilterResizeWorker worker(true);
    run(state, worker,
        {{QStringLiteral("size"), QSize(2000, 1333)},
         {QStringLiteral("interpolation"), interpolation},
         {QStringLiteral("scaleMode"), QStringLiteral("stretch")}});
}
void BM_ResizeSmooth(benchmark::State &state)
{
    resize(state, QString());
}
void BM_ResizeSharper(benchmark::State &state)
{
    resize(state, QStringLiteral("sharper"));
}
void BM_ResizeFast(benchmark::State &state)
{
    resize(state, QStringLiteral("fast"));
}

// Memory above what the process held with the source loaded, for one rotation by
// 10 degrees whose result is kept until the peak is read.
void BM_PeakRotate10(benchmark::State &state)
{
    const QImage &src = image24();
    double peakMb = 0, resultMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        FilterRotateWorker worker;
        worker.setController(&controller());
        const QImage result = worker.processImage(src, {{QStringLiteral("angle"), 10.0}}, 0, 100);
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0 || result.isNull())
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        resultMb = double(result.sizeInBytes()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_mb_above_source"] = peakMb;
    state.counters["result_mb"] = resultMb;
    state.counters["source_mb"] = double(src.sizeInBytes()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate10Keep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Straighten10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeSharper)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakRotate10)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

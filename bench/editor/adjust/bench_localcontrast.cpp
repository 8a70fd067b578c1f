// The local contrast workers on the generated 6000 x 4000 photo at the thread
// count of LV_BENCH_THREADS (default: the controller's): histogram equalization
// (amount 5, radius 50), local level enhancement (radius 10, threshold 0.1) and
// the image blend worker (blur 10, hard mix at 100), each through the controller
// as the editor runs it; and the peak memory of one equalization above the source.
// "bench_localcontrast --dump FILE" writes the photo as raw BGRA bytes for
// localcontrast_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterBlendImageWorker.h"
#include "FilterHistogramEqualizationWorker.h"
#include "FilterLocalLevelEnhancementWorker.h"

using namespace BenchKernels;

namespace {

const QVariantMap kEqualization{{QStringLiteral("amount"), 5}, {QStringLiteral("radius"), 50}};

void runWorker(benchmark::State &state, FilterWorker &worker, const QVariantMap &parameters)
{
    const ActionProperty action(QString(), parameters);
    for (auto _ : state)
        controller().processImage(nullptr, &worker, image24(), action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_HistEqualization(benchmark::State &state)
{
    FilterHistogramEqualizationWorker worker;
    runWorker(state, worker, kEqualization);
}

void BM_LocalLevelEnhancement(benchmark::State &state)
{
    FilterLocalLevelEnhancementWorker worker;
    runWorker(state, worker, {{QStringLiteral("radius"), 10}, {QStringLiteral("threshold"), 0.1}});
}

void BM_BlendImage(benchmark::State &state)
{
    FilterBlendImageWorker worker;
    runWorker(state, worker,
              {{QStringLiteral("blur"), 10}, {QStringLiteral("blend"), QStringLiteral("hardmix")},
               {QStringLiteral("alpha"), 100}});
}

// Memory above what the process held with the source loaded, for one equalization.
void BM_PeakHistEqualization(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterHistogramEqualizationWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, kEqualization, 0, 100);
    });
}

} // namespace

BENCHMARK(BM_HistEqualization)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocalLevelEnhancement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakHistEqualization)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

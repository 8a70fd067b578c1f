// The dehaze tool on the generated 6000 x 4000 photo at the thread count of
// LV_BENCH_THREADS (default: the controller's): the whole dehaze on a fresh worker
// (dark channel, its smoothing, the airlight, the haze removal), the rerun after an
// amount change that finds the first stage cached, the same whole dehaze with the
// haze removal through OpenCL (pocl, a CPU device: for information), the peak
// memory of a first run above the source, and the engine's constant-time median of
// the dark plane on the calling thread at radius 5 and 25. "bench_dehaze --dump
// FILE" writes the photo as raw BGRA bytes for dehaze_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "FilterDehazeEngine.h"
#include "FilterDehazeWorker.h"
#include "FilterMedianEngine.h"
#include "OpenCL.h"
#include "OpenCLDispatch.h"

#include <vector>

using namespace BenchKernels;

namespace {

ActionProperty dehazeAction(int amount)
{
    return ActionProperty(QString(), {{QStringLiteral("amount"), amount}, {QStringLiteral("tolerance"), 40}});
}

void BM_DehazeWhole(benchmark::State &state)
{
    FilterDehazeWorker worker;
    for (auto _ : state) {
        worker.reset(QVariant());
        controller().processImage(nullptr, &worker, image24(), dehazeAction(50), 0, 0, 100);
    }
    state.counters["threads"] = controller().threadCount();
}

// Amounts that alternate, so that every run recomputes the haze removal over the
// kept dark channel, as a slider release in the panel does.
void BM_DehazeAmountOnly(benchmark::State &state)
{
    FilterDehazeWorker worker;
    controller().processImage(nullptr, &worker, image24(), dehazeAction(50), 0, 0, 100);
    int amount = 60;
    for (auto _ : state) {
        controller().processImage(nullptr, &worker, image24(), dehazeAction(amount), 0, 0, 100);
        amount = amount == 60 ? 70 : 60;
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_DehazeWholeOpenCL(benchmark::State &state)
{
    FilterWorkerController gpu(controller().threadCount());
    gpu.setOpenClEnabled(true);
    gpu.setOpenClFallbackEnabled(false);
    FilterDehazeWorker worker;
    // The first run builds the program.
    gpu.processImage(nullptr, &worker, image24(), dehazeAction(50), 0, 0, 100);
    for (auto _ : state) {
        worker.reset(QVariant());
        const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
        gpu.processImage(nullptr, &worker, image24(), dehazeAction(50), 0, 0, 100);
        if (gpu.isAborted() || OpenCL::Dispatch::completedPiecesForTesting() == before)
            state.SkipWithError("the OpenCL path did not run");
    }
    state.counters["threads"] = gpu.threadCount();
}

const std::vector<unsigned char> &darkPlane()
{
    static const std::vector<unsigned char> plane = [] {
        std::vector<unsigned char> p(size_t(image24().width()) * size_t(image24().height()));
        FilterDehazeEngine::generateDarkestImage(image24(), p.data());
        return p;
    }();
    return plane;
}

void BM_Median(benchmark::State &state)
{
    const std::vector<unsigned char> &dark = darkPlane();
    std::vector<unsigned char> out(dark.size());
    for (auto _ : state) {
        FilterMedianEngine::ctmf(dark.data(), out.data(), image24().width(), image24().height(), int(state.range(0)), 1);
        benchmark::DoNotOptimize(out.data());
    }
}

// Memory above what the process held with the source loaded, for one first run.
void BM_Peak(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterDehazeWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, dehazeAction(50).parameters(), 0, 100);
    });
}

} // namespace

BENCHMARK(BM_DehazeWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DehazeAmountOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DehazeWholeOpenCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Median)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    // pocl computes with as many threads as the CPU path.
    qputenv("POCL_MAX_PTHREAD_COUNT", QByteArray::number(BenchKernels::threads()));
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    // Developer testing mode admits pocl's CPU device; the program comes from the
    // bundle.
    CoSettings::setTesting(true);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()) || !OpenCL::existOpenCL())
        fprintf(stderr, "no resource bundle or no OpenCL device: the OpenCL run is skipped\n");
    // The photo and its dark plane are made before the first benchmark.
    darkPlane();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The bilateral smoothings on the generated 6000 x 4000 photo, at the thread count
// of LV_BENCH_THREADS (default: the controller's): the shiftable bilateral filter
// (noise reduction type 2) at amount 25, the level-interpolating bilateral engine
// on the photo's green plane (values 0..255) with a window of 13, spatial sigma 2
// and range sigma 40 on the controller's thread count, and the bilateral tool's opening run (the grid, type 1, at
// strength 40, with the tool's parameters); and the peak memory of a type 2 run
// above the source. "bench_bilateral --dump FILE" writes the photo as raw BGRA
// bytes for bilateral_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterDenoiseBilateralEngine.h"
#include "FilterDenoiseWorker.h"

#include <vector>

using namespace BenchKernels;

namespace {

const QVariantMap &fastBFRun()
{
    static const QVariantMap run{{QStringLiteral("type"), 2}, {QStringLiteral("amount"), 25}};
    return run;
}

// What the bilateral tool sends on opening.
const QVariantMap &toolOpeningRun()
{
    static const QVariantMap run{{QStringLiteral("index"), 3},        {QStringLiteral("radius"), 40.0f},
                                 {QStringLiteral("amount"), 40.0},     {QStringLiteral("type"), 1},
                                 {QStringLiteral("useopencl"), true}};
    return run;
}

// The photo's green channel as floats.
const std::vector<float> &greenPlane()
{
    static const std::vector<float> plane = [] {
        const QImage &photo = image24();
        std::vector<float> values(size_t(photo.width()) * size_t(photo.height()));
        for (int y = 0; y < photo.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(photo.constScanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                values[size_t(y) * size_t(photo.width()) + size_t(x)] = float(qGreen(row[x]));
        }
        return values;
    }();
    return plane;
}

void BM_ShiftableBF(benchmark::State &state)
{
    FilterDenoiseWorker worker(FilterDenoiseWorker::FastBF);
    timeWorker(state, &worker, ActionProperty(QString(), fastBFRun()));
}

void BM_BilateralEngine(benchmark::State &state)
{
    const QImage &photo = image24();
    const std::vector<float> &src = greenPlane();
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        if (!FilterDenoiseBilateralEngine::doBilateralFilter(src.data(), dst.data(), photo.width(), photo.height(),
                                                             13, 2.0f, 40.0f, controller().threadCount()))
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(dst.data());
    }
}

void BM_ToolOpening(benchmark::State &state)
{
    FilterDenoiseWorker worker(FilterDenoiseWorker::FastLBF);
    timeWorker(state, &worker, ActionProperty(QString(), toolOpeningRun()));
}

// Memory above what the process held with the source loaded, for one type 2 run.
void BM_ShiftableBFPeak(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterDenoiseWorker(FilterDenoiseWorker::FastBF); }, fastBFRun());
}

} // namespace

BENCHMARK(BM_ShiftableBF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BilateralEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ToolOpening)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShiftableBFPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return dumpImage24(argv[2]);
    greenPlane();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The lookup-table and histogram kernels on the 24-megapixel image through the
// filter controller, at the thread count of LV_BENCH_THREADS (default: the
// controller's). "bench_lut --dump FILE" writes the image as raw BGRA bytes for the
// peer tools (lut_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "Histogram.h"
#include "Lut.h"

using namespace BenchKernels;

namespace {

QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// A tone curve on all three colours, as curves and levels give.
const Lut &rgbLut()
{
    static const Lut lut = [] {
        Lut l;
        l.setLight(-20, 35);
        return l;
    }();
    return lut;
}

void BM_LutRgb(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Lut"), {{QStringLiteral("lutRgb"), pointer(&rgbLut())}}));
    state.counters["threads"] = controller().threadCount();
}

void BM_LutY(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("LutY"), {{QStringLiteral("lutYuv"), pointer(&rgbLut())}}));
}

void BM_Vibrance(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Vibrance"), {{QStringLiteral("amount"), 60}}));
    state.counters["megapixels"] = double(src.width()) * src.height() / 1e6;
}

void BM_Histogram(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state) {
        Histogram h;
        runKernel(src, QStringLiteral("Histogram"), {{QStringLiteral("histogram"), pointer(&h)}});
        benchmark::DoNotOptimize(h.count(0));
    }
}

void BM_Memcpy96MB(benchmark::State &state)
{
    memcpyImage(state);
}

BENCHMARK(BM_LutRgb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LutY)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vibrance)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy96MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The threshold, median, emboss and motion blur kernels on the 24-megapixel image
// through the filter controller at the thread count of LV_BENCH_THREADS.
// "bench_threshold --dump FILE" writes the image for the peer tools
// (threshold_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"

using namespace BenchKernels;

namespace {

void kernelBench(benchmark::State &state, const char *kernel, const QVariantMap &keys)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QString::fromLatin1(kernel), keys));
    state.counters["threads"] = controller().threadCount();
    state.counters["megapixels"] = double(src.width()) * src.height() / 1e6;
}

void BM_MedianBlurGray3(benchmark::State &state)
{
    kernelBench(state, "MedianBlurGray3", { { "radius", 3 } });
}
void BM_ThresholdOtsu(benchmark::State &state)
{
    kernelBench(state, "ThresholdOtsu", { { "amount", 128 } });
}
void BM_AdaptiveThresholdGray13(benchmark::State &state)
{
    kernelBench(state, "AdaptiveThresholdGray", { { "radius", 13 }, { "offset", 7 } });
}
void BM_Embossing(benchmark::State &state)
{
    kernelBench(state, "Embossing", { { "amount", 10.0 }, { "bias", 0.0 } });
}
void BM_MotionBlur50(benchmark::State &state)
{
    kernelBench(state, "MotionBlur", { { "amount", 50 }, { "angle", 0 } });
}
// No peer: the whole pixel whose luminance key the quick-select leaves in the middle.
void BM_MedianBlurColour5(benchmark::State &state)
{
    kernelBench(state, "MedianBlur", { { "radius", 5 } });
}

BENCHMARK(BM_MedianBlurGray3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThresholdOtsu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdaptiveThresholdGray13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Embossing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianBlurColour5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

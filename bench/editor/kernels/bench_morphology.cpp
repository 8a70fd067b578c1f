// The morphology, Sobel edge and lens blur kernels on the 24-megapixel image, and
// the smart blur, surface blur and crystallize kernels on a 3-megapixel part of it,
// through the filter controller at the thread count of LV_BENCH_THREADS.
// "bench_morphology --dump FILE" writes the image for the peer tools
// (morphology_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"

#include <cmath>

using namespace BenchKernels;

namespace {

void kernelBench(benchmark::State &state, const QImage &src, const char *kernel, const QVariantMap &keys,
                 bool twoPass = false)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QString::fromLatin1(kernel), keys, twoPass));
    state.counters["threads"] = controller().threadCount();
    state.counters["megapixels"] = double(src.width()) * src.height() / 1e6;
}

const QImage &image3()
{
    static const QImage img = image24().copy(1000, 1000, 2000, 1500);
    return img;
}

void BM_Dilate5(benchmark::State &state)
{
    kernelBench(state, image24(), "Dilate", { { "kernelSize", 5 } });
}
void BM_Dilate11(benchmark::State &state)
{
    kernelBench(state, image24(), "Dilate", { { "kernelSize", 11 } });
}
void BM_Erode5(benchmark::State &state)
{
    kernelBench(state, image24(), "Erode", { { "kernelSize", 5 } });
}
void BM_Erode11(benchmark::State &state)
{
    kernelBench(state, image24(), "Erode", { { "kernelSize", 11 } });
}
// Half the 3 x 3 and half the 5 x 5 maximum.
void BM_DilateFloat4(benchmark::State &state)
{
    kernelBench(state, image24(), "DilateFloat", { { "kernelSize", 4.0 } });
}
void BM_SobelEdge(benchmark::State &state)
{
    kernelBench(state, image24(), "SobelEdge", { { "amount", 50 } });
}
void BM_LensBlur10(benchmark::State &state)
{
    kernelBench(state, image24(), "LensBlur", { { "radius", 10 } });
}

// The smart blur worker's taps for radius 9 (its default preset) and threshold 20.
void BM_SmartBlur9(benchmark::State &state)
{
    static const std::vector<float> taps = [] {
        std::vector<float> t;
        float sum = 0;
        for (int i = -9; i <= 9; ++i) {
            t.push_back(float(std::exp(-double(i * i) / (2.0 * 9.0))));
            sum += t.back();
        }
        for (float &v : t)
            v /= sum;
        return t;
    }();
    kernelBench(state, image3(), "SmartBlur",
        { { "kernel", QVariant::fromValue(static_cast<void *>(const_cast<float *>(taps.data()))) },
            { "kernelSize", int(taps.size()) }, { "threshold", 20 } },
        true);
}
void BM_SurfaceBlur5(benchmark::State &state)
{
    kernelBench(state, image3(), "SurfaceBlur", { { "radius", 5 } });
}
// Cells of 20 pixels with one random seed each, as the crystallize worker makes them.
void BM_Crystallize20(benchmark::State &state)
{
    const int s = 20;
    const QImage &src = image3();
    const int rows = (src.height() + s - 1) / s;
    const int cols = (src.width() + s - 1) / s;
    std::vector<int> seeds;
    QRandomGenerator rng(20);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            seeds.push_back(c * s + int(rng.bounded(s)));
            seeds.push_back(r * s + int(rng.bounded(s)));
        }
    }
    kernelBench(state, src, "Crystallize",
        { { "cellSize", s }, { "rows", rows }, { "cols", cols },
            { "pts", QVariant::fromValue(static_cast<void *>(seeds.data())) } });
}

BENCHMARK(BM_Dilate5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dilate11)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Erode5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Erode11)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DilateFloat4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SobelEdge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlur10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmartBlur9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfaceBlur5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crystallize20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

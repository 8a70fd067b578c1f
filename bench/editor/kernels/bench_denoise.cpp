// The noise-reduction kernels on the 24-megapixel image through the filter
// controller at the thread count of LV_BENCH_THREADS, each run in the order its
// requesting worker runs it, with the peak memory of the run above the source.
// "bench_denoise --dump FILE" writes the image for the peer tool
// (denoise_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "DenoiseRuns.h"

#include "../../ProcessMemory.h"

using namespace BenchKernels;

namespace {

void denoiseBench(benchmark::State &state, const std::function<QImage(const QImage &)> &run)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] { return run(src); });
    state.counters["threads"] = controller().threadCount();
}

// Three channels, space sigma 8, range sigma 0.1, as the noise worker runs it.
void BM_Bilateral(benchmark::State &state)
{
    denoiseBench(state, [](const QImage &src) { return DenoiseRuns::bilateral(controller(), src, 8, 0.1); });
}

void BM_HistogramMedian5(benchmark::State &state)
{
    denoiseBench(state, [](const QImage &src) {
        return DenoiseRuns::rows(controller(), QStringLiteral("HistogramMedian"), src, {{"radius", 5.0}});
    });
}

// One plane (green), weights of deviation 25.5 (a tenth of the range).
void BM_WeightedMedian5(benchmark::State &state)
{
    const QImage &img = image24();
    static std::vector<uchar> plane;
    if (plane.empty()) {
        plane.resize(size_t(img.width()) * img.height());
        for (int y = 0; y < img.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                plane[size_t(y) * img.width() + x] = uchar(qGreen(line[x]));
        }
    }
    static const std::vector<float> weights = DenoiseRuns::weightTable(25.5);
    denoiseBench(state, [&](const QImage &src) {
        const std::vector<uchar> out =
            DenoiseRuns::weightedMedianPlane(controller(), plane, src.width(), src.height(), 5, weights);
        return out.empty() ? QImage() : QImage(1, 1, QImage::Format_Alpha8);
    });
}

void BM_NLM10(benchmark::State &state)
{
    denoiseBench(state, [](const QImage &src) { return DenoiseRuns::nlm(controller(), src, 10); });
}

// Five levels on Y, Cb and Cr with thresholds 10, 20, 20 and softness 80.
void BM_Wavelet(benchmark::State &state)
{
    denoiseBench(state, [](const QImage &src) { return DenoiseRuns::wavelet(controller(), src); });
}

// "Rgb2YCC" then "YCC2Rgb", between planes and a result made by the first run
// and kept, as the peer converts between arrays it made beforehand: the first
// touch of fresh pages is the allocator's cost, not the conversions'. The first
// run pays it and gives the peak memory.
void BM_YCCRoundTrip(benchmark::State &state)
{
    static DenoiseRuns::WaveletPlanes keep;
    denoiseBench(state, [](const QImage &src) {
        DenoiseRuns::WaveletSettings none;
        for (double &t : none.threshold)
            t = 0;
        return DenoiseRuns::wavelet(controller(), src, none, &keep);
    });
}

} // namespace

BENCHMARK(BM_Bilateral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HistogramMedian5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WeightedMedian5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_NLM10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Wavelet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_YCCRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

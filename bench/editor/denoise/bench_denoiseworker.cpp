// The noise-reduction worker on the generated 6000 x 4000 photo, or the top left
// cut of it that LV_BENCH_CUT asks for, made opaque with Gaussian noise of
// deviation 10, at the thread count of LV_BENCH_THREADS (default: the
// controller's): the wavelet method at noise 30, non-local means at sigma 10, the
// bilateral grid at strength 40, the luminance median at amount 10, the weighted
// median at 50, the square median at 5 and the diamond median at 50; and the peak
// memory of a first wavelet run above the source. "bench_denoiseworker --dump
// FILE" writes the noisy photo as raw BGRA bytes for denoiseworker_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterDenoiseWorker.h"

#include <random>

using namespace BenchKernels;

namespace {

const QImage &noisyPhoto()
{
    static const QImage photo = [] {
        const QSize size = cutSize(image24().size());
        QImage image = image24().copy(0, 0, size.width(), size.height()).convertToFormat(QImage::Format_ARGB32);
        std::mt19937 random(10);
        std::normal_distribution<double> noise(0.0, 10.0);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                auto n = [&](int v) { return qBound(0, int(std::lround(v + noise(random))), 255); };
                row[x] = qRgba(n(qRed(row[x])), n(qGreen(row[x])), n(qBlue(row[x])), 255);
            }
        }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return photo;
}

QVariantMap denoiseRun(int type, double amount)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("amount"), amount}};
}

QVariantMap waveletRun(int noise)
{
    return {{QStringLiteral("type"), 9},           {QStringLiteral("lumThreshold"), noise},
            {QStringLiteral("lumSoftness"), 70},   {QStringLiteral("CbThreshold"), noise},
            {QStringLiteral("CrThreshold"), noise}, {QStringLiteral("CbSoftness"), 90},
            {QStringLiteral("CrSoftness"), 90}};
}

void timeDenoise(benchmark::State &state, const QVariantMap &parameters)
{
    FilterDenoiseWorker worker;
    for (auto _ : state) {
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, noisyPhoto(), ActionProperty(QString(), parameters), 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_Wavelet(benchmark::State &state) { timeDenoise(state, waveletRun(30)); }
void BM_NonLocalMeans(benchmark::State &state) { timeDenoise(state, denoiseRun(0, 10)); }
void BM_BilateralGrid(benchmark::State &state) { timeDenoise(state, denoiseRun(1, 40)); }
void BM_LuminanceMedian(benchmark::State &state) { timeDenoise(state, denoiseRun(4, 10)); }
void BM_WeightedMedian(benchmark::State &state) { timeDenoise(state, denoiseRun(5, 50)); }
void BM_SquareMedian(benchmark::State &state) { timeDenoise(state, denoiseRun(6, 5)); }
void BM_DiamondMedian(benchmark::State &state) { timeDenoise(state, denoiseRun(7, 50)); }

// Memory above what the process held with the source loaded, for one first run.
void BM_WaveletPeak(benchmark::State &state)
{
    const QImage &src = noisyPhoto();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterDenoiseWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, waveletRun(30), 0, 100);
    });
}

} // namespace

BENCHMARK(BM_Wavelet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NonLocalMeans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BilateralGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LuminanceMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeightedMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquareMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiamondMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveletPeak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return dumpImage(noisyPhoto(), argv[2]);
    noisyPhoto();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The perspective, lens-correction, chromatic-aberration and tiny-planet workers:
// the perspective tilt of -50 and a blue-yellow fringe correction on the generated
// 6000 x 4000 photo (beside OpenCV in lenscorrection_opencv.sh); on a 2560 x 1440
// preview copy the whole lens-correction chain, a change of its background alone
// (the geometric result from the cache), the tiny planet, and the peak memory of
// the lens model at a horizontal tilt of 100. "--dump FILE" writes the photo for
// the peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"

#include "CoBrush.h"
#include "FilterChromaticAberrationWorker.h"
#include "FilterImagePool.h"
#include "FilterLensCorrectionWorker.h"
#include "FilterPerspectiveWorker.h"
#include "FilterTinyPlanetWorker.h"

#include <QApplication>

namespace {

const QImage &preview1440()
{
    static const QImage img = BenchKernels::image24().copy(1720, 1280, 2560, 1440);
    return img;
}

QImage runOn(FilterWorker &worker, const QImage &image, const QVariantMap &parameters)
{
    worker.setController(&BenchKernels::controller());
    return worker.processImage(image, parameters, 0, 100);
}

QVariantMap lensChain(const QString &fill)
{
    return {{QStringLiteral("size"), 0.0},
            {QStringLiteral("distortion"), -40.0},
            {QStringLiteral("perspectiveX"), 0.0},
            {QStringLiteral("perspectiveY"), 0.2},
            {QStringLiteral("angle"), 2.0},
            {QStringLiteral("crop"), false},
            {QStringLiteral("keepOriginalSize"), false},
            {QStringLiteral("backgroundBrush"), fill}};
}

void BM_Perspective24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    FilterPerspectiveWorker worker;
    const QVariantMap parameters{{QStringLiteral("perspectiveX"), -0.5}};
    QSize size;
    for (auto _ : state) {
        const QImage out = runOn(worker, photo, parameters);
        size = out.size();
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["out_width"] = size.width();
    state.counters["out_height"] = size.height();
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_Perspective24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlueYellow24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    FilterChromaticAberrationWorker worker;
    const QVariantMap parameters{{QStringLiteral("blueyellow"), 40.0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(worker, photo, parameters).constBits());
}
BENCHMARK(BM_BlueYellow24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LensChain1440(benchmark::State &state)
{
    const QImage &copy = preview1440();
    FilterLensCorrectionWorker worker;
    const QVariantMap parameters = lensChain(CoBrush(Qt::white, QString(), 255).save());
    for (auto _ : state) {
        worker.reset(QVariant());
        benchmark::DoNotOptimize(runOn(worker, copy, parameters).constBits());
    }
}
BENCHMARK(BM_LensChain1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LensBackground1440(benchmark::State &state)
{
    FilterLensCorrectionWorker worker;
    const QString fills[2] = {CoBrush(Qt::white, QString(), 255).save(), CoBrush(Qt::darkBlue, QString(), 255).save()};
    const QImage &copy = preview1440();
    runOn(worker, copy, lensChain(fills[0]));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(worker, copy, lensChain(fills[++i % 2])).constBits());
}
BENCHMARK(BM_LensBackground1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TinyPlanet1440(benchmark::State &state)
{
    const QImage &copy = preview1440();
    FilterTinyPlanetWorker worker;
    const QVariantMap parameters{{QStringLiteral("zoom"), 0.2},  {QStringLiteral("blend"), 0.2},
                                 {QStringLiteral("angle"), 0.0}, {QStringLiteral("twist"), 0.0},
                                 {QStringLiteral("mirror"), false}, {QStringLiteral("flip"), false}};
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(worker, copy, parameters).constBits());
}
BENCHMARK(BM_TinyPlanet1440)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lens model at a horizontal tilt of 100 spreads the preview over six times its
// area; the counter out_mb gives the result's size. The free buffers of the result
// pool count as the run's: a rerun takes its result from them instead of raising
// the peak, and they are memory the process holds while it runs.
void BM_PeakLensTilt1440(benchmark::State &state)
{
    const QImage &copy = preview1440();
    QVariantMap parameters = lensChain(CoBrush(Qt::white, QString(), 0).save());
    parameters.insert(QStringLiteral("distortion"), 0.0);
    parameters.insert(QStringLiteral("perspectiveX"), 1.0);
    parameters.insert(QStringLiteral("perspectiveY"), 0.0);
    parameters.insert(QStringLiteral("angle"), 0.0);
    double outMb = 0;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:") - FilterImagePool::shared().freeBytes() / 1024;
        state.ResumeTiming();
        FilterLensCorrectionWorker worker;
        const QImage out = runOn(worker, copy, parameters);
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0 || out.isNull())
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        outMb = double(out.sizeInBytes()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_mb_above_source"] = peakMb;
    state.counters["image_mb"] = double(copy.sizeInBytes()) / (1024.0 * 1024.0);
    state.counters["out_mb"] = outMb;
}
BENCHMARK(BM_PeakLensTilt1440)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

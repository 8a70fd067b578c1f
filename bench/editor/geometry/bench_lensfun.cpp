// The lens-profile correction with a profile of the bundled lens database (a
// Pentax K-5 with the smc Pentax-DA 16-45mm f/4 ED AL at 16 mm, f/5.6):
// vignetting plus distortion on the generated 6000 x 4000 photo (beside
// ImageMagick's Barrel distortion with the same coefficients in
// lensfun_magick.sh), a switch toggled on a 2560 x 1440 preview copy (the run the
// panel makes), and the peak memory of a full run. "--first-load" prints the
// milliseconds of the first load of the bundled database (it runs once per
// process); "--dump FILE" writes the photo for the peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"

#include "CoResource.h"
#include "FilterLensfunEngine.h"
#include "FilterLensfunWorker.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QImage &lensPreview1440()
{
    static const QImage img = BenchKernels::image24().copy(1720, 1280, 2560, 1440);
    return img;
}

QVariantMap lensProfile(bool vignetting, bool distortion)
{
    return {{QStringLiteral("lensinfo"), QVariantMap{{QStringLiteral("make"), QStringLiteral("Pentax")},
                                                     {QStringLiteral("model"), QStringLiteral("Pentax K-5")},
                                                     {QStringLiteral("lensmodel"),
                                                      QStringLiteral("smc Pentax-DA 16-45mm f/4 ED AL")},
                                                     {QStringLiteral("focallength"), 16.0},
                                                     {QStringLiteral("aperture"), 5.6},
                                                     {QStringLiteral("distance"), 1.0}}},
            {QStringLiteral("vignetting"), vignetting},
            {QStringLiteral("chromatic"), false},
            {QStringLiteral("distortion"), distortion},
            {QStringLiteral("scale"), false}};
}

QImage lensRunOn(FilterWorker &worker, const QImage &image, const QVariantMap &parameters)
{
    worker.setController(&BenchKernels::controller());
    return worker.processImage(image, parameters, 0, 100);
}

void BM_LensfunVignettingDistortion24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    FilterLensfunWorker worker;
    const QVariantMap parameters = lensProfile(true, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(lensRunOn(worker, photo, parameters).constBits());
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_LensfunVignettingDistortion24)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel's preview after a switch: vignetting toggled on the reduced copy, the
// distortion kept on.
void BM_LensfunToggle1440(benchmark::State &state)
{
    const QImage &copy = lensPreview1440();
    FilterLensfunWorker worker;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lensRunOn(worker, copy, lensProfile(++i % 2 == 0, true)).constBits());
}
BENCHMARK(BM_LensfunToggle1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakLensfun24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    ProcessMemory::peakAboveSource(state, photo, [&] {
        FilterLensfunWorker worker;
        return lensRunOn(worker, photo, lensProfile(true, true));
    });
}
BENCHMARK(BM_PeakLensfun24)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_lensfun: no resource bundle at %s\n", qPrintable(CoResource::defaultBundlePath()));
        return 1;
    }
    if (argc == 2 && qstrcmp(argv[1], "--first-load") == 0) {
        QElapsedTimer timer;
        timer.start();
        FilterLensfunEngine::getDatabases();
        const qint64 ns = timer.nsecsElapsed();
        const int makers = FilterLensfunEngine::getCameraMakers().size();
        std::printf("%.1f %d\n", double(ns) / 1e6, makers);
        return makers > 0 ? 0 : 1;
    }
    // The database is loaded before the timed runs, as the panel loads it first.
    if (FilterLensfunEngine::getLensInfo(QStringLiteral("smc Pentax-DA 16-45mm f/4 ED AL")).isEmpty()) {
        std::fprintf(stderr, "bench_lensfun: the bundled database has no smc Pentax-DA 16-45mm f/4 ED AL\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

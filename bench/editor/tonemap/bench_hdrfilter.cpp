// The HDR filter on the generated 6000 x 4000 photo (opaque), on the controller's
// filter threads (LV_BENCH_THREADS), with the panel's first action ("type" 1,
// amount 50, radius 100, vibrance 50, skin tones protected):
// - BM_HdrFilterFirstRun: the whole first run, the stage cache emptied before each;
// - BM_HdrFilterVibranceStage: the Drago vibrance stage alone on the look's result
//   (the tone-mapping worker's cache emptied before each run);
// - BM_HdrFilterBrightnessChange: a change of the brightness alone (every other
//   stage from the cache);
// - BM_HdrFilterVibranceChange: a change of the vibrance alone (the look from the
//   cache, the pure Drago result from the tone-mapping worker's);
// - BM_HdrFilterPeak: the peak memory above the photo of one first run.
// "bench_hdrfilter --dump FOLDER" writes the photo as photo.bgra and the look's
// result as look.ppm for hdrfilter_peers.sh, and prints the width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterHDRWorker.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

const QImage &hdrBenchPhoto()
{
    return TonemapBenchPhoto::photo();
}

QVariantMap hdrBenchAction(int vibrance = 50, int brightness = 0)
{
    return {{QStringLiteral("type"), 1},          {QStringLiteral("amount"), 50},
            {QStringLiteral("radius"), 100},      {QStringLiteral("vibrance"), vibrance},
            {QStringLiteral("brightness"), brightness}, {QStringLiteral("skintones"), true}};
}

QVariantMap hdrBenchVibrance()
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("drago"));
    p.insert(QStringLiteral("amount"), 50);
    p.insert(QStringLiteral("skintones"), true);
    return p;
}

QImage hdrBenchRun(FilterWorker &worker, const QImage &image, const QVariantMap &parameters)
{
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, image, ActionProperty(QStringLiteral("hdr"), parameters),
                                            0, 0, 100);
    return runner.result;
}

// The look's result, which the vibrance stage works on.
const QImage &hdrBenchLook()
{
    static const QImage look = [] {
        FilterHDRWorker worker;
        return hdrBenchRun(worker, hdrBenchPhoto(), hdrBenchAction(0));
    }();
    return look;
}

void BM_HdrFilterFirstRun(benchmark::State &state)
{
    hdrBenchPhoto();
    FilterHDRWorker worker;
    for (auto _ : state) {
        worker.reset(QVariant());
        const QImage out = hdrBenchRun(worker, hdrBenchPhoto(), hdrBenchAction());
        if (out.isNull() || worker.lastStages() != QStringList{QStringLiteral("hdr"), QStringLiteral("vibrance")})
            state.SkipWithError("not a whole first run");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_HdrFilterFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrFilterVibranceStage(benchmark::State &state)
{
    const QImage &look = hdrBenchLook();
    FilterTonemapWorker worker;
    for (auto _ : state) {
        worker.reset(QVariant());
        const QImage out = hdrBenchRun(worker, look, hdrBenchVibrance());
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_HdrFilterVibranceStage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Alternates between two values of one key on a warm cache; the run must compute
// exactly the stage named.
void hdrBenchChange(benchmark::State &state, const char *stage, const QVariantMap &a, const QVariantMap &b)
{
    FilterHDRWorker worker;
    hdrBenchRun(worker, hdrBenchPhoto(), a);
    bool first = false;
    for (auto _ : state) {
        first = !first;
        const QImage out = hdrBenchRun(worker, hdrBenchPhoto(), first ? b : a);
        if (out.isNull() || worker.lastStages() != QStringList{QString::fromLatin1(stage)})
            state.SkipWithError("not a change of one stage");
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_HdrFilterBrightnessChange(benchmark::State &state)
{
    hdrBenchChange(state, "brightness", hdrBenchAction(50, 20), hdrBenchAction(50, 21));
}
BENCHMARK(BM_HdrFilterBrightnessChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrFilterVibranceChange(benchmark::State &state)
{
    hdrBenchChange(state, "vibrance", hdrBenchAction(50), hdrBenchAction(51));
}
BENCHMARK(BM_HdrFilterVibranceChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrFilterPeak(benchmark::State &state)
{
    const QImage &photo = hdrBenchPhoto();
    ProcessMemory::peakAboveSource(state, photo, [] {
        FilterHDRWorker worker;
        worker.setController(&BenchKernels::controller());
        return worker.processImage(hdrBenchPhoto(), hdrBenchAction(), 0, 100);
    });
    // Four stage images and the look's byte plane (0.1 MB for page rounding and
    // the bands' parameter maps).
    const double mb = 1024.0 * 1024.0;
    state.counters["bound_mb"] =
        4.0 * double(photo.sizeInBytes()) / mb + double(photo.width()) * photo.height() / mb + 0.1;
}
BENCHMARK(BM_HdrFilterPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int hdrBenchDump(const QString &folder)
{
    const QImage &photo = hdrBenchPhoto();
    const QImage &look = hdrBenchLook();
    if (look.isNull() || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.bgra"), TonemapBenchPhoto::raw(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/look.ppm"), TonemapBenchPhoto::ppm(look)))
        return 1;
    std::printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return TonemapBenchPhoto::benchMain(argc, argv, hdrBenchDump);
}

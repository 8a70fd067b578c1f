// The paint bucket on the generated 6000 x 4000 photo, its kernels on all filter
// threads: a contiguous fill at tolerance 50 from the centre (the first with the
// L*a*b* table, then a second one on the kept table), the whole-image cut, packing
// and unpacking the fill mask, rendering a colour fill through it, and one stroke
// step of the engine. BM_FloodFillFirst also reports the peak memory of a fill.
// paintbucket_opencv.sh times OpenCV and numpy doing the same work beside it.
#include "LvBench.h"
#include "BenchKernels.h"
#include "ProcessMemory.h"

#include "BrushPaintBucketEngine.h"
#include "CoBrush.h"
#include "FilterBucketWorker.h"
#include "FilterCutoutFloodfillWorker.h"

#include <memory>

namespace {

const QPoint kBucketSeed(3000, 2000);
constexpr int kBucketTolerance = 50;

QImage bucketFullMask()
{
    QImage mask(BenchKernels::image24().size(), QImage::Format_Alpha8);
    mask.fill(255);
    return mask;
}

// Only the contiguous flag differs between the benchmarks. The reference colour is read from the
// photo at the seed itself, so colour and point agree. Each call builds a new 24 MB mask, which is
// why callers make the map once, before their timed loop.
QVariantMap bucketFillParameters(bool contiguous)
{
    const QImage &photo = BenchKernels::image24();
    return {{QStringLiteral("type"), 1},
            {QStringLiteral("tolerance"), kBucketTolerance},
            {QStringLiteral("contiguous"), contiguous},
            {QStringLiteral("feathering"), 0},
            {QStringLiteral("mask"), bucketFullMask()},
            {QStringLiteral("color"), uint(photo.pixel(kBucketSeed))},
            {QStringLiteral("point"), kBucketSeed}};
}

// The fill's mask: 0 inside the region around the seed.
const QImage &bucketFilledMask()
{
    // One contiguous fill, run on the first call and kept until the process ends. The pack, unpack
    // and render benchmarks fetch it before their loops, so this fill is not in their times.
    static const QImage mask = [] {
        FilterCutoutFloodfillWorker worker;
        worker.setController(&BenchKernels::controller());
        return worker.processImage(BenchKernels::image24(), bucketFillParameters(true), 0, 100);
    }();
    return mask;
}

void BM_FloodFillFirst(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap parameters = bucketFillParameters(true);
    FilterCutoutFloodfillWorker worker;
    worker.setController(&BenchKernels::controller());
    ProcessMemory::peakAboveSource(state, photo, [&] {
        // Resetting the worker before each fill makes every pass a first one; BM_FloodFillSecond
        // leaves the reset out to fill on the kept table.
        worker.reset(QVariant());
        return worker.processImage(photo, parameters, 0, 100);
    });
    state.counters["threads"] = BenchKernels::controller().threadCount();
    // Evaluated after the measurement, so building the shared mask here adds nothing to the
    // measured fills. Each comparison adds 1 for a zero byte, which marks a filled pixel; the sum
    // is returned as a double because counters hold doubles.
    state.counters["filled"] = [] {
        const QImage &m = bucketFilledMask();
        qint64 n = 0;
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                n += m.constScanLine(y)[x] == 0;
        return double(n);
    }();
}

void BM_FloodFillSecond(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap parameters = bucketFillParameters(true);
    FilterCutoutFloodfillWorker worker;
    worker.setController(&BenchKernels::controller());
    // An untimed fill leaves the table in the worker, so the first timed pass finds it just as the
    // later ones do.
    worker.processImage(photo, parameters, 0, 100);
    for (auto _ : state) {
        const QImage mask = worker.processImage(photo, parameters, 0, 100);
        benchmark::DoNotOptimize(mask.constBits());
    }
}

void BM_WholeImageCut(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap parameters = bucketFillParameters(false);
    FilterCutoutFloodfillWorker worker;
    worker.setController(&BenchKernels::controller());
    for (auto _ : state) {
        // With the reset, each pass starts as BM_FloodFillFirst does, so its time compares with
        // that one and not with the second fill.
        worker.reset(QVariant());
        const QImage mask = worker.processImage(photo, parameters, 0, 100);
        benchmark::DoNotOptimize(mask.constBits());
    }
}

void BM_PackMask(benchmark::State &state)
{
    const QImage &mask = bucketFilledMask();
    FilterBucketWorker worker;
    worker.setController(&BenchKernels::controller());
    for (auto _ : state) {
        const QImage packed = worker.processImage(mask, {{QStringLiteral("func"), QStringLiteral("maskCompress")}}, 0, 100);
        benchmark::DoNotOptimize(packed.constBits());
    }
}

void BM_UnpackMask(benchmark::State &state)
{
    const QImage &mask = bucketFilledMask();
    FilterBucketWorker worker;
    worker.setController(&BenchKernels::controller());
    // Packed once before the loop, so only the restoring is timed. The restore call is given the
    // full mask's size beside the packed image.
    const QImage packed = worker.processImage(mask, {{QStringLiteral("func"), QStringLiteral("maskCompress")}}, 0, 100);
    for (auto _ : state) {
        const QImage back = worker.processImage(
            packed, {{QStringLiteral("func"), QStringLiteral("maskRestore")}, {QStringLiteral("size"), mask.size()}}, 0,
            100);
        benchmark::DoNotOptimize(back.constBits());
    }
}

// A colour fill at 60 % through the filled mask over the whole photo, no soft edge.
void BM_RenderColourFill(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    // The worker writes through a bare pointer to this copy, so it must stay alive and in place
    // while the parameters are in use. Drawing on a copy also keeps the shared photo unchanged for
    // the other benchmarks.
    QImage result = photo.copy();
    FilterBucketWorker worker;
    worker.setController(&BenchKernels::controller());
    // The opacity of 153 is 60 % of 255. The void pointer in the map carries no ownership of the
    // result image.
    const QVariantMap parameters{{QStringLiteral("func"), QStringLiteral("update")},
                                 {QStringLiteral("brush"), CoBrush(QColor(220, 40, 30), QString(), 153).save()},
                                 {QStringLiteral("mask"), bucketFilledMask()},
                                 {QStringLiteral("blurMask"), false},
                                 {QStringLiteral("resultImage"), QVariant::fromValue(static_cast<void *>(&result))}};
    for (auto _ : state) {
        // The return value is dropped because the rendered pixels are read from result.
        worker.processImage(photo, parameters, 0, 100);
        benchmark::DoNotOptimize(result.constBits());
    }
}

// One stroke step of 40 pixels with the default radius and soft edge.
void BM_StrokeStep(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    QImage result = photo.copy();
    // Declared after result, so the engine is destroyed first and the images given to init()
    // outlive it.
    BrushPaintBucketEngine engine;
    engine.setController(&BenchKernels::controller());
    engine.init(&photo, &result);
    engine.setMode(BrushPaintBucketEngine::BucketAdd);
    // The stroke is opened once, before timing, so the loop measures moves alone.
    engine.pressed(QPoint(1000, 1000));
    int x = 1000;
    for (auto _ : state) {
        // x goes from 1000 to 5000 in steps of 40, then jumps back to 1000, one long move in every
        // 101. y drops one pixel per step: x = 1040 gives 1000 + 26 = 1026 and x = 5000 gives
        // 1125, so the path stays well inside the photo.
        x = x >= 5000 ? 1000 : x + 40;
        engine.moved(QPoint(x, 1000 + (x / 40) % 200));
    }
    // The controller is shared with the other benchmarks and outlives this engine, so the engine
    // is detached from it before being destroyed.
    engine.setController(nullptr);
}

} // namespace

// A fixed count of four avoids the library's trial runs, which would repeat these slow fills to
// choose a count. Wall time is reported because the main thread's CPU time leaves out the work of
// the filter threads.
BENCHMARK(BM_FloodFillFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_FloodFillSecond)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeImageCut)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderColourFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

// The tone-mapping worker on the tone-mapping benchmarks' photo (TonemapBenchPhoto:
// the generated 6000 x 4000 photo made opaque, so that the peers, which know no
// alpha, read the same colours, or the cut of it that LV_BENCH_CUT asks for), on
// the controller's filter threads (LV_BENCH_THREADS):
// - BM_TonemapWorker_<id>: every built operator at its table defaults, amount
//   100, the cache emptied before each run, so the operator runs every time;
// - BM_TonemapAmountOnHit: a change of the amount alone (the pure result cached);
// - BM_TonemapAmountBlend: the "TonemapAmount" blend of the photo and a result;
// - BM_TonemapWorkerPeak: the peak memory above the photo of one "drago" run.
// "bench_tonemapworker --dump FOLDER" writes the photo as photo.ppm, the photo
// and the pure "drago" result as photo.bgra and result.bgra for
// tonemapworker_pfstmo.sh, and prints the width, height and built operator ids.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "Lut3D.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *const kWorkerBenchIds[] = {
    "reinhard05", "reinhard02", "drago",       "ashikhmin", "pattanaik00", "mai",
    "durand",     "fattal02",   "ferradans11", "mantiuk06", "laplacian",
};

const QImage &workerBenchPhoto()
{
    return TonemapBenchPhoto::photo();
}

QVariantMap workerBenchParameters(const QString &type, int amount)
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert(QStringLiteral("amount"), amount);
    if (type == QLatin1String("laplacian"))
        p.insert(QStringLiteral("iteration"), 40);
    return p;
}

QImage workerBenchRun(FilterTonemapWorker &worker, const QVariantMap &parameters)
{
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, workerBenchPhoto(),
                                            ActionProperty(QStringLiteral("tonemap"), parameters), 0, 0, 100);
    return runner.result;
}

void BM_TonemapWorker(benchmark::State &state, const QString &type)
{
    workerBenchPhoto();
    FilterTonemapWorker worker;
    const QVariantMap p = workerBenchParameters(type, 100);
    for (auto _ : state) {
        worker.reset(QVariant());
        const QImage out = workerBenchRun(worker, p);
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_TonemapAmountOnHit(benchmark::State &state)
{
    FilterTonemapWorker worker;
    workerBenchRun(worker, workerBenchParameters(QStringLiteral("drago"), 100));
    int amount = 30;
    for (auto _ : state) {
        amount = amount == 30 ? 31 : 30;
        const QImage out = workerBenchRun(worker, workerBenchParameters(QStringLiteral("drago"), amount));
        if (out.isNull() || worker.lastStages() != QStringList{QStringLiteral("amount")})
            state.SkipWithError("not a cache hit");
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_TonemapAmountOnHit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blend kernel alone, as cv2.addWeighted is measured: the two images given,
// the blend written into the second.
class AmountBlendWorker : public FilterWorker
{
public:
    QImage *result = nullptr;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("TonemapAmount");
        req.setImages(image, *result);
        runThreadWorkerY(&req, {{QStringLiteral("amount"), 30}}, true, progressStart, progressEnd);
        return *result;
    }
};

void BM_TonemapAmountBlend(benchmark::State &state)
{
    QImage result = workerBenchPhoto().copy();
    for (auto _ : state) {
        AmountBlendWorker blend;
        blend.result = &result;
        BenchKernels::Runner runner(&blend);
        BenchKernels::controller().processImage(nullptr, &runner, workerBenchPhoto(),
                                                ActionProperty(QStringLiteral("tonemap"), {}), 0, 0, 100);
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_TonemapAmountBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TonemapWorkerPeak(benchmark::State &state)
{
    const QImage &photo = workerBenchPhoto();
    ProcessMemory::peakAboveSource(state, photo, [] {
        FilterTonemapWorker worker;
        worker.setController(&BenchKernels::controller());
        return worker.processImage(workerBenchPhoto(), workerBenchParameters(QStringLiteral("drago"), 100), 0, 100);
    });
    // The result, the identity and the mapped Hald image with the operator's
    // float planes of the Hald image's size (four planes and a level plane), and
    // the table.
    const double mb = 1024.0 * 1024.0;
    const double hald = 512.0 * 512.0 * 4.0 / mb;
    state.counters["bound_mb"] = double(photo.sizeInBytes()) / mb + 2.0 * hald + 5.0 * hald
                                 + double(Lut3D::kAllocated) * sizeof(float) / mb;
    // The statistics pass's gray plane of the photo's size, which "drago" needs.
    state.counters["stats_plane_mb"] = double(photo.width()) * photo.height() * sizeof(float) / mb;
}
BENCHMARK(BM_TonemapWorkerPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int workerBenchDump(const QString &folder)
{
    const QImage &photo = workerBenchPhoto();
    FilterTonemapWorker worker;
    const QImage pure = workerBenchRun(worker, workerBenchParameters(QStringLiteral("drago"), 100));
    if (pure.isNull() || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.ppm"), TonemapBenchPhoto::ppm(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.bgra"), TonemapBenchPhoto::raw(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/result.bgra"), TonemapBenchPhoto::raw(pure)))
        return 1;
    QStringList built;
    for (const char *id : kWorkerBenchIds) {
        if (FilterTonemappingEngine::findOperator(QString::fromLatin1(id)))
            built << QString::fromLatin1(id);
    }
    std::printf("%d %d %s\n", photo.width(), photo.height(), qPrintable(built.join(QLatin1Char(','))));
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return workerBenchDump(QString::fromLocal8Bit(argv[2]));
    // One entry per operator built into the engine's table.
    for (const char *id : kWorkerBenchIds) {
        const QString type = QString::fromLatin1(id);
        if (!FilterTonemappingEngine::findOperator(type))
            continue;
        benchmark::RegisterBenchmark((std::string("BM_TonemapWorker_") + id).c_str(),
                                     [type](benchmark::State &state) { BM_TonemapWorker(state, type); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

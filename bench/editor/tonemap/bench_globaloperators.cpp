// The global tone-mapping operators without a peer in Debian, and what the peer
// script needs, on the tone-mapping benchmarks' photo (TonemapBenchPhoto: the
// generated 6000 x 4000 photo, opaque, or the cut of it that LV_BENCH_CUT asks
// for), on the controller's filter threads (LV_BENCH_THREADS):
// - BM_GlobalAshikhminSimple and BM_GlobalAshikhminFull: "ashikhmin" through the tone-mapping
//   worker at its table defaults (simple, or the local adaptation), amount 100,
//   the cache emptied before each run;
// - BM_GlobalLutPass: the "Lut3D" pass alone (a 3-D table applied to the photo),
//   which every global operator's run ends with.
// The other operators' runs are those of bench_tonemapworker. "bench_globaloperators
// --dump FOLDER" writes the photo as photo.ppm and each global operator's result
// at its table defaults as <id>.ppm for globaloperators_peers.sh, and prints the
// width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "ImageUtil.h"
#include "Lut3D.h"
#include "TonemapBenchPhoto.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

const QImage &globalBenchPhoto()
{
    return TonemapBenchPhoto::photo();
}

QVariantMap globalBenchParameters(const QString &type)
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert(QStringLiteral("amount"), 100);
    return p;
}

QImage globalBenchRun(FilterWorker &worker, const QVariantMap &parameters)
{
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, globalBenchPhoto(),
                                            ActionProperty(QStringLiteral("tonemap"), parameters), 0, 0, 100);
    return runner.result;
}

void globalBenchAshikhmin(benchmark::State &state, bool simple)
{
    globalBenchPhoto();
    FilterTonemapWorker worker;
    QVariantMap p = globalBenchParameters(QStringLiteral("ashikhmin"));
    p.insert(QStringLiteral("simple"), simple);
    for (auto _ : state) {
        worker.reset(QVariant());
        const QImage out = globalBenchRun(worker, p);
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_GlobalAshikhminSimple(benchmark::State &state)
{
    globalBenchAshikhmin(state, true);
}
BENCHMARK(BM_GlobalAshikhminSimple)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlobalAshikhminFull(benchmark::State &state)
{
    globalBenchAshikhmin(state, false);
}
BENCHMARK(BM_GlobalAshikhminFull)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 3-D table applied to the photo, as the worker's "lut3d" stage runs it.
class GlobalLutPass : public FilterWorker
{
public:
    const Lut3D *table = nullptr;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        // Allocated as the worker allocates its result.
        QImage out = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Lut3D");
        req.setImages(image, out);
        runThreadWorkerY(&req, {{QStringLiteral("lut"), bandAddress(table)}}, true, progressStart, progressEnd);
        return out;
    }
};

void BM_GlobalLutPass(benchmark::State &state)
{
    auto table = std::make_unique<Lut3D>();
    table->loadFromHaldimage(Lut3D::generateHaldImage());
    GlobalLutPass pass;
    pass.table = table.get();
    for (auto _ : state) {
        const QImage out = globalBenchRun(pass, {});
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_GlobalLutPass)->Unit(benchmark::kMillisecond)->UseRealTime();

int globalBenchDump(const QString &folder)
{
    const QImage &photo = globalBenchPhoto();
    if (!TonemapBenchPhoto::write(folder + QStringLiteral("/photo.ppm"), TonemapBenchPhoto::ppm(photo)))
        return 1;
    for (const char *id : {"reinhard05", "reinhard02", "pattanaik00", "mai", "ashikhmin"}) {
        FilterTonemapWorker worker;
        const QImage out = globalBenchRun(worker, globalBenchParameters(QString::fromLatin1(id)));
        if (out.isNull()
            || !TonemapBenchPhoto::write(folder + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".ppm"),
                                         TonemapBenchPhoto::ppm(out)))
            return 1;
    }
    std::printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return TonemapBenchPhoto::benchMain(argc, argv, globalBenchDump);
}

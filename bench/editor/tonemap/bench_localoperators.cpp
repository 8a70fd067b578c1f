// The local tone-mapping operators on the tone-mapping benchmarks' photo
// (TonemapBenchPhoto: the generated 6000 x 4000 photo, opaque, or the cut of it
// that LV_BENCH_CUT asks for), on the controller's filter threads
// (LV_BENCH_THREADS):
// - BM_LocalDurand and BM_LocalFattal: "durand" and "fattal02" through the
//   tone-mapping worker at their table defaults, amount 100, the cache emptied
//   before each run;
// - BM_LocalFattalSolve: the Poisson solve alone on a plane of the photo's size,
//   the operator's largest stage;
// - BM_LocalFattalPeak: the peak memory above the photo of one "fattal02" run,
//   beside the bound of fourteen float planes of the photo.
// "bench_localoperators --dump FOLDER" writes the photo as photo.ppm and each
// operator's result as <id>.ppm for localoperators_peers.sh, and prints the
// width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <cstdio>
#include <random>

namespace {

QVariantMap localBenchParameters(const QString &type)
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert(QStringLiteral("amount"), 100);
    return p;
}

QImage localBenchRun(FilterWorker &worker, const QVariantMap &parameters)
{
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, TonemapBenchPhoto::photo(),
                                            ActionProperty(QStringLiteral("tonemap"), parameters), 0, 0, 100);
    return runner.result;
}

void localBenchOperator(benchmark::State &state, const char *id)
{
    TonemapBenchPhoto::photo();
    FilterTonemapWorker worker;
    const QVariantMap p = localBenchParameters(QString::fromLatin1(id));
    for (auto _ : state) {
        worker.reset(QVariant());
        const QImage out = localBenchRun(worker, p);
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_LocalDurand(benchmark::State &state)
{
    localBenchOperator(state, "durand");
}
BENCHMARK(BM_LocalDurand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalFattal(benchmark::State &state)
{
    localBenchOperator(state, "fattal02");
}
BENCHMARK(BM_LocalFattal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The solve of a divergence of the photo's size, as the operator calls it.
class LocalSolve : public FilterWorker
{
public:
    Array2D<float> *divergence = nullptr;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        FilterTonemappingEngine engine(this);
        Array2D<float> U(divergence->getCols(), divergence->getRows());
        Array2D<float> B(divergence->getCols(), divergence->getRows());
        engine.solvePdeFft(*divergence, U, B);
        benchmark::DoNotOptimize(U.data());
        return image;
    }
};

void BM_LocalFattalSolve(benchmark::State &state)
{
    const QImage &photo = TonemapBenchPhoto::photo();
    Array2D<float> divergence(photo.width(), photo.height());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-0.05f, 0.05f);
    for (qint64 i = 0; i < divergence.size(); ++i)
        divergence(i) = d(rng);
    LocalSolve solve;
    solve.divergence = &divergence;
    for (auto _ : state)
        benchmark::DoNotOptimize(localBenchRun(solve, {}).constBits());
}
BENCHMARK(BM_LocalFattalSolve)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalFattalPeak(benchmark::State &state)
{
    const QImage &photo = TonemapBenchPhoto::photo();
    ProcessMemory::peakAboveSource(state, photo, [] {
        FilterTonemapWorker worker;
        worker.setController(&BenchKernels::controller());
        return worker.processImage(TonemapBenchPhoto::photo(), localBenchParameters(QStringLiteral("fattal02")), 0,
                                   100);
    });
    state.counters["bound_mb"] = 14.0 * double(photo.width()) * photo.height() * sizeof(float) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LocalFattalPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int localBenchDump(const QString &folder)
{
    const QImage &photo = TonemapBenchPhoto::photo();
    if (!TonemapBenchPhoto::write(folder + QStringLiteral("/photo.ppm"), TonemapBenchPhoto::ppm(photo)))
        return 1;
    for (const char *id : {"durand", "fattal02"}) {
        FilterTonemapWorker worker;
        const QImage out = localBenchRun(worker, localBenchParameters(QString::fromLatin1(id)));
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
    return TonemapBenchPhoto::benchMain(argc, argv, localBenchDump);
}

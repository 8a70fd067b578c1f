// The contrast operators reached by their ids, on the controller's filter
// threads (LV_BENCH_THREADS), at their table defaults, amount 100:
// - BM_ContrastMantiuk: "mantiuk06" on the tone-mapping benchmarks' photo
//   (TonemapBenchPhoto: the generated 6000 x 4000 photo, opaque, or the cut of it
//   that LV_BENCH_CUT asks for), with the solver's iterations as a counter;
// - BM_ContrastFerradans: "ferradans11" on the top left cut of that photo at half
//   its width and height, at most 2000 x 1500, with the sweeps as a counter;
// - BM_ContrastMantiukPeak and BM_ContrastFerradansPeak: the peak memory above
//   the source of one run of each.
// "bench_contrastoperators --dump FOLDER" writes the photo as photo.ppm, the cut
// as cut.ppm and each operator's result as <id>.ppm for
// contrastoperators_peers.sh, and prints the photo's and the cut's width and
// height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterTonemappingEngine.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <cstdio>

namespace {

const QImage &contrastCut()
{
    static const QImage cut = [] {
        const QImage &photo = TonemapBenchPhoto::photo();
        return photo.copy(0, 0, qMin(2000, photo.width() / 2), qMin(1500, photo.height() / 2));
    }();
    return cut;
}

// One operator run on an engine bound to the controller, as the tone-mapping
// worker makes it, keeping the engine's counts.
class ContrastRun : public FilterWorker
{
public:
    bool ferradans = false;
    int count = 0;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        FilterTonemappingEngine engine(this);
        engine.setProgress(0, 100);
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (ferradans) {
            engine.run_hdr_ferradans11(image, out, 0.3f, -2.0f, 5.0f);
            count = engine.ferradansSweeps;
        } else {
            engine.run_hdr_mantiuk06(image, out, 0.5f, 1.0f, 2.0f, 1.0f, false);
            count = engine.mantiukIterations;
        }
        return out;
    }
};

QImage contrastRun(bool ferradans, int *count = nullptr)
{
    ContrastRun run;
    run.ferradans = ferradans;
    BenchKernels::Runner runner(&run);
    BenchKernels::controller().processImage(nullptr, &runner, ferradans ? contrastCut() : TonemapBenchPhoto::photo(),
                                            ActionProperty(QStringLiteral("tonemap"), {}), 0, 0, 100);
    if (count)
        *count = run.count;
    return runner.result;
}

void contrastBench(benchmark::State &state, bool ferradans)
{
    TonemapBenchPhoto::photo();
    int count = 0;
    for (auto _ : state) {
        const QImage out = contrastRun(ferradans, &count);
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters[ferradans ? "sweeps" : "solver_iterations"] = count;
}

void BM_ContrastMantiuk(benchmark::State &state)
{
    contrastBench(state, false);
}
BENCHMARK(BM_ContrastMantiuk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContrastFerradans(benchmark::State &state)
{
    contrastBench(state, true);
}
BENCHMARK(BM_ContrastFerradans)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContrastMantiukPeak(benchmark::State &state)
{
    ProcessMemory::peakAboveSource(state, TonemapBenchPhoto::photo(), [] { return contrastRun(false); });
}
BENCHMARK(BM_ContrastMantiukPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ContrastFerradansPeak(benchmark::State &state)
{
    ProcessMemory::peakAboveSource(state, contrastCut(), [] { return contrastRun(true); });
    // The working set: about 26 floats a pixel of the cut.
    const QImage &cut = contrastCut();
    state.counters["working_set_mb"] = 26.0 * cut.width() * cut.height() * sizeof(float) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ContrastFerradansPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int contrastDump(const QString &folder)
{
    const QImage &photo = TonemapBenchPhoto::photo();
    if (!TonemapBenchPhoto::write(folder + QStringLiteral("/photo.ppm"), TonemapBenchPhoto::ppm(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/cut.ppm"), TonemapBenchPhoto::ppm(contrastCut())))
        return 1;
    const QImage mantiuk = contrastRun(false), ferradans = contrastRun(true);
    if (mantiuk.isNull() || ferradans.isNull()
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/mantiuk06.ppm"), TonemapBenchPhoto::ppm(mantiuk))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/ferradans11.ppm"), TonemapBenchPhoto::ppm(ferradans)))
        return 1;
    std::printf("%d %d %d %d\n", photo.width(), photo.height(), contrastCut().width(), contrastCut().height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return TonemapBenchPhoto::benchMain(argc, argv, contrastDump);
}

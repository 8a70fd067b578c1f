// The tone-mapping engine's adaptive logarithmic operator on the generated
// 6000 x 4000 photo (made opaque, so that the peers, which know no alpha, read
// the same colours): the statistics pass on the photo and the mapping of the photo
// itself with them (bias 0.85, gamma 0.7), on the controller's filter threads
// (LV_BENCH_THREADS), with the peak memory above the photo.
// "bench_tonemapengine --dump FOLDER" writes the photo as photo.ppm and
// photo.bgra and our result as ours.bgra for tonemapengine_peers.sh, and prints
// the width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterTonemappingEngine.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

const QImage &tonemapBenchPhoto()
{
    return TonemapBenchPhoto::photo();
}

// The two passes as the tone-mapping worker makes them: a statistics engine over
// the first third of the range, the operator's engine over the rest.
class DragoBenchWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        const int split = progressStart + (progressEnd - progressStart) / 3;
        QVariantMap stats;
        {
            FilterTonemappingEngine measure(this);
            measure.setProgress(progressStart, split);
            stats = measure.run_hdr_drago_param(image);
        }
        FilterTonemappingEngine engine(this);
        engine.setProgress(split, progressEnd);
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        engine.run_hdr_drago(image, out, 0.7f, 0.85f, stats);
        return out;
    }
};

QImage tonemapBenchRun()
{
    DragoBenchWorker worker;
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, tonemapBenchPhoto(),
                                            ActionProperty(QStringLiteral("tonemap"), {}), 0, 0, 100);
    return runner.result;
}

void BM_DragoEngine(benchmark::State &state)
{
    tonemapBenchPhoto();
    for (auto _ : state) {
        const QImage out = tonemapBenchRun();
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_DragoEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragoEnginePeak(benchmark::State &state)
{
    const QImage &photo = tonemapBenchPhoto();
    ProcessMemory::peakAboveSource(state, photo, [] { return tonemapBenchRun(); });
    // The four planes, the level plane and the result.
    state.counters["bound_mb"] = 6.0 * double(photo.width()) * photo.height() * 4.0 / (1024.0 * 1024.0);
}
BENCHMARK(BM_DragoEnginePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The photo as PPM and raw BGRA, and our result as raw BGRA.
int tonemapDump(const QString &folder)
{
    const QImage &photo = tonemapBenchPhoto();
    const QImage ours = tonemapBenchRun();
    if (ours.isNull() || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.ppm"), TonemapBenchPhoto::ppm(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.bgra"), TonemapBenchPhoto::raw(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/ours.bgra"), TonemapBenchPhoto::raw(ours)))
        return 1;
    std::printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return TonemapBenchPhoto::benchMain(argc, argv, tonemapDump);
}

// The kaleidoscope and fisheye panels' runs at the thread count of
// LV_BENCH_THREADS (default: the controller's): the kaleidoscope (amount 50, angle
// 30, centred) on the generated 6000 x 4000 photo, the fisheye (amount 50, centred)
// previewed on a 2560 x 1440 working copy, each with the peak memory of one run
// above its source. "bench_kaleidoscope --dump FILE" writes the photo as raw BGRA
// bytes for kaleidoscope_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterFisheyeWorker.h"
#include "FilterSimpleWorker.h"

using namespace BenchKernels;

namespace {

const QVariantMap kKaleidoscopeCentre{{"centerpos", QPointF(0.5, 0.5)}};

struct CentredCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    QVariantMap parameters;
    std::function<const QImage &()> source;
};

const QImage &fisheyePreviewSource()
{
    static const QImage copy = image24().scaled(2560, 1440, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

const CentredCase kCentredCases[] = {
    {"Kaleidoscope", [] { return new FilterSimpleWorker(QStringLiteral("Kaleidoscope")); },
     {{"amount", 50.0}, {"angle", 30.0}, {"pointparameters", kKaleidoscopeCentre}}, image24},
    {"FisheyePreview", [] { return new FilterFisheyeWorker; },
     {{"type", QStringLiteral("fisheye")}, {"amount", 50.0}, {"pointparameters", kKaleidoscopeCentre}},
     fisheyePreviewSource},
};

void centredTime(benchmark::State &state, int index)
{
    const CentredCase &c = kCentredCases[index];
    std::unique_ptr<FilterWorker> worker(c.make());
    const ActionProperty action(QString::fromLatin1(c.name), c.parameters);
    const QImage &src = c.source();
    for (auto _ : state) {
        Runner runner(worker.get());
        controller().processImage(nullptr, &runner, src, action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void centredPeak(benchmark::State &state, int index)
{
    const CentredCase &c = kCentredCases[index];
    const QImage &src = c.source();
    ProcessMemory::peakAboveSource(state, src, [&] {
        std::unique_ptr<FilterWorker> worker(c.make());
        worker->setController(&controller());
        return worker->processImage(src, c.parameters, 0, 100);
    });
}

} // namespace

#define LV_CENTRED_BENCH(Name, index)                                                                                 \
    void BM_##Name(benchmark::State &state) { centredTime(state, index); }                                          \
    void BM_Peak##Name(benchmark::State &state) { centredPeak(state, index); }                                      \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

LV_CENTRED_BENCH(Kaleidoscope, 0);
LV_CENTRED_BENCH(FisheyePreview, 1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

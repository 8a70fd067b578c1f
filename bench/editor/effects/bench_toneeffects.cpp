// The tone and grain workers on the generated 6000 x 4000 photo at the thread
// count of LV_BENCH_THREADS (default: the controller's): smart blur (radius 9),
// the adaptive threshold (radius 100 on a shorter side of 960, tolerance 3), the
// fixed threshold at Otsu's level, the ordered 8 x 8 dither, Sierra Lite, gaussian
// noise (amount 100) and despeckle (radius 3), each with the peak memory of one
// run above the source. "bench_toneeffects --dump FILE" writes the photo as raw
// BGRA bytes for toneeffects_peers.sh.
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterDespeckleWorker.h"
#include "FilterDitherWorker.h"
#include "FilterNoiseWorker.h"
#include "FilterSmartBlurWorker.h"
#include "FilterThresholdWorker.h"
#include "LvBench.h"

using namespace BenchKernels;

namespace {

struct ToneCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    QVariantMap parameters;
};

const ToneCase kToneCases[] = {
    {"SmartBlur", [] { return new FilterSmartBlurWorker; }, {{"radius", 9.0f}}},
    {"AdaptiveThreshold",
     [] { return new FilterThresholdWorker; },
     {{"adaptive", true}, {"radius", 100.0}, {"delta", 3.0}}},
    {"OtsuThreshold", [] { return new FilterThresholdWorker; }, {{"adaptive", false}, {"threshold", -1}}},
    {"OrderedDither", [] { return new FilterDitherWorker; }, {{"ditherType", 2}}},
    {"SierraLite", [] { return new FilterDitherWorker; }, {{"ditherType", 10}}},
    {"GaussianNoise", [] { return new FilterNoiseWorker; }, {{"type", 1}, {"amount", 100.0}, {"mono", false}}},
    {"Despeckle",
     [] { return new FilterDespeckleWorker; },
     {{"radius", 3.0}, {"black", 0.0}, {"white", 255.0}, {"adaptive", false}}},
};

void toneTime(benchmark::State &state, int index)
{
    const ToneCase &c = kToneCases[index];
    std::unique_ptr<FilterWorker> worker(c.make());
    timeWorker(state, worker.get(), ActionProperty(QString::fromLatin1(c.name), c.parameters));
}

void tonePeak(benchmark::State &state, int index)
{
    const ToneCase &c = kToneCases[index];
    peakWorker(state, c.make, c.parameters);
}

} // namespace

#define LV_TONE_BENCH(Name, index)                                                                                    \
    void BM_##Name(benchmark::State &state) { toneTime(state, index); }                                             \
    void BM_Peak##Name(benchmark::State &state) { tonePeak(state, index); }                                         \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

LV_TONE_BENCH(SmartBlur, 0);
LV_TONE_BENCH(AdaptiveThreshold, 1);
LV_TONE_BENCH(OtsuThreshold, 2);
LV_TONE_BENCH(OrderedDither, 3);
LV_TONE_BENCH(SierraLite, 4);
LV_TONE_BENCH(GaussianNoise, 5);
LV_TONE_BENCH(Despeckle, 6);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

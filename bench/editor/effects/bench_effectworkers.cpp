// The effect workers on the generated 6000 x 4000 photo at the thread count of
// LV_BENCH_THREADS (default: the controller's): the Canny edge map (amount 50),
// the colour Sobel edges (amount 50), the colour pencil (amount 30), the
// watercolour pencil (amount 100), crystallize (cells of 42) and newsprint (cells
// of 28), each with the peak memory of one run above the source.
// "bench_effectworkers --dump FILE" writes the photo as raw BGRA bytes for
// effectworkers_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterCannyEdgeWorker.h"
#include "FilterColorPencilWorker.h"
#include "FilterCrystallizeWorker.h"
#include "FilterEdgeWorker.h"
#include "FilterNewsprintWorker.h"
#include "FilterWatercolorPencilWorker.h"

using namespace BenchKernels;

namespace {

struct EffectCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    QVariantMap parameters;
};

const EffectCase kEffectCases[] = {
    {"Canny", [] { return new FilterCannyEdgeWorker; }, {{"amount", 50}}},
    {"SobelEdge", [] { return new FilterEdgeWorker; }, {{"type", 0}, {"amount", 50}}},
    {"ColorPencil", [] { return new FilterColorPencilWorker; }, {{"amount", 30}}},
    {"WatercolorPencil", [] { return new FilterWatercolorPencilWorker; }, {{"amount", 100}}},
    {"Crystallize", [] { return new FilterCrystallizeWorker; }, {{"cellSize", 42}}},
    {"Newsprint", [] { return new FilterNewsprintWorker; }, {{"cellWidth", 28}}},
};

void effectTime(benchmark::State &state, int index)
{
    const EffectCase &c = kEffectCases[index];
    std::unique_ptr<FilterWorker> worker(c.make());
    timeWorker(state, worker.get(), ActionProperty(QString::fromLatin1(c.name), c.parameters));
}

void effectPeak(benchmark::State &state, int index)
{
    const EffectCase &c = kEffectCases[index];
    peakWorker(state, c.make, c.parameters);
}

} // namespace

#define LV_EFFECT_BENCH(Name, index)                                                                                  \
    void BM_##Name(benchmark::State &state) { effectTime(state, index); }                                           \
    void BM_Peak##Name(benchmark::State &state) { effectPeak(state, index); }                                       \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

LV_EFFECT_BENCH(Canny, 0);
LV_EFFECT_BENCH(SobelEdge, 1);
LV_EFFECT_BENCH(ColorPencil, 2);
LV_EFFECT_BENCH(WatercolorPencil, 3);
LV_EFFECT_BENCH(Crystallize, 4);
LV_EFFECT_BENCH(Newsprint, 5);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

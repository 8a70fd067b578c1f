// The frosted-glass, stained-glass, under-water, mosaic and brush-stroke workers
// at their panels' defaults on the generated 6000 x 4000 photo, at the thread
// count of LV_BENCH_THREADS (default: the controller's), each with the peak memory
// of one run above the source. "bench_artistic --dump FILE" writes the photo as
// raw BGRA bytes for artistic_peers.sh.
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterGlassWorker.h"
#include "FilterMosaicWorker.h"
#include "FilterStrokesWorker.h"
#include "FilterSwimWorker.h"
#include "LvBench.h"

#include <functional>
#include <memory>

using namespace BenchKernels;

namespace {

struct ArtisticCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    QVariantMap parameters;
};

const ArtisticCase &artisticCase(int index)
{
    static const ArtisticCase cases[] = {
        {"FrostedGlass", [] { return new FilterGlassWorker; }, {{"type", 0}, {"radius", 50.0}}},
        {"StainedGlass", [] { return new FilterGlassWorker; },
         {{"type", 1}, {"random", true}, {"border", true}, {"number", 6}, {"radius", 50.0}}},
        {"Underwater", [] { return new FilterSwimWorker; }, {{"type", 1}, {"amount", 50.0}, {"turbulence", 50.0}}},
        {"Mosaic", [] { return new FilterMosaicWorker; }, {{"type", 0}, {"amount", 50.0}}},
        {"Strokes", [] { return new FilterStrokesWorker; },
         {{"type", 1}, {"amount", 10}, {"angle", 135.0}, {"radius", 20.0}}},
    };
    return cases[index];
}

void artisticTime(benchmark::State &state, int index)
{
    const ArtisticCase &c = artisticCase(index);
    std::unique_ptr<FilterWorker> worker(c.make());
    timeWorker(state, worker.get(), ActionProperty(QString::fromLatin1(c.name), c.parameters));
}

void artisticPeak(benchmark::State &state, int index)
{
    const ArtisticCase &c = artisticCase(index);
    peakWorker(state, c.make, c.parameters);
}

} // namespace

#define LV_ARTISTIC_BENCH(Name, index)                                                                               \
    void BM_##Name(benchmark::State &state) { artisticTime(state, index); }                                         \
    void BM_Peak##Name(benchmark::State &state) { artisticPeak(state, index); }                                     \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

LV_ARTISTIC_BENCH(FrostedGlass, 0);
LV_ARTISTIC_BENCH(StainedGlass, 1);
LV_ARTISTIC_BENCH(Underwater, 2);
LV_ARTISTIC_BENCH(Mosaic, 3);
LV_ARTISTIC_BENCH(Strokes, 4);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The channel mixer, colour balance and white balance workers on the generated
// 6000 x 4000 photo through the filter controller, at the thread count of
// LV_BENCH_THREADS (default: the controller's), with and without the luminosity
// option, beside one thread's memcpy of the photo. "bench_tone --dump FILE" writes
// the photo as raw BGRA bytes for the peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterChannelMixerWorker.h"
#include "FilterColorBalanceWorker.h"
#include "FilterWhiteBalanceWorker.h"

#include <functional>
#include <memory>

using namespace BenchKernels;

namespace {

// The mix the peer runs as a 3 x 4 matrix: red from red and green, blue from all
// three, constants on red and blue.
QVariantMap mixerParameters()
{
    return {{"rr", 80}, {"rg", 30}, {"rb", 0},  {"gr", 0},  {"gg", 100}, {"gb", 0},
            {"br", 10}, {"bg", 20}, {"bb", 70}, {"cr", 5},  {"cg", 0},   {"cb", -4}};
}

QVariantMap balanceParameters(bool preserve)
{
    return {{"red0", 30}, {"green1", -20}, {"blue2", 40}, {"red2", -15}, {"preserve_luminosity", preserve}};
}

QVariantMap whiteParameters(bool preserve)
{
    return {{"color", int(qRgb(200, 170, 140))}, {"preserve_luminosity", preserve}};
}

void workerBench(benchmark::State &state, const std::function<FilterWorker *()> &make, const QVariantMap &parameters)
{
    std::unique_ptr<FilterWorker> worker(make());
    const ActionProperty property(QString(), parameters);
    for (auto _ : state) {
        Runner runner(worker.get());
        controller().processImage(nullptr, &runner, image24(), property, 0, 0, 100);
        benchmark::DoNotOptimize(runner.result);
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_ChannelMixer(benchmark::State &state)
{
    workerBench(state, [] { return new FilterChannelMixerWorker; }, mixerParameters());
}
void BM_ColorBalance(benchmark::State &state)
{
    workerBench(state, [] { return new FilterColorBalanceWorker; }, balanceParameters(false));
}
void BM_ColorBalanceLuminosity(benchmark::State &state)
{
    workerBench(state, [] { return new FilterColorBalanceWorker; }, balanceParameters(true));
}
void BM_WhiteBalance(benchmark::State &state)
{
    workerBench(state, [] { return new FilterWhiteBalanceWorker; }, whiteParameters(false));
}
void BM_WhiteBalanceLuminosity(benchmark::State &state)
{
    workerBench(state, [] { return new FilterWhiteBalanceWorker; }, whiteParameters(true));
}
void BM_Memcpy(benchmark::State &state)
{
    memcpyImage(state);
}

BENCHMARK(BM_ChannelMixer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorBalance)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorBalanceLuminosity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WhiteBalance)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WhiteBalanceLuminosity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The sharpen worker, the pattern blend, the vignette and the channel mixer on the
// 24-megapixel image through the filter controller, at the thread count of
// LV_BENCH_THREADS (default: the controller's). "bench_blend --dump FILE" writes
// the image as raw BGRA bytes for the peer tools (sharpen_vs_peers.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterSharpenWorker.h"

using namespace BenchKernels;

namespace {

// Times each filter over one shared picture, by two routes. BM_SharpenWorker hands a filter worker
// straight to the controller, while the kernel benchmarks go through runKernel, which writes into
// a destination kept between runs, so later runs leave out the cost of fresh pages. The two
// sharpen benchmarks share these constants and a zero threshold, which keeps their times
// comparable. A plain memory copy gives the floor to read the other times against.
constexpr float kSharpenRadius = 2.0f;
constexpr int kSharpenAmount = 100;

// Stores only the address, since request keys are QVariants: nothing is copied or owned, so the
// object must outlive every run that uses the key. The const_cast makes the stored type a plain
// void pointer.
QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// The worker as every client runs it: a new result image each time.
void BM_SharpenWorker(benchmark::State &state)
{
    // Fetched before the loop because the first call generates the picture, which would otherwise
    // be timed.
    const QImage &src = image24();
    FilterSharpenWorker worker;
    const ActionProperty action(QStringLiteral("Sharpen"),
                                {{QStringLiteral("radius"), kSharpenRadius},
                                 {QStringLiteral("threshold"), 0},
                                 {QStringLiteral("amount"), kSharpenAmount}});
    for (auto _ : state)
        controller().processImage(nullptr, &worker, src, action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

// Its two passes into a result made once, as the peers' are.
void BM_SharpenPasses(benchmark::State &state)
{
    const QImage &src = image24();
    // The final true selects the two-pass path, runThreadWorkerYX. Each returned image wraps the
    // same kept pixels, so the next run overwrites them.
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Blur"),
                                           {{QStringLiteral("radius"), kSharpenRadius},
                                            {QStringLiteral("sharpen"), true},
                                            {QStringLiteral("threshold"), 0},
                                            {QStringLiteral("amount"), kSharpenAmount}},
                                           true));
}

// An opaque 256 x 256 pattern of noise, as the peer script makes its own.
const QImage &pattern256()
{
    // Static, so the address put into the keys stays valid, and the fixed seed gives the same
    // noise in every process.
    static const QImage p = [] {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(256);
        for (int y = 0; y < 256; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // The mask keeps 24 random bits and the OR forces alpha to 255, so 0x12345678 becomes
            // 0xff345678. At full alpha any colour bytes are valid premultiplied values.
            for (int x = 0; x < 256; ++x)
                line[x] = 0xff000000u | (rng.generate() & 0xffffffu);
        }
        return image;
    }();
    return p;
}

void BM_BlendMultiplyPattern(benchmark::State &state)
{
    const QImage &src = image24();
    const QVariantMap keys{{QStringLiteral("pattern"), pointer(&pattern256())},
                           {QStringLiteral("blendMode"), QStringLiteral("multiply")},
                           {QStringLiteral("alpha"), 100}};
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Blend"), keys));
}

void BM_BlendScreenSelf(benchmark::State &state)
{
    const QImage &src = image24();
    // Unlike the multiply run, no pattern key is passed.
    const QVariantMap keys{{QStringLiteral("blendMode"), QStringLiteral("screen")}, {QStringLiteral("alpha"), 60}};
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Blend"), keys));
}

void BM_Vignette(benchmark::State &state)
{
    const QImage &src = image24();
    const QVariantMap keys{{QStringLiteral("amount"), 80}, {QStringLiteral("size"), 0}, {QStringLiteral("blendType"), 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Vignette"), keys));
    state.counters["megapixels"] = double(src.width()) * src.height() / 1e6;
}

// Both mixer benchmarks use the same numbers and differ only in the mono flag. The rr, gr, br and
// mr rows each sum to 100, for example 80 + 30 - 10, and the cr row sums to 0.
QVariantMap mixerKeys(bool mono)
{
    return {{QStringLiteral("rr"), 80}, {QStringLiteral("rg"), 30},  {QStringLiteral("rb"), -10},
            {QStringLiteral("gr"), 10}, {QStringLiteral("gg"), 90},  {QStringLiteral("gb"), 0},
            {QStringLiteral("br"), 0},  {QStringLiteral("bg"), -20}, {QStringLiteral("bb"), 120},
            {QStringLiteral("cr"), 5},  {QStringLiteral("cg"), 0},   {QStringLiteral("cb"), -5},
            {QStringLiteral("mr"), 30}, {QStringLiteral("mg"), 59},  {QStringLiteral("mb"), 11},
            {QStringLiteral("cm"), 0},  {QStringLiteral("mono"), mono}};
}

void BM_ChannelMixer(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("ChannelMixer"), mixerKeys(false), true));
}

void BM_ChannelMixerMono(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("ChannelMixer"), mixerKeys(true), true));
}

void BM_Memcpy96MB(benchmark::State &state)
{
    // The helper fills its destination before timing, so page faults stay out of the result.
    memcpyImage(state);
}

// Wall-clock time is needed because the work is spread over the controller's threads, which the
// main thread's CPU time would miss.
BENCHMARK(BM_SharpenWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SharpenPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendMultiplyPattern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendScreenSelf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vignette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelMixer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelMixerMono)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy96MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // The picture and the controller are built on first use, so both come after the application
    // object that this call creates.
    return BenchKernels::main(argc, argv);
}

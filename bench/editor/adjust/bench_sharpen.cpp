// The basic adjustment workers on the generated 6000 x 4000 photo through the
// filter controller, at the thread count of LV_BENCH_THREADS (default: the
// controller's), each at its default preset level for the photo: sharpen, blur,
// box blur, lens blur, bloom and vignette. "bench_sharpen --dump FILE" writes the
// photo as raw BGRA bytes for the peer; "bench_sharpen --peak" prints the memory
// each run adds beyond its source.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterBloomWorker.h"
#include "FilterBlurWorker.h"
#include "FilterSharpenWorker.h"
#include "FilterVignetteWorker.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace BenchKernels;

namespace {

struct Case
{
    const char *name;
    std::function<FilterWorker *()> make;
};

const Case kCases[] = {
    {"Sharpen", [] { return new FilterSharpenWorker; }},  {"Blur", [] { return new FilterBlurWorker; }},
    {"BoxBlur", [] { return new FilterBoxblurWorker; }},  {"LensBlur", [] { return new FilterLensblurWorker; }},
    {"Bloom", [] { return new FilterBloomWorker; }},      {"Vignette", [] { return new FilterVignetteWorker; }},
};

// The worker's default level for the photo.
ActionProperty defaultProperty(FilterWorker &worker)
{
    worker.resetPreset();
    worker.setPresetImageSize(image24().size());
    return worker.presetActionProperty();
}

QImage runOnce(FilterWorker &worker, const ActionProperty &property)
{
    Runner runner(&worker);
    controller().processImage(nullptr, &runner, image24(), property, 0, 0, 100);
    return runner.result;
}

void workerBench(benchmark::State &state, int index)
{
    std::unique_ptr<FilterWorker> worker(kCases[index].make());
    const ActionProperty property = defaultProperty(*worker);
    for (auto _ : state)
        benchmark::DoNotOptimize(runOnce(*worker, property));
    state.counters["threads"] = controller().threadCount();
    state.SetLabel(QStringLiteral("radius %1").arg(property.parameters().value("radius").toDouble()).toStdString());
}

void BM_Sharpen(benchmark::State &state) { workerBench(state, 0); }
void BM_Blur(benchmark::State &state) { workerBench(state, 1); }
void BM_BoxBlur(benchmark::State &state) { workerBench(state, 2); }
void BM_LensBlur(benchmark::State &state) { workerBench(state, 3); }
void BM_Bloom(benchmark::State &state) { workerBench(state, 4); }
void BM_Vignette(benchmark::State &state) { workerBench(state, 5); }

BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bloom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vignette)->Unit(benchmark::kMillisecond)->UseRealTime();

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resets the peak resident size before each worker's run and prints what the run
// added beside the limit of a result and one scratch image.
int peak()
{
    const QImage &src = image24();
    const double image = double(src.sizeInBytes()) / 1024.0;
    int failures = 0;
    for (const Case &c : kCases) {
        std::unique_ptr<FilterWorker> worker(c.make());
        const ActionProperty property = defaultProperty(*worker);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return 1;
        clear.close();
        const qint64 base = statusKb("VmRSS:");
        QImage out = runOnce(*worker, property);
        const qint64 hwm = statusKb("VmHWM:");
        const bool within = hwm - base <= 2 * image;
        failures += within ? 0 : 1;
        printf("peak %-9s %6.1f MB above the source (limit: result + one scratch image, %.1f MB)%s\n", c.name,
               (hwm - base) / 1024.0, 2 * image / 1024.0, within ? "" : "  OVER");
        LvBench::boundRow((std::string("peak memory of ") + c.name).c_str(), (hwm - base) / 1024.0, "MB",
                          2 * image / 1024.0);

    }
    return failures ? 2 : 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv, "--peak", peak);
}

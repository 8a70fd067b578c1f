// The apply of the effect panels on the generated 6000 x 4000 photo at the thread
// count of LV_BENCH_THREADS (default: the controller's), with the values the
// panels send at their defaults, centred: wave, swirl, zoom blur, motion blur,
// emboss and glass tiles, each with the peak memory of one run above the source;
// then the latency of a preview of each radiating effect (radial and zoom blur,
// swirl, wave) on a 2560 x 1440 working copy, the run a slider change starts.
// "bench_effectpanels --dump FILE" writes the photo as raw BGRA bytes for
// effectpanels_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "EditorEffectPanels.h"
#include "FilterEmbossingWorker.h"
#include "FilterSimpleWorker.h"

using namespace BenchKernels;

namespace {

const QVariantMap kCentre{{"centerpos", QPointF(0.5, 0.5)}};

struct PanelCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    std::function<QVariantMap(const QSize &)> parameters;
};

FilterWorker *kernelWorker(const char *kernel)
{
    return new FilterSimpleWorker(QString::fromLatin1(kernel));
}

const PanelCase kPanelCases[] = {
    {"Wave", [] { return kernelWorker("Wave"); },
     [](const QSize &size) {
         return QVariantMap{{"wavelength", 100.0},
                            {"amplitude", EditorPropertyWave::amplitude(50, size)},
                            {"pointparameters", kCentre}};
     }},
    {"Swirl", [] { return kernelWorker("Swirl"); },
     [](const QSize &) { return QVariantMap{{"amount", 100.0}, {"reverse", false}, {"pointparameters", kCentre}}; }},
    {"ZoomBlur", [] { return kernelWorker("ZoomBlur"); },
     [](const QSize &) { return QVariantMap{{"amount", 50.0}, {"pointparameters", kCentre}}; }},
    {"MotionBlur", [] { return kernelWorker("MotionBlur"); },
     [](const QSize &) { return QVariantMap{{"amount", 80.0}, {"angle", 0.0}}; }},
    {"Emboss", [] { return new FilterEmbossingWorker; },
     [](const QSize &) { return QVariantMap{{"amount", 10.0}, {"bias", 0.0}}; }},
    {"GlassTile", [] { return kernelWorker("GlassTile"); },
     [](const QSize &size) {
         const int side = EditorPropertyGlassTile::tileSize(20, size);
         return QVariantMap{{"mode", 0}, {"width", side}, {"height", side}};
     }},
    {"RadialBlur", [] { return kernelWorker("RadialBlur"); },
     [](const QSize &) { return QVariantMap{{"angle", 5.0}, {"pointparameters", kCentre}}; }},
};

const QImage &previewSource()
{
    static const QImage copy = image24().scaled(2560, 1440, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

void panelTime(benchmark::State &state, int index, const QImage &src)
{
    const PanelCase &c = kPanelCases[index];
    std::unique_ptr<FilterWorker> worker(c.make());
    const ActionProperty action(QString::fromLatin1(c.name), c.parameters(src.size()));
    for (auto _ : state) {
        Runner runner(worker.get());
        controller().processImage(nullptr, &runner, src, action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void panelPeak(benchmark::State &state, int index)
{
    const PanelCase &c = kPanelCases[index];
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        std::unique_ptr<FilterWorker> worker(c.make());
        worker->setController(&controller());
        return worker->processImage(src, c.parameters(src.size()), 0, 100);
    });
}

} // namespace

#define LV_PANEL_BENCH(Name, index)                                                                                   \
    void BM_##Name(benchmark::State &state) { panelTime(state, index, image24()); }                                 \
    void BM_Peak##Name(benchmark::State &state) { panelPeak(state, index); }                                        \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

#define LV_LATENCY_BENCH(Name, index)                                                                                 \
    void BM_Latency##Name(benchmark::State &state) { panelTime(state, index, previewSource()); }                    \
    BENCHMARK(BM_Latency##Name)->Unit(benchmark::kMillisecond)->UseRealTime()

LV_PANEL_BENCH(Wave, 0);
LV_PANEL_BENCH(Swirl, 1);
LV_PANEL_BENCH(ZoomBlur, 2);
LV_PANEL_BENCH(MotionBlur, 3);
LV_PANEL_BENCH(Emboss, 4);
LV_PANEL_BENCH(GlassTile, 5);
LV_LATENCY_BENCH(RadialBlur, 6);
LV_LATENCY_BENCH(ZoomBlur, 2);
LV_LATENCY_BENCH(Swirl, 1);
LV_LATENCY_BENCH(Wave, 0);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

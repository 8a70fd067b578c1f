// The opacity (50) and level test (+100) workers on the generated 6000 x 4000 photo
// at the thread count of LV_BENCH_THREADS (default: the controller's), each with
// the peak memory of one run above the source, and their kernels alone into a kept
// result, as the peer's calls write. Then the jitter and opacity tools in an editor
// tab on the same photo: one slider release until its preview is shown (the
// request handed to the filter thread, the full-size run, the result back on the
// window's thread and the canvas repainted), with the peak memory of that release
// above what the tab held before it. "bench_sliderpanels --dump FILE" writes the
// photo as raw BGRA bytes for sliderpanels_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../EditorBench.h"
#include "../kernels/BenchKernels.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertySliderEffect.h"
#include "EditorWidget.h"
#include "FilterLeveltestWorker.h"
#include "FilterOpacityWorker.h"
#include "FilterWorkerControllerHolder.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace BenchKernels;

namespace {

void sliderWorkerTime(benchmark::State &state, FilterWorker &worker, const QVariantMap &parameters)
{
    const ActionProperty action(QString(), parameters);
    for (auto _ : state) {
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, image24(), action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void sliderWorkerPeak(benchmark::State &state, FilterWorker &worker, const QVariantMap &parameters)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        worker.setController(&controller());
        return worker.processImage(src, parameters, 0, 100);
    });
}

void BM_Opacity(benchmark::State &state)
{
    FilterOpacityWorker worker;
    sliderWorkerTime(state, worker, {{QStringLiteral("opacity"), 50.0}});
}
void BM_PeakOpacity(benchmark::State &state)
{
    FilterOpacityWorker worker;
    sliderWorkerPeak(state, worker, {{QStringLiteral("opacity"), 50.0}});
}
void BM_Leveltest(benchmark::State &state)
{
    FilterLeveltestWorker worker;
    sliderWorkerTime(state, worker, {{QStringLiteral("amount"), 100.0}});
}
void BM_PeakLeveltest(benchmark::State &state)
{
    FilterLeveltestWorker worker;
    sliderWorkerPeak(state, worker, {{QStringLiteral("amount"), 100.0}});
}
void BM_OpacityKernel(benchmark::State &state)
{
    for (auto _ : state)
        runKernel(image24(), QStringLiteral("Opacity"), {{QStringLiteral("opacity"), 50}});
    state.counters["threads"] = controller().threadCount();
}
void BM_LeveltestKernel(benchmark::State &state)
{
    for (auto _ : state)
        runKernel(image24(), QStringLiteral("Leveltest"), {{QStringLiteral("amount"), 100}});
    state.counters["threads"] = controller().threadCount();
}
// The jitter kernel at the tool's default (radius 66.67 on the 4000-pixel side) with a
// seed, into a kept result.
void BM_JitterKernel(benchmark::State &state)
{
    for (auto _ : state)
        runKernel(image24(), QStringLiteral("Jitter"),
                  {{QStringLiteral("radius"), 4000 * 12.0 / 720}, {QStringLiteral("seed"), 12345}});
    state.counters["threads"] = controller().threadCount();
}
BENCHMARK(BM_Opacity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakOpacity)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Leveltest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakLeveltest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpacityKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeveltestKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JitterKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

// An editor tab with the photo loaded and one tool open on it, its first preview shown.
struct SliderTab
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorPropertySliderEffect *panel = nullptr;

    explicit SliderTab(const char *id)
    {
        tab = EditorBench::openTab(window, image24());
        EditorPropertyBox *box = tab->editorArea()->propertyBox();
        box->showPropertyWidget(QString::fromLatin1(id));
        panel = qobject_cast<EditorPropertySliderEffect *>(box->currentWidget());
    }
    QVariant sent(const QString &key) const { return panel->lastActionProperty().parameters().value(key); }
    // Waits for the preview of the run whose parameter key has value.
    bool previewShows(const QString &key, const QVariant &value) const
    {
        return EditorBench::spinUntil([&] { return sent(key) == value && !panel->isTaskRunning(); });
    }
};

// Releases the slider at alternating values a and b; value(x) is what the panel
// sends for x.
void sliderRelease(benchmark::State &state, const char *id, const QString &key, double a, double b,
                   const std::function<QVariant(double)> &value)
{
    SliderTab tab(id);
    if (!tab.panel || !tab.previewShows(key, value(tab.panel->sliderBox()->value()))) {
        state.SkipWithError("the panel did not preview");
        return;
    }
    double slider = a;
    QElapsedTimer clock;
    double runMs = 0;
    double paintMs = 0;
    double peakMb = 0;
    for (auto _ : state) {
        slider = slider == a ? b : a;
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        clock.start();
        tab.panel->sliderBox()->setValue(slider);
        if (!tab.previewShows(key, value(slider))) {
            state.SkipWithError("no preview");
            return;
        }
        runMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        EditorBench::paintNow(tab.window);
        paintMs += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (resettable && before >= 0 && peakKb >= 0)
            peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["run_ms"] = runMs / double(state.iterations());
    state.counters["paint_ms"] = paintMs / double(state.iterations());
    state.counters["peak_mb_above_source"] = peakMb;
    state.counters["image_mb"] = double(image24().sizeInBytes()) / (1024.0 * 1024.0);
    state.counters["threads"] = FilterWorkerControllerHolder::instance()->controller()->threadCount();
    if (tab.panel->isPreviewScaled())
        state.SkipWithError("the preview was reduced");
}

void BM_JitterRelease(benchmark::State &state)
{
    // The radius for slider x on the 4000-pixel shorter side.
    sliderRelease(state, "Jitter", QStringLiteral("radius"), 40, 60,
                  [](double x) { return QVariant(4000 * (x * 24 / 100) / 720); });
}
void BM_OpacityRelease(benchmark::State &state)
{
    sliderRelease(state, "Opacity", QStringLiteral("opacity"), 40, 60, [](double x) { return QVariant(x); });
}
BENCHMARK(BM_JitterRelease)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OpacityRelease)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return dumpImage24(argv[2]);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    // The photo is made, and the kept result's pages touched, before any timing.
    runKernel(image24(), QStringLiteral("Opacity"), {{QStringLiteral("opacity"), 50}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

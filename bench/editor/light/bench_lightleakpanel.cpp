// The light-leak tool in an editor tab on the generated 6000 x 4000 photo: from
// opening the tool to its first preview shown (the working copy reduced to the
// screen, the description read, the leak rendered and painted), one brightness
// change to its preview, and Apply's full-size render to the history entry. No
// other program renders these descriptions, so the rows carry no peer.
#include "LvBench.h"
#include "../EditorBench.h"
#include "BenchKernels.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyLightleak.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

namespace {

struct LeakBenchTab
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorPropertyLightleak *panel = nullptr;

    LeakBenchTab() { tab = EditorBench::openTab(window, BenchKernels::image24()); }
    EditorPropertyBox *box() const { return tab->editorArea()->propertyBox(); }
    bool open()
    {
        box()->showPropertyWidget(QStringLiteral("Lightleak"));
        panel = qobject_cast<EditorPropertyLightleak *>(box()->currentWidget());
        return panel && idle();
    }
    bool idle() const
    {
        return EditorBench::spinUntil([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); });
    }
    double sentBrightness() const
    {
        return panel->lastActionProperty().parameters().value(QStringLiteral("brightness")).toDouble();
    }
    void counters(benchmark::State &state) const
    {
        state.counters["preview_w"] = panel->currentImage().width();
        state.counters["preview_h"] = panel->currentImage().height();
    }
};

void BM_LightleakOpen(benchmark::State &state)
{
    LeakBenchTab tab;
    for (auto _ : state) {
        if (!tab.open()) {
            state.SkipWithError("the panel did not preview");
            return;
        }
        tab.window.repaint();
        state.PauseTiming();
        tab.counters(state);
        tab.box()->hidePropertyWidget();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_LightleakSlider(benchmark::State &state)
{
    LeakBenchTab tab;
    if (!tab.open()) {
        state.SkipWithError("the panel did not preview");
        return;
    }
    int value = 20;
    for (auto _ : state) {
        value = value == 20 ? 40 : 20;
        tab.panel->brightness()->setValue(value);
        if (!EditorBench::spinUntil([&] { return tab.sentBrightness() == value && !tab.panel->isTaskRunning(); })) {
            state.SkipWithError("no preview");
            return;
        }
        tab.window.repaint();
    }
    tab.counters(state);
}

void BM_LightleakApply(benchmark::State &state)
{
    LeakBenchTab tab;
    for (auto _ : state) {
        state.PauseTiming();
        if (!tab.open()) {
            state.SkipWithError("the panel did not preview");
            return;
        }
        HistoryManager *history = tab.tab->editorArea()->historyManager();
        const int before = history->undoCount();
        state.ResumeTiming();
        tab.panel->applyButton()->click();
        if (!EditorBench::spinUntil([&] { return history->undoCount() == before + 1; })) {
            state.SkipWithError("no history entry");
            return;
        }
        state.PauseTiming();
        tab.tab->editorArea()->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LightleakOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LightleakSlider)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LightleakApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    // Offscreen unless told otherwise; under "xvfb-run -s '-screen 0 1920x1080x24'"
    // with QT_QPA_PLATFORM=xcb the working copy is reduced to that screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    BenchKernels::image24();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

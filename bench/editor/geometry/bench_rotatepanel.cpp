// The rotate panel on the generated 6000 x 4000 photo in an editor tab: from
// showPanel to the first shown preview (the working copy for a 2560 x 1440 screen,
// then a turn by 10 degrees of that copy, repainted), each later preview on the copy
// (a slider step until its result is shown), and the peak memory of opening the
// panel beside the photo, its working copy and two previews. The panel's 100 ms
// pause that gathers control changes is left out (its fast mode), as a peer run
// has none.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "../EditorBench.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorRotatePanel.h"
#include "EditorRotatePreviewWidget.h"
#include "EditorWidget.h"
#include "FilterWorkerControllerHolder.h"

#include <QApplication>
#include <QSignalBlocker>

#include <memory>

namespace {

const QSize kBenchScreen(2560, 1440);

using EditorBench::spinUntil;

// The rotate panel as if on a 2560 x 1440 screen.
class BenchRotatePanel : public EditorRotatePanel
{
public:
    using EditorRotatePanel::EditorRotatePanel;

protected:
    QSize screenSize() const override { return kBenchScreen; }
};

// An editor tab with the photo loaded.
struct Tab
{
    QWidget window;
    EditorWidget *tab;

    Tab()
        : tab(EditorBench::openTab(window, BenchKernels::image24()))
    {
    }

    // A panel over the tab, at angle, not yet shown.
    std::unique_ptr<BenchRotatePanel> panel(double angle)
    {
        auto panel = std::make_unique<BenchRotatePanel>(&window, QMargins());
        panel->setImageItem(tab->editorArea()->imageItem());
        panel->setTaskFastMode(true);
        const QSignalBlocker blocker(panel->angleBox());
        panel->angleBox()->setValue(angle);
        return panel;
    }
};

// Whether the preview shows a turned copy (not the working copy itself).
bool previewShown(BenchRotatePanel *panel)
{
    return spinUntil([panel] {
        const QImage shown = panel->previewWidget()->image();
        return !panel->isTaskRunning() && !shown.isNull() && shown.cacheKey() != panel->workingImage().cacheKey();
    });
}

void BM_ShowToFirstPreview(benchmark::State &state)
{
    Tab tab;
    QSize working;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchRotatePanel> panel = tab.panel(10);
        state.ResumeTiming();
        panel->showPanel();
        if (!previewShown(panel.get())) {
            state.SkipWithError("no preview");
            return;
        }
        panel->previewWidget()->repaint();
        state.PauseTiming();
        working = panel->workingImage().size();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["copy_width"] = working.width();
    state.counters["copy_height"] = working.height();
    state.counters["threads"] = FilterWorkerControllerHolder::instance()->controller()->threadCount();
}
BENCHMARK(BM_ShowToFirstPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LaterPreview(benchmark::State &state)
{
    Tab tab;
    std::unique_ptr<BenchRotatePanel> panel = tab.panel(10);
    panel->showPanel();
    if (!previewShown(panel.get())) {
        state.SkipWithError("no preview");
        return;
    }
    int angle = 10;
    for (auto _ : state) {
        angle = angle == 10 ? 11 : 10;
        panel->angleBox()->setValue(angle);
        const bool shown = spinUntil([&] {
            return !panel->isTaskRunning() && panel->taskProperty().value(QStringLiteral("angle")).toInt() == angle;
        });
        if (!shown) {
            state.SkipWithError("no preview");
            return;
        }
        panel->previewWidget()->repaint();
    }
}
BENCHMARK(BM_LaterPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak above the tab with its photo while a panel opens and shows its first
// preview, beside the photo, the copy and a preview.
void BM_PeakShowPanel(benchmark::State &state)
{
    Tab tab;
    const QImage &photo = BenchKernels::image24();
    QImage copy;
    QImage preview;
    ProcessMemory::peakAboveSource(state, photo, [&] {
        std::unique_ptr<BenchRotatePanel> panel = tab.panel(10);
        panel->showPanel();
        if (!previewShown(panel.get()))
            return QImage();
        panel->previewWidget()->repaint();
        copy = panel->workingImage();
        preview = panel->previewWidget()->image();
        return preview;
    });
    state.counters["copy_mb"] = double(copy.sizeInBytes()) / (1024.0 * 1024.0);
    state.counters["preview_mb"] = double(preview.sizeInBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PeakShowPanel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Screen latencies of the light panel's bokeh and lights tabs on the panel's
// preview image of the generated 6000 x 4000 photo (no peer renders these effects;
// the figures are the tabs' own round trips):
// - a click on another colour mode of the bokeh tab, which makes the renderer draw
//   every disc again, to its preview shown (target under 150 ms);
// - one step of a generated slider of the lights tab (the lamps' position) to its
//   preview shown (target under 100 ms median);
// - rebuilding a description's generated controls (target under 20 ms).
#include "BenchKernels.h"
#include "../EditorBench.h"
#include "LvBench.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmBokehWidget.h"
#include "EditorFilmLightsEtcWidget.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>

namespace {

// The editor's light panel over the photo, on the tab of that mode with its first
// description chosen.
struct BenchLightTabs2
{
    explicit BenchLightTabs2(const char *mode)
    {
        host.resize(1600, 1000);
        host.show();
        item.setImage(BenchKernels::image24());
        panel = qobject_cast<EditorFilmPanel *>(EditorPanelRegistry::create("Light", &host, QMargins(), 1));
        if (!panel)
            return;
        panel->setImageItem(&item);
        panel->showPanel();
        if (!EditorBench::spinUntil([&] { return !panel->previewImage().isNull(); }))
            return;
        for (int i = 0; i < panel->tabCount(); ++i) {
            auto *t = qobject_cast<EditorFilmLightTab *>(panel->tab(i));
            if (t && t->actionId() == QLatin1String(mode)) {
                QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
                if (!EditorBench::spinUntil([&] { return idle(t); }))
                    return;
                CoImageListWidgetPrivate::ListWidget *list = t->list()->listWidget();
                if (list->cells.size() < 2)
                    return;
                QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
                if (EditorBench::spinUntil([&] { return idle(t); }))
                    tab = t;
            }
        }
    }
    ~BenchLightTabs2() { delete panel; }
    static bool idle(EditorFilmLightTab *t) { return !t->isTaskRunning() && !t->isTaskPending(); }

    QWidget host;
    EditorImageItem item;
    EditorFilmPanel *panel = nullptr;
    EditorFilmLightTab *tab = nullptr;
};

void BM_BokehModeToPreview(benchmark::State &state)
{
    BenchLightTabs2 p("Bokeh");
    auto *bokeh = qobject_cast<EditorFilmBokehWidget *>(p.tab);
    if (!bokeh) {
        state.SkipWithError("no bokeh tab with descriptions over the prepared photo");
        return;
    }
    int mode = 2;
    for (auto _ : state) {
        mode = mode == 2 ? 5 : 2;
        QTest::mouseClick(bokeh->modeButtons()->button(mode), Qt::LeftButton);
        if (!EditorBench::spinUntil([&] { return BenchLightTabs2::idle(bokeh); })) {
            state.SkipWithError("no preview");
            return;
        }
        p.host.repaint();
    }
}
BENCHMARK(BM_BokehModeToPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// The generated slider of the lamps' position (the first decimal one).
CoSliderBox *lightsSlider(EditorFilmLightsEtcWidget *tab)
{
    for (QWidget *w : tab->generatedWidgets())
        if (auto *box = qobject_cast<CoSliderBox *>(w))
            if (box->maximum() < 2)
                return box;
    return nullptr;
}

void BM_LightsSliderToPreview(benchmark::State &state)
{
    BenchLightTabs2 p("LightsEtc");
    auto *lights = qobject_cast<EditorFilmLightsEtcWidget *>(p.tab);
    CoSliderBox *box = lights ? lightsSlider(lights) : nullptr;
    if (!box) {
        state.SkipWithError("no lights tab with a generated slider over the prepared photo");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 20;
        box->setValue(box->minimum() + (box->maximum() - box->minimum()) * (0.2 + step * 0.03));
        if (!EditorBench::spinUntil([&] { return BenchLightTabs2::idle(lights); })) {
            state.SkipWithError("no preview");
            return;
        }
        p.host.repaint();
    }
}
BENCHMARK(BM_LightsSliderToPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_LightsControlsRebuild(benchmark::State &state)
{
    BenchLightTabs2 p("LightsEtc");
    auto *lights = qobject_cast<EditorFilmLightsEtcWidget *>(p.tab);
    if (!lights || lights->generatedWidgets().isEmpty()) {
        state.SkipWithError("no lights tab with generated controls over the prepared photo");
        return;
    }
    int lamps = 1;
    for (auto _ : state) {
        lamps = lamps % 8 + 1;
        // Values always rebuild, also for the description already built.
        lights->makeControls({{QStringLiteral("ies_number"), lamps}});
        p.host.repaint();
    }
}
BENCHMARK(BM_LightsControlsRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

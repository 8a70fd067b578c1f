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
#include "LightPanelBench.h"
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

// The light panel on the tab of that action id, entered, with its first
// description chosen; false when any step does not come about.
bool enterFirstDescription(LightPanelBench &p)
{
    if (!p.tab)
        return false;
    QTest::mouseClick(p.button, Qt::LeftButton);
    if (!EditorBench::spinUntil([&] { return p.idle(); }))
        return false;
    CoImageListWidgetPrivate::ListWidget *list = p.tab->list()->listWidget();
    if (list->cells.size() < 2)
        return false;
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    return EditorBench::spinUntil([&] { return p.idle(); });
}

void BM_BokehModeToPreview(benchmark::State &state)
{
    LightPanelBench p(QLatin1String("Bokeh"));
    auto *bokeh = enterFirstDescription(p) ? qobject_cast<EditorFilmBokehWidget *>(p.tab) : nullptr;
    if (!bokeh) {
        state.SkipWithError("no bokeh tab with descriptions over the prepared photo");
        return;
    }
    int mode = 2;
    for (auto _ : state) {
        mode = mode == 2 ? 5 : 2;
        QTest::mouseClick(bokeh->modeButtons()->button(mode), Qt::LeftButton);
        if (!EditorBench::spinUntil([&] { return LightPanelBench::idle(bokeh); })) {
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
    LightPanelBench p(QLatin1String("LightsEtc"));
    auto *lights = enterFirstDescription(p) ? qobject_cast<EditorFilmLightsEtcWidget *>(p.tab) : nullptr;
    CoSliderBox *box = lights ? lightsSlider(lights) : nullptr;
    if (!box) {
        state.SkipWithError("no lights tab with a generated slider over the prepared photo");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 20;
        box->setValue(box->minimum() + (box->maximum() - box->minimum()) * (0.2 + step * 0.03));
        if (!EditorBench::spinUntil([&] { return LightPanelBench::idle(lights); })) {
            state.SkipWithError("no preview");
            return;
        }
        p.host.repaint();
    }
}
BENCHMARK(BM_LightsSliderToPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_LightsControlsRebuild(benchmark::State &state)
{
    LightPanelBench p(QLatin1String("LightsEtc"));
    auto *lights = enterFirstDescription(p) ? qobject_cast<EditorFilmLightsEtcWidget *>(p.tab) : nullptr;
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

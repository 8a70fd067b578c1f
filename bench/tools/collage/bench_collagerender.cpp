// Collage tab latency on the bundle's nine-region templates with nine 24 MP photos
// (6000 x 4000, one picture shared by the regions, each region with its own
// display copy) at 4000 x 4000 output pixels; no peer renders collages, so the
// figures are judged against their own bounds:
//   BM_SpacingStep: one spacing slider step, the layout pass and a repaint of the
//     view at fit zoom in fast mode (< 30 ms).
//   BM_TemplateChange: a change to another nine-region template with the photos
//     carried over, and the repaint (< 100 ms).
//   BM_MakeImage8000: the saved picture at 8000 x 8000 with one text object, as
//     the Save button renders it (< 1 s), with the process's peak memory.
#include "LvBench.h"

#include "CollageBench.h"

#include "CoResource.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "GraphicsView.h"
#include "ProcessMemory.h"
#include "ZoomSlider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

// The mean milliseconds of the last run of each benchmark, for the rows.
struct RenderBenchFigures
{
    double spacingStep = -1;
    double templateChange = -1;
    double makeImage = -1;
    double peakMb = -1;
};

RenderBenchFigures &renderBenchFigures()
{
    static RenderBenchFigures figures;
    return figures;
}

// The tab at side x side with a nine-region template full of photos, at fit zoom
// in fast mode, as while a slider is held.
struct RenderBenchTab : CollageBench::Tab
{
    explicit RenderBenchTab(int side)
        : CollageBench::Tab(side)
    {
        view()->enterFastMode();
    }
};

void BM_SpacingStep(benchmark::State &state)
{
    RenderBenchTab bench(4000);
    CollageGraphicsItem *item = bench.tab.graphicsItem();
    int k = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        item->setSpacing(20 + (k++ % 10), QStringLiteral("%"));
        bench.repaint();
    }
    renderBenchFigures().spacingStep = CollageBench::meanMs(timer, state.iterations());
    state.counters["fit_zoom"] = bench.tab.graphicsView()->zoom();
}
BENCHMARK(BM_SpacingStep)->Unit(benchmark::kMillisecond);

void BM_TemplateChange(benchmark::State &state)
{
    RenderBenchTab bench(4000);
    const QList<CollageTemplate *> nines = CollageBench::nines();
    int k = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        bench.tab.graphicsItem()->setTemplate(nines.at(++k % nines.size()), true);
        bench.repaint();
    }
    renderBenchFigures().templateChange = CollageBench::meanMs(timer, state.iterations());
    state.counters["templates"] = nines.size();
}
BENCHMARK(BM_TemplateChange)->Unit(benchmark::kMillisecond);

void BM_MakeImage8000(benchmark::State &state)
{
    RenderBenchTab bench(8000);
    bench.tab.controlFrame()->propertyDialog()->createNewTextItem();
    bench.tab.graphicsView()->leaveFastMode();
    QSize size;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        size = bench.tab.controlFrame()->makeImage().size();
    renderBenchFigures().makeImage = CollageBench::meanMs(timer, state.iterations());
    if (size != QSize(8000, 8000))
        state.SkipWithError("no 8000 x 8000 picture");
    renderBenchFigures().peakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    state.counters["peak_rss_mb"] = renderBenchFigures().peakMb;
}
BENCHMARK(BM_MakeImage8000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CollageBench::loadTemplates() || CollageBench::nines().size() < 2)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const RenderBenchFigures &f = renderBenchFigures();
    if (f.spacingStep >= 0)
        LvBench::boundRow("collage spacing step at fit zoom, fast mode", f.spacingStep, "ms", 30);
    if (f.templateChange >= 0)
        LvBench::boundRow("collage template change, photos carried over", f.templateChange, "ms", 100);
    if (f.makeImage >= 0)
        LvBench::boundRow("collage picture at 8000 x 8000", f.makeImage, "ms", 1000);
    if (f.peakMb >= 0)
        std::printf("peak memory of the process: %.1f MB\n", f.peakMb);
    qDeleteAll(CollageBench::templates());
    return 0;
}

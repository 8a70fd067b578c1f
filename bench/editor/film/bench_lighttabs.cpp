// Screen latencies of the light panel's lens-flare tab on the panel's preview image
// of the generated 6000 x 4000 photo (no peer renders these effects; the figures are
// the tab's own round trips):
// - the first entering of the tab, its list and thumbnails loaded, to its first
//   preview (target under 200 ms);
// - the pointer entering a flare of the bundle to its preview shown (target under
//   100 ms median);
// - one step of a handle drag to its preview shown (target under 100 ms).
#include "BenchKernels.h"
#include "../EditorBench.h"
#include "LightPanelBench.h"
#include "LvBench.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

// Entering for the first time happens once per panel, so each iteration builds a new one. Its
// construction and destruction are kept outside the timed part, which runs from the click on the
// tab button to the painted list.
void BM_LensflareFirstEnter(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<LightPanelBench>(QLatin1String("Lensflare"));
        if (!p->tab) {
            state.SkipWithError("no lens-flare tab over the prepared photo");
            return;
        }
        state.ResumeTiming();
        QTest::mouseClick(p->button, Qt::LeftButton);
        // Waiting for idle alone would also accept a tab whose list is still empty.
        if (!EditorBench::spinUntil([&] { return p->idle() && !p->tab->list()->listWidget()->cells.isEmpty(); })) {
            state.SkipWithError("the tab did not enter");
            return;
        }
        p->tab->list()->listWidget()->repaint();
        state.PauseTiming();
        // Destroyed here while the clock stands; left to the end of the scope, the panel's
        // destruction would be timed.
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LensflareFirstEnter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LensflareHoverToPreview(benchmark::State &state)
{
    LightPanelBench p(QLatin1String("Lensflare"));
    if (!p.tab) {
        state.SkipWithError("no lens-flare tab over the prepared photo");
        return;
    }
    QTest::mouseClick(p.button, Qt::LeftButton);
    CoImageListWidgetPrivate::ListWidget *list = p.tab->list()->listWidget();
    // Cells 1 and 2 are used below, so at least three must exist.
    if (!EditorBench::spinUntil([&] { return p.idle(); }) || list->cells.size() < 3) {
        state.SkipWithError("the tab lists no flares");
        return;
    }
    int cell = 1;
    for (auto _ : state) {
        // Goes 2, 1, 2, ... so that each move enters another cell than the last. On the same cell
        // the label would already show the title and the wait would end at once.
        cell = cell == 1 ? 2 : 1;
        const QString title = list->cells.at(cell).name;
        const QPoint at = list->cells.at(cell).hitRect.center();
        QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
        // The title ties the wait to this move: idle may still hold from the previous preview.
        // This needs the two cells to have different names.
        if (!EditorBench::spinUntil([&] { return p.idle() && p.panel->filterNameLabel()->text() == title; })) {
            state.SkipWithError("no preview");
            return;
        }
        // Paints at once instead of on a later event, so that the drawing counts in the step.
        p.host.repaint();
    }
}
BENCHMARK(BM_LensflareHoverToPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_LensflareDragStep(benchmark::State &state)
{
    LightPanelBench p(QLatin1String("Lensflare"));
    if (!p.tab) {
        state.SkipWithError("no lens-flare tab over the prepared photo");
        return;
    }
    QTest::mouseClick(p.button, Qt::LeftButton);
    CoImageListWidgetPrivate::ListWidget *list = p.tab->list()->listWidget();
    if (!EditorBench::spinUntil([&] { return p.idle(); }) || list->cells.size() < 2) {
        state.SkipWithError("the tab lists no flares");
        return;
    }
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    EditorBench::spinUntil([&] { return p.idle(); });
    GraphicsView *view = p.panel->graphicsView();
    QWidget *port = view->viewport();
    const QRectF rect = p.panel->boundingRect();
    // A tenth of the picture's width and height off its centre, turned from scene to viewport
    // coordinates, as the mouse events need.
    const QPoint start = view->mapFromScene(rect.center() + QPointF(rect.width() / 10, rect.height() / 10));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    // Lets work started by the press finish before the timed steps.
    EditorBench::spinUntil([&] { return p.idle(); });
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        // Offsets count from the start and do not add up: (4, 2), (8, 4) up to (156, 78), then
        // back to (0, 0) on the fortieth step.
        const QPoint at = start + QPoint(step * 4, step * 2);
        // No button caused the move, but the left one is held, which makes it a drag and not a
        // hover.
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        if (!EditorBench::spinUntil([&] { return p.idle(); })) {
            state.SkipWithError("no preview");
            return;
        }
        p.host.repaint();
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, start);
}
BENCHMARK(BM_LensflareDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Also returned when a benchmark was skipped with an error; that shows only in the report.
    return 0;
}

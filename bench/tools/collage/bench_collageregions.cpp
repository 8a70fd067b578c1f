// Collage region editing latency on a nine-region template of the bundle with
// nine 24 MP photos (6000 x 4000) at 4000 x 4000 output pixels, at fit zoom; no
// peer edits collages, so the canvas figures are judged against their own bounds:
//   BM_LineDragStep: one pointer step of a line drag through the rubber band (the
//     event through the object layer, the constrained move, the layout pass and a
//     repaint of the view in fast mode) (< 16 ms).
//   BM_PhotoScrollStep: one pointer step scrolling a region's photo (< 8 ms).
//   BM_SwapFrame: one frame of the swap animation of two photos (< 16 ms).
//   BM_RegionChain: a region's chain (sepia, then deepen, brighten and
//     temperature in one step) on a 24 MP photo through the filter controller on
//     all cores (< 250 ms); each of its two colour-worker runs against the same
//     run handed straight to a controller, as the colour worker's own benchmark
//     does, measured in the same run (ratio <= 1.0).
//   BM_StepRoundTrip: what a step costs beyond its worker, for the figures above.
#include "LvBench.h"

#include "CollageBench.h"

#include "../../editor/kernels/BenchKernels.h"
#include "CoResource.h"
#include "CollageGraphicsItem.h"
#include "CollageRubberBand.h"
#include "CollageTemplate.h"
#include "CollageTemplateImageFilter.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "CollageWidget.h"
#include "FilterColorWorker.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

// A nine-region template with a movable line, and that line.
CollageTemplate *regionBenchNine(int *lineIndex)
{
    for (CollageTemplate *t : CollageBench::nines()) {
        for (int i = 0; i < t->lineCount(); ++i)
            if (t->lineAt(i)->movable()) {
                if (lineIndex)
                    *lineIndex = i;
                return t;
            }
    }
    return nullptr;
}

struct RegionBenchFigures
{
    double dragStep = -1;
    double scrollStep = -1;
    double swapFrame = -1;
    double chain = -1;
    double steps[2] = {-1, -1};
    double peers[2] = {-1, -1};
    double roundTrip = -1;
};

RegionBenchFigures &regionBenchFigures()
{
    static RegionBenchFigures figures;
    return figures;
}

struct RegionBenchTab : CollageBench::Tab
{
    int line = -1;

    RegionBenchTab()
        : CollageBench::Tab(4000, false, regionBenchNine(nullptr))
    {
        // The member exists only now, after the base.
        regionBenchNine(&line);
    }
    CollageTemplate *layout() { return tab.graphicsItem()->collageTemplate(); }
    void mouse(QEvent::Type type, const QPointF &scene, Qt::MouseButtons buttons)
    {
        QWidget *viewport = view()->viewport();
        const QPoint pos = view()->mapFromScene(scene);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // One view pixel in scene units.
    double pixel() { return 1 / view()->zoom(); }
};

void BM_LineDragStep(benchmark::State &state)
{
    RegionBenchTab bench;
    const CollageTemplateLine *line = bench.layout()->lineAt(bench.line);
    const QPointF a = line->nodeAt(0)->scaledPoint();
    const QPointF b = line->nodeAt(line->nodeCount() - 1)->scaledPoint();
    const QPointF start = (a + b) / 2;
    bench.mouse(QEvent::MouseMove, start, Qt::NoButton);
    if (bench.tab.rubberBand()->lineIndex() != bench.line) {
        state.SkipWithError("the pointer is not on the line");
        return;
    }
    bench.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Across the line, a few view pixels to and fro.
    const QPointF across = std::abs(a.x() - b.x()) > std::abs(a.y() - b.y()) ? QPointF(0, 1) : QPointF(1, 0);
    int k = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        bench.mouse(QEvent::MouseMove, start + across * bench.pixel() * (4 + 3 * (k++ % 8)), Qt::LeftButton);
        bench.repaint();
    }
    regionBenchFigures().dragStep = CollageBench::meanMs(timer, state.iterations());
    state.counters["fast_mode"] = bench.view()->isFastMode();
    bench.mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_LineDragStep)->Unit(benchmark::kMillisecond);

void BM_PhotoScrollStep(benchmark::State &state)
{
    RegionBenchTab bench;
    CollageTemplateRegion *region = bench.layout()->regionAt(4);
    // Away from the round handle at the region's centre.
    const QRectF box = region->pathBoundingRect();
    const QPointF start = box.center() + QPointF(box.width() / 4, box.height() / 4);
    bench.mouse(QEvent::MouseMove, start, Qt::NoButton);
    bench.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int k = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        bench.mouse(QEvent::MouseMove, start + QPointF(bench.pixel() * (3 * (k++ % 10)), 0), Qt::LeftButton);
        bench.repaint();
    }
    regionBenchFigures().scrollStep = CollageBench::meanMs(timer, state.iterations());
    bench.mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_PhotoScrollStep)->Unit(benchmark::kMillisecond);

void BM_SwapFrame(benchmark::State &state)
{
    RegionBenchTab bench;
    CollageGraphicsItem *item = bench.tab.graphicsItem();
    item->prepareSwapRegionImage(0);
    item->startSwapRegionImage(8);
    if (!item->isAnimating()) {
        state.SkipWithError("no swap animation");
        return;
    }
    int k = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        item->setSwapAnimationFactor((k++ % 20) / 20.0);
        bench.repaint();
    }
    regionBenchFigures().swapFrame = CollageBench::meanMs(timer, state.iterations());
    item->stopAllAnimations();
}
BENCHMARK(BM_SwapFrame)->Unit(benchmark::kMillisecond);

void BM_RegionChain(benchmark::State &state)
{
    CollageGraphicsItem item;
    item.setTemplate(CollageBench::templates().first(), false);
    const QImage &photo = BenchKernels::image24();
    item.loadRegionImage(0, photo);
    CollageTemplateImageFilter filter;
    item.collageTemplate()->setImageFilter(&filter);
    CollageTemplateImageHolder *holder = item.collageTemplate()->regionAt(0)->imageHolder();
    QAction *sepia = filter.colorActionList().at(1);
    holder->setParameter(QStringLiteral("Color"), QVariant::fromValue<QObject *>(sepia));
    holder->setParameter(QStringLiteral("Deepen"), 30);
    holder->setParameter(QStringLiteral("Brighten"), 20);
    holder->setParameter(QStringLiteral("Temperature"), 40);

    // Each step's time from its request to its answer on this thread. The filter
    // hears of an answer first and already requests the next step, so the times
    // are read from one clock rather than from a timer restarted per step.
    auto *processor = filter.findChild<FilterProcessor *>();
    QElapsedTimer clock;
    clock.start();
    QList<double> requestedAt;
    QList<double> answeredAt;
    QList<ActionProperty> stepActions;
    QObject::connect(processor, &FilterProcessor::processRequested, processor,
                     [&](FilterProcessor *, FilterWorker *, QImage, ActionProperty action) {
                         stepActions << action;
                         requestedAt << clock.nsecsElapsed() / 1e6;
                     });
    QObject::connect(processor, &FilterProcessor::processFinished, processor,
                     [&](QImage, ActionProperty, int) { answeredAt << clock.nsecsElapsed() / 1e6; });
    bool done = false;
    QObject::connect(&filter, &CollageTemplateImageFilter::filterFinished, &filter, [&done] { done = true; });

    FilterColorWorker peerWorker;
    double chainTotal = 0;
    double stepTotal[2] = {0, 0};
    double peerTotal[2] = {0, 0};
    int runs = 0;
    // The same two runs handed to a controller directly, before or after the
    // chain in turn, so that neither side always finds the memory warm.
    auto runPeer = [&] {
        QImage input = photo;
        for (int s = 0; s < 2; ++s) {
            QElapsedTimer peer;
            peer.start();
            BenchKernels::Runner runner(&peerWorker);
            BenchKernels::controller().processImage(nullptr, &runner, input, stepActions.at(s), 0, 0, 100);
            input = runner.result;
            peerTotal[s] += peer.nsecsElapsed() / 1e6;
        }
    };
    for (auto _ : state) {
        const bool peerFirst = runs % 2 == 1;
        if (peerFirst) {
            state.PauseTiming();
            runPeer();
            state.ResumeTiming();
        }
        requestedAt.clear();
        answeredAt.clear();
        stepActions.clear();
        done = false;
        QElapsedTimer chain;
        chain.start();
        filter.apply(0, false);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        chainTotal += chain.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (answeredAt.size() != 2 || requestedAt.size() != 2 || stepActions.size() != 2) {
            state.SkipWithError("the chain did not run two steps");
            return;
        }
        for (int s = 0; s < 2; ++s)
            stepTotal[s] += answeredAt.at(s) - requestedAt.at(s);
        if (!peerFirst)
            runPeer();
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) {
        regionBenchFigures().chain = chainTotal / runs;
        for (int s = 0; s < 2; ++s) {
            regionBenchFigures().steps[s] = stepTotal[s] / runs;
            regionBenchFigures().peers[s] = peerTotal[s] / runs;
        }
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_RegionChain)->Unit(benchmark::kMillisecond)->Iterations(16);

// What a step costs beyond its worker: the hand-over to the controller thread and
// the answer back on this thread, for a worker that gives its source back.
class RegionBenchEchoWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
};

void BM_StepRoundTrip(benchmark::State &state)
{
    FilterProcessor processor;
    RegionBenchEchoWorker worker;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::processFinished, &processor, [&done] { done = true; });
    const QImage &photo = BenchKernels::image24();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        done = false;
        processor.processImage(&worker, photo, ActionProperty(QStringLiteral("Color"), {}), 1, 0, 100);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    regionBenchFigures().roundTrip = CollageBench::meanMs(timer, state.iterations());
}
BENCHMARK(BM_StepRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CollageBench::loadTemplates())
        return 1;
    int line = -1;
    if (!regionBenchNine(&line))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const RegionBenchFigures &f = regionBenchFigures();
    if (f.dragStep >= 0)
        LvBench::boundRow("collage line drag step, nine 24 MP photos, fit zoom, fast mode", f.dragStep, "ms", 16);
    if (f.scrollStep >= 0)
        LvBench::boundRow("collage photo scroll step", f.scrollStep, "ms", 8);
    if (f.swapFrame >= 0)
        LvBench::boundRow("collage swap animation frame", f.swapFrame, "ms", 16);
    if (f.chain >= 0)
        LvBench::boundRow("collage region chain on a 24 MP photo", f.chain, "ms", 250);
    const char *stepNames[] = {"collage region chain, sepia step", "collage region chain, adjustment step"};
    for (int s = 0; s < 2; ++s)
        if (f.steps[s] >= 0)
            LvBench::ratioRow(stepNames[s], f.steps[s], f.peers[s], "colour worker on the controller");
    if (f.roundTrip >= 0)
        std::printf("one step's hand-over to the filter controller and back: %.3f ms\n", f.roundTrip);
    qDeleteAll(CollageBench::templates());
    return 0;
}

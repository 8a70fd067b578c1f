// The brush engine over the generated 6000 x 4000 photo: one 4000-pixel stroke of
// radius 60 and hardness 0 (rasterise, soften, merge, filter and blend its blocks),
// an undo that replays 30 strokes, one mouse move to its repaint of a 1920 x 1200
// view, and the peak memory of a stroke. The brush inverts its blocks, the work the
// OpenCV peer of brushengine_opencv.sh does beside it.
#include "LvBench.h"
#include "BenchKernels.h"
#include "EditorBrush.h"
#include "EditorBrushEngine.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushFactory.h"
#include "FilterWorkerControllerHolder.h"
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

namespace {

// The app's brushes enter their fixed type ids from their own files (1 to 18); the
// bench's brush takes one far above them, so it neither is refused nor takes an
// app brush's place.
constexpr int kBenchBrushType = 100;

class InvertBlocksBrush : public EditorBrush
{
public:
    QString name() const override { return QStringLiteral("invert"); }
    QString iconName() const override { return QString(); }
    QString configName() const override { return QStringLiteral("BenchInvert"); }
    QSize blockSize(const QSize &) const override { return QSize(512, 512); }
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &, int, int) override
    {
        QImage block = source.copy(rect);
        block.invertPixels(QImage::InvertRgb);
        return block;
    }
};

// Sleeps in the event loop until done() holds, looking again at each of the
// engine's signal, as a user's GUI thread does; a wait of two minutes ends the run.
template<typename Signal, typename Done>
void waitFor(EditorBrushEngine &engine, Signal signal, const Done &done, const char *what)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = 120000 - clock.elapsed();
        if (left <= 0)
            qFatal("bench_brushengine: the brush engine did not %s within two minutes", what);
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&engine, signal, &loop, &QEventLoop::quit);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(int(left));
        loop.exec();
    }
}

void waitIdle(EditorBrushEngine &engine)
{
    waitFor(engine, &EditorBrushEngine::idle, [&engine] { return engine.isIdle(); }, "go idle");
}

// Until the stroke image of the stroke in progress covers (x, y).
void waitStroked(EditorBrushEngine &engine, int x, int y)
{
    waitFor(engine, &EditorBrushEngine::rectUpdated,
            [&engine, x, y] { return engine.context()->strokeImage().constScanLine(y)[x] != 0; }, "draw the stroke");
}

// The filter threads of the engines: LV_BENCH_THREADS, as for every kernel bench.
// The toolkit's image operations of the brush (its conversions) run on the
// toolkit's pool, which counts every core of the machine: it gets as many threads.
FilterWorkerControllerHolder &benchHolder()
{
    static auto *holder = [] {
        QThreadPool::globalInstance()->setMaxThreadCount(BenchKernels::threads());
        return new FilterWorkerControllerHolder(BenchKernels::threads(), QCoreApplication::instance());
    }();
    return *holder;
}

// The photo's stroke: 4000 pixels left to right through the middle, a point every 4.
QList<QPoint> benchStroke(int y = 2000)
{
    QList<QPoint> points;
    for (int x = 1000; x <= 5000; x += 4)
        points << QPoint(x, y);
    return points;
}

void drawStroke(EditorBrushEngine &engine, const QList<QPoint> &points)
{
    engine.mousePressed(points.first());
    for (int i = 1; i < points.size(); ++i) {
        engine.mouseMoved(points.at(i));
        // Moves arrive from the event loop between the jobs' completions.
        QCoreApplication::processEvents();
    }
    engine.mouseReleased(points.last());
}

struct BenchEngine
{
    BenchEngine()
    {
        if (!EditorBrushFactory::registerBrush(kBenchBrushType, [] { return new InvertBlocksBrush; }))
            qFatal("bench_brushengine: brush type %d is taken", kBenchBrushType);
        engine = std::make_unique<EditorBrushEngine>(nullptr, nullptr, &benchHolder());
        engine->setSourceImage(BenchKernels::image24());
        engine->setBrushType(kBenchBrushType);
        if (!engine->brush() || engine->brush()->type() != kBenchBrushType)
            qFatal("bench_brushengine: the engine does not filter with the bench's brush");
        engine->setBrushRadius(60);
        engine->setBrushHardness(0);
    }
    ~BenchEngine()
    {
        engine.reset();
        EditorBrushFactory::unregisterBrush(kBenchBrushType);
    }
    std::unique_ptr<EditorBrushEngine> engine;
};

void BM_Stroke(benchmark::State &state)
{
    BenchEngine bench;
    for (auto _ : state) {
        drawStroke(*bench.engine, benchStroke());
        waitIdle(*bench.engine);
        state.PauseTiming();
        bench.engine->setSourceImage(BenchKernels::image24());
        state.ResumeTiming();
    }
    state.counters["threads"] = benchHolder().controller()->threadCount();
}

void BM_UndoReplay30(benchmark::State &state)
{
    BenchEngine bench;
    for (int i = 0; i < 31; ++i) {
        drawStroke(*bench.engine, benchStroke(300 + i * 110));
        waitIdle(*bench.engine);
    }
    for (auto _ : state) {
        bench.engine->undo();
        waitIdle(*bench.engine);
        state.PauseTiming();
        bench.engine->redo();
        waitIdle(*bench.engine);
        state.ResumeTiming();
    }
}

// One move of a stroke in progress until the view shows it: its stroke job and the
// paint of a 1920 x 1200 view at 100 %.
void BM_MoveToRepaint(benchmark::State &state)
{
    BenchEngine bench;
    QImage view(1920, 1200, QImage::Format_ARGB32_Premultiplied);
    const QRectF source(2040, 1400, 1920, 1200);
    int x = 2100;
    bench.engine->mousePressed(QPoint(x, 2000));
    waitStroked(*bench.engine, x, 2000);
    for (auto _ : state) {
        x += 6;
        bench.engine->mouseMoved(QPoint(x, 2000));
        waitStroked(*bench.engine, x, 2000);
        QPainter painter(&view);
        bench.engine->paint(&painter, QRectF(-3000, -2000, 6000, 4000), QRectF(QPointF(0, 0), source.size()), source,
                            1.0, false);
    }
    bench.engine->mouseReleased(QPoint(x, 2000));
    waitIdle(*bench.engine);
}

void BM_PeakStroke(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    ProcessMemory::peakAboveSource(state, photo, [&photo] {
        BenchEngine bench;
        drawStroke(*bench.engine, benchStroke());
        waitIdle(*bench.engine);
        return bench.engine->context()->resultImage();
    });
}

} // namespace

BENCHMARK(BM_Stroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoReplay30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MoveToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_PeakStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

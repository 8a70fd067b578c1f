// The drawing brushes as a user feels them (no tool paints a brush preview, so no
// peer): BM_PreviewRedraw redraws a 300 x 70 preview after a strength change;
// BM_ChooseTipSet chooses a tip set of the bundle (settings read, engine settings,
// preview); BM_TipList builds the tip lists of the shipped sets of both kinds;
// BM_OpenBrush makes a scatter brush's controls and enters it; BM_ScatterJob times
// one live job of 8 segments of the bundle's busiest scatter set on the generated
// 6000 x 4000 photo, from the move to its answer. drawbrushes_bounds.sh judges them.
#include "LvBench.h"
#include "BenchKernels.h"

#include "BrushDrawEngine.h"
#include "BrushPreviewWidget.h"
#include "CoResource.h"
#include "EditorBrushDraw.h"

#include <QApplication>
#include <QDirIterator>

namespace {

bool drawBrushesBundle()
{
    static const bool loaded = CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    return loaded;
}

void drawBrushesWait(BrushDrawEngine &engine)
{
    while (engine.jobCount() != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The scatter set with the most jitter keys.
QString drawBrushesBusiestSet()
{
    QString best;
    int most = -1;
    QDirIterator it(CoResource::path(EditorBrushDraw::tipRoot(EditorBrushDraw::Scatter)), {QStringLiteral("*.ini")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVariantMap settings;
        EditorBrushDraw::loadConfig(path, settings);
        int jitter = 0;
        for (const QString &key : settings.keys())
            jitter += key.startsWith(QLatin1String("jitter-"));
        if (jitter > most) {
            most = jitter;
            best = path;
        }
    }
    return best;
}

void drawBrushesChoose(EditorBrushDraw &brush, const QString &path)
{
    brush.tipList()->setFilePath(path);
    emit brush.tipList()->fileSelected(brush.tipList()->filePath(), false);
}

// A scatter brush with its controls shown and entered, as the brush mode opens it.
struct DrawBrushesOpened
{
    EditorBrushDraw brush{EditorBrushDraw::Scatter};
    QWidget parent;
    DrawBrushesOpened()
    {
        brush.createControlWidget(&parent);
        parent.resize(320, 600);
        parent.show();
        brush.enter();
    }
};

void BM_PreviewRedraw(benchmark::State &state)
{
    BrushDrawEngine engine;
    engine.setRadius(20);
    BrushPreviewWidget preview;
    preview.resize(300, 70);
    preview.show();
    QCoreApplication::processEvents();
    int amount = 1;
    for (auto _ : state) {
        engine.setAmount(amount = amount % 100 + 1);
        preview.refreshParam(&engine);
        benchmark::DoNotOptimize(preview.previewImage().constBits());
    }
}

void BM_ChooseTipSet(benchmark::State &state)
{
    if (!drawBrushesBundle()) {
        state.SkipWithError("no bundle");
        return;
    }
    DrawBrushesOpened opened;
    const QString root = CoResource::path(EditorBrushDraw::tipRoot(EditorBrushDraw::Scatter));
    const QStringList sets{root + "/free/leaves.ini", root + "/free/stars.ini"};
    int i = 0;
    for (auto _ : state)
        drawBrushesChoose(opened.brush, sets.at(i++ % 2));
}

void BM_TipList(benchmark::State &state)
{
    if (!drawBrushesBundle()) {
        state.SkipWithError("no bundle");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(EditorBrushDraw::tipGroups(EditorBrushDraw::Draw));
        benchmark::DoNotOptimize(EditorBrushDraw::tipGroups(EditorBrushDraw::Scatter));
    }
}

void BM_OpenBrush(benchmark::State &state)
{
    if (!drawBrushesBundle()) {
        state.SkipWithError("no bundle");
        return;
    }
    for (auto _ : state) {
        DrawBrushesOpened opened;
        QCoreApplication::processEvents();
    }
}

void BM_ScatterJob(benchmark::State &state)
{
    if (!drawBrushesBundle()) {
        state.SkipWithError("no bundle");
        return;
    }
    DrawBrushesOpened opened;
    EditorBrushDraw &brush = opened.brush;
    drawBrushesChoose(brush, drawBrushesBusiestSet());
    const QImage &photo = BenchKernels::image24();
    QImage result = photo.copy();
    BrushDrawEngine *engine = brush.engine();
    engine->setRadius(30);
    engine->init(&photo, &result);
    QPoint at(600, 600);
    engine->pressed(at);
    drawBrushesWait(*engine);
    for (auto _ : state) {
        QVariantList points;
        for (int i = 0; i < 8; ++i) {
            const QPoint next = at + QPoint(30, (i % 2) ? 15 : -15);
            points << next << at;
            at = next.x() > 5400 ? QPoint(600, at.y() + 300 > 3400 ? 600 : at.y() + 300) : next;
        }
        engine->move(points, &result, {}, true);
        drawBrushesWait(*engine);
    }
    engine->released(at);
    drawBrushesWait(*engine);
}

BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_ChooseTipSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_TipList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenBrush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScatterJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The image-tip brush engine on the generated 6000 x 4000 photo, all cores:
// BM_StrokeDabs lays a 2000-pixel stroke of the internal tip (radius 25, spacing
// 20) and waits for its last job, with the peak memory of a stroke; BM_LiveJob and
// BM_ScatterJob time one live job of 8 segments (default spacing; a jittered
// scatter) from the move to its answer; BM_Restore replays 50 strokes of 200 points.
// "--dabs DIR" writes the tip (tip.png) and an MVG file of the stroke's dabs
// (dabs.mvg) for drawengine_magick.sh, which times ImageMagick drawing them.
#include "LvBench.h"
#include "BenchKernels.h"
#include "ProcessMemory.h"

#include "BrushDrawContext.h"
#include "BrushDrawEngine.h"
#include "BrushDrawMask.h"
#include "BrushDrawWorker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cmath>

namespace {

const QPoint kDabStart(2000, 2000);
const QPoint kDabEnd(4000, 2000);

void drawStrokeSettings(BrushDrawEngine &engine)
{
    engine.setSpacing(20);
    engine.setColor(Qt::white);
    engine.setAmount(50);
}

void drawWait(BrushDrawEngine &engine)
{
    while (engine.jobCount() != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void drawStroke(BrushDrawEngine &engine)
{
    engine.pressed(kDabStart);
    engine.moved(kDabEnd);
    engine.released(kDabEnd);
    drawWait(engine);
}

void BM_StrokeDabs(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    QImage result = photo.copy();
    BrushDrawEngine engine;
    engine.init(&photo, &result);
    drawStrokeSettings(engine);
    drawStroke(engine);
    for (auto _ : state)
        drawStroke(engine);
}

// The first stroke on a fresh engine, which copies the result into its work image.
void BM_PeakStroke(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    QImage result = photo.copy();
    ProcessMemory::peakAboveSource(state, photo, [&] {
        BrushDrawEngine engine;
        engine.init(&photo, &result);
        drawStrokeSettings(engine);
        drawStroke(engine);
        return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    });
}

// One live job of 8 segments of a stroke already pressed.
void drawLiveJob(benchmark::State &state, BrushDrawEngine &engine, int step)
{
    const QImage &photo = BenchKernels::image24();
    QImage result = photo.copy();
    engine.init(&photo, &result);
    QPoint at(600, 600);
    engine.pressed(at);
    drawWait(engine);
    for (auto _ : state) {
        QVariantList points;
        for (int i = 0; i < 8; ++i) {
            const QPoint next = at + QPoint(step, (i % 2) ? step / 2 : -step / 2);
            points << next << at;
            at = next.x() > 5400 ? QPoint(600, at.y() + 300 > 3400 ? 600 : at.y() + 300) : next;
        }
        engine.move(points, &result, {}, true);
        drawWait(engine);
    }
    engine.released(at);
    drawWait(engine);
}

void BM_LiveJob(benchmark::State &state)
{
    BrushDrawEngine engine;
    drawLiveJob(state, engine, 12);
}

void BM_ScatterJob(benchmark::State &state)
{
    BrushDrawEngine engine;
    engine.setRadius(30);
    engine.setSpacing(40);
    engine.setColor(QColor(200, 120, 40));
    engine.setJitterParams({{"jitter-scale", "0.5, 1.5"},
                            {"jitter-angle", "0, 360"},
                            {"jitter-position", "-1, 1"},
                            {"jitter-count", "1, 3"},
                            {"jitter-hue", "-40, 40"},
                            {"jitter-opacity", "120, 255"}});
    drawLiveJob(state, engine, 30);
}

QVariantList drawRestoreRecords()
{
    BrushDrawEngine settings;
    QRandomGenerator rng(50);
    QVariantList records;
    for (int s = 0; s < 50; ++s) {
        QVariantMap record = settings.getVariable();
        record.insert("color", QColor::fromHsv(s * 7 % 360, 200, 220));
        QVariantList points;
        // A pointer moving about 15 pixels between events, turning slowly.
        QPointF at(600 + rng.bounded(4800), 600 + rng.bounded(2800));
        double heading = rng.bounded(360.0);
        points << at.toPoint() << at.toPoint();
        for (int i = 1; i < 200; ++i) {
            heading += rng.bounded(20.0) - 10.0;
            QPointF next = at + QPointF(15 * std::cos(heading * M_PI / 180), 15 * std::sin(heading * M_PI / 180));
            next = QPointF(qBound(0.0, next.x(), 5999.0), qBound(0.0, next.y(), 3999.0));
            points << next.toPoint() << at.toPoint();
            at = next;
        }
        record.insert("pointList", points);
        records << record;
    }
    return records;
}

void BM_Restore(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantList records = drawRestoreRecords();
    BrushDrawEngine engine;
    for (auto _ : state) {
        QImage result = photo.copy();
        engine.restore(&photo, &result, records);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.counters["threads"] = engine.worker()->threadCount();
}

BENCHMARK(BM_StrokeDabs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PeakStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LiveJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_ScatterJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The stroke's dab centres as the engine lays them, and its tip in white at the
// dab strength, for the peer.
int drawWriteDabs(const QString &dir)
{
    QImage photo(6000, 4000, QImage::Format_ARGB32_Premultiplied);
    photo.fill(0);
    QImage result = photo.copy();
    BrushDrawEngine engine;
    drawStrokeSettings(engine);
    BrushDrawContext context;
    context.init(&photo, &result);
    context.processCommand({{"cmd", "pressed"}, {"parameters", engine.getVariable()},
                            {"resultImage", brushDrawVariant(&result)}});
    const QVariantMap P = context.threadParameters(
        {{"pointList", QVariantList{kDabStart, kDabStart, kDabEnd, kDabStart}}});
    const QImage tip = context.mask()->image(0);
    QImage colored(tip.size(), QImage::Format_ARGB32);
    for (int y = 0; y < tip.height(); ++y)
        for (int x = 0; x < tip.width(); ++x)
            colored.setPixel(x, y, qRgba(255, 255, 255, int(tip.constScanLine(y)[x] * context.mStrength + 0.5)));
    if (!colored.save(dir + "/tip.png"))
        return 1;
    QFile mvg(dir + "/dabs.mvg");
    if (!mvg.open(QIODevice::WriteOnly))
        return 1;
    int dabs = 0;
    const double v = context.interval();
    for (const QVariant &value : P.value("pointList").toList()) {
        const QVariantMap dab = value.toMap();
        const QPointF c = dab.value("point").toPointF();
        // A group stands for 2^level dabs spaced by the interval along the stroke (x).
        const int n = dab.value("useFast").toBool() ? 1 << dab.value("fastindex").toInt() : 1;
        for (int k = 0; k < n; ++k) {
            const double x = c.x() + (k - (n - 1) / 2.0) * v;
            mvg.write(QString::asprintf("image over %.2f,%.2f %d,%d 'tip.png'\n", x - tip.width() / 2.0,
                                        c.y() - tip.height() / 2.0, tip.width(), tip.height())
                          .toLatin1());
            ++dabs;
        }
    }
    printf("%d\n", dabs);
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--dabs") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return drawWriteDabs(QString::fromLocal8Bit(argv[2]));
    }
    // LV_BENCH_THREADS sets the drawing threads of every engine (all cores by default).
    BrushDrawWorker::setThreadCountOverride(qEnvironmentVariableIntValue("LV_BENCH_THREADS"));
    return BenchKernels::guiMain(argc, argv);
}

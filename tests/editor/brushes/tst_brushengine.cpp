// The brush engine as the brush layer drives it: strokes through their jobs, block
// filtering, undo, redo, apply and restore, the busy overlay, input that arrives
// while jobs run, cancelling, and a close while a brush's own thread draws.
#include "BrushDoubles.h"
#include "EditorTabDoubles.h"

#include "BrushDrawContext.h"
#include "BrushDrawEngine.h"
#include "BrushDrawWorker.h"
#include "EditorBrushDraw.h"

#include "EditorBrushEngineContext.h"
#include "EditorBrushStroke.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "LvTest.h"

#include <QPainter>
#include <QSemaphore>

#include <atomic>
#include <memory>

using namespace BrushTest;

namespace BrushEngineTest {

constexpr QRgb kPhoto = 0xff204060u;
constexpr QRgb kFiltered = 0xffffffffu;
constexpr int kDrawType = 1;

// An engine with the test filter brush current on a photo.
struct EngineFixture
{
    EngineFixture(int flags, const QSize &block, EditorArea *area = nullptr, const QSize &size = QSize(300, 200))
        : scoped(kFilterType, [flags, block] { return new FilterBrush(flags, block); })
        , engine(area)
    {
        engine.setSourceImage(photo(size, kPhoto));
        engine.setBrushType(kFilterType);
        engine.setBrushRadius(6);
        engine.setBrushHardness(100);
    }
    FilterBrush *brush() const { return static_cast<FilterBrush *>(engine.brushOfType(kFilterType)); }
    QRgb result(int x, int y) const { return engine.context()->resultImage().pixel(x, y); }
    ScopedBrush scoped;
    EditorBrushEngine engine;
};

} // namespace BrushEngineTest
using namespace BrushEngineTest;

class TstBrushEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void pressAndReleaseInPlaceStrokeOnePixel()
    {
        EngineFixture f(0x0b, QSize());
        JobLog log(f.engine);
        QSignalSpy strokes(&f.engine, &EditorBrushEngine::strokeChanged);
        // Released before the press's job is back: the release queues nothing itself.
        f.engine.mousePressed(QPoint(100, 80));
        f.engine.mouseReleased(QPoint(100, 80));
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(log.jobs("Stroke").size(), 2);
        QCOMPARE(log.jobs("Filter").size(), 1);
        const QVariantList list = f.engine.context()->brushStrokeList();
        QCOMPARE(list.size(), 1);
        const QPainterPath path = EditorBrushStroke::fromVariant(list.first()).path;
        QCOMPARE(path.elementAt(0).x, 100.0);
        QCOMPARE(path.elementAt(0).y, 80.0);
        QCOMPARE(path.boundingRect(), QRectF(100, 80, 1, 1));
        QCOMPARE(f.result(100, 80), kFiltered);
        QCOMPARE(f.result(130, 80), kPhoto);
        QCOMPARE(strokes.last().at(0).toBool(), true);
        QCOMPARE(strokes.last().at(1).toInt(), 1);
        QCOMPARE(strokes.last().at(2).toInt(), 0);

        // A move to the point the engine already has queues nothing.
        f.engine.mousePressed(QPoint(200, 100));
        QVERIFY(QTest::qWaitFor([&] { return log.jobs("Stroke").size() == 3; }));
        f.engine.mouseMoved(QPoint(201, 101));
        QTest::qWait(50);
        QCOMPARE(log.jobs("Stroke").size(), 3);
        f.engine.mouseReleased(QPoint(201, 101));
        QVERIFY(waitIdle(f.engine));
    }

    void undoAndRedoReplayTheStrokeList()
    {
        EditorTest::Window w;
        EngineFixture f(0x0b, QSize(), w.area());
        QSignalSpy strokes(&f.engine, &EditorBrushEngine::strokeChanged);
        stroke(f.engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.result(80, 50), kFiltered);

        // Undo of the only stroke blends back at once, without the overlay.
        f.engine.undo();
        QVERIFY(!w.tab->isWaiting());
        QVERIFY(f.engine.isIdle());
        QCOMPARE(f.result(80, 50), kPhoto);
        QCOMPARE(strokes.last().at(1).toInt(), 0);
        QCOMPARE(strokes.last().at(2).toInt(), 1);

        // Redo replays that stroke alone and filters the stroke area.
        JobLog log(f.engine);
        f.engine.redo();
        QVERIFY(w.tab->isWaiting());
        QVERIFY(waitIdle(f.engine));
        QVERIFY(!w.tab->isWaiting());
        QCOMPARE(log.jobs("Stroke").size(), 1);
        QCOMPARE(log.jobs("Filter").size(), 1);
        QCOMPARE(log.jobs("Filter").first().value("sourceRect").toRect(), f.engine.context()->strokeRect());
        QCOMPARE(f.result(80, 50), kFiltered);
        QCOMPARE(strokes.last().at(1).toInt(), 1);
        QCOMPARE(strokes.last().at(2).toInt(), 0);

        // With two strokes, undo replays the first under the overlay.
        stroke(f.engine, {QPoint(40, 150), QPoint(120, 150)});
        QVERIFY(waitIdle(f.engine));
        f.engine.undo();
        QVERIFY(w.tab->isWaiting());
        QVERIFY(waitIdle(f.engine));
        QVERIFY(!w.tab->isWaiting());
        QCOMPARE(f.result(80, 150), kPhoto);
        QCOMPARE(f.result(80, 50), kFiltered);

        // Undo-all keeps the strokes redoable.
        f.engine.undoAll();
        QCOMPARE(f.result(80, 50), kPhoto);
        QCOMPARE(f.engine.context()->redoStrokeCount(), 2);
    }

    void withoutUndoFlagUndoDoesNothingAndUndoAllDiscards()
    {
        EngineFixture f(0x03, QSize());
        stroke(f.engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(waitIdle(f.engine));
        f.engine.undo();
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.engine.context()->strokeCount(), 1);
        QCOMPARE(f.result(80, 50), kFiltered);
        f.engine.undoAll();
        f.engine.redo();
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.engine.context()->strokeCount(), 0);
        QCOMPARE(f.engine.context()->redoStrokeCount(), 0);
        QCOMPARE(f.result(80, 50), kPhoto);
    }

    void modesAndBrushChanges()
    {
        EngineFixture f(0x0b, QSize());
        f.engine.setBrushMode(2);
        QCOMPARE(f.engine.brushMode(), 1);
        f.brush()->setFlags(EditorBrush::HasPick, true);
        f.engine.setBrushMode(2);
        QCOMPARE(f.engine.brushMode(), 2);

        QSignalSpy changed(&f.engine, &EditorBrushEngine::brushChanged);
        QSignalSpy rects(&f.engine, &EditorBrushEngine::rectUpdated);
        f.engine.apply();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rects.count(), 1);
        QVERIFY(rects.first().at(0).toRectF().isEmpty());

        f.engine.setBrushMode(0);
        stroke(f.engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(waitIdle(f.engine));
        f.engine.setBrushType(kFilterType);
        QCOMPARE(changed.count(), 0);
        f.engine.setBrushType(17);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.engine.brushType(), 17);
        const QImage applied = changed.first().at(0).value<QImage>();
        QCOMPARE(applied.pixel(80, 50), kFiltered);
        const QVariantMap state = changed.first().at(1).toMap();
        QCOMPARE(state.keys(), (QStringList{"brush", "brushParameters", "brushStrokeList"}));
        QCOMPARE(state.value("brushStrokeList").toList().size(), 1);
        // The applied result is the new source.
        QCOMPARE(f.engine.sourceImage().pixel(80, 50), kFiltered);
    }

    void restoreReplaysAStateOrAnswersAtOnce()
    {
        EngineFixture f(0x0b, QSize(64, 64));
        QSignalSpy changed(&f.engine, &EditorBrushEngine::brushChanged);
        QSignalSpy restored(&f.engine, &EditorBrushEngine::restored);
        const QImage source = f.engine.sourceImage();
        stroke(f.engine, {QPoint(40, 50), QPoint(220, 60)});
        QVERIFY(waitIdle(f.engine));
        stroke(f.engine, {QPoint(100, 20), QPoint(100, 180)});
        QVERIFY(waitIdle(f.engine));
        f.engine.apply();
        QCOMPARE(changed.count(), 1);
        const QImage painted = changed.first().at(0).value<QImage>();
        const QVariantMap state = changed.first().at(1).toMap();

        f.engine.restore(source, state);
        QCOMPARE(restored.count(), 0);
        QVERIFY(QTest::qWaitFor([&] { return restored.count() == 1; }));
        // The replay draws each stroke in one go where the live stroke came in
        // segments: only antialiased edge pixels may differ, and only a little.
        const QImage replayed = restored.first().at(0).value<QImage>();
        QCOMPARE(replayed.size(), painted.size());
        int paintedPixels = 0;
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const int diff = qAbs(qRed(painted.pixel(x, y)) - qRed(replayed.pixel(x, y)));
                QVERIFY2(diff <= 64, qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
                differing += diff > 2 ? 1 : 0;
                paintedPixels += painted.pixel(x, y) != kPhoto ? 1 : 0;
            }
        }
        QVERIFY(paintedPixels > 2000);
        QVERIFY(differing * 50 < paintedPixels);
        QCOMPARE(replayed.pixel(130, 55), kFiltered);
        QCOMPARE(replayed.pixel(100, 150), kFiltered);
        QCOMPARE(replayed.pixel(250, 150), kPhoto);
        QVERIFY(waitIdle(f.engine));

        // Answered inside the call: no strokes, no brush, a brush of no engine.
        QVariantMap empty = state;
        empty.insert("brushStrokeList", QVariantList());
        QVariantMap noBrush = state;
        noBrush.remove("brush");
        QVariantMap stranger = state;
        EditorBrushFactory other;
        stranger.insert("brush", QVariant::fromValue(static_cast<void *>(other.brushOfType(17))));
        for (const QVariantMap &s : {empty, noBrush, stranger}) {
            restored.clear();
            f.engine.restore(source, s);
            QCOMPARE(restored.count(), 1);
            QCOMPARE(restored.first().at(0).value<QImage>(), source);
        }
    }

    void filteredBlocksAreReusedByLaterStrokes()
    {
        EngineFixture f(0x0b, QSize(512, 512), nullptr, QSize(1000, 600));
        JobLog log(f.engine);
        stroke(f.engine, {QPoint(100, 100), QPoint(200, 100)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(log.jobs("Filter").size(), 1);
        QCOMPARE(log.jobs("Filter").first().value("blockIndex").toInt(), 0);
        QCOMPARE(log.jobs("Filter").first().value("rect").toRect(), QRect(0, 0, 512, 512));
        stroke(f.engine, {QPoint(100, 300), QPoint(200, 300)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(log.jobs("Filter").size(), 1);
        QCOMPARE(f.result(150, 300), kFiltered);
        // Across into the block to the right: only that block is filtered.
        stroke(f.engine, {QPoint(450, 200), QPoint(600, 200)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(log.jobs("Filter").size(), 2);
        QCOMPARE(log.jobs("Filter").last().value("blockIndex").toInt(), 1);
        QCOMPARE(f.result(580, 200), kFiltered);
    }

    // After an apply the next stroke works on the applied picture with the masks
    // kept from before: its mask and result are those of a fresh engine given the
    // applied picture, soft edges, blocks and the picture outside the stroke alike.
    void strokeAfterApplyMatchesAFreshEngine_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("block");
        QTest::newRow("small, one block") << QSize(301, 257) << QSize(512, 512);
        QTest::newRow("odd blocks") << QSize(1031, 777) << QSize(253, 199);
    }
    void strokeAfterApplyMatchesAFreshEngine()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, block);
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 255));
        const QList<QPoint> second{QPoint(size.width() / 8, size.height() / 3), QPoint(size.width() / 2, size.height() / 2),
                                   QPoint(size.width() * 7 / 8, size.height() * 2 / 3)};
        EngineFixture used(0x0b, block, nullptr, size);
        used.engine.setSourceImage(picture);
        used.engine.setBrushRadius(40);
        used.engine.setBrushHardness(0);
        used.brush()->colour = 0xff102030u;
        stroke(used.engine, {QPoint(0, size.height() / 2), QPoint(size.width() - 1, size.height() / 2)});
        QVERIFY(waitIdle(used.engine));
        const QRect first = used.engine.context()->strokeRect();
        used.engine.apply();
        QVERIFY(waitIdle(used.engine));
        const QImage applied = used.engine.sourceImage().copy();
        QVERIFY(applied != picture);
        // Outside a stroke's rectangle its result is the picture it was drawn on.
        auto changedOutside = [](const QImage &image, const QImage &before, const QRect &rect) {
            int changed = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    changed += !rect.contains(x, y) && image.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
            return changed;
        };
        QCOMPARE(changedOutside(applied, picture, first), 0);
        used.engine.setBrushRadius(25);
        used.engine.setBrushHardness(30);
        used.brush()->colour = 0xffe0c0a0u;
        stroke(used.engine, second);
        QVERIFY(waitIdle(used.engine));

        EngineFixture fresh(0x0b, block, nullptr, size);
        fresh.engine.setSourceImage(applied);
        fresh.engine.setBrushRadius(25);
        fresh.engine.setBrushHardness(30);
        fresh.brush()->colour = 0xffe0c0a0u;
        stroke(fresh.engine, second);
        QVERIFY(waitIdle(fresh.engine));

        QCOMPARE(used.engine.context()->maskImage(), fresh.engine.context()->maskImage());
        const QImage result = used.engine.context()->resultImage();
        QCOMPARE(result, fresh.engine.context()->resultImage());
        QVERIFY(result != applied);
        QCOMPARE(changedOutside(result, applied, used.engine.context()->strokeRect()), 0);
        QCOMPARE(used.engine.sourceImage(), applied);
    }

    void paintShowsTheResultTheSourceOrTheMask()
    {
        EngineFixture f(0x0b, QSize());
        stroke(f.engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(waitIdle(f.engine));
        QImage view(300, 200, QImage::Format_ARGB32_Premultiplied);
        auto render = [&](bool compare) {
            view.fill(0);
            QPainter painter(&view);
            const QRectF all(0, 0, 300, 200);
            f.engine.paint(&painter, all.translated(-150, -100), all, all, 1.0, compare);
            painter.end();
            return view.copy();
        };
        QCOMPARE(render(false).pixel(80, 50), kFiltered);
        QCOMPARE(render(false).pixel(80, 150), kPhoto);
        QCOMPARE(render(true).pixel(80, 50), kPhoto);
        // The mask shows as the stroke pattern over the photo.
        QSignalSpy mask(&f.engine, &EditorBrushEngine::maskOnChanged);
        f.engine.setMaskOn(true);
        QCOMPARE(mask.count(), 1);
        const QImage overlay = render(false);
        QVERIFY(overlay.pixel(80, 50) != kPhoto && overlay.pixel(80, 50) != kFiltered);
        QVERIFY(qRed(overlay.pixel(80, 50)) > qRed(kPhoto));
        QCOMPARE(overlay.pixel(80, 150), kPhoto);
    }

    void progressIsMappedOntoBlocksAndReplays_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("replaying");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("shown");
        QTest::newRow("block 2 of 4, half") << 50 << false << 4 << 2 << 62;
        QTest::newRow("replay 33..66, start") << 0 << true << 0 << -1 << 33;
        QTest::newRow("replay 33..66, end") << 100 << true << 0 << -1 << 66;
        QTest::newRow("whole rectangle") << 40 << false << 0 << -1 << 40;
    }
    void progressIsMappedOntoBlocksAndReplays()
    {
        QFETCH(int, value);
        QFETCH(bool, replaying);
        QFETCH(int, blocks);
        QFETCH(int, cursor);
        QFETCH(int, shown);
        QCOMPARE(EditorBrushEngine::mapProgress(value, replaying, 33, 66, blocks, cursor), shown);
    }

    void inputDuringFilteringWaitsAndIsPaintedAfterwards()
    {
        EditorTest::Window w;
        EngineFixture f(0x0b, QSize(), w.area());
        QSemaphore gate;
        f.brush()->gate = &gate;
        stroke(f.engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(QTest::qWaitFor([&] { return f.brush()->runs == 1; }));
        // A second stroke while the first one's filtering waits on the gate.
        stroke(f.engine, {QPoint(40, 150), QPoint(120, 150)});
        QTest::qWait(50);
        QCOMPARE(f.engine.context()->strokeCount(), 1);
        QCOMPARE(f.result(80, 50), kPhoto);
        gate.release(2);
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.engine.context()->strokeCount(), 2);
        QCOMPARE(f.result(80, 50), kFiltered);
        QCOMPARE(f.result(80, 150), kFiltered);
        QVERIFY(!w.tab->isWaiting());
    }

    void cancelledStrokeLeavesNoTrace()
    {
        EditorTest::Window w;
        EngineFixture f(0x0b | EditorBrush::CancelableFilter, QSize(100, 100), w.area());
        QSemaphore gate;
        f.brush()->gate = &gate;
        JobLog log(f.engine);
        // Across blocks 0 and 1: the first block is filtered, the second cancelled.
        stroke(f.engine, {QPoint(20, 50), QPoint(180, 50)});
        gate.release(1);
        QVERIFY(QTest::qWaitFor([&] { return f.brush()->runs == 2; }));
        f.engine.waitingCancelRequested();
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.engine.context()->strokeCount(), 0);
        QVERIFY(!w.tab->isWaiting());
        QCOMPARE(f.result(50, 50), kPhoto);

        // A diagonal stroke across the cancelled one inside the filtered block: its
        // blend covers the cancelled path, which must show the photo.
        f.brush()->gate = nullptr;
        stroke(f.engine, {QPoint(10, 10), QPoint(90, 90)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(f.engine.context()->strokeCount(), 1);
        QCOMPARE(log.jobs("Filter").size(), 2);
        QCOMPARE(f.result(50, 50), kFiltered);
        QCOMPARE(f.result(30, 30), kFiltered);
        for (int x : {20, 30, 70, 85})
            QCOMPARE(f.result(x, 50), kPhoto);
    }

    // A brush whose blocks cannot be cancelled gets the next block queued behind the
    // running one, so that the filter thread goes on to it while this thread places
    // the first; a cancellable brush's blocks run one at a time. Either way every
    // block is filtered once and placed.
    void blocksAreQueuedAheadUnlessCancellable_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("queuedAtOnce");
        QTest::newRow("not cancellable") << 0x0b << 2;
        QTest::newRow("cancellable") << (0x0b | EditorBrush::CancelableFilter) << 1;
    }
    void blocksAreQueuedAheadUnlessCancellable()
    {
        QFETCH(int, flags);
        QFETCH(int, queuedAtOnce);
        EngineFixture f(flags, QSize(100, 100));
        QSemaphore gate;
        f.brush()->gate = &gate;
        int requests = 0;
        QObject::connect(f.engine.findChild<FilterProcessor *>(), &FilterProcessor::processRequested, &f.engine,
                         [&](FilterProcessor *, FilterWorker *, const QImage &, const ActionProperty &job) {
                             requests += job.action() == QLatin1String("Filter") ? 1 : 0;
                         });
        auto filterRequests = [&] { return requests; };
        // Across blocks 0, 1 and 2 of the top row.
        stroke(f.engine, {QPoint(20, 50), QPoint(280, 50)});
        QVERIFY(QTest::qWaitFor([&] { return f.brush()->runs == 1; }));
        QTest::qWait(30);
        QCOMPARE(filterRequests(), queuedAtOnce);
        gate.release(3);
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(filterRequests(), 3);
        QCOMPARE(int(f.brush()->runs), 3);
        QCOMPARE(f.engine.context()->strokeCount(), 1);
        for (int x : {50, 150, 250})
            QCOMPARE(f.result(x, 50), kFiltered);
    }

    // A block that fails while the next one is queued ends its stroke once that one
    // is back, as a cancel does, and once: no block of it is placed, no later block
    // is asked for, the stroke before it stays, and the next stroke filters as usual.
    void failedBlockEndsTheStrokeAfterTheQueuedOne()
    {
        EngineFixture f(0x0b, QSize(100, 100));
        stroke(f.engine, {QPoint(20, 150), QPoint(280, 150)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(int(f.brush()->runs), 3);
        f.brush()->failingRun = 4;
        {
            LvTest::WarningCatcher warnings;
            stroke(f.engine, {QPoint(20, 50), QPoint(280, 50)});
            QVERIFY(waitIdle(f.engine));
            QVERIFY(warnings.messages().join(QLatin1Char('\n')).contains(QLatin1String("worker failed")));
        }
        QCOMPARE(int(f.brush()->runs), 5);
        QCOMPARE(f.engine.context()->strokeCount(), 1);
        for (int x : {50, 150, 250}) {
            QCOMPARE(f.result(x, 50), kPhoto);
            QCOMPARE(f.result(x, 150), kFiltered);
        }
        stroke(f.engine, {QPoint(20, 50), QPoint(280, 50)});
        QVERIFY(waitIdle(f.engine));
        QCOMPARE(int(f.brush()->runs), 8);
        QCOMPARE(f.engine.context()->strokeCount(), 2);
        for (int x : {50, 150, 250})
            QCOMPARE(f.result(x, 50), kFiltered);
    }

    void engineWorksOnTheThreadsOfItsController_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("three threads") << 3;
    }

    void engineWorksOnTheThreadsOfItsController()
    {
        // Given a controller of its own, the engine filters its blocks there and
        // splits the GUI thread's pixel work into no more bands than that
        // controller has threads, whatever the machine's core count; it says
        // once that the stroke is done.
        QFETCH(int, threads);
        FilterWorkerControllerHolder holder(threads);
        ScopedBrush scoped(kFilterType, [] { return new FilterBrush(0x0b, QSize()); });
        EditorBrushEngine engine(nullptr, nullptr, &holder);
        engine.setSourceImage(photo(QSize(300, 200), kPhoto));
        engine.setBrushType(kFilterType);
        engine.setBrushRadius(6);
        engine.setBrushHardness(100);
        QSignalSpy idle(&engine, &EditorBrushEngine::idle);
        stroke(engine, {QPoint(40, 50), QPoint(120, 50)});
        QVERIFY(idle.wait(10000));
        QVERIFY(engine.isIdle());
        QTest::qWait(20);
        QCOMPARE(idle.count(), 1);
        QCOMPARE(engine.context()->resultImage().pixel(80, 50), kFiltered);
        QCOMPARE(engine.brushOfType(kFilterType)->workerController(), holder.controller());
        QCOMPARE(engine.context()->threadCount(), threads);
    }

    void commandBrushGetsTheInputAsCommands()
    {
        ScopedBrush scoped(kCommandType, [] { return new RecordingCommandBrush; });
        EditorBrushEngine engine(nullptr);
        engine.setSourceImage(photo());
        engine.setBrushType(kCommandType);
        auto *brush = static_cast<RecordingCommandBrush *>(engine.brush());
        QVERIFY(brush);
        QSignalSpy strokes(&engine, &EditorBrushEngine::strokeChanged);
        engine.setBrushRadius(9);
        stroke(engine, {QPoint(5, 6), QPoint(7, 8)});
        QList<int> ids;
        for (const auto &command : brush->commands)
            ids << command.first;
        QCOMPARE(ids, (QList<int>{12, 13, 1, 2, 3, 5, 6, 4}));
        QCOMPARE(brush->commands.at(2).second.toPoint(), QPoint(5, 6));
        QCOMPARE(strokes.last().at(1).toInt(), 3);
        QCOMPARE(strokes.last().at(2).toInt(), 2);
        brush->commands.clear();
        JobLog log(engine);
        engine.undo();
        QVERIFY(waitIdle(engine));
        QCOMPARE(log.jobs("Custom").size(), 1);
        QCOMPARE(log.jobs("Custom").first().value("_cmd").toString(), QStringLiteral("undo"));
        QCOMPARE(brush->commands.first().first, int(EditorBrush::UndoCommand));
        emit brush->workerProcessRequested({{"k", 5}});
        QVERIFY(waitIdle(engine));
        QCOMPARE(log.jobs("Custom").size(), 2);
        bool ranHeavyWork = false;
        for (const auto &command : brush->commands)
            ranHeavyWork |= command.first == EditorBrush::WorkerProcessCommand && command.second.toMap().value("k") == 5;
        QVERIFY(ranHeavyWork);
    }

    void closeWhileTheDrawBrushDrawsEndsItsJobBeforeThePictures()
    {
        // A close that does not wait for the stroke: the drawing thread's job, held
        // as it is about to copy its rows into the engine's result, goes on only
        // when the close stops that thread. It must end before the engine's
        // pictures go (they are gone by destroyed()); under the address sanitizer
        // a job that ends later writes into freed memory.
        auto engine = std::make_unique<EditorBrushEngine>(nullptr);
        engine->setSourceImage(photo(QSize(2400, 1600), kPhoto));
        engine->setBrushType(kDrawType);
        auto *draw = qobject_cast<EditorBrushDraw *>(engine->brush());
        QVERIFY(draw);
        QSemaphore held;
        QSemaphore release;
        std::atomic<bool> holding{true};
        std::atomic<bool> jobEnded{false};
        bool endedFirst = false;
        BrushDrawWorker *worker = draw->engine()->worker();
        connect(worker, &BrushDrawWorker::processed, worker, [&] { jobEnded = true; }, Qt::DirectConnection);
        connect(draw->engine(), &BrushDrawEngine::finished, draw->engine(), [&] { release.release(); },
                Qt::DirectConnection);
        connect(engine.get(), &QObject::destroyed, [&] { endedFirst = jobEnded.load(); });
        BrushDrawContext::setCopyHook([&] {
            if (holding.exchange(false)) {
                held.release();
                release.acquire();
            }
        });
        engine->mousePressed(QPoint(1200, 800));
        const bool reached = held.tryAcquire(1, 20000);
        if (!reached)
            holding = false;
        engine.reset();
        BrushDrawContext::setCopyHook({});
        QVERIFY(reached);
        QVERIFY(jobEnded.load());
        QVERIFY(endedFirst);
    }
};

LV_TEST_CLASS(TstBrushEngine)
#include "tst_brushengine.moc"

// The brush's drawing worker: the split of work over its threads, the pool size,
// cancelled requests, the answers of plain and minus strokes, the copy of pending
// rectangles, and many strokes with cancelling waits between them.
#include "BrushDrawContext.h"
#include "CoParallel.h"
#include "BrushDrawEngine.h"
#include "BrushDrawMask.h"
#include "BrushDrawWorker.h"
#include "LvTest.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Only drawmode varies between tests: 0 for a plain stroke, 1 for minus. The pixel checks rely on
// the strong red paint and the radius of 20.
QVariantMap drawWorkerSettings(int drawMode)
{
    return {{"mode", 0},         {"drawmode", drawMode}, {"strength", 1.0},    {"amount", 100},
            {"useSpacing", true}, {"spacing", 10},       {"spaceMax", 2.0},    {"spaceMin", 0.01},
            {"color", QColor(250, 10, 10)}, {"radius", 20}, {"radiusMax", 20}, {"opacity", 100}};
}

QImage drawWorkerPicture()
{
    QImage image(150, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(30, 120, 60));
    return image;
}

// The image goes in as a pointer, so it must outlive the call that handles the job. The stroke
// runs along row 50 to column 120 and back.
QVariantMap drawWorkerJob(QImage *result, bool useThread)
{
    return {{"pointList", QVariantList{QPoint(20, 50), QPoint(20, 50), QPoint(120, 50), QPoint(20, 50)}},
            {"resultImage", brushDrawVariant(result)},
            {"useThread", useThread}};
}

using DrawWorkerRanges = QList<QPair<int, int>>;

// A worker bound to a picture, with a stroke pressed.
struct DrawWorkerFixture
{
    QImage source = drawWorkerPicture();
    // A deep copy, so painting into result leaves source as the reference. Member order matters:
    // source must exist before it is copied, and the worker, declared last, is destroyed before
    // the images it was given.
    QImage result = source.copy();
    BrushDrawWorker worker;
    DrawWorkerFixture()
    {
        worker.processCommand({{"cmd", "init"}, {"sourceImage", brushDrawVariant(&source)},
                               {"resultImage", brushDrawVariant(&result)}});
        press(0);
    }
    // Sends new settings without restoring the result's pixels, so a second press with mode 1
    // works on what the first stroke painted.
    void press(int drawMode)
    {
        worker.processCommand({{"cmd", "pressed"}, {"parameters", drawWorkerSettings(drawMode)},
                               {"resultImage", brushDrawVariant(&result)}});
    }
};

} // namespace

class TstDrawWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemSplits_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("threads");
        QTest::addColumn<DrawWorkerRanges>("items");
        // Ranges are half-open and the remainder goes to the front: 10 items on 4 threads give 2
        // each with 2 over, so the first two ranges hold 3.
        QTest::newRow("10 on 4") << 10 << 4 << DrawWorkerRanges{{0, 3}, {3, 6}, {6, 8}, {8, 10}};
        // With fewer items than threads there is one range per item and no empty range.
        QTest::newRow("3 on 8") << 3 << 8 << DrawWorkerRanges{{0, 1}, {1, 2}, {2, 3}};
        DrawWorkerRanges sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.append({i, i + 1});
        QTest::newRow("16 on 16") << 16 << 16 << sixteen;
        QTest::newRow("none") << 0 << 4 << DrawWorkerRanges{};
    }

    void itemSplits()
    {
        QFETCH(int, n);
        QFETCH(int, threads);
        QFETCH(DrawWorkerRanges, items);
        QCOMPARE(BrushDrawWorker::splitItems(n, threads), items);
    }

    void poolSize()
    {
        // The count is held between 1 and 16: 0 and -1 rise to 1, 24 drops to 16, and 8 passes
        // through.
        QCOMPARE(BrushDrawWorker::threadCountFor(0), 1);
        QCOMPARE(BrushDrawWorker::threadCountFor(-1), 1);
        QCOMPARE(BrushDrawWorker::threadCountFor(24), 16);
        QCOMPARE(BrushDrawWorker::threadCountFor(8), 8);
        BrushDrawWorker worker;
        QCOMPARE(worker.threadCount(), BrushDrawWorker::threadCountFor(CoParallel::usableCores()));
    }

    void abortedRequest()
    {
        DrawWorkerFixture f;
        BrushDrawWorker &worker = f.worker;
        QImage &source = f.source;
        QImage &result = f.result;
        worker.context()->mask()->addMultipleMask({QImage(4, 4, QImage::Format_Alpha8)});
        // Raised before a direct call on this thread, so the request is cancelled from the start
        // and the test does not depend on timing.
        worker.mAborted = true;
        QSignalSpy answers(&worker, &BrushDrawWorker::processed);
        worker.process(drawWorkerJob(&result, true));
        QCOMPARE(answers.size(), 1);
        // A cancelled request still answers once, with an empty map. It must also drop the queued
        // mask and leave the result image alone.
        QVERIFY(answers.first().first().toMap().isEmpty());
        QVERIFY(worker.context()->mask()->mMultiMasks.isEmpty());
        QCOMPARE(result, source);
    }

    void plainAndMinusAnswers()
    {
        DrawWorkerFixture f;
        BrushDrawWorker &worker = f.worker;
        QImage &source = f.source;
        QImage &result = f.result;
        QSignalSpy answers(&worker, &BrushDrawWorker::processed);
        QSignalSpy rects(&worker, &BrushDrawWorker::rectUpdated);
        worker.process(drawWorkerJob(&result, true));
        QCOMPARE(answers.size(), 1);
        QVariantMap answer = answers.takeFirst().first().toMap();
        // A plain stroke reports its area through rectUpdated instead, so the final answer carries
        // a null rectangle.
        QVERIFY(answer.value("updateRect").toRect().isNull());
        QVERIFY(answer.value("useThread").toBool());
        QVERIFY(!answer.contains("extraParam"));
        QVERIFY(!rects.isEmpty());
        QRectF painted;
        for (const QList<QVariant> &args : rects)
            painted |= args.first().toRectF();
        QVERIFY(painted.contains(QPointF(70, 50)));
        // On the stroke, red rises from 30 towards 250. Row 5 lies 45 rows above it, beyond the
        // radius of 20, and must keep the source colour.
        QVERIFY(qRed(result.pixel(70, 50)) > 150);
        QCOMPARE(result.pixel(70, 5), source.pixel(70, 5));

        // Minus mode brings the source back and reports the erased rectangle only.
        rects.clear();
        f.press(1);
        QVariantMap job = drawWorkerJob(&result, true);
        job.insert("extraParam", QVariantMap{{"num", 4}, {"pos", 2}});
        worker.process(job);
        answer = answers.takeFirst().first().toMap();
        const QRect erased = answer.value("updateRect").toRect();
        QVERIFY(erased.contains(QPoint(70, 50)));
        QVERIFY(rects.isEmpty());
        QCOMPARE(answer.value("extraParam").toMap().value("pos").toInt(), 2);
        // Some paint may remain: red must fall below 90, whereas after the plain stroke it was
        // above 150.
        QVERIFY(std::abs(qRed(result.pixel(70, 50)) - qRed(source.pixel(70, 50))) < 60);
        QCOMPARE(result.pixel(70, 5), source.pixel(70, 5));
    }

    void pendingRectanglesAtTheEdges()
    {
        QImage source = drawWorkerPicture();
        QImage result = source.copy();
        BrushDrawContext context;
        context.init(&source, &result);
        context.processCommand({{"cmd", "pressed"}, {"parameters", drawWorkerSettings(0)},
                                {"resultImage", brushDrawVariant(&result)}});
        context.workImage()->fill(qRgb(1, 2, 3));
        // The two strips are one pixel thick and touch the outermost row and column, where a bound
        // that is short by one would show.
        context.updateResult(QRect(0, 0, source.width(), 1), &result);
        context.updateResult(QRect(source.width() - 1, 0, 1, source.height()), &result);
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(result.pixel(x, 0), qRgb(1, 2, 3));
        for (int y = 0; y < source.height(); ++y)
            QCOMPARE(result.pixel(source.width() - 1, y), qRgb(1, 2, 3));
        QCOMPARE(result.pixel(10, 10), source.pixel(10, 10));
        // Beyond the image: clipped, nothing else copied.
        context.updateResult(QRect(-5, 50, 3, 3), &result);
        QCOMPARE(result.pixel(0, 50), source.pixel(0, 50));
    }

    void manyStrokesWithCancellingWaits()
    {
        QImage source = drawWorkerPicture();
        QImage result = source.copy();
        BrushDrawEngine engine;
        engine.init(&source, &result);
        engine.setRadius(8);
        engine.setSpacing(5);
        // The remainders keep the points inside the 150 × 100 picture. Cancelling waits follow
        // strokes 0, 3, 6 and so on, so new strokes start both after a cancel and without one.
        for (int i = 0; i < 200; ++i) {
            engine.pressed(QPoint(i % 150, 10 + i % 80));
            engine.moved(QPoint((i * 7) % 150, (i * 3) % 100));
            engine.moved(QPoint((i * 11) % 150, (i * 5) % 100));
            engine.released(QPoint());
            if (i % 3 == 0)
                engine.waitThread(true);
        }
        engine.waitThread(false);
        QCOMPARE(engine.jobCount(), 0);
        // Cancelled strokes count as undo steps too, hence 200. The abort flag must be down again,
        // or the next request would be dropped as in abortedRequest.
        QCOMPARE(engine.undoCount(), 200);
        QVERIFY(!engine.worker()->mAborted.load());
    }
};

LV_TEST_CLASS(TstDrawWorker)
#include "tst_drawworker.moc"

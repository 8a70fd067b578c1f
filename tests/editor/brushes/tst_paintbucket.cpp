// The paint bucket engine: fills and strokes, their records, undo, redo, reset,
// refresh after a settings change, the saved form, records read back from outside,
// and a stroke while a job runs on another thread.
#include "BrushPaintBucketEngine.h"
#include "CoBrush.h"
#include "FilterWorkerController.h"
#include "LvTest.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

const QRgb kSky = qRgb(90, 150, 230);
const QRgb kGrass = qRgb(40, 160, 60);
const QRgb kRoof = qRgb(200, 30, 30);
// Only 10 away from kSky in red and in green, with equal blue. That is too far for tolerance 1 and
// near enough for tolerance 100, which refreshAfterATolerance relies on.
const QRgb kHaze = qRgb(100, 160, 230);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Sky above row 40, grass below, a roof square in the sky, and a second sky
// patch cut off by a grass band.
QImage bucketScene()
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGrass);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            image.setPixel(x, y, kSky);
    for (int y = 10; y < 25; ++y)
        for (int x = 20; x < 35; ++x)
            image.setPixel(x, y, kRoof);
    // Written after the sky, so it replaces it in columns 60 to 119 of rows 0 to 3. The strip
    // borders the sky below, so a contiguous fill from (5, 5) can reach (70, 1) when the tolerance
    // allows it.
    for (int y = 0; y < 4; ++y)
        for (int x = 60; x < 120; ++x)
            image.setPixel(x, y, kHaze);
    // Columns 80 to 99, rows 60 to 69, with grass on all four sides. The tests probe it at (90,
    // 65) to tell a contiguous fill from one that matches colour across the whole picture.
    for (int y = 60; y < 70; ++y)
        for (int x = 80; x < 100; ++x)
            image.setPixel(x, y, kSky);
    return image;
}

// An engine bound to its own pair of images. init() hands over the addresses of source and result,
// and later calls pass only points, so both must stay in place while the engine works. The engine
// is declared last and is therefore destroyed first, while the controller and images still exist.
struct Bucket
{
    FilterWorkerController controller{2};
    QImage source = bucketScene();
    // A separate pixel buffer: the engine paints here and source stays as the baseline for
    // comparisons. It has to be declared after source, because members are initialised in that
    // order.
    QImage result = source.copy();
    std::unique_ptr<BrushPaintBucketEngine> engine = std::make_unique<BrushPaintBucketEngine>();

    explicit Bucket(QRgb fill = kRed, bool blur = false)
    {
        engine->setController(&controller);
        engine->setBlurMask(blur);
        engine->setBrush(CoBrush(QColor(fill), QString(), 255));
        engine->init(&source, &result);
    }
    // A fill needs this one call, with no press before it. The pressed, moved and released calls
    // belong to strokes and do nothing in the fill mode.
    void fill(const QPoint &point) { engine->releaseProcessed(point); }
    // Needs at least one point, because first() and last() require a non-empty list. With two or
    // more points the last is sent twice: {A, B} becomes pressed(A), moved(B), released(B).
    void stroke(BrushPaintBucketEngine::BucketMode mode, const QList<QPoint> &points)
    {
        engine->setMode(mode);
        engine->pressed(points.first());
        for (int i = 1; i < points.size(); ++i)
            engine->moved(points.at(i));
        engine->released(points.last());
        // Back to the fill mode, so that a later fill() or stroke() on the same engine does not
        // inherit the stroke mode.
        engine->setMode(BrushPaintBucketEngine::BucketFill);
    }
    // Call only after something has been recorded: last() on an empty list is not allowed.
    QVariantMap last() const { return engine->undoList().last().toMap(); }
};

// One byte per pixel, so this suits the unpacked mask only. 0 is fully filled, 255 is untouched,
// and values between are partly covered edges. The coordinates are not checked.
int maskAt(const QImage &mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

// Turns a record's packed mask back into one byte per pixel. The real size comes from "maskSize",
// since the packed image is only 15 wide for a picture 120 wide.
QImage unpacked(const QVariantMap &record)
{
    return BrushPaintBucketEngine::restoreMaskBitsDirect(record.value("mask").value<QImage>(),
                                                         record.value("maskSize").toSize());
}

// Every test builds its own Bucket, so none depends on what another one filled. They check up to
// three views of the same work: the painted result, the live mask and the records in the undo
// list. The probe points come from the layout of bucketScene().
class TstPaintBucket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillModeIgnoresStrokes()
    {
        Bucket b;
        QSignalSpy updated(b.engine.get(), &BrushPaintBucketEngine::rectUpdated);
        // No setMode() call comes first, so this also pins the fill mode as the state of a new
        // engine. An empty rectangle means that nothing was drawn.
        QCOMPARE(b.engine->pressed(QPoint(50, 20)), QRect());
        b.engine->moved(QPoint(60, 20));
        b.engine->released(QPoint(70, 20));
        QCOMPARE(b.result, b.source);
        QCOMPARE(b.engine->undoCount(), 0);
        QCOMPARE(updated.count(), 0);
    }

    void fillAtAPoint()
    {
        Bucket b;
        QSignalSpy updated(b.engine.get(), &BrushPaintBucketEngine::rectUpdated);
        b.fill(QPoint(5, 5));
        QCOMPARE(b.engine->undoCount(), 1);
        QCOMPARE(updated.count(), 1);
        // The reported area is the whole picture, although the grass and the roof keep their
        // pixels.
        QCOMPARE(updated.first().first().toRectF(), QRectF(0, 0, 120, 80));
        QCOMPARE(b.result.pixel(5, 5), 0xff000000u | kRed);
        QCOMPARE(b.result.pixel(25, 15), 0xff000000u | kRoof);   // the roof is another colour
        QCOMPARE(b.result.pixel(5, 50), 0xff000000u | kGrass);
        QCOMPARE(b.result.pixel(90, 65), 0xff000000u | kSky);    // sky cut off by grass
        const QVariantMap record = b.last();
        // A fill is recorded as mode 2; strokes in the add mode are recorded as 0, as
        // strokeDuringARefreshJob checks.
        QCOMPARE(record.value("mode").toInt(), 2);
        QCOMPARE(record.value("point").toPoint(), QPoint(5, 5));
        // The test never sets a tolerance, so 50 is the engine's own starting value.
        QCOMPARE(record.value("tolerance").toInt(), 50);
        QCOMPARE(record.value("feathering").toInt(), 0);
        QCOMPARE(record.value("maskSize").toSize(), QSize(120, 80));
        // Eight mask pixels share one byte: 120 / 8 = 15 bytes across, with the 80 rows unchanged.
        QCOMPARE(record.value("mask").value<QImage>().size(), QSize(15, 80));
        QVERIFY(record.contains("blend"));
        // Not contiguous: the cut-off sky patch too.
        Bucket all;
        all.engine->setContiguous(false);
        all.fill(QPoint(5, 5));
        QCOMPARE(all.result.pixel(90, 65), 0xff000000u | kRed);
    }

    // A click beside the picture fills, records and reports nothing.
    void clickOutsideIsIgnored_data()
    {
        QTest::addColumn<QPoint>("point");
        // The picture is 120 x 80, so valid points end at (119, 79). Each row steps just one pixel
        // past an edge, which catches a bounds check that is off by one.
        QTest::newRow("right") << QPoint(120, 5);
        QTest::newRow("below") << QPoint(5, 80);
        QTest::newRow("left") << QPoint(-1, 5);
    }
    void clickOutsideIsIgnored()
    {
        QFETCH(QPoint, point);
        Bucket b;
        QSignalSpy updated(b.engine.get(), &BrushPaintBucketEngine::rectUpdated);
        b.fill(point);
        QCOMPARE(b.engine->undoCount(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(b.result, b.source);
    }

    void strokeDot()
    {
        Bucket b;
        b.engine->setRadius(1);
        // A radius below the minimum is raised rather than refused: 1 becomes 3. The rectangle
        // below is built from this 3.
        QCOMPARE(b.engine->radius(), 3);
        b.engine->setMode(BrushPaintBucketEngine::BucketAdd);
        QSignalSpy updated(b.engine.get(), &BrushPaintBucketEngine::rectUpdated);
        b.engine->pressed(QPoint(60, 20));
        QCOMPARE(updated.count(), 1);
        const QRectF r = updated.first().first().toRectF();
        // 1 for the step to the point + (1, 1), plus the radius 3 and a margin of 8 on both sides:
        // 1 + 2 * 3 + 2 * 8 = 23.
        QCOMPARE(r.size(), QSizeF(23, 23));
        QCOMPARE(r.topLeft(), QPointF(60 - 3 - 8, 20 - 3 - 8));
        // The dot: a pen 6 pixels wide from the point to the point + (1, 1); across
        // its row the covered share adds up to its width and the step's diagonal
        // sliver, with 5 pixels fully inside.
        const QImage mask = b.engine->mask();
        int full = 0;
        double covered = 0;
        for (int x = 40; x < 80; ++x) {
            full += maskAt(mask, x, 20) == 0;
            // Adds up the covered share of each pixel: a mask value of 0 adds 1, 255 adds nothing,
            // and 127 adds 128 / 255, about 0.5.
            covered += (255 - maskAt(mask, x, 20)) / 255.0;
        }
        QCOMPARE(full, 5);
        QVERIFY2(covered > 6.0 && covered < 7.0, qPrintable(QString::number(covered)));
        QCOMPARE(b.result.pixel(60, 20), 0xff000000u | kRed);
        // Ten pixels right of the dot's centre: inside the reported rectangle, which starts at x =
        // 49 and is 23 wide, but outside the paint.
        QCOMPARE(b.result.pixel(70, 20), b.source.pixel(70, 20));
    }

    // Three fills: one saved record holds all three regions and restores the image.
    void savedFormHoldsEveryFill()
    {
        Bucket b;
        b.fill(QPoint(5, 5));
        b.fill(QPoint(5, 60));
        b.fill(QPoint(25, 15));
        QCOMPARE(b.engine->undoCount(), 3);
        const QVariantList saved = b.engine->parameters().toList();
        // The three undo records collapse into one whose mask is the union of all the fills. The
        // separate steps are not part of the saved form.
        QCOMPARE(saved.size(), 1);
        const QImage mask = unpacked(saved.first().toMap());
        QCOMPARE(maskAt(mask, 5, 5), 0);
        QCOMPARE(maskAt(mask, 5, 60), 0);
        QCOMPARE(maskAt(mask, 25, 15), 0);
        QCOMPARE(maskAt(mask, 90, 65), 255);
        // Blue on purpose: the restored picture must still come out red, which shows that the
        // colour is read from the record and not from the engine's current brush.
        Bucket other(kBlue);
        other.engine->restore(&other.source, &other.result, b.engine->parameters());
        QCOMPARE(other.result, b.result);
        // Restoring paints the picture but leaves no steps to undo.
        QCOMPARE(other.engine->undoCount(), 0);
        // Nothing done: an empty list.
        Bucket fresh;
        QCOMPARE(fresh.engine->parameters().toList().size(), 0);
    }

    void undoRedoOfOneFill()
    {
        Bucket b;
        b.fill(QPoint(5, 5));
        const QImage filled = b.result.copy();
        const QImage filledMask = b.engine->mask();
        QImage target = b.result.copy();
        QVERIFY(b.engine->undo(&target));
        QCOMPARE(target, b.source);
        QCOMPARE(b.engine->undoCount(), 0);
        QCOMPARE(b.engine->redoCount(), 1);
        // An unfilled mask is 255 everywhere. Undoing the only fill has to return to exactly this
        // and not just repaint the image.
        QImage untouched(120, 80, QImage::Format_Alpha8);
        untouched.fill(255);
        QCOMPARE(b.engine->mask(), untouched);
        QVERIFY(b.engine->redo(&target));
        QCOMPARE(target, filled);
        QCOMPARE(b.engine->mask(), filledMask);
        QVERIFY(!b.engine->redo(&target));
        Bucket empty;
        QVERIFY(!empty.engine->undo(&target));
        QVERIFY(!empty.engine->reset());
    }

    // Packing keeps only 0 against not 0: the antialiased edge of a stroke comes
    // back untouched after undo and redo.
    void strokeEdgeLostByPacking()
    {
        Bucket b;
        b.engine->setRadius(6);
        // A slanted line, so that its border crosses pixels partway and leaves mask values between
        // 0 and 255.
        b.stroke(BrushPaintBucketEngine::BucketAdd, {QPoint(50, 20), QPoint(70, 27)});
        const QImage live = b.engine->mask();
        QPoint edge(-1, -1);
        // The break leaves only the inner loop; the test on edge.x() ends the outer one. The x of
        // -1 stands for "not found yet".
        for (int y = 0; y < 80 && edge.x() < 0; ++y)
            for (int x = 0; x < 120; ++x)
                if (maskAt(live, x, y) > 0 && maskAt(live, x, y) < 255) {
                    edge = QPoint(x, y);
                    break;
                }
        QVERIFY(edge.x() >= 0);
        QVERIFY(b.result.pixel(edge) != b.source.pixel(edge));
        const QVariantMap record = b.last();
        // A stroke is recorded without a blend mode and without a fill point, since it cannot be
        // filled again from one point.
        QVERIFY(!record.contains("blend"));
        QVERIFY(!record.contains("point"));
        QImage target = b.result.copy();
        QVERIFY(b.engine->undo(&target));
        QVERIFY(b.engine->redo(&target));
        // Packing turns any value other than 0 into 255, so a partly covered pixel, say 100,
        // returns as untouched and shows the source colour again.
        QCOMPARE(maskAt(b.engine->mask(), edge.x(), edge.y()), 255);
        QCOMPARE(target.pixel(edge), b.source.pixel(edge));
        // Close to the middle of the line from (50, 20) to (70, 27), so fully covered: a mask
        // value of 0 survives packing.
        QCOMPARE(target.pixel(60, 23), 0xff000000u | kRed);
    }

    void resetThenRedoBringsTheOldestFirst()
    {
        Bucket b;
        b.fill(QPoint(5, 5));
        const QImage first = b.engine->mask();
        b.fill(QPoint(5, 60));
        QVERIFY(b.engine->reset());
        QCOMPARE(b.result, b.source);
        QCOMPARE(b.engine->undoCount(), 0);
        // reset() does not drop the steps: both move to the redo list and can be brought back one
        // by one.
        QCOMPARE(b.engine->redoCount(), 2);
        QImage target = b.result.copy();
        QVERIFY(b.engine->redo(&target));
        // The mask must equal the one saved after the first fill. If the newest step came back
        // first, the grass would be filled here instead.
        QCOMPARE(b.engine->mask(), first);
        QCOMPARE(target.pixel(5, 60), 0xff000000u | kGrass);
    }

    // A tolerance change refills from the same point on the mask before the fill.
    void refreshAfterATolerance()
    {
        Bucket b;
        b.fill(QPoint(5, 60));
        // Tolerance 1 keeps the haze strip out of the second fill, which leaves something for the
        // later refresh to change.
        b.engine->setTolerance(1);
        b.fill(QPoint(5, 5));
        QCOMPARE(b.result.pixel(70, 1), 0xff000000u | kHaze);
        b.engine->setTolerance(100);
        b.engine->refresh();
        // The refresh replaces the last record instead of adding one, so there are still two
        // steps.
        QCOMPARE(b.engine->undoCount(), 2);
        QCOMPARE(b.last().value("tolerance").toInt(), 100);
        QCOMPARE(b.last().value("point").toPoint(), QPoint(5, 5));
        // The same fill made at once from the first fill's mask.
        Bucket direct;
        direct.fill(QPoint(5, 60));
        direct.engine->setTolerance(100);
        direct.fill(QPoint(5, 5));
        // Equal only if the refresh starts from the mask as it was after the first fill. Starting
        // from an empty mask would lose the grass.
        QCOMPARE(b.engine->mask(), direct.engine->mask());
        QCOMPARE(b.result, direct.result);
        QCOMPARE(b.result.pixel(70, 1), 0xff000000u | kRed);
    }

    // A colour change re-renders the last mask and rewrites "brush" everywhere.
    void refreshAfterAColour()
    {
        Bucket b;
        b.fill(QPoint(5, 5));
        b.stroke(BrushPaintBucketEngine::BucketAdd, {QPoint(5, 60), QPoint(30, 60)});
        QVERIFY(!b.last().contains("blend"));
        QImage undone = b.result.copy();
        // Undoing the stroke leaves one step to redo and makes the fill the last record. The
        // refresh then has to empty the redo list.
        b.engine->undo(&undone);
        const CoBrush blue(QColor(kBlue), QString(), 255);
        b.engine->setBrush(blue);
        b.engine->refresh();
        QCOMPARE(b.result.pixel(5, 5), 0xff000000u | kBlue);
        QCOMPARE(b.engine->redoCount(), 0);
        for (const QVariant &record : b.engine->undoList()) {
            QCOMPARE(record.toMap().value("brush").toString(), blue.save());
            QCOMPARE(record.toMap().value("blend").toInt(), 0);
        }
    }

    void transparentFillErases()
    {
        Bucket b;
        b.engine->setTransparent(true);
        b.fill(QPoint(5, 5));
        // All four channels are 0, so the red brush leaves no trace in the erased area.
        QCOMPARE(b.result.pixel(5, 5), 0u);
        QCOMPARE(b.result.pixel(5, 60), 0xff000000u | kGrass);
    }

    void subtractOverUnfilledChangesNothing()
    {
        Bucket b;
        b.stroke(BrushPaintBucketEngine::BucketSubtract, {QPoint(40, 30), QPoint(80, 50)});
        QCOMPARE(b.result, b.source);
        // The stroke is still recorded as a step, even though no pixel changed.
        QCOMPARE(b.engine->undoCount(), 1);
        // Over a fill it takes the stroke out again.
        Bucket filled;
        filled.fill(QPoint(5, 5));
        filled.stroke(BrushPaintBucketEngine::BucketSubtract, {QPoint(60, 20), QPoint(61, 20)});
        // Subtracting returns the mask to untouched, so the source shows through again while the
        // rest of the fill stays.
        QCOMPARE(filled.result.pixel(60, 20), filled.source.pixel(60, 20));
        QCOMPARE(filled.result.pixel(5, 5), 0xff000000u | kRed);
    }

    // Records from projects and history that do not fit the bound source.
    void outsideRecords_data()
    {
        QTest::addColumn<QString>("fault");
        // Each row damages one field of an otherwise valid record: a size twice as wide, a packed
        // mask 14 wide instead of 15, a string in place of the image, and a mask still 120 wide.
        QTest::newRow("mask size of another picture") << "maskSize";
        QTest::newRow("packed mask of the wrong size") << "packed";
        QTest::newRow("mask not an image") << "notImage";
        QTest::newRow("unpacked mask") << "unpacked";
    }
    void outsideRecords()
    {
        QFETCH(QString, fault);
        Bucket made;
        made.fill(QPoint(5, 5));
        QVariantMap record = made.last();
        if (fault == "maskSize")
            record.insert("maskSize", QSize(240, 80));
        else if (fault == "packed")
            record.insert("mask", QImage(14, 80, QImage::Format_Alpha8));
        else if (fault == "notImage")
            record.insert("mask", QStringLiteral("mask"));
        else
            record.insert("mask", made.engine->mask());
        Bucket b;
        QSignalSpy updated(b.engine.get(), &BrushPaintBucketEngine::rectUpdated);
        b.engine->restore(&b.source, &b.result, QVariantList{record});
        QCOMPARE(b.result, b.source);
        // Both ways in are tried: restore() takes a saved list, append() a single record. Each
        // must leave the picture alone, and append() must not keep the record.
        b.engine->append(record, &b.result);
        QCOMPARE(b.result, b.source);
        QCOMPARE(b.engine->undoCount(), 0);
    }

    void outsideRecordFields()
    {
        Bucket made;
        made.fill(QPoint(5, 5));
        // An unknown blend mode renders as normal.
        QVariantMap record = made.last();
        record.insert("blend", 99);
        Bucket b(kBlue);
        b.engine->restore(&b.source, &b.result, QVariantList{record});
        QCOMPARE(b.result, made.result);
        // A record without a mask is filled again from its point, when on the picture.
        QVariantMap bare{{"mode", 2}, {"point", QPoint(5, 5)}};
        Bucket replay;
        // The record names neither brush nor tolerance, so the engine's current settings are used.
        // They are the same as those of "made", hence the equal result.
        replay.engine->append(bare, &replay.result);
        QCOMPARE(replay.engine->undoCount(), 1);
        QCOMPARE(replay.result, made.result);
        bare.insert("point", QPoint(500, 5));
        Bucket off;
        off.engine->append(bare, &off.result);
        QCOMPARE(off.engine->undoCount(), 0);
        QCOMPARE(off.result, off.source);
    }

    // A stroke on this thread while another thread runs refresh jobs on the same
    // engine: the lock keeps the mask and the lists whole.
    void strokeDuringARefreshJob()
    {
        Bucket b;
        b.fill(QPoint(5, 5));
        // Shared between the two threads, so both are atomic: this thread sets stop and reads
        // jobs, the worker does the opposite.
        std::atomic<bool> stop{false};
        std::atomic<int> jobs{0};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            int tolerance = 40;
            while (!stop.load()) {
                b.engine->setTolerance(tolerance);
                b.engine->refresh();
                // Switching between 40 and 45 gives every refresh a changed setting to work with.
                tolerance = tolerance == 40 ? 45 : 40;
                ++jobs;
            }
        }));
        worker->start();
        // Strokes start only after a first refresh has finished; otherwise they could all be done
        // before the worker gets going.
        QVERIFY(QTest::qWaitFor([&] { return jobs.load() > 0; }, 5000));
        for (int i = 0; i < 20; ++i)
            b.stroke(BrushPaintBucketEngine::BucketAdd, {QPoint(40 + i, 50), QPoint(60 + i, 55)});
        stop = true;
        // After this no other thread touches the engine, so the lists and the mask can be compared
        // at rest.
        worker->wait();
        QVERIFY(jobs.load() > 0);
        // One fill and 20 strokes. The refreshes must not add or lose a step, however they fall
        // between the strokes.
        QCOMPARE(b.engine->undoCount(), 21);
        const QVariantList list = b.engine->undoList();
        QCOMPARE(list.first().toMap().value("mode").toInt(), 2);
        for (int i = 1; i < list.size(); ++i)
            QCOMPARE(list.at(i).toMap().value("mode").toInt(), 0);
        // The newest record must match the live mask once packed. A job that wrote one without the
        // other would show up here.
        QCOMPARE(list.last().toMap().value("mask").value<QImage>(),
                 BrushPaintBucketEngine::makeMaskBitsDirect(b.engine->mask()));
    }
};

} // namespace

LV_TEST_CLASS(TstPaintBucket)
#include "tst_paintbucket.moc"

// Filter objects: the worker's tile (effect parameters, rotation, mirroring, the
// photo's edge, the ellipse, degenerate rectangles), the engine's gathering of
// requests and its teardown during a rendering, and the item's renderings as it
// moves, restores, shrinks, is cloned or samples another object's place.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"

#include "EditorObjectFilterEngine.h"
#include "EditorObjectFilterItem.h"
#include "FilterObjectFilterWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "GraphicsScene.h"
#include "IMGHolder.h"
#include "ObjectLayerFixture.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QGraphicsRectItem>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{

// The parameters an effect worker was handed; the tile comes back unchanged.
struct FilterObjectRecord {
    // Held while a run writes the two fields below. The tests read them without it, once runWorker
    // has handed back the tile.
    QMutex mutex;
    QVariantMap parameters;
    QSize tileSize;
};

class FilterObjectRecorder : public FilterWorker
{
public:
    // Shared ownership lets the test read the record however long the recorder itself lives.
    explicit FilterObjectRecorder(std::shared_ptr<FilterObjectRecord> record)
        : mRecord(std::move(record))
    {
    }
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        QMutexLocker lock(&mRecord->mutex);
        mRecord->parameters = parameters;
        mRecord->tileSize = image.size();
        return image;
    }

private:
    std::shared_ptr<FilterObjectRecord> mRecord;
};

// Puts recorders in the registry's place under a class name while it lives.
class FilterObjectRegistered
{
public:
    // The entry already under the name is fetched in the initialiser list, before the body removes
    // it. The other order would leave nothing to put back.
    FilterObjectRegistered(const QString &name, std::shared_ptr<FilterObjectRecord> record)
        : mName(name)
        , mPrevious(FilterWorkerRegistry::constructor(name))
    {
        FilterWorkerRegistry::remove(name);
        // The lambda holds its own reference to the record, so every recorder it makes reports
        // into the same one, and the variant it is given is ignored.
        FilterWorkerRegistry::add(name, [record](const QVariant &) { return new FilterObjectRecorder(record); });
    }
    ~FilterObjectRegistered()
    {
        // The recorder entry goes first, then the earlier one returns. A name that had no entry
        // before ends without one again.
        FilterWorkerRegistry::remove(mName);
        if (mPrevious)
            FilterWorkerRegistry::add(mName, mPrevious);
    }

private:
    QString mName;
    FilterWorkerRegistry::Constructor mPrevious;
};

// A tile cut with the effect that hands it back unchanged.
QImage filterObjectTile(const QImage &base, const QRectF &rect, double angle, const QString &shape = QString())
{
    // The second slot takes the blur effect, which is why the parameters below ask for "blur": the
    // identity recorder sits there, so the tile shows the worker's sampling and shaping alone.
    FilterObjectFilterWorker worker(nullptr, new FilterObjectRecorder(std::make_shared<FilterObjectRecord>()),
                                    nullptr, nullptr);
    return KernelHarness::runWorker(worker, base,
                                    { { "rect", rect }, { "angle", angle }, { "filter", "blur" }, { "strength", 50 },
                                      { "shape", shape } });
}

// Two colours within one step of each other in every channel.
bool filterObjectNear(QRgb a, QRgb b)
{
    // Channels are compared one by one because a difference of the packed values would let one
    // channel's step pass for another's.
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
        && std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
}

// Black rows 0..9, white 10..19, and so on.
QImage filterObjectStripes(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        // Integer division picks the stripe: row 205 gives 205 / 10 = 20, which is even and so
        // black, while row 215 gives 21 and is white.
        const QRgb colour = (y / 10) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(row, row + side, colour);
    }
    return image;
}

// Red rising from left to right, green from top to bottom.
QImage filterObjectRamp(int width, int height)
{
    // Dividing by width - 1 and height - 1 makes the last column and row reach exactly 255, so
    // both sides must be at least 2. At 400 wide, neighbouring columns differ in red by at most
    // one step.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 60));
    return image;
}

// What the stand-in worker of the engine saw.
struct FilterEngineLog {
    // Guards the list of rectangles only; the counters and flags are atomic and are read without
    // it.
    QMutex mutex;
    // One entry for each run that has begun, including runs that are held or fail afterwards.
    QList<QRectF> rects;
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    // One-shot, like failNext: the run that sees the flag also clears it, so the run after it goes
    // through normally.
    std::atomic<bool> blockNext { false };
    std::atomic<bool> failNext { false };
    std::atomic<bool> deletedWhileRunning { false };
    // Starts with nothing available, so a held run sleeps until a test releases one unit.
    QSemaphore release;

    // Takes the lock because a run may be appending from another thread while the test polls.
    int count()
    {
        QMutexLocker lock(&mutex);
        return rects.size();
    }
};

class FilterEngineStandIn : public FilterWorker
{
public:
    explicit FilterEngineStandIn(std::shared_ptr<FilterEngineLog> log)
        : mLog(std::move(log))
    {
    }
    ~FilterEngineStandIn() override
    {
        // Catches a worker destroyed while a run is still inside processImage. The log is shared,
        // so the flag can still be read after the worker is gone.
        if (mLog->running.load() > 0)
            mLog->deletedWhileRunning = true;
    }
    QImage processImage(const QImage &, const QVariantMap &parameters, int, int) override
    {
        // The incremented value is this run's own view of the overlap: 1 when it is alone, 2 if
        // another run has not finished yet.
        const int now = ++mLog->running;
        mLog->mostAtOnce = std::max(mLog->mostAtOnce.load(), now);
        {
            QMutexLocker lock(&mLog->mutex);
            // Logged before the run can block or fail, so count() already includes a run that is
            // being held.
            mLog->rects << parameters.value(QStringLiteral("rect")).toRectF();
        }
        // The exchange reads and clears in one step, and the run then sleeps here, outside the
        // lock, so that count() stays usable meanwhile.
        if (mLog->blockNext.exchange(false))
            mLog->release.acquire();
        QImage image;
        // The image is 4 x 4 whatever rectangle was asked for, since the engine tests look at
        // requests and not at pixels. A failing run leaves it null.
        if (!mLog->failNext.exchange(false)) {
            image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::blue);
        } else {
            // A failed run: the controller reports it as cancelled.
            controller()->abortRequest(QStringLiteral("stand-in failure"));
        }
        // Reached on the failing path too. An early return there would leave the run counted as
        // running for the rest of the test.
        --mLog->running;
        return image;
    }

private:
    std::shared_ptr<FilterEngineLog> mLog;
};

// An item over a 400 x 300 base whose scene origin is the base's centre.
struct FilterItemScene {
    // Gives the item an image first, then the scene, then its state. The scene takes ownership of
    // the item, so nothing here deletes it.
    FilterItemScene()
    {
        holder.setImage(filterObjectRamp(400, 300));
        item = new EditorObjectFilterItem(&holder, nullptr);
        scene.addItem(item);
        item->restoreState({ { "filter", "mosaic" }, { "rect", QRectF(-30, -20, 60, 40) } },
                           EditorObjectItem::StateType::Full);
    }

    // Accepts more signals than asked for, so a rendering that arrives early does not make the
    // wait time out. The caller must attach the spy before the change it waits for.
    bool waitRendered(QSignalSpy &spy, int count)
    {
        return LvTest::waitFor([&] { return spy.count() >= count; }, 5000);
    }

    // Declared before the scene so that it is destroyed after it: the item, which was given this
    // holder's address, goes with the scene while the holder still exists.
    IMG::Holder holder;
    GraphicsScene scene;
    EditorObjectFilterItem *item;
};

QImage renderFilterScene(GraphicsScene &scene, const QRectF &area)
{
    // One scene unit becomes one pixel, so scene point (x, y) lands at (x - area.left(), y -
    // area.top()).
    QImage shot(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent lets a test tell by the alpha where the scene painted nothing.
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return shot;
}

class TestFilterObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test does not run the test functions below.
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    // ---- worker ----

    void effectParameters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("expected");
        QTest::newRow("jitter") << "jitter" << "radius" << 16.67;
        QTest::newRow("crystallize") << "crystallize" << "cellSize" << 20.83;
        QTest::newRow("newsprint") << "newsprint" << "cellWidth" << 9.72;
        QTest::newRow("blur") << "blur" << "radius" << 20.0;
        // Mosaic has no recorder standing in for it, so its row is judged from the pixels of the
        // tile and not from recorded parameters.
        QTest::newRow("mosaic") << "mosaic" << "cell" << 40.0;
    }

    // On a base whose shorter side is 1000, at strength 50.
    void effectParameters()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(double, expected);
        auto jitter = std::make_shared<FilterObjectRecord>();
        auto blur = std::make_shared<FilterObjectRecord>();
        auto crystallize = std::make_shared<FilterObjectRecord>();
        auto newsprint = std::make_shared<FilterObjectRecord>();
        // Both entries have to be in place before the worker that draws on the registry is made.
        // Being declared earlier, they are also taken out again only after that worker is
        // destroyed.
        const FilterObjectRegistered crystallizeEntry(QStringLiteral("FilterCrystallizeWorker"), crystallize);
        const FilterObjectRegistered newsprintEntry(QStringLiteral("FilterNewsprintWorker"), newsprint);
        // Crystallize and newsprint come from the registry, the others are given.
        FilterObjectFilterWorker registered;
        FilterObjectFilterWorker given(new FilterObjectRecorder(jitter), new FilterObjectRecorder(blur), nullptr,
                                       nullptr);
        // Bound by reference, so the chosen worker itself runs and the other one stays idle.
        FilterObjectFilterWorker &worker
            = type == QLatin1String("crystallize") || type == QLatin1String("newsprint") ? registered : given;
        // The sides differ on purpose: scaling by the longer one, 1200, would give a blur radius
        // of 24 where 20 is expected.
        const QImage base = filterObjectRamp(1200, 1000);
        const QImage tile = KernelHarness::runWorker(
            worker, base,
            { { "rect", QRectF(100, 100, 120, 90) }, { "angle", 0 }, { "filter", type }, { "strength", 50 } });
        QCOMPARE(tile.size(), QSize(120, 90));

        if (type == QLatin1String("mosaic")) {
            // Cells of 40 from the top-left corner: equal within, different across.
            QCOMPARE(tile.pixel(39, 39), tile.pixel(0, 0));
            QVERIFY(tile.pixel(40, 0) != tile.pixel(39, 0));
            QVERIFY(tile.pixel(0, 40) != tile.pixel(0, 39));
            // A width of 120 holds three whole cells, but a height of 90 ends in a row cut to 10
            // pixels. (119, 89) and (80, 80) are opposite corners of that last, cut cell.
            QCOMPARE(tile.pixel(119, 89), tile.pixel(80, 80));
            return;
        }
        const std::shared_ptr<FilterObjectRecord> record = type == QLatin1String("jitter") ? jitter
            : type == QLatin1String("blur")                                                 ? blur
            : type == QLatin1String("crystallize")                                          ? crystallize
                                                                                             : newsprint;
        // Exactly one parameter reaches the effect, so neither the rectangle nor the strength
        // leaks through to it.
        QCOMPARE(record->parameters.size(), 1);
        // The expected values are written with two decimals, hence the tolerance of 0.01.
        QVERIFY2(std::abs(record->parameters.value(key).toDouble() - expected) < 0.01,
                 qPrintable(record->parameters.value(key).toString()));
        // The effect was handed the cut tile and not the 1200 x 1000 base.
        QCOMPARE(record->tileSize, QSize(120, 90));
    }

    void blurRadiusIsBounded()
    {
        // The lower bound. Scaling down the 20 that strength 50 gives on a side of 1000 would make
        // 20 * 0.4 * 0.1 = 0.8 here, yet the radius is 1.
        QCOMPARE(FilterObjectFilterWorker::effectParameters("blur", 20, 100).value("radius").toDouble(), 1.0);
        // The upper bound: in proportion to the side, the radius would be 20 * 30 = 600, yet it
        // stops at 250.
        QCOMPARE(FilterObjectFilterWorker::effectParameters("blur", 50, 30000).value("radius").toDouble(), 250.0);
        // Strengths from outside are held to 1 … 100.
        QCOMPARE(FilterObjectFilterWorker::effectParameters("jitter", 100000, 720),
                 FilterObjectFilterWorker::effectParameters("jitter", 100, 720));
        // A strength of -5 counts as 1 and still yields a cell of one pixel, not a zero or
        // negative size.
        QCOMPARE(FilterObjectFilterWorker::effectParameters("mosaic", -5, 1000).value("cellSize").toInt(), 1);
        // An unknown type is reported by an empty map, without falling back to some other effect.
        QVERIFY(FilterObjectFilterWorker::effectParameters("sepia", 50, 1000).isEmpty());
    }

    void emptyTiles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        // A type that matches no effect must give no tile, even though the rectangle is perfectly
        // usable.
        QTest::newRow("unknown type") << "sepia" << QRectF(10, 10, 50, 50) << 0.0;
        QTest::newRow("empty type") << "" << QRectF(10, 10, 50, 50) << 0.0;
        // 0.9 is close to a whole pixel, but sizes are cut down and not rounded, so no column is
        // left.
        QTest::newRow("under a pixel wide") << "mosaic" << QRectF(10, 10, 0.9, 50) << 0.0;
        QTest::newRow("under a pixel high") << "mosaic" << QRectF(10, 10, 50, 0.5) << 0.0;
        // Infinity passes any check for a minimum size, so it has to be refused separately.
        QTest::newRow("infinite") << "mosaic" << QRectF(10, 10, qInf(), 50) << 0.0;
        // Comparisons with NaN are false, so a test such as "width below 1" would let one through.
        // Here the NaN sits in the position, while the size is valid.
        QTest::newRow("not a number") << "mosaic" << QRectF(qQNaN(), 10, 50, 50) << 0.0;
        QTest::newRow("angle not a number") << "mosaic" << QRectF(10, 10, 50, 50) << qQNaN();
    }

    void emptyTiles()
    {
        QFETCH(QString, type);
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        FilterObjectFilterWorker worker;
        const QImage tile = KernelHarness::runWorker(
            worker, filterObjectRamp(200, 200),
            { { "rect", rect }, { "angle", angle }, { "filter", type }, { "strength", 50 } });
        // The result is a null image, which a caller can tell apart from a tile that is merely
        // transparent.
        QVERIFY(tile.isNull());
    }

    void largeObjectsGetAReducedTile()
    {
        const QSize huge = FilterObjectFilterWorker::tileSize(QRectF(0, 0, 40000, 20000));
        QVERIFY(huge.width() <= FilterObjectFilterWorker::kMaxTileSide);
        // The width is widened before the multiplication, so the product is computed in 64 bits
        // and cannot overflow an int.
        QVERIFY(qint64(huge.width()) * huge.height() <= FilterObjectFilterWorker::kMaxTilePixels);
        // Both limits have to shrink the two sides by the same factor, otherwise the effect would
        // look stretched once the tile is drawn over the object.
        QVERIFY(std::abs(double(huge.width()) / huge.height() - 2.0) < 0.01);
        // A mirrored object has a negative width. The tile takes its absolute value and drops the
        // fraction, so -300.7 becomes 300, and the position plays no part.
        QCOMPARE(FilterObjectFilterWorker::tileSize(QRectF(5, 5, -300.7, 200.2)), QSize(300, 200));
    }

    void turnedObjectSamplesItsOwnFrame()
    {
        // The object's centre on a black stripe's row 205; turned by 45 degrees,
        // the base's rows run along the tile's diagonals.
        const QImage tile = filterObjectTile(filterObjectStripes(400), QRectF(150, 155, 100, 100), 45);
        // The tile keeps the object's own size and does not grow to the box around the turned
        // shape. Its pixel (50, 50) is base point (200, 205), in the black rows 200 to 209.
        QCOMPARE(tile.size(), QSize(100, 100));
        const QRgb centre = tile.pixel(50, 50);
        QCOMPARE(qRed(centre), 0);
        // A step of (t, -t) on the tile, turned by 45 degrees, is (1.41 t, 0) on the base and so
        // stays on row 205. A turn in the wrong direction would run across the stripes instead.
        for (int t = -30; t <= 30; t += 5)
            QCOMPARE(tile.pixel(50 + t, 50 - t), centre);
        // Across the rows the stripes alternate: about 14 pixels apart on a tile row.
        int changes = 0;
        // One tile column moves 0.71 base rows. Columns 10 to 89 therefore run from about row
        // 176.7 to 232.6 and cross the six stripe edges at 180, 190 and on to 230.
        for (int x = 11; x < 90; ++x)
            changes += tile.pixel(x, 50) != tile.pixel(x - 1, 50) ? 1 : 0;
        // One less than the six crossings is demanded, to allow for rounding. Blended pixels at an
        // edge can only add changes.
        QVERIFY2(changes >= 5, qPrintable(QString::number(changes)));
    }

    void mirroredObjectSamplesMirrored()
    {
        const QImage base = filterObjectRamp(300, 200);
        const QImage plain = filterObjectTile(base, QRectF(100, 50, 80, 60), 0);
        // Starting at 180 with a width of -80 covers the same columns, 100 to 180, as the plain
        // rectangle.
        const QImage mirrored = filterObjectTile(base, QRectF(180, 50, -80, 60), 0);
        QCOMPARE(mirrored.size(), plain.size());
        // Equal up to the rounding of the smooth sampler; one pixel apart differs more.
        for (int x : { 0, 17, 40, 79 })
            QVERIFY2(filterObjectNear(mirrored.pixel(x, 30), plain.pixel(79 - x, 30)), qPrintable(QString::number(x)));
        // Guards against a tile that ignores the sign of the width: column 10 shows base column
        // 169 with a red of 144 when mirrored, and column 110 with a red of 93 when not.
        QVERIFY(!filterObjectNear(mirrored.pixel(10, 30), plain.pixel(10, 30)));
        // Without a turn the tile is a plain copy: (5, 30) plus the rectangle's corner (100, 50)
        // is (105, 80).
        QCOMPARE(plain.pixel(5, 30), base.pixel(105, 80));
    }

    void objectOverTheEdgeIsTransparentOutside()
    {
        // The rectangle starts 50 pixels left of the picture, so tile column x shows base column x
        // - 50. Column 45 falls at -5, outside, and column 55 at 5, inside.
        const QImage tile = filterObjectTile(filterObjectRamp(200, 200), QRectF(-50, 50, 100, 100), 0);
        QCOMPARE(tile.size(), QSize(100, 100));
        QCOMPARE(qAlpha(tile.pixel(10, 50)), 0);
        QCOMPARE(qAlpha(tile.pixel(45, 50)), 0);
        QCOMPARE(qAlpha(tile.pixel(55, 50)), 255);
        QCOMPARE(qAlpha(tile.pixel(90, 50)), 255);
    }

    void ellipseClearsTheCorners()
    {
        const QImage tile = filterObjectTile(filterObjectRamp(200, 200), QRectF(40, 50, 100, 60), 0, "ellipse");
        // (8, 8) is the telling point. Measured from the centre in half axes it is 41.5 / 50 and
        // 21.5 / 30, whose squares add up to 1.2, just outside the ellipse.
        for (const QPoint &corner : { QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59), QPoint(8, 8) })
            QCOMPARE(qAlpha(tile.pixel(corner)), 0);
        // The outermost pixels are only partly covered by the smooth edge, so they are not
        // required to be fully opaque.
        for (const QPoint &edge : { QPoint(50, 0), QPoint(50, 59), QPoint(0, 30), QPoint(99, 30), QPoint(50, 30) })
            QVERIFY2(qAlpha(tile.pixel(edge)) > 160, qPrintable(QString::number(qAlpha(tile.pixel(edge)))));
    }

    // ---- engine ----

    void engineRendersOnlyWhatChanged()
    {
        auto log = std::make_shared<FilterEngineLog>();
        EditorObjectFilterEngine engine(new FilterEngineStandIn(log), nullptr);
        QSignalSpy updated(&engine, &EditorObjectFilterEngine::imageUpdated);
        const QImage base(10, 10, QImage::Format_ARGB32_Premultiplied);
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, false, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 1; }));

        // The same geometry with both flags false renders nothing.
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, false, false);
        // That nothing happens cannot be waited for, so the test waits clearly longer than the 100
        // ms in which requests are gathered.
        QTest::qWait(250);
        QCOMPARE(log->count(), 1);
        // Either flag renders it again.
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, true, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 2; }));
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, false, true);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 3; }));

        // Three requests within 100 ms: one rendering, of the last.
        engine.requestUpdate(base, QPointF(6, 5), QRectF(1, 0, 10, 10), 0, false, false);
        engine.requestUpdate(base, QPointF(7, 5), QRectF(2, 0, 10, 10), 0, false, false);
        engine.requestUpdate(base, QPointF(8, 5), QRectF(3, 0, 10, 10), 0, false, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 4; }));
        QTest::qWait(250);
        // The first rendering, the two forced by a flag and one for the three gathered requests
        // make 4. The rectangles starting at 1 and 2 never reached the worker.
        QCOMPARE(log->count(), 4);
        QCOMPARE(log->rects.last(), QRectF(3, 0, 10, 10));
    }

    void requestDuringARenderingFollowsIt()
    {
        auto log = std::make_shared<FilterEngineLog>();
        EditorObjectFilterEngine engine(new FilterEngineStandIn(log), nullptr);
        const QImage base(10, 10, QImage::Format_ARGB32_Premultiplied);
        log->blockNext = true;
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, false, false);
        // The second request must arrive while the worker is inside its run. Sent earlier, it
        // would merely be gathered with the first.
        QVERIFY(LvTest::waitFor([&] { return log->running.load() == 1; }));
        engine.requestUpdate(base, QPointF(6, 5), QRectF(0, 0, 20, 20), 0, false, false);
        // Long enough for the gathering time to pass while the first run is held, so a second run
        // would have shown up by now.
        QTest::qWait(300);
        QCOMPARE(log->count(), 1);
        log->release.release();
        // The count rises when a run begins, so the second condition is needed to know that the
        // run has also ended.
        QVERIFY(LvTest::waitFor([&] { return log->count() == 2 && !engine.isRendering(); }));
        QTest::qWait(300);
        QCOMPARE(log->count(), 2);
        QCOMPARE(log->rects.at(1), QRectF(0, 0, 20, 20));
        // The peak over the whole test: the second run began only after the first had left the
        // worker.
        QCOMPARE(log->mostAtOnce.load(), 1);
    }

    void failedRenderingKeepsThePrevious()
    {
        auto log = std::make_shared<FilterEngineLog>();
        EditorObjectFilterEngine engine(new FilterEngineStandIn(log), nullptr);
        QSignalSpy updated(&engine, &EditorObjectFilterEngine::imageUpdated);
        const QImage base(10, 10, QImage::Format_ARGB32_Premultiplied);
        engine.requestUpdate(base, QPointF(5, 5), QRectF(0, 0, 10, 10), 0, false, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 1; }));
        // Copied now, as the image that the failed rendering has to hand out again.
        const QImage first = updated.at(0).at(0).value<QImage>();
        QVERIFY(!first.isNull());

        // Set only once the first run has finished, so that it is the second run that takes the
        // flag.
        log->failNext = true;
        engine.requestUpdate(base, QPointF(6, 5), QRectF(1, 0, 10, 10), 0, false, false);
        // A failure is announced by the same signal, so listeners are not left waiting; the image
        // it carries is the previous one.
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 2; }));
        QCOMPARE(updated.at(1).at(0).value<QImage>(), first);
        // The rectangle stays with the image still on show. Taking over the requested one would
        // place the old pixels at the new position.
        QCOMPARE(engine.renderedRect(), QRectF(0, 0, 10, 10));
        // The failed geometry was never rendered: asking again renders.
        engine.requestUpdate(base, QPointF(6, 5), QRectF(1, 0, 10, 10), 0, false, false);
        // Both flags are false, so this rendering happens only because the failed geometry was not
        // noted as done.
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 3; }));
        QCOMPARE(engine.renderedRect(), QRectF(1, 0, 10, 10));
    }

    void deletingTheEngineDuringARendering()
    {
        auto log = std::make_shared<FilterEngineLog>();
        // Allocated by hand so that the test picks the moment of deletion.
        auto *engine = new EditorObjectFilterEngine(new FilterEngineStandIn(log), nullptr);
        log->blockNext = true;
        engine->requestUpdate(QImage(10, 10, QImage::Format_ARGB32_Premultiplied), QPointF(5, 5),
                              QRectF(0, 0, 10, 10), 0, false, false);
        QVERIFY(LvTest::waitFor([&] { return log->running.load() == 1; }));
        // Let the blocked run go once the deletion has begun waiting for it.
        std::thread releaser([log] {
            // The release has to come from another thread, since the delete below blocks this one
            // until the held run returns.
            QThread::msleep(200);
            log->release.release();
        });
        delete engine;
        // Joined before the checks, because destroying a std::thread that is still joinable ends
        // the program.
        releaser.join();
        QVERIFY(!log->deletedWhileRunning.load());
        QCOMPARE(log->running.load(), 0);
    }

    // ---- item ----

    void movingRendersAgain()
    {
        FilterItemScene s;
        QSignalSpy updated(s.item->engine(), &EditorObjectFilterEngine::imageUpdated);
        // The rendering asked for while the scene was set up is still to come when the spy
        // attaches, so it is the first one counted.
        QVERIFY(s.waitRendered(updated, 1));
        QCOMPARE(s.item->renderedImage().size(), QSize(60, 40));
        // Scene to pixels: the base's centre (200, 150) plus the rectangle's corner (-30, -20)
        // gives (170, 130).
        QCOMPARE(s.item->engine()->renderedRect(), QRectF(170, 130, 60, 40));

        s.item->setPos(20, 10);
        QVERIFY(s.waitRendered(updated, 2));
        QCOMPARE(s.item->engine()->renderedRect(), QRectF(190, 140, 60, 40));

        // The same pixel geometry again renders nothing.
        s.item->setRect(QRectF(-30, -20, 60, 40));
        // 20 + 1e-13 is a different double from 20, so an exact comparison would take this for a
        // move and render again.
        s.item->setPos(20 + 1e-13, 10);
        QTest::qWait(300);
        QCOMPARE(updated.count(), 2);

        // A turn does.
        s.item->setAngle(30);
        QVERIFY(s.waitRendered(updated, 3));
    }

    void restoringState()
    {
        FilterItemScene s;
        QSignalSpy updated(s.item->engine(), &EditorObjectFilterEngine::imageUpdated);
        s.item->restoreState({ { "filter", "BLUR" }, { "rect", QRectF(-20, -20, 40, 40) } },
                             EditorObjectItem::StateType::Project);
        // The type is stored in lower case, whatever case the state was written in.
        QCOMPARE(s.item->filterType(), QStringLiteral("blur"));
        // The state names no strength and no shadow colour; these are the values such a state ends
        // up with.
        QCOMPARE(s.item->filterStrength(), 50);
        QCOMPARE(s.item->dropShadowColor(), QColor(0, 0, 0, 255));
        QVERIFY(s.waitRendered(updated, 1));
        QVERIFY(!s.item->renderedImage().isNull());

        // Numbers from outside are held to their ranges.
        s.item->restoreState({ { "filter", "mosaic" }, { "strength", 1e9 }, { "dropShadowLength", 1e9 },
                               { "dropShadowRadius", -4 }, { "dropShadowAngle", 720 } },
                             EditorObjectItem::StateType::Project);
        QCOMPARE(s.item->filterStrength(), 100);
        QCOMPARE(s.item->dropShadowLength(), 100);
        QCOMPARE(s.item->dropShadowRadius(), 0);
        // The angle is clamped and not wrapped: 720 ends at 360, where wrapping would give 0.
        QCOMPARE(s.item->dropShadowAngle(), 360);

        // The style form carries only the appearance.
        const QVariantMap style = s.item->state(EditorObjectItem::StateType::Style);
        // How a shadow looks belongs to the style, but whether there is one does not, so the mode
        // is left out while the colour is kept.
        for (const char *key : { "filter", "strength", "shape", "shadowMode", "rect" })
            QVERIFY2(!style.contains(key), key);
        QVERIFY(style.contains("dropShadowColor"));
    }

    void unchangedDropShadowRepaintsNothing()
    {
        FilterItemScene s;
        s.item->setShadowMode(EditorObjectItem::DropShadow);
        s.item->setDropShadowLength(40);
        // The scene delivers its change signal through the event loop. The changes made above have
        // to be flushed before the spy attaches, or they would be counted as repaints.
        QCoreApplication::processEvents();
        QSignalSpy changed(&s.scene, &QGraphicsScene::changed);
        const QPointF offset = s.item->shadowOffset(EditorObjectItem::DropShadow);
        s.item->setDropShadowLength(40);
        s.item->setDropShadowAngle(s.item->dropShadowAngle());
        s.item->setDropShadowRadius(s.item->dropShadowRadius());
        s.item->setDropShadowColor(s.item->dropShadowColor());
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.item->shadowOffset(EditorObjectItem::DropShadow), offset);

        // The counter-check: a real change does reach the spy, so the zero above was not just a
        // signal that never comes.
        s.item->setDropShadowLength(60);
        QCoreApplication::processEvents();
        QVERIFY(changed.count() > 0);
        QVERIFY(s.item->shadowOffset(EditorObjectItem::DropShadow) != offset);
    }

    // The shadow is cut from the rendering: a new one (here cut to the ellipse)
    // replaces the cached silhouette.
    void shadowFollowsTheRendering()
    {
        FilterItemScene s;
        s.item->restoreState({ { "filter", "mosaic" }, { "rect", QRectF(-50, -50, 100, 100) },
                               { "shadowMode", "DropShadow" }, { "dropShadowLength", 20 } },
                             EditorObjectItem::StateType::Full);
        // Brings the rendering up to date at once, so the lines that follow need not wait for a
        // signal.
        s.item->sync();
        // Painted for its effect on the item only; the resulting picture is dropped.
        renderFilterScene(s.scene, QRectF(-80, -80, 160, 160));
        const QImage square = s.item->shadowImage();
        QVERIFY(!square.isNull());
        // Measured from the centre, so a margin around the silhouette does not matter. The point
        // lies 23 off on each axis but 32.5 along the diagonal, which puts it inside the square
        // and outside the ellipse.
        const QPoint corner(square.width() / 2 - 23, square.height() / 2 - 23);
        QCOMPARE(qAlpha(square.pixel(corner)), 255);

        s.item->setFilterShape("ellipse");
        s.item->sync();
        renderFilterScene(s.scene, QRectF(-80, -80, 160, 160));
        const QImage round = s.item->shadowImage();
        // Equal sizes make the same corner point comparable in both silhouettes.
        QCOMPARE(round.size(), square.size());
        QCOMPARE(qAlpha(round.pixel(corner)), 0);
        QCOMPARE(qAlpha(round.pixel(round.width() / 2, round.height() / 2)), 255);
    }

    void smallerObjectShowsThePreviousRenderingReduced()
    {
        FilterItemScene s;
        s.item->restoreState({ { "filter", "mosaic" }, { "rect", QRectF(-50, -50, 100, 100) } },
                             EditorObjectItem::StateType::Full);
        s.item->sync();
        QCOMPARE(s.item->renderedImage().size(), QSize(100, 100));
        s.item->setRect(QRectF(-25, -25, 50, 50));
        // Painted right after the resize, with no wait and no sync, so the 100 x 100 rendering is
        // still the one at hand.
        const QImage shot = renderFilterScene(s.scene, QRectF(-50, -50, 100, 100));
        QCOMPARE(qAlpha(shot.pixel(50, 50)), 255);
        QCOMPARE(qAlpha(shot.pixel(30, 50)), 255);
        // The smaller object covers pixels 25 to 75. At its old size, 0 to 100, the rendering
        // would still be opaque at 15.
        QCOMPARE(qAlpha(shot.pixel(15, 50)), 0);
        // The reduced copy shows the whole rendering: its left edge is the tile's.
        const QRgb left = s.item->renderedImage().pixel(0, 50);
        // At half scale, pixel 26 shows roughly the tile's second or third column. A cropped copy
        // would show column 26, where the ramp's red is about 16 higher, beyond the tolerance.
        QVERIFY(std::abs(qRed(shot.pixel(26, 50)) - qRed(left)) <= 12);
    }

    void cloneRendersTheSamePixels()
    {
        FilterItemScene s;
        s.item->setPos(40, -20);
        s.item->setAngle(25);
        s.item->setFilterShape("ellipse");
        s.item->sync();
        // The copy is in no scene that would own it, so the unique_ptr deletes it.
        std::unique_ptr<EditorObjectItem> copy(s.item->clone());
        auto *filterCopy = static_cast<EditorObjectFilterItem *>(copy.get());
        filterCopy->sync();
        QCOMPARE(filterCopy->renderedImage(), s.item->renderedImage());
        QCOMPARE(filterCopy->pos(), s.item->pos());
    }

    void centreOffsetShowsAnotherPlace()
    {
        FilterItemScene s;
        s.item->setPos(60, 30);
        s.item->setAngle(30);
        s.item->sync();
        EditorObjectFilterItem copy(&s.holder, nullptr);
        copy.restoreState(s.item->state(EditorObjectItem::StateType::Full), EditorObjectItem::StateType::Full);
        // Done after the restore, so that whatever place and turn the state carried give way to
        // the origin.
        copy.setPos(0, 0);
        copy.setAngle(0);
        copy.setCenterOffset(s.item->pos(), s.item->angle());
        copy.sync();
        // The copy sits unturned at the origin, yet its pixels match exactly: the offset alone
        // decides where and at what angle the base is sampled.
        QCOMPARE(copy.renderedImage(), s.item->renderedImage());
    }

    void baseImageChangeRendersAgain()
    {
        FilterItemScene s;
        s.item->sync();
        const QImage before = s.item->renderedImage();
        // Attached after the sync, so the first signal it counts belongs to the new picture.
        QSignalSpy updated(s.item->engine(), &EditorObjectFilterEngine::imageUpdated);
        QImage red(400, 300, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        // Nothing is called on the item; replacing the holder's image has to be enough to start a
        // rendering.
        s.holder.setImage(red);
        QVERIFY(s.waitRendered(updated, 1));
        QVERIFY(s.item->renderedImage() != before);
        // Cells over a single colour keep that colour exactly, so no tolerance is needed.
        QCOMPARE(s.item->renderedImage().pixel(10, 10), qRgb(255, 0, 0));
    }

    // An object added to a layer, moved, the move undone, written into a project
    // container and read back over the same picture: the same pixels each time,
    // and flattening paints the current rendering.
    void layerUndoProjectAndFlattening()
    {
        IMG::Holder holder;
        holder.setImage(filterObjectRamp(400, 300));
        ObjectLayerTest::Layer fixture(QRectF(-200, -150, 400, 300));
        EditorObjectControlItem *layer = fixture.layer;
        layer->setBaseImageHolder(&holder);
        layer->saveState();
        auto *item = new EditorObjectFilterItem(&holder, nullptr);
        item->restoreState({ { "filter", "mosaic" }, { "rect", QRectF(-40, -30, 80, 60) }, { "rotation", 20 } },
                           EditorObjectItem::StateType::Full);
        QVERIFY(layer->addItem(item));
        // The number identifies this state for the undo further down.
        const int placed = layer->saveState();
        item->sync();
        const QImage first = item->renderedImage();
        QVERIFY(!first.isNull());

        item->setPos(90, 40);
        layer->saveState();
        item->sync();
        QVERIFY(item->renderedImage() != first);

        // The undo changes the item in place: the same pointer is used before and after it.
        layer->restoreState(placed);
        QCOMPARE(item->pos(), QPointF(0, 0));
        item->sync();
        QCOMPARE(item->renderedImage(), first);

        ProjectWriter writer;
        writer.add(QStringLiteral("objects.json"), QVariantMap { { QStringLiteral("objects"), layer->saveProject() } });
        ProjectReader reader;
        reader.loadFromMemory(writer.saveToMemory());
        QVariantMap read;
        QVERIFY(reader.get(QStringLiteral("objects.json"), read));
        // A second layer of the same size over the same holder, so any difference in the pixels
        // can come only from the saved and loaded state.
        ObjectLayerTest::Layer again(QRectF(-200, -150, 400, 300));
        again.layer->setBaseImageHolder(&holder);
        again.layer->loadProject(read.value(QStringLiteral("objects")));
        QCOMPARE(again.layer->activeItemList(false).size(), 1);
        auto *loaded = qobject_cast<EditorObjectFilterItem *>(again.layer->activeItemList(false).first());
        // The cast gives null if the project came back as another kind of object.
        QVERIFY(loaded);
        loaded->sync();
        QCOMPARE(loaded->renderedImage(), first);

        // Flattened over a grey picture, the object's middle shows its rendering.
        auto *base = new QGraphicsRectItem(QRectF(-200, -150, 400, 300));
        base->setPen(Qt::NoPen);
        base->setBrush(QColor(128, 128, 128));
        const QImage flat = layer->toImage(-1, base, false);
        QCOMPARE(flat.size(), QSize(400, 300));
        // Scene point (0, 0), where the object has its centre, is pixel (200, 150) of the
        // flattened picture.
        QCOMPARE(flat.pixel(200, 150), first.pixel(first.width() / 2, first.height() / 2));
        // Far from the object, only the grey base shows.
        QCOMPARE(flat.pixel(10, 10), qRgb(128, 128, 128));
    }
};

} // namespace

// The class has its Q_OBJECT in a .cpp, so the moc output is included below it, where the class is
// already defined.
LV_TEST_CLASS(TestFilterObject)
#include "tst_filterobject.moc"

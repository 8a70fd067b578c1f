// The image-tip brush engine: its settings, live strokes (click, resting pointer,
// follow angle), undo, redo, reset, the saved form and its exact replay, replay
// progress, and records from outside bounded before they are drawn.
#include "BrushDrawEngine.h"
#include "BrushDrawWorker.h"
#include "DrawTipFiles.h"
#include "LvTest.h"

#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Red (40 + x) and green (200 - y) together differ at every pixel, so a dab or a copy that lands
// in the wrong place shows in a comparison. With alpha 255 the premultiplied format stores the
// colours unchanged.
QImage drawEnginePicture()
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixel(x, y, qRgb(40 + x, 200 - y, (x * y) % 256));
    return image;
}

// The engine is handed the addresses of both images, so it is declared last: members are destroyed
// in reverse order and the images outlive it.
struct DrawEngineFixture
{
    QImage source = drawEnginePicture();
    QImage result = source.copy();
    BrushDrawEngine engine;
    DrawEngineFixture()
    {
        engine.init(&source, &result);
        engine.setRadius(8);
        engine.setColor(QColor(20, 40, 220));
        engine.setAmount(80);
    }
    // Keeps the event loop running until no job is open, for at most ten seconds. QVERIFY in a
    // helper returns from the helper alone: the failure is recorded, but the calling test goes on.
    void settle() { QVERIFY(QTest::qWaitFor([&] { return engine.jobCount() == 0; }, 10000)); }
    // Needs at least one point. The last point is both moved to and released on; a list of one
    // point is a plain click without any move.
    void stroke(const QList<QPoint> &points)
    {
        engine.pressed(points.first());
        for (int i = 1; i < points.size(); ++i) {
            engine.moved(points.at(i));
            QTest::qWait(1);
        }
        engine.released(points.last());
        settle();
    }
};

class TstDrawEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The radius setter doubles its argument and keeps at least 3, so 0 and 1 both give 3 and 2
    // gives 4. The amount is a percentage, limited by the upper end of its range: 100 under 20 to
    // 80 gives 0.8.
    void settings()
    {
        BrushDrawEngine engine;
        const QList<QPair<int, int>> radii{{0, 3}, {1, 3}, {2, 4}, {125, 250}};
        for (const auto &r : radii) {
            engine.setRadius(r.first);
            QCOMPARE(engine.radius(), r.second);
            QCOMPARE(engine.getVariable().value("radius").toInt(), r.second);
        }
        const QList<QPair<int, double>> amounts{{1, 0.01}, {50, 0.5}, {100, 1.0}};
        for (const auto &a : amounts) {
            engine.setAmount(a.first);
            QVERIFY(std::fabs(engine.strength() - a.second) < 1e-12);
        }
        engine.setAmountRange(20, 80);
        engine.setAmount(100);
        QCOMPARE(engine.strength(), 0.8);
    }

    // Most numbers are held to the nearest end of their range. An angle wraps instead (725 - 2 ×
    // 360 = 5), and an unknown mode, drawmode or blendMode falls back to a fixed value: mode 9
    // becomes 1, although mode 2 exists too.
    void boundedSettings()
    {
        BrushDrawEngine engine;
        engine.setVariable({{"radius", 1000000000}, {"radiusMax", -5}, {"spacing", 0}, {"spaceMin", 0.0},
                            {"spaceMax", 50.0}, {"amount", 500}, {"strength", 7.0}, {"opacity", -3},
                            {"aspect", 300}, {"angle", 725}, {"mode", 9}, {"drawmode", 4}, {"blendMode", 9},
                            {"hueRange", 999}});
        const QVariantMap v = engine.getVariable();
        QCOMPARE(v.value("radius").toInt(), 4096);
        QCOMPARE(v.value("radiusMax").toInt(), 3);
        QCOMPARE(v.value("spacing").toInt(), 1);
        QCOMPARE(v.value("spaceMin").toDouble(), 0.01);
        QCOMPARE(v.value("spaceMax").toDouble(), 10.0);
        QCOMPARE(v.value("amount").toInt(), 100);
        QCOMPARE(v.value("strength").toDouble(), 1.0);
        QCOMPARE(v.value("opacity").toInt(), 0);
        QCOMPARE(v.value("aspect").toInt(), 100);
        QCOMPARE(v.value("angle").toInt(), 5);
        QCOMPARE(v.value("mode").toInt(), 1);
        QCOMPARE(v.value("drawmode").toInt(), 0);
        QCOMPARE(v.value("blendMode").toInt(), 0); // 9 has no id
        QCOMPARE(v.value("hueRange").toInt(), 180);
        QVERIFY(!v.value("color").value<QColor>().isValid());
        // Each value is within 0.01 … 10 by itself, but the two are crossed. The minimum must not
        // end up above the maximum, whichever of them gives way.
        engine.setVariable({{"spaceMin", 5.0}, {"spaceMax", 2.0}});
        QVERIFY(engine.getVariable().value("spaceMin").toDouble() <= engine.getVariable().value("spaceMax").toDouble());
        // Points: non-points skipped, far coordinates clamped, an odd last one dropped.
        const QVariantList points = BrushDrawEngine::boundedPoints(
            QVariantList{QPoint(5, 5), "x", QPoint(-100000, 9), QPointF(1e12, 3), QPoint(1, 1)}, QSize(100, 50));
        // For a width of 100, x is held to -100 … 199, one picture width beyond either side. The
        // string goes before the points are paired: five entries leave four points, so QPoint(1,
        // 1) stays.
        QCOMPARE(points, QVariantList({QPoint(5, 5), QPoint(-100, 9), QPoint(199, 3), QPoint(1, 1)}));
        QCOMPARE(BrushDrawEngine::boundedPoints(QVariantList{QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}, QSize(9, 9)).size(), 2);
    }

    // A click without movement still makes one pair of points and one undo step. The radius is
    // stored as 16, the tip's full width, so it reaches 8 pixels from the centre and row 80 stays
    // untouched.
    void clickDrawsOneDab()
    {
        DrawEngineFixture f;
        QSignalSpy rects(&f.engine, &BrushDrawEngine::rectUpdated);
        f.engine.pressed(QPoint(50, 60));
        f.engine.released(QPoint(50, 60));
        f.settle();
        QCOMPARE(f.engine.undoCount(), 1);
        const QVariantMap record = f.engine.parameters().toList().first().toMap();
        QCOMPARE(record.value("pointList").toList(), QVariantList({QPoint(50, 60), QPoint(50, 60)}));
        QVERIFY(f.result.pixel(50, 60) != f.source.pixel(50, 60));
        QCOMPARE(f.result.pixel(50, 80), f.source.pixel(50, 80));
        QVERIFY(!rects.isEmpty());
    }

    // A held button adds pairs without any movement. The click accounts for one pair and 350 ms
    // must bring at least two more; the exact number depends on timing. qWait keeps the event loop
    // running meanwhile, which a plain sleep would not.
    void restingPointerKeepsPainting()
    {
        DrawEngineFixture f;
        f.engine.pressed(QPoint(40, 40));
        QTest::qWait(350);
        f.engine.released(QPoint(40, 40));
        f.settle();
        const QVariantList points = f.engine.parameters().toList().first().toMap().value("pointList").toList();
        QVERIFY2(points.size() >= 2 + 2 * 2, qPrintable(QString::number(points.size())));
        for (const QVariant &p : points)
            QCOMPARE(p.toPoint(), QPoint(40, 40));
    }

    // With the follow angle a press and one move leave the picture unchanged, even after a rest of
    // 250 ms. The second move starts the drawing while the button is still down, and the finished
    // record holds three pairs.
    void followStrokeWaitsForThreePairs()
    {
        DrawEngineFixture f;
        f.engine.setJitterParams({{"jitter-angletype", "follow"}});
        f.engine.pressed(QPoint(30, 60));
        f.engine.moved(QPoint(50, 60));
        QTest::qWait(250);
        QCOMPARE(f.result, f.source);
        f.engine.moved(QPoint(70, 60));
        f.settle();
        QVERIFY(f.result != f.source);
        const int points = f.engine.jobCount();
        QCOMPARE(points, 0);
        f.engine.released(QPoint());
        f.settle();
        QCOMPARE(f.engine.parameters().toList().first().toMap().value("pointList").toList().size(), 6);
    }

    // undo and redo draw into the image passed to them and return false when their list is empty.
    // reset moves all strokes to the redo list, from where redo brings them back one at a time,
    // the oldest first.
    void undoRedoReset()
    {
        DrawEngineFixture f;
        f.stroke({QPoint(20, 20), QPoint(60, 30), QPoint(100, 70)});
        const QImage once = f.result.copy();
        QVERIFY(f.engine.undo(&f.result));
        QCOMPARE(f.result, f.source);
        QCOMPARE(f.engine.undoCount(), 0);
        QCOMPARE(f.engine.redoCount(), 1);
        QVERIFY(!f.engine.undo(&f.result));
        QVERIFY(f.engine.redo(&f.result));
        QCOMPARE(f.result, once);
        QCOMPARE(f.engine.undoCount(), 1);
        QVERIFY(!f.engine.redo(&f.result));

        f.engine.setColor(QColor(240, 200, 0));
        f.stroke({QPoint(10, 100), QPoint(150, 10)});
        const QVariantList both = f.engine.parameters().toList();
        QVERIFY(f.engine.reset());
        QCOMPARE(f.engine.undoCount(), 0);
        QCOMPARE(f.engine.redoCount(), 2);
        QVERIFY(!f.engine.reset());
        // reset takes no image, so the test puts the picture back itself. Assigning to result
        // keeps its address, which is the one init received.
        f.result = f.source.copy();
        QVERIFY(f.engine.redo(&f.result));
        QCOMPARE(f.engine.parameters().toList(), both.mid(0, 1));
        QVERIFY(f.engine.redo(&f.result));
        QCOMPARE(f.engine.parameters().toList(), both);
        // A new stroke after an undo empties the redo list.
        QVERIFY(f.engine.undo(&f.result));
        f.stroke({QPoint(5, 5), QPoint(9, 9)});
        QCOMPARE(f.engine.redoCount(), 0);
    }

    // An undo replays on the filter controller thread while the user goes on
    // changing the brush on the home thread: the change made while the replay is
    // being sent is the one that stays, and the next stroke draws with it.
    void settingChangedDuringReplaySurvives()
    {
        DrawEngineFixture f;
        // Two strokes are needed: undo drops the second and replays the first, and that replay
        // sends the request at which the test stops it.
        f.stroke({QPoint(20, 20), QPoint(60, 30)});
        f.stroke({QPoint(100, 70), QPoint(140, 100)});
        QSemaphore held;
        QSemaphore gate;
        std::atomic<bool> holding{true};
        // A direct connection runs the lambda on the replay thread. The default type would queue
        // it to the engine's own thread, and the replay would not stop. exchange lets just the
        // first request wait; a later one would find nobody left to open the gate.
        connect(
            &f.engine, &BrushDrawEngine::BrushDrawRequested, &f.engine,
            [&](const QVariantMap &) {
                if (holding.exchange(false)) {
                    held.release();
                    gate.acquire();
                }
            },
            Qt::DirectConnection);
        // Takes undo's return value, so the wait below succeeds only if the undo did, too.
        std::atomic<bool> undone{false};
        std::thread replay([&] { undone = f.engine.undo(&f.result); });
        QVERIFY(held.tryAcquire(1, 10000));
        // The gate is opened from a third thread. If a setter has to wait for the replay, the home
        // thread could not reach a release placed after the setters, and both would hang.
        std::thread opener([&] {
            QThread::msleep(200);
            gate.release();
        });
        const QColor picked(250, 10, 10);
        f.engine.setColor(picked);
        f.engine.setOpacity(35);
        QVERIFY(LvTest::waitFor([&] { return undone.load(); }));
        replay.join();
        opener.join();
        QCOMPARE(f.engine.undoCount(), 1);
        QCOMPARE(f.engine.color(), picked);
        QCOMPARE(f.engine.opacity(), 35);
        // The getters do not show what a stroke is drawn with; the record of a new stroke does.
        f.stroke({QPoint(30, 100)});
        const QVariantMap last = f.engine.parameters().toList().last().toMap();
        QCOMPARE(last.value("color").value<QColor>(), picked);
        QCOMPARE(last.value("opacity").toInt(), 35);
    }

    void nextStrokeStartsFromTheResult()
    {
        // A click's published box reaches beyond its round tip: the corners there
        // must keep what the result held, whoever wrote it.
        DrawEngineFixture f;
        f.engine.setOpacity(60);
        f.engine.setBlendMode(ColorUtil::BlendMultiply);
        f.stroke({QPoint(10, 60), QPoint(150, 60)});
        f.engine.setOpacity(100);
        f.engine.setBlendMode(ColorUtil::BlendNormal);
        const QImage blended = f.result.copy();
        QVERIFY(blended != f.source);
        f.stroke({QPoint(80, 60)});
        // Radius 16 (tip 18, box about 25 wide): (69, 50) is in the box, off the tip.
        QCOMPARE(f.result.pixel(69, 50), blended.pixel(69, 50));
        QVERIFY(f.result.pixel(80, 60) != blended.pixel(80, 60));
        {
            QPainter painter(&f.result);
            painter.fillRect(QRect(0, 0, 60, 40), QColor(255, 0, 255));
        }
        f.stroke({QPoint(30, 20)});
        // This pixel is 11 left of and 10 above the click, about 15 from the centre where the tip
        // reaches 8. It keeps the painted colour only if the engine starts from what result holds
        // now, including changes made past the engine.
        QCOMPARE(f.result.pixel(19, 10), qRgb(255, 0, 255));
        QVERIFY(f.result.pixel(30, 20) != qRgb(255, 0, 255));
    }

    void exactReplay_data()
    {
        QTest::addColumn<QVariantMap>("jitter");
        QTest::addColumn<int>("mode");
        QTest::newRow("internal tip") << QVariantMap() << 0;
        // Two values make a range from which a random number picks. The comma needs its space:
        // "0,360" would not be read as two values.
        QTest::newRow("scatter")
            << QVariantMap{{"jitter-scale", "0.6, 1.6"}, {"jitter-angle", "0, 360"}, {"jitter-position", "-1.5, 1.5"},
                           {"jitter-count", "1, 3"}, {"jitter-imageorder", "1"}, {"jitter-opacity", "120, 255"}}
            << 1;
        QTest::newRow("colour jitter")
            << QVariantMap{{"jitter-color", "255, 0, 0, 0, 200, 0, 0, 0, 255"}, {"jitter-imageorder", "1"},
                           {"jitter-position", "-1, 1"}}
            << 1;
        QTest::newRow("follow") << QVariantMap{{"jitter-angletype", "follow"}, {"jitter-hue", "-30, 30"}} << 2;
    }

    // Live drawing gets its points one after another, restore gets the whole record at once. Equal
    // pixels require that both take the same random numbers in the same order; one more or fewer
    // would shift all draws after it.
    void exactReplay()
    {
        QFETCH(QVariantMap, jitter);
        QFETCH(int, mode);
        DrawTipFolder folder;
        const QString leaf = folder.write("leaf.png", QSize(20, 20), qRgb(255, 255, 255));
        folder.write("leaf-1.png", QSize(20, 10), qRgb(180, 180, 180));
        folder.write("leaf-2.png", QSize(10, 20), qRgb(90, 90, 90));
        DrawEngineFixture f;
        f.engine.setMode(BrushDrawMask::MaskMode(mode));
        f.engine.setPath(leaf);
        f.engine.setJitterParams(jitter);
        f.engine.setSpacing(40);
        f.stroke({QPoint(10, 10), QPoint(40, 30), QPoint(80, 35), QPoint(120, 90), QPoint(150, 100)});
        // The settings change between the strokes, so the first one comes out right only if the
        // replay uses each record's own settings and not the engine's present ones.
        f.engine.setColor(QColor(0, 160, 90));
        f.engine.setAngle(30);
        f.engine.setOpacity(70);
        f.engine.setBlendMode(ColorUtil::BlendScreen);
        f.stroke({QPoint(150, 10), QPoint(100, 60), QPoint(20, 110)});
        QVERIFY(f.result != f.source);
        QImage replayed = f.source.copy();
        QSignalSpy progress(&f.engine, &BrushDrawEngine::progressChanged);
        f.engine.restore(&f.source, &replayed, f.engine.parameters());
        QCOMPARE(replayed, f.result);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toInt(), 100);
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i).first().toInt() >= progress.at(i - 1).first().toInt());
        // Undoing the last stroke and redoing it gives the same picture again.
        const QImage live = f.result.copy();
        QVERIFY(f.engine.undo(&f.result));
        QVERIFY(f.engine.redo(&f.result));
        // With jitter, just the success of undo and redo is checked here, not the pixels.
        if (jitter.isEmpty())
            QCOMPARE(f.result, live);
    }

    // A record is a settings map with pointList added, so one can be built by hand. The third
    // point has no partner; at (150, 110) it is far from the drawn pair, and a dab there would
    // show.
    void oddElementIgnored()
    {
        DrawEngineFixture f;
        QVariantMap record = f.engine.getVariable();
        record.insert("pointList", QVariantList{QPoint(30, 30), QPoint(10, 10)});
        QImage even = f.source.copy();
        f.engine.restore(&f.source, &even, QVariantList{record});
        record.insert("pointList", QVariantList{QPoint(30, 30), QPoint(10, 10), QPoint(150, 110)});
        QImage odd = f.source.copy();
        f.engine.restore(&f.source, &odd, QVariantList{record});
        QVERIFY(even != f.source);
        QCOMPARE(odd, even);
        QImage none = f.source.copy();
        f.engine.restore(&f.source, &none, QVariantList());
        QCOMPARE(none, f.source);
    }

    void boundedRecords()
    {
        DrawTipFolder folder;
        DrawEngineFixture f;
        QVariantMap base = f.engine.getVariable();
        base.insert("pointList", QVariantList{QPoint(10, 60), QPoint(10, 60), QPoint(150, 60), QPoint(10, 60)});
        QVariantMap tight = base;
        // Limits of zero would allow a step of zero, with which a walk along the 140-pixel line
        // would not advance. The lower limit is raised to 0.01, so the replay ends.
        tight.insert("spaceMin", 0);
        tight.insert("spaceMax", 0);
        tight.insert("spacing", 1);
        QVariantMap huge = base;
        huge.insert("radius", 1000000000);
        QVariantMap turned = base;
        turned.insert("angle", 135);
        turned.insert("mode", 1);
        turned.insert("path", folder.write("bar.png", QSize(20, 6), qRgb(255, 255, 255)));
        QVariantMap outside = base;
        outside.insert("mode", 1);
        // Not an accepted tip path: the mask falls back to a blank tip, so the replay runs through
        // and leaves the picture as it was.
        outside.insert("path", "/etc/hostname");
        for (const QVariantMap &record : {tight, huge, turned}) {
            QImage result = f.source.copy();
            f.engine.restore(&f.source, &result, QVariantList{record});
            QVERIFY(result != f.source);
        }
        QImage blank = f.source.copy();
        f.engine.restore(&f.source, &blank, QVariantList{outside});
        QCOMPARE(blank, f.source);
    }
};

} // namespace

// Q_OBJECT stands in a .cpp file here, so the generated .moc file has to be included after the
// class; without it the meta-object code would be missing when linking.
LV_TEST_CLASS(TstDrawEngine)
#include "tst_drawengine.moc"

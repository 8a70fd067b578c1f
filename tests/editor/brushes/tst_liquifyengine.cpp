// The liquify engine on small generated pictures: the radius rule and falloff,
// strokes that store nothing, the timer modes driven tick by tick, grow on a
// uniform and on a checkered picture, the border, the steps of a move segment, its
// own undo, redo and reset, the strength, replay onto a copy, and records it must
// not replay.
#include "LvTest.h"

#include "BrushLiquifyEngine.h"
#include "ImageMath.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

const QSize kLiquifySize(120, 90);

QImage liquifyUniform(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Black and white squares of side cell, white at (0, 0).
QImage liquifyChecker(const QSize &size, int cell)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = ((x / cell + y / cell) % 2) ? 0xff000000u : 0xffffffffu;
    }
    return image;
}

// A smooth colour ramp, so that every displacement shows.
QImage liquifyRamp(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y) % 256);
    }
    return image;
}

int liquifyDifferent(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// White pixels of the row through the centre, inside the square of the centre.
int liquifyWhiteRun(const QImage &image, int y, int x0)
{
    int run = 0;
    for (int x = x0; x < image.width() && qGray(image.pixel(x, y)) > 127; ++x)
        ++run;
    for (int x = x0 - 1; x >= 0 && qGray(image.pixel(x, y)) > 127; --x)
        ++run;
    return run;
}

struct LiquifyFixture
{
    QImage source;
    QImage result;
    BrushLiquifyEngine engine;

    explicit LiquifyFixture(const QImage &photo, int brushRadius = 20) : source(photo), result(photo.copy())
    {
        engine.init(&source, &result);
        engine.setRadius(brushRadius);
    }
    // A drag through the points, one move each.
    void drag(BrushLiquifyEngine::DeformMode mode, const QList<QPoint> &points)
    {
        engine.setMode(mode);
        engine.pressed(points.first());
        for (int i = 1; i < points.size(); ++i)
            engine.moved(points.at(i));
        engine.released(points.last());
    }
    // A press held at p for ticks timer ticks, driven by the test.
    void hold(BrushLiquifyEngine::DeformMode mode, const QPoint &p, int ticks)
    {
        engine.setMode(mode);
        engine.pressed(p);
        for (int i = 0; i < ticks; ++i)
            engine.onTimeout();
        engine.released(p);
    }
};

QVariantMap liquifyRecord(int mode, int radiusMax, int radius, double amount, const QVariantList &points)
{
    return {{QStringLiteral("mode"), mode},
            {QStringLiteral("radiusMax"), radiusMax},
            {QStringLiteral("radius"), radius},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("pointList"), points}};
}

} // namespace

class TstLiquifyEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void radiusRule_data()
    {
        QTest::addColumn<int>("brush");
        QTest::addColumn<int>("radiusMax");
        QTest::addColumn<int>("radius");
        QTest::newRow("0") << 0 << 3 << 2;
        QTest::newRow("1") << 1 << 3 << 2;
        QTest::newRow("2") << 2 << 4 << 2;
        QTest::newRow("30") << 30 << 60 << 40;
        // A huge on-screen brush at a low zoom is held to 2048.
        QTest::newRow("100000") << 100000 << 2048 << 1365;
        QTest::newRow("int max") << std::numeric_limits<int>::max() << 2048 << 1365;
    }
    void radiusRule()
    {
        QFETCH(int, brush);
        QFETCH(int, radiusMax);
        QFETCH(int, radius);
        BrushLiquifyEngine engine;
        engine.setRadius(brush);
        QCOMPARE(engine.radius(), radiusMax);
        QCOMPARE(engine.stepRadius(), radius);
        QCOMPARE(int(engine.falloff().size()), radiusMax);
    }

    void falloffFallsFromOneToZero()
    {
        BrushLiquifyEngine engine;
        engine.setRadius(30);
        const std::vector<double> &t = engine.falloff();
        QCOMPARE(t.front(), 1.0);
        for (size_t i = 1; i < t.size(); ++i)
            QVERIFY(t[i] < t[i - 1]);
        QVERIFY(t.back() < 0.01);
        // ((cos(pi sqrt(1/4)) + 1) / 2)^0.7 at a quarter of the table.
        QVERIFY(std::abs(t[15] - std::pow(0.5, 0.7)) < 1e-12);
    }

    void strokesThatStoreNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("move") << int(BrushLiquifyEngine::Move);
        QTest::newRow("remove") << int(BrushLiquifyEngine::Remove);
        QTest::newRow("grow before a tick") << int(BrushLiquifyEngine::Grow);
        QTest::newRow("swirl before a tick") << int(BrushLiquifyEngine::SwirlCw);
    }
    // A press and release without a move (or before the first tick) stores nothing
    // and changes no pixel.
    void strokesThatStoreNothing()
    {
        QFETCH(int, mode);
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        t.engine.setMode(BrushLiquifyEngine::DeformMode(mode));
        t.engine.pressed(QPoint(60, 45));
        t.engine.released(QPoint(60, 45));
        QCOMPARE(t.engine.undoCount(), 0);
        QCOMPARE(liquifyDifferent(t.result, t.source), 0);
    }

    // Held for a second (ten ticks of the timer): ten points, one record.
    void timerModeRecordsATickEach()
    {
        LiquifyFixture t(liquifyChecker(kLiquifySize, 10));
        QSignalSpy rects(&t.engine, &BrushLiquifyEngine::rectUpdated);
        t.hold(BrushLiquifyEngine::SwirlCcw, QPoint(60, 45), 10);
        QCOMPARE(t.engine.undoCount(), 1);
        const QVariantMap record = t.engine.parameters().toList().first().toMap();
        QCOMPARE(record.value("mode").toInt(), int(BrushLiquifyEngine::SwirlCcw));
        QCOMPARE(record.value("pointList").toList().size(), 10);
        QCOMPARE(rects.count(), 10);
        QVERIFY(liquifyDifferent(t.result, t.source) > 0);
    }

    // The real timer runs while the button is held in a timer mode.
    void timerRunsWhileHeld()
    {
        LiquifyFixture t(liquifyChecker(kLiquifySize, 10));
        t.engine.setMode(BrushLiquifyEngine::Grow);
        t.engine.pressed(QPoint(60, 45));
        QTest::qWait(350);
        t.engine.released(QPoint(60, 45));
        const int points = t.engine.parameters().toList().first().toMap().value("pointList").toList().size();
        QVERIFY2(points >= 2 && points <= 4, qPrintable(QString::number(points)));
    }

    // Grow leaves a uniform picture as it is and enlarges the square under the
    // centre of a checkerboard; shrink makes it smaller.
    void growAndShrink()
    {
        LiquifyFixture uniform(liquifyUniform(kLiquifySize, 0xff336699u));
        uniform.hold(BrushLiquifyEngine::Grow, QPoint(60, 45), 5);
        QCOMPARE(liquifyDifferent(uniform.result, uniform.source), 0);

        // The white square [40, 60) x [40, 60) is under (50, 50).
        const QImage checker = liquifyChecker(QSize(120, 100), 20);
        QCOMPARE(liquifyWhiteRun(checker, 50, 50), 20);
        LiquifyFixture grow(checker);
        grow.engine.setAmount(100);
        grow.hold(BrushLiquifyEngine::Grow, QPoint(50, 50), 10);
        const int grown = liquifyWhiteRun(grow.result, 50, 50);
        QVERIFY2(grown > 22, qPrintable(QString::number(grown)));
        LiquifyFixture shrink(checker);
        shrink.engine.setAmount(100);
        shrink.hold(BrushLiquifyEngine::Shrink, QPoint(50, 50), 10);
        const int shrunk = liquifyWhiteRun(shrink.result, 50, 50);
        QVERIFY2(shrunk < 18, qPrintable(QString::number(shrunk)));
    }

    // A pixel on the image border never moves, whatever is dragged over it.
    void borderPixelsStay()
    {
        LiquifyFixture t(liquifyRamp(kLiquifySize), 30);
        t.engine.setAmount(100);
        t.drag(BrushLiquifyEngine::Move, {{0, 45}, {30, 45}, {60, 30}, {119, 0}, {60, 89}});
        t.hold(BrushLiquifyEngine::SwirlCw, QPoint(2, 2), 10);
        for (int x = 0; x < kLiquifySize.width(); ++x) {
            QCOMPARE(t.engine.fieldAt(x, 0), QPointF());
            QCOMPARE(t.engine.fieldAt(x, kLiquifySize.height() - 1), QPointF());
            QCOMPARE(t.result.pixel(x, 0), t.source.pixel(x, 0));
        }
        for (int y = 0; y < kLiquifySize.height(); ++y) {
            QCOMPARE(t.engine.fieldAt(0, y), QPointF());
            QCOMPARE(t.engine.fieldAt(kLiquifySize.width() - 1, y), QPointF());
        }
        QVERIFY(liquifyDifferent(t.result, t.source) > 0);
    }

    void moveSegmentSteps_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("steps");
        QTest::newRow("10 px at radius 40") << 10 << 1;
        QTest::newRow("100 px at radius 40") << 100 << 6;
    }
    // Steps of a move segment lie at most half a radius apart: n = 2 d / R + 1.
    void moveSegmentSteps()
    {
        QFETCH(int, distance);
        QFETCH(int, steps);
        LiquifyFixture t(liquifyRamp(QSize(300, 120)), 30);
        QCOMPARE(t.engine.stepRadius(), 40);
        t.engine.setMode(BrushLiquifyEngine::Move);
        t.engine.pressed(QPoint(100, 60));
        const int before = t.engine.deformCount();
        t.engine.moved(QPoint(100 + distance, 60));
        QCOMPARE(t.engine.deformCount() - before, steps);
        t.engine.released(QPoint(100 + distance, 60));
    }

    // Undo of the only stroke gives the source back; redo the stroke's result.
    void undoAndRedo()
    {
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        t.drag(BrushLiquifyEngine::Move, {{40, 40}, {55, 45}, {70, 50}});
        QCOMPARE(t.engine.undoCount(), 1);
        const QImage stroked = t.result.copy();
        QVERIFY(liquifyDifferent(stroked, t.source) > 0);
        QVERIFY(t.engine.undo(&t.result));
        QCOMPARE(liquifyDifferent(t.result, t.source), 0);
        QCOMPARE(t.engine.redoCount(), 1);
        QVERIFY(t.engine.redo(&t.result));
        QCOMPARE(liquifyDifferent(t.result, stroked), 0);
        QVERIFY(!t.engine.redo(&t.result));
        // A new stroke empties the redo list.
        QVERIFY(t.engine.undo(&t.result));
        t.drag(BrushLiquifyEngine::Remove, {{40, 40}, {45, 40}});
        QCOMPARE(t.engine.redoCount(), 0);
    }

    // reset() moves the strokes to the redo list in their order: redo replays the
    // oldest first.
    void resetThenRedoReplaysTheOldestFirst()
    {
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        QVERIFY(!t.engine.reset());
        t.drag(BrushLiquifyEngine::Move, {{40, 40}, {60, 40}});
        const QImage afterFirst = t.result.copy();
        t.hold(BrushLiquifyEngine::SwirlCw, QPoint(70, 50), 4);
        QVERIFY(t.engine.reset());
        QCOMPARE(t.engine.undoCount(), 0);
        QCOMPARE(t.engine.redoCount(), 2);
        QCOMPARE(t.engine.fieldAt(50, 40), QPointF());
        QImage image = t.source.copy();
        t.result = t.source.copy();
        QVERIFY(t.engine.redo(&image));
        QCOMPARE(liquifyDifferent(image, afterFirst), 0);
        QCOMPARE(t.engine.parameters().toList().first().toMap().value("mode").toInt(),
                 int(BrushLiquifyEngine::Move));
    }

    void amountInPercent_data()
    {
        QTest::addColumn<int>("percent");
        for (int p : {1, 29, 57, 58, 100})
            QTest::newRow(qPrintable(QString::number(p))) << p;
    }
    void amountInPercent()
    {
        QFETCH(int, percent);
        BrushLiquifyEngine engine;
        engine.setAmount(percent);
        QCOMPARE(engine.amount(), percent);
    }

    // Replaying the records onto a copy of the source gives the live result.
    void restoreEqualsTheLiveResult()
    {
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        t.engine.setAmount(60);
        t.drag(BrushLiquifyEngine::Move, {{30, 30}, {45, 40}, {60, 45}, {62, 47}});
        t.hold(BrushLiquifyEngine::Grow, QPoint(80, 50), 3);
        t.engine.setRadius(12);
        t.drag(BrushLiquifyEngine::Remove, {{40, 40}, {44, 42}, {48, 44}});
        t.hold(BrushLiquifyEngine::SwirlCcw, QPoint(60, 60), 5);
        QCOMPARE(t.engine.undoCount(), 4);
        QImage rebuilt = t.source.copy();
        QSignalSpy progress(&t.engine, &BrushLiquifyEngine::progressChanged);
        t.engine.restore(&t.source, &rebuilt, t.engine.parameters());
        QCOMPARE(liquifyDifferent(rebuilt, t.result), 0);
        QCOMPARE(progress.last().at(0).toInt(), 100);
        // The engine's own history is untouched.
        QCOMPARE(t.engine.undoCount(), 4);
        // An empty list leaves the result as given.
        QImage given = t.source.copy();
        t.engine.restore(&t.source, &given, QVariantList());
        QCOMPARE(liquifyDifferent(given, t.source), 0);
    }

    // The render over the whole picture, in row bands, is the library's bilinear
    // sampler at every displaced pixel (transparent outside the picture) with its
    // colours held to the alpha, and the source pixel where nothing moved; the noise
    // and its alpha show any channel off.
    void renderIsTheBilinearSampler()
    {
        QImage noise(1100, 520, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(191);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                // Every seventh pixel is not valid premultiplied data: colours above
                // the alpha, which the render holds to it.
                line[x] = x % 7 == 0 ? rng.generate() : qPremultiply(rng.generate() | (x % 3 == 0 ? 0xff000000u : 0u));
        }
        LiquifyFixture t(noise, 60);
        t.engine.setAmount(80);
        t.drag(BrushLiquifyEngine::Move, {{300, 200}, {340, 230}, {380, 240}});
        // Close to the corner, so that samples fall outside the picture.
        t.drag(BrushLiquifyEngine::Move, {{20, 20}, {2, 2}});
        t.hold(BrushLiquifyEngine::SwirlCw, QPoint(800, 300), 4);
        t.hold(BrushLiquifyEngine::Shrink, QPoint(1080, 500), 3);
        QImage rendered = t.source.copy();
        t.engine.iwarp_updateImage(rendered.rect(), &rendered);
        const auto *src = reinterpret_cast<const unsigned int *>(t.source.constBits());
        int moved = 0;
        int wrong = 0;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                const QPointF v = t.engine.fieldAt(x, y);
                QRgb expected = t.source.pixel(x, y);
                if (!v.isNull()) {
                    ++moved;
                    const QRgb p = ImageMath::bilinearInterpolate(src, noise.width(), noise.height(),
                                                                  float(x) + float(v.x()), float(v.y()) + float(y),
                                                                  ImageMath::OverflowNone, 0u);
                    const int a = qAlpha(p);
                    expected = qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
                }
                wrong += rendered.pixel(x, y) != expected ? 1 : 0;
            }
        }
        QVERIFY(moved > 20000);
        QCOMPARE(wrong, 0);
        // The live result of the strokes is the same render.
        QCOMPARE(liquifyDifferent(t.result, rendered), 0);
    }

    void recordsThatAreSkipped_data()
    {
        QTest::addColumn<QVariantMap>("record");
        const QVariantList points{QPoint(50, 40), QPoint(40, 40)};
        QTest::newRow("radius above radiusMax") << liquifyRecord(2, 3, 500, 0.5, points);
        QTest::newRow("mode 9") << liquifyRecord(9, 60, 40, 0.5, points);
        QTest::newRow("radiusMax 5000") << liquifyRecord(2, 5000, 40, 0.5, points);
        QTest::newRow("radius 1") << liquifyRecord(3, 60, 1, 0.5, points);
        QTest::newRow("amount nan") << liquifyRecord(2, 60, 40, std::nan(""), points);
        QTest::newRow("amount 3") << liquifyRecord(2, 60, 40, 3.0, points);
        QTest::newRow("a point that is text")
            << liquifyRecord(3, 60, 40, 0.5, QVariantList{QPoint(50, 40), QStringLiteral("x")});
        QTest::newRow("no point list") << QVariantMap{{"mode", 2}, {"radiusMax", 60}, {"radius", 40}, {"amount", 0.5}};
    }
    // Records the engine never writes are skipped on replay, the good ones beside
    // them still replayed.
    void recordsThatAreSkipped()
    {
        QFETCH(QVariantMap, record);
        QVERIFY(!BrushLiquifyEngine::isValidRecord(record));
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        QImage rebuilt = t.source.copy();
        t.engine.restore(&t.source, &rebuilt, QVariantList{record});
        QCOMPARE(liquifyDifferent(rebuilt, t.source), 0);

        const QVariantMap good = liquifyRecord(2, 60, 40, 0.5, {QPoint(70, 45), QPoint(50, 45)});
        QVERIFY(BrushLiquifyEngine::isValidRecord(good));
        QImage both = t.source.copy();
        t.engine.restore(&t.source, &both, QVariantList{record, good});
        QImage alone = t.source.copy();
        t.engine.restore(&t.source, &alone, QVariantList{good});
        QCOMPARE(liquifyDifferent(both, alone), 0);
        QVERIFY(liquifyDifferent(alone, t.source) > 0);
    }

    // A point a billion pixels away is clamped to the image grown by radiusMax:
    // the replay takes the few steps of the clamped segment.
    void farPointsAreClamped()
    {
        LiquifyFixture t(liquifyRamp(kLiquifySize));
        const QVariantMap far = liquifyRecord(2, 60, 40, 0.5, {QPoint(1000000000, 45), QPoint(60, 45)});
        QVERIFY(BrushLiquifyEngine::isValidRecord(far));
        QImage rebuilt = t.source.copy();
        t.engine.restore(&t.source, &rebuilt, QVariantList{far});
        // 119 + 60 is the last column of the grown image.
        QImage clamped = t.source.copy();
        t.engine.restore(&t.source, &clamped,
                         QVariantList{liquifyRecord(2, 60, 40, 0.5, {QPoint(179, 45), QPoint(60, 45)})});
        QCOMPARE(liquifyDifferent(rebuilt, clamped), 0);
        QVERIFY(liquifyDifferent(rebuilt, t.source) > 0);
    }

    // Without bound images, or with images of another size than the field, strokes
    // do nothing harmful.
    void unboundAndResizedImages()
    {
        BrushLiquifyEngine engine;
        engine.setMode(BrushLiquifyEngine::Move);
        engine.pressed(QPoint(5, 5));
        QVERIFY(engine.moved(QPoint(20, 5)).isEmpty());
        engine.released(QPoint(20, 5));
        QCOMPARE(engine.undoCount(), 0);

        LiquifyFixture t(liquifyRamp(kLiquifySize));
        t.source = liquifyRamp(QSize(40, 30));
        t.result = t.source.copy();
        t.drag(BrushLiquifyEngine::Move, {{10, 10}, {30, 20}});
        QCOMPARE(t.engine.fieldAt(100, 80), QPointF());
        QVERIFY(liquifyDifferent(t.result, t.source) > 0);
    }
};

LV_TEST_CLASS(TstLiquifyEngine)
#include "tst_liquifyengine.moc"

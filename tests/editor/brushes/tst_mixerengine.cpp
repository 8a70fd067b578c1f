// The mixer engine on small generated pictures: the square and its weights, the
// paint carried at full strength, the stamps of a short move, a press at the
// corner that picks up transparency, a click that records without painting,
// replay of the live strokes, valid premultiplied output and records it skips.
#include "LvTest.h"

#include "BrushMixerEngine.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Left half red, right half blue, opaque.
QImage mixerHalves(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x < size.width() / 2 ? 0xffff0000u : 0xff0000ffu;
    }
    return image;
}

// A ramp with partly transparent pixels, premultiplied.
QImage mixerRamp(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int a = 80 + (x * 175) / size.width();
            image.setPixel(x, y, qRgba(a * x / size.width(), a * y / size.height(), a / 2, a));
        }
    return image;
}

int mixerDifferent(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

struct MixerFixture
{
    QImage source;
    QImage result;
    BrushMixerEngine engine;

    explicit MixerFixture(const QImage &photo, int brushRadius = 30, int amount = 30)
        : source(photo), result(photo.copy())
    {
        engine.setAmount(amount);
        engine.init(&source, &result);
        engine.setRadius(brushRadius);
    }
    void drag(const QList<QPoint> &points)
    {
        engine.pressed(points.first());
        for (int i = 1; i < points.size(); ++i)
            engine.moved(points.at(i));
        engine.released(points.last());
    }
};

} // namespace

class TstMixerEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void squareAndWeights()
    {
        BrushMixerEngine engine;
        engine.setAmount(80);
        engine.setRadius(1);
        QCOMPARE(engine.radiusMax(), 3);
        QCOMPARE(engine.squareRadius(), 2);
        QCOMPARE(engine.savedPixels().size(), QSize(5, 5));

        engine.setRadius(30);
        const int r = engine.squareRadius();
        QCOMPARE(r, 40);
        // The strength within half the radius, falling to 0 at the radius.
        QCOMPARE(engine.weight(r, r), 0.8);
        QCOMPARE(engine.weight(r, r + 20), 0.8);
        QVERIFY(std::abs(engine.weight(r, r + 30) - 0.4) < 1e-12);
        QCOMPARE(engine.weight(r, r + 40), 0.0);
        QCOMPARE(engine.weight(r, 0), 0.0);
        QCOMPARE(engine.weight(0, 0), 0.0);
        // A huge brush at a low zoom is held to radiusMax 2048.
        engine.setRadius(1000000);
        QCOMPARE(engine.radiusMax(), 2048);
    }

    // At strength 100 the paint picked up on the red half is carried unchanged
    // onto the blue half within half the radius.
    void fullStrengthCarriesThePaint()
    {
        MixerFixture t(mixerHalves(QSize(200, 80)), 15, 100);
        const int r = t.engine.squareRadius();
        QCOMPARE(r, 20);
        t.drag({{60, 40}, {70, 40}, {80, 40}, {90, 40}, {100, 40}, {110, 40}});
        // The last stamp's square starts at 100 - r: its centre and the cells
        // within r / 2 carry the red.
        QCOMPARE(t.result.pixel(100, 40), 0xffff0000u);
        QCOMPARE(t.result.pixel(100 + r / 2, 40), 0xffff0000u);
        QCOMPARE(t.result.pixel(100, 40 + r / 2), 0xffff0000u);
        // Beyond the radius the blue stays.
        QCOMPARE(t.result.pixel(100 + r + 2, 40), 0xff0000ffu);
    }

    // A move of one pixel paints one stamp, at the previous point.
    void shortMoveStampsOnce()
    {
        MixerFixture t(mixerHalves(QSize(200, 120)), 30, 100);
        QCOMPARE(t.engine.squareRadius(), 40);
        t.engine.pressed(QPoint(90, 60));
        const int before = t.engine.stampCount();
        QSignalSpy rects(&t.engine, &BrushMixerEngine::rectUpdated);
        const QRect rect = t.engine.moved(QPoint(91, 60));
        QCOMPARE(t.engine.stampCount() - before, 1);
        QCOMPARE(rect, QRect(QPoint(50, 20), QPoint(130, 100)));
        QCOMPARE(rects.count(), 1);
        QCOMPARE(rects.first().at(0).toRectF(), QRectF(50, 20, 81, 81));
        t.engine.released(QPoint(91, 60));
    }

    // A press at the top-left corner picks up only the pixels inside; the rest of
    // the square stays transparent and is dragged into the photo.
    void cornerPressDragsTransparencyIn()
    {
        MixerFixture t(mixerHalves(QSize(120, 90)), 15, 100);
        t.engine.pressed(QPoint(0, 0));
        const QImage saved = t.engine.savedPixels();
        const int r = t.engine.squareRadius();
        QCOMPARE(saved.pixel(r, r), 0xffff0000u);
        QCOMPARE(qAlpha(saved.pixel(0, 0)), 0);
        t.engine.moved(QPoint(30, 30));
        t.engine.moved(QPoint(60, 60));
        t.engine.released(QPoint(60, 60));
        int transparent = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                transparent += qAlpha(t.result.pixel(x, y)) < 255 ? 1 : 0;
        QVERIFY(transparent > 0);
    }

    // A click records one point and paints nothing, on replay as well.
    void clickRecordsAndPaintsNothing()
    {
        MixerFixture t(mixerRamp(QSize(100, 80)));
        QSignalSpy rects(&t.engine, &BrushMixerEngine::rectUpdated);
        t.engine.pressed(QPoint(40, 40));
        t.engine.moved(QPoint(40, 40));
        t.engine.released(QPoint(40, 40));
        QCOMPARE(rects.count(), 0);
        QCOMPARE(t.engine.undoCount(), 1);
        const QVariantMap record = t.engine.parameters().toList().first().toMap();
        QCOMPARE(record.value("pointList").toList().size(), 2);
        QCOMPARE(mixerDifferent(t.result, t.source), 0);
        QImage replayed = t.source.copy();
        t.engine.restore(&t.source, &replayed, t.engine.parameters());
        QCOMPARE(mixerDifferent(replayed, t.source), 0);
    }

    // Replaying the records onto a copy of the source paints what the live strokes
    // painted, and every pixel stays valid premultiplied data.
    void restoreEqualsTheLiveStrokes()
    {
        MixerFixture t(mixerRamp(QSize(160, 120)), 12, 70);
        t.engine.setMix(35);
        t.drag({{20, 20}, {40, 30}, {70, 35}, {90, 60}});
        t.engine.setAmount(40);
        t.engine.setRadius(7);
        t.drag({{100, 100}, {80, 90}, {60, 20}});
        QCOMPARE(t.engine.undoCount(), 2);
        const QVariantList records = t.engine.parameters().toList();
        QCOMPARE(records.at(0).toMap().value("mix").toInt(), 35);
        QCOMPARE(records.at(1).toMap().value("radius").toInt(), 7);
        QImage replayed = t.source.copy();
        QSignalSpy progress(&t.engine, &BrushMixerEngine::progressChanged);
        t.engine.restore(&t.source, &replayed, t.engine.parameters());
        QCOMPARE(mixerDifferent(replayed, t.result), 0);
        // Progress counts the painted segments (3 + 2) against all 7 points.
        QCOMPARE(progress.count(), 5);
        QCOMPARE(progress.last().at(0).toInt(), 500 / 7);
        QVERIFY(mixerDifferent(t.result, t.source) > 0);
        for (int y = 0; y < t.result.height(); ++y)
            for (int x = 0; x < t.result.width(); ++x) {
                const QRgb p = t.result.pixel(x, y);
                QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
            }
    }

    // Other modes record the press but paint nothing.
    void otherModesPaintNothing()
    {
        MixerFixture t(mixerRamp(QSize(100, 80)));
        t.engine.setMode(3);
        t.drag({{20, 20}, {60, 40}});
        QCOMPARE(mixerDifferent(t.result, t.source), 0);
        QImage replayed = t.source.copy();
        t.engine.restore(&t.source, &replayed, t.engine.parameters());
        QCOMPARE(mixerDifferent(replayed, t.source), 0);
    }

    void recordsThatAreSkipped_data()
    {
        QTest::addColumn<QVariantMap>("record");
        const QVariantList points{QPoint(20, 20), QPoint(60, 40)};
        const auto record = [&](int radius, int mix, double amount, const QVariantList &list) {
            return QVariantMap{{"mode", 2}, {"amount", amount}, {"mix", mix}, {"radiusMax", 2 * radius},
                               {"radius", radius}, {"pointList", list}};
        };
        QTest::newRow("radius 5000") << record(5000, 50, 0.5, points);
        QTest::newRow("radius -1") << record(-1, 50, 0.5, points);
        QTest::newRow("mix 101") << record(10, 101, 0.5, points);
        QTest::newRow("amount inf") << record(10, 50, std::numeric_limits<double>::infinity(), points);
        QTest::newRow("a point that is text") << record(10, 50, 0.5, QVariantList{QPoint(1, 1), QStringLiteral("p")});
    }
    void recordsThatAreSkipped()
    {
        QFETCH(QVariantMap, record);
        QVERIFY(!BrushMixerEngine::isValidRecord(record));
        const QImage photo = mixerRamp(QSize(100, 80));
        QImage result = photo.copy();
        BrushMixerEngine engine;
        engine.restore(&photo, &result, QVariantList{record});
        QCOMPARE(mixerDifferent(result, photo), 0);
    }

    // A point a billion pixels away is clamped near the image.
    void farPointsAreClamped()
    {
        const QImage photo = mixerRamp(QSize(100, 80));
        const auto record = [](const QPoint &to) {
            return QVariantMap{{"mode", 2}, {"amount", 0.5}, {"mix", 50}, {"radiusMax", 20},
                               {"radius", 10}, {"pointList", QVariantList{QPoint(50, 40), to}}};
        };
        QVERIFY(BrushMixerEngine::isValidRecord(record(QPoint(1000000000, 40))));
        QImage far = photo.copy();
        BrushMixerEngine engine;
        engine.restore(&photo, &far, QVariantList{record(QPoint(1000000000, 40))});
        // 99 + radiusMax 20 is the last column of the grown image.
        QImage clamped = photo.copy();
        engine.restore(&photo, &clamped, QVariantList{record(QPoint(119, 40))});
        QCOMPARE(mixerDifferent(far, clamped), 0);
        QVERIFY(mixerDifferent(far, photo) > 0);
    }
};

LV_TEST_CLASS(TstMixerEngine)
#include "tst_mixerengine.moc"

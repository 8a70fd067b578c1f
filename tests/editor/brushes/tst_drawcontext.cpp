// The brush's drawing context: dab distance, dabs and groups of a segment, the
// follow angle, dab boxes, blending, minus mode, the changed and accepted areas,
// and the synchronous and threaded paths giving the same bytes.
#include "BrushDrawContext.h"
#include "BrushDrawEngine.h"
#include "BrushDrawMask.h"
#include "ColorUtil.h"
#include "DrawTipFiles.h"
#include "LvTest.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Gives a complete settings map with the entries of extra laid over it. Inserting an existing key
// replaces its value, so a test names just what it changes.
QVariantMap drawContextSettings(const QVariantMap &extra = {})
{
    // These defaults set the numbers of the tests below: with radius 25 the space fractions 0.01
    // and 2.0 stand for distances of 0.25 and 50 pixels.
    QVariantMap map{{"mode", 0},        {"drawmode", 0},       {"strength", 0.5},  {"amount", 50},
                    {"amountMin", 1},   {"amountMax", 100},    {"useSpacing", true}, {"spacing", 2},
                    {"spaceMax", 2.0},  {"spaceMin", 0.01},    {"angle", 0},       {"aspect", 0},
                    {"color", QColor(Qt::white)}, {"path", QString()}, {"radiusMax", 25}, {"radius", 25},
                    {"opacity", 100},   {"blendMode", 0},      {"hueRange", 0},    {"jitterParams", QVariantMap()}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QImage drawContextPicture(int w = 120, int h = 90)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red follows x and green follows y, so at the default size no two pixels are alike and a dab
    // shifted by one pixel shows up in a comparison. There red reaches 238 and blue falls to 41,
    // so nothing leaves the range 0 to 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 2, 80 + y, 160 - x));
    return image;
}

struct DrawContextFixture
{
    // The context is handed pointers to both images, so they are declared before it and destroyed
    // after it. Copying a fixture would leave the copy's context pointing at the images of the
    // first.
    QImage source = drawContextPicture();
    QImage result = source.copy();
    BrushDrawContext context;
    explicit DrawContextFixture(const QVariantMap &settings = drawContextSettings())
    {
        context.init(&source, &result);
        press(settings);
    }
    // Begins a new stroke on the same images. It can be called again within a test to change the
    // settings, which also returns the stroke length to 0.
    void press(const QVariantMap &settings)
    {
        context.processCommand({{"cmd", "pressed"}, {"parameters", settings}, {"resultImage", brushDrawVariant(&result)}});
    }
};

// Distances along a segment from (0, 0) to (L, 0): a dab's x for single dabs.
QList<QVariantMap> drawContextDabs(const QList<QVariant> &list)
{
    QList<QVariantMap> dabs;
    for (const QVariant &v : list)
        dabs << v.toMap();
    return dabs;
}

QVariantList drawContextStroke()
{
    // The points come in pairs, the end of a segment before its start, and each start repeats the
    // end of the pair before. The first pair is a press without movement, and the last segment is
    // a single pixel long.
    return {QPoint(20, 30), QPoint(20, 30), QPoint(45, 36), QPoint(20, 30), QPoint(80, 60), QPoint(45, 36),
            QPoint(100, 40), QPoint(80, 60), QPoint(60, 20), QPoint(100, 40), QPoint(61, 20), QPoint(60, 20)};
}

// Draws the strokes through the engine's public calls, threaded or on this thread,
// and returns the result.
QImage drawContextStrokes(const QList<QVariantMap> &strokes, bool useThread)
{
    // Both images are declared before the engine and so outlive it, as it works through pointers
    // to them.
    const QImage source = drawContextPicture();
    QImage result = source.copy();
    BrushDrawEngine engine;
    engine.init(&source, &result, useThread);
    // Starts the random sequence from a fixed state, so the threaded and the direct run draw the
    // same jitter. Without it the comparison of the two would fail for jittered tips.
    engine.processCommand({{"cmd", "resetRandom"}}, useThread);
    for (const QVariantMap &settings : strokes) {
        // The press carries the engine's own variables and not the raw map, so the settings have
        // to be in the engine before the command is built.
        engine.setVariable(settings);
        engine.processCommand({{"cmd", "pressed"}, {"resultImage", brushDrawVariant(&result)},
                               {"parameters", engine.getVariable()}},
                              useThread);
        const QVariantList points = drawContextStroke();
        // Four points are two segments, so the twelve points go out in three batches.
        for (int i = 0; i < points.size(); i += 4)
            engine.move(points.mid(i, 4), &result, {}, useThread);
    }
    // A worker may still be painting into result, so it must have finished before the local image
    // is returned.
    engine.waitEvent(false);
    return result;
}

} // namespace

class TstDrawContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dabDistance()
    {
        DrawContextFixture f;
        // Spacing runs from 1 to 100 and is mapped linearly between the two distances: spacing 2
        // lies 1/99 of the way from 0.25 to 50, which gives 0.25 + 49.75 / 99, about 0.7525. The
        // next two presses check the ends.
        QVERIFY(std::fabs(f.context.interval() - (0.25 + 49.75 / 99)) < 1e-12);
        QVERIFY(std::fabs(f.context.interval() - 0.7525) < 1e-4);
        f.press(drawContextSettings({{"spacing", 100}}));
        QCOMPARE(f.context.interval(), 50.0);
        f.press(drawContextSettings({{"spacing", 1}}));
        QCOMPARE(f.context.interval(), 0.25);
    }

    void segmentGroups()
    {
        // Distance 4: radius 25 with both space fractions 0.16.
        DrawContextFixture f(drawContextSettings({{"spaceMin", 0.16}, {"spaceMax", 0.16}}));
        // 25 times 0.16 is 4, and since both fractions are equal the spacing setting has no
        // influence.
        QCOMPARE(f.context.interval(), 4.0);
        QVariantMap mask;
        // The end point comes before the start point in the arguments. Dabs fall due at 4 and 8;
        // the two are joined into one fast dab placed midway, at 6. The last argument is filled
        // with the mask that such a group needs.
        QList<QVariantMap> dabs = drawContextDabs(f.context.prepareMoveInfo(10, 0, 0, 0, "0", mask));
        QCOMPARE(dabs.size(), 1);
        QCOMPARE(dabs[0].value("useFast").toBool(), true);
        QCOMPARE(dabs[0].value("fastindex").toInt(), 1);
        QCOMPARE(dabs[0].value("point").toPointF(), QPointF(6, 0));
        QCOMPARE(mask.value("level").toInt(), 1);
        QCOMPARE(mask.value("interval").toDouble(), 4.0);
        QCOMPARE(f.context.strokeLength(), 10.0);
        // The spacing runs on: the next segment's first dab at distance 2.
        mask.clear();
        // The stroke is already 10 long, so the next dab is due at 12, which is 2 into this
        // segment. A single dab needs no group mask, so the cleared map must stay empty.
        dabs = drawContextDabs(f.context.prepareMoveInfo(13, 0, 10, 0, "1", mask));
        QCOMPARE(dabs.size(), 1);
        QCOMPARE(dabs[0].value("point").toPointF(), QPointF(12, 0));
        QVERIFY(mask.isEmpty());

        // Without this the spacing would continue from 13 and the dab would not land at 4.
        f.context.setStrokeLength(0);
        dabs = drawContextDabs(f.context.prepareMoveInfo(6, 0, 0, 0, "0", mask));
        QCOMPARE(dabs.size(), 1);
        QCOMPARE(dabs[0].value("useFast").toBool(), false);
        QCOMPARE(dabs[0].value("point").toPointF(), QPointF(4, 0));

        f.context.setStrokeLength(0);
        // Seven dabs fall due, from 4 to 28. They are split into groups of halving size: four
        // around 10, two around 22 and a single one at 28. The mask reports the largest level
        // used, 2.
        dabs = drawContextDabs(f.context.prepareMoveInfo(30, 0, 0, 0, "0", mask));
        QCOMPARE(mask.value("level").toInt(), 2);
        QCOMPARE(dabs.size(), 3);
        QCOMPARE(dabs[0].value("fastindex").toInt(), 2);
        QCOMPARE(dabs[0].value("point").toPointF(), QPointF(10, 0));
        QCOMPARE(dabs[1].value("fastindex").toInt(), 1);
        QCOMPARE(dabs[1].value("point").toPointF(), QPointF(22, 0));
        QCOMPARE(dabs[2].value("useFast").toBool(), false);
        QCOMPARE(dabs[2].value("point").toPointF(), QPointF(28, 0));

        // A zero-length segment: jitter-count dabs at the point, length unchanged.
        f.press(drawContextSettings({{"jitterParams", QVariantMap{{"jitter-count", "3"}}}}));
        dabs = drawContextDabs(f.context.prepareMoveInfo(5, 5, 5, 5, "0", mask));
        QCOMPARE(dabs.size(), 3);
        // The press set the length back to 0, and a segment without length must not add to it,
        // otherwise the spacing of the following segment would shift.
        QCOMPARE(f.context.strokeLength(), 0.0);
    }

    void followAngle()
    {
        DrawContextFixture f(drawContextSettings({{"jitterParams", QVariantMap{{"jitter-angletype", "follow"}}}}));
        QVERIFY(f.context.followOn());
        // Three pairs, end before start, heading 0, 90 and 90 degrees with y pointing down. One
        // angle comes back for each pair, and even the first, which runs along the x axis, gets
        // 90.
        const QList<QVariant> first{QPoint(10, 0), QPoint(0, 0), QPoint(10, 10), QPoint(10, 0), QPoint(10, 20),
                                    QPoint(10, 10)};
        QCOMPARE(f.context.prepareFollowAngle(first), QList<double>({90, 90, 90}));
        // A new stroke going at 350°, then a batch turning to 10°: the mean is 350.
        f.press(drawContextSettings({{"jitterParams", QVariantMap{{"jitter-angletype", "follow"}}}}));
        const double a = 350 * M_PI / 180;
        // Steps of 1000 pixels keep the rounding to whole points harmless: (985, -174) still
        // points within about 0.02 degrees of 350, well inside the tolerance of 0.1.
        const QPoint step(qRound(1000 * std::cos(a)), qRound(1000 * std::sin(a)));
        const QList<QVariant> turn{step, QPoint(0, 0), step * 2, step, step * 3, step * 2};
        const QVariantMap request{{"pointList", turn}};
        // Run for its effect on the context: the three segments at 350 degrees become the history
        // that the next batch is judged against. The returned value is not needed.
        f.context.threadParameters(request);
        const double b = 10 * M_PI / 180;
        const QPoint back(qRound(1000 * std::cos(b)), qRound(1000 * std::sin(b)));
        // A single new segment at 10 degrees does not outweigh the three before it. The case
        // crosses 0 degrees, where plainly averaging the numbers would give 265.
        const QList<double> later = f.context.prepareFollowAngle({step * 3 + back, step * 3});
        QCOMPARE(later.size(), 1);
        QVERIFY(std::fabs(later[0] - 350) < 0.1);
    }

    void dabBoxes()
    {
        const QVariantMap dab{{"point", QPointF(50, 50)}, {"imageSize", QSize(30, 30)}, {"useFast", false}};
        const QRectF box = BrushDrawContext::calcBoundary(dab, {});
        // 42.43 is the diagonal of a 30 by 30 tip, so the box holds the dab at any rotation. A
        // scale below 1 does not shrink it, while a scale of 2 doubles it to 84.85.
        QVERIFY(std::fabs(box.width() - 42.43) < 0.01);
        QCOMPARE(box.center(), QPointF(50, 50));
        QVariantMap small = dab;
        small.insert("scale", 0.5);
        QCOMPARE(BrushDrawContext::calcBoundary(small, {}), box);
        QVariantMap big = dab;
        big.insert("scale", 2.0);
        QVERIFY(std::fabs(BrushDrawContext::calcBoundary(big, {}).width() - 84.85) < 0.01);
        // A box 20.2 wide at 10.7 covers columns 10 … 30.
        BrushDrawDab one;
        // The right edge lies at 30.9, inside column 30. The left edge has to be rounded down and
        // the right one up, because rounding to the nearest would start at 11 and cut off a
        // column. QRect::right gives the last column covered.
        one.box = QRectF(10.7, 5, 20.2, 4);
        const QRect rect = BrushDrawContext::jobRect({one}, QRect(0, 0, 100, 100));
        QCOMPARE(rect.left(), 10);
        QCOMPARE(rect.right(), 30);
    }

    void blendXor()
    {
        DrawContextFixture f(drawContextSettings({{"blendMode", int(ColorUtil::BlendXor)}, {"opacity", 60}}));
        QVERIFY(f.context.useBlendMode());
        f.context.workImage()->fill(qRgb(100, 50, 200));
        QImage *layer = f.context.strokeLayer();
        QCOMPARE(layer->size(), f.source.size());
        // The layer is cleared to transparent first, so the opaque red square from 10 to 19 is the
        // whole stroke.
        layer->fill(0);
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x)
                layer->setPixel(x, y, qRgb(255, 0, 0));
        QImage target = f.source.copy();
        f.context.blendImage(QRect(0, 0, 40, 40), &target);
        // Under the stroke: the xor (155, 50, 200), then 0.4 of the work image over it.
        const QColor inside = target.pixelColor(15, 15);
        // Red is 100 xor 255 = 155, and 0.6 * 155 + 0.4 * 100 = 133. Green and blue are xored with
        // 0 and keep 50 and 200. The tolerance of 2 allows for rounding to 8 bits.
        QVERIFY(std::abs(inside.red() - 133) <= 2);
        QVERIFY(std::abs(inside.green() - 50) <= 2);
        QVERIFY(std::abs(inside.blue() - 200) <= 2);
        // Inside the rectangle but beside the stroke, the work image is copied through unchanged.
        QCOMPARE(target.pixel(30, 30), qRgb(100, 50, 200));
        QCOMPARE(target.pixel(60, 60), f.source.pixel(60, 60)); // outside the rectangle
    }

    void minusMode()
    {
        // Minus mode takes precedence: a blend mode and an opacity are set as well, yet neither
        // makes the context blend.
        DrawContextFixture f(drawContextSettings({{"drawmode", 1}, {"opacity", 60}, {"blendMode", 2}}));
        QVERIFY(f.context.isMinusMode());
        QVERIFY(!f.context.useBlendMode());
        QImage target = f.source.copy();
        // Black differs from each pixel of the source picture, so a stray copy from the work image
        // would be noticed. blendImage has to leave the target alone in this mode.
        target.fill(Qt::black);
        const QImage before = target;
        f.context.blendImage(QRect(0, 0, 50, 50), &target);
        QCOMPARE(target, before);
        // A dab's colour is ignored: the tip is drawn as coverage.
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter painter(&canvas);
        f.context.drawPoint(&painter,
                            {{"point", QPointF(20, 20)}, {"imageSize", QSize(27, 27)}, {"imageIndex", 0},
                             {"strength", 1.0}, {"color", QColor(Qt::red)}, {"useFast", false}},
                            QPointF(), {}, -1, -1);
        // Painting must be ended before the canvas is read.
        painter.end();
        QVERIFY(qAlpha(canvas.pixel(20, 20)) > 100);
        QCOMPARE(qRed(canvas.pixel(20, 20)), 0);
    }

    void changedAndAcceptedAreas()
    {
        DrawContextFixture f(drawContextSettings({{"radius", 7}}));
        // The segment runs from x 10 to 50 at y 20, and radius 7 adds a margin of 5 on each side.
        // The right edge would be 55 but stops at 39, the last column of an image 40 wide.
        QCOMPARE(f.context.drawBoundRect(50, 20, 10, 20, QSize(40, 30)), QRect(QPoint(5, 15), QPoint(39, 25)));
        QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::gray);
        QImage result = source.copy();
        BrushDrawContext context;
        context.init(&source, &result);
        context.processCommand({{"cmd", "pressed"}, {"parameters", drawContextSettings({{"radius", 28}})},
                                {"resultImage", brushDrawVariant(&result)}});
        // With radius 28 the accepted area reaches 30 pixels beyond the 100 by 100 image on each
        // side, so a point outside the picture can still count when its dab touches it.
        QCOMPARE(context.getDrawBound(), QRectF(-30, -30, 160, 160));
    }

    void synchronousEqualsThreaded_data()
    {
        // One row is a list of strokes drawn one after another by the same engine onto the same
        // result. The type here must match the one in QFETCH exactly.
        QTest::addColumn<QList<QVariantMap>>("strokes");
        const QVariantMap red{{"color", QColor(200, 30, 30)}};
        QVariantMap plain = drawContextSettings(red);
        QVariantMap jittered = drawContextSettings({{"spacing", 30}, {"color", QColor(20, 90, 200)},
                                                {"jitterParams", QVariantMap{{"jitter-scale", "0.5, 1.8"},
                                                                             {"jitter-angle", "0, 360"},
                                                                             {"jitter-position", "-1, 1"},
                                                                             {"jitter-count", "1, 3"},
                                                                             {"jitter-opacity", "80, 255"}}}});
        QVariantMap colored = drawContextSettings({{"spacing", 20}, {"hueRange", 40},
                                               {"jitterParams", QVariantMap{{"jitter-userhue", "1"},
                                                                            {"jitter-saturation", "200"},
                                                                            {"jitter-lightness", "120"},
                                                                            {"jitter-scale", "0.8, 1.5"}}}});
        QVariantMap blended = drawContextSettings({{"blendMode", int(ColorUtil::BlendMultiply)}, {"opacity", 70},
                                               {"color", QColor(250, 200, 20)}, {"radius", 40}});
        QVariantMap minus = drawContextSettings({{"drawmode", 1}, {"radius", 20}, {"strength", 0.8}});
        QTest::newRow("plain") << QList<QVariantMap>{plain};
        QTest::newRow("jittered") << QList<QVariantMap>{jittered};
        QTest::newRow("colour jitter") << QList<QVariantMap>{colored};
        // The blended and the minus stroke come after others, so that they act on pixels already
        // painted and not just on the bare picture.
        QTest::newRow("blended") << QList<QVariantMap>{plain, blended};
        QTest::newRow("minus") << QList<QVariantMap>{plain, jittered, minus};
    }

    void synchronousEqualsThreaded()
    {
        QFETCH(QList<QVariantMap>, strokes);
        const QImage threaded = drawContextStrokes(strokes, true);
        const QImage direct = drawContextStrokes(strokes, false);
        // Without this check two runs that painted nothing would pass as equal. The comparison
        // after it allows no tolerance.
        QVERIFY(threaded != drawContextPicture());
        QCOMPARE(direct, threaded);
    }
};

LV_TEST_CLASS(TstDrawContext)
#include "tst_drawcontext.moc"

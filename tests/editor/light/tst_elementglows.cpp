// The glow painters of light-effect elements: colour keys, soft balls, glow
// cores, coloured rings, discs and the fading ring, checked at chosen pixels.
#include "LvTest.h"

#include "ElementCanvas.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

using namespace LensflareEngine;

namespace {

// Paints one white ball of radius 40, scale 2 and shape 0.5, leaving just the ramp to vary. The
// half-pixel centre puts pixel centres at whole distances along the axes.
QImage glowsBall(int ramp)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    ElementCanvas::prepare(painter);
    drawBall(painter, QPointF(100.5, 100.5), 40, Qt::white, ramp, 2.0, 0.5);
    // Ends painting before the image is returned, as the painter would otherwise still be active
    // on it while the return value is made.
    painter.end();
    return image;
}

} // namespace

class TstElementGlows : public QObject
{
    Q_OBJECT

private slots:
    // Rows for text, colour and other values. Text needs exactly three comma-separated parts; an
    // empty part counts as 0, while any other number of parts gives the fallback. A colour passes
    // through with its alpha. The fallback here must equal the one colourKeys() passes in.
    void colourKeys_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QColor>("expected");
        const QColor fallback(10, 20, 30);
        QTest::newRow("three numbers") << QVariant(QStringLiteral("255,128,0")) << QColor(255, 128, 0, 255);
        QTest::newRow("two numbers") << QVariant(QStringLiteral("255,128")) << fallback;
        QTest::newRow("four numbers") << QVariant(QStringLiteral("255,128,0,7")) << fallback;
        QTest::newRow("empty part") << QVariant(QStringLiteral("255,,0")) << QColor(255, 0, 0);
        QTest::newRow("colour value") << QVariant(QColor(1, 2, 3, 4)) << QColor(1, 2, 3, 4);
        QTest::newRow("integer") << QVariant(7) << fallback;
    }
    void colourKeys()
    {
        QFETCH(QVariant, value);
        QFETCH(QColor, expected);
        const QVariantMap map{{QStringLiteral("color"), value}};
        QCOMPARE(getDrawColor(QStringLiteral("color"), map, QColor(10, 20, 30)), expected);
        // A missing key gives the caller's fallback, and white if the caller names none.
        QCOMPARE(getDrawColor(QStringLiteral("other"), map, QColor(10, 20, 30)), QColor(10, 20, 30));
        QCOMPARE(getDrawColor(QStringLiteral("other"), map), QColor(Qt::white));
    }

    void ballRamp()
    {
        // Radius 40 scaled by 2: the ball reaches 80 pixels.
        const QImage full = glowsBall(500);
        // at() reads the pixel at a distance from the centre, along an angle that can be left out.
        // The checks at 78 and 84 lie just either side of the ball's reach of 80.
        const int core = qRed(ElementCanvas::at(full, {100.5, 100.5}, 0));
        QVERIFY2(core >= 250, qPrintable(QString::number(core)));
        QVERIFY(qRed(ElementCanvas::at(full, {100.5, 100.5}, 78)) <= 3);
        QCOMPARE(qRed(ElementCanvas::at(full, {100.5, 100.5}, 84)), 0);
        // Ramp 250 stops halfway down the curve: B(0.5) of shape 0.5 is about 0.11.
        const QImage hard = glowsBall(250);
        const int rim = qRed(ElementCanvas::at(hard, {100.5, 100.5}, 78));
        // 0.11 * 255 is about 28, so the rim is still visible at 78 and then stops at once, where
        // the full ramp has already faded to nearly nothing.
        QVERIFY2(rim >= 20 && rim <= 45, qPrintable(QString::number(rim)));
        QCOMPARE(qRed(ElementCanvas::at(hard, {100.5, 100.5}, 84)), 0);
        // The same shape either side of the centre.
        for (double d : {10.0, 30.0, 60.0})
            QVERIFY(qAbs(qRed(ElementCanvas::at(full, {100.5, 100.5}, d, 0))
                         - qRed(ElementCanvas::at(full, {100.5, 100.5}, d, 180))) <= 2);
    }

    // Records the ellipses instead of reading pixels, since cores of 1.5 and 0.75 are too small to
    // measure in an image. The big radius is half the shorter side, 60 / 2 = 30; the others are a
    // twentieth and a fortieth of it.
    void glowCores()
    {
        const ElementCanvas::Recording rec = ElementCanvas::record(drawGlow, {}, QSize(100, 60));
        QCOMPARE(rec.ellipses.size(), 3);
        const double radii[] = {30, 1.5, 0.75};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rec.ellipses.at(i).width(), 2 * radii[i]);
            QCOMPARE(rec.ellipses.at(i).center(), QPointF(50, 30));
        }
        // A shape of -0.5 keeps the big core bright up to its rim.
        const QImage image = ElementCanvas::paint(drawGlow, ElementCanvas::map({{"curve", -0.5}, {"color", QStringLiteral("0,255,0")}}),
                                                  QSize(100, 60), QPointF(50, 30));
        QVERIFY(qGreen(ElementCanvas::at(image, {50, 30}, 28.5)) > 20);
        QCOMPARE(qGreen(ElementCanvas::at(image, {50, 30}, 31)), 0);
        // Red is read at 10, well outside the two small cores, so that the big one alone is
        // judged.
        QVERIFY(qRed(ElementCanvas::at(image, {50, 30}, 10)) <= 3);
    }

    // The ring is built up from concentric bands that get narrower and add green, then blue, as
    // "ringcolor" grows. The distances are chosen so that each reading falls where one band shows
    // without the next.
    void glowringStrengths()
    {
        const QSize size(240, 240);
        const QPointF c(120, 120);
        auto ring = [&](double strength, double taper = 100) {
            return ElementCanvas::paint(drawGlowring,
                                        ElementCanvas::map({{"ringtaper", taper}, {"ring", 20}, {"ringcolor", strength}}), size);
        };
        // Too low a strength, or a taper of 0, draws nothing at all.
        QVERIFY(ElementCanvas::allBlack(ring(0.04)));
        QVERIFY(ElementCanvas::allBlack(ring(1, 0)));
        // Outer radius 120, ring width 60: every ring is centred on radius 90.
        const QImage weak = ring(0.34);
        const QRgb mid = ElementCanvas::at(weak, c, 90);
        QVERIFY(qRed(mid) > 0 && qGreen(mid) > 0);
        QVERIFY(qBlue(mid) <= 3);
        // The red ring spans 61 .. 119, the yellow one only 76 .. 104.
        const QRgb outer = ElementCanvas::at(weak, c, 113);
        // 113 lies between 104, where yellow ends, and 119, where red ends, so red must stand
        // alone.
        QVERIFY(qRed(outer) > 0);
        QVERIFY(qGreen(outer) <= 3);
        QVERIFY(ElementCanvas::dark(ElementCanvas::at(weak, c, 40)));
        const QImage strong = ring(2);
        // At strength 2 blue appears in the middle of the ring but has gone by 110, so its band is
        // narrower than the red one.
        QVERIFY(qBlue(ElementCanvas::at(strong, c, 90)) > 50);
        QVERIFY(qBlue(ElementCanvas::at(strong, c, 110)) <= 3);
        // Taper 0 gives a flat band at the peak (255 * 2 / 5 of white).
        const QImage flat = ElementCanvas::paint(
            drawGlowring, ElementCanvas::map({{"ringtaper", 100}, {"ring", 20}, {"ringcolor", 2}, {"ramp", 0}}), size);
        // 64 is just inside the red band's inner edge at 61. A tapered band is still faint there,
        // while the flat one is already at its peak of 102.
        QVERIFY(qRed(ElementCanvas::at(flat, c, 64)) > qRed(ElementCanvas::at(strong, c, 64)));
    }

    void discShapes()
    {
        const QSize size(200, 200);
        const QPointF c(100, 100);
        const QImage plain = ElementCanvas::paint(drawDisc, {}, size);
        QVERIFY(qRed(ElementCanvas::at(plain, c, 0)) >= 250);
        QCOMPARE(qRed(ElementCanvas::at(plain, c, 53)), 0);
        // Halfway to the default rim the fade should be near half strength; the wide range allows
        // for the curve's shape.
        const int half = qRed(ElementCanvas::at(plain, c, 26));
        QVERIFY(half > 80 && half < 180);
        // Without an outer fade the rim is hard: opaque to 41, nothing beyond.
        const QImage hard = ElementCanvas::paint(drawDisc, ElementCanvas::map({{"outside", 0}, {"middleramp", 0.4}}), size);
        QVERIFY(qRed(ElementCanvas::at(hard, c, 39)) >= 250);
        QCOMPARE(qRed(ElementCanvas::at(hard, c, 43)), 0);
        // The hole is one pixel less than the offset, so 1 leaves none, and 0 must not turn into a
        // negative hole.
        for (int offset : {0, 1})
            QVERIFY(qRed(ElementCanvas::at(ElementCanvas::paint(drawDisc, ElementCanvas::map({{"centeroffset", offset}}), size),
                                           c, 0))
                    >= 250);
        // An offset of 21 leaves a hole of 20 pixels.
        const QImage holed = ElementCanvas::paint(drawDisc, ElementCanvas::map({{"centeroffset", 21}}), size);
        QVERIFY(ElementCanvas::dark(ElementCanvas::at(holed, c, 5)));
        QVERIFY(qRed(ElementCanvas::at(holed, c, 22)) > 200);
        // The colour key sets red, green and blue; alpha is the disc's own.
        const QImage blue = ElementCanvas::paint(drawDisc, ElementCanvas::map({{"color", QColor(0, 0, 255, 10)}}), size);
        QVERIFY(qBlue(ElementCanvas::at(blue, c, 0)) >= 250);
        QVERIFY(qRed(ElementCanvas::at(blue, c, 0)) <= 3);
    }

    void faderingStops()
    {
        // Centre between pixels so that pixel centres lie on whole distances.
        const QPointF c(100.5, 100.5);
        const QImage image = ElementCanvas::paint(drawFadering, {}, QSize(200, 200), c);
        for (double d : {0.0, 40.0, 85.0})
            QVERIFY(ElementCanvas::dark(ElementCanvas::at(image, c, d)));
        // 242, 159, 11 at alpha 247, screened onto black.
        const QRgb p = ElementCanvas::at(image, c, 97);
        // Screening onto black leaves colour times alpha: 242 * 247 / 255 = 234, 159 * 247 / 255 =
        // 154 and 11 * 247 / 255 = 10.7.
        QVERIFY2(qAbs(qRed(p) - 234) <= 3 && qAbs(qGreen(p) - 154) <= 3 && qAbs(qBlue(p) - 10) <= 3,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p))));
        // Read on the diagonal because 120 along an axis would fall outside the 200-pixel image.
        QVERIFY(ElementCanvas::dark(ElementCanvas::at(image, c, 120, 45)));
    }

    // With an empty map each painter must still draw something, and the same seed must give the
    // same image. Seeding comes before each paint because a painter may use up random numbers.
    void defaultsAndEmptySizes()
    {
        const ElementCanvas::Painter painters[] = {drawGlowball, drawGlow, drawGlowring, drawDisc, drawFadering};
        for (const auto &draw : painters) {
            seedRandom(77);
            const QImage first = ElementCanvas::paint(draw, {}, QSize(240, 240));
            seedRandom(77);
            const QImage second = ElementCanvas::paint(draw, {}, QSize(240, 240));
            QVERIFY(!ElementCanvas::allBlack(first));
            QCOMPARE(first, second);
            // Recording catches shapes that would leave no visible pixel. 0 x 50 has one empty
            // side only, so a painter must refuse a size when either side is empty, and a negative
            // size as well.
            for (QSize empty : {QSize(0, 0), QSize(0, 50), QSize(-5, -5)}) {
                const ElementCanvas::Recording rec = ElementCanvas::record(draw, {}, empty);
                QVERIFY(rec.ellipses.isEmpty() && rec.paths.isEmpty() && rec.polygons.isEmpty());
            }
        }
    }
};

LV_TEST_CLASS(TstElementGlows)
#include "tst_elementglows.moc"

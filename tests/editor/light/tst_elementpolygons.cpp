// The polygon painters of light-effect elements: the single polygon and the
// iris, checked at pixels worked out from the corner geometry and through the
// outline a recording paint device receives.
#include "LvTest.h"

#include "ElementCanvas.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <cmath>

using namespace LensflareEngine;

namespace {

// The quadratic control points of a recorded outline (stored as cubics).
QVector<QPointF> polygonsQuadControls(const QPainterPath &path)
{
    QVector<QPointF> controls;
    for (int i = 1; i + 2 < path.elementCount() + 1; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type != QPainterPath::CurveToElement)
            continue;
        const QPointF start = path.elementAt(i - 1);
        const QPointF c1 = path.elementAt(i);
        controls.append(start + 1.5 * (c1 - start));
    }
    return controls;
}

const QPointF kPolyCentre(120, 120);

} // namespace

class TstElementPolygons : public QObject
{
    Q_OBJECT

private slots:
    void circleCentre()
    {
        QCOMPARE(center_from(2, 0, 0, 2), QPointF(1, 1));
        QCOMPARE(center_from(0, 2, 2, 0), QPointF(1, 1));
        // Through the origin, (4, 0) and (0, 6): the centre is (2, 3).
        QCOMPARE(center_from(4, 0, 0, 6), QPointF(2, 3));
    }

    void singlePolygon()
    {
        const QSize size(240, 240);
        // Corners on a circle of 60 about the centre, the first straight up; the
        // bottom edge of the pentagon lies 60 cos 36 = 48.5 below the centre.
        const QImage plain = ElementCanvas::paint(drawSinglepoly, {}, size);
        QVERIFY(qRed(plain.pixel(120, 63)) > 200);
        QVERIFY(ElementCanvas::dark(plain.pixel(120, 57)));
        QVERIFY(qRed(plain.pixel(120, 166)) > 200);
        QVERIFY(ElementCanvas::dark(plain.pixel(120, 171)));
        // The upper corners at 72 degrees: (177.1, 101.5) lit just inside.
        QVERIFY(qRed(plain.pixel(172, 102)) > 150);
        // Halfway rounding: the top of the curve through the edge midpoints is at
        // 60 (1 + (1 + cos 72) / 2) / 2 = 49.6 above the centre.
        const QImage round = ElementCanvas::paint(drawSinglepoly, ElementCanvas::map({{"softness", 50}}), size);
        QVERIFY(ElementCanvas::dark(round.pixel(120, 67)));
        QVERIFY(qRed(round.pixel(120, 73)) > 200);
        const ElementCanvas::Recording rec =
            ElementCanvas::record(drawSinglepoly, ElementCanvas::map({{"softness", 50}}), size);
        QCOMPARE(rec.paths.size(), 1);
        const QPainterPath &path = rec.paths.first();
        int curves = 0;
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::LineToElement)
                QVERIFY(QLineF(path.elementAt(i - 1), e).length() < 1e-9);
            curves += e.type == QPainterPath::CurveToElement;
        }
        QCOMPARE(curves, 5);
        // A colour key fills with that colour.
        const QImage green =
            ElementCanvas::paint(drawSinglepoly, ElementCanvas::map({{"color", QStringLiteral("0,255,0")}}), size);
        QCOMPARE(green.pixel(120, 120), qRgb(0, 255, 0));
        QVERIFY(ElementCanvas::record(drawSinglepoly, ElementCanvas::map({{"sides", 0}}), size).paths.isEmpty());
    }

    void irisDefaults()
    {
        // A triangle with a corner up: edge midpoints 30 from the centre, the
        // rim fading over the outer quarter of that distance.
        const QImage image = ElementCanvas::paint(drawIris, {}, QSize(240, 240));
        QCOMPARE(image.pixel(120, 130), qRgb(255, 255, 255));
        const int rim = qAlpha(image.pixel(120, 146));
        QVERIFY2(rim > 60 && rim < 180, qPrintable(QString::number(rim)));
        QVERIFY(qAlpha(image.pixel(120, 75)) > 100);
        // Beyond the edges the black stays (the outline's pen may clear a thin band).
        QCOMPARE(image.pixel(120, 55), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(120, 160), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(150, 100), qRgb(0, 0, 0));
    }

    void irisHardEdges()
    {
        const QSize size(240, 240);
        // Four sides at angle 0: a square of half side 60 / sqrt 2 = 42.4 with a flat top.
        const QImage square = ElementCanvas::paint(
            drawIris, ElementCanvas::map({{"sides", 4}, {"angle", 0}, {"softness", 0}}), size);
        for (int x : {85, 120, 155})
            QVERIFY(qRed(square.pixel(x, 81)) == 255);
        QCOMPARE(square.pixel(120, 74), qRgb(0, 0, 0));
        QCOMPARE(square.pixel(166, 120), qRgb(0, 0, 0));
        // Source composition replaces the black, alpha included.
        const QImage half = ElementCanvas::paint(
            drawIris, ElementCanvas::map({{"softness", 0}, {"color", QColor(255, 0, 0, 128)}}), size);
        QCOMPARE(qAlpha(half.pixel(120, 120)), 128);
        QVERIFY(qAbs(qRed(half.pixel(120, 120)) - 128) <= 1);
        // Stretched twice as wide about the centre.
        const QImage wide = ElementCanvas::paint(
            drawIris, ElementCanvas::map({{"sides", 4}, {"softness", 0}, {"lengthx", 2}}), size);
        QCOMPARE(qRed(wide.pixel(195, 120)), 255);
        QCOMPARE(qRed(square.pixel(195, 120)), 0);
        QCOMPARE(wide.pixel(120, 170), qRgb(0, 0, 0));
        QCOMPARE(qRed(wide.pixel(120, 160)), 255);
    }

    void irisRoundness_data()
    {
        QTest::addColumn<int>("sides");
        QTest::addColumn<int>("roundness");
        QTest::addColumn<double>("factor");
        QTest::newRow("triangle caved") << 3 << -50 << 0.5;
        QTest::newRow("triangle bulged") << 3 << 50 << 1.0;
        QTest::newRow("square") << 4 << -50 << 0.85;
        QTest::newRow("hexagon") << 6 << 40 << 0.5;
        QTest::newRow("octagon") << 8 << 30 << 0.4;
        QTest::newRow("twelve") << 12 << 30 << 1.0;
        QTest::newRow("many") << 24 << 50 << 1.0;
    }
    void irisRoundness()
    {
        QFETCH(int, sides);
        QFETCH(int, roundness);
        QFETCH(double, factor);
        const ElementCanvas::Recording rec = ElementCanvas::record(
            drawIris, ElementCanvas::map({{"sides", sides}, {"roundness", roundness}, {"softness", 0}}), QSize(240, 240));
        QCOMPARE(rec.paths.size(), 1);
        const QVector<QPointF> controls = polygonsQuadControls(rec.paths.first());
        QCOMPARE(controls.size(), sides);
        // Edge midpoints lie 60 cos(180 / n) from the centre, apexes half an edge
        // (60 sin(180 / n)) beyond them.
        const double expected = 60 * std::cos(M_PI / sides) + roundness / 100.0 * factor * 60 * std::sin(M_PI / sides);
        for (const QPointF &c : controls)
            QVERIFY2(qAbs(QLineF(c, kPolyCentre).length() - expected) < 1e-6,
                     qPrintable(QStringLiteral("%1 vs %2").arg(QLineF(c, kPolyCentre).length()).arg(expected)));
    }

    void irisCurvedRims()
    {
        // Soft rims on bulged and caved edges still leave an opaque core and
        // black beyond the outline.
        for (int roundness : {60, -60}) {
            const QImage image =
                ElementCanvas::paint(drawIris, ElementCanvas::map({{"roundness", roundness}}), QSize(240, 240));
            QCOMPARE(image.pixel(120, 125), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(120, 45), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(120, 175), qRgb(0, 0, 0));
        }
    }

    void boundsAndEmpty()
    {
        // Softness 10 rounds every corner of the single polygon; the hard iris
        // draws one outline.
        const struct
        {
            ElementCanvas::Painter draw;
            double softness;
        } cases[] = {{drawSinglepoly, 10}, {drawIris, 0}};
        for (const auto &one : cases) {
            const ElementCanvas::Painter &draw = one.draw;
            const double softness = one.softness;
            QVERIFY(ElementCanvas::record(draw, ElementCanvas::map({{"sides", 0}}), QSize(240, 240)).paths.isEmpty());
            QVERIFY(ElementCanvas::record(draw, {}, QSize(0, 0)).paths.isEmpty());
            const ElementCanvas::Recording huge =
                ElementCanvas::record(draw, ElementCanvas::map({{"sides", 1e9}, {"softness", softness}}), QSize(240, 240));
            QCOMPARE(huge.paths.size(), 1);
            QCOMPARE(polygonsQuadControls(huge.paths.first()).size(), 1024);
            seedRandom(4);
            const QImage first = ElementCanvas::paint(draw, {}, QSize(240, 240));
            QCOMPARE(first, ElementCanvas::paint(draw, {}, QSize(240, 240)));
            QVERIFY(!ElementCanvas::allBlack(first));
        }
    }
};

LV_TEST_CLASS(TstElementPolygons)
#include "tst_elementpolygons.moc"

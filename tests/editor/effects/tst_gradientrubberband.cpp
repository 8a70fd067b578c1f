// The gradient-shape rubber band: default distances per rectangle, drags of the
// boundaries with their press offset and 16-pixel limits at two zooms, the circular
// shape keeping one aspect, turning with the angle label, the collapsed marker,
// the shape map carried to another rectangle and refused when it cannot describe a
// shape, and the brushes made from shape maps.
#include "LvTest.h"

#include "CoResource.h"
#include "EditorGradientRubberBand.h"
#include "EditorGradientRubberBandAngleItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace GradientBandTest {

using Band = EditorGradientRubberBand;

constexpr double kBandNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBandInf = std::numeric_limits<double>::infinity();

// A band over a rectangle centred on the origin, in a view at a zoom.
struct BandFixture
{
    explicit BandFixture(const QSize &size, double zoom = 1.0)
    {
        view.setZoomRange(0.01, 16);
        view.setZoom(zoom);
        band = new Band;
        view.graphicsScene()->addItem(band);
        band->setGraphicsView(&view);
        band->setRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
    }
    bool send(QEvent::Type type, const QPointF &at)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        return band->mouseEvent(&event);
    }
    void press(const QPointF &at) { send(QEvent::GraphicsSceneMousePress, at); }
    bool move(const QPointF &at) { return send(QEvent::GraphicsSceneMouseMove, at); }
    void release(const QPointF &at) { send(QEvent::GraphicsSceneMouseRelease, at); }
    double inner() const { return band->parameters().value("innerPoint").toDouble(); }
    double outer() const { return band->parameters().value("outerPoint").toDouble(); }
    QPointF innerRadii() const { return band->parameters().value("innerPoint").toPointF(); }
    QPointF outerRadii() const { return band->parameters().value("outerPoint").toPointF(); }

    GraphicsView view;
    Band *band;
};

QVariantMap shapeMap(int mode, const QVariant &inner, const QVariant &outer, const QRectF &rect = QRectF(0, 0, 200, 100),
                     const QPointF &center = QPointF(100, 50), double angle = 0, bool inverted = false)
{
    return {{"mode", mode},       {"inverted", inverted}, {"rect", rect},     {"innerPoint", inner},
            {"outerPoint", outer}, {"center", center},     {"angle", angle}};
}

// The brush drawn over a transparent picture of size.
QImage fillBrush(const QBrush &brush, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), brush);
    return image;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace GradientBandTest

using namespace GradientBandTest;

class TstGradientRubberBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The handles and markers are theme images of the bundle.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    }

    void defaultsFromTheRectangle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPointF>("inner");
        QTest::addColumn<QPointF>("outer");
        QTest::addColumn<double>("lineInner");
        QTest::addColumn<double>("lineOuter");
        QTest::newRow("200 x 100") << QSize(200, 100) << QPointF(16, 16) << QPointF(100, 50) << 16.0 << 50.0;
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QPointF(200, 150) << QPointF(1900, 1425) << 150.0
                                     << 1425.0;
    }
    void defaultsFromTheRectangle()
    {
        QFETCH(QSize, size);
        QFETCH(QPointF, inner);
        QFETCH(QPointF, outer);
        QFETCH(double, lineInner);
        QFETCH(double, lineOuter);
        BandFixture f(QSize(640, 480));
        f.band->setPos(40, 30);
        f.band->setRotation(25);
        f.band->setRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
        QCOMPARE(f.band->pos(), QPointF(0, 0));
        QCOMPARE(f.band->rotation(), 0.0);
        QCOMPARE(f.innerRadii(), inner);
        QCOMPARE(f.outerRadii(), outer);
        for (int mode : {Band::Linear, Band::Reflected}) {
            f.band->setMode(mode);
            QCOMPARE(f.inner(), lineInner);
            QCOMPARE(f.outer(), lineOuter);
        }
    }

    // Linear: a press a little inside the inner line grabs it where it was pressed;
    // the line stops 16 view pixels from the outer line and from the centre, and the
    // outer line 16 from the inner one.
    void linearDragsAndLimits_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
    }
    void linearDragsAndLimits()
    {
        QFETCH(double, zoom);
        BandFixture f(QSize(800, 600), zoom);
        f.band->setMode(Band::Linear);
        QCOMPARE(f.inner(), 30.0);
        QCOMPARE(f.outer(), 285.0);
        const double m = 16 / zoom;
        QSignalSpy changed(f.band, &Band::changed);

        const QPointF grab(70, -30 + 5 / zoom);
        f.press(grab);
        QVERIFY(!f.move(grab));
        QCOMPARE(f.inner(), 30.0);
        QVERIFY(f.move(grab - QPointF(0, 20)));
        QCOMPARE(f.inner(), 50.0);
        f.move(QPointF(70, -5000));
        QCOMPARE(f.inner(), 285 - m);
        f.move(QPointF(70, 5000));
        QCOMPARE(f.inner(), m);
        f.release(QPointF(70, 5000));
        QCOMPARE(changed.count(), 3);

        f.press(QPointF(-40, -285));
        f.move(QPointF(-40, 5000));
        f.release(QPointF(-40, 5000));
        QCOMPARE(f.outer(), 2 * m);
        // Below the outer line the centre moves.
        f.press(QPointF(10, 20));
        f.move(QPointF(30, -20));
        f.release(QPointF(30, -20));
        QCOMPARE(f.band->pos(), QPointF(20, -40));
        QCOMPARE(f.inner(), m);
    }

    // The inner ellipse's right handle widens the outer ellipse with it; an outer
    // side drag makes the inner one follow; both keep one aspect.
    void circularKeepsItsAspect()
    {
        BandFixture f(QSize(800, 600));
        QCOMPARE(f.innerRadii(), QPointF(40, 30));
        QCOMPARE(f.outerRadii(), QPointF(380, 285));
        f.press(QPointF(40, 0));
        QVERIFY(f.move(QPointF(60, 0)));
        f.release(QPointF(60, 0));
        QCOMPARE(f.innerRadii(), QPointF(60, 30));
        QCOMPARE(f.outerRadii().x(), 570.0);
        QCOMPARE(f.outerRadii().y(), 285.0);

        // The outer ellipse's top handle: the inner one's height follows.
        f.press(QPointF(0, -285));
        QVERIFY(f.move(QPointF(0, -190)));
        f.release(QPointF(0, -190));
        QCOMPARE(f.outerRadii(), QPointF(570, 190));
        QCOMPARE(f.innerRadii(), QPointF(60, 20));
        // Not below 16 pixels for the inner one: the outer one stops there.
        f.press(QPointF(0, -190));
        f.move(QPointF(0, -20));
        f.release(QPointF(0, -20));
        QCOMPARE(f.innerRadii().y(), 16.0);
        QCOMPARE(f.outerRadii().y(), 16.0 * 570 / 60);
    }

    // Turning by the rotate handle shows the angle beside the pointer, from -90 to 269.
    void turningShowsTheAngle_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("turn");
        QTest::addColumn<int>("shown");
        QTest::newRow("-100") << 0.0 << -100.0 << 260;
        QTest::newRow("300") << 200.0 << 100.0 << -60;
    }
    void turningShowsTheAngle()
    {
        QFETCH(double, start);
        QFETCH(double, turn);
        QFETCH(int, shown);
        BandFixture f(QSize(800, 600));
        f.band->setMode(Band::Reflected);
        QVariantMap map = f.band->parameters();
        map["angle"] = start;
        f.band->setParameters(map);
        QCOMPARE(f.band->rotation(), start);
        const QPointF handle = f.band->mapToScene(QPointF(120, 0));
        f.press(handle);
        QVERIFY(f.band->angleItem()->isVisible());
        const double to = (start + turn) * M_PI / 180;
        QVERIFY(f.move(QPointF(200 * std::cos(to), 200 * std::sin(to))));
        QCOMPARE(f.band->rotation(), start + turn);
        QCOMPARE(f.band->angleItem()->angle(), shown);
        f.release(QPointF());
        QVERIFY(!f.band->angleItem()->isVisible());
        QCOMPARE(f.band->parameters().value("angle").toDouble(), start + turn);
    }

    // Outside the view and after the short showing only the empty centre marker is
    // drawn; shown, the lines run across.
    void collapsedToTheMarker()
    {
        BandFixture f(QSize(400, 300));
        f.band->setMode(Band::Linear);
        auto render = [&] {
            QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(0);
            QPainter painter(&canvas);
            painter.translate(200, 150);
            f.band->paint(&painter, nullptr, nullptr);
            return canvas;
        };
        auto markedOutside = [](const QImage &canvas, int radius) {
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                    if (std::abs(x - 200) + std::abs(y - 150) > 2 * radius && canvas.pixel(x, y) != 0)
                        return true;
            return false;
        };
        QImage collapsed = render();
        QVERIFY(!markedOutside(collapsed, 12));
        QVERIFY(alphaAt(collapsed, 200 + 5, 150) > 0 || alphaAt(collapsed, 200, 150 + 5) > 0);
        f.band->showShortly();
        QImage shown = render();
        // The inner line at y = -16 and the outer one at -150 across the picture.
        QVERIFY(alphaAt(shown, 20, 150 - 16) > 0);
        QVERIFY(alphaAt(shown, 380, 0) > 0);
        f.band->enterEvent();
        QVERIFY(f.band->isShownFully());
        f.band->leaveEvent();
        QVERIFY(f.band->isShownFully());
    }

    // A shape stored on one rectangle comes back on one twice as large with twice
    // its distances and centre.
    void carriedToAnotherRectangle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("inner");
        QTest::addColumn<QVariant>("outer");
        QTest::newRow("circular") << 0 << QVariant(QPointF(12, 10)) << QVariant(QPointF(60, 50));
        QTest::newRow("linear") << 1 << QVariant(14.0) << QVariant(44.0);
        QTest::newRow("reflected") << 2 << QVariant(0.0) << QVariant(30.0);
    }
    void carriedToAnotherRectangle()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, inner);
        QFETCH(QVariant, outer);
        BandFixture small(QSize(200, 100));
        const QVariantMap stored = shapeMap(mode, inner, outer, QRectF(-100, -50, 200, 100), QPointF(130, 40), 30, true);
        small.band->setParameters(stored);
        QCOMPARE(small.band->parameters(), stored);

        BandFixture large(QSize(400, 200));
        large.band->setParameters(small.band->parameters());
        const QVariantMap got = large.band->parameters();
        QCOMPARE(got.value("mode").toInt(), mode);
        QCOMPARE(got.value("inverted").toBool(), true);
        QCOMPARE(got.value("rect").toRectF(), QRectF(-200, -100, 400, 200));
        QCOMPARE(got.value("center").toPointF(), QPointF(260, 80));
        QCOMPARE(got.value("angle").toDouble(), 30.0);
        if (mode == 0) {
            QCOMPARE(got.value("innerPoint").toPointF(), inner.toPointF() * 2);
            QCOMPARE(got.value("outerPoint").toPointF(), outer.toPointF() * 2);
        } else {
            QCOMPARE(got.value("innerPoint").toDouble(), inner.toDouble() * 2);
            QCOMPARE(got.value("outerPoint").toDouble(), outer.toDouble() * 2);
        }
        QCOMPARE(large.band->pos(), QPointF(60, -20));
    }

    // Maps from history, projects and the clipboard that cannot describe a shape:
    // the band keeps the defaults of its rectangle and no brush is made.
    void unusableMapsAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("mode 3") << shapeMap(3, 10.0, 40.0);
        QTest::newRow("empty map") << QVariantMap();
        QTest::newRow("empty rect") << shapeMap(1, 10.0, 40.0, QRectF(0, 0, 0, 100));
        QTest::newRow("rect not finite") << shapeMap(1, 10.0, 40.0, QRectF(0, 0, kBandInf, 100));
        QTest::newRow("outer 0") << shapeMap(2, 0.0, 0.0);
        QTest::newRow("outer below 0") << shapeMap(1, 10.0, -40.0);
        QTest::newRow("outer radius 0") << shapeMap(0, QPointF(5, 5), QPointF(40, 0));
        QTest::newRow("inner NaN") << shapeMap(1, kBandNaN, 40.0);
        QTest::newRow("centre infinite") << shapeMap(1, 10.0, 40.0, QRectF(0, 0, 200, 100), QPointF(kBandInf, 3));
        QTest::newRow("radius NaN") << shapeMap(0, QPointF(5, 5), QPointF(40, kBandNaN));
        QTest::newRow("scaled beyond any number")
            << shapeMap(1, 10.0, 40.0, QRectF(0, 0, 1e-300, 1e-300), QPointF(1e10, 1e10));
    }
    void unusableMapsAreRefused()
    {
        QFETCH(QVariantMap, map);
        QBrush brush(Qt::red);
        QVERIFY(!Band::createBrush(map, QSizeF(64, 64), brush));
        QCOMPARE(brush, QBrush(Qt::red));
        if (map.value("mode").toInt() == 3)
            return;
        BandFixture f(QSize(200, 100));
        const QVariantMap defaults = f.band->parameters();
        f.band->setParameters(map);
        QCOMPARE(f.band->parameters(), defaults);
    }

    // An outer boundary that scaling to the target brings next to 0 gives ramp
    // positions and an aspect that are no numbers: no brush.
    void vanishingBoundaryMakesNoBrush()
    {
        QBrush brush(Qt::red);
        QVERIFY(!Band::createBrush(shapeMap(0, QPointF(5, 5), QPointF(40, 1e-320)), QSizeF(64, 64), brush));
        QVERIFY(!Band::createBrush(shapeMap(1, 10.0, 1e-320), QSizeF(64, 64), brush));
        QCOMPARE(brush, QBrush(Qt::red));
    }

    // Mode 3 has no boundaries to carry; an angle that is no number counts as 0.
    void modeThreeAndAngleNotANumber()
    {
        BandFixture f(QSize(200, 100));
        f.band->setParameters(shapeMap(3, 10.0, 40.0, QRectF(-100, -50, 200, 100), QPointF(100, 50), 20));
        const QVariantMap map = f.band->parameters();
        QCOMPARE(map.value("mode").toInt(), 3);
        QVERIFY(!map.contains("innerPoint") && !map.contains("outerPoint"));

        f.band->setParameters(shapeMap(1, 10.0, 40.0, QRectF(-100, -50, 200, 100), QPointF(100, 50), kBandNaN));
        QCOMPARE(f.band->rotation(), 0.0);
        QCOMPARE(f.inner(), 10.0);
        QBrush brush;
        QVERIFY(Band::createBrush(shapeMap(1, 10.0, 40.0, QRectF(0, 0, 200, 100), QPointF(100, 50), kBandNaN),
                                  QSizeF(200, 100), brush));
        QCOMPARE(brush.transform(), QTransform::fromTranslate(100, 50));
    }

    // The brush of a map whose rectangle is the target uses its values as they are;
    // a target of half the size halves the centre and every distance.
    void brushScalesToTheTarget_data()
    {
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<double>("f");
        QTest::newRow("same size") << QSizeF(300, 200) << 1.0;
        QTest::newRow("half size") << QSizeF(150, 100) << 0.5;
    }
    void brushScalesToTheTarget()
    {
        QFETCH(QSizeF, target);
        QFETCH(double, f);
        const QRectF rect(-150, -100, 300, 200);
        QBrush brush;
        QVERIFY(Band::createBrush(shapeMap(1, 20.0, 60.0, rect, QPointF(120, 90)), target, brush));
        const auto *linear = static_cast<const QLinearGradient *>(brush.gradient());
        QCOMPARE(linear->type(), QGradient::LinearGradient);
        QCOMPARE(linear->start(), QPointF(0, -60 * f));
        QCOMPARE(linear->finalStop(), QPointF(0, 0));
        QCOMPARE(brush.transform(), QTransform::fromTranslate(120 * f, 90 * f));

        QVERIFY(Band::createBrush(shapeMap(0, QPointF(10, 20), QPointF(80, 40), rect, QPointF(150, 100)), target,
                                  brush));
        const auto *radial = static_cast<const QRadialGradient *>(brush.gradient());
        QCOMPARE(radial->type(), QGradient::RadialGradient);
        QCOMPARE(radial->radius(), 40 * f);
        QCOMPARE(radial->stops().first().first, 0.5);
        QCOMPARE(brush.transform(), QTransform(2, 0, 0, 1, 150 * f, 100 * f));
    }

    // Ramps: 21 stops eased in and out (the middle stop halfway), a reflected shape
    // with inner 0 meets at the middle; inverted, a circle is opaque inside.
    void brushRamps()
    {
        QBrush brush;
        QVERIFY(Band::createBrush(shapeMap(2, 0.0, 40.0), QSizeF(200, 100), brush));
        const QGradientStops reflected = brush.gradient()->stops();
        QCOMPARE(reflected.size(), 41);
        QCOMPARE(reflected.at(20).first, 0.5);
        QCOMPARE(reflected.at(20).second.alpha(), 0);
        QCOMPARE(reflected.first().second.alpha(), 255);
        QCOMPARE(reflected.last().second.alpha(), 255);
        QCOMPARE(reflected.at(10).second.alpha(), 127);
        QCOMPARE(reflected.at(10).first, 0.25);

        QVERIFY(Band::createBrush(shapeMap(0, QPointF(20, 20), QPointF(40, 40)), QSizeF(200, 100), brush));
        const QGradientStops ramp = brush.gradient()->stops();
        QCOMPARE(ramp.size(), 21);
        QCOMPARE(ramp.at(10).second.alpha(), 127);
        QCOMPARE(ramp.at(5).second.alpha(), int(255 * 0.125));

        QVERIFY(Band::createBrush(shapeMap(0, QPointF(20, 20), QPointF(40, 40), QRectF(0, 0, 200, 100),
                                           QPointF(100, 50), 0, true),
                                  QSizeF(200, 100), brush));
        const QImage mask = fillBrush(brush, QSize(200, 100));
        QCOMPARE(alphaAt(mask, 100, 50), 255);
        QCOMPARE(alphaAt(mask, 100 + 15, 50), 255);
        QCOMPARE(alphaAt(mask, 100 + 45, 50), 0);
        QCOMPARE(alphaAt(mask, 5, 5), 0);
        const int between = alphaAt(mask, 100 + 30, 50);
        QVERIFY(between > 0 && between < 255);
    }
};

LV_TEST_CLASS(TstGradientRubberBand)
#include "tst_gradientrubberband.moc"

/*
 * Checks the gradient renderers without painting: a renderer gets its geometry, calcRate turns a
 * pixel into a position along the gradient, and the value lookups turn that position into a colour
 * and an alpha. The two halves are tested apart, so a failing positions row points to geometry and
 * a failing values row to stop interpolation or easing. The later tests join them for degenerate
 * sizes and for a table made of a colour gradient and an opacity gradient. Each renderer is
 * configured and initialised before calcRate is called.
 */
#include "LvTest.h"

#include "FilterGradient.h"
#include "GradientFixture.h"

#include <cmath>
#include <memory>

namespace {

using namespace GradientEngine;
using GradientFixture::gradientOf;
using GradientFixture::rgbaText;

// The data tables store these as int. A style added here needs its own case in renderer(), whose
// default builds the gradient map.
enum Style { Linear, Radial, Angle, Reflected, Map };

// A renderer set up as the gradient fill sets it up over an image of the size.
std::unique_ptr<FilterGradient> renderer(int style, QSize size, double angle, double scale, QPointF center,
                                         bool reverse)
{
    const QGradient gradient = gradientOf(QStringLiteral("0 0,0,0,255; 1 255,255,255,255"));
    std::unique_ptr<FilterGradient> r;
    switch (style) {
    case Linear: r.reset(new FilterLinearGradient(gradient)); break;
    case Radial: r.reset(new FilterRadialGradient(gradient)); break;
    case Angle: r.reset(new FilterAngleGradient(gradient)); break;
    case Reflected: r.reset(new FilterReflectGradient(gradient)); break;
    default: r.reset(new FilterGradientMap(gradient)); break;
    }
    // The end point is the last pixel, not the width: for 101 pixels it is x = 100, so pixel 50
    // lies at exactly 0.5. A size of 1 x 1 makes both points equal, which the degenerate rows rely
    // on.
    r->setPosition(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
    r->setAngle(angle);
    r->setScale(scale);
    r->setCenter(center);
    r->reverse = reverse;
    // Called once all the settings above are in place, reverse included; keep new settings above
    // it.
    r->init();
    return r;
}

} // namespace

// QtTest runs each private slot as a test and feeds it from the slot of the same name plus _data,
// so the two must be renamed together.
class TstGradientRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QString>("stops");
        QTest::addColumn<double>("smoothness");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("alpha");
        const QString ramp = QStringLiteral("0 0,0,0,0; 1 255,255,255,255");
        // Full smoothness eases colour as 2 * t * t in the first half: 2 * 0.25 * 0.25 = 0.125,
        // and 0.125 * 255 = 31.9 is cut to 31. Alpha has a curve of its own, closer to the
        // straight 63.
        QTest::newRow("eased at a quarter") << ramp << 1.0 << 0.25 << "31,31,31,255" << 53;
        QTest::newRow("eased at half") << ramp << 1.0 << 0.5 << "127,127,127,255" << 127;
        QTest::newRow("eased at three quarters") << ramp << 1.0 << 0.75 << "223,223,223,255" << 201;
        QTest::newRow("straight at a quarter") << ramp << 0.0 << 0.25 << "63,63,63,255" << 63;
        // Smoothness blends the straight and the eased results: halfway between 63.75 and 31.875
        // is 47.8, so 47.
        QTest::newRow("half eased") << ramp << 0.5 << 0.25 << "47,47,47,255" << 58;
        const QString inner = QStringLiteral("0.25 255,255,255,100; 0.75 255,0,0,200");
        QTest::newRow("before the first stop") << inner << 1.0 << 0.1 << "255,255,255,100" << 100;
        QTest::newRow("on the first stop") << inner << 1.0 << 0.25 << "255,255,255,100" << 100;
        QTest::newRow("after the last stop") << inner << 1.0 << 0.9 << "255,0,0,200" << 200;
        // Between stops valueForColor returns an opaque colour; the alpha, here halfway from 100
        // to 200, comes from valueForAlpha alone. Outside the stops the colour carries the end
        // stop's own alpha.
        QTest::newRow("between: opaque colour") << inner << 0.0 << 0.5 << "255,127,127,255" << 150;
        QTest::newRow("second segment")
            << "0 0,0,0,255; 0.5 200,0,0,255; 1 200,200,0,255" << 0.0 << 0.75 << "200,100,0,255" << 255;
        QTest::newRow("no stops: black to white") << "" << 0.0 << 0.5 << "127,127,127,255" << 255;
        QTest::newRow("no stops, start") << "" << 0.0 << 0.0 << "0,0,0,255" << 255;
        QTest::newRow("one stop") << "0.5 10,20,30,40" << 1.0 << 0.9 << "10,20,30,40" << 40;
    }
    void values()
    {
        QFETCH(QString, stops);
        QFETCH(double, smoothness);
        QFETCH(double, t);
        QFETCH(QString, color);
        QFETCH(int, alpha);
        FilterGradientMap r(gradientOf(stops));
        r.smoothness = smoothness;
        QCOMPARE(rgbaText(r.valueForColor(t)), color);
        QCOMPARE(r.valueForAlpha(t), alpha);
    }

    void positions_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<double>("position");
        // Converts the rows' integer literals to double. QTest checks each streamed value against
        // its column type, so a bare 0 or 1 would not fit a double column.
        const auto row = [](const QString &name, Style style, QSize size, double angle, double scale, QPointF center,
                            bool reverse, QPoint pixel, double position) {
            QTest::newRow(qPrintable(name)) << int(style) << size << angle << scale << center << reverse << pixel
                                            << position;
        };
        const QPointF mid(0.5, 0.5);
        const QSize wide(101, 51);
        for (int y : {0, 25, 50}) {
            for (int x : {0, 50, 100})
                row(QStringLiteral("linear 0 deg (%1, %2)").arg(x).arg(y), Linear, wide, 0, 100, mid, false, {x, y},
                    x / 100.0);
        }
        row("linear reversed", Linear, wide, 0, 100, mid, true, {0, 10}, 1);
        // Linear positions are not clamped: 10 pixels before the start of a 100-pixel run is -0.1.
        // The reflected row for the same pixel expects 0.
        row("linear left of the start", Linear, wide, 0, 100, mid, false, {-10, 25}, -0.1);
        row("linear 90 deg, top", Linear, wide, 90, 100, mid, false, {7, 0}, 0);
        row("linear 90 deg, middle", Linear, wide, 90, 100, mid, false, {0, 25}, 0.5);
        row("linear 90 deg, bottom", Linear, wide, 90, 100, mid, false, {100, 50}, 1);
        row("linear 90 deg, tall, bottom", Linear, QSize(51, 101), 90, 100, mid, false, {0, 100}, 1);
        // Scale shortens the run about the centre: 50 pixels around x = 50 reach from 25 to 75.
        row("linear scale 50, start", Linear, wide, 0, 50, mid, false, {25, 3}, 0);
        row("linear scale 50, end", Linear, wide, 0, 50, mid, false, {75, 3}, 1);
        row("linear centre moved right", Linear, wide, 0, 100, QPointF(0.75, 0.5), false, {75, 3}, 0.5);
        row("reflected left of the start", Reflected, wide, 0, 100, mid, false, {-10, 25}, 0);
        // Reflected climbs to 1 at the centre and falls back to 0 at the end, so x = 25, halfway
        // to 50, is already at 0.5.
        row("reflected quarter", Reflected, wide, 0, 100, mid, false, {25, 0}, 0.5);
        row("reflected middle", Reflected, wide, 0, 100, mid, false, {50, 0}, 1);
        row("reflected end", Reflected, wide, 0, 100, mid, false, {100, 0}, 0);
        row("reflected reversed middle", Reflected, wide, 0, 100, mid, true, {50, 0}, 0);
        const QSize radial(200, 100);
        // The centre (99.5, 49.5) falls between pixels and the radius is 99. This pixel is about
        // 99.501 away, a ratio of 1.005, so the result has to be clamped to 1.
        row("radial edge", Radial, radial, 0, 100, mid, false, {0, 49}, 1);
        // Half a pixel off the centre both ways, hence a distance of sqrt(0.5) and a position just
        // above 0.
        row("radial centre", Radial, radial, 0, 100, mid, false, {99, 49}, std::sqrt(0.5) / 99);
        row("radial reversed centre", Radial, radial, 0, 100, mid, true, {99, 49}, 1 - std::sqrt(0.5) / 99);
        row("radial scale 50", Radial, radial, 0, 50, mid, false, {124, 49}, std::hypot(24.5, 0.5) / 49.5);
        const QSize square(101, 101);
        // The sweep starts straight up and runs clockwise on screen, each quarter turn adding
        // 0.25.
        row("angle above", Angle, square, 0, 100, mid, false, {50, 40}, 0);
        row("angle right", Angle, square, 0, 100, mid, false, {60, 50}, 0.25);
        row("angle below", Angle, square, 0, 100, mid, false, {50, 60}, 0.5);
        row("angle left", Angle, square, 0, 100, mid, false, {40, 50}, 0.75);
        row("angle centre", Angle, square, 0, 100, mid, false, {50, 50}, 0);
        row("angle 90, right", Angle, square, 90, 100, mid, false, {60, 50}, 0);
        row("angle 90, above", Angle, square, 90, 100, mid, false, {50, 40}, 0.75);
        // For the angle style scale multiplies the position: 0.5 * 50 / 100 = 0.25.
        row("angle scale 50, below", Angle, square, 0, 50, mid, false, {50, 60}, 0.25);
        row("angle reversed, right", Angle, square, 0, 100, mid, true, {60, 50}, 0.75);
        const QPointF top(0.5, 0.0);
        row("angle centre on top, below", Angle, square, 0, 100, top, false, {50, 10}, 0.5);
        // The centre is now pixel (50, 0), so (60, 10) lies diagonally below it: 135 degrees from
        // straight up, and 135 / 360 = 0.375.
        row("angle centre on top, right", Angle, square, 0, 100, top, false, {60, 10}, 0.375);
        row("angle centre on top, left", Angle, square, 0, 100, top, false, {40, 10}, 0.625);
        const QSize map(256, 1);
        row("map 0", Map, map, 0, 100, mid, false, {0, 0}, 0);
        row("map 128", Map, map, 0, 100, mid, false, {128, 0}, 128 / 255.0);
        row("map 255", Map, map, 0, 100, mid, false, {255, 0}, 1);
        row("map reversed 0", Map, map, 0, 100, mid, true, {0, 0}, 1);
    }
    void positions()
    {
        QFETCH(int, style);
        QFETCH(QSize, size);
        QFETCH(double, angle);
        QFETCH(double, scale);
        QFETCH(QPointF, center);
        QFETCH(bool, reverse);
        QFETCH(QPoint, pixel);
        QFETCH(double, position);
        const auto r = renderer(style, size, angle, scale, center, reverse);
        const double got = r->calcRate(pixel.x(), pixel.y());
        // A NaN fails here too, because every ordered comparison with it is false.
        QVERIFY2(std::abs(got - position) < 1e-5,
                 qPrintable(QStringLiteral("%1 instead of %2").arg(got).arg(position)));
    }

    // A one-pixel line or a zero radius has no positions along it: the start (the
    // end when reversed), never NaN, which would paint opaque white.
    void degenerateGeometryGivesTheStart_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        for (int style : {int(Linear), int(Radial), int(Angle), int(Reflected), int(Map)})
            QTest::addRow("1 x 1, style %d", style) << style << QSize(1, 1) << 100.0;
        QTest::newRow("linear, one pixel wide") << int(Linear) << QSize(1, 51) << 100.0;
        QTest::newRow("reflected, one pixel wide") << int(Reflected) << QSize(1, 51) << 100.0;
        QTest::newRow("linear, scale 0") << int(Linear) << QSize(101, 51) << 0.0;
        QTest::newRow("radial, scale 0") << int(Radial) << QSize(101, 51) << 0.0;
        QTest::newRow("radial, one pixel high") << int(Radial) << QSize(101, 1) << 100.0;
    }
    void degenerateGeometryGivesTheStart()
    {
        QFETCH(int, style);
        QFETCH(QSize, size);
        QFETCH(double, scale);
        for (bool reverse : {false, true}) {
            for (double angle : {0.0, 90.0}) {
                const auto r = renderer(style, size, angle, scale, QPointF(0.5, 0.5), reverse);
                // The second point equals the first when the height is 1; (5, 3) lies outside the
                // smallest sizes.
                for (const QPoint &p : {QPoint(0, 0), QPoint(0, size.height() - 1), QPoint(5, 3)}) {
                    const double got = r->calcRate(p.x(), p.y());
                    QVERIFY2(std::isfinite(got),
                             qPrintable(QStringLiteral("NaN at %1, %2").arg(p.x()).arg(p.y())));
                    // The angle style is held only to a finite position here.
                    if (style != Angle && p == QPoint(0, 0))
                        QCOMPARE(got, reverse ? 1.0 : 0.0);
                }
                // The start is black, so white would betray a bad position; reversed, white is the
                // right colour at the start.
                QVERIFY(r->colorAt(0, 0) != QColor(255, 255, 255) || reverse);
            }
        }
    }

    void mapTableRunsFirstToLastStop()
    {
        const QGradient color = gradientOf(QStringLiteral("0 10,20,30,255; 0.4 200,0,0,255; 1 40,50,60,255"));
        const QGradient opacity = gradientOf(QStringLiteral("0 255,255,255,17; 1 255,255,255,230"));
        for (bool reverse : {false, true}) {
            FilterGradientMap colors(color);
            FilterGradientMap alphas(opacity);
            for (FilterGradientMap *r : {&colors, &alphas}) {
                r->setPosition(QPointF(0, 0), QPointF(255, 0));
                r->smoothness = 0.3;
                r->reverse = reverse;
                r->init();
            }
            // Entry i sits at i / 255, or 1 - i / 255 when reversed. Both maps share geometry and
            // reverse, so the position from colors also serves alphas, whose alpha replaces the
            // colour's own.
            const auto entry = [&](int i) {
                QColor c = colors.valueForColor(colors.calcRate(i, 0));
                c.setAlpha(alphas.valueForAlpha(colors.calcRate(i, 0)));
                return rgbaText(c);
            };
            QCOMPARE(entry(reverse ? 255 : 0), QStringLiteral("10,20,30,17"));
            QCOMPARE(entry(reverse ? 0 : 255), QStringLiteral("40,50,60,230"));
        }
    }
};

LV_TEST_CLASS(TstGradientRenderer)
#include "tst_gradientrenderer.moc"

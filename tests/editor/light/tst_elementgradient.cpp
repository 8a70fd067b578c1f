// The gradient element: stop clipping and smoothing, the monotone interpolant,
// entry numbers, and gradients of a preset file below the resource root painted
// as linear fills (direction, scale, angles taken from the draw map).
#include "LvTest.h"

#include "CoResource.h"
#include "ElementCanvas.h"
#include "GradientItem.h"
#include "GrdWriter.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

using namespace LensflareEngine;

namespace {

using GradientStopList = QVector<QPair<double, QColor>>;

// The tolerance of 0.002 is just above half an 8-bit step (0.00196), so a channel rounded to 8
// bits still matches: 128 / 255 = 0.50196 passes for 0.5, while a value a whole step off (0.0039)
// fails.
bool gradientNear(const QColor &a, double r, double g, double b, double alpha = 1.0)
{
    const double e = 2e-3;
    return std::abs(a.redF() - r) < e && std::abs(a.greenF() - g) < e && std::abs(a.blueF() - b) < e
           && std::abs(a.alphaF() - alpha) < e;
}

// Locations here run from 0 to 100, unlike the positions in a GradientStopList, which run from 0
// to 1.
GradientEngine::pvtSliderHandle gradientHandle(float location, const QColor &color)
{
    GradientEngine::pvtSliderHandle h;
    h.location = location;
    h.color = color;
    return h;
}

// Reads green alone, which is enough because the ramp is black to white and its channels are
// equal. Alpha is ignored.
int gradientGrey(const QImage &image, int x, int y)
{
    return qGreen(image.pixel(x, y));
}

} // namespace

// Qt Test runs initTestCase before the other slots and cleanupTestCase after them. Only
// linearDirections and whatPaintsNothing need the preset files written there; the other tests call
// the engine functions directly.
class TstElementGradient : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Kept one level below mDir, so that a file can exist beside the root as well as under it.
    QString mRoot;

    // Builds a draw map with one list entry. Keys in "more" are added last and replace the
    // defaults, which is how a test swaps the file, the root path or the whole list.
    QVariantMap element(const QVariantMap &entry, const QVariantMap &more = {}) const
    {
        QVariantMap map{{QStringLiteral("rootPath"), QStringLiteral(":/res/filter/test")},
                        {QStringLiteral("gradient"), QStringLiteral("ramp.grd")},
                        {QStringLiteral("list"), QVariantList{entry}}};
        for (auto it = more.begin(); it != more.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mRoot = mDir.path() + QStringLiteral("/root");
        // Must match the "rootPath" of element() without its leading colon, or the painter will
        // not find ramp.grd.
        const QString folder = mRoot + QStringLiteral("/res/filter/test");
        QVERIFY(QDir().mkpath(folder));
        // One gradient from black to white, opaque.
        GradientItem ramp;
        ramp.name = QStringLiteral("ramp");
        ramp.colorStops = {gradientHandle(0, Qt::black), gradientHandle(100, Qt::white)};
        ramp.opacityStops = {gradientHandle(0, QColor(255, 255, 255, 255)), gradientHandle(100, QColor(255, 255, 255, 255))};
        const QVariantMap save{{QStringLiteral("save"), QVariant::fromValue(QList<GradientItem>{ramp})}};
        QVERIFY(GradientEngine::GrdWriter(folder + QStringLiteral("/ramp.grd")).save(save));
        // The same valid gradient, written above the root. When whatPaintsNothing gets black for
        // this file, its location is the cause and not its content.
        QVERIFY(GradientEngine::GrdWriter(mDir.path() + QStringLiteral("/outside.grd")).save(save));
        CoResource::setResourcePath(mRoot);
    }

    // The resource path is kept outside this object, while mDir deletes its directory on
    // destruction, so the path is replaced before the folder it names disappears.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void clippingStops()
    {
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
        // The stops are given out of order and come back sorted. Position 0 lies halfway between
        // -0.5 and 0.5, so the new first stop is an even mix of red and blue. No stop is added at
        // 1.
        GradientStopList a{{0.5, blue}, {-0.5, red}};
        adjustGradientStops(a);
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].first, 0.0);
        QVERIFY(gradientNear(a[0].second, 0.5, 0, 0.5));
        QCOMPARE(a[1], qMakePair(0.5, blue));

        GradientStopList b{{0.2, red}, {1.5, green}};
        adjustGradientStops(b);
        QCOMPARE(b.size(), 2);
        QCOMPARE(b[0], qMakePair(0.2, red));
        QCOMPARE(b[1].first, 1.0);
        // The cut at 1 lies 0.8 along the 1.3 between the stops, so t = 0.615 and the colour is
        // about 0.385 red and 0.615 green.
        const double t = 0.8 / 1.3;
        QVERIFY(gradientNear(b[1].second, 1 - t, t, 0));

        GradientStopList c{{-0.2, green}};
        adjustGradientStops(c);
        QCOMPARE(c, (GradientStopList{{0.0, green}, {1.0, green}}));
        // With every stop beyond 1, the nearest one, red at 1.2, colours the whole range and the
        // blue at 1.4 is dropped.
        GradientStopList d{{1.2, red}, {1.4, blue}};
        adjustGradientStops(d);
        QCOMPARE(d, (GradientStopList{{0.0, red}, {1.0, red}}));
        GradientStopList none;
        adjustGradientStops(none);
        QVERIFY(none.isEmpty());
    }

    void monotoneInterpolation()
    {
        // The second section is flat, where an ordinary cubic spline would overshoot above 1. The
        // loop checks that the curve stays within 0 to 1 and never falls, with 1e-12 allowed for
        // rounding.
        const MonotoneCI curve({0, 1, 2}, {0, 1, 1});
        for (int i = 0; i <= 200; ++i) {
            const double x = i / 100.0;
            const double y = curve.evaluate(x);
            QVERIFY2(y >= -1e-12 && y <= 1 + 1e-12, qPrintable(QString::number(x)));
            if (i > 0)
                QVERIFY(y >= curve.evaluate((i - 1) / 100.0) - 1e-12);
        }
        QCOMPARE(curve.evaluate(1), 1.0);
        // Outside the knots the curve holds its end values instead of extrapolating.
        QCOMPARE(curve.evaluate(-5), 0.0);
        QCOMPARE(curve.evaluate(5), 1.0);
        QCOMPARE(curve.linearvalue(0.25), 0.25);
        QCOMPARE(curve.linearvalue(1.5), 1.0);
        // A straight line stays straight.
        const MonotoneCI line({0, 1, 3}, {0, 2, 6});
        // The knots are unevenly spaced, 1 and then 2 apart, but the slope is 2 in both sections,
        // so 2.2 gives 4.4.
        QVERIFY(std::abs(line.evaluate(2.2) - 4.4) < 1e-12);
    }

    void smoothedStops()
    {
        const GradientStopList out = curveGradientStops({{0.0, Qt::black}, {1.0, Qt::white}});
        QCOMPARE(out.size(), 301);
        for (int i = 0; i < out.size(); ++i) {
            QCOMPARE(out[i].first, i / 300.0);
            if (i > 0)
                QVERIFY(out[i].second.redF() >= out[i - 1].second.redF());
        }
        QVERIFY(gradientNear(out.first().second, 0, 0, 0));
        QVERIFY(gradientNear(out.last().second, 1, 1, 1));
        QVERIFY(gradientNear(out[150].second, 0.5, 0.5, 0.5));
        // A single stop leaves nothing to interpolate and is returned unchanged, not expanded to
        // 301 samples.
        const GradientStopList one{{0.3, Qt::red}};
        QCOMPARE(curveGradientStops(one), one);
        // Squeezing towards the middle or towards 0.
        QCOMPARE(makeScale({{0.0, Qt::red}, {1.0, Qt::blue}}, 0.5)[1].first, 0.75);
        // makeScale works about 0.5, so 1.0 moves to 0.5 + 0.5 x 0.5 = 0.75; makeScaleRadius works
        // from 0, so it moves to 0.5.
        QCOMPARE(makeScaleRadius({{0.0, Qt::red}, {1.0, Qt::blue}}, 0.5)[1].first, 0.5);
        // Scaling by 2 about the middle would put this stop at 0.5 + 0.5 x 2 = 1.5; the expected
        // position stays at 1.
        QCOMPARE(makeScale({{1.0, Qt::red}}, 2)[0].first, 1.0);
    }

    void entryNumbers()
    {
        const QVariantMap draw{{QStringLiteral("rot"), QStringLiteral("30")}};
        // A leading % looks the rest up in the draw map, where the text "30" is converted to a
        // number. A missing key gives the default 7, and so does a bool, but text that is not a
        // number gives 0.
        const struct {
            QVariant value;
            double expected;
        } cases[] = {{QVariant(), 7}, {2.5, 2.5}, {3, 3}, {QStringLiteral(""), 7}, {QStringLiteral("%rot"), 30},
                     {QStringLiteral("%missing"), 7}, {QStringLiteral("1.25"), 1.25}, {QStringLiteral("x"), 0},
                     {true, 7}};
        for (const auto &c : cases) {
            QVariantMap entry;
            // An invalid value stands for an entry without the key, so nothing is inserted.
            if (c.value.isValid())
                entry.insert(QStringLiteral("angle"), c.value);
            QCOMPARE(getItemDouble(draw, entry, QStringLiteral("angle"), 7), c.expected);
        }
    }

    void linearDirections()
    {
        const QSize box(200, 100);
        const QVariantMap linear{{QStringLiteral("type"), QStringLiteral("linear")}};
        const QImage across = ElementCanvas::paint(drawGradient, element(linear), box);
        QVERIFY(gradientGrey(across, 0, 50) < 4);
        QVERIFY(gradientGrey(across, 199, 50) > 250);
        QVERIFY(std::abs(gradientGrey(across, 100, 50) - 128) < 6);
        // Equal top and bottom rows show that the ramp does not vary across its direction.
        QCOMPARE(gradientGrey(across, 60, 0), gradientGrey(across, 60, 99));

        QVariantMap down = linear;
        // 90 degrees runs from top to bottom, and the ramp then spans the box height of 100, not
        // its width.
        down.insert(QStringLiteral("angle"), 90);
        const QImage vertical = ElementCanvas::paint(drawGradient, element(down), box);
        QVERIFY(gradientGrey(vertical, 100, 0) < 4);
        QVERIFY(gradientGrey(vertical, 100, 99) > 250);
        QCOMPARE(gradientGrey(vertical, 0, 30), gradientGrey(vertical, 199, 30));

        // The angle from the draw map's key, 0 without it.
        QVariantMap keyed = linear;
        keyed.insert(QStringLiteral("angle"), QStringLiteral("%turn"));
        QCOMPARE(ElementCanvas::paint(drawGradient, element(keyed, {{QStringLiteral("turn"), 90}}), box), vertical);
        QCOMPARE(ElementCanvas::paint(drawGradient, element(keyed), box), across);

        // Half size about the centre; 0 is unscaled.
        QVariantMap half = linear;
        half.insert(QStringLiteral("scale"), 0.5);
        const QImage halved = ElementCanvas::paint(drawGradient, element(half), box);
        // At half size the ramp covers x from 50 to 150. Pixels 45 and 155 lie just outside and
        // take the end colours; unscaled, x = 45 would be a grey of about 57.
        QVERIFY(gradientGrey(halved, 45, 50) < 4);
        QVERIFY(gradientGrey(halved, 155, 50) > 250);
        QVERIFY(std::abs(gradientGrey(halved, 100, 50) - 128) < 6);
        half.insert(QStringLiteral("scale"), 0);
        QCOMPARE(ElementCanvas::paint(drawGradient, element(half), box), across);
    }

    void whatPaintsNothing()
    {
        const QSize box(64, 64);
        const QVariantMap linear{{QStringLiteral("type"), QStringLiteral("linear")}};
        // Control case: the unmodified element does paint, so black in the cases below comes from
        // the key each one changes.
        QVERIFY(!ElementCanvas::allBlack(ElementCanvas::paint(drawGradient, element(linear), box)));
        QVariantMap other = linear;
        // Four steps up from res/filter/test under the root lead to the directory holding
        // outside.grd, so that path names an existing file. With one gradient in ramp.grd and one
        // list entry, index 1 is just past the end and -1 just before the start.
        const QVariantMap cases[] = {
            element(linear, {{QStringLiteral("gradient"), QStringLiteral("missing.grd")}}),
            element(linear, {{QStringLiteral("rootPath"), mDir.path()}, {QStringLiteral("gradient"), QStringLiteral("outside.grd")}}),
            element(linear, {{QStringLiteral("gradient"), QStringLiteral("../../../../outside.grd")}}),
            element({{QStringLiteral("type"), QStringLiteral("diamond")}}),
            element({{QStringLiteral("type"), QStringLiteral("linear")}, {QStringLiteral("index"), 1}}),
            element({{QStringLiteral("type"), QStringLiteral("linear")}, {QStringLiteral("index"), -1}}),
            element(linear, {{QStringLiteral("list"), QVariantList()}}),
        };
        for (const QVariantMap &map : cases)
            QVERIFY2(ElementCanvas::allBlack(ElementCanvas::paint(drawGradient, map, box)),
                     qPrintable(map.value(QStringLiteral("gradient")).toString()));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class
// definition.
LV_TEST_CLASS(TstElementGradient)
#include "tst_elementgradient.moc"

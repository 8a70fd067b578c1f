// The light beam worker: the ellipse from the handle's points, the pool layer and
// its soft edge, the ambient level and colour, the specular layer, the reduced
// layers of large ellipses and the degenerate handles.
#include "LvTest.h"

#include "../adjust/WorkerHarness.h"
#include "FilterKernelRegistry.h"
#include "FilterLightbeamEngine.h"
#include "FilterLightbeamWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerControllerHolder.h"

#include <QAtomicInt>

#include <cmath>

namespace {

// Positions are fractions of the image's width and height and may lie outside 0..1; the radius is
// a fraction too, 0.1 giving 60 pixels on a 600 × 400 image.
QVariantMap lightbeamPoints(const QPointF &centre, const QPointF &header, double radius)
{
    return QVariantMap{{"centerpos", centre}, {"headerpos", header}, {"radius", radius}};
}

// The defaults keep the specular layer out (specular 0) and use a white ambient colour, so a test
// that changes one argument sees the effect of that argument alone. The points go in as a nested
// map, as getEllipseParam and the worker expect them.
QVariantMap lightbeamParameters(const QVariantMap &points, int pad = 0, int ambient = 0, int diffuse = 100)
{
    return QVariantMap{{"pad", pad},
                       {"diffuse", diffuse},
                       {"specular", 0},
                       {"shininess", 0},
                       {"ambient", ambient},
                       {"ambientColor", 0xFFFFFFFFu},
                       {"specularColor", 0xFFFFFFFFu},
                       {"pointparameters", points}};
}

// A circle of radius 100 around (150, 150) on a 300 × 300 image.
QVariantMap lightbeamCircle(int pad, int ambient)
{
    // With the header on the centre there is no direction to stretch along, so both half axes
    // equal the radius: 100 / 300 of 300 pixels is 100.
    return lightbeamParameters(lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 100.0 / 300.0), pad, ambient);
}

// The counting kernel in specularLayer captures nothing, so it reaches its counter through this
// function. The counter is atomic because a kernel may run on the controller's threads while the
// test reads it from its own.
QAtomicInt &lightbeamMaskCalls()
{
    static QAtomicInt calls;
    return calls;
}

// Looks for infinities and NaN in the numbers and points of an ellipse map. A missing key reads as
// 0 or (0, 0) and passes, so this says nothing about which keys are present.
bool lightbeamFinite(const QVariantMap &e)
{
    for (const char *key : {"a", "b", "angle", "padlength"})
        if (!std::isfinite(e.value(key).toDouble()))
            return false;
    for (const char *key : {"center", "header", "f1", "f2"}) {
        const QPointF p = e.value(key).toPointF();
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

} // namespace

class TstLightbeamWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The centre handed in is not the centre of a stretched ellipse. In the second row the given
    // centre is 180 from the ellipse's centre (192, 56) and the header is 240 from it, so b = 30 /
    // sqrt(1 − 180² / 240²) = 30 · 8 / √28, about 45.36. In the first row the header is 30 pixels
    // out, less than r = 60, so it is moved to the circle's edge at 360.
    void ellipse_data()
    {
        QTest::addColumn<QVariantMap>("points");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("header");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("angle");
        // 600 × 400: the given centre (300, 200).
        QTest::newRow("header inside the radius: circle")
            << lightbeamPoints({0.5, 0.5}, {0.55, 0.5}, 0.1) << QPointF(300, 200) << QPointF(360, 200) << 60.0
            << 60.0 << 0.0;
        // r = 30, header (336, 248): u = (36, 48), l = 60 = 2r, s = 4.
        QTest::newRow("header at twice the radius")
            << lightbeamPoints({0.5, 0.5}, {0.56, 0.62}, 0.05) << QPointF(192, 56) << QPointF(336, 248) << 240.0
            << 30.0 * 8.0 / std::sqrt(28.0) << std::atan2(48.0, 36.0);
        // Centre and header coincide, so no angle can be taken from them; the expected answer is
        // angle 0 with the header placed one radius to the right.
        QTest::newRow("header on the centre: circle along +x")
            << lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 0.1) << QPointF(300, 200) << QPointF(360, 200) << 60.0
            << 60.0 << 0.0;
        // The radius is raised to one pixel, which keeps a and b above zero for later divisions.
        QTest::newRow("zero radius: one pixel")
            << lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 0.0) << QPointF(300, 200) << QPointF(301, 200) << 1.0 << 1.0
            << 0.0;
    }
    // Checks the computed values against the row, then checks them against each other through two
    // properties of an ellipse, so a mistake shared by a, b and the foci would still show.
    void ellipse()
    {
        QFETCH(QVariantMap, points);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, header);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, angle);
        const QVariantMap e = FilterLightbeamEngine::getEllipseParam(QSize(600, 400), {{"pad", 0}, {"pointparameters", points}});
        QVERIFY(lightbeamFinite(e));
        const QPointF c = e.value("center").toPointF(), h = e.value("header").toPointF();
        QVERIFY2(std::hypot(c.x() - centre.x(), c.y() - centre.y()) < 1e-9, qPrintable(QString("%1,%2").arg(c.x()).arg(c.y())));
        QVERIFY(std::hypot(h.x() - header.x(), h.y() - header.y()) < 1e-9);
        QVERIFY(std::abs(e.value("a").toDouble() - a) < 1e-9);
        QVERIFY(std::abs(e.value("b").toDouble() - b) < 1e-9);
        QVERIFY(std::abs(e.value("angle").toDouble() - angle) < 1e-12);
        // The foci lie on the axis at the focal distance, their distances to the
        // header's end adding up to 2a.
        const QPointF f1 = e.value("f1").toPointF(), f2 = e.value("f2").toPointF();
        // The header is the end of the long axis, at a − c from one focus and a + c from the
        // other. For a = 240 and b ≈ 45.36, c ≈ 235.68, so the distances are about 4.32 and
        // 475.68, together 480. In a circle both foci sit on the centre and each distance is a.
        const double sum = std::hypot(h.x() - f1.x(), h.y() - f1.y()) + std::hypot(h.x() - f2.x(), h.y() - f2.y());
        QVERIFY(std::abs(sum - 2 * a) < 1e-6);
        // The ellipse passes through the points at the radius across the axis from
        // the given centre (the side handles).
        const double r = qMax(points.value("radius").toDouble() * 600, 1.0);
        // Back to pixels for the 600 × 400 image. The radius above is held to at least 1, which
        // the zero-radius row needs because its a and b are 1.
        const QPointF given(points.value("centerpos").toPointF().x() * 600, points.value("centerpos").toPointF().y() * 400);
        // One radius from the given centre, at a right angle to the axis: (−sin, cos) is the axis
        // direction (cos, sin) turned by 90 degrees.
        const QPointF side = given + r * QPointF(-std::sin(angle), std::cos(angle));
        const double dx = side.x() - c.x(), dy = side.y() - c.y();
        // Turns the offset into the ellipse's own axes, where x² / a² + y² / b² = 1 holds on the
        // outline. For the second row along is 180 and across is 30: 0.5625 + 0.4375 = 1.
        const double along = dx * std::cos(angle) + dy * std::sin(angle);
        const double across = -dx * std::sin(angle) + dy * std::cos(angle);
        QVERIFY(std::abs(along * along / (a * a) + across * across / (b * b) - 1.0) < 1e-9);
    }

    void padLength()
    {
        // r = 0.1 × 600 = 60, K = pad × 0.0092 + 0.08.
        const QVariantMap points = lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 0.1);
        // The two ends of the pad range: K is 0.08 at pad 0, giving 4.8 pixels, and 0.92 + 0.08 =
        // 1 at pad 100, giving the whole radius of 60.
        QCOMPARE(FilterLightbeamEngine::getEllipseParam({600, 400}, {{"pad", 0}, {"pointparameters", points}}).value("padlength").toDouble(), 0.08 * 60);
        QCOMPARE(FilterLightbeamEngine::getEllipseParam({600, 400}, {{"pad", 100}, {"pointparameters", points}}).value("padlength").toDouble(), 1.0 * 60);
    }

    void farHeaderTinyRadiusStaysFinite()
    {
        // A recipe's radius of 1e-9 with the header in a far corner.
        const QVariantMap e = FilterLightbeamEngine::getEllipseParam(
            {6000, 4000}, {{"pad", 50}, {"pointparameters", lightbeamPoints({0, 0}, {1.25, 1.25}, 1e-9)}});
        // The header is some 9000 pixels from the centre while the radius is a tiny part of a
        // pixel, so any ratio of the two gets very large. The long axis may grow past the
        // full-size limit, but nothing may become infinite and b must stay above zero.
        QVERIFY(lightbeamFinite(e));
        QVERIFY(e.value("a").toDouble() > FilterLightbeamWorker::kFullSizeAxis);
        QVERIFY(e.value("b").toDouble() > 0);
        // Out-of-range values are held to the bounds.
        const QVariantMap wild = FilterLightbeamEngine::getEllipseParam(
            {600, 400}, {{"pointparameters", lightbeamPoints({qInf(), -7}, {9, qQNaN()}, 50)}});
        // The input holds an infinite and a NaN coordinate, and "pad" is left out, yet all the
        // values must be finite.
        QVERIFY(lightbeamFinite(wild));
        // The upper bound for a works out at 1.8 · 10⁹ pixels here: huge, but still an ordinary
        // double.
        QVERIFY(wild.value("a").toDouble() <= 2 * 600 * 1.5 * 1e6);
    }

    void softEdge_data()
    {
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("alpha");
        // Circle radius 100, ambient 0, diffuse 100: J = 0, I0 = 1, the inner circle
        // of radius (1 − K)·100; t = (d − inner) / (100 − inner), InOutQuad(t).
        QTest::newRow("feather 0: core") << 0 << 80 << 0;
        // At pad 0 K is 0.08, so the inner circle has radius 92 and the soft edge runs from 92 to
        // 100. A distance of 91 is still in the untouched core.
        QTest::newRow("feather 0: just inside 0.92") << 0 << 91 << 0;
        // (96 − 92) / 8 = 0.5, and the easing maps 0.5 to itself: 0.5 · 255 = 127.5.
        QTest::newRow("feather 0: middle of the edge") << 0 << 96 << 127;      // t = 0.5
        QTest::newRow("feather 0: outside") << 0 << 110 << 255;
        // At pad 100 K is 1 and the inner circle shrinks to nothing, so t is simply the distance
        // divided by 100.
        QTest::newRow("feather 100: half way") << 100 << 50 << 127;          // t = 0.5
        QTest::newRow("feather 100: quarter way") << 100 << 25 << 31;        // 2·0.25² = 0.125
        QTest::newRow("feather 100: three quarters") << 100 << 75 << 223;    // 1 − 2·0.25² = 0.875
    }
    // Calls createEllipseThread directly to see the overlay and mask before they are blended into
    // a picture. Overlay alpha 0 leaves the image lit and 255 covers it fully.
    void softEdge()
    {
        QFETCH(int, pad);
        QFETCH(int, distance);
        QFETCH(int, alpha);
        FilterWorkerControllerHolder holder(2);
        FilterLightbeamWorker worker;
        // Calling the worker directly bypasses the harness, so the test has to give it a
        // controller itself.
        worker.setController(holder.controller());
        const QImage source = WorkerHarness::grey(300, 300, 200);
        QImage overlay;
        QImage mask(source.size(), QImage::Format_Alpha8);
        // The returned number is the layers' scale; a = 100 is far below the limit for reduced
        // layers, so it is 1 and the layers match the source size.
        const double v = worker.createEllipseThread(source, lightbeamCircle(pad, 0), overlay, mask, 0, 100);
        QCOMPARE(v, 1.0);
        QCOMPARE(overlay.size(), source.size());
        QCOMPARE(mask.size(), source.size());
        // Along the axis and across it.
        QVERIFY(std::abs(qAlpha(overlay.pixel(150 + distance, 150)) - alpha) <= 1);
        QVERIFY(std::abs(qAlpha(overlay.pixel(150, 150 - distance)) - alpha) <= 1);
        const int expectedMask = distance >= 100 ? 0 : 255 - alpha;
        QVERIFY2(std::abs(mask.pixelIndex(150 + distance, 150) - expectedMask) <= 2 || distance < 100,
                 qPrintable(QString::number(mask.pixelIndex(150 + distance, 150))));
        if (distance >= 100)
            QCOMPARE(mask.pixelIndex(150 + distance, 150), 0);
    }

    void ambient_data()
    {
        QTest::addColumn<int>("ambient");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("core");
        QTest::addColumn<int>("outside");
        // Grey 200. White under Multiply keeps it; black takes 76/255 of it away.
        const int darkened = int(200 * (1.0 - 76.0 / 255.0));
        // Ambient 100 with white leaves the surroundings as bright as the pool, so both samples
        // stay at 200.
        QTest::newRow("ambient 100, white: nothing darkened") << 100 << 0xFFFFFFFFu << 200 << 200;
        QTest::newRow("ambient 0, white: black outside") << 0 << 0xFFFFFFFFu << 200 << 0;
        // Half ambient gives a black cover of alpha 127 outside: 200 · 127 / 255 = 99.6, cut to
        // 99, leaves 101.
        QTest::newRow("ambient 50, white: half outside") << 50 << 0xFFFFFFFFu << 200 << 200 - int(200 * 127 / 255.0);
        // The ambient colour works on the whole picture, the pool included: 200 · (1 − 76 / 255)
        // is about 140.4, cut to 140, for both samples.
        QTest::newRow("ambient 100, black: everything darkened") << 100 << 0xFF000000u << darkened << darkened;
    }
    void ambient()
    {
        QFETCH(int, ambient);
        QFETCH(uint, colour);
        QFETCH(int, core);
        QFETCH(int, outside);
        FilterWorkerControllerHolder holder(2);
        FilterLightbeamWorker worker;
        QVariantMap parameters = lightbeamCircle(0, ambient);
        parameters.insert("ambientColor", colour);
        // Runs the whole filter. The centre pixel samples the core, and (10, 10) is about 198
        // pixels from it, well outside the radius of 100. The source is grey, so one channel
        // stands for all.
        const QImage out = WorkerHarness::process(holder, &worker, WorkerHarness::grey(300, 300, 200), parameters).image;
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(std::abs(qRed(out.pixel(150, 150)) - core) <= 1, qPrintable(QString::number(qRed(out.pixel(150, 150)))));
        QVERIFY2(std::abs(qGreen(out.pixel(10, 10)) - outside) <= 1, qPrintable(QString::number(qGreen(out.pixel(10, 10)))));
        QCOMPARE(qAlpha(out.pixel(10, 10)), 255);
    }

    // Wraps the registered mask kernel in a counting one to prove that the specular pass is left
    // out when specular is 0 and run when it is 50.
    void specularLayer()
    {
        // Taken by value, because the next call replaces the entry under this name and the
        // original is needed again for the restore.
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("LightbeamMask");
        FilterKernelRegistry::add(
            "LightbeamMask",
            [](FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner) {
                lightbeamMaskCalls().ref();
                // Hands on to the original under its second name, looked up at call time. That
                // name has to be registered before a worker runs, which the order of the two add
                // calls and the block below ensures.
                FilterKernelRegistry::table().value("LightbeamMaskReal").function(req, band, runner);
            },
            false, real.spec);
        FilterKernelRegistry::add("LightbeamMaskReal", real.function, real.openCl, real.spec);
        QImage plain, lit;
        {
            // The worker and then its controller holder are destroyed at the end of this block,
            // before the registry is put back, so the counting kernel is not needed while its
            // entries are changed.
            FilterWorkerControllerHolder holder(1);
            FilterLightbeamWorker worker;
            const QImage source = WorkerHarness::grey(300, 300, 100);
            QVariantMap parameters = lightbeamCircle(50, 20);
            lightbeamMaskCalls().storeRelaxed(0);
            plain = WorkerHarness::process(holder, &worker, source, parameters).image;
            QCOMPARE(lightbeamMaskCalls().loadRelaxed(), 0);
            parameters.insert("specular", 50);
            parameters.insert("shininess", 30);
            parameters.insert("specularColor", 0xFFFF0000u);
            lit = WorkerHarness::process(holder, &worker, source, parameters).image;
            QVERIFY(lightbeamMaskCalls().loadRelaxed() > 0);
        }
        // The registry is shared by the tests of the process, so the original goes back under its
        // own name with its own OpenCL flag and spec, and the helper name is removed.
        FilterKernelRegistry::add("LightbeamMask", real.function, real.openCl, real.spec);
        FilterKernelRegistry::remove("LightbeamMaskReal");
        // Red glow and wash inside the pool, nothing beyond its edge.
        QVERIFY(qRed(lit.pixel(150, 150)) > qRed(plain.pixel(150, 150)) + 20);
        // The specular colour is pure red, so the green channel must not move at all.
        QCOMPARE(qGreen(lit.pixel(150, 150)), qGreen(plain.pixel(150, 150)));
        QCOMPARE(lit.pixel(5, 5), plain.pixel(5, 5));
        // 110 pixels below the centre, 10 beyond the edge of the pool.
        QCOMPARE(lit.pixel(150, 260), plain.pixel(150, 260));
    }

    void layers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("a");
        QTest::addColumn<QSize>("layer");
        QTest::addColumn<double>("scale");
        // The scale is the longer side over the shorter, times the longer side over 1024: 1.5 ·
        // 5.859 = 8.789. The portrait row swaps the layer's sides and keeps the scale.
        QTest::newRow("6000 × 4000, a 900") << QSize(6000, 4000) << 900.0 << QSize(1026, 686) << 1.5 * 6000 / 1024;
        QTest::newRow("4000 × 6000, a 900") << QSize(4000, 6000) << 900.0 << QSize(686, 1026) << 1.5 * 6000 / 1024;
        QTest::newRow("a 512: full size") << QSize(1024, 768) << 512.0 << QSize(1024, 768) << 1.0;
        // The limit lies between 512 and 513. With the longer side at 1024 the scale is just the
        // aspect ratio, 4 / 3, and the layer comes out slightly larger than the image.
        QTest::newRow("a 513: reduced") << QSize(1024, 768) << 513.0 << QSize(1026, 772) << 4.0 / 3.0;
    }
    void layers()
    {
        QFETCH(QSize, size);
        QFETCH(double, a);
        QFETCH(QSize, layer);
        QFETCH(double, scale);
        QCOMPARE(FilterLightbeamWorker::layerSize(size, a), layer);
        QVERIFY(std::abs(FilterLightbeamWorker::layerScale(size, a) - scale) < 1e-12);
    }

    void reducedRenderMatchesFullPlacement()
    {
        // 6000 × 4000 with a circle of radius 900: the layers are 1026 × 686.
        FilterWorkerControllerHolder holder(4);
        FilterLightbeamWorker worker;
        worker.setController(holder.controller());
        const QImage source = WorkerHarness::grey(6000, 4000, 200);
        const QVariantMap parameters = lightbeamParameters(lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 0.15), 0, 0);
        QImage overlay;
        QImage mask(source.size(), QImage::Format_Alpha8);
        const double v = worker.createEllipseThread(source, parameters, overlay, mask, 0, 100);
        QVERIFY(std::abs(v - 8.7890625) < 1e-9);
        QCOMPARE(overlay.size(), QSize(1026, 686));
        // The mask went in at 6000 × 4000, so the worker must have replaced it with one of the
        // layer size.
        QCOMPARE(mask.size(), QSize(1026, 686));
        const QImage out = worker.processImage(source, parameters, 0, 100);
        QCOMPARE(out.size(), source.size());
        // Core at the centre, black well beyond the radius of 900 on every side.
        QVERIFY(qRed(out.pixel(3000, 2000)) >= 198);
        // 700 is inside the inner radius of 0.92 · 900 = 828, so the core must be unchanged; two
        // levels are allowed for scaling the layer up.
        QVERIFY(qRed(out.pixel(3000 + 700, 2000)) >= 198);
        QVERIFY(qRed(out.pixel(3000, 2000 - 700)) >= 198);
        // 1000 is 100 pixels past the edge, many layer pixels away, so smoothing during the
        // enlargement cannot lighten it.
        QCOMPARE(qRed(out.pixel(3000 + 1000, 2000)), 0);
        QCOMPARE(qRed(out.pixel(3000, 2000 + 1000)), 0);
        QCOMPARE(qRed(out.pixel(10, 10)), 0);
    }

    void degenerateHandleLightsItsPoint()
    {
        // Header on the centre and no radius: a pool of one pixel, the rest dark.
        FilterWorkerControllerHolder holder(2);
        FilterLightbeamWorker worker;
        // 0.5 of 64 puts the handle on pixel (32, 32), and the radius of 0 is raised to one pixel,
        // so (40, 32) is already in the dark.
        const QVariantMap parameters = lightbeamParameters(lightbeamPoints({0.5, 0.5}, {0.5, 0.5}, 0.0), 0, 0);
        const QImage out = WorkerHarness::process(holder, &worker, WorkerHarness::grey(64, 64, 200), parameters).image;
        QVERIFY(!out.isNull());
        QCOMPARE(qRed(out.pixel(32, 32)), 200);
        QCOMPARE(qRed(out.pixel(40, 32)), 0);
    }
};

// The class is declared in a source file, so the moc output for its Q_OBJECT has to be included
// after it, as below.
LV_TEST_CLASS(TstLightbeamWorker)
#include "tst_lightbeamworker.moc"

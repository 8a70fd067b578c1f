/*
 * Runs the lens flare, light beam and beam mask kernels over small images and checks the pixels
 * they write, along with the ellipse rate function of the beam engine. Destinations start filled
 * with a marker colour, so a skipped pixel can be told from a written one. The beam tests share
 * one fixed ellipse: its geometry goes to the kernel as parameters, while a separate predicate
 * decides which pixels should have changed. Layer and mask are checked together because the kernel
 * writes both in one run.
 */
#include "LvTest.h"

#include "FilterLightbeamEngine.h"
#include "KernelFixtures.h"

#include <cmath>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// Its channels 34, 51 and 68 exceed its alpha of 17, so no valid premultiplied result can equal it
// by chance.
constexpr QRgb kMarker = 0x11223344;

QImage filledLight(const QSize &size, QRgb value)
{
    // A new QImage has uninitialised pixels. This fill stores the raw 32-bit value without
    // premultiplying, so the marker survives unchanged.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(value);
    return image;
}

// A horizontal beam 40 long and 16 wide around (30, 20) in a 60 x 40 image.
QVariantMap beam(double b = 8)
{
    // Half the distance between the foci: b = 8 gives sqrt(400 - 64) = 18.33, so they lie at x =
    // 11.67 and 48.33. The qMax keeps the root real should b exceed a.
    const double a = 20, f = std::sqrt(qMax(0.0, a * a - b * b));
    return {{"center", QPointF(30, 20)}, {"a", a}, {"b", b}, {"f1", QPointF(30 - f, 20)},
            {"f2", QPointF(30 + f, 20)}, {"angle", 0.0}, {"padlength", 0.0}};
}

// Focus test for the default beam only: a point is inside while its distances to both foci sum to
// less than 2a = 40. The constants must stay in step with beam().
bool insideBeam(int x, int y)
{
    const double f = std::sqrt(20.0 * 20 - 8 * 8);
    return std::hypot(x - 30 + f, y - 20) + std::hypot(x - 30 - f, y - 20) < 40;
}

} // namespace

class TstLightKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ellipseRate_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("rate");
        QTest::newRow("outer") << QPointF(10, 0) << 0.0 << 1.0;
        QTest::newRow("inner") << QPointF(5, 0) << 0.0 << 0.0;
        // The inner ellipse is the outer one scaled by 0.5, so along the x axis it ends at 5 and
        // the outer at 10: (7.5 - 5) / (10 - 5) = 0.5.
        QTest::newRow("half-way") << QPointF(7.5, 0) << 0.0 << 0.5;
        QTest::newRow("half-way, left") << QPointF(-7.5, 0) << 0.0 << 0.5;
        // Vertical lines: the outer ellipse at y = 5, the inner at 2.5; with the
        // inner centre at x = 2 the outer crossing is at 5·sqrt(1 - 4 / 100).
        QTest::newRow("vertical") << QPointF(0, 3.75) << 0.0 << 0.5;
        // The outer crossing is at 4.899 and the inner at 2.5, which puts the half-way point at y
        // = 3.699.
        QTest::newRow("vertical, shifted") << QPointF(2, (2.5 + 5 * std::sqrt(0.96)) / 2) << 2.0 << 0.5;
        // The point is the inner centre itself, so no ray leads from it to either ellipse; the
        // rate must still be 0.
        QTest::newRow("inner centre") << QPointF(2, 0) << 2.0 << 0.0;
    }
    void ellipseRate()
    {
        QFETCH(QPointF, p);
        QFETCH(double, c);
        QFETCH(double, rate);
        const double r = FilterLightbeamEngine::getEllipseRate(p, 10, 5, c, 0.5);
        QVERIFY2(std::abs(r - rate) < 1e-9, qPrintable(QString::number(r)));
    }

    void lensflareSkipsBlackAndReflectIgnoresBrightness()
    {
        const QImage src = rowOf({qRgb(0, 0, 0), qRgba(0, 0, 0, 0), qRgb(200, 80, 40), qRgba(60, 50, 10, 90)});
        const QImage start = filledLight(src.size(), kMarker);
        const QImage brighter = runRows("LensflarePrepare", src, {{"brightness", 60}}, 2, start);
        const QImage darker = runRows("LensflarePrepare", src, {{"brightness", -60}}, 2, start);
        QCOMPARE(KernelHarness::at(brighter, 0, 0), kMarker);
        QCOMPARE(KernelHarness::at(brighter, 1, 0), kMarker);
        QVERIFY(KernelHarness::at(brighter, 2, 0) != KernelHarness::at(darker, 2, 0));
        // Brightness -60 leaves 40% of each channel: 200, 80, 40 become 80, 32, 16.
        QCOMPARE(KernelHarness::at(darker, 2, 0), qRgb(80, 32, 16));
        // Scaling red 60 by 1.6 would give 96, more than the alpha of 90, so the result has to be
        // limited to stay premultiplied.
        QVERIFY(qRed(KernelHarness::at(brighter, 3, 0)) <= 90);
        const QImage reflectA = runRows("LensflarePrepare", src, {{"brightness", 60}, {"reflect", true}}, 2, start);
        const QImage reflectB = runRows("LensflarePrepare", src, {{"brightness", -60}, {"reflect", true}}, 2, start);
        QCOMPARE(pixelsOf(reflectA), pixelsOf(reflectB));
        QCOMPARE(KernelHarness::at(reflectA, 2, 0), qRgb(200, 80, 40));
    }

    // Inside the beam the layer is black at the darkening alpha and the mask
    // holds the beam; outside both keep what they held.
    void lightbeamLayers_data()
    {
        QTest::addColumn<int>("ambient");
        QTest::addColumn<int>("diffuse");
        QTest::addColumn<int>("coreAlpha");
        QTest::addColumn<int>("edgeAlpha");
        QTest::newRow("ambient 100: transparent") << 100 << 50 << 0 << 0;
        // Ambient 40 leaves 60% darkening, 0.6 · 255 = 153, and without diffusion the core is as
        // dark as the edge.
        QTest::newRow("diffuse 0: uniform") << 40 << 0 << 153 << 153;
        QTest::newRow("diffuse 100: clear core") << 0 << 100 << 0 << 255;
    }
    void lightbeamLayers()
    {
        QFETCH(int, ambient);
        QFETCH(int, diffuse);
        QFETCH(int, coreAlpha);
        QFETCH(int, edgeAlpha);
        const QImage src = filledLight(QSize(60, 40), qRgb(9, 9, 9));
        QImage mask = clearMask(src.size());
        // Neither 0 nor 255, so a mask byte the kernel cleared or filled outside the beam would
        // show.
        mask.fill(7);
        const QImage out = runRows("Lightbeam", src,
                                   {{"ambient", ambient}, {"diffuse", diffuse}, {"pad", 50}, {"ellipseParam", beam()},
                                    {"mask", pointer(&mask)}},
                                   4, filledLight(src.size(), kMarker));
        // Both start outside 0..255, so the checks below fail if no pixel counts as inside.
        int maxAlpha = -1, minAlpha = 256;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const QRgb p = KernelHarness::at(out, x, y);
                if (!insideBeam(x, y)) {
                    QCOMPARE(p, kMarker);
                    QCOMPARE(int(mask.constScanLine(y)[x]), 7);
                    continue;
                }
                // The layer's colour is pure black; the darkening is carried by alpha alone.
                QCOMPARE(p & 0xffffffu, 0u);
                maxAlpha = qMax(maxAlpha, qAlpha(p));
                minAlpha = qMin(minAlpha, qAlpha(p));
            }
        }
        // The core (the inner ellipse) lies toward the beam's far end.
        QCOMPARE(qAlpha(KernelHarness::at(out, 41, 20)), coreAlpha);
        QCOMPARE(int(mask.constScanLine(20)[41]), 255);
        QCOMPARE(minAlpha, coreAlpha);
        // The outermost beam pixels come close to the edge's darkening.
        QVERIFY2(std::abs(maxAlpha - edgeAlpha) <= 40, qPrintable(QString::number(maxAlpha)));
        // One pixel in from the beam's left tip at x = 10, where the mask must already have faded
        // below half.
        QVERIFY(int(mask.constScanLine(20)[11]) < 128);
    }

    // A handle dragged flat: nothing is written.
    void flatBeamWritesNothing()
    {
        const QImage src = filledLight(QSize(60, 40), qRgb(9, 9, 9));
        for (double b : {0.0, -3.0}) {
            QImage mask = clearMask(src.size());
            QVariantMap ellipse = beam(b);
            const QImage out = runRows("Lightbeam", src,
                                       {{"ambient", 20}, {"diffuse", 50}, {"ellipseParam", ellipse}, {"mask", pointer(&mask)}},
                                       3, filledLight(src.size(), kMarker));
            QCOMPARE(pixelsOf(out), pixelsOf(filledLight(src.size(), kMarker)));
            // Row 20 is the beam's axis, where even the thinnest beam would leave a trace.
            QCOMPARE(maskRow(mask, 20), maskRow(clearMask(src.size()), 20));
        }
    }

    void lightbeamMaskFades()
    {
        const QImage layer = rowOf({qRgba(200, 100, 50, 220), qRgba(200, 100, 50, 220), qRgba(200, 100, 50, 220)});
        QImage mask(3, 1, QImage::Format_Alpha8);
        mask.scanLine(0)[0] = 0;
        mask.scanLine(0)[1] = 255;
        mask.scanLine(0)[2] = 128;
        const QImage out = runRows("LightbeamMask", layer, {{"mask", pointer(&mask)}}, 1, layer);
        // Mask 0 must clear the colours as well as the alpha, since premultiplied channels may not
        // exceed it.
        QCOMPARE(KernelHarness::at(out, 0, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(KernelHarness::at(out, 1, 0), qRgba(200, 100, 50, 220));
        // 220 · (128 / 255)² = 55.4
        QCOMPARE(KernelHarness::at(out, 2, 0), qRgba(55, 55, 50, 55));
    }
};

// The class is declared in a source file, so moc's output is included after it to supply the
// meta-object through which Qt Test finds the slots.
LV_TEST_CLASS(TstLightKernels)
#include "tst_lightkernels.moc"

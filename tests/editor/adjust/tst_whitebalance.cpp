#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterWhiteBalanceEngine.h"
#include "FilterWhiteBalanceWorker.h"
#include "FilterWorkerController.h"
#include "KernelShortcuts.h"

#include <QScopeGuard>

#include <cmath>

using KernelHarness::at;
using KernelHarness::runWorker;

namespace {

QVariantMap picked(QRgb color, bool preserve)
{
    return {{QStringLiteral("color"), color}, {QStringLiteral("preserve_luminosity"), preserve}};
}

double luminanceWhitebalance(QRgb p)
{
    return 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p);
}

} // namespace

class TstWhiteBalance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The search finds the temperature and tint that make the picked colour neutral.
    void searchFromColour_data()
    {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<double>("kelvin");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("greenTolerance");
        QTest::newRow("neutral grey") << qRgb(128, 128, 128) << 6507.0 << 1.0007 << 0.0005;
        QTest::newRow("white, alpha ignored") << qRgba(255, 255, 255, 10) << 6507.0 << 1.0007 << 0.0005;
        QTest::newRow("reddish") << qRgb(255, 10, 1) << 2005.0 << 6.5 << 0.05;
        QTest::newRow("bluish") << qRgb(1, 10, 255) << 11995.0 << 0.13 << 0.005;
    }
    void searchFromColour()
    {
        QFETCH(QRgb, color);
        QFETCH(double, kelvin);
        QFETCH(double, green);
        QFETCH(double, greenTolerance);
        double t = 0, g = 0;
        FilterWhiteBalanceEngine::autoWBAdjustementFromColor(color, t, g);
        QVERIFY2(std::abs(t - kelvin) < 5, qPrintable(QString::number(t)));
        QVERIFY2(std::abs(g - green) < greenTolerance, qPrintable(QString::number(g)));
    }

    // Multipliers follow the daylight locus; a temperature above 12000 K is lowered
    // in the caller's variable; picks with zero bytes still give finite multipliers.
    void multipliers()
    {
        struct Case
        {
            double kelvin;
            float r, g, b;
        };
        for (const Case &c : {Case{6500, 1.0006f, 1, 1.0016f}, Case{3000, 1, 2.08f, 6.79f}, Case{9000, 1.53f, 1.30f, 1}}) {
            double t = c.kelvin, green = 1;
            float r = 0, g = 0, b = 0;
            FilterWhiteBalanceEngine::setRGBmult(t, green, r, g, b);
            QVERIFY2(std::abs(r - c.r) < 0.01f && std::abs(g - c.g) < 0.01f && std::abs(b - c.b) < 0.01f,
                     qPrintable(QStringLiteral("%1 K: %2 %3 %4").arg(c.kelvin).arg(r).arg(g).arg(b)));
            QCOMPARE(qMin(r, qMin(g, b)), 1.0f);
        }
        double t = 15000, green = 1;
        float r, g, b;
        FilterWhiteBalanceEngine::setRGBmult(t, green, r, g, b);
        QCOMPARE(t, 12000.0);

        for (QRgb pick : {qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
            double kelvin = 0, tint = 0;
            FilterWhiteBalanceEngine::autoWBAdjustementFromColor(pick, kelvin, tint);
            QVERIFY(std::isfinite(kelvin) && std::isfinite(tint) && tint > 0);
            FilterWhiteBalanceEngine engine;
            engine.prepare(0, 0, kelvin, tint, 0.5, 1, 1);
            QVERIFY(std::isfinite(engine.redMultiplier()) && std::isfinite(engine.greenMultiplier())
                    && std::isfinite(engine.blueMultiplier()));
            QVERIFY(engine.greenMultiplier() < 1e6f);
        }
    }

    // An exposure that pushes the white point to the black point leaves one level between them.
    void whitePointFloor()
    {
        FilterWhiteBalanceEngine engine;
        engine.prepare(0.5, 20, 6500, 1, 0.5, 1, 1);
        QCOMPARE(engine.blackPoint(), 128);
        QCOMPARE(engine.whitePoint(), 129);
        engine.prepare(0, 0, 6500, 1, 0.5, 1, 1);
        QCOMPARE(engine.whitePoint(), 256);
    }

    // Picking grey leaves the multipliers at about 1; the tone table takes one level
    // off and deepens the darkest shadows.
    void neutralPickGreyLevels()
    {
        const QList<QPair<int, int>> levels = {{0, 0},   {1, 0},   {2, 1},   {5, 2},     {10, 7},
                                               {15, 13}, {20, 19}, {40, 39}, {128, 127}, {255, 254}};
        QImage image(levels.size(), 1, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < levels.size(); ++i)
            KernelHarness::setAt(image, i, 0, qRgb(levels[i].first, levels[i].first, levels[i].first));
        FilterWhiteBalanceWorker worker;
        const QImage out = runWorker(worker, image, picked(qRgb(128, 128, 128), false));
        for (int i = 0; i < levels.size(); ++i) {
            const int v = levels[i].second;
            QCOMPARE(at(out, i, 0), qRgb(v, v, v));
        }
    }

    // Products above 256 take the table's last level and come out 255.
    void brightProductsClip()
    {
        FilterWhiteBalanceEngine engine;
        engine.prepare(0, 0, 3000, 1, 0.5, 1, 1);
        const QRgb out = engine.adjustPixel(0xffffffffu);
        QCOMPARE(qAlpha(out), 255);
        QCOMPARE(qGreen(out), 255);
        QCOMPARE(qBlue(out), 255);
        QCOMPARE(qRed(out), 254);
    }

    // Colours never exceed alpha; alpha passes; with the option the luminance stays.
    void alphaAndLuminance_data()
    {
        QTest::addColumn<QRgb>("pick");
        QTest::addColumn<bool>("preserve");
        QTest::newRow("reddish") << qRgb(220, 120, 60) << false;
        QTest::newRow("bluish") << qRgb(40, 90, 200) << false;
        QTest::newRow("reddish, luminance kept") << qRgb(220, 120, 60) << true;
        QTest::newRow("bluish, luminance kept") << qRgb(40, 90, 200) << true;
    }
    void alphaAndLuminance()
    {
        QFETCH(QRgb, pick);
        QFETCH(bool, preserve);
        const QImage src = KernelHarness::randomPremultiplied(61, 37, 7);
        FilterWhiteBalanceWorker worker;
        const QImage out = runWorker(worker, src, picked(pick, preserve), 4);
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(out.size(), src.size());
        bool changed = false;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = at(src, x, y), d = at(out, x, y);
                QCOMPARE(qAlpha(d), qAlpha(s));
                QVERIFY(qRed(d) <= qAlpha(d) && qGreen(d) <= qAlpha(d) && qBlue(d) <= qAlpha(d));
                changed = changed || d != s;
                if (preserve && qAlpha(s) == 255)
                    QVERIFY2(std::abs(luminanceWhitebalance(d) - luminanceWhitebalance(s)) <= 1.0,
                             qPrintable(QStringLiteral("%1 -> %2").arg(s, 8, 16).arg(d, 8, 16)));
            }
        }
        QVERIFY(changed);
    }

    // The kernel's rows give adjustPixel's pixels, with and without the luminosity
    // kept, for warm and cold corrections, with some saturation, and with shadows
    // deepened below zero (negative tone gains, which the rows' float products do
    // not take), and with a green multiplier a hair below 19 / 13 (the products of
    // its multiples of 13 lie a hair below whole numbers and round up to them),
    // on rows longer than a thousand pixels that end part way through a
    // group of eight and a run of 64, at 1, 3 and 8 threads: with the sixteen-lane rows of AVX-512, the
    // eight-lane ones of AVX2 and the portable ones. The first pixels hold the
    // channel edges (0, 1, 254, 255, all combinations, opaque and transparent),
    // which the luminosity step pulls back into range from below and above.
    void kernelMatchesAdjustPixel_data()
    {
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("exposure");
        QTest::addColumn<double>("dark");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("threads");
        for (int lanes : {16, 8, 1}) {
            for (int threads : {1, 3, 8}) {
                for (bool preserve : {false, true}) {
                    const QString kept = QString::fromLatin1(preserve ? ", luminance kept" : "")
                                         + QStringLiteral(", %1 lanes, %2 threads").arg(lanes).arg(threads);
                    QTest::newRow(qPrintable(QStringLiteral("3000 K%1").arg(kept)))
                        << 3000.0 << 1.0 << 10.0 << 0.5 << preserve << lanes << threads;
                    QTest::newRow(qPrintable(QStringLiteral("11000 K, saturation 1.6%1").arg(kept)))
                        << 11000.0 << 1.6 << 10.0 << 0.5 << preserve << lanes << threads;
                    QTest::newRow(qPrintable(QStringLiteral("5000 K, shadows below zero%1").arg(kept)))
                        << 5000.0 << 1.0 << 0.0 << 1.5 << preserve << lanes << threads;
                    QTest::newRow(qPrintable(QStringLiteral("9310 K, green products near whole numbers%1").arg(kept)))
                        << 9310.0 << 1.0 << 0.0 << 0.5 << preserve << lanes << threads;
                }
            }
        }
    }
    void kernelMatchesAdjustPixel()
    {
        QFETCH(double, temperature);
        QFETCH(double, saturation);
        QFETCH(double, exposure);
        QFETCH(double, dark);
        QFETCH(bool, preserve);
        QFETCH(int, lanes);
        QFETCH(int, threads);
        KernelShortcuts::setAvx512(lanes == 16);
        KernelShortcuts::setAvx2(lanes >= 8);
        auto restore = qScopeGuard([] {
            KernelShortcuts::setAvx512(true);
            KernelShortcuts::setAvx2(true);
        });
        FilterWhiteBalanceEngine engine;
        engine.prepare(0, exposure, temperature, 1.1, dark, 1.2, saturation);
        if (dark > 1)
            QVERIFY(engine.curve(2) < 0);
        if (temperature == 9310.0)
            QVERIFY(int(13.0f * engine.greenMultiplier()) == 19 && 13.0 * double(engine.greenMultiplier()) < 19);
        engine.preserveLuminosity = preserve;
        QImage src = KernelHarness::randomPremultiplied(1027, 19, 21);
        KernelHarness::setEdgeColours(src);
        FilterWorkerController controller(threads);
        const QImage out = KernelHarness::run(controller, "WhiteBalance", FilterParamSpec::Bands::Rows, src,
                                              {{"engine", QVariant::fromValue<void *>(&engine)}});
        const QString wrong = KernelHarness::firstPixelNot(src, out, [&](QRgb p) { return engine.adjustPixel(p); });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Every colour once (a 4096 x 4096 image, the alpha running over all values
    // across each row) through the worker's warm correction, with and without the
    // luminance kept and the sixteen-lane rows: each pixel is adjustPixel's.
    void everyColourIsAdjustPixels_data()
    {
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<bool>("wide");
        QTest::newRow("sixteen lanes") << false << true;
        QTest::newRow("sixteen lanes, luminance kept") << true << true;
        QTest::newRow("eight lanes") << false << false;
        QTest::newRow("eight lanes, luminance kept") << true << false;
    }
    void everyColourIsAdjustPixels()
    {
        QFETCH(bool, preserve);
        QFETCH(bool, wide);
        KernelShortcuts::setAvx512(wide);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx512(true); });
        double temperature = 0, green = 0;
        FilterWhiteBalanceEngine::autoWBAdjustementFromColor(qRgb(200, 170, 140), temperature, green);
        FilterWhiteBalanceEngine engine;
        engine.preserveLuminosity = preserve;
        engine.prepare(0, 0, temperature, green, 0.5, 1, 1);
        const QImage src = KernelHarness::everyColour();
        FilterWorkerController controller(4);
        const QImage out = KernelHarness::run(controller, "WhiteBalance", FilterParamSpec::Bands::Rows, src,
                                              {{"engine", QVariant::fromValue<void *>(&engine)}});
        const QString wrong = KernelHarness::firstPixelNot(src, out, [&](QRgb p) { return engine.adjustPixel(p); });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Tone tables whose gains make products that lie next to whole numbers (no
    // shadow deepening and a white point of 255: gains a hair below and above 1),
    // and ordinary ones, at a saturation of 1 and beside it: the sixteen-lane rows
    // truncate each product as adjustPixel does, over a million random pixels.
    void productsTruncateAsAdjustPixel_data()
    {
        QTest::addColumn<double>("exposure");
        QTest::addColumn<double>("dark");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("saturation");
        QTest::newRow("white point 255") << 0.003 << 0.0 << 1.0 << 1.0;
        QTest::newRow("white point 255, gamma 0.9") << 0.003 << 0.0 << 0.9 << 1.0;
        QTest::newRow("no exposure, no deepening") << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("exposure 1.5, deepening") << 1.5 << 0.5 << 1.3 << 1.0;
        QTest::newRow("white point 255, saturation 0.7") << 0.003 << 0.0 << 1.0 << 0.7;
    }
    void productsTruncateAsAdjustPixel()
    {
        QFETCH(double, exposure);
        QFETCH(double, dark);
        QFETCH(double, gamma);
        QFETCH(double, saturation);
        for (bool preserve : {false, true}) {
            FilterWhiteBalanceEngine engine;
            engine.preserveLuminosity = preserve;
            engine.prepare(0, exposure, 5200, 1.05, dark, gamma, saturation);
            const QImage src = KernelHarness::randomPremultiplied(1000, 1000, 5);
            FilterWorkerController controller(4);
            const QImage out = KernelHarness::run(controller, "WhiteBalance", FilterParamSpec::Bands::Rows, src,
                                                  {{"engine", QVariant::fromValue<void *>(&engine)}});
            const QString wrong = KernelHarness::firstPixelNot(src, out, [&](QRgb p) { return engine.adjustPixel(p); });
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // The bands split the rows; the result does not depend on how many there are.
    void sameForAnyThreadCount()
    {
        const QImage src = KernelHarness::randomPremultiplied(33, 29, 3);
        FilterWhiteBalanceWorker worker;
        const QImage one = runWorker(worker, src, picked(qRgb(200, 150, 90), true), 1);
        const QImage many = runWorker(worker, src, picked(qRgb(200, 150, 90), true), 7);
        QCOMPARE(KernelHarness::firstDifference(one, many), QString());
    }
};

LV_TEST_CLASS(TstWhiteBalance)
#include "tst_whitebalance.moc"

#include "LvTest.h"

#include "KernelHarness.h"

#include <algorithm>

using namespace KernelHarness;

// The swirl, the waves and the tiny-planet projection.
namespace {

QVariantMap centreDistortionkernels(double x, double y)
{
    return {{"centerpos", QPointF(x, y)}};
}

// Rows of one colour each: the first red, the last blue, the others green.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), w,
                    y == 0 ? 0xffff0000u : y == h - 1 ? 0xff0000ffu : 0xff00ff00u);
    }
    return image;
}

} // namespace

class TstDistortionKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController {3};

    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys, int dstWidth = 0)
    {
        const QImage start = dstWidth > 0 ? QImage(dstWidth, src.height(), src.format()) : QImage();
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys, start);
    }

private Q_SLOTS:
    // The centre pixel samples itself, whatever the twist or the ripples.
    void centresStay_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::newRow("Swirl") << "Swirl" << QVariantMap{{"amount", 150.0}, {"pointparameters", centreDistortionkernels(0.4, 0.6)}};
        QTest::newRow("Wave") << "Wave"
                              << QVariantMap{{"wavelength", 40.0}, {"amplitude", 6.0}, {"pointparameters", centreDistortionkernels(0.4, 0.6)}};
    }
    void centresStay()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        const QImage src = randomPremultiplied(40, 30, 12);
        const QImage out = run(kernel, src, keys);
        QCOMPARE(at(out, 16, 18), at(src, 16, 18));
        QVERIFY(out != src);
    }

    // Turning the other way is turning by the negative amount.
    void swirlReverse()
    {
        const QImage src = randomPremultiplied(40, 30, 13);
        QCOMPARE(run("Swirl", src, {{"amount", 70.0}, {"reverse", true}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}),
                 run("Swirl", src, {{"amount", -70.0}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}));
    }

    // Below 4 pixels on a side R is 0: the source is copied.
    void swirlOfATinyImageCopies()
    {
        const QImage src = randomPremultiplied(3, 20, 14);
        QCOMPARE(run("Swirl", src, {{"amount", 90.0}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}), src);
    }

    // At the reference point the distance is 0: the sample row is R (past the last
    // row, brought back to it) when not flipped, row 0 when flipped.
    void tinyPlanetReferencePoint_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("normal") << false << false << QRgb(0xff0000ff);
        QTest::newRow("normal, flipped") << false << true << QRgb(0xffff0000);
        QTest::newRow("mirror") << true << false << QRgb(0xff0000ff);
        QTest::newRow("mirror, flipped") << true << true << QRgb(0xffff0000);
    }
    void tinyPlanetReferencePoint()
    {
        QFETCH(bool, mirror);
        QFETCH(bool, flip);
        QFETCH(QRgb, expected);
        const int W = 60, H = 20;
        const QImage src = bands(W, H);
        const QImage out = run("TinyPlanet", src,
                               {{"zoom", 1.0}, {"angle", 30}, {"twist", 10}, {"mirror", mirror}, {"flip", flip}});
        const int x = mirror ? W - 1 - W / 2 : W / 2;
        const int y = flip ? H - 1 - H / 2 : H / 2;
        QCOMPARE(at(out, x, y), expected);
    }

    // A destination wider than the source is filled whole; a zoom of 0 copies.
    void tinyPlanetWideAndZoomZero()
    {
        const QImage src = bands(40, 20);
        const QImage wide = run("TinyPlanet", src, {{"zoom", 2.0}}, 50);
        QCOMPARE(wide.width(), 50);
        QCOMPARE(at(wide, 25, 10), 0xff0000ffu);
        QVERIFY(qAlpha(at(wide, 49, 19)) == 255);
        QCOMPARE(run("TinyPlanet", src, {{"zoom", 0.0}}), src);
    }
};

LV_TEST_CLASS(TstDistortionKernels)
#include "tst_distortionkernels.moc"

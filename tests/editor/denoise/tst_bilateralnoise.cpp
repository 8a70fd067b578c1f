#include "LvTest.h"

#include "DenoiseFixtures.h"
#include "FilterDenoiseWorker.h"

#include <cmath>
#include <vector>

namespace {

QVariantMap fastBFMap(QVariant amount)
{
    return {{QStringLiteral("type"), 2}, {QStringLiteral("amount"), amount}};
}

// An opaque picture split at column edgeAt: left 30, 120, 220, right 200, 40, 90.
QImage stepEdge(int w, int h, int edgeAt)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < edgeAt ? qRgba(30, 120, 220, 255) : qRgba(200, 40, 90, 255));
    return image;
}

// A value v0 | v1 step at column edgeAt of a picture w wide, blurred along x by a
// Gaussian of the sigma with the border mirrored (what a blur of every row gives).
double blurredStep(int x, int w, int edgeAt, double v0, double v1, double sigma)
{
    double num = 0, den = 0;
    for (int d = -int(6 * sigma); d <= int(6 * sigma); ++d) {
        int i = x + d;
        while (i < 0 || i >= w)
            i = i < 0 ? -1 - i : 2 * w - 1 - i;
        const double g = std::exp(-d * d / (2 * sigma * sigma));
        num += g * (i < edgeAt ? v0 : v1);
        den += g;
    }
    return num / den;
}

} // namespace

class TstBilateralNoise : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noAmountReturnsTheSource_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("-1") << QVariant(-1);
        QTest::newRow("-300.5") << QVariant(-300.5);
        QTest::newRow("0.4") << QVariant(0.4);
    }
    void noAmountReturnsTheSource()
    {
        QFETCH(QVariant, amount);
        FilterDenoiseWorker worker;
        const QImage source = DenoiseFixtures::withGaussianNoise(DenoiseFixtures::cleanPicture(20, 12), 20, 4);
        const QImage result = worker.processFastBF(source, fastBFMap(amount), 0, 100);
        QCOMPARE(result.cacheKey(), source.cacheKey());
        QCOMPARE(worker.processImage(source, fastBFMap(amount), 0, 100), source);
    }

    void blurIsGaussian_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<double>("sigma");
        QTest::newRow("25 -> 2") << 25 << 2.0;
        QTest::newRow("1 -> 1") << 1 << 1.0;
        QTest::newRow("9 -> 1") << 9 << 1.0;
        QTest::newRow("30 -> 3") << 30 << 3.0;
    }
    void blurIsGaussian()
    {
        // With a range sigma of 40 on planes of 0..1 the range weights are flat:
        // the filter is a Gaussian blur of amount / 10 (at least 1).
        QFETCH(int, amount);
        QFETCH(double, sigma);
        const int w = 40, h = 14, edgeAt = 21;
        FilterDenoiseWorker worker;
        const QImage result = worker.processImage(stepEdge(w, h, edgeAt), fastBFMap(amount), 0, 100);
        QCOMPARE(result.size(), QSize(w, h));
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb p = result.pixel(x, y);
                worst = qMax(worst, std::abs(qRed(p) - int(std::lround(blurredStep(x, w, edgeAt, 30, 200, sigma)))));
                worst = qMax(worst, std::abs(qGreen(p) - int(std::lround(blurredStep(x, w, edgeAt, 120, 40, sigma)))));
                worst = qMax(worst, std::abs(qBlue(p) - int(std::lround(blurredStep(x, w, edgeAt, 220, 90, sigma)))));
                QCOMPARE(qAlpha(p), 255);
            }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }

    void flatPictureStaysFlat()
    {
        QImage flat(17, 9, QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgba(200, 13, 255, 255));
        FilterDenoiseWorker worker;
        QCOMPARE(worker.processImage(flat, fastBFMap(40), 0, 100), flat);
    }

    void alphaKeptAndColourWithinIt()
    {
        // Opaque bright left half, faint right half: the blur carries bright colour
        // over pixels whose alpha is low.
        QImage source(24, 10, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 24; ++x)
                source.setPixel(x, y, x < 12 ? qRgba(250, 240, 230, 255) : qRgba(20, 10, 5, 30 + y));
        FilterDenoiseWorker worker;
        const QImage result = worker.processImage(source, fastBFMap(30), 0, 100);
        QVERIFY(DenoiseFixtures::colourWithinAlpha(result));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 24; ++x)
                QCOMPARE(qAlpha(result.pixel(x, y)), qAlpha(source.pixel(x, y)));
        QVERIFY(qRed(result.pixel(12, 0)) == 30); // limited to its alpha
    }

    void amountIsBounded()
    {
        // Amounts above 250 blur as 250 does (sigma 25), also on a picture much
        // smaller than the margins.
        const QImage source = DenoiseFixtures::withGaussianNoise(DenoiseFixtures::cleanPicture(9, 5), 30, 2);
        FilterDenoiseWorker worker;
        const QImage at250 = worker.processImage(source, fastBFMap(250), 0, 100);
        QVERIFY(!at250.isNull());
        QCOMPARE(worker.processImage(source, fastBFMap(2000), 0, 100), at250);
        QCOMPARE(worker.processImage(source, fastBFMap(259), 0, 100), at250);
        QVERIFY(worker.processImage(source, fastBFMap(240), 0, 100) != at250);
    }
};

LV_TEST_CLASS(TstBilateralNoise)
#include "tst_bilateralnoise.moc"

// The curve, level, histogram and hue and saturation workers as the preset tool
// and the panels' histograms reach them: by class name, with parameter maps.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "Curve.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"
#include "Level.h"

#include <memory>

using KernelHarness::at;
using KernelHarness::runWorker;

namespace {

// Ownership passes to the returned pointer. It can come back null, so callers test it before they
// use the worker.
std::unique_ptr<FilterWorker> made(const char *className)
{
    return std::unique_ptr<FilterWorker>(FilterWorkerRegistry::create(QString::fromLatin1(className)));
}

// One opaque pixel of grey value, through the named worker.
QRgb throughWorker(const char *className, int value, const QVariantMap &parameters)
{
    const std::unique_ptr<FilterWorker> worker = made(className);
    // The 0 stands for a fully transparent pixel. The opaque greys the tests expect cannot equal
    // it, so a worker that was not made shows up as a failed comparison, not a crash.
    if (!worker)
        return 0;
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(value, value, value));
    // The map passes through the worker's own parameter spec before the run, so the worker gets
    // the bounded form of what the test wrote.
    return at(runWorker(*worker, image, worker->parameterSpec().bounded(parameters)), 0, 0);
}

// Gives a full set of settings that are not neutral, with processing switched on. Tests that need
// a variant change their own copy of the map.
QVariantMap hueSaturation()
{
    QVariantMap p{{"channel", 7}, {"process", 1}, {"opacity", 100.0}, {"hue0", 30}, {"saturation0", 20},
                  {"lightness1", -20}, {"saturation4", -60}, {"hue5", 45}};
    // Each row holds four angles in degrees, and neighbouring rows overlap: row 1 ends with 15 and
    // 45, the two that row 2 starts with. Row 1 also runs through 0, so its numbers drop from 345
    // to 15. Row 0 only keeps the row number equal to the key's index.
    const int ranges[7][4] = {{0, 0, 0, 0},         {315, 345, 15, 45},   {15, 45, 75, 105}, {75, 105, 135, 165},
                              {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};
    // Starts at 1 because row 0 has no keys. The column comes first in the key and the row second:
    // k = 2 and i = 1 give hr2_1 with the value 15.
    for (int i = 1; i < 7; ++i)
        for (int k = 0; k < 4; ++k)
            p.insert(QStringLiteral("hr%1_%2").arg(k).arg(i), ranges[i][k]);
    return p;
}

} // namespace

class TstToneWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void curveAmount_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<int>("at128");
        QTest::newRow("absent") << QVariant() << 192;
        QTest::newRow("100") << QVariant(100) << 192;
        // Half the amount moves the value half way to the curve's result: 128 + (192 - 128) / 2 =
        // 160.
        QTest::newRow("50") << QVariant(50) << 160;
        QTest::newRow("0") << QVariant(0) << 128;
    }
    void curveAmount()
    {
        QFETCH(QVariant, amount);
        QFETCH(int, at128);
        Curve curve;
        curve.channel(0)->points = {{0, 0}, {128, 192}, {255, 255}};
        QVariantMap parameters{{"curve", QVariant::fromValue(curve)}};
        // An invalid variant marks the row without the key, so that row tests the worker's
        // default, which must act like 100.
        if (amount.isValid())
            parameters.insert("amount", amount);
        QCOMPARE(throughWorker("FilterCurveWorker", 128, parameters), qRgb(at128, at128, at128));
    }

    void levelInputHigh()
    {
        Level level;
        level.channel(0)->setInputHigh(200);
        const QVariantMap parameters{{"level", QVariant::fromValue(level)}};
        // The new upper input of 200 becomes full white, and 250, which lies above it, must stay
        // at 255 and not wrap.
        QCOMPARE(throughWorker("FilterLevelWorker", 200, parameters), qRgb(255, 255, 255));
        QCOMPARE(throughWorker("FilterLevelWorker", 250, parameters), qRgb(255, 255, 255));
    }

    // Counts into the histogram behind the pointer, starting from empty, and gives
    // the image back untouched; without a histogram it only gives the image back.
    void histogramCounts()
    {
        const std::unique_ptr<FilterWorker> worker = made("FilterHistogramWorker");
        QVERIFY(worker);
        QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, qRgb(10, 20, 30));
        image.setPixel(1, 0, qRgb(10, 10, 40));
        Histogram histogram;
        histogram.bins(0)[200] = 7; // left from an earlier count
        // The variant carries a bare pointer to the local histogram, which therefore has to
        // outlive the run.
        const QImage out =
            runWorker(*worker, image, {{"histogram", QVariant::fromValue<void *>(&histogram)}}, 2);
        // Equal cache keys mean the very same image data, which is stricter than equal pixels: a
        // detached copy would fail.
        QCOMPARE(out.cacheKey(), image.cacheKey());
        // Both pixels have red 10, so that bin reaches 2, while green and blue differ and fill two
        // bins with 1 each.
        QCOMPARE(histogram.bins(0)[10], 2u);
        QCOMPARE(histogram.bins(1)[10], 1u);
        QCOMPARE(histogram.bins(1)[20], 1u);
        QCOMPARE(histogram.bins(2)[30], 1u);
        QCOMPARE(histogram.bins(2)[40], 1u);
        // Two pixels make two per channel. The 7 planted in bin 200 must not be carried into
        // channel 0.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(histogram.count(c), 2u);

        // Covers both ways to have no histogram: the key left out, and the key present with a null
        // pointer.
        for (const QVariantMap &parameters : {QVariantMap{}, QVariantMap{{"histogram", QVariant::fromValue<void *>(nullptr)}}})
            QCOMPARE(runWorker(*worker, image, parameters).cacheKey(), image.cacheKey());
    }

    // The other settings stay far from neutral, so the process switch alone decides. Off and
    // absent must both hand back the input without a copy.
    void hueSaturationWithoutProcessIsTheInput()
    {
        const std::unique_ptr<FilterWorker> worker = made("FilterHueSaturationWorker");
        QVERIFY(worker);
        const QImage image = KernelHarness::randomPremultiplied(30, 20, 4);
        QVariantMap parameters = hueSaturation();
        parameters.insert("process", 0);
        QCOMPARE(runWorker(*worker, image, parameters).cacheKey(), image.cacheKey());
        parameters.remove("process");
        QCOMPARE(runWorker(*worker, image, parameters).cacheKey(), image.cacheKey());
    }

    // Bands of any height give the pixels of one band.
    void hueSaturationThreads_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 1") << QSize(1, 1);
        // 257 rows do not divide evenly by eight, so the bands cannot all have the same height.
        QTest::newRow("1001 x 257") << QSize(1001, 257);
    }
    void hueSaturationThreads()
    {
        QFETCH(QSize, size);
        const std::unique_ptr<FilterWorker> worker = made("FilterHueSaturationWorker");
        QVERIFY(worker);
        const QImage image = KernelHarness::randomPremultiplied(size.width(), size.height(), 21);
        const QImage one = runWorker(*worker, image, hueSaturation(), 1);
        const QImage eight = runWorker(*worker, image, hueSaturation(), 8);
        QCOMPARE(KernelHarness::firstDifference(one, eight), QString());
        // Without this check, two runs that changed nothing would also agree. The single pixel is
        // exempt because one random pixel may come out as it went in.
        QVERIFY(KernelHarness::firstDifference(one, image) != QString() || size.width() == 1);
    }
};

LV_TEST_CLASS(TstToneWorkers)
#include "tst_toneworkers.moc"

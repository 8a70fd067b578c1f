/*
 * Runs the denoise worker as a whole: noise reduction by each method, presets, source formats,
 * parameter bounds and alpha. Most tests pass a parameter map and a fixture picture to runDenoise
 * with a controller holder; the others call processImage themselves and attach the holder's
 * controller before and detach it after. One worker object serves several runs and methods,
 * because "type" in the map overrides the method it was constructed with. Exact image comparisons
 * therefore also show that no run leaves state behind that alters the next.
 */
#include "LvTest.h"

#include "DenoiseFixtures.h"
#include "FilterDenoiseWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <memory>

using namespace DenoiseFixtures;

namespace {

using DW = FilterDenoiseWorker;

QVariantMap denoiseMap(int type, double amount)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("amount"), amount}};
}

// One colour value serves both Cb and Cr, as the panel's single colour slider does. The softness
// values 70, 90 and 90 are those the panel sends by default.
QVariantMap waveletMap(int lum, int colour)
{
    return {{QStringLiteral("type"), 9},          {QStringLiteral("lumThreshold"), lum},
            {QStringLiteral("lumSoftness"), 70},  {QStringLiteral("CbThreshold"), colour},
            {QStringLiteral("CrThreshold"), colour}, {QStringLiteral("CbSoftness"), 90},
            {QStringLiteral("CrSoftness"), 90}};
}

QImage translucentNoisy(int w, int h)
{
    QImage image = withGaussianNoise(cleanPicture(w, h), 25, 7);
    for (int y = 0; y < h; ++y) {
        // scanLine() detaches the image if its data is shared, so writing through this pointer
        // changes no other copy.
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A transparent band beside a half-transparent one: neighbours of
            // transparent pixels carry colour.
            const int a = x < w / 3 ? 0 : x < 2 * w / 3 ? 90 : 255;
            const QRgb p = row[x];
            // Premultiplied by hand, with the division rounding down so that no byte exceeds its
            // alpha: 200 at alpha 90 gives 18000 / 255 = 70. At alpha 0 the whole pixel becomes 0.
            // In a picture 30 wide, columns 0 .. 9 are transparent, 10 .. 19 have alpha 90 and the
            // rest are opaque.
            row[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
        }
    }
    return image;
}

} // namespace

class TstDenoiseWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every method brings a noisy picture closer to the clean one, the same on a
    // second run and whatever the number of filter threads.
    void reducesNoise_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("impulse");
        // The share of the original error that may remain: with 0.6, an rmse of 10 before must
        // fall below 6. The impulse rows are all medians, which drop outliers instead of averaging
        // them in.
        QTest::addColumn<double>("margin");
        QTest::newRow("0 non-local means") << denoiseMap(0, 20) << false << 0.6;
        QTest::newRow("1 bilateral grid") << denoiseMap(1, 40) << false << 0.7;
        QTest::newRow("2 shiftable bilateral") << denoiseMap(2, 10) << false << 0.6;
        QTest::newRow("3 plane median") << denoiseMap(3, 4) << true << 0.3;
        QTest::newRow("4 luminance median") << denoiseMap(4, 6) << true << 0.5;
        QTest::newRow("5 weighted median") << denoiseMap(5, 50) << false << 0.8;
        QTest::newRow("6 histogram median") << denoiseMap(6, 2) << true << 0.3;
        QTest::newRow("7 diamond median") << denoiseMap(7, 50) << true << 0.4;
        QTest::newRow("9 wavelet") << waveletMap(40, 40) << false << 0.8;
    }
    void reducesNoise()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, impulse);
        QFETCH(double, margin);
        const QImage clean = cleanPicture(96, 72);
        const QImage noisy = impulse ? withImpulseNoise(clean, 0.08, 3) : withGaussianNoise(clean, 18, 3);
        DW worker(DW::YCC);
        FilterWorkerControllerHolder one(1), several(4);
        const DenoiseRun a = runDenoise(several, &worker, noisy, parameters);
        QCOMPARE(a.result, 0);
        QCOMPARE(a.image.size(), clean.size());
        QCOMPARE(a.image.format(), QImage::Format_ARGB32_Premultiplied);
        const double before = rmse(noisy, clean), after = rmse(a.image, clean);
        QVERIFY2(after < margin * before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // The same worker object runs again, so buffers or tables kept from the first run must not
        // change a single byte.
        QCOMPARE(runDenoise(several, &worker, noisy, parameters).image, a.image);
        QCOMPARE(runDenoise(one, &worker, noisy, parameters).image, a.image);
    }

    void outsideTypesCopy_data()
    {
        QTest::addColumn<int>("type");
        // 10 and -1 lie just outside the types 0 .. 9. The worker itself copies the picture for
        // them, whereas the bounds of the action would pull such a type to the nearest end before
        // it got here.
        QTest::newRow("10") << 10;
        QTest::newRow("-1") << -1;
    }
    void outsideTypesCopy()
    {
        QFETCH(int, type);
        const QImage noisy = withGaussianNoise(cleanPicture(20, 10), 20, 1);
        DW worker(DW::YCC);
        FilterWorkerControllerHolder holder(2);
        worker.setController(holder.controller());
        const QImage out = worker.processImage(noisy, denoiseMap(type, 50), 0, 100);
        worker.setController(nullptr);
        QCOMPARE(out, noisy);
        // Equal pixels at another address: the result is a copy of its own, not the source's
        // shared data. Both images are const, so asking for the address detaches neither.
        QVERIFY(out.constBits() != noisy.constBits());
    }

    void diamondMethodsAgree()
    {
        const QImage noisy = withImpulseNoise(cleanPicture(40, 30), 0.1, 5);
        DW worker(DW::BilateralCV);
        FilterWorkerControllerHolder holder(3);
        for (double amount : {1.0, 50.0, 100.0}) {
            const QImage a = runDenoise(holder, &worker, noisy, denoiseMap(7, amount)).image;
            // Two null images compare equal, so without this check two failed runs would pass as
            // agreement.
            QVERIFY(!a.isNull());
            QCOMPARE(runDenoise(holder, &worker, noisy, denoiseMap(8, amount)).image, a);
        }
    }

    void presets_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("selected");
        // In this row and in those below, the selected value is the third level: 3 here and 40 for
        // the other types.
        QTest::newRow("6") << 6 << QList<int>{1, 2, 3, 5, 7, 8, 20} << 3;
        for (int type : {0, 1, 5, 8, 9})
            QTest::newRow(qPrintable(QString::number(type)))
                << type << QList<int>{10, 25, 40, 55, 70, 85, 100} << 40;
    }
    void presets()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, values);
        QFETCH(int, selected);
        // The type goes in as the constructor's argument and decides which list of levels the
        // preset offers.
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterDenoiseWorker"), type));
        QVERIFY(worker);
        FilterWorkerPreset *preset = worker->preset();
        QVERIFY(preset);
        QCOMPARE(preset->count(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(preset->levelValue(i), values.at(i));
            QCOMPARE(preset->levelName(i, false), QString::number(i + 1));
        }
        QCOMPARE(preset->value(), selected);
        const QVariantMap p = worker->presetActionProperty().parameters();
        QCOMPARE(p.value("radius").toInt(), selected);
        QCOMPARE(p.value("amount").toInt(), selected);
        // The preset names no type, so the worker falls back to the method it was constructed
        // with, the rule that constructedMethodWithoutType checks.
        QVERIFY(!p.contains("type"));
    }

    // A premultiplied source is used as it is; another format is converted first.
    void sourceFormats()
    {
        const QImage premultiplied = translucentNoisy(30, 20);
        const QImage straight = premultiplied.convertToFormat(QImage::Format_ARGB32);
        DW worker(DW::YCC);
        // The same address means that no conversion or copy took place.
        QVERIFY(worker.prepareSourceImage(premultiplied).constBits() == premultiplied.constBits());
        FilterWorkerControllerHolder holder(2);
        worker.setController(holder.controller());
        // The expected source comes from the straight image and not from the first one, because
        // going from premultiplied to straight and back can round colours differently at low
        // alpha. Both runs then start from the same bytes.
        const QImage converted = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage a = worker.processImage(converted, denoiseMap(6, 2), 0, 100);
        const QImage b = worker.processImage(straight, denoiseMap(6, 2), 0, 100);
        worker.setController(nullptr);
        QVERIFY(!a.isNull());
        QCOMPARE(b.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(b, a);
    }

    // Without "type" the constructed method runs, not non-local means.
    void constructedMethodWithoutType()
    {
        const QImage noisy = withImpulseNoise(cleanPicture(40, 30), 0.1, 9);
        DW median(DW::MedianHistogram);
        FilterWorkerControllerHolder holder(2);
        const QImage untyped = runDenoise(holder, &median, noisy, {{QStringLiteral("amount"), 2}}).image;
        QCOMPARE(untyped, runDenoise(holder, &median, noisy, denoiseMap(6, 2)).image);
        // A missing "type" read as a plain integer would be 0, which is non-local means. This
        // comparison catches that, as the two methods give different pictures here.
        QVERIFY(untyped != runDenoise(holder, &median, noisy, denoiseMap(0, 2)).image);
    }

    // The strength is held to 0 .. 2000 by the action's bounds and in the worker
    // itself; the median windows to their kernels' limits.
    void bounds()
    {
        DW worker(DW::YCC);
        const QVariantMap bounded = worker.parameterSpec().bounded(
            {{QStringLiteral("amount"), 5000.0}, {QStringLiteral("type"), 12}, {QStringLiteral("lumThreshold"), -4}});
        // Each value moves to the nearest end of its range: 5000 to 2000, type 12 to 9 and a
        // threshold of -4 to 0.
        QCOMPARE(bounded.value("amount").toDouble(), 2000.0);
        QCOMPARE(bounded.value("type").toInt(), 9);
        QCOMPARE(bounded.value("lumThreshold").toDouble(), 0.0);
        // The window limits differ by method: at amount 2000 the plane median stops at radius 50
        // and the bilateral at 127.
        QCOMPARE(DW::medianRadius(2000), 50);
        QCOMPARE(DW::medianRadius(1), 1);
        QCOMPARE(DW::bilateralRadius(2000), 127.f);
        const QImage noisy = withGaussianNoise(cleanPicture(24, 16), 15, 2);
        FilterWorkerControllerHolder holder(2);
        worker.setController(holder.controller());
        // A negative strength runs as 0 (the grid's depth stays positive).
        const QImage negative = worker.processImage(noisy, denoiseMap(1, -300), 0, 100);
        // Checked first, since a pair of failed runs would give two null images and satisfy the
        // comparison below.
        QVERIFY(!negative.isNull());
        QCOMPARE(negative, worker.processImage(noisy, denoiseMap(1, 0), 0, 100));
        // Past the largest window the square median is that of radius 127.
        QCOMPARE(worker.processImage(noisy, denoiseMap(6, 1250), 0, 100),
                 worker.processImage(noisy, denoiseMap(6, 127), 0, 100));
        worker.setController(nullptr);
    }

    // Methods that take neighbours' colours keep each colour byte within its
    // pixel's alpha, and keep the source alpha.
    void colourWithinAlpha_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("1") << denoiseMap(1, 60);
        QTest::newRow("3") << denoiseMap(3, 6);
        QTest::newRow("5") << denoiseMap(5, 80);
        QTest::newRow("0") << denoiseMap(0, 30);
        QTest::newRow("9") << waveletMap(80, 80);
    }
    void colourWithinAlpha()
    {
        QFETCH(QVariantMap, parameters);
        // At width 36 each alpha band is 12 columns wide, so windows at the band edges mix pixels
        // of alpha 0, 90 and 255. That is where a neighbour's colour could exceed the pixel's own
        // alpha.
        const QImage source = translucentNoisy(36, 24);
        DW worker(DW::YCC);
        FilterWorkerControllerHolder holder(3);
        const QImage out = runDenoise(holder, &worker, source, parameters).image;
        QVERIFY(!out.isNull());
        // The namespace has to be written out: inside this slot the plain name finds the slot
        // itself, which hides the fixture function.
        QVERIFY(DenoiseFixtures::colourWithinAlpha(out));
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(qAlpha(out.pixel(x, y)), qAlpha(source.pixel(x, y)));
    }
};

LV_TEST_CLASS(TstDenoiseWorker)
#include "tst_denoiseworker.moc"

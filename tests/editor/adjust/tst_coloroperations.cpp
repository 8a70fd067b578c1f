/*
 * Runs the colour worker and the table worker on small synthetic images and checks single pixels,
 * whole images or the recorded kernel runs. Most tests build a fresh worker and image, call one
 * operation with a progress start and end, and compare the result with numbers worked out by hand.
 * Where pass order or progress shares matter, a recorder created before the call lists the kernels
 * that ran. Whole-image comparisons use a helper whose empty answer means equal, and whose text
 * otherwise becomes the failure message.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "ColorFixtures.h"
#include "CoResource.h"
#include "FilterColorWorker.h"
#include "Lut.h"

#include <QTemporaryDir>
#include <cmath>

using namespace ColorFixtures;

namespace {

// An opaque pixel's colour channels.
struct Rgb
{
    int r, g, b;
};

// Alpha is dropped here, so tests that care about opacity compare it separately.
Rgb rgbOf(QRgb p)
{
    return {qRed(p), qGreen(p), qBlue(p)};
}

// The default tolerance of one level absorbs rounding: an expected 100.55 accepts both 100 and
// 101.
bool near(int a, double b, double tolerance = 1.0)
{
    // The subtraction is done in double, so the fraction of the expected value counts in the
    // comparison.
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row. A failed QVERIFY or QCOMPARE returns from the slot at
// once, so any cleanup must come before the checks.
class TstColorOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void negativeTwiceRestoresAnOpaqueImage()
    {
        FilterColorWorker worker;
        Host host(worker);
        QImage image = KernelHarness::randomPremultiplied(37, 11, 5);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = pixelAt(image, x, y);
                // Alpha is forced to 255 because the test promises a round trip for opaque pixels
                // only; the colour values stay valid, since none can exceed the new alpha.
                KernelHarness::setAt(image, x, y, qRgba(qRed(p), qGreen(p), qBlue(p), 255));
            }
        }
        const QImage once = worker.negative(image, 0, 100);
        // A negative that did nothing would also pass the round trip below, so one pixel is first
        // compared with its true inverse.
        QCOMPARE(pixelAt(once, 3, 4), qRgba(255 - qRed(pixelAt(image, 3, 4)), 255 - qGreen(pixelAt(image, 3, 4)),
                                            255 - qBlue(pixelAt(image, 3, 4)), 255));
        const QImage twice = worker.negative(once, 0, 100);
        QVERIFY2(KernelHarness::firstDifference(twice, image).isEmpty(),
                 qPrintable(KernelHarness::firstDifference(twice, image)));
    }

    // Greys of one pixel (200, 50, 100) by each operation's formula.
    void greyFamilyFollowsItsWeights_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("expected");
        // Comes to 59.8 + 29.35 + 11.4 = 100.55, while the saturation weights give 85.55 for the
        // same pixel. The two results are far enough apart that swapped weights fail the one-level
        // tolerance.
        const double luma = 0.299 * 200 + 0.587 * 50 + 0.114 * 100;
        QTest::newRow("saturation -100 by 0.213, 0.715, 0.072") << "saturation" << 0.213 * 200 + 0.715 * 50 + 0.072 * 100;
        QTest::newRow("black and white 0 is the plain grey") << "bw0" << luma;
        // Equal to 128 + 1.8 * (grey - 128), a contrast gain around the middle level: 100.55
        // becomes 78.59.
        QTest::newRow("black and white 80: 1.8 grey - 102.4") << "bw80" << 1.8 * luma - 102.4;
    }
    void greyFamilyFollowsItsWeights()
    {
        QFETCH(QString, operation);
        QFETCH(double, expected);
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = filled(4, 3, qRgba(200, 50, 100, 255));
        // Any operation name other than the first two falls through to black and white 80, so a
        // new row needs its own branch here.
        const QImage out = operation == "saturation" ? worker.saturation(image, -100, 0, 100)
                           : operation == "bw0"      ? worker.blackAndWhite(image, 0, 0, 100)
                                                     : worker.blackAndWhite(image, 80, 0, 100);
        const Rgb c = rgbOf(pixelAt(out, 2, 1));
        QVERIFY2(near(c.r, expected) && near(c.g, expected) && near(c.b, expected),
                 qPrintable(QStringLiteral("%1 %2 %3 for %4").arg(c.r).arg(c.g).arg(c.b).arg(expected)));
        QCOMPARE(qAlpha(pixelAt(out, 0, 0)), 255);
    }

    // Sepia lifts red and lowers blue of a grey; the bandicoot curve tones it
    // differently from the plain grey of its first pass.
    void tonedGreys()
    {
        // The resource path is a static setting that outlives this test, so the old value is kept
        // to be put back.
        const QString saved = CoResource::resourcePath();
        CoResource::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources"));
        FilterColorWorker worker;
        Host host(worker);
        // Going through RGB32 discards alpha, which makes every pixel opaque before the toning.
        const QImage image = KernelHarness::randomPremultiplied(16, 16, 9).convertToFormat(QImage::Format_RGB32)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage plain = worker.blackAndWhite(image, 0, 0, 100);
        const QImage bandicoot = worker.bandicoot(image, 0, 100);
        const QImage sepia = worker.sepia(filled(2, 2, qRgba(128, 128, 128, 255)), 0, 100);
        // Restored before the first check, because a failing check leaves the function and later
        // tests would inherit the changed path.
        CoResource::setResourcePath(saved);
        QVERIFY(!KernelHarness::firstDifference(bandicoot, plain).isEmpty());
        // A grey stays no grey: the red and blue curves differ.
        int toned = 0;
        for (QRgb p : KernelHarness::pixelsOf(bandicoot))
            toned += qRed(p) != qBlue(p) ? 1 : 0;
        // The image has 256 pixels; asking for more than 100 leaves room for levels where the red
        // and blue curves happen to meet.
        QVERIFY(toned > 100);
        const Rgb s = rgbOf(pixelAt(sepia, 1, 1));
        QVERIFY2(s.r > s.g && s.g > s.b, qPrintable(QStringLiteral("%1 %2 %3").arg(s.r).arg(s.g).arg(s.b)));
    }

    // Auto contrast stretches red, green and blue with one table over all samples.
    void autoContrast_data()
    {
        QTest::addColumn<float>("threshold");
        QTest::addColumn<bool>("oneColour");
        QTest::addColumn<QList<int>>("expected"); // the results of levels 50, 100, 150
        // The list is not used for this row: all three pixels hold 100, and the test compares each
        // result with its own input.
        QTest::newRow("one colour comes back unchanged") << 0.0f << true << QList<int>{50, 100, 150};
        // Level 100 lies half way between 50 and 150, so it maps to 127.5 and is rounded up to
        // 128.
        QTest::newRow("threshold 0 stretches 50..150") << 0.0f << false << QList<int>{0, 128, 255};
        QTest::newRow("negative threshold keeps the copy") << -50.0f << false << QList<int>{50, 100, 150};
        QTest::newRow("NaN clips nothing") << std::nanf("") << false << QList<int>{0, 128, 255};
        // 4 of the 9 samples clipped at each end: low and high fall on level 100,
        // so the range is 255 from 0.
        QTest::newRow("everything clipped") << 40.0f << false << QList<int>{50, 100, 150};
    }
    void autoContrast()
    {
        QFETCH(float, threshold);
        QFETCH(bool, oneColour);
        QFETCH(QList<int>, expected);
        FilterColorWorker worker;
        Host host(worker);
        QImage image(3, 1, QImage::Format_ARGB32_Premultiplied);
        const int levels[] = {50, 100, 150};
        for (int x = 0; x < 3; ++x) {
            const int v = oneColour ? 100 : levels[x];
            KernelHarness::setAt(image, x, 0, qRgba(v, v, v, 255));
        }
        const QImage out = worker.autoContrast(image, threshold, 0, 100);
        for (int x = 0; x < 3; ++x) {
            const int in = qRed(pixelAt(image, x, 0));
            const int want = oneColour ? in : expected[x];
            QCOMPARE(rgbOf(pixelAt(out, x, 0)).r, want);
            QCOMPARE(rgbOf(pixelAt(out, x, 0)).b, want);
            QCOMPARE(qAlpha(pixelAt(out, x, 0)), 255);
        }
        // The source is not written.
        QCOMPARE(qRed(pixelAt(image, 0, 0)), oneColour ? 100 : 50);
    }

    // Auto level: 100 pixels of levels 0 .. 99 in every channel.
    void autoLevel_data()
    {
        QTest::addColumn<float>("threshold");
        QTest::addColumn<int>("low");  // the level mapped to 0
        QTest::addColumn<int>("high"); // the level mapped to 254
        // Each level occurs once among the 100 pixels, so 30 percent is 30 levels at each end:
        // 0..29 and 70..99 are clipped, leaving 30 as the lowest and 69 as the highest level kept.
        QTest::newRow("threshold 50 is clamped to 30") << 50.0f << 30 << 69;
        QTest::newRow("threshold 30") << 30.0f << 30 << 69;
        QTest::newRow("threshold 10") << 10.0f << 10 << 89;
        QTest::newRow("negative is 0") << -5.0f << 0 << 99;
        QTest::newRow("NaN is 0") << std::nanf("") << 0 << 99;
    }
    void autoLevel()
    {
        QFETCH(float, threshold);
        QFETCH(int, low);
        QFETCH(int, high);
        FilterColorWorker worker;
        Host host(worker);
        QImage image(100, 1, QImage::Format_ARGB32_Premultiplied);
        // Pixel x holds level x, so a position in the result can be read as the input level it
        // came from.
        for (int x = 0; x < 100; ++x)
            KernelHarness::setAt(image, x, 0, qRgba(x, x, x, 255));
        const QImage out = worker.autoLevel(image, threshold, 0, 100);
        // The checks take a different channel in turn, which covers all three because the input is
        // grey.
        QCOMPARE(qRed(pixelAt(out, low, 0)), 0);
        QCOMPARE(qGreen(pixelAt(out, high, 0)), 254);
        // With high at 99 there is no level above it, and reading one further would leave the
        // image; the check on low guards the left edge the same way.
        if (high < 99)
            QCOMPARE(qBlue(pixelAt(out, high + 1, 0)), 255);
        if (low > 0)
            QCOMPARE(qRed(pixelAt(out, low - 1, 0)), 0);
    }

    // Every channel on one level: the identity, the source itself, and progress
    // stops half way.
    void autoLevelIdentityReturnsTheSource()
    {
        FilterColorWorker worker;
        Host host(worker);
        KernelRecorder recorder(colourKernels());
        FilterWorkerController controller(2);
        worker.setController(&controller);
        const QImage image = filled(5, 5, qRgba(40, 90, 200, 255));
        const QImage out = worker.autoLevel(image, 0.1f, 10, 50);
        // Equal cache keys mean both images share the same data, which is stricter than equal
        // pixels: a copy would fail.
        QCOMPARE(out.cacheKey(), image.cacheKey());
        // The histogram gets the first half of the 10 to 50 range, 10 + 40 / 2 = 30. It is the
        // sole entry, so no recorded pass applied a table afterwards.
        QCOMPARE(recorder.ranges(), QStringList{"Histogram 10-30"});
    }

    // Progress of the passes: inverted grey, blur, the dark-side table, overlays.
    void contrastMaskingPasses_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<bool>("darkSideOnly");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QList<int>>("alphas");
        // The range is split evenly over the passes in whole numbers, and the last takes the
        // remainder: three passes end at 33, 66 and 100.
        QTest::newRow("100") << 100 << false
                             << QStringList{"ColorMatrix 0-33", "Blur 33-66", "Blend 66-100"} << QList<int>{100};
        // Opacity above 100 is spread over several overlays, full ones first and then the rest:
        // 150 gives 100 and 50. With the extra table pass that makes five passes of 20 each.
        QTest::newRow("150 dark side only")
            << 150 << true
            << QStringList{"ColorMatrix 0-20", "Blur 20-40", "Lut 40-60", "Blend 60-80", "Blend 80-100"}
            << QList<int>{100, 50};
        QTest::newRow("250") << 250 << false
                             << QStringList{"ColorMatrix 0-20", "Blur 20-40", "Blend 40-60", "Blend 60-80",
                                            "Blend 80-100"}
                             << QList<int>{100, 100, 50};
        // Twelve passes get 100 / 12 = 8 each in whole numbers. The overlays therefore start at
        // 16, and the tenth runs from 88 to 100 to absorb the remainder.
        QStringList tenOverlays{"ColorMatrix 0-8", "Blur 8-16"};
        for (int i = 0; i < 10; ++i)
            tenOverlays << QStringLiteral("Blend %1-%2").arg(16 + 8 * i).arg(i == 9 ? 100 : 24 + 8 * i);
        QTest::newRow("opacity beyond 1000 is ten overlays") << 5000 << false << tenOverlays << QVector<int>(10, 100).toList();
    }
    void contrastMaskingPasses()
    {
        QFETCH(int, opacity);
        QFETCH(bool, darkSideOnly);
        QFETCH(QStringList, ranges);
        QFETCH(QList<int>, alphas);
        // The recorder has to exist before the worker runs, since the ranges and alphas are read
        // from it afterwards.
        KernelRecorder recorder(colourKernels());
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(12, 9, 2);
        const QImage out = worker.contrastMasking(image, 3.0, opacity, darkSideOnly);
        QCOMPARE(out.size(), image.size());
        QCOMPARE(recorder.ranges(), ranges);
        QList<int> seen;
        for (const KernelRun &r : recorder.runs()) {
            if (r.kernel == "Blend") {
                // Values are collected in run order, so the comparison below also fixes that the
                // partial overlay comes last.
                seen << r.band.value("alpha").toInt();
                QCOMPARE(r.band.value("blendMode").toString(), QStringLiteral("overlay"));
            }
        }
        QCOMPARE(seen, alphas);
    }

    void contrastMaskingWithoutOpacityIsACopy()
    {
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(8, 8, 4);
        for (int opacity : {0, -20}) {
            const QImage out = worker.contrastMasking(image, 2.0, opacity, false);
            QVERIFY(KernelHarness::firstDifference(out, image).isEmpty());
        }
    }

    // Curve files from outside: anything but a regular curve file of at most
    // 64 KiB leaves the image unchanged.
    void curveFiles()
    {
        // Owns the directory and deletes it when destroyed, so it must live as long as the paths
        // are in use.
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = greyRamp();
        // One valid curve: composite 0 -> 255, 255 -> 0 (an inverse).
        QByteArray acv;
        // Appends a 16-bit value with the high byte first: 255 becomes the bytes 0 and 255.
        auto put = [&acv](int v) {
            acv.append(char(v >> 8));
            acv.append(char(v & 255));
        };
        put(4);
        put(4);
        for (int c = 0; c < 4; ++c) {
            put(2);
            const bool inverse = c == 0;
            // Points are written output first, then input. The first curve gets 255 at 0 and 0 at
            // 255, the inverse; the other three get 0 at 0 and 255 at 255, the identity.
            put(inverse ? 255 : 0), put(0), put(inverse ? 0 : 255), put(255);
        }
        QVERIFY(LvTest::writeFile(dir + "/inverse.acv", acv));
        QByteArray big = acv;
        // The valid curve stays at the front and the padding alone exceeds the limit, so only the
        // size can be the reason for rejection.
        big.append(QByteArray(FilterColorWorker::kMaxCurveFileBytes, '\0'));
        QVERIFY(LvTest::writeFile(dir + "/big.acv", big));
        QVERIFY(QDir(dir).mkdir("folder.acv"));
        const QImage inverted = worker.curve(image, dir + "/inverse.acv", 0, 100);
        // Proves that a valid file does take effect; without it, the unchanged images below could
        // come from a worker that never loads curves.
        QVERIFY(qRed(pixelAt(inverted, 0, 0)) > 200);
        for (const QString &path : {dir + "/missing.acv", dir + "/big.acv", dir + "/folder.acv", QString()}) {
            const QImage out = worker.curve(image, path, 0, 100);
            QVERIFY2(KernelHarness::firstDifference(out, image).isEmpty(), qPrintable(path));
        }
    }

    void lutWorker()
    {
        FilterLutWorker worker;
        Host host(worker);
        const QImage image = greyRamp();
        Lut negative;
        negative.setNegative();
        const QImage applied = worker.processImage(image, {{"lutRgb", QVariant::fromValue(negative)}}, 0, 100);
        // The ramp holds level 10 at x = 10, so its negative is 255 - 10 = 245.
        QCOMPARE(pixelAt(applied, 10, 0), qRgba(245, 245, 245, 255));
        // An invalid variant, a text and a number hold no Lut; each must leave the pixels as they
        // were.
        for (const QVariant &v : {QVariant(), QVariant(QStringLiteral("text")), QVariant(42)}) {
            const QImage out = worker.processImage(image, {{"lutRgb", v}}, 0, 100);
            QVERIFY(KernelHarness::firstDifference(out, image).isEmpty());
        }
    }
};

LV_TEST_CLASS(TstColorOperations)
#include "tst_coloroperations.moc"

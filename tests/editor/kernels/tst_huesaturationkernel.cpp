/*
 * Runs the hue and saturation kernel on single pixels with known results and on random images with
 * properties that must hold, and checks the engine's saturation gains and hue range weights
 * directly. Settings travel as a flat map: the number at the end of a key names its slot, slot 0
 * being the master, and "channel" says how many slots count. runKernel passes such a map to the
 * kernel in row bands. The hue shifts of the slots that hold a pixel's hue add up.
 */
#include "LvTest.h"

#include "FilterHueSaturationEngine.h"
#include "KernelHarness.h"

using namespace KernelHarness;

namespace {

// Channel 0 (the master) with the given values, at opacity 100 unless set.
QVariantMap master(int hue, int saturation, int lightness, int opacity = 100)
{
    // "channel" is a count, so 1 means slot 0 alone. A test that adds slots has to raise it as
    // well, to 2 for hue1 and to 3 for hue1 and hue2.
    return {{"channel", 1}, {"hue0", hue}, {"saturation0", saturation}, {"lightness0", lightness},
            {"opacity", opacity}};
}

QImage runKernel(const QImage &src, const QVariantMap &band, int threads = 3)
{
    FilterWorkerController controller(threads);
    return run(controller, QStringLiteral("HueSaturation"), FilterParamSpec::Bands::Rows, src, band,
               QImage(src.size(), QImage::Format_ARGB32_Premultiplied));
}

QImage onePixelHsl(QRgb p)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // In this format setPixel stores the value as given, so p must already be premultiplied; an
    // opaque colour is the same either way.
    image.setPixel(0, 0, p);
    return image;
}

} // namespace

class TstHueSaturationKernel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opaque (200, 100, 50): its HSV hue is 20, saturation 191, value 200, and its
    // HSL lightness 125.
    void opaquePixel_data()
    {
        QTest::addColumn<QVariantMap>("band");
        QTest::addColumn<QRgb>("expected");
        const QRgb source = qRgb(200, 100, 50);
        QTest::newRow("master saturation -100") << master(0, -100, 0) << qRgb(125, 125, 125);
        QTest::newRow("master lightness +100") << master(0, 0, 100) << qRgb(255, 255, 255);
        QTest::newRow("master lightness -100") << master(0, 0, -100) << qRgb(0, 0, 0);
        QTest::newRow("opacity 0") << master(90, 60, -40, 0) << source;
        // A missing opacity counts as 0, not as 100, so the hue of 90 leaves no trace.
        QTest::newRow("opacity absent") << QVariantMap{{"channel", 1}, {"hue0", 90}} << source;
        // Every slot there is, all at 0: nothing applies.
        QVariantMap zeros{{"channel", 7}, {"opacity", 100}};
        for (int i = 0; i < 7; ++i) {
            zeros.insert(QStringLiteral("hue%1").arg(i), 0);
            zeros.insert(QStringLiteral("saturation%1").arg(i), 0);
            zeros.insert(QStringLiteral("lightness%1").arg(i), 0);
        }
        QTest::newRow("channel 7, all 0") << zeros << source;
        // Hue 180 turns to hue 200 (HSV 200, 191, 200).
        QTest::newRow("master hue 180") << master(180, 0, 0) << qRgb(50, 150, 200);
        // 180 on the master and 180 on the reds range, which holds hue 20 fully: a
        // whole turn.
        QVariantMap turn = master(180, 0, 0);
        turn.insert("channel", 2);
        turn.insert("hue1", 180);
        // The weight rises from 315 to 345 and falls from 25 to 45. The third corner is moved from
        // 15 to 25 because hue 20 would otherwise lie on the falling side, with a weight of (45 -
        // 20) / 30 = 0.83, and the two shifts would stop short of 360.
        for (int k = 0; k < 4; ++k)
            turn.insert(QStringLiteral("hr%1_1").arg(k), QList<int>{315, 345, 15, 45}[k] + (k == 2 ? 10 : 0));
        QTest::newRow("master and reds 180") << turn << source;
        // -180 three times (master, and two ranges that hold hue 20 fully) adds up
        // to -540, half a turn past the first: the complementary hue, not a grey.
        QVariantMap back = master(-180, 0, 0);
        back.insert("channel", 3);
        for (int i : {1, 2}) {
            back.insert(QStringLiteral("hue%1").arg(i), -180);
            const int range[4] = {300, 310, 50, 60};
            for (int k = 0; k < 4; ++k)
                back.insert(QStringLiteral("hr%1_%2").arg(k).arg(i), range[k]);
        }
        QTest::newRow("three times -180") << back << qRgb(50, 150, 200);
        // Half way to the grey, each step truncated toward 0: 200 - 37, 100 + 12, 50 + 37.
        QTest::newRow("master saturation -100 at 50") << master(0, -100, 0, 50) << qRgb(163, 112, 87);
    }
    void opaquePixel()
    {
        QFETCH(QVariantMap, band);
        QFETCH(QRgb, expected);
        const QImage out = runKernel(onePixelHsl(qRgb(200, 100, 50)), band);
        // Compared as hexadecimal text so that a failure shows alpha, red, green and blue as pairs
        // of digits.
        QCOMPARE(QString::number(at(out, 0, 0), 16), QString::number(expected, 16));
    }

    void gainTable()
    {
        const float *gain = FilterHueSaturationEngine::get_saturation_buff();
        QCOMPARE(gain[0], 1.0f);
        QCOMPARE(gain[51], 2.0f);
        QCOMPARE(gain[52], 2.0577f);
        QCOMPARE(gain[53], 2.0577f);
        QCOMPARE(gain[100], 128.0f);
        // Neighbours may be equal, as 52 and 53 are, but a higher saturation setting must not give
        // a smaller gain.
        for (int i = 1; i <= 100; ++i)
            QVERIFY(gain[i] >= gain[i - 1]);
    }

    void redsRangeWeights_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<float>("weight");
        // Both slopes are 30 degrees wide: (330 - 315) / 30 and (45 - 30) / 30 each give 0.5. The
        // full part runs from 345 through 0 to 15, so the weight has to cope with a range whose
        // corners wrap round.
        QTest::newRow("330") << 330 << 0.5f;
        QTest::newRow("30") << 30 << 0.5f;
        QTest::newRow("350") << 350 << 1.0f;
        QTest::newRow("0") << 0 << 1.0f;
        QTest::newRow("15") << 15 << 1.0f;
        QTest::newRow("315") << 315 << 0.0f;
        QTest::newRow("90") << 90 << 0.0f;
    }
    void redsRangeWeights()
    {
        QFETCH(int, hue);
        QFETCH(float, weight);
        QCOMPARE(FilterHueSaturationEngine::rangeWeight(hue, 315, 345, 15, 45), weight);
    }

    // Premultiplied pixels of alpha 128 stay premultiplied whatever brightens them.
    void premultipliedStaysBelowAlpha()
    {
        QImage src = randomPremultiplied(64, 16, 3);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(src, x, y);
                // Halving brings each colour to 127 at most, so the source is validly
                // premultiplied for alpha 128 before the kernel runs.
                setAt(src, x, y, qRgba(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2, 128));
            }
        }
        for (const QVariantMap &band : {master(0, 0, 100), master(40, 100, 30), master(0, 100, 0, 60)}) {
            const QImage out = runKernel(src, band);
            for (const QRgb p : pixelsOf(out)) {
                QCOMPARE(qAlpha(p), 128);
                QVERIFY2(qRed(p) <= 128 && qGreen(p) <= 128 && qBlue(p) <= 128, qPrintable(QString::number(p, 16)));
            }
        }
    }

    // A map from a damaged file is read as the nearest one the kernel can hold.
    void outOfRangeMapsAreBounded()
    {
        const QImage src = randomPremultiplied(40, 30, 9);
        QVariantMap hostile{{"channel", 12}, {"saturation0", 500}, {"hue0", 400}, {"lightness3", -300},
                            {"hr0_3", 720}, {"opacity", 250}};
        // Values past a limit stop at it and do not wrap: hue 400 becomes 180, not 40, and the
        // range corner 720 becomes 359, not 0.
        QVariantMap bounded{{"channel", 10}, {"saturation0", 100}, {"hue0", 180}, {"lightness3", -100},
                            {"hr0_3", 359}, {"opacity", 100}};
        QCOMPARE(firstDifference(runKernel(src, hostile), runKernel(src, bounded)), QString());
        // The bounded map must change the image, or the comparison above would also pass with two
        // untouched copies.
        QVERIFY(firstDifference(runKernel(src, bounded), src) != QString());
    }
};

LV_TEST_CLASS(TstHueSaturationKernel)
#include "tst_huesaturationkernel.moc"

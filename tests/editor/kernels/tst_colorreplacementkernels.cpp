#include "LvTest.h"

#include "KernelFixtures.h"
#include "ColorUtil.h"
#include "KernelShortcuts.h"
#include "kernelColorReplacement.h"

#include <QScopeGuard>
#include <cmath>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// The pixel moved toward target by opacity percent, channel by channel.
QRgb movedToward(QRgb p, QRgb target, int opacity)
{
    auto ch = [opacity](int a, int b) { return a + (b - a) * opacity / 100; };
    return qRgba(ch(qRed(p), qRed(target)), ch(qGreen(p), qGreen(target)), ch(qBlue(p), qBlue(target)), qAlpha(p));
}

QRgb hsl(int h, int s, int l, int alpha = 255)
{
    int r, g, b;
    ColorUtil::HslToRgb(h, s, l, r, g, b);
    return qRgba(qMin(r, alpha), qMin(g, alpha), qMin(b, alpha), alpha);
}

QRgb hsv(int h, int s, int v)
{
    int r, g, b;
    ColorUtil::HsvToRgb(h, s, v, r, g, b);
    return qRgb(r, g, b);
}

// Saturation changes per hue: 0.3 for hues below 180, none above.
std::vector<double> halfTable()
{
    std::vector<double> t(360, 0.0);
    std::fill(t.begin(), t.begin() + 180, 0.3);
    return t;
}

// "ColorReplacement" on one pixel straight from its steps: the L*a*b* distance to
// the reference, the weight of the fade, the HSL adjustment with the hue turned,
// and the normal blend by the weight.
QRgb labReplacedByHand(QRgb p, const float *t, QRgb colour, int tolerance, int newHue, int saturation, int lightness)
{
    const double T = qBound(0, tolerance + 30, 180);
    const int R = ColorUtil::RgbToHsl_Hue(qRed(colour), qGreen(colour), qBlue(colour));
    float L0, a0, b0;
    ColorUtil::RgbToLab(qRed(colour), qGreen(colour), qBlue(colour), L0, a0, b0);
    const double J = std::abs(ColorUtil::colorDistanceCie1976(L0, a0, b0, t[0], t[1], t[2]));
    if (!(J < T))
        return p;
    int h, s, l;
    ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
    const double K = (T - J) / T * ((T - J) / T);
    const int l2 = lightness != 0 ? replacementLuminance(qRed(p), qGreen(p), qBlue(p), float(K * lightness / 100)) : l;
    const int s2 = qBound(0, s + int(s * K * saturation / 100), 255);
    int r, g, b;
    ColorUtil::HslToRgb((qMax(h, 0) + newHue + 360 - R) % 360, s2, l2, r, g, b);
    const int a = qAlpha(p);
    return ColorUtil::blendPixel(p, qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a), ColorUtil::BlendNormal, int(K * 100));
}

} // namespace

class TstColorReplacementKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lightnessAfterAChange_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("lightness");
        // (200, 100, 50): -1 makes a grey of the smallest channel, 1 a grey of the
        // largest; -0.5 pulls to (125, 75, 50).
        QTest::newRow("-1") << qRgb(200, 100, 50) << -1.0f << 50;
        QTest::newRow("-0.5") << qRgb(200, 100, 50) << -0.5f << 88;
        QTest::newRow("0") << qRgb(200, 100, 50) << 0.0f << 125;
        QTest::newRow("1") << qRgb(200, 100, 50) << 1.0f << 200;
        QTest::newRow("black at 1") << qRgb(0, 0, 0) << 1.0f << 0;
        QTest::newRow("grey at -1") << qRgb(90, 90, 90) << -1.0f << 90;
    }
    void lightnessAfterAChange()
    {
        QFETCH(QRgb, colour);
        QFETCH(float, x);
        QFETCH(int, lightness);
        QCOMPARE(replacementLuminance(qRed(colour), qGreen(colour), qBlue(colour), x), lightness);
    }

    // ------------------------------------------------------------ ColorEmphasis

    void emphasisChangesChosenHuesAndLeavesGreys()
    {
        const QImage src = rowOf({qRgb(100, 100, 100), qRgba(60, 60, 60, 128), qRgb(200, 100, 50)});
        const std::vector<double> table(360, 0.5);
        QImage maskSource(src.size(), QImage::Format_ARGB32_Premultiplied);
        maskSource.fill(0);
        QImage mask = clearMask(src.size());
        const QImage out = runRows("ColorEmphasis", src,
                                   {{"saturationTable", pointer(table.data())},
                                    {"saturationOut", -0.5},
                                    {"maskSourcePtr", pointer(&maskSource)},
                                    {"maskBitmapPtr", pointer(&mask)}});
        // Factor 1.5 inside, 0.5 outside, on the weights 0.213, 0.715, 0.072.
        QCOMPARE(pixelsOf(out), (QList<QRgb>{qRgb(100, 100, 100), qRgba(60, 60, 60, 128), qRgb(241, 91, 16)}));
        QCOMPARE(pixelsOf(maskSource), (QList<QRgb>{qRgb(100, 100, 100), qRgba(60, 60, 60, 128), qRgb(158, 108, 83)}));
        QCOMPARE(maskRow(mask, 0), (QList<int>{0, 0, 255}));
    }

    void emphasisOfEveryHueStillMarksTheChosenOnes()
    {
        // Hue 20 is chosen in the table, hue 201 is not; with "saturationInAll" and
        // "saturationIn" 0 both stay as they are.
        const QImage src = rowOf({qRgb(200, 100, 50), qRgb(50, 150, 200), qRgba(20, 10, 5, 40)});
        const std::vector<double> table = halfTable();
        QImage mask = clearMask(src.size());
        const QImage out = runRows("ColorEmphasis", src,
                                   {{"saturationTable", pointer(table.data())},
                                    {"saturationInAll", true},
                                    {"saturationIn", 0.0},
                                    {"maskBitmapPtr", pointer(&mask)}});
        QCOMPARE(pixelsOf(out), pixelsOf(src));
        QCOMPARE(maskRow(mask, 0), (QList<int>{255, 0, 255}));
        // Without a table nothing is written.
        const QImage start = rowOf({0u, 0u, 0u});
        QCOMPARE(pixelsOf(runRows("ColorEmphasis", src, {{"saturationOut", -1.0}}, 1, start)), pixelsOf(start));
    }

    void emphasisToGreyLimitsToAlpha()
    {
        // Factor 0: every colour becomes its weighted grey, at most the alpha.
        const QImage src = rowOf({qRgba(100, 0, 0, 100), qRgb(0, 200, 0)});
        const std::vector<double> table(360, -1.0);
        const QImage out = runRows("ColorEmphasis", src, {{"saturationTable", pointer(table.data())}});
        QCOMPARE(pixelsOf(out), (QList<QRgb>{qRgba(21, 21, 21, 100), qRgb(143, 143, 143)}));
    }

    // ------------------------------------------------------------ hue replacement

    // Reference pure red (hue 0), new hue 120, "tolerance" 0 (T = 30).
    void hueReplacementFadesToTheToleranceEdge_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<int>("maskByte");
        QTest::newRow("at the reference hue") << qRgb(255, 0, 0) << hsl(120, 255, 128) << 255;
        // Hue 15: weight (15 / 30)^2, opacity 25, toward hue 135.
        QTest::newRow("15 degrees away") << qRgb(255, 64, 0) << movedToward(qRgb(255, 64, 0), hsl(135, 255, 128), 25)
                                         << 255;
        QTest::newRow("30 degrees away") << qRgb(255, 128, 0) << qRgb(255, 128, 0) << 0;
        QTest::newRow("31 degrees away") << qRgb(255, 132, 0) << qRgb(255, 132, 0) << 0;
        QTest::newRow("grey") << qRgb(80, 80, 80) << qRgb(80, 80, 80) << 0;
        QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0) << 0;
    }
    void hueReplacementFadesToTheToleranceEdge()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        QFETCH(int, maskByte);
        const QImage src = rowOf({pixel});
        QImage mask = clearMask(src.size());
        const QImage out = runRows("HueReplacement", src,
                                   {{"color", 0xffff0000u}, {"newHue", 120}, {"maskBitmapPtr", pointer(&mask)}});
        QCOMPARE(pixelsOf(out), QList<QRgb>{expected});
        QCOMPARE(maskRow(mask, 0), QList<int>{maskByte});
    }

    void hueDistanceWrapsAcrossZero()
    {
        // Reference hue 355; hue 5 is 10 degrees away (weight (20 / 30)^2, opacity
        // 44, toward 5 + 90 - 355 + 360 = 100), hue 60 is 65 away.
        const QImage src = rowOf({qRgb(255, 21, 0), qRgb(255, 255, 0)});
        const QImage out = runRows("HueReplacement", src, {{"color", qRgb(255, 0, 25)}, {"newHue", 90}});
        QCOMPARE(pixelsOf(out), (QList<QRgb>{movedToward(qRgb(255, 21, 0), hsl(100, 255, 128), 44), qRgb(255, 255, 0)}));
        // A grey reference (no hue) changes nothing, nor does a missing colour.
        QCOMPARE(pixelsOf(runRows("HueReplacement", src, {{"color", qRgb(9, 9, 9)}, {"newHue", 90}})), pixelsOf(src));
        QCOMPARE(pixelsOf(runRows("HueReplacement", src, {{"newHue", 90}})), pixelsOf(src));
    }

    void hueReplacementChangesSaturationAndLightness()
    {
        // Full weight at the reference: saturation 255 - 50 % = 128 (limited), and
        // lightness through replacementLuminance at -0.5.
        const QImage src = rowOf({qRgb(200, 100, 50)});
        const QImage out = runRows("HueReplacement", src,
                                   {{"color", qRgb(200, 100, 50)}, {"newHue", 200}, {"saturation", -50}, {"lightness", -50}});
        int h, s, l;
        ColorUtil::RgbToHsl(200, 100, 50, h, s, l);
        QCOMPARE(h, 20);
        QCOMPARE(pixelsOf(out), QList<QRgb>{hsl(200, s - s / 2, replacementLuminance(200, 100, 50, -0.5f))});
    }

    void brightnessReplacements()
    {
        // "HueReplacementSat", reference value 200, T' = 21: a grey of the same value
        // takes the new colour fully, a pixel of HSV saturation 127 stays, one of
        // value 190 and alpha 200 gets weight (11 / 21)^2 (opacity 27) toward blue
        // limited to its alpha.
        const QImage src = rowOf({qRgb(200, 200, 200), qRgb(200, 100, 100), qRgba(190, 190, 190, 200), qRgb(255, 255, 255)});
        QImage mask = clearMask(src.size());
        QCOMPARE(pixelsOf(runRows("HueReplacementSat", src,
                                  {{"color", qRgb(200, 200, 200)}, {"newHue", 240}, {"maskBitmapPtr", pointer(&mask)}})),
                 (QList<QRgb>{qRgb(0, 0, 255), qRgb(200, 100, 100), qRgba(139, 139, 192, 200), qRgb(255, 255, 255)}));
        QCOMPARE(maskRow(mask, 0), (QList<int>{255, 0, 255, 0}));

        // "HueReplacementBlack", reference black: value 10 gets opacity 27 toward
        // HSV (0, 128, 128); value 40 is beyond T'.
        const QImage dark = rowOf({qRgb(10, 10, 10), qRgb(40, 0, 0)});
        QCOMPARE(pixelsOf(runRows("HueReplacementBlack", dark, {{"color", qRgb(0, 0, 0)}})),
                 (QList<QRgb>{movedToward(qRgb(10, 10, 10), hsv(0, 128, 128), 27), qRgb(40, 0, 0)}));
    }

    void colorReplacementByLabDistance()
    {
        const QImage src = rowOf({qRgb(200, 100, 50), qRgb(0, 0, 255), qRgb(128, 128, 128)});
        const std::vector<float> lab = labTableOf(src);
        QImage mask = clearMask(src.size());
        const QVariantMap keys{{"color", qRgb(200, 100, 50)}, {"newHue", 200}, {"maskBitmapPtr", pointer(&mask)}};
        QVariantMap withTable = keys;
        withTable.insert("labTable", pointer(lab.data()));
        int h, s, l;
        ColorUtil::RgbToHsl(200, 100, 50, h, s, l);
        // The reference itself turns by 200 - 20 + 20 degrees; blue and grey are far.
        QCOMPARE(pixelsOf(runRows("ColorReplacement", src, withTable)),
                 (QList<QRgb>{hsl(200, s, l), qRgb(0, 0, 255), qRgb(128, 128, 128)}));
        QCOMPARE(maskRow(mask, 0), (QList<int>{255, 0, 0}));
        // Without the table nothing is written.
        const QImage start = rowOf({1u, 2u, 3u});
        QCOMPARE(pixelsOf(runRows("ColorReplacement", src, keys, 1, start)), pixelsOf(start));
    }

    // Every pixel and mask byte of "ColorReplacement" as its steps give them, with
    // the eight-pixel shortcut and without: random premultiplied pixels on rows of
    // 37 (a part-group at the end) and of 5, lightness lowered, raised and kept,
    // saturation raised and lowered, a wide and a narrow tolerance.
    void colorReplacementRowsMatchByHand_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("shortcuts");
        for (bool shortcuts : {true, false}) {
            const QString lanes = shortcuts ? QString() : QStringLiteral(", portable");
            QTest::newRow(qPrintable("darker" + lanes)) << 37 << 50 << 20 << -10 << shortcuts;
            QTest::newRow(qPrintable("lighter" + lanes)) << 37 << 120 << -60 << 40 << shortcuts;
            QTest::newRow(qPrintable("lightness kept, narrow" + lanes)) << 37 << 5 << 100 << 0 << shortcuts;
            QTest::newRow(qPrintable("five wide" + lanes)) << 5 << 150 << 30 << -100 << shortcuts;
        }
    }
    void colorReplacementRowsMatchByHand()
    {
        QFETCH(int, width);
        QFETCH(int, tolerance);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        QFETCH(bool, shortcuts);
        KernelShortcuts::setAvx2(shortcuts);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        const QImage src = randomPremultiplied(width, 9, quint32(tolerance + width));
        const std::vector<float> lab = labTableOf(src);
        const QRgb colour = qUnpremultiply(at(src, width / 2, 4)) | 0xff000000u;
        const int newHue = 230;
        QImage mask = clearMask(src.size());
        const QImage out = runRows("ColorReplacement", src,
                                   {{"color", colour}, {"tolerance", tolerance}, {"newHue", newHue},
                                    {"saturation", saturation}, {"lightness", lightness},
                                    {"labTable", pointer(lab.data())}, {"maskBitmapPtr", pointer(&mask)}});
        int changed = 0;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb p = at(src, x, y);
                const QRgb expected = labReplacedByHand(p, lab.data() + (y * width + x) * 3, colour, tolerance, newHue,
                                                        saturation, lightness);
                QVERIFY2(at(out, x, y) == expected,
                         qPrintable(QStringLiteral("%1, %2: %3, not %4").arg(x).arg(y).arg(at(out, x, y), 8, 16).arg(expected, 8, 16)));
                QCOMPARE(maskRow(mask, y)[x], expected != p ? 255 : 0);
                changed += expected != p;
            }
        }
        QVERIFY(changed > 0);
    }

    // ------------------------------------------------------------ Colorize

    void colorize()
    {
        const QImage src = rowOf({qRgb(90, 90, 90), qRgb(200, 100, 50), qRgb(0, 0, 255), qRgba(0, 0, 100, 100)});
        QCOMPARE(pixelsOf(runRows("Colorize", src, {{"hue", 200}, {"saturation", 50}, {"amount", 0}})), pixelsOf(src));
        // Own saturation and lightness, new hue; hue 560 is hue 200.
        int h, s, l;
        ColorUtil::RgbToHsl(200, 100, 50, h, s, l);
        const QList<QRgb> own{qRgb(90, 90, 90), hsl(200, s, l), hsl(200, 255, 128), hsl(200, 255, 50, 100)};
        QCOMPARE(pixelsOf(runRows("Colorize", src, {{"hue", 200}, {"saturation", -1}, {"amount", 100}})), own);
        QCOMPARE(pixelsOf(runRows("Colorize", src, {{"hue", 560}, {"saturation", -1}, {"amount", 100}})), own);
        // Half of HSL (0, 255, 128) = (255, 1, 1) over blue.
        QCOMPARE(pixelsOf(runRows("Colorize", rowOf({qRgb(0, 0, 255)}), {{"hue", 0}, {"saturation", 100}, {"amount", 50}})),
                 QList<QRgb>{qRgb(127, 0, 128)});
    }

    // Every pixel of a wide random image takes HSL (hue, saturation, its own
    // lightness), mixed with itself by the amount and held to its alpha.
    void colorizeAnyPixel_data()
    {
        QTest::addColumn<int>("amount");
        QTest::newRow("full") << 100;
        QTest::newRow("mixed") << 70;
        QTest::newRow("barely") << 1;
    }
    void colorizeAnyPixel()
    {
        QFETCH(int, amount);
        const QImage src = randomPremultiplied(45, 7, 77);
        const QImage out = runRows("Colorize", src, {{"hue", 200}, {"saturation", 40}, {"amount", amount}});
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(src, x, y);
                int h, s, l, r, g, b;
                ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
                ColorUtil::HslToRgb(200, 40 * 255 / 100, l, r, g, b);
                const auto mix = [&](int to, int from) { return (amount * to + (100 - amount) * from) / 100; };
                const int a = qAlpha(p);
                QCOMPARE(at(out, x, y), qRgba(qMin(mix(r, qRed(p)), a), qMin(mix(g, qGreen(p)), a),
                                              qMin(mix(b, qBlue(p)), a), a));
            }
        }
    }

    // ------------------------------------------------------------ masks of any width

    // Masks whose rows Qt pads to four bytes get the same bytes as a mask of a
    // width that needs no padding, on every row and band, in every kernel that
    // writes one.
    void masksOfOddWidths_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("width");
        for (const char *kernel : {"ColorEmphasis", "HueReplacement", "HueReplacementSat", "ColorReplacement", "Chromakey",
                                   "ChromakeyBW", "ChromakeyDistance", "ChromakeyDistanceCut"}) {
            for (int w : {1, 3, 5, 7})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kernel).arg(w))) << QString(kernel) << w;
        }
    }
    void masksOfOddWidths()
    {
        QFETCH(QString, kernel);
        QFETCH(int, width);
        // Random pixels on even rows, weakly saturated ones on odd rows.
        QImage wide = randomPremultiplied(8, 9, 45);
        for (int y = 1; y < wide.height(); y += 2) {
            for (int x = 0; x < wide.width(); ++x) {
                const int v = 60 + (x * 31 + y * 47) % 196;
                const int spread = (x * 13 + y * 5) % 40;
                setAt(wide, x, y, qRgb(v, v - spread, v - spread / 2));
            }
        }
        const QImage narrow = wide.copy(0, 0, width, wide.height());
        // The cut-out's input mask.
        const QImage wideIn = randomBytes(8, 9, 47);
        const QImage narrowIn = wideIn.copy(0, 0, width, wideIn.height());
        std::vector<double> table(360);
        for (int i = 0; i < 360; ++i)
            table[size_t(i)] = (i % 7) / 10.0;
        auto runOn = [&](const QImage &src, const QImage &in, QImage &mask, QImage &maskSource) {
            const std::vector<float> lab = labTableOf(src);
            mask = clearMask(src.size());
            maskSource = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
            maskSource.fill(0);
            return runRows(kernel, src,
                           {{"color", qRgb(200, 100, 50)}, {"tolerance", 180}, {"newHue", 90}, {"feathering", 50},
                            {"hr0", 0}, {"hr1", 60}, {"hr2", 200}, {"hr3", 300},
                            {"saturationTable", pointer(table.data())}, {"labTable", pointer(lab.data())},
                            {"maskBitmapPtr", pointer(&mask)}, {"maskSourcePtr", pointer(&maskSource)},
                            {"mask", pointer(&in)}, {"dstMask", pointer(&mask)}}, 4);
        };
        QImage wideMask, wideSource, narrowMask, narrowSource;
        const QImage wideOut = runOn(wide, wideIn, wideMask, wideSource);
        const QImage narrowOut = runOn(narrow, narrowIn, narrowMask, narrowSource);
        QCOMPARE(pixelsOf(narrowOut), pixelsOf(wideOut.copy(0, 0, width, wide.height())));
        int marked = 0;
        for (int y = 0; y < wide.height(); ++y) {
            QCOMPARE(maskRow(narrowMask, y), maskRow(wideMask, y, width));
            marked += width - maskRow(narrowMask, y).count(0);
        }
        QVERIFY(marked > 0);
        if (kernel == "ColorEmphasis")
            QCOMPARE(pixelsOf(narrowSource), pixelsOf(wideSource.copy(0, 0, width, wide.height())));
    }
};

LV_TEST_CLASS(TstColorReplacementKernels)
#include "tst_colorreplacementkernels.moc"

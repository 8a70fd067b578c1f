/*
 * Pins ColorUtil's colour conversions, colour distances, blend formulas and blend mode names to
 * fixed numbers. A table slot fills named columns that the slot of the same name fetches row by
 * row, while the other slots carry their cases inline. The expected numbers include the truncation
 * and rounding of the integer forms, so a conversion that comes closer to the true colour can
 * still fail here. Conversions with an inverse are also run there and back, and blended pixels are
 * judged by their channels or by their lightness from getL. No state passes from one slot to
 * another.
 */
#include "LvTest.h"

#include "ColorUtil.h"

namespace {

// Sets alpha to 255, so that comparing whole QRgb values built from these colours also checks the
// alpha of the result.
QRgb opaque(int r, int g, int b)
{
    return qRgba(r, g, b, 255);
}

} // namespace

// Qt Test runs each private slot as a test, apart from those ending in _data, which supply the
// rows for the slot named before that suffix. Renaming one of such a pair means renaming both.
class TstColorUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Hue is in degrees, with -1 for greys, which have none; saturation and lightness run from 0
    // to 255. Lightness is the mean of the largest and smallest channel with halves rounded up, so
    // pure red gives 127.5 and thus 128.
    void hsl_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("l");
        QTest::newRow("grey") << 128 << 128 << 128 << -1 << 0 << 128;
        QTest::newRow("black") << 0 << 0 << 0 << -1 << 0 << 0;
        QTest::newRow("white") << 255 << 255 << 255 << -1 << 0 << 255;
        QTest::newRow("red") << 255 << 0 << 0 << 0 << 255 << 128;
        QTest::newRow("blue") << 0 << 0 << 255 << 240 << 255 << 128;
        QTest::newRow("green") << 0 << 255 << 0 << 120 << 255 << 128;
        // (-60 + 127) / 255 truncates to 0; (-600 + 127) / 255 to -1, so 359.
        QTest::newRow("red, a little blue") << 255 << 0 << 1 << 0 << 255 << 128;
        QTest::newRow("red, more blue") << 255 << 0 << 10 << 359 << 255 << 128;
        // Largest 200, smallest 100: lightness is 150 and hue 60 * (150 - 100) / 100 = 30. In the
        // light half the saturation divides by 510 - 300, giving 255 * 100 / 210 = 121.4, so 121.
        QTest::newRow("light sum") << 200 << 150 << 100 << 30 << 121 << 150;
    }
    void hsl()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        // No row expects -2, so an output that RgbToHsl leaves unwritten fails the comparison.
        int h = -2, s = -2, l = -2;
        ColorUtil::RgbToHsl(r, g, b, h, s, l);
        QTEST(h, "h");
        QTEST(s, "s");
        QTEST(l, "l");
        // The single-component forms have to agree with the full conversion, down to the -1 hue of
        // greys, so they are held against the same columns.
        QTEST(ColorUtil::RgbToHsl_Hue(r, g, b), "h");
        QTEST(ColorUtil::RgbToHsl_Luminance(r, g, b), "l");
    }

    void hslBackToRgb()
    {
        int r, g, b;
        // The three calls up to the loops fix which argument wins: hue -1 gives a grey of the
        // lightness despite saturation 200, lightness 0 is black despite full saturation, and
        // saturation 0 makes hue 200 irrelevant.
        ColorUtil::HslToRgb(-1, 200, 77, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({77, 77, 77}));
        ColorUtil::HslToRgb(123, 255, 0, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({0, 0, 0}));
        ColorUtil::HslToRgb(200, 0, 99, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({99, 99, 99}));
        // Round trips stay within the rounding of the integer forms.
        for (int r0 = 0; r0 < 256; r0 += 17) {
            // Steps of 17, 29 and 41 give 16 * 9 * 7 = 1008 colours instead of 16.7 million, and
            // the unequal steps mix the channels in many proportions.
            for (int g0 = 3; g0 < 256; g0 += 29) {
                for (int b0 = 7; b0 < 256; b0 += 41) {
                    int h, s, l;
                    ColorUtil::RgbToHsl(r0, g0, b0, h, s, l);
                    ColorUtil::HslToRgb(h, s, l, r, g, b);
                    // Hues are whole degrees whose halves are rounded toward zero, up to
                    // 1.5 degrees off, and channels are truncated: up to 8 levels on a
                    // channel far from the others.
                    QVERIFY2(qAbs(r - r0) <= 8 && qAbs(g - g0) <= 8 && qAbs(b - b0) <= 8,
                             qPrintable(QStringLiteral("%1 %2 %3 -> %4 %5 %6")
                                            .arg(r0)
                                            .arg(g0)
                                            .arg(b0)
                                            .arg(r)
                                            .arg(g)
                                            .arg(b)));
                    int hv, sv, v;
                    // The HSV trip starts from r0, g0 and b0 again and overwrites r, g and b, so
                    // the error of the HSL trip does not add to it.
                    ColorUtil::RgbToHsv(r0, g0, b0, hv, sv, v);
                    ColorUtil::HsvToRgb(hv, sv, v, r, g, b);
                    // HSV hues are truncated: up to a degree off.
                    QVERIFY2(qAbs(r - r0) <= 5 && qAbs(g - g0) <= 5 && qAbs(b - b0) <= 5,
                             qPrintable(QStringLiteral("hsv %1 %2 %3 -> %4 %5 %6")
                                            .arg(r0)
                                            .arg(g0)
                                            .arg(b0)
                                            .arg(r)
                                            .arg(g)
                                            .arg(b)));
                }
            }
        }
    }

    void hsv()
    {
        int h, s, v;
        // For black the largest channel is 0 and cannot serve as a divisor, so saturation has to
        // come out as 0 and hue as -1.
        ColorUtil::RgbToHsv(0, 0, 0, h, s, v);
        QCOMPARE(QList<int>({h, s, v}), QList<int>({-1, 0, 0}));
        ColorUtil::RgbToHsv(255, 0, 128, h, s, v);
        // 60 * (0 - 128) / 255 is -30.1, and adding 360 gives 329.88, truncated to 329. Truncating
        // before the addition would give 330.
        QCOMPARE(QList<int>({h, s, v}), QList<int>({329, 255, 255}));
        ColorUtil::RgbToHsv(100, 200, 150, h, s, v);
        // Green is largest, so hue is 120 + 60 * (150 - 100) / 100 = 150; saturation is 255 * 100
        // / 200 = 127.5, truncated to 127.
        QCOMPARE(QList<int>({h, s, v}), QList<int>({150, 127, 200}));
        int r, g, b;
        // A hue of -1 outranks the saturation: 120 is ignored and each channel takes the value 90.
        ColorUtil::HsvToRgb(-1, 120, 90, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({90, 90, 90}));
        // 60 is the border between two hue sectors, where red and green are both at their full
        // value.
        ColorUtil::HsvToRgb(60, 255, 255, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({255, 255, 0}));
        // Hues beyond 359 wrap.
        ColorUtil::HsvToRgb(420, 255, 255, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({255, 255, 0}));
    }

    // U and V are stored with an offset of 128, so a grey has 128 in both and its level in Y.
    void yuv()
    {
        int y, u, v;
        ColorUtil::RgbToYuv(128, 128, 128, y, u, v);
        QCOMPARE(QList<int>({y, u, v}), QList<int>({128, 128, 128}));
        ColorUtil::RgbToYuv(0, 0, 255, y, u, v);
        // Y = 29.07 -> 29; U = 226 * 0.565 + 128 = 255.69 -> 255; V = -29 * 0.713 + 128 -> 107.
        QCOMPARE(QList<int>({y, u, v}), QList<int>({29, 255, 107}));
        ColorUtil::RgbToYuv(255, 0, 0, y, u, v);
        // V = (255 - 76) * 0.713 + 128 = 255.6 -> 255; U = -76 * 0.565 + 128 -> 85.
        QCOMPARE(QList<int>({y, u, v}), QList<int>({76, 85, 255}));
        int r, g, b;
        ColorUtil::YuvToRgb(128, 128, 128, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({128, 128, 128}));
        // With the offset removed, U and V are both -128: red and blue fall below 0 and are
        // clamped, while green rises from 0 to 135.
        ColorUtil::YuvToRgb(0, 0, 0, r, g, b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({0, 135, 0}));
        // The colours run from pure green to nearly pure red with some blue. Y, U and V are whole
        // numbers, so the way back may miss by up to 3 levels.
        for (int c : {0, 40, 99, 180, 250}) {
            ColorUtil::RgbToYuv(c, 255 - c, c / 2, y, u, v);
            ColorUtil::YuvToRgb(y, u, v, r, g, b);
            QVERIFY2(qAbs(r - c) <= 3 && qAbs(g - (255 - c)) <= 3 && qAbs(b - c / 2) <= 3,
                     qPrintable(QString::number(c)));
        }
    }

    void labAndXyz()
    {
        float x, y, z;
        // White has to land on the D65 white point, on the scale where its Y is 100 rather than 1.
        ColorUtil::RgbToXyz(255, 255, 255, x, y, z);
        QVERIFY(qAbs(x - 95.05f) < 0.01f && qAbs(y - 100.0f) < 0.01f && qAbs(z - 108.9f) < 0.01f);
        float L, a, b;
        ColorUtil::RgbToLab(255, 255, 255, L, a, b);
        QVERIFY(qAbs(L - 100.0f) < 0.01f && qAbs(a) < 0.05f && qAbs(b) < 0.05f);
        ColorUtil::RgbToLab(0, 0, 0, L, a, b);
        // QCOMPARE compares floats relative to their size, so an expected 0 leaves no tolerance:
        // the L of black must be exactly 0.
        QCOMPARE(L, 0.0f);
        // sRGB red in D65 L*a*b*.
        ColorUtil::RgbToLab(255, 0, 0, L, a, b);
        QVERIFY2(qAbs(L - 53.24f) < 0.05f && qAbs(a - 80.09f) < 0.1f && qAbs(b - 67.20f) < 0.1f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(L).arg(a).arg(b)));
        for (QRgb c : {opaque(255, 0, 0), opaque(10, 20, 30), opaque(0, 0, 0), opaque(255, 255, 255),
                       opaque(128, 200, 64), opaque(3, 250, 251)}) {
            ColorUtil::RgbToLab(qRed(c), qGreen(c), qBlue(c), L, a, b);
            // The blue channel is called bb because b already holds the third Lab component, which
            // LabToRgb still needs as input.
            int r, g, bb;
            ColorUtil::LabToRgb(L, a, b, r, g, bb);
            QVERIFY2(qAbs(r - qRed(c)) <= 1 && qAbs(g - qGreen(c)) <= 1 && qAbs(bb - qBlue(c)) <= 1,
                     qPrintable(QString::number(c, 16)));
            ColorUtil::RgbToXyz(qRed(c), qGreen(c), qBlue(c), x, y, z);
            ColorUtil::XyzToRgb(x, y, z, r, g, bb);
            // The trip through XYZ must restore each channel exactly, whereas the one through Lab,
            // with its further non-linear step, may be one level off.
            QCOMPARE(QList<int>({r, g, bb}), QList<int>({qRed(c), qGreen(c), qBlue(c)}));
        }
    }

    void cmyk()
    {
        float c, m, y, k;
        // The CMYK checks are bounds rather than exact values: white needs almost no ink, black
        // relies on k, and cyan relies on c with little m and y.
        ColorUtil::RgbToCmyk(255, 255, 255, c, m, y, k);
        QVERIFY(c < 0.02f && m < 0.02f && y < 0.02f && k < 0.02f);
        ColorUtil::RgbToCmyk(0, 0, 0, c, m, y, k);
        QVERIFY(k > 0.5f);
        ColorUtil::RgbToCmyk(0, 255, 255, c, m, y, k);
        QVERIFY(c > 0.5f && m < 0.2f && y < 0.2f);
        // The four variables still hold the result for cyan, so the range check applies to that
        // conversion.
        for (float v : {c, m, y, k})
            QVERIFY(v >= 0.0f && v <= 1.0f);
    }

    void distanceToItselfIsZero()
    {
        for (QRgb c : {opaque(0, 0, 0), opaque(255, 255, 255), opaque(200, 30, 90), opaque(1, 2, 3)}) {
            // An expected 0.0 again has no tolerance, and a NaN from a root or a division on equal
            // colours would fail too. Black and white are in the list because they have next to no
            // chroma.
            QCOMPARE(ColorUtil::colorDistanceCie1976(c, c), 0.0);
            QCOMPARE(ColorUtil::colorDistanceCie94(c, c), 0.0);
            QCOMPARE(ColorUtil::colorDistanceCieDe2000(c, c), 0.0);
            QCOMPARE(ColorUtil::colorDistanceCmc(c, c), 0.0);
        }
        // Alpha does not count.
        QCOMPARE(ColorUtil::colorDistanceCie1976(qRgba(9, 8, 7, 0), qRgba(9, 8, 7, 255)), 0.0);
        // This overload takes L, a and b of both colours directly. The differences are 0, 3 and 4,
        // so the distance is the root of 9 + 16.
        QCOMPARE(ColorUtil::colorDistanceCie1976(50, 3, 4, 50, 0, 0), 5.0);
        // Lower bounds are enough here: they catch a formula that returns 0 for different colours,
        // which the loop above would accept.
        QVERIFY(ColorUtil::colorDistanceCie94(opaque(200, 30, 90), opaque(190, 40, 80)) > 0.5);
        QVERIFY(ColorUtil::colorDistanceCmc(opaque(200, 30, 90), opaque(190, 40, 80)) > 0.5);
    }

    // Pairs of the published CIEDE2000 test data set, with their differences.
    void ciede2000_data()
    {
        // The six floats are L, a and b of the first colour, then of the second; the test passes
        // them on by index.
        QTest::addColumn<QList<float>>("pair");
        QTest::addColumn<double>("expected");
        QTest::newRow("1") << QList<float>{50.0f, 2.6772f, -79.7751f, 50.0f, 0.0f, -82.7485f} << 2.0425;
        // The first colour is a perfect grey, so it has no hue and the hue terms must cope with a
        // chroma of 0.
        QTest::newRow("7") << QList<float>{50.0f, 0.0f, 0.0f, 50.0f, -1.0f, 2.0f} << 2.3669;
        // The two hues lie just over 180 degrees apart, where the choice of the shorter way round
        // and of the mean hue flips.
        QTest::newRow("13") << QList<float>{50.0f, 2.49f, -0.001f, 50.0f, -2.49f, 0.0011f} << 7.2195;
        QTest::newRow("17") << QList<float>{50.0f, 2.5f, 0.0f, 73.0f, 25.0f, -18.0f} << 27.1492;
        QTest::newRow("25") << QList<float>{60.2574f, -34.0099f, 36.2677f, 60.4626f, -34.1751f, 39.4387f}
                            << 1.2644;
        QTest::newRow("34") << QList<float>{2.0776f, 0.0795f, -1.1350f, 0.9033f, -0.0636f, -0.5514f}
                            << 0.9082;
    }
    void ciede2000()
    {
        QFETCH(QList<float>, pair);
        QFETCH(double, expected);
        const double d
            = ColorUtil::colorDistanceCieDe2000(pair[0], pair[1], pair[2], pair[3], pair[4], pair[5]);
        // The expected values carry four decimals, so they are themselves up to 0.00005 off; the
        // limit leaves as much again for the float inputs.
        QVERIFY2(qAbs(d - expected) < 1e-4, qPrintable(QString::number(d, 'f', 6)));
        // The formula is symmetric.
        const double back
            = ColorUtil::colorDistanceCieDe2000(pair[3], pair[4], pair[5], pair[0], pair[1], pair[2]);
        QVERIFY(qAbs(back - expected) < 1e-4);
    }

    void blendFormulas_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("result");
        // The product is divided by 256, not 255: 65025 / 256 truncates to 254, so white on white
        // loses a level.
        QTest::newRow("multiply 255 255") << int(ColorUtil::BlendMultiply) << 255 << 255 << 254;
        // The same division on the inverted values: 255 - 65025 / 256 = 255 - 254 = 1.
        QTest::newRow("screen 0 0") << int(ColorUtil::BlendScreen) << 0 << 0 << 1;
        // The burn formula divides by the top value, so a top of 0 needs its own answer.
        QTest::newRow("colour burn, top 0") << int(ColorUtil::BlendColorBurn) << 200 << 0 << 0;
        // 255 - (255 - 200) * 255 / 100 = 255 - 140 = 115, with the quotient truncated.
        QTest::newRow("colour burn") << int(ColorUtil::BlendColorBurn) << 200 << 100 << 115;
        // The dodge formula divides by 255 - top, which is 0 here, so the result is fixed at 255.
        QTest::newRow("colour dodge, top 255") << int(ColorUtil::BlendColorDodge) << 3 << 255 << 255;
        QTest::newRow("colour dodge") << int(ColorUtil::BlendColorDodge) << 100 << 155 << 255;
        QTest::newRow("overlay dark") << int(ColorUtil::BlendOverlay) << 100 << 64 << 50;
        // A base in the light half uses the inverted form: 2 * 55 * 191 / 256 truncates to 82, and
        // 255 - 82 = 173. The dark row above doubles the plain product instead.
        QTest::newRow("overlay light") << int(ColorUtil::BlendOverlay) << 200 << 64 << 173;
        // Here the top picks the branch, not the base as in overlay: 100 is dark, so 2 * 64 * 100
        // / 256 = 50.
        QTest::newRow("hard light") << int(ColorUtil::BlendHardLight) << 64 << 100 << 50;
        QTest::newRow("add") << int(ColorUtil::BlendAdd) << 200 << 100 << 255;
        // 200 + 100 - 256 = 44, one less than subtracting 255 would give.
        QTest::newRow("linear burn") << int(ColorUtil::BlendLinearBurn) << 200 << 100 << 44;
        QTest::newRow("difference") << int(ColorUtil::BlendDifference) << 30 << 100 << 70;
        // 255 + 255 - 2 * 255 * 255 / 256 = 510 - 508 = 2, again from dividing by 256.
        QTest::newRow("exclusion") << int(ColorUtil::BlendExclusion) << 255 << 255 << 2;
        QTest::newRow("xor") << int(ColorUtil::BlendXor) << 0xf0 << 0x3c << 0xcc;
        QTest::newRow("soft light") << int(ColorUtil::BlendSoftLight) << 128 << 128 << 128;
        // A dark top acts as a colour burn with twice its value, 100, hence the same 115 as in the
        // burn row.
        QTest::newRow("vivid light dark") << int(ColorUtil::BlendVividLight) << 200 << 50 << 115;
        // A light top acts as a colour dodge with 2 * (200 - 128) = 144: 100 * 255 / 111 truncates
        // to 229.
        QTest::newRow("vivid light light") << int(ColorUtil::BlendVividLight) << 100 << 200 << 229;
        QTest::newRow("hard mix") << int(ColorUtil::BlendHardMix) << 128 << 128 << 255;
        // A dark top limits the base to twice the top: the smaller of 200 and 100.
        QTest::newRow("pin light") << int(ColorUtil::BlendPinLight) << 200 << 50 << 100;
        QTest::newRow("average") << int(ColorUtil::BlendAverage) << 10 << 21 << 15;
        // 255 - |255 - 200 - 200| = 255 - 145 = 110.
        QTest::newRow("negation") << int(ColorUtil::BlendNegation) << 200 << 200 << 110;
        // 100 + 2 * (200 - 128) = 244.
        QTest::newRow("linear light") << int(ColorUtil::BlendLinearLight) << 100 << 200 << 244;
        QTest::newRow("unknown mode keeps the base") << 99 << 17 << 200 << 17;
    }
    void blendFormulas()
    {
        QFETCH(int, mode);
        QFETCH(int, base);
        QFETCH(int, top);
        QFETCH(int, result);
        // Grey colours give each channel the same pair of values, and full opacity with opaque
        // pixels leaves the bare formula in the result.
        const QRgb out = ColorUtil::blendPixel(opaque(base, base, base), opaque(top, top, top),
                                               ColorUtil::BlendMode(mode), 100);
        QCOMPARE(qRed(out), result);
        QCOMPARE(qGreen(out), result);
        QCOMPARE(qBlue(out), result);
        QCOMPARE(qAlpha(out), 255);
    }

    void blendOpacity()
    {
        const QRgb base = qRgba(10, 20, 30, 200);
        // At opacity 0 or below the base comes back whole, its alpha of 200 included.
        QCOMPARE(ColorUtil::blendPixel(base, opaque(255, 255, 255), ColorUtil::BlendNormal, 0), base);
        QCOMPARE(ColorUtil::blendPixel(base, opaque(255, 255, 255), ColorUtil::BlendNormal, -5), base);
        // A top alpha of 128 over an opaque base halves the opacity.
        const QRgb half = ColorUtil::blendPixel(opaque(0, 100, 200), qRgba(200, 0, 100, 128),
                                                ColorUtil::BlendNormal, 100);
        // Each channel stops half way: 0 to 200 at 100, 100 to 0 at 50, and 200 to 100 at 150.
        QCOMPARE(half, opaque(100, 50, 150));
        // An opaque top over a translucent base keeps the full opacity and the base alpha.
        QCOMPARE(ColorUtil::blendPixel(base, opaque(100, 100, 100), ColorUtil::BlendNormal, 100),
                 qRgba(100, 100, 100, 200));
        // The last argument is a percentage: a quarter of 100, 200 and 40 over black.
        QCOMPARE(ColorUtil::blendPixel(opaque(0, 0, 0), opaque(100, 200, 40), ColorUtil::BlendNormal, 25),
                 opaque(25, 50, 10));
    }

    void nonSeparableModes()
    {
        // Each colour is laid over each, itself included, for 25 pairs. The grey and black entries
        // have no hue or saturation to give or to keep.
        const int colours[][3] = {{200, 30, 90}, {10, 240, 100}, {128, 128, 128}, {250, 250, 10}, {0, 0, 0}};
        for (const auto &b : colours) {
            for (const auto &t : colours) {
                const QRgb base = opaque(b[0], b[1], b[2]);
                const QRgb top = opaque(t[0], t[1], t[2]);
                // Luminosity takes the top's lightness; colour, hue and saturation keep the base's.
                const QRgb lum = ColorUtil::blendPixel(base, top, ColorUtil::BlendLuminosity, 100);
                QVERIFY(qAbs(ColorUtil::getL(qRed(lum), qGreen(lum), qBlue(lum))
                             - ColorUtil::getL(t[0], t[1], t[2]))
                        <= 1);
                for (auto mode : {ColorUtil::BlendColor, ColorUtil::BlendHue, ColorUtil::BlendSaturation}) {
                    const QRgb out = ColorUtil::blendPixel(base, top, mode, 100);
                    QVERIFY2(
                        qAbs(ColorUtil::getL(qRed(out), qGreen(out), qBlue(out))
                             - ColorUtil::getL(b[0], b[1], b[2]))
                            <= 1,
                        qPrintable(
                            QStringLiteral("mode %1 %2 over %3").arg(mode).arg(top, 0, 16).arg(base, 0, 16)));
                }
            }
        }
        // Colour of a colour onto itself changes nothing; of a grey top it makes a grey.
        QCOMPARE(ColorUtil::blendPixel(opaque(200, 30, 90), opaque(200, 30, 90), ColorUtil::BlendColor, 100),
                 opaque(200, 30, 90));
        const QRgb grey
            = ColorUtil::blendPixel(opaque(200, 30, 90), opaque(50, 50, 50), ColorUtil::BlendColor, 100);
        QVERIFY(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));
        QCOMPARE(ColorUtil::getL(255, 255, 255), 255);
        // Red counts for 30 percent of the lightness, so getL is a weighted sum and not the mean
        // of the largest and smallest channel used by RgbToHsl.
        QCOMPARE(ColorUtil::getL(100, 0, 0), 30);
        int r = 255, g = 0, b = 0;
        // setL changes r, g and b in place. Only white has a lightness of 255, so the red hue has
        // to be given up to reach it.
        ColorUtil::setL(r, g, b, 255);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({255, 255, 255}));
        r = 0, g = 0, b = 255;
        ColorUtil::setL(r, g, b, 0);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({0, 0, 0}));
    }

    void blendValue()
    {
        // blendValue behaves like one channel blended with itself at a percentage. Dodge takes 100
        // to 100 * 255 / 155 = 164, half strength stops at 132, and 500 percent counts as 100.
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendColorDodge, 0), 100);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendColorDodge, 100), 164);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendColorDodge, 50), 132);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendColorDodge, 500), 164);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendDifference, 100), 0);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendXor, 100), 0);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendMultiply, 100), 39);
        QCOMPARE(ColorUtil::blendValue(100, ColorUtil::BlendScreen, 100), 162);
        // These modes give back the value when both layers are equal, and a mode number without a
        // meaning leaves it alone.
        for (auto mode : {ColorUtil::BlendNormal, ColorUtil::BlendLighten, ColorUtil::BlendDarken,
                          ColorUtil::BlendAverage, ColorUtil::BlendPinLight, ColorUtil::BlendHue,
                          ColorUtil::BlendLuminosity, ColorUtil::BlendMode(40)})
            QCOMPARE(ColorUtil::blendValue(77, mode, 100), 77);
    }

    void ids()
    {
        QCOMPARE(ColorUtil::idOfBlendMode(ColorUtil::BlendMultiply), QStringLiteral("multiply"));
        QCOMPARE(ColorUtil::idOfBlendMode(ColorUtil::BlendXor), QStringLiteral("xor"));
        // These three modes work in blendPixel but have no id, so they cannot be stored by name;
        // numbers outside the enum have none either.
        for (auto mode : {ColorUtil::BlendAverage, ColorUtil::BlendNegation, ColorUtil::BlendLinearLight,
                          ColorUtil::BlendMode(25), ColorUtil::BlendMode(-1)})
            QVERIFY(ColorUtil::idOfBlendMode(mode).isEmpty());
        // Ids are matched case-sensitively, and an id that is not found falls back to the normal
        // mode instead of reporting an error.
        QCOMPARE(ColorUtil::blendModeFromId("Multiply"), ColorUtil::BlendNormal);
        QCOMPARE(ColorUtil::blendModeFromId(""), ColorUtil::BlendNormal);
        QCOMPARE(ColorUtil::blendModeFromId("linearburn"), ColorUtil::BlendLinearBurn);
        QStringList seen;
        for (int m = 0; m <= 24; ++m) {
            const QString id = ColorUtil::idOfBlendMode(ColorUtil::BlendMode(m));
            if (id.isEmpty())
                continue;
            QVERIFY(!seen.contains(id));
            seen << id;
            // Because unknown ids read as normal, a name missing from the reverse lookup shows up
            // here as a wrong number.
            QCOMPARE(int(ColorUtil::blendModeFromId(id)), m);
        }
        QCOMPARE(seen.size(), 22);

        // QPainter has no hue mode, so the id falls back to plain source-over painting.
        QCOMPARE(ColorUtil::compositionModeFromId("hue"), QPainter::CompositionMode_SourceOver);
        // The id stands for the bitwise operation on the colour values, as in BlendXor, not for
        // QPainter's coverage-based CompositionMode_Xor, which has no id below.
        QCOMPARE(ColorUtil::compositionModeFromId("xor"), QPainter::RasterOp_SourceXorDestination);
        QCOMPARE(ColorUtil::compositionModeFromId("add"), QPainter::CompositionMode_Plus);
        QCOMPARE(ColorUtil::idOfCompositiondMode(QPainter::CompositionMode_Plus), QStringLiteral("add"));
        QCOMPARE(ColorUtil::idOfCompositiondMode(QPainter::CompositionMode_SourceOver),
                 QStringLiteral("normal"));
        QVERIFY(ColorUtil::idOfCompositiondMode(QPainter::CompositionMode_Xor).isEmpty());
        // Composition ids name the same modes as the blend ids.
        for (const char *id : {"darken", "multiply", "screen", "overlay", "difference", "exclusion"})
            QCOMPARE(ColorUtil::idOfCompositiondMode(ColorUtil::compositionModeFromId(id)), QString(id));
    }
};

LV_TEST_CLASS(TstColorUtil)
#include "tst_colorutil.moc"

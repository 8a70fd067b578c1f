#include "LvTest.h"

#include "ColorMatrix.h"
#include "ColorUtil.h"
#include "KernelFixtures.h"
#include "KernelHarness.h"
#include "KernelShortcuts.h"
#include "Lut.h"

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// Each colour lowered to the alpha.
QRgb clampedLutkernels(int a, int r, int g, int b)
{
    return qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a);
}

QImage runOn(const QString &kernel, const QImage &src, const QVariantMap &keys, int threads = 3)
{
    FilterWorkerController controller(threads);
    return run(controller, kernel, FilterParamSpec::Bands::Rows, src, keys);
}

// Pixels whose colours may exceed their alpha, so that the premultiplied clamp shows.
QImage unclampedImageLutkernels()
{
    return rowOf({qRgba(255, 128, 32, 64), qRgba(10, 20, 30, 255), qRgba(200, 200, 200, 0),
                    qRgba(0, 255, 0, 255), qRgba(128, 128, 128, 255), qRgba(90, 40, 250, 200)});
}

// The grey step per pixel: the grey summed in single precision in the order red,
// green, blue and truncated, through the tables, each colour lowered to the alpha.
QImage greyStepReferenceLutkernels(const QImage &src, const Lut &lut)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = at(src, x, y);
            const float sum = (float(qRed(p)) * 0.299f + float(qGreen(p)) * 0.587f) + float(qBlue(p)) * 0.114f;
            const int grey = int(sum) & 255;
            setAt(out, x, y, clampedLutkernels(qAlpha(p), lut.table(0)[grey], lut.table(1)[grey], lut.table(2)[grey]));
        }
    }
    return out;
}

} // namespace

class TstLutKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lutWithoutTablesOnlyClamps()
    {
        const QImage src = unclampedImageLutkernels();
        Lut identity;
        for (const QVariantMap &keys : {QVariantMap{}, QVariantMap{{"lutRgb", pointer(&identity)}},
                                        QVariantMap{{"lutRgb", pointer(&identity)}, {"lutHsl", pointer(&identity)}}}) {
            const QList<QRgb> out = pixelsOf(runOn("Lut", src, keys));
            QList<QRgb> expected;
            for (QRgb p : pixelsOf(src))
                expected << clampedLutkernels(qAlpha(p), qRed(p), qGreen(p), qBlue(p));
            QCOMPARE(out, expected);
        }
    }

    void lutRgbTables()
    {
        Lut lut;
        lut.setNegative();
        Lut::makeLight(40, 0, lut.table(1));
        const QImage src = randomPremultiplied(61, 9, 5);
        const QList<QRgb> out = pixelsOf(runOn("Lut", src, {{"lutRgb", pointer(&lut)}}));
        const QList<QRgb> in = pixelsOf(src);
        for (int i = 0; i < in.size(); ++i) {
            const QRgb p = in[i];
            QCOMPARE(out[i], clampedLutkernels(qAlpha(p), 255 - qRed(p), lut.table(1)[qGreen(p)], 255 - qBlue(p)));
        }
    }

    // The negative over every pair of alpha and colour byte (colours above the
    // alpha among them), in rows of 259 pixels (runs of eight and a few left
    // over): the tables' entries lowered to the alpha, as for any other tables; one
    // entry changed leaves the negative and changes only the pixels that read it.
    void lutNegativeOverEveryByte()
    {
        QImage src(259, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const int a = x % 256;
                setAt(src, x, y, qRgba(y, 255 - y, y ^ (x & 255), a));
            }
        }
        Lut negative;
        negative.setNegative();
        Lut almost = negative;
        almost.table(2)[17] = 3;
        for (const Lut *lut : {&negative, &almost}) {
            const QImage out = runOn("Lut", src, {{"lutRgb", pointer(lut)}});
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x) {
                    const QRgb p = at(src, x, y);
                    const QRgb want = clampedLutkernels(qAlpha(p), lut->table(0)[qRed(p)], lut->table(1)[qGreen(p)],
                                                        lut->table(2)[qBlue(p)]);
                    QVERIFY2(at(out, x, y) == want, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    void lutGreyStep()
    {
        const QImage src = rowOf({qRgba(255, 255, 255, 255), qRgba(128, 128, 128, 255), qRgba(255, 0, 0, 255),
                                    qRgba(0, 0, 255, 255), qRgba(100, 100, 100, 50)});
        QCOMPARE(pixelsOf(runOn("Lut", src, {{"grayscale", true}})),
                 QList<QRgb>({qRgba(255, 255, 255, 255), qRgba(128, 128, 128, 255), qRgba(76, 76, 76, 255),
                              qRgba(29, 29, 29, 255), qRgba(50, 50, 50, 50)}));
        // The grey goes through the tables after.
        Lut negative;
        negative.setNegative();
        QCOMPARE(pixelsOf(runOn("Lut", src, {{"grayscale", true}, {"lutRgb", pointer(&negative)}})).mid(0, 3),
                 QList<QRgb>({qRgba(0, 0, 0, 255), qRgba(127, 127, 127, 255), qRgba(179, 179, 179, 255)}));
    }

    // The grey step and the tables in one pass give the pixels of the grey matrix
    // followed by a pass of the tables, on whole groups of eight and on row ends.
    void lutGreyStepMatchesTheGreyMatrixThenTheTables()
    {
        Lut lut;
        lut.setNegative();
        Lut::makeLight(40, 0, lut.table(1));
        ColorMatrix grey;
        grey.reset();
        grey.setGrayscale();
        const QImage src = randomPremultiplied(61, 9, 12);
        const QImage matrix = runOn("ColorMatrix", src, {{"matrix", QVariant::fromValue(grey)}});
        for (const Lut *table : std::initializer_list<const Lut *>{&lut, nullptr}) {
            QVariantMap keys{{"grayscale", true}};
            QVariantMap tablesOnly;
            if (table) {
                keys.insert("lutRgb", pointer(table));
                tablesOnly.insert("lutRgb", pointer(table));
            }
            const QImage twoPasses = runOn("Lut", matrix, tablesOnly);
            QCOMPARE(firstDifference(runOn("Lut", src, keys), twoPasses), QString());
        }
    }

    // The grey step with a different table on each colour, over every alpha (a
    // quarter of the pixels opaque) and colours above their alpha, in rows of 259
    // pixels (runs of eight and a few left over), with and without the AVX2 loop:
    // the pixels of the step written out per pixel.
    void lutGreyStepPerPixel()
    {
        QImage src(259, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const int a = x % 4 == 0 ? 255 : (x * 7 + y) & 255;
                setAt(src, x, y, qRgba(y, (x * 13) & 255, (x ^ (3 * y)) & 255, a));
            }
        }
        Lut lut;
        lut.setNegative();
        Lut::makeLight(40, 0, lut.table(1));
        for (int i = 0; i < 256; ++i)
            lut.table(2)[i] = uchar(i * i / 255);
        for (bool shortcut : {true, false}) {
            KernelShortcuts::setAvx2(shortcut);
            const QImage out = runOn("Lut", src, {{"grayscale", true}, {"lutRgb", pointer(&lut)}}, 4);
            KernelShortcuts::setAvx2(true);
            QVERIFY(!out.isNull());
            QCOMPARE(firstDifference(out, greyStepReferenceLutkernels(src, lut)), QString());
        }
    }

    void lutHsl()
    {
        // Lightness down to 0 makes every coloured pixel black; greys keep theirs.
        Lut dark;
        dark.setShiftHsl(0, 0, -255, 0, 0);
        const QImage src = rowOf({qRgba(200, 30, 90, 255), qRgba(77, 77, 77, 255), qRgba(0, 0, 0, 255),
                                    qRgba(250, 250, 250, 255)});
        QCOMPARE(pixelsOf(runOn("Lut", src, {{"lutHsl", pointer(&dark)}})),
                 QList<QRgb>({qRgba(0, 0, 0, 255), qRgba(77, 77, 77, 255), qRgba(0, 0, 0, 255),
                              qRgba(250, 250, 250, 255)}));

        // An unchanged entry of the hue table keeps the exact hue: hue 1 would come
        // back as 0 through the scale to 0..255.
        int h, sat, l;
        ColorUtil::RgbToHsl(255, 4, 0, h, sat, l);
        QCOMPARE(h, 1);
        int exact[3], quantised[3];
        ColorUtil::HslToRgb(1, sat, l, exact[0], exact[1], exact[2]);
        ColorUtil::HslToRgb(0, sat, l, quantised[0], quantised[1], quantised[2]);
        QVERIFY(exact[1] != quantised[1]);
        Lut hsl;
        hsl.table(0)[200] = 201; // not the identity, but the same at hue 1
        QCOMPARE(pixelsOf(runOn("Lut", rowOf({qRgba(255, 4, 0, 255)}), {{"lutHsl", pointer(&hsl)}})),
                 QList<QRgb>({qRgba(exact[0], exact[1], exact[2], 255)}));

        // A shifted hue: 120 (green) by +85 of 256 is about 240 (blue).
        Lut shift;
        shift.setShiftHsl(85, 0, 0, 0, 0);
        const QList<QRgb> shifted = pixelsOf(runOn("Lut", rowOf({qRgba(0, 255, 0, 255)}), {{"lutHsl", pointer(&shift)}}));
        QVERIFY2(qRed(shifted[0]) < 10 && qGreen(shifted[0]) < 10 && qBlue(shifted[0]) > 245,
                 qPrintable(QString::number(shifted[0], 16)));
    }

    void vibrance()
    {
        // Colours with HSL saturation 128, 255 and 1, and greys.
        QList<QRgb> colours;
        QRgb at128 = 0;
        for (int v = 0; v < 256 && !at128; ++v) {
            int h, s, l;
            ColorUtil::RgbToHsl(200, v, 100, h, s, l);
            if (s == 128)
                at128 = qRgba(200, v, 100, 255);
        }
        QVERIFY(at128);
        const QImage src = rowOf({at128, qRgba(255, 0, 0, 255), qRgba(129, 128, 128, 255), qRgba(90, 90, 90, 255),
                                    qRgba(255, 128, 32, 64)});

        // Amount 0 only clamps.
        const QList<QRgb> none = pixelsOf(runOn("Vibrance", src, {{"amount", 0}}));
        QCOMPARE(none.mid(0, 4), pixelsOf(src).mid(0, 4));
        QCOMPARE(none[4], qRgba(64, 64, 32, 64));

        // Amount 100: each colour moves from its Rec. 709 grey by f = 1.246 at s = 128;
        // full saturation and greys stay.
        const QList<QRgb> up = pixelsOf(runOn("Vibrance", src, {{"amount", 100}}));
        const double L = 0.213 * qRed(at128) + 0.715 * qGreen(at128) + 0.072 * qBlue(at128);
        for (int c = 0; c < 3; ++c) {
            const int in = c == 0 ? qRed(at128) : c == 1 ? qGreen(at128) : qBlue(at128);
            const int out = c == 0 ? qRed(up[0]) : c == 1 ? qGreen(up[0]) : qBlue(up[0]);
            QVERIFY2(qAbs(out - (L + 1.246 * (in - L))) <= 1.0, qPrintable(QStringLiteral("%1 -> %2").arg(in).arg(out)));
        }
        QCOMPARE(up[1], qRgba(255, 0, 0, 255));
        QCOMPARE(up[3], qRgba(90, 90, 90, 255));

        // Amount -100 turns s = 1 into its weighted grey.
        const QList<QRgb> down = pixelsOf(runOn("Vibrance", src, {{"amount", -100}}));
        QCOMPARE(down[2], qRgba(128, 128, 128, 255));
        QCOMPARE(down[3], qRgba(90, 90, 90, 255));
    }

    // The vector loop equals the per-pixel conversions, on every width's tail.
    void lutY()
    {
        Lut curve;
        Lut::makeLight(-30, 40, curve.table(0));
        curve.table(1)[0] = 99; // not used
        for (int width : {1, 7, 8, 9, 61}) {
            const QImage src = randomPremultiplied(width, 5, quint32(width));
            const QList<QRgb> out = pixelsOf(runOn("LutY", src, {{"lutYuv", pointer(&curve)}}));
            const QList<QRgb> in = pixelsOf(src);
            for (int i = 0; i < in.size(); ++i) {
                int y, u, v, r, g, b;
                ColorUtil::RgbToYuv(qRed(in[i]), qGreen(in[i]), qBlue(in[i]), y, u, v);
                ColorUtil::YuvToRgb(curve.table(0)[y], u, v, r, g, b);
                QCOMPARE(out[i], clampedLutkernels(qAlpha(in[i]), r, g, b));
            }
        }
        // Without a table nothing is written.
        FilterWorkerController controller(2);
        const QImage src = randomPremultiplied(9, 4, 3);
        QImage start(9, 4, QImage::Format_ARGB32_Premultiplied);
        start.fill(0x12345678);
        QCOMPARE(run(controller, "LutY", FilterParamSpec::Bands::Rows, src, {}, start), start);
    }

    // The same result whatever the number of bands.
    void bandsDoNotMatter()
    {
        const QImage src = randomPremultiplied(50, 23, 11);
        Lut lut;
        lut.setLight(20, 30);
        Lut hsl;
        hsl.setShiftHsl(30, 10, -10, 20, 0);
        const QList<std::pair<QString, QVariantMap>> runs = {
            {"Lut", {{"lutRgb", pointer(&lut)}, {"lutHsl", pointer(&hsl)}, {"grayscale", false}}},
            {"LutY", {{"lutYuv", pointer(&lut)}}},
            {"Vibrance", {{"amount", 60}}},
        };
        for (const auto &r : runs) {
            const QImage one = runOn(r.first, src, r.second, 1);
            QCOMPARE(runOn(r.first, src, r.second, 7), one);
        }
    }
};

LV_TEST_CLASS(TstLutKernels)
#include "tst_lutkernels.moc"

#include "LvTest.h"

#include "ColorUtil.h"
#include "KernelFixtures.h"
#include "KernelLab.h"

#include <cstring>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// The Lab table that "Rgb2LAB" fills for an image; the destination must stay as
// it was.
std::vector<float> labTableByKernel(const QImage &src, int threads = 3)
{
    std::vector<float> lab(size_t(src.width()) * src.height() * 3, -999.0f);
    const QImage before = src.copy();
    QImage marker(src.size(), src.format());
    marker.fill(0x12345678);
    const QImage out = runRows("Rgb2LAB", src, {{"labTable", pointer(lab.data())}}, threads, marker);
    if (!firstDifference(out, marker).isEmpty())
        lab.clear();
    return lab;
}

} // namespace

class TstColorSpaceKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Packed HSV: hue code in red, saturation in green, value in blue, alpha kept.
    void toHsv_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("packed");
        QTest::newRow("grey") << qRgba(90, 90, 90, 200) << qRgba(0, 0, 90, 200);
        QTest::newRow("black") << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("red, hue 0") << qRgb(255, 0, 0) << qRgb(1, 255, 255);
        QTest::newRow("hue 359") << qRgb(255, 0, 4) << qRgb(254, 255, 255);
        QTest::newRow("hue 180, half saturation") << qRgb(100, 200, 200) << qRgb(128, 127, 200);
    }
    void toHsv()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, packed);
        const QImage out = runRows("Rgb2HSV", rowOf({pixel, pixel}), {});
        QCOMPARE(KernelHarness::at(out, 1, 0), packed);
    }

    // Round trips of the packed forms, and the decoding of hue codes.
    void backToRgb_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QRgb>("packed");
        QTest::addColumn<QRgb>("rgb");
        QTest::newRow("HSV grey") << "HSV2Rgb" << qRgba(0, 0, 90, 200) << qRgba(90, 90, 90, 200);
        int r, g, b;
        ColorUtil::HsvToRgb(358, 255, 255, r, g, b);
        QTest::newRow("HSV code 254 is hue 358") << "HSV2Rgb" << qRgb(254, 255, 255) << qRgb(r, g, b);
        // Code 255 is hue 360, which is red.
        QTest::newRow("HSV code 255") << "HSV2Rgb" << qRgb(255, 255, 255) << qRgb(255, 0, 0);
        QTest::newRow("HSV transparent") << "HSV2Rgb" << qRgba(128, 255, 255, 0) << qRgba(0, 0, 0, 0);
        QTest::newRow("HSV colours within alpha") << "HSV2Rgb" << qRgba(1, 255, 255, 100) << qRgba(100, 0, 0, 100);
        QTest::newRow("YUV grey") << "YUV2Rgb" << qRgb(77, 128, 128) << qRgb(77, 77, 77);
        QTest::newRow("YUV transparent") << "YUV2Rgb" << qRgba(200, 30, 220, 0) << qRgba(0, 0, 0, 0);
        QTest::newRow("YUV colours within alpha") << "YUV2Rgb" << qRgba(200, 128, 128, 150) << qRgba(150, 150, 150, 150);
    }
    void backToRgb()
    {
        QFETCH(QString, kernel);
        QFETCH(QRgb, packed);
        QFETCH(QRgb, rgb);
        QCOMPARE(KernelHarness::at(runRows(kernel, rowOf({packed}), {}), 0, 0), rgb);
    }

    // Grey, Y and packed YUV against the shared conversions, every pixel of a
    // random image, over several bands.
    void packedFormsFollowTheConversions()
    {
        const QImage src = randomPremultiplied(37, 11, 5);
        const QImage hsv = runRows("Rgb2HSV", src, {}, 4);
        const QImage grey = runRows("Rgb2HSV", src, {{"vonly", true}}, 4);
        const QImage yuv = runRows("Rgb2YUV", src, {}, 4);
        const QImage luma = runRows("Rgb2YUV", src, {{"yonly", true}}, 4);
        const QImage back = runRows("HSV2Rgb", hsv, {}, 4);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = KernelHarness::at(src, x, y);
                int h, sat, v, Y, u, vv;
                ColorUtil::RgbToHsv(qRed(s), qGreen(s), qBlue(s), h, sat, v);
                ColorUtil::RgbToYuv(qRed(s), qGreen(s), qBlue(s), Y, u, vv);
                const int l = ColorUtil::getL(qRed(s), qGreen(s), qBlue(s));
                QCOMPARE(qAlpha(KernelHarness::at(hsv, x, y)), qAlpha(s));
                QCOMPARE(qGreen(KernelHarness::at(hsv, x, y)), sat);
                QCOMPARE(qBlue(KernelHarness::at(hsv, x, y)), v);
                QCOMPARE(KernelHarness::at(grey, x, y), qRgba(l, l, l, qAlpha(s)));
                QCOMPARE(KernelHarness::at(yuv, x, y), qRgba(Y, u, vv, qAlpha(s)));
                QCOMPARE(KernelHarness::at(luma, x, y), qRgba(Y, Y, Y, qAlpha(s)));
                // Back from HSV: the hue comes back as h or h - 1 (the code's
                // step is 361 / 255 degrees), greys exactly.
                const QRgb b = KernelHarness::at(back, x, y);
                QList<QRgb> allowed;
                for (int hue : {h, h < 0 ? h : h - 1}) {
                    int r, g, bb;
                    ColorUtil::HsvToRgb(hue, sat, v, r, g, bb);
                    const int a = qAlpha(s);
                    allowed << qRgba(qMin(r, a), qMin(g, a), qMin(bb, a), a);
                }
                QVERIFY2(allowed.contains(b), qPrintable(QStringLiteral("%1 -> %2").arg(s, 8, 16).arg(b, 8, 16)));
            }
        }
    }

    // Every colour once (and a few twice), opaque: HSV with its hue code and YUV
    // against the shared conversions. The result is past 32 MiB, so it goes around
    // the caches; rows of 4099 pixels do not all begin on a 16-byte boundary, and
    // rows go to the threads as they come free.
    void everyColourFollowsTheConversions()
    {
        QImage src(4099, 4094, QImage::Format_ARGB32_Premultiplied);
        QImage yuv(src.size(), src.format()), hsv(src.size(), src.format());
        quint32 colour = 0;
        for (int y = 0; y < src.height(); ++y) {
            auto *in = reinterpret_cast<QRgb *>(src.scanLine(y));
            auto *outYuv = reinterpret_cast<QRgb *>(yuv.scanLine(y));
            auto *outHsv = reinterpret_cast<QRgb *>(hsv.scanLine(y));
            for (int x = 0; x < src.width(); ++x, colour = (colour + 1) & 0xffffffu) {
                in[x] = 0xff000000u | colour;
                int h, sat, v, Y, u, vv;
                ColorUtil::RgbToYuv(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), Y, u, vv);
                ColorUtil::RgbToHsv(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), h, sat, v);
                // The hue code: round((h + 1) / 361 * 255), grey (-1) to 0.
                const int code = int(float(h + 1) / 361.0f * 255.0f + 0.5f);
                outYuv[x] = qRgb(Y, u, vv);
                outHsv[x] = qRgb(code, sat, v);
            }
        }
        QCOMPARE(firstDifference(runRows("Rgb2YUV", src, {}, 5), yuv), QString());
        QCOMPARE(firstDifference(runRows("Rgb2HSV", src, {}, 5), hsv), QString());
    }

    void labOfWhiteAndBlack()
    {
        const std::vector<float> lab = labTableByKernel(rowOf({qRgb(255, 255, 255), qRgb(0, 0, 0)}));
        QCOMPARE(lab.size(), size_t(6));
        QVERIFY(qAbs(lab[0] - 100.0f) < 0.01f);
        QVERIFY2(qAbs(lab[1]) < 0.05f && qAbs(lab[2]) < 0.05f, qPrintable(QStringLiteral("%1 %2").arg(lab[1]).arg(lab[2])));
        QCOMPARE(lab[3], 0.0f);
    }

    // Every colour once (and a few twice) in rows of 4099, which leave a tail past
    // the groups of four: the table has the bits of the per-pixel conversion, at
    // one thread and with the rows shared by three and by eight.
    void labOfEveryColourIsThePixelConversion()
    {
        QImage src(4099, 4094, QImage::Format_ARGB32_Premultiplied);
        quint32 colour = 0;
        for (int y = 0; y < src.height(); ++y) {
            auto *in = reinterpret_cast<QRgb *>(src.scanLine(y));
            for (int x = 0; x < src.width(); ++x, colour = (colour + 1) & 0xffffffu)
                in[x] = 0xff000000u | colour;
        }
        const std::vector<float> reference = labTableOf(src);
        for (int threads : {1, 3, 8}) {
            const std::vector<float> lab = labTableByKernel(src, threads);
            QCOMPARE(lab.size(), reference.size());
            size_t at = 0;
            while (at < lab.size() && std::memcmp(&lab[at], &reference[at], sizeof(float)) == 0)
                ++at;
            const QRgb p = at < lab.size() ? reinterpret_cast<const QRgb *>(src.constBits())[at / 3] : 0;
            QVERIFY2(at == lab.size(), qPrintable(QStringLiteral("threads %1, colour %2: value %3 is %4, not %5")
                                                      .arg(threads)
                                                      .arg(p & 0xffffffu, 6, 16, QLatin1Char('0'))
                                                      .arg(at % 3)
                                                      .arg(double(at < lab.size() ? lab[at] : 0), 0, 'g', 9)
                                                      .arg(double(at < lab.size() ? reference[at] : 0), 0, 'g', 9)));
        }
    }

    // The row conversion into three planes, and into separate tables with a gap
    // between pixels, has the bits of the per-pixel one: channel values at the
    // ends, next to the dark threshold and greys, on an odd width.
    void labRowIntoPlanesAndGaps()
    {
        const QImage ends = rowOf({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                   qRgb(0, 0, 255), qRgb(1, 0, 0), qRgb(0, 0, 1), qRgb(254, 255, 254)});
        std::vector<uint32_t> row(reinterpret_cast<const uint32_t *>(ends.constBits()),
                                  reinterpret_cast<const uint32_t *>(ends.constBits()) + ends.width());
        for (int v = 0; v < 256; ++v)
            row.push_back(qRgb(v, v, v));
        // Around the threshold of t = 0.008856 for X, Y and Z: channels up to 30.
        for (int r = 0; r <= 30; r += 3)
            for (int g = 0; g <= 30; g += 2)
                for (int b = 0; b <= 30; ++b)
                    row.push_back(qRgb(r, g, b));
        const QImage noise = randomPremultiplied(1001, 1, 4);
        for (int x = 0; x < noise.width(); ++x)
            row.push_back(reinterpret_cast<const uint32_t *>(noise.constBits())[x] | 0xff000000u);
        if (row.size() % 2 == 0)
            row.push_back(qRgb(17, 200, 9));
        const int width = int(row.size());
        for (int step : {1, 2}) {
            std::vector<float> L(size_t(width) * step, -999.0f), a = L, b = L;
            KernelLab::rgbToLabRow(row.data(), L.data(), a.data(), b.data(), step, width);
            for (int x = 0; x < width; ++x) {
                float l0, a0, b0;
                ColorUtil::RgbToLab(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), l0, a0, b0);
                const float got[3] = {L[size_t(x) * step], a[size_t(x) * step], b[size_t(x) * step]};
                const float want[3] = {l0, a0, b0};
                QVERIFY2(std::memcmp(got, want, sizeof got) == 0,
                         qPrintable(QStringLiteral("step %1, colour %2: %3 %4 %5, not %6 %7 %8")
                                        .arg(step)
                                        .arg(row[x] & 0xffffffu, 6, 16, QLatin1Char('0'))
                                        .arg(double(got[0]), 0, 'g', 9)
                                        .arg(double(got[1]), 0, 'g', 9)
                                        .arg(double(got[2]), 0, 'g', 9)
                                        .arg(double(want[0]), 0, 'g', 9)
                                        .arg(double(want[1]), 0, 'g', 9)
                                        .arg(double(want[2]), 0, 'g', 9)));
                if (step == 2)
                    QVERIFY(L[size_t(x) * 2 + 1] == -999.0f && a[size_t(x) * 2 + 1] == -999.0f
                            && b[size_t(x) * 2 + 1] == -999.0f);
            }
        }
    }

    // The table is the per-pixel conversion, whatever the bands, and the distance
    // kernels read it as they read one made pixel by pixel.
    void labTableFeedsTheDistanceKernels()
    {
        const QImage src = randomPremultiplied(29, 13, 9);
        const std::vector<float> reference = labTableOf(src);
        for (int threads : {1, 5}) {
            const std::vector<float> lab = labTableByKernel(src, threads);
            QCOMPARE(lab.size(), reference.size());
            QVERIFY(std::memcmp(lab.data(), reference.data(), lab.size() * sizeof(float)) == 0);
        }
        const std::vector<float> lab = labTableByKernel(src);
        std::vector<float> a(size_t(src.width()) * src.height(), -1.0f), b = a;
        for (int type : {1, 3}) {
            runRows("LabDistance", src, {{"color", qRgb(30, 200, 60)}, {"type", type}, {"labTable", pointer(lab.data())},
                                          {"dTable", pointer(a.data())}});
            runRows("LabDistance", src, {{"color", qRgb(30, 200, 60)}, {"type", type},
                                          {"labTable", pointer(reference.data())}, {"dTable", pointer(b.data())}});
            QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
        }
    }
};

LV_TEST_CLASS(TstColorSpaceKernels)
#include "tst_colorspacekernels.moc"

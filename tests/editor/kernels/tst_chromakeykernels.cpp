/*
 * Runs the hue, brightness and Lab-distance keying kernels on small images and compares pixels,
 * masks and tables with expected values. The hue and brightness tests use hand-picked colours. The
 * distance tests take colourRamp, its Lab table and the reference colour 30, 200, 60, and
 * recompute the expected results through ColorUtil. Tables and masks travel in the parameter map
 * as raw pointers, so the buffers have to stay alive and in place until runRows returns.
 */
#include "LvTest.h"

#include "KernelFixtures.h"
#include "ColorUtil.h"

#include <cmath>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// Premultiplied channels scaled by f, as keying by weight 1 - f gives them.
QRgb scaledBy(QRgb p, double f)
{
    // The alpha stays a double for the cap and is truncated only when packed. Grey 191 at alpha
    // 255 with f = 0.5 gives 95.5 a channel under a cap of 127.5, packed as 95 and 127.
    const double a = qAlpha(p) * f;
    auto c = [&](int v) { return int(std::min(v * f, a)); };
    return qRgba(c(qRed(p)), c(qGreen(p)), c(qBlue(p)), int(a));
}

// Opaque colours spread over hues and brightness.
QImage colourRamp()
{
    QList<QRgb> pixels;
    for (int i = 0; i < 24; ++i)
        pixels << qRgb(i * 11, 255 - i * 9, (i * 37) % 256);
    return imageOf(6, 4, pixels);
}

} // namespace

class TstChromakeyKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Range 300 .. 330 .. 30 .. 60 degrees, across 0.
    void hueKeyOverARangeAcrossZero()
    {
        const QImage src = rowOf({qRgb(255, 42, 0),   // hue 10: on the plateau
                                  qRgb(255, 191, 0),  // hue 45: half way down
                                  qRgb(255, 0, 195),  // hue 315: half way up
                                  qRgb(0, 255, 0),    // hue 120: outside
                                  qRgb(128, 128, 128), // grey
                                  qRgb(32, 5, 0)});   // hue 9 but HSV value 32: half weight
        QImage mask = clearMask(src.size());
        const QImage out = runRows("Chromakey", src,
                                   {{"hr0", 300}, {"hr1", 330}, {"hr2", 30}, {"hr3", 60}, {"maskBitmapPtr", pointer(&mask)}});
        // Hue 45 is 15 of the 30 degrees from 30 to 60, and hue 315 is 15 of the 30 from 300 to
        // 330, so both keep half: 255 becomes 127 and 191 becomes 95, with alpha 127. Grey has no
        // hue and stays whole.
        QCOMPARE(pixelsOf(out), (QList<QRgb>{0u, qRgba(127, 95, 0, 127), qRgba(127, 0, 97, 127), qRgb(0, 255, 0),
                                             qRgb(128, 128, 128), qRgba(16, 2, 0, 127)}));
        // The mask tells that a pixel was keyed, not by how much: half-keyed pixels are 255 as
        // well.
        QCOMPARE(maskRow(mask, 0), (QList<int>{255, 255, 255, 0, 0, 255}));
        // All four points 0: only hue 0 is keyed.
        const QImage reds = rowOf({qRgb(255, 0, 0), qRgb(255, 5, 0)});
        QCOMPARE(pixelsOf(runRows("Chromakey", reds, {})), (QList<QRgb>{0u, qRgb(255, 5, 0)}));
    }

    void brightnessKey()
    {
        // 240 / 300 / 360 / 360 degrees are the values 170 / 212 / 255 / 255.
        const QImage src = rowOf({qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(191, 191, 191), qRgb(100, 100, 100)});
        QImage mask = clearMask(src.size());
        const QImage out = runRows("ChromakeyBW", src,
                                   {{"hr0", 240}, {"hr1", 300}, {"hr2", 360}, {"hr3", 360}, {"maskBitmapPtr", pointer(&mask)}});
        // Grey 191 is 21 of the 42 steps from 170 to 212, so half of it is keyed: 95.5 is cut to
        // 95 and alpha to 127. Pure red stays although its largest channel is 255, so the key does
        // not go by the HSV value.
        QCOMPARE(pixelsOf(out), (QList<QRgb>{0u, qRgb(255, 0, 0), qRgba(95, 95, 95, 127), qRgb(100, 100, 100)}));
        QCOMPARE(maskRow(mask, 0), (QList<int>{255, 0, 255, 0}));
    }

    // ------------------------------------------------------------ distance kernels

    // The four metrics by "type", each the absolute distance from the reference to
    // the pixel, into the distance table.
    void distanceTableByType_data()
    {
        QTest::addColumn<int>("type");
        // Types 0 and 9 expect metric 1, the CIE76 distance, so a type without a metric of its own
        // falls back to it.
        QTest::addColumn<int>("metric");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2 CIE94") << 2 << 2;
        QTest::newRow("3 CIEDE2000") << 3 << 3;
        QTest::newRow("4 CMC") << 4 << 4;
        QTest::newRow("9") << 9 << 1;
    }
    void distanceTableByType()
    {
        QFETCH(int, type);
        QFETCH(int, metric);
        const QImage src = colourRamp();
        const std::vector<float> lab = labTableOf(src);
        // An absolute distance is never negative, so -1 marks an entry that the kernel did not
        // write.
        std::vector<float> distances(size_t(src.width() * src.height()), -1.0f);
        const QRgb reference = qRgb(30, 200, 60);
        runRows("LabDistance", src,
                {{"color", reference}, {"type", type}, {"labTable", pointer(lab.data())}, {"dTable", pointer(distances.data())}});
        float L, a, b;
        ColorUtil::RgbToLab(30, 200, 60, L, a, b);
        for (size_t i = 0; i < distances.size(); ++i) {
            const float *p = &lab[i * 3];
            const double all[4] = {ColorUtil::colorDistanceCie1976(L, a, b, p[0], p[1], p[2]),
                                   ColorUtil::colorDistanceCie94(L, a, b, p[0], p[1], p[2]),
                                   ColorUtil::colorDistanceCieDe2000(L, a, b, p[0], p[1], p[2]),
                                   ColorUtil::colorDistanceCmc(L, a, b, p[0], p[1], p[2])};
            QCOMPARE(distances[i], float(std::abs(all[metric - 1])));
            // The metrics differ here, so that a wrong choice shows.
            for (int m = 0; m < 4; ++m)
                QVERIFY(m == metric - 1 || float(std::abs(all[m])) != distances[i]);
        }
        // Without either table nothing is written.
        std::vector<float> untouched(distances.size(), -1.0f);
        // The first call has a destination but no Lab values, so its table must stay at -1. The
        // second has no destination, and completing the call is its check.
        runRows("LabDistance", src, {{"color", reference}, {"dTable", pointer(untouched.data())}});
        runRows("LabDistance", src, {{"color", reference}, {"labTable", pointer(lab.data())}});
        QVERIFY(std::all_of(untouched.begin(), untouched.end(), [](float v) { return v == -1.0f; }));
    }

    void distanceKeyEdges()
    {
        const QImage src = colourRamp();
        const std::vector<float> lab = labTableOf(src);
        const QRgb reference = qRgb(30, 200, 60);
        // Type 1 matches the CIE76 distance recomputed below. Without a mask its key is left out
        // of the map, not passed as null.
        auto keyed = [&](int tolerance, int feathering, QImage *mask = nullptr) {
            QVariantMap keys{{"color", reference}, {"type", 1}, {"tolerance", tolerance},
                             {"feathering", feathering}, {"labTable", pointer(lab.data())}};
            if (mask)
                keys.insert("maskBitmapPtr", pointer(mask));
            return runRows("ChromakeyDistance", src, keys);
        };
        // Tolerance 0 changes nothing.
        QCOMPARE(pixelsOf(keyed(0, 50)), pixelsOf(src));

        float L, a, b;
        ColorUtil::RgbToLab(30, 200, 60, L, a, b);
        auto distance = [&](int i) {
            const float *p = &lab[size_t(i) * 3];
            return std::abs(ColorUtil::colorDistanceCie1976(L, a, b, p[0], p[1], p[2]));
        };
        // Feathering 0 is a hard edge at t = 0.33 x tolerance.
        const double t = 200 * 0.33;
        QImage mask = clearMask(src.size());
        const QList<QRgb> hard = pixelsOf(keyed(200, 0, &mask));
        const QList<QRgb> before = pixelsOf(src);
        int cleared = 0;
        for (int i = 0; i < hard.size(); ++i) {
            // t is 66 here. The comparison is strict, so a pixel at exactly t is kept, and the
            // mask follows the same decision.
            const bool near = distance(i) < t;
            QCOMPARE(hard[i], near ? 0u : before[i]);
            QCOMPARE(mask.constScanLine(i / src.width())[i % src.width()], uchar(near ? 255 : 0));
            cleared += near;
        }
        // Both outcomes have to occur, or the loop would pass without testing the edge.
        QVERIFY(cleared > 0 && cleared < hard.size());

        // Feathering 100: e = t / 5; linear from t - e to t + e.
        const double e = 100 * (0.2 * t) / 100;
        const QList<QRgb> soft = pixelsOf(keyed(200, 100));
        int between = 0;
        for (int i = 0; i < soft.size(); ++i) {
            // With t = 66, e is 13.2 and the ramp runs from 52.8 to 79.2. A pixel at distance 66
            // keeps 13.2 / 26.4, half of itself; the two ends are decided before the ramp formula
            // applies.
            const double d = distance(i);
            const QRgb expected = d >= t + e ? before[i] : d <= t - e ? 0u : scaledBy(before[i], (d - (t - e)) / ((t + e) - (t - e)));
            QCOMPARE(soft[i], expected);
            between += d > t - e && d < t + e;
        }
        QVERIFY(between > 0);

        // Without the Lab table nothing is written.
        const QImage start(src.size(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(pixelsOf(runRows("ChromakeyDistance", src, {{"color", reference}, {"tolerance", 200}}, 2, start)),
                 pixelsOf(start));
    }

    void distanceCutNeverRaisesTheMask()
    {
        const QImage src = colourRamp();
        const std::vector<float> lab = labTableOf(src);
        const QImage in = randomBytes(src.width(), src.height(), 7);
        float L, a, b;
        ColorUtil::RgbToLab(30, 200, 60, L, a, b);
        for (int feathering : {0, 60, 100}) {
            QImage out = clearMask(src.size());
            // The output starts at 200 to show that the result comes from the input mask and the
            // distance, not from what dstMask held.
            out.fill(200);
            runRows("ChromakeyDistanceCut", src,
                    {{"color", qRgb(30, 200, 60)}, {"tolerance", 200}, {"feathering", feathering},
                     {"labTable", pointer(lab.data())}, {"mask", pointer(&in)}, {"dstMask", pointer(&out)}});
            const double t = 200 * 0.33;
            const double e = feathering * (0.2 * t) / 100;
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x) {
                    const float *p = &lab[size_t(y * src.width() + x) * 3];
                    const double d = std::abs(ColorUtil::colorDistanceCie1976(L, a, b, p[0], p[1], p[2]));
                    const int input = in.constScanLine(y)[x];
                    const double lo = t - e, hi = t + e;
                    // Feathering 0 makes lo and hi equal; one of the first two tests then holds,
                    // so the division by hi - lo is not reached. At feathering 60 the ramp runs
                    // from 58.08 to 73.92, and d = 66 gives 127: an input of 200 falls to 127, an
                    // input of 50 stays.
                    const int keep = d >= hi ? 255 : d <= lo ? 0 : int((d - lo) / (hi - lo) * 255);
                    QCOMPARE(int(out.constScanLine(y)[x]), qMin(input, keep));
                }
            }
        }
        // Without the input or output mask nothing is written.
        QImage out = clearMask(src.size());
        out.fill(9);
        runRows("ChromakeyDistanceCut", src,
                {{"color", qRgb(30, 200, 60)}, {"tolerance", 200}, {"labTable", pointer(lab.data())}, {"dstMask", pointer(&out)}});
        for (int y = 0; y < out.height(); ++y)
            QVERIFY(maskRow(out, y).count(9) == out.width());
    }
};

LV_TEST_CLASS(TstChromakeyKernels)
#include "tst_chromakeykernels.moc"

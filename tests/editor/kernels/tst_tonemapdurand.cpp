/*
 * Runs tone-mapping kernels by name on small float planes and compares what they write with values
 * worked out again here, mostly in double. A test passes the addresses of its planes in a
 * QVariantMap and reads the results from those planes after the run. runPlanes takes a count of
 * rows and a number of threads, while runOneBand takes one band with its own startN and endN.
 * Several kernels write over their input, so the old values are copied first. A result shared by
 * all bands, such as a minimum, sits in a local variable that has to be seeded before the run.
 */
#include "LvTest.h"

#include "TonemapRuns.h"

#include <cmath>
#include <limits>

using namespace TonemapRuns;

namespace {

// Plane sizes: width, rows.
const QList<QSize> kDurandSizes = {QSize(1, 1), QSize(7, 3), QSize(1, 9), QSize(33, 17)};

// The tolerance is absolute up to a magnitude of 1 and relative above it: with the default, 3e-6
// around a wanted 0.01 but 1.2e-5 around a wanted 4. An undefined a or b makes the comparison
// false, so a NaN result fails the check.
bool durandClose(double a, double b, double rel = 3e-6)
{
    return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b));
}

// The sRGB transfer function (IEC 61966-2-1) of a linear value, in double.
double durandSrgb(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// The map holds addresses and no copies of the elements, so the planes have to outlive the run and
// must not be resized after this call. They are taken as non-const because several kernels write
// the new colour into these same planes.
QVariantMap durandColourKeys(Plane &r, Plane &g, Plane &b, int width)
{
    return {{"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())}, {"width", width}};
}

} // namespace

// The bilateral-filter operator's steps, the RGB / XYZ conversions, the
// luminance range and the Ashikhmin curve against their definitions.
class TstTonemapDurand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intensityAndSmallestPositive()
    {
        for (const QSize &size : kDurandSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            // Red and green reach down to -0.1, so some intensities can be zero or negative and
            // have to be left out of the smallest positive one.
            Plane r = randomPlane(n, 1, -0.1f, 1.0f), g = randomPlane(n, 2, -0.1f, 1.0f), b = randomPlane(n, 3);
            for (int threads : threadCounts()) {
                Plane dst(n, -1.0f);
                // Seeded above 1e10, the value a band offers when it finds nothing positive, so
                // that even such a band lowers it.
                float minpos = 1e20f;
                QVariantMap keys = durandColourKeys(r, g, b, w);
                keys.insert("dst", tmPtr(dst.data()));
                keys.insert("minpos", tmPtr(&minpos));
                runPlanes("DurandIntensity", w, h, h, keys, threads);
                // Starts at 1e10 like the bands do; on the 1 x 1 plane a single intensity that is
                // not positive leaves it there.
                double smallest = 1e10;
                for (size_t i = 0; i < n; ++i) {
                    const double want = (20.0 * r[i] + 40.0 * g[i] + b[i]) / 61.0;
                    QVERIFY(durandClose(dst[i], want));
                    // The expected minimum comes from the floats the kernel wrote, not from want,
                    // so float rounding of the intensity plays no part in the comparison below.
                    if (dst[i] > 0.0f)
                        smallest = std::min(smallest, double(dst[i]));
                }
                QCOMPARE(double(minpos), smallest);
            }
        }
        // Bands of intensities all zero or negative offer 1e10: a larger shared
        // value drops to it, a smaller one stays.
        Plane r = {0.0f, -1.0f, 0.0f, -0.5f}, g = {0.0f, 0.0f, -0.25f, 0.0f}, b = {0.0f, 0.0f, 0.0f, 0.0f};
        Plane dst(4);
        for (float start : {1e20f, 3.0f}) {
            // Two rows on three threads also covers a run with more threads than rows.
            for (int threads : {1, 3}) {
                float minpos = start;
                QVariantMap keys = durandColourKeys(r, g, b, 2);
                keys.insert("dst", tmPtr(dst.data()));
                keys.insert("minpos", tmPtr(&minpos));
                runPlanes("DurandIntensity", 2, 2, 2, keys, threads);
                // A start of 1e20 ends at 1e10, and a start of 3 stays 3 because 1e10 is not
                // smaller.
                QCOMPARE(minpos, start > 1e10f ? 1e10f : start);
            }
        }
    }

    // A cancelled band ends after its first row and still offers that row's minimum.
    void cancelledIntensityBandOffersItsRows()
    {
        // The intensities are 20/61 and 40/61 in the first row, 10/61 and 5/61 in the second. Had
        // the second row been reached, the minimum would be 5/61, about 0.082, instead of 20/61,
        // about 0.328.
        Plane r = {1.0f, 2.0f, 0.5f, 0.25f}, g(4, 0.0f), b(4, 0.0f), dst(4, -1.0f);
        float minpos = 1e20f;
        QVariantMap band = durandColourKeys(r, g, b, 2);
        band.insert("dst", tmPtr(dst.data()));
        band.insert("minpos", tmPtr(&minpos));
        band.insert("startN", 0);
        band.insert("endN", 2);
        runOneBand("DurandIntensity", 2, 2, band, true);
        QVERIFY(durandClose(minpos, 20.0 / 61.0));
        // The first element of the second row still has its fill value, so the band stopped before
        // that row.
        QCOMPARE(dst[2], -1.0f);
    }

    void logIntensityAndChromaticities()
    {
        // The plane holds intensities on entry and their logarithms on return. The 0, the 0.1 and
        // the -1 lie below the smallest positive value of 0.25 used here.
        Plane dst = {0.0f, 0.1f, 0.25f, 2.0f, 0.5f, -1.0f};
        Plane r = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, g(6, 0.5f), b(6, 0.125f);
        const Plane dst0 = dst, r0 = r;
        QVariantMap keys = durandColourKeys(r, g, b, 3);
        keys.insert("dst", tmPtr(dst.data()));
        // Passed as a plain number, unlike in DurandIntensity, where the same key carries an
        // address that the bands write to.
        keys.insert("minpos", 0.25f);
        runPlanes("DurandLog", 3, 2, 2, keys, 2);
        for (int i = 0; i < 6; ++i) {
            // An intensity of 0 (or below the smallest positive) is raised to it.
            const double intensity = std::max(0.25, double(dst0[i]));
            // The second element shows the floor at work: 0.1 is raised to 0.25, its logarithm is
            // about -1.386, and its red of 2 becomes 2 / 0.25 = 8. The same raised intensity has
            // to serve both the logarithm and the three divisions.
            QVERIFY(durandClose(dst[i], std::log(intensity)));
            QVERIFY(durandClose(r[i], r0[i] / intensity));
            QVERIFY(durandClose(g[i], 0.5 / intensity));
            QVERIFY(durandClose(b[i], 0.125 / intensity));
            QVERIFY(std::isfinite(dst[i]));
        }
    }

    void applyBaseAndDetail()
    {
        const int w = 9, h = 4;
        const size_t n = size_t(w * h);
        const Plane input = randomPlane(n, 5, -3.0f, 1.0f), base = randomPlane(n, 6, -3.0f, 0.5f);
        // The colours stay at 0.2 or above because the reference takes their logarithm.
        const Plane r0 = randomPlane(n, 7, 0.2f, 1.5f), g0 = randomPlane(n, 8, 0.2f, 1.5f),
                    b0 = randomPlane(n, 9, 0.2f, 1.5f);
        const double cf = 0.4, minb = -3.0;
        for (int threads : threadCounts()) {
            // Fresh copies for each thread count, since the kernel replaces the colours and a
            // second run would start from finished output.
            Plane r = r0, g = g0, b = b0;
            QVariantMap keys = durandColourKeys(r, g, b, w);
            keys.insert("input", tmPtr(input.data()));
            keys.insert("base", tmPtr(base.data()));
            keys.insert("minb", float(minb));
            keys.insert("cf", float(cf));
            runPlanes("DurandApply", w, h, h, keys, threads);
            // For cf = 0.4, gamma is about 0.472 and s about 0.689, so colours are drawn towards
            // grey. At cf = 1 both are 1 and the colours keep their saturation.
            const double gamma = std::pow(cf, 0.82), s = 2.48 * gamma / (1.48 * gamma + 1.0);
            for (size_t i = 0; i < n; ++i) {
                // cf × (base − minb) + (input − base) − 4.3, then the chromaticity to the s.
                const double t = cf * (base[i] - minb) + (input[i] - base[i]) - 4.3;
                // exp(s × ln c + t) is c to the s times e to the t, the linear value, which then
                // goes through the transfer function. With these ranges t lies between -6.4 and
                // -0.3, so both the linear and the power branch can be reached.
                const double want[3] = {durandSrgb(std::exp(s * std::log(r0[i]) + t)),
                                        durandSrgb(std::exp(s * std::log(g0[i]) + t)),
                                        durandSrgb(std::exp(s * std::log(b0[i]) + t))};
                QVERIFY2(std::fabs(r[i] - want[0]) < 2e-5, qPrintable(QString::number(r[i] - want[0])));
                QVERIFY(std::fabs(g[i] - want[1]) < 2e-5);
                QVERIFY(std::fabs(b[i] - want[2]) < 2e-5);
            }
        }
    }

    // e = ln(0.0031308) exactly takes the linear branch: with cf 1, minb −4.3 and
    // a chromaticity of 1, e is the input.
    void applyThresholdIsLinear()
    {
        const float e = float(std::log(0.0031308));
        // The three inputs lie on the threshold, below it and above it. The base of 0.7 cancels:
        // (0.7 + 4.3) + (input - 0.7) - 4.3 is the input again, and the logarithm of a colour of 1
        // adds nothing.
        Plane input = {e, e - 1.0f, e + 0.5f}, base(3, 0.7f), r(3, 1.0f), g(3, 1.0f), b(3, 1.0f);
        QVariantMap keys = durandColourKeys(r, g, b, 3);
        keys.insert("input", tmPtr(input.data()));
        keys.insert("base", tmPtr(base.data()));
        keys.insert("minb", -4.3f);
        keys.insert("cf", 1.0f);
        runPlanes("DurandApply", 3, 1, 1, keys, 1);
        QCOMPARE(r[0], 12.92f * std::exp(e));
        QCOMPARE(g[1], 12.92f * std::exp(e - 1.0f));
        // The power branch works on the exponent directly: 0.41666666 is 1 / 2.4, so exp(x / 2.4)
        // stands for exp(x) to the power 1 / 2.4.
        QCOMPARE(b[2], 1.055f * std::exp((e + 0.5f) * 0.41666666f) - 0.055f);
        QVERIFY(durandClose(r[2], durandSrgb(std::exp(double(e) + 0.5)), 1e-5));
    }

    void colourSpaces()
    {
        // D65 white: (1, 1, 1) is X 0.95047, Y 1, Z 1.08883; pure red's Y 0.2126729.
        Plane a = {1.0f, 1.0f}, b = {1.0f, 0.0f}, c = {1.0f, 0.0f}, x(2), y(2), z(2);
        // The first element is white and the second pure red, (1, 0, 0), which singles out the red
        // column of the matrix.
        runPlanes("TonemapRGB2XYZ", 2, 1, 1,
                  {{"width", 2}, {"in1", tmPtr(a.data())}, {"in2", tmPtr(b.data())}, {"in3", tmPtr(c.data())},
                   {"out1", tmPtr(x.data())}, {"out2", tmPtr(y.data())}, {"out3", tmPtr(z.data())}},
                  1);
        QVERIFY(durandClose(x[0], 0.95047, 1e-5));
        QVERIFY(durandClose(y[0], 1.0, 1e-5));
        QVERIFY(durandClose(z[0], 1.08883, 1e-5));
        // Red's Y is a single coefficient, so a tight tolerance works. White's Y is a sum of
        // three, 1.0000001 with the coefficients used below, and gets a wider one.
        QVERIFY(durandClose(y[1], 0.2126729, 1e-7));

        // There and back on the same planes gives the input back.
        for (const QSize &size : kDurandSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            const Plane r0 = randomPlane(n, 11, 0.0f, 4.0f), g0 = randomPlane(n, 12, 0.0f, 4.0f),
                        b0 = randomPlane(n, 13, 0.0f, 4.0f);
            for (int threads : threadCounts()) {
                Plane r = r0, g = g0, bl = b0;
                // Input and output are the same planes, so the kernel has to read all three
                // components of an element before it stores the first result.
                const QVariantMap keys = {{"width", w},
                                          {"in1", tmPtr(r.data())},
                                          {"in2", tmPtr(g.data())},
                                          {"in3", tmPtr(bl.data())},
                                          {"out1", tmPtr(r.data())},
                                          {"out2", tmPtr(g.data())},
                                          {"out3", tmPtr(bl.data())}};
                runPlanes("TonemapRGB2XYZ", w, h, h, keys, threads);
                for (size_t i = 0; i < n; ++i)
                    QVERIFY(durandClose(g[i], 0.2126729 * r0[i] + 0.7151522 * g0[i] + 0.0721750 * b0[i], 1e-6));
                runPlanes("TonemapXYZ2RGB", w, h, h, keys, threads);
                for (size_t i = 0; i < n; ++i) {
                    // The colours go up to 4, so the absolute tolerance is four times 4e-6.
                    QVERIFY2(std::fabs(r[i] - r0[i]) < 4e-6f * 4, qPrintable(QString::number(r[i] - r0[i])));
                    QVERIFY(std::fabs(g[i] - g0[i]) < 4e-6f * 4);
                    QVERIFY(std::fabs(bl[i] - b0[i]) < 4e-6f * 4);
                }
            }
        }
    }

    void minmaxMerge_data()
    {
        QTest::addColumn<QVector<float>>("row");
        QTest::addColumn<float>("wantMin");
        QTest::addColumn<float>("wantMax");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Shared values start at 100 and -100.
        QTest::newRow("plain") << QVector<float>{3.0f, 5.0f, 1.0f} << 1.0f << 5.0f;
        // The first element of a band seeds both its minimum and its maximum, so a row of one
        // value has to yield that value twice.
        QTest::newRow("one value seeds both") << QVector<float>{0.5f} << 0.5f << 0.5f;
        // Comparisons with NaN are false, so the NaN replaces neither 2 as the minimum nor the
        // running maximum.
        QTest::newRow("undefined after the first") << QVector<float>{2.0f, nan, 4.0f} << 2.0f << 4.0f;
        // Here NaN is the seed itself. Neither 1 nor 2 compares as smaller or larger than it, and
        // the merge into the shared values fails the same way, so 100 and -100 stay.
        QTest::newRow("undefined first leaves the shared") << QVector<float>{nan, 1.0f, 2.0f} << 100.0f << -100.0f;
    }
    void minmaxMerge()
    {
        QFETCH(QVector<float>, row);
        QFETCH(float, wantMin);
        QFETCH(float, wantMax);
        const int w = int(row.size());
        // Three rows: the band over the middle one compares that row only.
        Plane gray(size_t(3 * w), -1000.0f);
        // The outer rows keep -1000, which would turn up as the minimum if the band read beyond
        // its own row.
        std::copy(row.begin(), row.end(), gray.begin() + w);
        float minlum = 100.0f, maxlum = -100.0f;
        // endN is exclusive: 1 and 2 select the middle row alone.
        runOneBand("TonemapMinmax", w, 3,
                   {{"startN", 1}, {"endN", 2}, {"width", w}, {"gray", tmPtr(gray.data())},
                    {"minlum", tmPtr(&minlum)}, {"maxlum", tmPtr(&maxlum)}},
                   false);
        QCOMPARE(minlum, wantMin);
        QCOMPARE(maxlum, wantMax);
    }

    void minmaxOverBands()
    {
        const Plane gray = randomPlane(33 * 17, 21, -2.0f, 3.0f);
        for (int threads : threadCounts()) {
            float minlum = 1e30f, maxlum = -1e30f;
            runPlanes("TonemapMinmax", 33, 17, 17,
                      {{"width", 33}, {"gray", tmPtr(gray.data())}, {"minlum", tmPtr(&minlum)},
                       {"maxlum", tmPtr(&maxlum)}},
                      threads);
            // The extremes are elements of the plane and no arithmetic touches them, so the way
            // rows are split into bands cannot change them.
            QCOMPARE(minlum, *std::min_element(gray.begin(), gray.end()));
            QCOMPARE(maxlum, *std::max_element(gray.begin(), gray.end()));
        }
    }

    void normalizeLuminance_data()
    {
        QTest::addColumn<float>("minlum");
        QTest::addColumn<float>("maxlum");
        QTest::addColumn<bool>("changes");
        QTest::newRow("range") << 0.5f << 2.5f << true;
        // A flat range would divide by zero, so the plane has to come back unchanged.
        QTest::newRow("flat") << 1.0f << 1.0f << false;
        QTest::newRow("reversed") << 2.0f << 1.0f << false;
    }
    void normalizeLuminance()
    {
        QFETCH(float, minlum);
        QFETCH(float, maxlum);
        QFETCH(bool, changes);
        const Plane gray0 = {0.5f, 1.5f, 2.5f, 1.0f, 0.0f, 3.0f};
        Plane gray = gray0;
        runPlanes("TonemapNormalizeLum", 2, 3, 3,
                  {{"width", 2}, {"gray", tmPtr(gray.data())}, {"minlum", minlum}, {"maxlum", maxlum}}, 2);
        if (!changes) {
            QVERIFY(gray == gray0);
            return;
        }
        // Each value becomes (v - 0.5) / 2, so 1 gives 0.25. The 0 and the 3 lie outside the range
        // and are not clamped: they give -0.25 and 1.25. All of these are exact in binary, which
        // allows the plain comparison.
        QVERIFY(gray == (Plane{0.0f, 0.5f, 1.0f, 0.25f, -0.25f, 1.25f}));
    }

    void ashikhminScale()
    {
        Plane gray = {0.5f, 0.0f, 2.0f, 1e-6f}, level = {0.25f, 0.5f, 0.0f, 1.0f};
        Plane r = {1.0f, 1.0f, 1.0f, 1.0f}, g = {2.0f, 2.0f, 2.0f, 2.0f}, b = {0.5f, 0.5f, 0.5f, 0.5f};
        QVariantMap keys = durandColourKeys(r, g, b, 2);
        keys.insert("gray", tmPtr(gray.data()));
        keys.insert("level", tmPtr(level.data()));
        // The colours are multiplied by level over gray: 0.25 / 0.5 = 0.5 for the first element.
        // The other three each have one luminance below the floor, among them a gray of 0 that
        // would otherwise be a division by zero.
        runPlanes("AshikhminScale", 2, 2, 2, keys, 2);
        // Both luminances are held at 1e-5 or above.
        const double ratio[4] = {0.5, 0.5 / 1e-5, 1e-5 / 2.0, 1.0 / 1e-5};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(durandClose(r[i], ratio[i]), qPrintable(QString::number(i)));
            QVERIFY(durandClose(g[i], 2.0 * ratio[i]));
            QVERIFY(durandClose(b[i], 0.5 * ratio[i]));
        }
    }

    // Entry i of the table holds 10 i.
    void ashikhminSimpleEntries_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("entry");
        QTest::newRow("1.0") << 1.0f << 255.0f;
        // 0.999 × 255 = 254.745 is truncated to 254, not rounded to 255.
        QTest::newRow("0.999") << 0.999f << 254.0f;
        QTest::newRow("0") << 0.0f << 0.0f;
        QTest::newRow("0.5") << 0.5f << 127.0f;
        QTest::newRow("below 0") << -0.5f << 0.0f;
        QTest::newRow("above 1") << 2.0f << 255.0f;
        // NaN has no meaningful integer value, so it has to end at a fixed entry, the first one.
        QTest::newRow("undefined") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 255.0f;
    }
    void ashikhminSimpleEntries()
    {
        QFETCH(float, value);
        QFETCH(float, entry);
        // With 256 entries the index has to stay within 0 .. 255 whatever the input. As entry i
        // holds 10 i, the output tells which entry was read.
        Plane table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = 10.0f * float(i);
        Plane src = {value, 0.25f}, dst(2, -1.0f);
        runPlanes("AshikhminSimple", 1, 2, 2,
                  {{"width", 1}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}, {"tmbuf", tmPtr(table.data())}},
                  2);
        QCOMPARE(dst[0], 10.0f * entry);
        // The neighbour in the second row is looked up on its own: 0.25 × 255 = 63.75 selects
        // entry 63.
        QCOMPARE(dst[1], 630.0f);
    }
};

LV_TEST_CLASS(TstTonemapDurand)
#include "tst_tonemapdurand.moc"

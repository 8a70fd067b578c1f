/*
 * Runs the global tone-curve kernels by name over small float planes and compares the results with
 * formulas worked out on the test side. Arguments go in as a map of named values; planes and
 * single results such as a sum or a maximum are passed as pointers, so a kernel writes straight
 * into the test's buffers. Several kernels overwrite their input, which is why tests keep an
 * untouched copy or refill the plane before the next run.
 */
#include "LvTest.h"

#include "TonemapRuns.h"

#include <cfloat>
#include <cmath>

using namespace TonemapRuns;

namespace {

// Plane sizes the global kernels are checked on: width, rows.
const QList<QSize> kTonemapGlobalSizes = {QSize(1, 1), QSize(7, 3), QSize(1, 9), QSize(33, 17)};

// The bias is (lw / lwmax)^biasp, computed through logarithms. With the biasp used below, half the
// maximum gives 0.5^0.2345 = 0.85 and a divisor of ln(0.85 × 8 + 2) = ln 8.8; at the maximum the
// bias is 1 and the divisor ln 10, each times divider.
float dragoRef(float v, float avlum, float biasp, float divider, float logmaxlum)
{
    if (v == 0.0f)
        return 0.0f;
    const float lw = v / avlum;
    const float bias = std::exp((std::log(lw) - logmaxlum) * biasp);
    return std::log(lw + 1.0f) / (std::log(bias * 8.0f + 2.0f) * divider);
}

// The bound is absolute while the expected value b is below 1 and relative above it: 2e-6 for b =
// 0.5, 8e-6 for b = 4. So b must be the reference, and a NaN on either side fails.
bool tonemapClose(float a, float b, float rel = 2e-6f)
{
    return std::fabs(a - b) <= rel * std::max(1.0f, std::fabs(b));
}

} // namespace

// The global operators' kernels against their per-element definitions.
class TstTonemapGlobal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragoLevel()
    {
        const float biasp = std::log(0.85f) / -0.693147f;
        for (const QSize &size : kTonemapGlobalSizes) {
            const int w = size.width(), h = size.height();
            const Plane gray = randomPlane(size_t(w * h), 5, 0.0f, 2.0f);
            const float avlum = 0.3f, maxlum = 2.0f;
            const float m = maxlum / avlum, logmaxlum = std::log(m), divider = std::log10(1.0f + m);
            for (int threads : threadCounts()) {
                // The reference is never negative, so an element the kernel skips keeps -1 and
                // fails.
                Plane level(size_t(w * h), -1.0f);
                runPlanes("DragoLevel", w, h, h,
                          {{"width", w}, {"gray", tmPtr(gray.data())}, {"level", tmPtr(level.data())},
                           {"avlum", avlum}, {"biasp", biasp}, {"divider", divider}, {"logmaxlum", logmaxlum}},
                          threads);
                for (int i = 0; i < w * h; ++i)
                    QVERIFY2(tonemapClose(level[i], dragoRef(gray[i], avlum, biasp, divider, logmaxlum)),
                             qPrintable(QStringLiteral("%1: %2").arg(i).arg(level[i])));
            }
        }
        // At the maximum ln(Lw + 1) / (ln 10 × divider); black gives 0; a black
        // picture (log average 0) gives 0 everywhere.
        Plane gray = {1.0f, 0.0f, 0.5f};
        // With avlum 0.25 a maximum of 1 gives lw = 4, hence log10(1 + 4) and ln 4 below. The
        // first level is then ln 5 / (ln 10 × log10 5) = 1.
        Plane level(3, -1.0f);
        const float avlum = 0.25f, divider = std::log10(5.0f);
        QVariantMap keys = {{"width", 3}, {"gray", tmPtr(gray.data())}, {"level", tmPtr(level.data())}, {"avlum", avlum},
                            {"biasp", biasp}, {"divider", divider}, {"logmaxlum", std::log(4.0f)}};
        runPlanes("DragoLevel", 3, 1, 1, keys, 1);
        QVERIFY(tonemapClose(level[0], std::log(5.0f) / (std::log(10.0f) * divider)));
        QCOMPARE(level[1], 0.0f);
        // Only this entry changes; the pointers still lead to the same planes. level holds nonzero
        // results from the run before, so the kernel has to write the zeros itself.
        keys.insert("avlum", 0.0f);
        runPlanes("DragoLevel", 3, 1, 1, keys, 1);
        QVERIFY(level == Plane(3, 0.0f));
    }

    void scaleByNewOverOldLuminance()
    {
        for (const QSize &size : kTonemapGlobalSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            Plane gray = randomPlane(n, 1), level = randomPlane(n, 2);
            // Puts a black pixel in each size, even 1 × 1, so the factor 0 that replaces a
            // division by 0 is exercised every time.
            gray[0] = 0.0f;
            for (int threads : threadCounts()) {
                Plane r = randomPlane(n, 3), g = randomPlane(n, 4), b = randomPlane(n, 5);
                const Plane r0 = r, g0 = g, b0 = b;
                runPlanes("TonemapScale", w, h, h,
                          {{"width", w}, {"gray", tmPtr(gray.data())}, {"level", tmPtr(level.data())},
                           {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())}},
                          threads);
                for (size_t i = 0; i < n; ++i) {
                    // A pixel going from gray 0.5 to level 0.25 has all three channels halved,
                    // which keeps their ratios.
                    const float s = gray[i] == 0.0f ? 0.0f : level[i] / gray[i];
                    QCOMPARE(r[i], r0[i] * s);
                    QCOMPARE(g[i], g0[i] * s);
                    QCOMPARE(b[i], b0[i] * s);
                }
                QCOMPARE(r[0], 0.0f);
            }
        }
    }

    void logAverageSumsTheTable()
    {
        const Plane logbuf = logTable(1e-5);
        const int w = 9, h = 16;
        // Each element is 1 and picks entry 255, so the sum must be 9 × 16 = 144 times that entry,
        // within 1.44e-4.
        Plane ones(w * h, 1.0f);
        for (int threads : {1, 2, 16}) {
            Plane level(w * h, 0.0f);
            float sum = 0.0f;
            runPlanes("ReinhardLogavg", w, h, h,
                      {{"width", w}, {"gray", tmPtr(ones.data())}, {"level", tmPtr(level.data())}, {"sum", tmPtr(&sum)},
                       {"logbuf", tmPtr(logbuf.data())}},
                      threads);
            QVERIFY(level == ones);
            QVERIFY2(std::fabs(sum - w * h * logbuf[255]) <= 1e-6f * w * h, qPrintable(QString::number(sum)));

            const Plane gray = randomPlane(size_t(w * h), 8);
            sum = 0.0f;
            runPlanes("ReinhardLogavg", w, h, h,
                      {{"width", w}, {"gray", tmPtr(gray.data())}, {"level", tmPtr(level.data())}, {"sum", tmPtr(&sum)},
                       {"logbuf", tmPtr(logbuf.data())}},
                      threads);
            double want = 0.0;
            // The index is rounded down: 0.5 × 255 = 127.5 reads entry 127.
            for (float v : gray)
                want += logbuf[int(std::floor(v * 255.0))];
            QVERIFY(level == gray);
            QVERIFY2(std::fabs(sum - want) < 1e-3, qPrintable(QString::number(sum - want)));
        }
    }

    void scaleToTheKeyAndTakeTheMaximum()
    {
        const int w = 11, h = 5;
        for (int threads : threadCounts()) {
            // All values are below 0, so a maximum started from 0 in any thread would win and show
            // up as wrong. The seed for maxval is an element of the plane and so cannot exceed the
            // true maximum.
            Plane level = randomPlane(size_t(w * h), 12, -3.0f, -1.0f);
            const Plane before = level;
            float maxval = level[0];
            runPlanes("TonemapMaxvalue", w, h, h, {{"width", w}, {"level", tmPtr(level.data())}, {"maxval", tmPtr(&maxval)}},
                      threads);
            QCOMPARE(maxval, *std::max_element(before.begin(), before.end()));
            QVERIFY(maxval < 0.0f);

            // "scalefactor" comes as a double and is taken as a float.
            const double scalefactor = 1.0 / 3.0;
            // Scales the same plane, so the comparison with before also needs the maximum kernel
            // to have left it unchanged. The factor is 1/3 × 0.18 = 0.06: -2 becomes -0.12.
            runPlanes("ReinhardScalemid", w, h, h,
                      {{"width", w}, {"level", tmPtr(level.data())}, {"scalefactor", scalefactor}, {"key", 0.18f}},
                      threads);
            const float f = float(scalefactor) * 0.18f;
            for (int i = 0; i < w * h; ++i)
                QCOMPARE(level[i], before[i] * f);
        }
    }

    void reinhardCurve()
    {
        // lmax 1 maps 1 to 1 and 0 to 0; a large lmax tends to L / (L + 1).
        Plane level = {1.0f, 0.0f, 3.0f};
        runPlanes("ReinhardTonemap", 3, 1, 1, {{"width", 3}, {"level", tmPtr(level.data())}, {"lmax", 1.0f}}, 1);
        QCOMPARE(level[0], 1.0f);
        QCOMPARE(level[1], 0.0f);
        // With lmax 1 the factor L / lmax + 1 cancels the divisor L + 1, so L comes back: 4 × 3 /
        // 4 = 3.
        QCOMPARE(level[2], (3.0f / 1.0f + 1.0f) * 3.0f / 4.0f);
        level = {1.0f, 0.0f, 3.0f};
        runPlanes("ReinhardTonemap", 3, 1, 1, {{"width", 3}, {"level", tmPtr(level.data())}, {"lmax", 1e30f}}, 1);
        QVERIFY(tonemapClose(level[0], 0.5f) && tonemapClose(level[2], 0.75f));

        // A width of 3.7 is taken as 3: rows of three, so with four rows twelve
        // elements change and the thirteenth stays.
        for (int threads : threadCounts()) {
            // One element more than the 4 × 3 that may change, so the last one shows whether the
            // width was cut to 3.
            Plane plane = randomPlane(13, 4, 0.0f, 4.0f);
            const Plane before = plane;
            runPlanes("ReinhardTonemap", 13, 1, 4, {{"width", 3.7}, {"level", tmPtr(plane.data())}, {"lmax", 9.0f}},
                      threads);
            for (int i = 0; i < 12; ++i) {
                const float L = before[i];
                QCOMPARE(plane[i], (L / 9.0f + 1.0f) * L / (L + 1.0f));
            }
            QCOMPARE(plane[12], before[12]);
        }
    }
};

LV_TEST_CLASS(TstTonemapGlobal)
#include "tst_tonemapglobal.moc"

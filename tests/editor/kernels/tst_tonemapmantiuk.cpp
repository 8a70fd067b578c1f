/*
 * Checks kernels that work on gradients, on rod and cone responses and on lookup tables, each
 * against a reference written out here, partly in double. The gradient kernels fit together:
 * forward differences of a plane fill an array of x and y pairs, an element-wise product scales
 * such pairs, and backward differences add them up into a divergence plane. The gradient kernel
 * takes its output through a view holding pointer, width and height, while the others get bare
 * pointers and a width. Many kernels work in place, so runs start from fresh copies of the same
 * input.
 */
#include "LvTest.h"

#include "TonemapGradient.h"
#include "TonemapRuns.h"

#include <cmath>
#include <limits>

using namespace TonemapRuns;

namespace {

using Gradients = std::vector<XYGradient>;

// Single rows and columns matter here: in them every element lies on a border, where one of the
// two differences has no neighbour.
const QList<QSize> kMantiukSizes = {QSize(1, 1), QSize(6, 1), QSize(1, 6), QSize(7, 5), QSize(33, 17)};

// Absolute bound below an expected value of 1, relative above it; b is the reference.
bool mantiukClose(double a, double b, double rel = 3e-6)
{
    return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b));
}

// The y parts use a seed 100 higher than the x parts, so the two differ and swapped components are
// noticed.
Gradients mantiukRandomGradients(size_t n, quint32 seed)
{
    const Plane xs = randomPlane(n, seed, -1.0f, 1.0f), ys = randomPlane(n, seed + 100, -1.0f, 1.0f);
    Gradients g(n);
    for (size_t i = 0; i < n; ++i)
        g[i] = {xs[i], ys[i]};
    return g;
}

// The rod-and-cone curve of one channel, in double.
double pattanaikRef(double c, double Y, double sr, double sc, double brod, double bcone, double dx, double dy, double dz,
                    double sd, double dsbydw)
{
    const double q = std::pow(Y, 0.73), p = std::pow(sr, 0.73), k = std::pow(sc, 0.73);
    // Both responses saturate with luminance: at Y = sr the rod part is brod / 2, at Y = sc the
    // cone part bcone / 2.
    const double rod = brod * q / (q + p), cone = bcone * q / (q + k), A = rod + cone;
    // The weights are shares of the total response and add up to 1. Without any response the plain
    // values are kept, which avoids 0 / 0.
    const double wr = A > 0 ? rod / A : rod, wc = A > 0 ? cone / A : cone;
    // This is the slope of the cone response over ln Y, divided by sd, and it serves as the
    // exponent of the colour ratio. At Y = sc, q equals k and it becomes 0.73 × bcone / 4 / sd,
    // for example 0.126 with bcone 0.9 and sd 1.3.
    const double n = q * 0.73 * k * bcone / ((q + k) * (q + k)) / sd;
    double v = (A - dx) * dy + dz;
    // The next step divides by 1 - v, so v has to stay below 1; below 0 the power would have no
    // real value.
    v = v < 1 ? std::max(v, 0.0) : 1.0 - std::ldexp(1.0, -23);
    // Inverts the response curve: v = 0.5 gives a ratio of 1 and therefore L = dsbydw.
    const double L = std::pow(v / (1 - v), 1 / 0.73) * dsbydw;
    // Divides by Y, so this reference only serves pixels with luminance above 0; black is tested
    // separately.
    return (std::pow(c / Y, n) * wc + wr) * L;
}

} // namespace

// The contrast-domain, rod-and-cone and tone-curve kernels against their
// definitions on small planes and gradient arrays.
class TstTonemapMantiuk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeByTheMaximum()
    {
        const int w = 7, h = 5;
        const size_t n = size_t(w * h);
        Plane gray0 = randomPlane(n, 1, 0.0f, 50.0f);
        Plane r0 = randomPlane(n, 2, 0.0f, 50.0f), g0 = randomPlane(n, 3, 0.0f, 50.0f), b0 = randomPlane(n, 4);
        gray0[0] = 0.0f;
        r0[0] = 2e-5f;
        r0[1] = 0.0f;
        // The maximum only sets the floor, here 6e-6; the expected values are not divided by 60.
        // Gray 30 becomes log10 30 = 1.477, not log10 0.5. Of the pixels set above, red 2e-5 lies
        // over the floor and red 0 is raised to it.
        const double maxlum = 60.0, floor = 60.0 * 1e-7;
        for (int threads : threadCounts()) {
            Plane gray = gray0, r = r0, g = g0, b = b0;
            runPlanes("MantiukNormalizeRGBL", w, h, h,
                      {{"width", w}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())},
                       {"gray", tmPtr(gray.data())}, {"maxlum", float(maxlum)}},
                      threads);
            for (size_t i = 0; i < n; ++i) {
                // Taken from the untouched copy, since the gray plane now holds logarithms. The
                // channels must be divided by the linear luminance, not by its logarithm.
                const double l = std::max(double(gray0[i]), floor);
                QVERIFY(mantiukClose(gray[i], std::log10(l), 1e-5));
                QVERIFY(mantiukClose(r[i], std::max(double(r0[i]), floor) / l, 1e-5));
                QVERIFY(mantiukClose(g[i], std::max(double(g0[i]), floor) / l, 1e-5));
                QVERIFY(mantiukClose(b[i], std::max(double(b0[i]), floor) / l, 1e-5));
            }
            // Gray 0 divides by the floor and writes its logarithm: 2e-5 / 6e-6.
            QVERIFY(mantiukClose(gray[0], std::log10(floor), 1e-6));
            QVERIFY(mantiukClose(r[0], 2e-5 / floor, 1e-5));
        }
    }

    void gradientsOfALevel()
    {
        for (const QSize &size : kMantiukSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            const Plane src = randomPlane(n, 7, -2.0f, 2.0f);
            for (int threads : threadCounts()) {
                // Source values from -2 to 2 differ by at most 4, so a remaining -9 can only be an
                // element that was not written.
                Gradients g(n, XYGradient{-9.0f, -9.0f});
                TonemapGradientView view{g.data(), w, h};
                runPlanes("MantiukGradient", w, h, h, {{"src", tmPtr(src.data())}, {"gradient", tmPtr(&view)}},
                          threads);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const size_t i = size_t(y * w + x);
                        // Forward difference to the right neighbour. The last column has none and
                        // gets 0, as does the last row for y, so a 1 × 1 plane gives (0, 0).
                        QCOMPARE(g[i].x, x == w - 1 ? 0.0f : src[i + 1] - src[i]);
                        QCOMPARE(g[i].y, y == h - 1 ? 0.0f : src[i + size_t(w)] - src[i]);
                    }
                }
            }
        }
        // The ramp x + 10 y: 1 and 10 inside, 0 in the last column and row.
        Plane ramp(12);
        // Element 5 is 1 + 10 = 11; its right neighbour is 12 and the one below 21, which gives
        // the pair (1, 10).
        for (int i = 0; i < 12; ++i)
            ramp[i] = float(i % 4 + 10 * (i / 4));
        Gradients g(12);
        TonemapGradientView view{g.data(), 4, 3};
        runPlanes("MantiukGradient", 4, 3, 3, {{"src", tmPtr(ramp.data())}, {"gradient", tmPtr(&view)}}, 2);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(g[i].x, i % 4 == 3 ? 0.0f : 1.0f);
            QCOMPARE(g[i].y, i >= 8 ? 0.0f : 10.0f);
        }
    }

    // A view without elements, or larger than the declared source plane, writes nothing.
    void gradientViewsThatDoNotFit_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<bool>("elements");
        QTest::newRow("no elements") << 4 << 3 << false;
        QTest::newRow("no width") << 0 << 3 << true;
        QTest::newRow("no rows") << 4 << 0 << true;
        QTest::newRow("wider than the plane") << 5 << 3 << true;
        QTest::newRow("taller than the plane") << 4 << 4 << true;
    }
    void gradientViewsThatDoNotFit()
    {
        QFETCH(int, viewWidth);
        QFETCH(int, viewHeight);
        QFETCH(bool, elements);
        const Plane src = randomPlane(20, 3);
        // Twenty elements hold even the largest views, 5 × 3 and 4 × 4, so a kernel that wrongly
        // accepted one would write inside this array and be noticed by the changed -9.
        Gradients g(20, XYGradient{-9.0f, -9.0f});
        TonemapGradientView view{elements ? g.data() : nullptr, viewWidth, viewHeight};
        runPlanes("MantiukGradient", 4, 3, 3, {{"src", tmPtr(src.data())}, {"gradient", tmPtr(&view)}}, 1);
        for (const XYGradient &e : g)
            QVERIFY(e.x == -9.0f && e.y == -9.0f);
    }

    void multiplyElementWise()
    {
        const int w = 5, h = 4;
        const Gradients src = mantiukRandomGradients(size_t(w * h), 11), dst0 = mantiukRandomGradients(size_t(w * h), 12);
        for (int threads : threadCounts()) {
            // The product replaces dst, so each run needs a fresh copy, and dst0 stays as the
            // second factor of the expectation.
            Gradients dst = dst0;
            runPlanes("MantiukMultiply", w, h, h, {{"width", w}, {"dst", tmPtr(dst.data())}, {"src", tmPtr(src.data())}},
                      threads);
            for (size_t i = 0; i < dst.size(); ++i) {
                QCOMPARE(dst[i].x, src[i].x * dst0[i].x);
                QCOMPARE(dst[i].y, src[i].y * dst0[i].y);
            }
        }
        Gradients a = {{2.0f, 3.0f}}, b = {{0.5f, -4.0f}};
        runPlanes("MantiukMultiply", 1, 1, 1, {{"width", 1}, {"dst", tmPtr(a.data())}, {"src", tmPtr(b.data())}}, 1);
        QVERIFY(a[0].x == 1.0f && a[0].y == -12.0f);
    }

    void divergenceAdds()
    {
        for (const QSize &size : kMantiukSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            const Gradients g = mantiukRandomGradients(n, 21);
            // The plane starts with random values, so a kernel that overwrites instead of adding
            // fails.
            const Plane div0 = randomPlane(n, 22);
            Plane first;
            for (int threads : threadCounts()) {
                Plane div = div0;
                runPlanes("MantiukDivergence", w, h, h,
                          {{"width", w}, {"gradient", tmPtr(g.data())}, {"div", tmPtr(div.data())}}, threads);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const size_t i = size_t(y * w + x);
                        // Backward difference, the counterpart of the forward one above: the first
                        // column has no left neighbour and takes its own x alone. The y part does
                        // the same in the first row.
                        const double dx = x > 0 ? double(g[i].x) - g[i - 1].x : g[i].x;
                        const double dy = y > 0 ? double(g[i].y) - g[i - size_t(w)].y : g[i].y;
                        QVERIFY(std::fabs(div[i] - (dx + dy + div0[i])) < 1e-6);
                    }
                }
                // Every thread count gives the same plane.
                if (first.empty())
                    first = div;
                QVERIFY(div == first);
            }
        }
    }

    // Row 0 takes g(x, 0).y alone in whichever band it lies; a band starting
    // below it subtracts the row above, which it only reads.
    void divergenceRowZeroByBand()
    {
        const Gradients g = {{1.0f, 2.0f}, {3.0f, 5.0f}, {0.5f, 7.0f}, {0.25f, 11.0f}};
        Plane div(4, 0.0f);
        // The band is half open: startN 1 and endN 2 mean row 1 only. It gives 0.5 + 5 = 5.5 and
        // -0.25 + 6 = 5.75, and row 0 stays 0.
        runOneBand("MantiukDivergence", 2, 2,
                   {{"startN", 1}, {"endN", 2}, {"width", 2}, {"gradient", tmPtr(g.data())}, {"div", tmPtr(div.data())}},
                   false);
        QVERIFY(div == (Plane{0.0f, 0.0f, 0.5f + (7.0f - 2.0f), (0.25f - 0.5f) + (11.0f - 5.0f)}));
        // Row 0 follows on the same plane and gives 1 + 2 = 3 and 2 + 5 = 7. Row 1 must keep its
        // values, so bands can run in either order.
        runOneBand("MantiukDivergence", 2, 2,
                   {{"startN", 0}, {"endN", 1}, {"width", 2}, {"gradient", tmPtr(g.data())}, {"div", tmPtr(div.data())}},
                   false);
        QVERIFY(div == (Plane{1.0f + 2.0f, (3.0f - 1.0f) + 5.0f, 5.5f, 5.75f}));
    }

    void pattanaikCurve()
    {
        const int w = 9, h = 4;
        const size_t n = size_t(w * h);
        const Plane gray = randomPlane(n, 31, 0.01f, 5.0f);
        const Plane r0 = randomPlane(n, 32, 0.01f, 5.0f), g0 = randomPlane(n, 33, 0.01f, 5.0f),
                    b0 = randomPlane(n, 34, 0.01f, 5.0f);
        // The total response stays between 0 and 0.6 + 0.9 = 1.5, so the display value lies
        // between 0.03 and 0.63. Neither limit of the curve is reached here; the upper one has its
        // own test below.
        const double sr = 0.4, sc = 1.2, brod = 0.6, bcone = 0.9, dx = 0.05, dy = 0.4, dz = 0.05, sd = 1.3,
                     dsbydw = 0.7;
        for (int threads : threadCounts()) {
            Plane r = r0, g = g0, b = b0;
            runPlanes("PattanaikTonemap", w, h, h,
                      {{"width", w}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())},
                       {"gray", tmPtr(gray.data())}, {"sigma_rod", sr}, {"sigma_cone", sc}, {"disp_x", dx},
                       {"disp_y", dy}, {"disp_z", dz}, {"brod", brod}, {"bcone", bcone}, {"s_d", sd},
                       {"dsbydw", dsbydw}},
                      threads);
            for (size_t i = 0; i < n; ++i) {
                auto want = [&](float c) { return pattanaikRef(c, gray[i], sr, sc, brod, bcone, dx, dy, dz, sd, dsbydw); };
                QVERIFY2(mantiukClose(r[i], want(r0[i]), 2e-5), qPrintable(QString("%1 %2").arg(r[i]).arg(want(r0[i]))));
                QVERIFY(mantiukClose(g[i], want(g0[i]), 2e-5));
                QVERIFY(mantiukClose(b[i], want(b0[i]), 2e-5));
            }
        }
    }

    // A display value of 1 or more is held two steps below 1, so the curve stays
    // finite; a pixel without luminance is black.
    void pattanaikEdges_data()
    {
        QTest::addColumn<double>("dispY");
        QTest::addColumn<double>("dispZ");
        QTest::addColumn<float>("gray");
        // With disp_x 0 the display value is A × disp_y + disp_z.
        QTest::newRow("display value exactly 1") << 0.0 << 1.0 << 1.0f;
        QTest::newRow("display value above 1") << 1.0 << 1.0 << 1.0f;
        QTest::newRow("display value far above 1") << 1.0 << 40.0 << 1.0f;
        // The display value here is 0 × 1 + 0.1 = 0.1, well inside the range, so the black result
        // must come from the missing luminance.
        QTest::newRow("no luminance") << 1.0 << 0.1 << 0.0f;
    }
    void pattanaikEdges()
    {
        QFETCH(double, dispY);
        QFETCH(double, dispZ);
        QFETCH(float, gray);
        Plane r = {0.5f}, g = {1.0f}, b = {2.0f}, Y = {gray};
        runPlanes("PattanaikTonemap", 1, 1, 1,
                  {{"width", 1}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())},
                   {"gray", tmPtr(Y.data())}, {"sigma_rod", 0.4}, {"sigma_cone", 1.2}, {"disp_x", 0.0},
                   {"disp_y", dispY}, {"disp_z", dispZ}, {"brod", 0.6}, {"bcone", 0.9}, {"s_d", 1.0}, {"dsbydw", 1.0}},
                  1);
        if (gray == 0.0f) {
            QVERIFY(r[0] == 0.0f && g[0] == 0.0f && b[0] == 0.0f);
            return;
        }
        // (v / (1 − v))^(1 / 0.73) with v = 1 − 2^−23, whatever the colour weights.
        const double v = 1.0 - std::ldexp(1.0, -23), L = std::pow(v / (1.0 - v), 1.0 / 0.73);
        // Red and blue have ratios 0.5 and 2 to gray. Their exponent is about 0.16 here, so the
        // colour factors stay near 0.89 and 1.12, far inside the bounds.
        for (float c : {r[0], g[0], b[0]}) {
            QVERIFY(std::isfinite(c));
            QVERIFY2(c > 0.3 * L && c < 3.0 * L, qPrintable(QString("%1 %2").arg(c).arg(L)));
        }
        // With gray 1 the green ratio is 1: (1 × wc + wr) × L = L.
        QVERIFY2(mantiukClose(g[0], L, 1e-4), qPrintable(QString("%1 %2").arg(g[0]).arg(L)));
    }

    void multiplyThePlanes()
    {
        // Each channel has its own seed, so planes that are mixed up do not pass.
        const Plane r0 = randomPlane(21, 41), g0 = randomPlane(21, 42), b0 = randomPlane(21, 43);
        for (int threads : threadCounts()) {
            Plane r = r0, g = g0, b = b0;
            runPlanes("TonemapMultiply", 7, 3, 3,
                      {{"width", 7}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())},
                       {"multiplier", 2.5f}},
                      threads);
            for (int i = 0; i < 21; ++i) {
                QCOMPARE(r[i], r0[i] * 2.5f);
                QCOMPARE(g[i], g0[i] * 2.5f);
                QCOMPARE(b[i], b0[i] * 2.5f);
            }
        }
    }

    // Entry i of the table holds 10 i.
    void maiTableEntries_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("entry");
        QTest::newRow("0.0019 (0.48)") << 0.0019f << 0.0f;
        // The entry is floor(value × 255 + 0.5), limited to 0 to 255, so halves go up: 127.5
        // becomes 128.
        QTest::newRow("0.5 (127.5 upwards)") << 0.5f << 128.0f;
        QTest::newRow("0.3 (76.5 upwards)") << 0.3f << 77.0f;
        QTest::newRow("1.0") << 1.0f << 255.0f;
        QTest::newRow("1.5") << 1.5f << 255.0f;
        QTest::newRow("below 0") << -0.3f << 0.0f;
        // Converting NaN or infinity to an integer is undefined in C++, so these two rows fix the
        // results: entry 0 for NaN, the last entry for infinity.
        QTest::newRow("undefined") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 255.0f;
    }
    void maiTableEntries()
    {
        QFETCH(float, value);
        QFETCH(float, entry);
        Plane table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = 10.0f * float(i);
        // The second element is a fixed neighbour: 0.2 × 255 = 51 reads 510 whatever the first one
        // holds.
        Plane src = {value, 0.2f}, dst(2, -1.0f);
        runPlanes("MaiLogLuminance", 1, 2, 2,
                  {{"width", 1}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}, {"safelog", tmPtr(table.data())}},
                  2);
        QCOMPARE(dst[0], 10.0f * entry);
        QCOMPARE(dst[1], 510.0f);
        // The tested value sits first in red, second in green and in both places in blue, so each
        // channel has to do its own lookup. The results replace the inputs.
        Plane r = {value, 0.2f}, g = {0.2f, value}, b = {value, value};
        runPlanes("MaiTonemap", 2, 1, 1,
                  {{"width", 2}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())}, {"blue", tmPtr(b.data())},
                   {"safelog", tmPtr(table.data())}},
                  1);
        QVERIFY(r == (Plane{10.0f * entry, 510.0f}));
        QVERIFY(g == (Plane{510.0f, 10.0f * entry}));
        QVERIFY(b == (Plane{10.0f * entry, 10.0f * entry}));
    }

    // The safe log table of the operator gives the safe natural log of the level.
    void maiSafeLogLuminance()
    {
        Plane safelog(256);
        // Entry 0 holds ln 0.00001 = -11.51 instead of minus infinity.
        for (int i = 0; i < 256; ++i)
            safelog[i] = float(std::log(std::max(i / 255.0, 0.00001)));
        // The range reaches past 0 and 1 on both sides, so the limits of the index are used too.
        const Plane src = randomPlane(33 * 17, 51, -0.1f, 1.1f);
        for (int threads : threadCounts()) {
            // No logarithm in the table is above 0, so an element left at 1 fails.
            Plane dst(src.size(), 1.0f);
            runPlanes("MaiLogLuminance", 33, 17, 17,
                      {{"width", 33}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())},
                       {"safelog", tmPtr(safelog.data())}},
                      threads);
            for (size_t i = 0; i < src.size(); ++i) {
                // The expectation repeats the rounding to a level, not the logarithm of the source
                // itself: 0.5 becomes level 128 and gives ln(128 / 255) = -0.689.
                const double level = std::min(255.0, std::max(0.0, std::floor(src[i] * 255.0 + 0.5)));
                QVERIFY(mantiukClose(dst[i], std::log(std::max(level / 255.0, 0.00001)), 1e-6));
            }
        }
    }
};

LV_TEST_CLASS(TstTonemapMantiuk)
#include "tst_tonemapmantiuk.moc"

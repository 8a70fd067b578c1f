/*
 * Runs the gradient-domain tone-mapping kernels on small planes and compares them with per-element
 * references, hand-worked numbers and properties such as a constant plane staying constant. The
 * kernels get plane addresses and parameters in a QVariantMap and write their results through
 * those addresses. Where stages build on each other, as blur pass 1 on pass 0 or the divergence on
 * the attenuated gradients, the test runs them in that order on the same planes. Output planes are
 * often filled with a value the kernel would not produce, so an element left unwritten shows. Many
 * checks repeat over several thread counts, as the split into bands must not change the result.
 */
#include "LvTest.h"

#include "TonemapRuns.h"

#include <cmath>

using namespace TonemapRuns;

namespace {

// One-element, one-column and one-row planes are here for the borders, where an element has no
// neighbour on one or both sides; 3 x 3 has a single interior element.
const QList<QSize> kFattalSizes = {QSize(1, 1), QSize(3, 3), QSize(7, 5), QSize(1, 6), QSize(6, 1), QSize(33, 17)};

// Element (x, y) of a plane w wide, its coordinates held within w x h.
float fattalAt(const Plane &p, int w, int h, int x, int y)
{
    x = std::max(0, std::min(x, w - 1));
    y = std::max(0, std::min(y, h - 1));
    return p[size_t(y * w + x)];
}

// The 1-2-1 blur along x (pass 0) or y (pass 1) with the ends weighted 3 and 1.
Plane fattalBlurRef(const Plane &in, int w, int h, bool alongY)
{
    // The tests compare this result with ==, so the terms are kept in single precision and in a
    // fixed order; regrouping a sum could change its last bit and fail them.
    Plane out(in.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int len = alongY ? h : w, i = alongY ? y : x;
            // Reads element j of the line through (x, y), along y or along x, so one set of
            // weights serves both passes.
            auto v = [&](int j) { return alongY ? fattalAt(in, w, h, x, j) : fattalAt(in, w, h, j, y); };
            // The first element is tested before the last, so a line of one element takes the
            // first branch and gives (3 v + v) / 4 = v. The branch for the last element, which
            // reads v(len - 2), is reached only from two elements up.
            float r;
            if (i == 0)
                r = (3.0f * v(0) + v(len > 1 ? 1 : 0)) * 0.25f;
            else if (i == len - 1)
                r = (3.0f * v(len - 1) + v(len - 2)) * 0.25f;
            else
                r = (2.0f * v(i) + v(i - 1) + v(i + 1)) * 0.25f;
            out[size_t(y * w + x)] = r;
        }
    }
    return out;
}

// Absolute up to a magnitude of 1, relative above it. A NaN on either side makes the comparison
// false.
bool fattalClose(float a, float b, float rel = 2e-6f)
{
    return std::fabs(a - b) <= rel * std::max(1.0f, std::fabs(b));
}

} // namespace

// The gradient-domain kernels against their per-element definitions and hand
// computations on small planes.
class TstTonemapFattal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logLuminance()
    {
        const Plane gray = randomPlane(35, 3);
        for (int threads : threadCounts()) {
            Plane level(35, 0.0f);
            // The work is counted in elements here, 35 of them, and not in rows.
            runPlanes("FattalLogluminance", 35, 1, 35,
                      {{"level", tmPtr(level.data())}, {"gray", tmPtr(gray.data())}, {"maxlum", 0.8f}}, threads);
            for (int i = 0; i < 35; ++i)
                QCOMPARE(level[i], std::log(gray[i] * 100.0f / 0.8f + 0.0001f));
            // No luminance maximum: the floor, finite.
            runPlanes("FattalLogluminance", 35, 1, 35,
                      {{"level", tmPtr(level.data())}, {"gray", tmPtr(gray.data())}, {"maxlum", 0.0f}}, threads);
            // With a maximum of 0 the luminance term drops out and ln(0.0001), about -9.21,
            // remains for each element; dividing by that 0 would give infinity or NaN.
            QVERIFY(level == Plane(35, std::log(0.0001f)));
        }
    }

    void blurBothPasses()
    {
        for (const QSize &size : kFattalSizes) {
            const int w = size.width(), h = size.height();
            const size_t n = size_t(w * h);
            const Plane input = randomPlane(n, 17);
            for (int threads : threadCounts()) {
                Plane temp(n, -1.0f), dest(n, -1.0f);
                const QVariantMap keys = {{"width", w}, {"height", h}, {"input", tmPtr(input.data())},
                                          {"temp", tmPtr(temp.data())}, {"dest", tmPtr(dest.data())}};
                QVariantMap pass0 = keys, pass1 = keys;
                pass0.insert("pass", 0);
                pass1.insert("pass", 1);
                runPlanes("FattalGaussblur", w, h, h, pass0, threads);
                // Pass 0 writes temp alone; dest still has its fill value.
                QVERIFY(dest == Plane(n, -1.0f));
                const Plane wantTemp = fattalBlurRef(input, w, h, false);
                QVERIFY2(temp == wantTemp, qPrintable(QStringLiteral("%1x%2").arg(w).arg(h)));
                // Pass 1 is counted in columns, so w takes the place of h as the count. It reads
                // the temp that pass 0 has just filled and cannot run before it.
                runPlanes("FattalGaussblur", w, h, w, pass1, threads);
                QVERIFY2(dest == fattalBlurRef(wantTemp, w, h, true), qPrintable(QStringLiteral("%1x%2").arg(w).arg(h)));
                // Another pass does nothing.
                QVariantMap other = keys;
                // With neither 0 nor 1 as the pass, dest has to keep the result of the run before.
                other.insert("pass", 2);
                const Plane keep = dest;
                runPlanes("FattalGaussblur", w, h, w, other, threads);
                QVERIFY(dest == keep);
            }
        }
        // A constant plane stays, borders included; the ends are weighted 3 and 1.
        Plane flat(35, 0.625f), temp(35), dest(35);
        const QVariantMap keys = {{"width", 7}, {"height", 5}, {"input", tmPtr(flat.data())}, {"temp", tmPtr(temp.data())},
                                  {"dest", tmPtr(dest.data())}};
        // p0 carries no pass key at all, so the check on dest below also relies on a missing key
        // meaning pass 0: otherwise temp would still be zeros when pass 1 reads it.
        QVariantMap p0 = keys, p1 = keys;
        p1.insert("pass", 1);
        runPlanes("FattalGaussblur", 7, 5, 5, p0, 2);
        runPlanes("FattalGaussblur", 7, 5, 7, p1, 2);
        // 0.625 and its small multiples are exact in binary, so the blurred plane equals the input
        // bit for bit.
        QVERIFY(dest == flat);
        Plane row = {1.0f, 0.0f, 0.0f, 0.0f, 5.0f}, rowOut(5);
        runPlanes("FattalGaussblur", 5, 1, 1,
                  {{"pass", 0}, {"width", 5}, {"height", 1}, {"input", tmPtr(row.data())}, {"temp", tmPtr(rowOut.data())}},
                  1);
        // By hand: 3 × 1 / 4 = 0.75 at the left end, 1 / 4 = 0.25 beside it, 5 / 4 = 1.25 and 3 ×
        // 5 / 4 = 3.75 on the right. The sum stays 6, as the 3 and 1 weights lose nothing at the
        // borders.
        QVERIFY(rowOut == (Plane{0.75f, 0.25f, 0.0f, 1.25f, 3.75f}));
    }

    void downsampleAndUpsample()
    {
        // 5 x 3 into 2 x 1: means of the 2 x 2 blocks; the last column and row left out.
        Plane src(15);
        for (int i = 0; i < 15; ++i)
            src[i] = float(i);
        Plane half(2, -1.0f);
        // The plane is given with the source's 5 x 3 while the count is the single destination
        // row; width is the destination's and swidth the source's.
        runPlanes("TonemapDownsample", 5, 3, 1,
                  {{"width", 2}, {"swidth", 5}, {"dst", tmPtr(half.data())}, {"src", tmPtr(src.data())}}, 1);
        // The blocks average to 12 / 4 = 3 and 20 / 4 = 5.
        QVERIFY(half == (Plane{(0.0f + 1 + 5 + 6) * 0.25f, (2.0f + 3 + 7 + 8) * 0.25f}));
        const Plane big = randomPlane(33 * 17, 5);
        for (int threads : threadCounts()) {
            Plane out(16 * 8, -1.0f);
            runPlanes("TonemapDownsample", 33, 17, 8,
                      {{"width", 16}, {"swidth", 33}, {"dst", tmPtr(out.data())}, {"src", tmPtr(big.data())}}, threads);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    QCOMPARE(out[size_t(y * 16 + x)],
                             (big[size_t(2 * y * 33 + 2 * x)] + big[size_t(2 * y * 33 + 2 * x + 1)]
                              + big[size_t((2 * y + 1) * 33 + 2 * x)] + big[size_t((2 * y + 1) * 33 + 2 * x + 1)])
                                 * 0.25f);
        }

        // 2 x 2 into 5 x 5 and 3 x 3 into 7 x 7: 2 x 2 blocks, reads held within the source.
        for (const QSize &from : {QSize(2, 2), QSize(3, 3), QSize(1, 1)}) {
            // The destination is one wider and higher than twice the source, the odd size that
            // halving leaves behind. For a source of 3 the last column is 6, and 6 / 2 = 3 lies
            // past the end, so it is held at 2 and the last source column appears three times.
            const int sw = from.width(), sh = from.height(), w = 2 * sw + 1, h = 2 * sh + 1;
            const Plane s = randomPlane(size_t(sw * sh), 9);
            for (int threads : threadCounts()) {
                Plane out(size_t(w * h), -1.0f);
                runPlanes("TonemapUpsample", w, h, h,
                          {{"width", w}, {"swidth", sw}, {"sheight", sh}, {"dst", tmPtr(out.data())},
                           {"src", tmPtr(s.data())}},
                          threads);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        QCOMPARE(out[size_t(y * w + x)], s[size_t(std::min(y / 2, sh - 1) * sw + std::min(x / 2, sw - 1))]);
            }
        }
    }

    void gradients()
    {
        for (const QSize &size : kFattalSizes) {
            const int w = size.width(), h = size.height();
            const Plane src = randomPlane(size_t(w * h), 23);
            for (int threads : threadCounts()) {
                Plane dst(size_t(w * h), -1.0f);
                // A double shared by all bands, which add their sums of gradients to it; it has to
                // be 0 before the run.
                double grad = 0.0;
                runPlanes("FattalGradients", w, h, h,
                          {{"width", w}, {"height", h}, {"divider", 4.0f}, {"grad", tmPtr(&grad)},
                           {"dst", tmPtr(dst.data())}, {"src", tmPtr(src.data())}},
                          threads);
                double sum = 0.0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        // On the border the missing neighbour is the element itself, so the
                        // difference spans one step instead of two while the divider stays the
                        // same. The direction of the differences does not matter, since both are
                        // squared.
                        const float gx = (fattalAt(src, w, h, x - 1, y) - fattalAt(src, w, h, x + 1, y)) / 4.0f;
                        const float gy = (fattalAt(src, w, h, x, y + 1) - fattalAt(src, w, h, x, y - 1)) / 4.0f;
                        const float g = std::sqrt(gy * gy + gx * gx);
                        QCOMPARE(dst[size_t(y * w + x)], g);
                        sum += g;
                    }
                }
                // Bands add partial sums in varying order and grouping, so the last bits of the
                // total may differ from this row-by-row sum.
                QVERIFY(std::fabs(grad - sum) <= 1e-12 * std::max(1.0, sum));
            }
        }
        // Constant: 0 everywhere, 0 added. The ramp x with divider 2: 1 inside, 0.5
        // in the first and last columns.
        Plane flat(20, 3.0f), ramp(20), dst(20);
        for (int i = 0; i < 20; ++i)
            ramp[i] = float(i % 5);
        double grad = 0.0;
        QVariantMap keys = {{"width", 5}, {"height", 4}, {"divider", 2.0f}, {"grad", tmPtr(&grad)},
                            {"dst", tmPtr(dst.data())}, {"src", tmPtr(flat.data())}};
        runPlanes("FattalGradients", 5, 4, 4, keys, 2);
        QVERIFY(dst == Plane(20, 0.0f));
        QCOMPARE(grad, 0.0);
        // grad is not reset in between: the flat plane added 0, so the ramp's sum still starts
        // from 0.
        keys.insert("src", tmPtr(ramp.data()));
        runPlanes("FattalGradients", 5, 4, 4, keys, 2);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(dst[i], i % 5 == 0 || i % 5 == 4 ? 0.5f : 1.0f);
        // Each of the four rows adds 4, which makes 16.
        QCOMPARE(grad, 4.0 * (0.5 + 1 + 1 + 1 + 0.5));
    }

    void attenuationFactors()
    {
        const int w = 9, h = 4;
        const Plane src = randomPlane(w * h, 31, 0.0f, 0.3f);
        for (bool newfattal : {false, true}) {
            for (int threads : threadCounts()) {
                // Starts with factors other than 1 so that the two modes differ: newfattal
                // multiplies the factor already there, the other mode replaces it.
                Plane dst = randomPlane(w * h, 32, 0.5f, 2.0f);
                const Plane before = dst;
                runPlanes("FattalApplyGradients", w, h, h,
                          {{"width", w}, {"avggrad", 0.05f}, {"alfa", 0.1f}, {"beta", 0.85f}, {"noise", 0.002f},
                           {"newfattal", newfattal}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}},
                          threads);
                const float a = 0.05f * 0.1f;
                for (int i = 0; i < w * h; ++i) {
                    // The exponent is -0.15, so gradients below 0.003 are raised and larger ones
                    // reduced: at 0.003 the base is 0.005 / 0.005 = 1, a gradient of 0 gives about
                    // 1.14 and one of 0.3 about 0.54. The floor of 0.0001 and the noise keep the
                    // base above 0, where a negative exponent would give infinity.
                    const float v = std::pow((std::max(src[i], 0.0001f) + 0.002f) / a, 0.85f - 1.0f);
                    QVERIFY(fattalClose(dst[i], newfattal ? before[i] * v : v));
                }
                // A flat level (average gradient 0) keeps its factors at 1.
                runPlanes("FattalApplyGradients", w, h, h,
                          {{"width", w}, {"avggrad", 0.0f}, {"alfa", 0.1f}, {"beta", 0.85f}, {"noise", 0.002f},
                           {"newfattal", newfattal}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}},
                          threads);
                // An average gradient of 0 makes the divisor a zero, so infinities or NaN would
                // appear here without a case of its own. With newfattal the plane still holds the
                // earlier products, so finiteness is what is checked there.
                for (float v : dst)
                    QVERIFY(std::isfinite(v));
                if (!newfattal)
                    QVERIFY(dst == Plane(w * h, 1.0f));
            }
        }
    }

    // H = x + 10 y with factors 1 + x on a 4 x 4 plane, by hand: the last column
    // and row take the one before the last as their next.
    void attenuateAndDivergenceByHand()
    {
        Plane H(16), fi(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                H[size_t(y * 4 + x)] = float(x + 10 * y);
                fi[size_t(y * 4 + x)] = float(1 + x);
            }
        // Each entry is the sum of the two factors times half the difference in H: (1 + 2) × 1 / 2
        // = 1.5 at the left. The last column looks back to column 2, so the difference is -1 and
        // (4 + 3) × -1 / 2 = -3.5.
        const Plane gxRow = {1.5f, 2.5f, 3.5f, -3.5f};
        // Downwards both factors are 1 + x and H grows by 10, which gives 10 (1 + x); the last row
        // looks back and has the opposite sign.
        const Plane gyRow = {10.0f, 20.0f, 30.0f, 40.0f};
        // Each element is gx minus its left neighbour's plus gy minus the one above; in the first
        // column and row the element's own value counts twice instead. So (0, 0) is 2 × 1.5 + 2 ×
        // 10 = 23, (1, 1) is 2.5 - 1.5 + 0 = 1, and (3, 3) is -3.5 - 3.5 - 40 - 40 = -87.
        const Plane divergence = {23, 41, 61, 73, 3, 1, 1, -7, 3, 1, 1, -7, -17, -39, -59, -87};
        for (int threads : threadCounts()) {
            Plane gx(16, 0.0f), gy(16, 0.0f), div(16, 0.0f);
            runPlanes("FattalAttenuate", 4, 4, 4,
                      {{"width", 4}, {"height", 4}, {"src", tmPtr(H.data())}, {"fi", tmPtr(fi.data())},
                       {"dstx", tmPtr(gx.data())}, {"dsty", tmPtr(gy.data())}},
                      threads);
            for (int i = 0; i < 16; ++i) {
                QCOMPARE(gx[i], gxRow[i % 4]);
                QCOMPARE(gy[i], i < 12 ? gyRow[i % 4] : -gyRow[i % 4]);
            }
            // Takes the gradients the attenuation has just written, so this run has to come
            // second.
            runPlanes("FattalDivergence", 4, 4, 4,
                      {{"width", 4}, {"srcx", tmPtr(gx.data())}, {"srcy", tmPtr(gy.data())}, {"dst", tmPtr(div.data())}},
                      threads);
            QVERIFY(div == divergence);
        }
        // A single gx of 1 at (0, 0): 2 there and -1 at (1, 0); zero fields give 0.
        Plane gx(16, 0.0f), gy(16, 0.0f), div(16, 5.0f);
        runPlanes("FattalDivergence", 4, 4, 4,
                  {{"width", 4}, {"srcx", tmPtr(gx.data())}, {"srcy", tmPtr(gy.data())}, {"dst", tmPtr(div.data())}}, 1);
        // div was filled with 5, so the zeros show that the kernel overwrites its output and does
        // not add to it.
        QVERIFY(div == Plane(16, 0.0f));
        gx[0] = 1.0f;
        runPlanes("FattalDivergence", 4, 4, 4,
                  {{"width", 4}, {"srcx", tmPtr(gx.data())}, {"srcy", tmPtr(gy.data())}, {"dst", tmPtr(div.data())}}, 1);
        QCOMPARE(div[0], 2.0f);
        QCOMPARE(div[1], -1.0f);
        // Element 4 is (0, 1), one row down: gx acts along its own row only.
        QCOMPARE(div[4], 0.0f);
    }

    // Planes one element wide or high: the element is its own next, so the
    // gradient across is 0 and every value finite.
    void attenuateOnThinPlanes_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("1 x 1") << 1 << 1;
        QTest::newRow("1 x 5") << 1 << 5;
        QTest::newRow("5 x 1") << 5 << 1;
        QTest::newRow("2 x 3") << 2 << 3;
    }
    void attenuateOnThinPlanes()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const size_t n = size_t(w * h);
        const Plane H = randomPlane(n, 3), fi = randomPlane(n, 4, 0.5f, 1.5f);
        // The fill value would remain in any element the kernel skipped.
        Plane gx(n, -7.0f), gy(n, -7.0f);
        runPlanes("FattalAttenuate", w, h, h,
                  {{"width", w}, {"height", h}, {"src", tmPtr(H.data())}, {"fi", tmPtr(fi.data())},
                   {"dstx", tmPtr(gx.data())}, {"dsty", tmPtr(gy.data())}},
                  2);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The next element of the last one is the one before it, and the maximum with 0
                // turns that into the element itself on a side of one: its difference is then H -
                // H = 0. In the 2 x 3 plane column 1 looks back to column 0.
                const int xn = x + 1 < w ? x + 1 : std::max(w - 2, 0), yn = y + 1 < h ? y + 1 : std::max(h - 2, 0);
                const size_t i = size_t(y * w + x);
                // The literal 0.5 is a double, so the product is formed in double and rounded to
                // float once at the end.
                QCOMPARE(gx[i], float((fi[size_t(y * w + xn)] + fi[i]) * ((H[size_t(y * w + xn)] - H[i]) * 0.5)));
                QCOMPARE(gy[i], float((fi[size_t(yn * w + x)] + fi[i]) * ((H[size_t(yn * w + x)] - H[i]) * 0.5)));
                if (w == 1)
                    QCOMPARE(gx[i], 0.0f);
                if (h == 1)
                    QCOMPARE(gy[i], 0.0f);
            }
        }
    }

    void exponentAndSaturation()
    {
        const int w = 7, h = 5;
        const size_t n = size_t(w * h);
        const Plane src = randomPlane(n, 3, -4.0f, 2.0f);
        const Plane gray = randomPlane(n, 4, 0.0f, 1.0f), calc = randomPlane(n, 5, 0.0f, 1.0f);
        for (int threads : threadCounts()) {
            Plane dst(n, 0.0f);
            runPlanes("FattalExponentiate", w, h, h,
                      {{"width", w}, {"gamma", 0.7f}, {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}}, threads);
            for (size_t i = 0; i < n; ++i)
                QVERIFY(fattalClose(dst[i], std::exp(src[i] * 0.7f)));

            // Red goes down to -0.2 to cover colours outside the range, which are held at 0.
            Plane r = randomPlane(n, 6, -0.2f, 1.0f), g = randomPlane(n, 7), b = randomPlane(n, 8);
            const Plane r0 = r, g0 = g, b0 = b;
            runPlanes("FattalSaturation", w, h, h,
                      {{"width", w}, {"saturation", 0.6f}, {"red", tmPtr(r.data())}, {"green", tmPtr(g.data())},
                       {"blue", tmPtr(b.data())}, {"gray", tmPtr(gray.data())}, {"calc", tmPtr(calc.data())}},
                      threads);
            for (size_t i = 0; i < n; ++i) {
                // Both luminances have a floor of 0.0001, so a black element does not divide by 0.
                const float L = std::max(gray[i], 0.0001f), Ln = std::max(calc[i], 0.0001f);
                // The ratio is held at 0 before pow, because a negative base with the fractional
                // exponent 0.6 gives NaN. A colour equal to its luminance has ratio 1 and becomes
                // exactly the new luminance, whatever the saturation.
                auto want = [&](float v) { return std::pow(std::max(v / L, 0.0f), 0.6f) * Ln; };
                QVERIFY(fattalClose(r[i], want(r0[i])));
                QVERIFY(fattalClose(g[i], want(g0[i])));
                QVERIFY(fattalClose(b[i], want(b0[i])));
                if (r0[i] < 0.0f)
                    QCOMPARE(r[i], 0.0f);
            }
            // Saturation 1 with calc equal to gray gives the colour back.
            Plane r1 = r0;
            // Negative reds would be held at 0 and could not come back, so their magnitudes are
            // used.
            for (float &v : r1)
                v = std::fabs(v);
            const Plane keep = r1;
            // Starting at 0.01 keeps the luminance clear of the 0.0001 floor. The same plane
            // serves as gray and calc, so v / L × L returns v up to rounding.
            Plane gray1 = randomPlane(n, 9, 0.01f, 1.0f);
            runPlanes("FattalSaturation", w, h, h,
                      {{"width", w}, {"saturation", 1.0f}, {"red", tmPtr(r1.data())}, {"green", tmPtr(g.data())},
                       {"blue", tmPtr(b.data())}, {"gray", tmPtr(gray1.data())}, {"calc", tmPtr(gray1.data())}},
                      threads);
            // Green and blue went into this run already converted by the one before, so red alone
            // is compared.
            for (size_t i = 0; i < n; ++i)
                QVERIFY(fattalClose(r1[i], keep[i], 1e-6f));
        }
    }
};

LV_TEST_CLASS(TstTonemapFattal)
#include "tst_tonemapfattal.moc"

// The gradient pyramid of the contrast-domain operator: its levels, gradients,
// divergence sum and resampling, the transducer and weights, and the
// conjugate-gradient solve against a direct solve of the same system.
#include "LvTest.h"

#include "PyramidT.h"
#include "TonemapEngineRuns.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace TonemapEngineRuns;

namespace {

// body on the controller thread, with the caller to bind pyramids to.
void pyramidOnRun(int threads, const std::function<void(EngineCaller &)> &body)
{
    // The 1 x 1 image is only there to satisfy runEngine and its pixels are never read. Because
    // body returns void, QCOMPARE and QVERIFY can be used in it; a failing one leaves body alone,
    // and the test function goes on after the run.
    runEngine(threads, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
        body(caller);
        return im;
    });
}

void pyramidFill(Array2D<float> &plane, int w, int h, const std::function<float(int, int)> &f)
{
    // Array2D takes columns first, in resize and in element access, while PyramidT takes rows
    // first. Non-square cases go wrong if the two orders are mixed up.
    plane.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane(x, y) = f(x, y);
}

QList<QSize> pyramidSizes(int w, int h)
{
    // The arguments are swapped on purpose: width and height come in, rows and columns go on. A
    // side under 3 gives no level at all, and the returned list is then empty.
    PyramidT p{size_t(h), size_t(w)};
    QList<QSize> sizes;
    for (int k = 0; k < p.levelCount(); ++k)
        sizes << QSize(int(p.level(k).getCols()), int(p.level(k).getRows()));
    return sizes;
}

// Solves M x = b by Gaussian elimination with partial pivoting, in double.
std::vector<double> pyramidDirectSolve(std::vector<double> m, std::vector<double> b)
{
    // Both arguments are taken by value because the elimination overwrites them. The matrix is
    // stored row by row, so entry (r, c) is m[r * n + c].
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(m[r * n + c]) > std::fabs(m[pivot * n + c]))
                pivot = r;
        for (size_t k = 0; k < n; ++k)
            std::swap(m[c * n + k], m[pivot * n + k]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            // The factor is read before the inner loop, whose first step (k = c) clears the very
            // entry it came from. The division needs a non-zero pivot, so the matrix must not be
            // singular.
            const double f = m[r * n + c] / m[c * n + c];
            for (size_t k = c; k < n; ++k)
                m[r * n + k] -= f * m[c * n + k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    // Back substitution from the last row up, so each x[k] with k > i is already known. The
    // test-and-decrement form lets the unsigned index reach 0 and stop without wrapping round.
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k)
            s -= m[i * n + k] * x[k];
        x[i] = s / m[i * n + i];
    }
    return x;
}

} // namespace

class TstMantiukPyramid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each level halves both sides, rounding down, until a side would fall under 3. So 7 x 7 goes
    // to 3 x 3, while 1000 x 3 stays alone because its next level would be 500 x 1.
    void levels()
    {
        QCOMPARE(pyramidSizes(1000, 3), (QList<QSize>{QSize(1000, 3)}));
        QCOMPARE(pyramidSizes(6, 6), (QList<QSize>{QSize(6, 6), QSize(3, 3)}));
        QCOMPARE(pyramidSizes(7, 7), (QList<QSize>{QSize(7, 7), QSize(3, 3)}));
        QCOMPARE(pyramidSizes(12, 12), (QList<QSize>{QSize(12, 12), QSize(6, 6), QSize(3, 3)}));
        QCOMPARE(pyramidSizes(2, 50), QList<QSize>());
        // The sides are 1000, 500, 250, 125, 62, 31, 15, 7 and 3, which makes nine levels.
        QCOMPARE(pyramidSizes(1000, 1000).size(), 9);
        PyramidT p(6, 6);
        for (qint64 i = 0; i < p.level(1).size(); ++i)
            QVERIFY(p.level(1)(i).x == 0.0f && p.level(1)(i).y == 0.0f);
    }

    // Forward differences with the last column's gx and the last row's gy 0 on
    // every level; a constant plane has none and no divergence.
    void gradientsAndDivergence()
    {
        // The ramp is 13 wide, so its first reduction to 6 x 6 meets an odd side; the flat plane
        // is 12 x 12 and halves evenly to 6 and 3.
        Array2D<float> ramp, flat, div;
        pyramidFill(ramp, 13, 12, [](int x, int y) { return float(x * x + 3 * y); });
        pyramidFill(flat, 12, 12, [](int, int) { return 2.5f; });
        // Starting at -1 makes the zero check after the run meaningful: a cell that
        // computeSumOfDivergence skipped would still hold -1.
        pyramidFill(div, 12, 12, [](int, int) { return -1.0f; });
        pyramidOnRun(3, [&](EngineCaller &caller) {
            PyramidT p(12, 13);
            p.setController(caller.controller());
            p.computeGradients(ramp, 0, 100);
            QCOMPARE(p.levelCount(), 3);
            QCOMPARE(p.level(0)(4, 2).x, 9.0f);  // 25 - 16
            QCOMPARE(p.level(0)(4, 2).y, 3.0f);
            for (int k = 0; k < p.levelCount(); ++k) {
                const Array2D<XYGradient> &l = p.level(k);
                for (qint64 y = 0; y < l.getRows(); ++y)
                    QCOMPARE(l(l.getCols() - 1, y).x, 0.0f);
                for (qint64 x = 0; x < l.getCols(); ++x)
                    QCOMPARE(l(x, l.getRows() - 1).y, 0.0f);
                QVERIFY(l(0, 0).x != 0.0f);
            }
            // A constant (the 2 x 2 means of an even plane keep it exactly).
            PyramidT c(12, 12);
            c.setController(caller.controller());
            c.computeGradients(flat, 0, 100);
            for (int k = 0; k < c.levelCount(); ++k)
                for (qint64 i = 0; i < c.level(k).size(); ++i)
                    QVERIFY(c.level(k)(i).x == 0.0f && c.level(k)(i).y == 0.0f);
            // This reads the gradients stored in c, so it has to follow computeGradients. The
            // result is checked outside the lambda, as div outlives the run.
            c.computeSumOfDivergence(div);
        });
        for (qint64 i = 0; i < div.size(); ++i)
            QCOMPARE(div(i), 0.0f);
    }

    void resampling()
    {
        std::vector<float> in(16), half(4), back(16);
        for (int i = 0; i < 16; ++i)
            in[size_t(i)] = float(i + 1);
        // The sizes passed are those of the larger plane, for reduction and enlargement alike. The
        // first output is the mean of 1, 2, 5 and 6, which is 3.5; the last is the mean of 11, 12,
        // 15 and 16, which is 13.5.
        matrixDownsample(4, 4, in.data(), half.data());
        QCOMPARE(half, (std::vector<float>{3.5f, 5.5f, 11.5f, 13.5f}));
        // Enlarging by two repeats each value over a 2 x 2 block with no blending. Pixel (2, 3)
        // takes index (3 / 2) * 2 + 2 / 2 = 3, so it gets 13.5.
        matrixUpsample(4, 4, half.data(), back.data());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(back[size_t(y * 4 + x)], half[size_t((y / 2) * 2 + x / 2)]);
        // The area-weighted reduction of 7 x 7 keeps a constant and the total
        // (each output pixel covers 7/3 x 7/3 input pixels).
        std::vector<float> seven(49, 3.0f), three(9);
        matrixDownsample(7, 7, seven.data(), three.data());
        for (float v : three)
            QVERIFY(std::fabs(v - 3.0f) < 1e-5f);
        std::mt19937 rng(2);
        for (float &v : seven)
            v = float(rng() % 100);
        matrixDownsample(7, 7, seven.data(), three.data());
        double in7 = 0.0, out3 = 0.0;
        for (float v : seven)
            in7 += v;
        for (float v : three)
            out3 += v;
        // Each output is a mean over 49 / 9 input pixels, so the output sum has to be multiplied
        // by that area before it can equal the input sum. The tolerance is 1 % of the total.
        QVERIFY2(std::fabs(out3 * (49.0 / 9.0) - in7) < 1e-2 * in7, qPrintable(QString::number(out3 * 49 / 9 - in7)));
        // An odd enlargement keeps a constant too.
        std::vector<float> small(9, 1.5f), big(49);
        matrixUpsample(7, 7, small.data(), big.data());
        for (float v : big)
            QVERIFY(std::fabs(v - 1.5f) < 1e-5f);
    }

    void transducer()
    {
        const TransformToR toR(1.0f);
        const TransformToG toG(1.0f);
        QCOMPARE(toR(0.0f), 0.0f);
        // At 5 the contrast is far past the end of the response table, so the response stops at
        // exactly 1. Negative input mirrors positive input.
        QCOMPARE(toR(5.0f), 1.0f);
        QCOMPARE(toR(-5.0f), -1.0f);
        // W = 10^(0.1 ln 10) - 1 = 0.69925 lies between 0.686754 (step 27) and
        // 0.753519: the response 27/106 + (0.69925 - 0.686754) / 0.066765 / 106.
        const double w = std::pow(10.0, 0.1 * 2.3025851) - 1.0;
        QVERIFY(std::fabs(w - 0.69925) < 1e-5);
        const double response = 0.254717 + 0.009434 * (w - 0.686754) / (0.753519 - 0.686754);
        QVERIFY2(std::fabs(toR(0.1f) - response) < 1e-5, qPrintable(QString::number(toR(0.1f), 'g', 8)));
        QVERIFY(std::fabs(response - 0.25648) < 1e-5);
        // The round trip does not return its input but the input times ln 10: 0.1 becomes 0.23026.
        QVERIFY2(std::fabs(toG(toR(0.1f)) - 0.23026f) < 1e-4f, qPrintable(QString::number(toG(toR(0.1f)))));
        QVERIFY(std::fabs(toG(-toR(0.1f)) + 0.23026f) < 1e-4f);
        // Input 2 would come back as 2 x 2.3026 = 4.605 if the table had no end. The response has
        // already reached its top value, so the way back yields the table's limit,
        // log10(10511.081) = 4.0216.
        const float saturated = toG(toR(2.0f));
        QVERIFY(std::fabs(saturated - std::log(10511.081) / 2.3025851) < 1e-4);
        QVERIFY(std::fabs(saturated - 4.0216f) < 1e-3f);
        // A detail factor of 2 halves what comes back.
        QVERIFY(std::fabs(TransformToG(2.0f)(TransformToR(2.0f)(0.05f)) - 0.05f * 2.3025851f) < 1e-4f);
    }

    void weights()
    {
        // Magnitudes under 0.001 are raised to 0.001, since the power of 0 would be 0 and the
        // weight infinite. At 1 the power is 1 and the weight is 1 / 0.038737 = 25.815.
        QCOMPARE(calculateScaleFactor(0.0f), calculateScaleFactor(0.001f));
        QVERIFY(std::fabs(calculateScaleFactor(0.001f) - 1.0 / (std::pow(0.001, 0.537756) * 0.038737)) < 0.05);
        QVERIFY(std::fabs(calculateScaleFactor(0.001f) - 1059.6f) < 0.1f);
        QVERIFY(std::fabs(calculateScaleFactor(1.0f) - 25.815f) < 1e-3f);
        QCOMPARE(calculateScaleFactor(-1.0f), calculateScaleFactor(1.0f));
        // NaN fails every ordered comparison, so it needs its own check: it must end at the same
        // floor and not spread through the weights.
        QCOMPARE(calculateScaleFactor(std::nanf("")), calculateScaleFactor(0.001f));
    }

    // The weighted system of a 6 x 6 pyramid: conjugate gradients reach the
    // tolerance and agree with a direct solve (the constant left out: A has
    // the constants as its null space); itmax 0 leaves x; bands change nothing.
    void solverMatchesDirectSolve()
    {
        const int w = 6, h = 6, n = w * h;
        // These planes live outside the thread loop because the direct solve after it uses b and
        // x. Both passes overwrite them, so what remains comes from the run with eight threads.
        Array2D<float> target, b, x, unchanged;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(0.0f, 1.0f);
        pyramidFill(target, w, h, [&](int, int) { return d(rng); });
        std::vector<double> matrix(size_t(n) * n);
        QList<float> oneThread, eight;
        for (int threads : {1, 8}) {
            pyramidOnRun(threads, [&](EngineCaller &caller) {
                PyramidT pp(h, w), weights(h, w);
                pp.setController(caller.controller());
                weights.setController(caller.controller());
                pp.computeGradients(target, 0, 0);
                // The order matters: the weights are taken from the unscaled gradients, then
                // multiply applies them to pp, and only then is the divergence b formed. With b
                // built this way, target itself solves the system.
                pp.computeScaleFactors(weights);
                pp.multiply(weights);
                b.resize(w, h);
                pp.computeSumOfDivergence(b);
                // A column by column.
                Array2D<float> unit(w, h), column(w, h);
                for (int j = 0; j < n; ++j) {
                    std::fill(unit.data(), unit.data() + n, 0.0f);
                    // Multiplying A by a plane that is 1 at j and 0 elsewhere yields column j of
                    // A. Doing so for all 36 cells writes out the full matrix that the direct
                    // solver needs, with j as the column index.
                    unit(j) = 1.0f;
                    multiplyA(pp, weights, unit, column);
                    for (int i = 0; i < n; ++i)
                        matrix[size_t(i) * n + j] = column(i);
                }
                pyramidFill(unchanged, w, h, [](int x0, int y0) { return float(x0 - y0); });
                // With no iterations allowed, the call must return 0 and leave its starting plane
                // alone. The plane x0 - y0 is not constant, so a reset or a shift would show in
                // the check after the run.
                QCOMPARE(lincg(pp, weights, b, unchanged, 0, 1e-6f), 0);
                pyramidFill(x, w, h, [](int, int) { return 0.0f; });
                const int iterations = lincg(pp, weights, b, x, 500, 1e-6f);
                // Staying under the limit of 500 shows that the tolerance ended the solve and not
                // the iteration cap.
                QVERIFY(iterations > 0 && iterations < 500);
                Array2D<float> ax(w, h);
                multiplyA(pp, weights, x, ax);
                double res = 0.0, bb = 0.0;
                for (int i = 0; i < n; ++i) {
                    res += double(b(i) - ax(i)) * (b(i) - ax(i));
                    bb += double(b(i)) * b(i);
                }
                // The residual is computed afresh from x instead of trusting the solver's own
                // figure. Both sums are of squares, so 1e-10 means a relative length of 1e-5, ten
                // times the tolerance passed to lincg.
                QVERIFY2(res / bb < 1e-10, qPrintable(QString::number(res / bb)));
            });
            (threads == 1 ? oneThread : eight) = planeValues(x);
            for (int y = 0; y < h; ++y)
                for (int x0 = 0; x0 < w; ++x0)
                    QCOMPARE(unchanged(x0, y), float(x0 - y));
        }
        QCOMPARE(oneThread, eight);
        // M = A + J / n takes the constants out of the null space.
        std::vector<double> rhs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            rhs[size_t(i)] = b(i);
            for (int j = 0; j < n; ++j)
                matrix[size_t(i) * n + j] += 1.0 / n;
        }
        // The added 1 / n per entry makes the matrix invertible and also fixes the mean. The
        // entries of b sum to zero, up to rounding, as the divergence of gradients that vanish at
        // the border, so the direct solution has mean 0. That is why x has its mean removed before
        // the comparison.
        const std::vector<double> direct = pyramidDirectSolve(matrix, rhs);
        double mean = 0.0;
        for (int i = 0; i < n; ++i)
            mean += x(i);
        mean /= n;
        for (int i = 0; i < n; ++i)
            QVERIFY2(std::fabs(x(i) - mean - direct[size_t(i)]) < 1e-3,
                     qPrintable(QString("%1: %2 against %3").arg(i).arg(x(i) - mean).arg(direct[size_t(i)])));
        // The solve rebuilds the plane it took the gradients from (up to a constant).
        double tmean = 0.0;
        for (int i = 0; i < n; ++i)
            tmean += target(i);
        tmean /= n;
        for (int i = 0; i < n; ++i)
            QVERIFY(std::fabs(x(i) - mean - (target(i) - tmean)) < 1e-3);
    }

    // Nothing to solve: a zero right-hand side leaves x; no levels leave it too.
    void degenerateSolves()
    {
        Array2D<float> x, b;
        pyramidFill(x, 8, 8, [](int xx, int) { return float(xx); });
        pyramidFill(b, 8, 8, [](int, int) { return 0.0f; });
        pyramidOnRun(2, [&](EngineCaller &caller) {
            PyramidT pp(8, 8), weights(8, 8);
            pp.setController(caller.controller());
            weights.setController(caller.controller());
            QCOMPARE(lincg(pp, weights, b, x, 50, 0.005f), 0);
            // Two rows are too few for a level, so this pyramid is empty. transformToLuminance
            // must then report 0 iterations and keep thin as it was, where column 3 holds 3.
            PyramidT none(2, 8);
            Array2D<float> thin;
            pyramidFill(thin, 8, 2, [](int xx, int) { return float(xx); });
            QCOMPARE(transformToLuminance(none, thin, 50, 0.005f), 0);
            QCOMPARE(thin(3, 1), 3.0f);
        });
        for (int y = 0; y < 8; ++y)
            for (int xx = 0; xx < 8; ++xx)
                QCOMPARE(x(xx, y), float(xx));
    }
};

LV_TEST_CLASS(TstMantiukPyramid)
#include "tst_mantiukpyramid.moc"

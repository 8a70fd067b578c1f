/*
 * Checks a bilateral filter on float planes at three depths: one window-edge update, the running
 * sums of whole levels, and the complete filter. Levels 0 to 16 stand for the grey values 0, 16,
 * .. 256, and their planes lie one after another, with weights in W, weighted values in J and the
 * ratio of their window sums in JB. A serial walk built from the engine's own steps is the exact
 * reference for threaded runs; since it shares those steps, separate sums in double check the
 * arithmetic itself. The spatial table, W and J must be filled before a walk, and JB before the
 * final interpolation.
 */
#include "LvTest.h"

#include "FilterDenoiseBilateralEngine.h"

#include <cmath>
#include <random>
#include <vector>

using Engine = FilterDenoiseBilateralEngine;

namespace {

// Returns a row-by-row plane of w * h values from 0 up to 255. The same seed gives the same plane
// within a run, so a filter and its reference can be fed equal input.
std::vector<float> randomLevels(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(0.f, 255.f);
    std::vector<float> plane(size_t(w) * h);
    for (float &v : plane)
        v = u(random);
    return plane;
}

// Sum of weight(dy, dx) * plane over the window of half-width half clipped to the picture.
double windowSum(const float *plane, int w, int h, int x, int y, int half)
{
    // Summed afresh in double for each pixel, so no rounding is carried from one window to the
    // next as it is in a running float sum.
    double s = 0;
    for (int yy = std::max(0, y - half); yy <= std::min(h - 1, y + half); ++yy)
        for (int xx = std::max(0, x - half); xx <= std::min(w - 1, x + half); ++xx)
            s += plane[size_t(yy) * w + xx];
    return s;
}

// The filter in its plain serial form: every level walked alone through DealMove
// (down column 0, up column 1, ...), then the interpolation on one thread.
std::vector<float> serialFilter(const std::vector<float> &src, int w, int h, int ksize, float sigmaS, float sigmaR)
{
    // Sixteen intervals need 17 planes, hence levels + 1 in the sizes below. The half-width rounds
    // down, so ksize 4 and 5 both give half 2 and a 3 x 3 table indexed by the absolute offsets.
    const int levels = 16, half = ksize / 2;
    const size_t plane = size_t(w) * h;
    std::vector<float> table(size_t(half + 1) * (half + 1)), W(plane * (levels + 1)), J(W.size()), JB(W.size());
    Engine::GetParamDistance(table.data(), ksize, sigmaS);
    Engine::GetWkJk(src.data(), W.data(), J.data(), w, h, levels, sigmaR);
    const float *planes[3] = {J.data(), W.data(), table.data()};
    for (int level = 0; level <= levels; ++level) {
        // The walk starts at pixel (0, 0), where offsets to the left and above lie outside the
        // picture, so only the quadrant dx, dy >= 0 is summed. The bounds on w and h matter for
        // windows larger than the plane.
        float num = 0, den = 0;
        for (int dy = 0; dy <= half && dy < h; ++dy)
            for (int dx = 0; dx <= half && dx < w; ++dx) {
                const float t = table[size_t(dy) * (half + 1) + dx];
                num += t * J[level * plane + size_t(dy) * w + dx];
                den += t * W[level * plane + size_t(dy) * w + dx];
            }
        for (int x = 0; x < w; ++x) {
            // Turning round at each column's end leaves the next start one column away, so a
            // single column exchange carries the sums over and they are never rebuilt within a
            // level.
            const bool down = x % 2 == 0;
            for (int step = 0; step < h; ++step) {
                const int y = down ? step : h - 1 - step;
                // Stored before the window moves on, while the sums still belong to (x, y). Where
                // no weight is left, -1 is stored instead of a division by zero.
                JB[level * plane + size_t(y) * w + x] = den > 0 ? num / den : -1.f;
                if (step + 1 < h) {
                    // The row left behind is taken off before the new one is added. With half 2
                    // and y = 5 going down, row 3 leaves and row 8 enters; going up, row 7 leaves
                    // and row 2 enters. Float sums depend on this order, and the threaded filter
                    // is compared with them bit for value.
                    Engine::DealMove(level, x, down ? y - half : y + half, num, den, planes, -1, w, h, ksize);
                    Engine::DealMove(level, x, down ? y + 1 + half : y - 1 - half, num, den, planes, 1, w, h, ksize);
                } else if (x + 1 < w) {
                    // At the column's end y stays and the window shifts right: with half 2 and x =
                    // 5, column 3 leaves and column 8 enters. The last column has no successor, so
                    // nothing moves there.
                    Engine::DealMove(level, x - half, y, num, den, planes, -2, w, h, ksize);
                    Engine::DealMove(level, x + 1 + half, y, num, den, planes, 2, w, h, ksize);
                }
            }
        }
    }
    std::vector<float> dst(plane);
    Engine::GetUnitedResult(src.data(), JB.data(), dst.data(), w, h, levels, 0);
    return dst;
}

} // namespace

// Qt Test runs the private slots as tests; a slot with the suffix _data fills the table that the
// test of the same name reads, so the QFETCH names and types must match its columns.
class TstBilateralEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constantPlaneUnchanged()
    {
        // The value lies between levels 5 (80) and 6 (96). A weighted mean of equal values is that
        // value on both levels, so the interpolation returns it too, up to rounding. The -1 in dst
        // exposes pixels that were not written.
        std::vector<float> src(12 * 7, 93.5f), dst(src.size(), -1);
        QVERIFY(Engine::doBilateralFilter(src.data(), dst.data(), 12, 7, 5, 2.f, 20.f));
        for (float v : dst)
            QVERIFY2(std::abs(v - 93.5f) < 1e-3f, qPrintable(QString::number(v)));
    }

    void threadsGiveTheSerialResult_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ksize");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("whole");
        // Odd sizes, more threads than levels, a window wider than the plane; values
        // with fractions and whole values 0 .. 255.
        QTest::newRow("23 x 17, 5, 3 threads") << 23 << 17 << 5 << 3 << false;
        QTest::newRow("19 x 11, 4, 20 threads") << 19 << 11 << 4 << 20 << false;
        QTest::newRow("5 x 29, 13, 6 threads") << 5 << 29 << 13 << 6 << false;
        // With one row each column is a single step, so the walk consists of column exchanges
        // alone.
        QTest::newRow("31 x 1, 3, 2 threads") << 31 << 1 << 3 << 2 << false;
        QTest::newRow("41 x 37, 13, 1 thread, whole values") << 41 << 37 << 13 << 1 << true;
        QTest::newRow("27 x 45, 7, 2 threads, whole values") << 27 << 45 << 7 << 2 << true;
        QTest::newRow("33 x 9, 6, 4 threads, whole values") << 33 << 9 << 6 << 4 << true;
        QTest::newRow("47 x 31, 13, 3 threads, whole values") << 47 << 31 << 13 << 3 << true;
        QTest::newRow("37 x 53, 13, 8 threads, whole values") << 37 << 53 << 13 << 8 << true;
        QTest::newRow("15 x 61, 9, 1 thread, whole values") << 15 << 61 << 9 << 1 << true;
    }
    void threadsGiveTheSerialResult()
    {
        // The levels walked side by side and split over threads, and the rows of
        // the other steps in bands, give the serial filter's floats exactly.
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, ksize);
        QFETCH(int, threads);
        QFETCH(bool, whole);
        std::vector<float> src = randomLevels(width, height, 17);
        if (whole) {
            // Every eleventh value -0, which counts as a whole number.
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = i % 11 == 3 ? -0.f : std::round(src[i]);
        }
        const std::vector<float> serial = serialFilter(src, width, height, ksize, 2.f, 40.f);
        // The preset -5 lies outside the range of the levels, so a pixel skipped between two bands
        // cannot pass for a result.
        std::vector<float> dst(src.size(), -5.f);
        QVERIFY(Engine::doBilateralFilter(src.data(), dst.data(), width, height, ksize, 2.f, 40.f, threads));
        // Compared with == because QCOMPARE on floats allows a small relative difference. Adding
        // the same terms in another order may already fail here. Nine significant digits in the
        // message tell any two different floats apart.
        for (size_t i = 0; i < dst.size(); ++i)
            QVERIFY2(dst[i] == serial[i], qPrintable(QStringLiteral("pixel %1: %2, serially %3")
                                                         .arg(i)
                                                         .arg(double(dst[i]), 0, 'g', 9)
                                                         .arg(double(serial[i]), 0, 'g', 9)));
    }

    void zigZagSumsAreWindowSums_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ksize");
        QTest::newRow("20 x 15, 5") << 20 << 15 << 5;
        QTest::newRow("7 x 1, 3") << 7 << 1 << 3;
        // The half-width 6 exceeds the width 3, so every window spans whole rows and column
        // exchanges fall outside the picture on both sides.
        QTest::newRow("3 x 9, 13") << 3 << 9 << 13;
    }
    void zigZagSumsAreWindowSums()
    {
        // With a flat spatial table the running sums are plain window sums.
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, ksize);
        const int levels = 16, half = ksize / 2;
        const size_t plane = size_t(width) * height;
        const std::vector<float> src = randomLevels(width, height, 5);
        std::vector<float> W(plane * (levels + 1)), J(W.size()), JB(W.size());
        std::vector<float> table(size_t(half + 1) * (half + 1), 1.f);
        Engine::GetWkJk(src.data(), W.data(), J.data(), width, height, levels, 60.f);
        Engine::GetJkB(W.data(), J.data(), table.data(), JB.data(), width, height, levels, ksize);
        for (int level = 0; level <= levels; level += 4)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The flat table makes num / den the plain ratio of two window sums. The
                    // tolerance leaves room for the rounding that running sums gather along the
                    // walk.
                    const double num = windowSum(J.data() + level * plane, width, height, x, y, half);
                    const double den = windowSum(W.data() + level * plane, width, height, x, y, half);
                    const float got = JB[level * plane + size_t(y) * width + x];
                    QVERIFY2(std::abs(got - num / den) < 1e-2,
                             qPrintable(QStringLiteral("%1 %2 %3: %4 %5").arg(level).arg(x).arg(y).arg(got).arg(
                                 num / den)));
                }
    }

    void matchesDirectLevels()
    {
        // A nearly flat spatial table (sigma 1000): the direct 17-level bilateral
        // with window sums and the interpolation between the two levels around
        // each value.
        const int w = 20, h = 15, ksize = 5, half = 2, levels = 16;
        const float sigmaR = 30.f;
        const std::vector<float> src = randomLevels(w, h, 9);
        std::vector<float> dst(src.size());
        QVERIFY(Engine::doBilateralFilter(src.data(), dst.data(), w, h, ksize, 1000.f, sigmaR));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float I = src[size_t(y) * w + x];
                auto level = [&](int j) {
                    double num = 0, den = 0;
                    for (int yy = std::max(0, y - half); yy <= std::min(h - 1, y + half); ++yy)
                        for (int xx = std::max(0, x - half); xx <= std::min(w - 1, x + half); ++xx) {
                            const double v = src[size_t(yy) * w + xx];
                            // Weighted by the distance to the level's grey value, not to the
                            // centre pixel. The weight therefore depends on the level and the
                            // neighbour alone, which lets one plane per level serve every pixel.
                            const double wt = std::exp(-(v - 16.0 * j) * (v - 16.0 * j) / (2.0 * sigmaR * sigmaR));
                            num += wt * v;
                            den += wt;
                        }
                    return num / den;
                };
                // Capped at 15 so that level l + 1 exists. For I = 100, l is 6: the levels 96 and
                // 112 are mixed as (level(7) * 4 + level(6) * 12) / 16, the nearer one counting
                // more.
                const int l = std::min(int(I / 16), levels - 1);
                const double expected = (level(l + 1) * (I - 16 * l) + level(l) * (16 * l + 16 - I)) / 16;
                QVERIFY2(std::abs(dst[size_t(y) * w + x] - expected) < 0.5,
                         qPrintable(QStringLiteral("%1 vs %2").arg(dst[size_t(y) * w + x]).arg(expected)));
            }
    }

    void dealMoveEdges_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("num");
        QTest::addColumn<double>("den");
        // J of pixel (x, y) = 10 y + x, W = 1; table rows {1, 2}, {3, 4} (k = 3).
        // Row 1, columns 1..3 around column 2: weights table[1][|dx|] = 4, 3, 4.
        QTest::newRow("add row") << 1 << 100.0 + 4 * 11 + 3 * 12 + 4 * 13 << 50.0 + 11;
        // The row's weighted sum is 44 + 36 + 52 = 132 and its weights add up to 11, so num goes
        // from 100 to -32 and den from 50 to 39.
        QTest::newRow("subtract row") << -1 << 100.0 - (4 * 11 + 3 * 12 + 4 * 13) << 50.0 - 11;
        // Column 2, rows 0..2 around row 1: weights table[|dy|][1] = 4, 2, 4.
        QTest::newRow("add column") << 2 << 100.0 + 4 * 2 + 2 * 12 + 4 * 22 << 50.0 + 10;
        QTest::newRow("subtract column") << -2 << 100.0 - (4 * 2 + 2 * 12 + 4 * 22) << 50.0 - 10;
        // Types other than 1, -1, 2 and -2 must leave both sums as they were.
        QTest::newRow("0") << 0 << 100.0 << 50.0;
        QTest::newRow("3") << 3 << 100.0 << 50.0;
    }
    void dealMoveEdges()
    {
        QFETCH(int, type);
        QFETCH(double, num);
        QFETCH(double, den);
        const int w = 5, h = 4;
        // Two levels are allocated and level 0 stays zero, so an update that read the wrong level
        // would add nothing and fail.
        std::vector<float> J(size_t(w) * h * 2), W(J.size(), 0.f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                J[size_t(w) * h + size_t(y) * w + x] = float(10 * y + x); // level 1
                W[size_t(w) * h + size_t(y) * w + x] = 1.f;
            }
        const std::vector<float> table = {1, 2, 3, 4};
        const float *planes[3] = {J.data(), W.data(), table.data()};
        float n = 100, d = 50;
        // For types 1 and -1, y names the edge row and x the window's centre column; for 2 and -2,
        // x names the edge column and y the centre row.
        Engine::DealMove(1, 2, 1, n, d, planes, type, w, h, 3);
        QCOMPARE(double(n), num);
        QCOMPARE(double(d), den);
        // An edge outside the picture adds nothing.
        Engine::DealMove(1, 2, 9, n, d, planes, 1, w, h, 3);
        QCOMPARE(double(n), num);
    }

    // A value halfway between two levels is 8 away from both, and exp(-64 / 0.5) = exp(-128) is
    // below the smallest float. Windows can thus lose all their weight on a level, and the result
    // must still be finite and within 0 .. 256, the outermost levels.
    void smallRangeSigmaGivesNoNaN()
    {
        const int w = 11, h = 8;
        const std::vector<float> src = randomLevels(w, h, 2);
        std::vector<float> dst(src.size());
        QVERIFY(Engine::doBilateralFilter(src.data(), dst.data(), w, h, 5, 2.f, 0.5f));
        for (float v : dst)
            QVERIFY2(std::isfinite(v) && v >= 0 && v <= 256, qPrintable(QString::number(v)));
        std::vector<float> copy(src.size());
        Engine::GetImageContent(src.data(), copy.data(), w, h);
        QCOMPARE(copy, src);
        // An empty plane is refused with false.
        QVERIFY(!Engine::doBilateralFilter(src.data(), dst.data(), 0, h, 5, 2.f, 0.5f));
    }
};

// The class is declared in a .cpp file, so the moc output with its meta-object code has to be
// included after it.
LV_TEST_CLASS(TstBilateralEngine)
#include "tst_bilateralengine.moc"

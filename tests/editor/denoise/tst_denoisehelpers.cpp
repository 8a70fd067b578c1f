/*
 * Checks the small helpers under two denoising engines without filtering a picture: the choice of
 * parameters by noise level, the exponential table, the division of sums by counts, the extremes
 * of a list and the storage of a 3-D grid. Expected values are written out or computed from the
 * plain formula. Several outputs start from recognisable values, so a helper that writes nothing,
 * or writes past its end, is noticed. The tests share no state and can run in any order.
 */
#include "LvTest.h"

#include "FilterDenoiseFastLBFEngine.h"
#include "FilterDenoiseNLMEngine.h"

#include <cmath>
#include <vector>

class TstDenoiseHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin the range limits: grey 15 and colour 25 still belong to the lowest range, while
    // grey 20 is already in the next.
    void parametersOfNoiseLevel_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<float>("sigma");
        QTest::addColumn<int>("patch");
        QTest::addColumn<int>("search");
        QTest::addColumn<float>("factor");
        QTest::newRow("grey 10") << 1 << 10.f << 1 << 10 << 0.4f;
        QTest::newRow("grey 15") << 1 << 15.f << 1 << 10 << 0.4f;
        QTest::newRow("grey 20") << 1 << 20.f << 2 << 10 << 0.4f;
        QTest::newRow("grey 40") << 1 << 40.f << 3 << 17 << 0.35f;
        QTest::newRow("grey 60") << 1 << 60.f << 4 << 17 << 0.35f;
        // Zero gets the parameters of the strongest noise, as 90 and 500 do, whereas -3 falls into
        // the lowest range. A rewrite of the comparisons has to keep zero apart from negative
        // levels.
        QTest::newRow("grey 0") << 1 << 0.f << 5 << 17 << 0.3f;
        QTest::newRow("grey 90") << 1 << 90.f << 5 << 17 << 0.3f;
        QTest::newRow("grey 500") << 1 << 500.f << 5 << 17 << 0.3f;
        QTest::newRow("grey -3") << 1 << -3.f << 1 << 10 << 0.4f;
        QTest::newRow("colour 20") << 3 << 20.f << 1 << 10 << 0.55f;
        QTest::newRow("colour 25") << 3 << 25.f << 1 << 10 << 0.55f;
        QTest::newRow("colour 40") << 3 << 40.f << 2 << 17 << 0.4f;
        QTest::newRow("colour 0") << 3 << 0.f << 3 << 17 << 0.35f;
        QTest::newRow("colour 80") << 3 << 80.f << 3 << 17 << 0.35f;
    }
    void parametersOfNoiseLevel()
    {
        QFETCH(int, channels);
        QFETCH(float, sigma);
        QFETCH(int, patch);
        QFETCH(int, search);
        QFETCH(float, factor);
        int p = -1, r = -1;
        float f = -1;
        FilterDenoiseNLMEngine::getParam(sigma, p, r, f, channels);
        QCOMPARE(p, patch);
        QCOMPARE(r, search);
        QCOMPARE(f, factor);
    }

    // A noise level that is not a number matches no range: the caller's values stay.
    void unmatchedLevelLeavesOutputs()
    {
        // Comparisons such as < and <= are false for NaN, so no range applies. A closing branch
        // without a condition would overwrite these values. Callers need to initialise them.
        int p = 7, r = 8;
        float f = 9;
        FilterDenoiseNLMEngine::getParam(std::nanf(""), p, r, f, 3);
        QCOMPARE(p, 7);
        QCOMPARE(r, 8);
        QCOMPARE(f, 9.f);
    }

    void exponentialTable()
    {
        const int size = FilterDenoiseNLMEngine::wxLutSize();
        QCOMPARE(size, 30000);
        // Entry i holds exp(-i / 1000), so 2500 gives exp(-2.5) and the last entry, 29999,
        // exp(-29.999). The extra element must keep its -1, which shows that the fill stops at
        // size.
        std::vector<float> table(size_t(size) + 1, -1.f);
        FilterDenoiseNLMEngine::wxFillExpLut(table.data(), size);
        QCOMPARE(table[0], 1.f);
        QCOMPARE(table[1000], float(std::exp(-1.0)));
        QCOMPARE(table[2500], float(std::exp(-2.5)));
        QCOMPARE(table[size_t(size)], -1.f);
    }

    // Divided where counted, the source where nothing was added.
    void resultDividesByCount()
    {
        // Three planes of 2 x 2 pixels share one count per pixel, and out holds the sums on entry
        // and the results on return. In the first plane 10 / 2 = 5, the zero count takes the
        // source's 2, 30 / 4 = 7.5 and 40 / 0.5 = 80.
        std::vector<float> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        std::vector<float> out = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        const std::vector<float> count = {2, 0, 4, 0.5f};
        float *s[3] = {src.data(), src.data() + 4, src.data() + 8};
        float *o[3] = {out.data(), out.data() + 4, out.data() + 8};
        FilterDenoiseNLMEngine::getResult(s, o, count.data(), 2, 2, 3);
        QCOMPARE(out, (std::vector<float>{5, 2, 7.5f, 80, 25, 6, 17.5f, 160, 45, 10, 27.5f, 240}));
    }

    void clearFillsZero()
    {
        std::vector<float> buffer = {1.5f, -2, 3, 4};
        // The length counts floats, not bytes: three elements are cleared and the fourth stays.
        FilterDenoiseNLMEngine::fpClear(buffer.data(), 0, 3);
        QCOMPARE(buffer, (std::vector<float>{0, 0, 0, 4}));
    }

    void minMaxOfList()
    {
        double min = 0, max = 0, delta = 0;
        FilterDenoiseFastLBFEngine::getElementMinMax(std::vector<double>{3, -1, 7}, min, max, delta);
        QCOMPARE(min, -1.0);
        QCOMPARE(max, 7.0);
        QCOMPARE(delta, 8.0);
        // The variables still hold -1, 7 and 8 from the first list, so this also shows that old
        // contents do not widen the new range. A single element is both extremes.
        FilterDenoiseFastLBFEngine::getElementMinMax(std::vector<double>{0.25}, min, max, delta);
        QCOMPARE(min, 0.25);
        QCOMPARE(max, 0.25);
        QCOMPARE(delta, 0.0);
    }

    // Long lists, whose values are taken many at a time: the extremes wherever
    // they lie (first, last, in the middle of a block, in the tail after the last
    // whole block), and a value that is not a number anywhere but first is never
    // taken.
    void minMaxOfLongList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lowAt");
        QTest::addColumn<int>("highAt");
        QTest::newRow("first and last") << 1000 << 0 << 999;
        QTest::newRow("inside blocks") << 1000 << 517 << 6;
        QTest::newRow("in the tail") << 1003 << 1001 << 1002;
        QTest::newRow("one whole block") << 16 << 15 << 9;
    }
    void minMaxOfLongList()
    {
        QFETCH(int, count);
        QFETCH(int, lowAt);
        QFETCH(int, highAt);
        std::vector<double> values(static_cast<size_t>(count));
        // The filler stays within 50 .. 150, which leaves the two planted values as the only
        // extremes.
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = 100 + 50 * std::sin(i * 0.37);
        values[size_t(lowAt)] = -3.5;
        values[size_t(highAt)] = 400.25;
        // The NaN lands at index 333 or 334, away from the first element and from both planted
        // extremes. The list of 16 gets none.
        if (count > 20)
            values[size_t(count / 3)] = std::nan("");
        double min = 0, max = 0, delta = 0;
        FilterDenoiseFastLBFEngine::getElementMinMax(values, min, max, delta);
        QCOMPARE(min, -3.5);
        QCOMPARE(max, 400.25);
        QCOMPARE(delta, 403.75);
    }

    // Element (i, j, k) lies at (i * ny + j) * nz + k.
    void gridLayout()
    {
        FilterDenoiseFastLBFEngine::Array_3D<int> grid(2, 3, 4);
        // The last index varies fastest: (1, 2, 3) is element 23, the last of 24, and (0, 1, 2) is
        // element 6.
        grid(1, 2, 3) = 5;
        grid(0, 1, 2) = 7;
        QCOMPARE(grid.data()[(1 * 3 + 2) * 4 + 3], 5);
        QCOMPARE(grid.data()[(0 * 3 + 1) * 4 + 2], 7);
        FilterDenoiseFastLBFEngine::Mixed_vector<double, double> cell(1, 2);
        // Both parts are added separately: 1 + 0.5 and 2 + 3.
        cell += FilterDenoiseFastLBFEngine::Mixed_vector<double, double>(0.5, 3);
        QCOMPARE(cell.first, 1.5);
        QCOMPARE(cell.second, 5.0);
    }

    // A grid is filled with its value, copied whole, and zeroed again when
    // resized over used cells.
    void gridValues()
    {
        using Cell = FilterDenoiseFastLBFEngine::Cell;
        FilterDenoiseFastLBFEngine::Grid grid(3, 4, 5, Cell(1.5, 2));
        grid(2, 3, 4) = Cell(-1, 7);
        const FilterDenoiseFastLBFEngine::Grid copy = grid;
        QCOMPARE(copy.size(), size_t(60));
        // Stops before the last cell, because (2, 3, 4) is element (2 * 4 + 3) * 5 + 4 = 59 of 60,
        // the one that was changed.
        for (size_t e = 0; e + 1 < copy.size(); ++e) {
            QCOMPARE(copy.data()[e].first, 1.5);
            QCOMPARE(copy.data()[e].second, 2.0);
        }
        QCOMPARE(copy(2, 3, 4).second, 7.0);
        // Grows from 60 to 80 cells. Neither the old fill value nor the changed cell may survive,
        // so the reused cells have to be cleared as well as the new ones.
        grid.resize(4, 4, 5);
        for (size_t e = 0; e < grid.size(); ++e)
            QVERIFY(grid.data()[e].first == 0 && grid.data()[e].second == 0);
        grid.fill(Cell(0, 3));
        // The last cell of the enlarged grid, so the fill must follow the new size.
        QCOMPARE(grid(3, 3, 4).second, 3.0);
    }
};

// The moc output included below needs the complete class, so it has to stay after it.
LV_TEST_CLASS(TstDenoiseHelpers)
#include "tst_denoisehelpers.moc"

/*
 * Checks the histogram's three channels of 256 bins: the lookup table built by stretching, the
 * counts and copies, and merging from several threads. Stretch cases come from a data table that
 * pairs input levels with expected outputs. Channel numbers outside 0 to 2 are tried too and must
 * be tolerated.
 */
#include "LvTest.h"

#include "Histogram.h"

#include <cstring>
#include <thread>
#include <vector>

class TstHistogram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Entries inside the range fit 254 * (i - low) / (high - low), rounded down: for 10 and 200,
    // level 105 gives 254 * 95 / 190 = 127. Levels below low give 0 and those above high give 255.
    // In the overlap row, skipping two counts from each end puts low at 30 and high at 20.
    void stretch_data()
    {
        QTest::addColumn<QList<int>>("filled"); // bins of channel 1, one count each unless repeated
        QTest::addColumn<uint>("threshold");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("at");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("bins 10 and 200")
            << QList<int>{10, 200} << 0u << true << QList<int>{0, 9, 10, 105, 199, 200, 201, 255}
            << QList<int>{0, 0, 0, 127, 252, 254, 255, 255};
        // A single occupied bin leaves no range to stretch, so the result is false and the table
        // maps each listed level to itself.
        QTest::newRow("one bin") << QList<int>{77, 77, 77} << 0u << false << QList<int>{0, 77, 255}
                                 << QList<int>{0, 77, 255};
        QTest::newRow("empty") << QList<int>{} << 0u << true << QList<int>{0, 128, 254, 255}
                               << QList<int>{0, 0, 0, 255};
        // Two counts clipped at each end leave 50..150.
        QTest::newRow("clipped ends")
            << QList<int>{5, 6, 50, 100, 150, 250, 251} << 2u << true << QList<int>{6, 49, 50, 100, 150, 151}
            << QList<int>{0, 0, 0, 127, 254, 255};
        // Clipping one count at each end meets at 128 and falls back to 5..251.
        QTest::newRow("clipping meets") << QList<int>{5, 128, 251} << 1u << true
                                        << QList<int>{4, 5, 128, 251, 252} << QList<int>{0, 0, 127, 254, 255};
        // A threshold overlapping from both ends: 0 below low, 255 from it on.
        QTest::newRow("overlap") << QList<int>{10, 20, 30, 40} << 2u << true << QList<int>{29, 30, 31, 40}
                                 << QList<int>{0, 255, 255, 255};
    }
    void stretch()
    {
        QFETCH(QList<int>, filled);
        QFETCH(uint, threshold);
        QFETCH(QList<int>, at);
        QFETCH(QList<int>, expected);
        Histogram h;
        for (int bin : filled)
            ++h.bins(1)[bin];
        // The other channels do not take part.
        h.bins(0)[0] = 1000;
        // Were these mixed in, bins 0 and 255 would widen the range and change the table.
        h.bins(2)[255] = 1000;
        unsigned char table[256];
        // 99 is no expected output, so an entry left unwritten at a tested level shows up.
        std::memset(table, 99, sizeof table);
        QTEST(h.stretch(1, threshold, table), "result");
        QList<int> got;
        for (int i : at)
            got << table[i];
        QCOMPARE(got, expected);
    }

    void countsAndCopies()
    {
        Histogram h;
        QCOMPARE(h.count(0), 0u);
        h.bins(0)[3] = 5;
        h.bins(0)[200] = 7;
        h.bins(2)[0] = 1;
        QCOMPARE(h.count(0), 12u);
        QCOMPARE(h.count(1), 0u);
        QCOMPARE(h.count(2), 1u);
        QCOMPARE(h.count(3), 0u);
        QCOMPARE(h.count(-1), 0u);
        QVERIFY(!h.bins(3));
        unsigned char table[256];
        // The call fails for a missing channel but still fills the table, mapping 200 to 200.
        QVERIFY(!h.stretch(3, 0, table));
        QCOMPARE(int(table[200]), 200);

        Histogram copy(h);
        QCOMPARE(copy.count(0), 12u);
        Histogram assigned;
        assigned = h;
        // Adding doubles 12 to 24 in the assigned copy only; h keeps its 12, so the bins are not
        // shared.
        assigned.add(h);
        QCOMPARE(assigned.count(0), 24u);
        QCOMPARE(h.count(0), 12u);
        h.reset();
        QCOMPARE(h.count(0) + h.count(2), 0u);
        QCOMPARE(copy.count(2), 1u);
    }

    // Eight threads merge into one histogram at once, each merge whole.
    void eightThreadsMerge()
    {
        Histogram shared;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The thread number is captured by value because the loop goes on changing t while
            // threads run.
            threads.emplace_back([&shared, t] {
                Histogram mine;
                for (int c = 0; c < 3; ++c) {
                    for (int i = 0; i < 256; ++i)
                        mine.bins(c)[i] = unsigned(i + c + t);
                }
                for (int k = 0; k < 500; ++k)
                    shared.addThreadSafe(mine);
            });
        }
        // All merges must be finished before the bins are read below, and before shared goes out
        // of scope.
        for (std::thread &t : threads)
            t.join();
        // The thread numbers 0 to 7 add up to 28, so bin 0 of channel 0 ends at 500 * 28 = 14000.
        // A lost merge would leave a smaller sum.
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                // 500 merges of i + c + t for t = 0..7.
                QCOMPARE(shared.bins(c)[i], unsigned(500 * (8 * (i + c) + 28)));
            }
        }
    }
};

LV_TEST_CLASS(TstHistogram)
#include "tst_histogram.moc"

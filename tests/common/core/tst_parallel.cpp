#include "LvTest.h"

#include "CoParallel.h"

#include <atomic>
#include <cstdlib>
#include <memory>

class TstParallel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row is done exactly once, whatever the split.
    void bandsCoverEveryRowOnce_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("threads");
        QTest::newRow("even") << 64 << 8;
        QTest::newRow("uneven") << 67 << 8;
        QTest::newRow("fewer rows than threads") << 3 << 8;
        QTest::newRow("one thread") << 10 << 1;
    }
    void bandsCoverEveryRowOnce()
    {
        QFETCH(int, rows);
        QFETCH(int, threads);
        std::unique_ptr<std::atomic<int>[]> hits(new std::atomic<int>[size_t(rows)]);
        for (int i = 0; i < rows; ++i)
            hits[size_t(i)] = 0;
        CoParallel::inBands(rows, threads, [&](int first, int end) {
            for (int r = first; r < end; ++r)
                ++hits[size_t(r)];
        });
        for (int i = 0; i < rows; ++i)
            QCOMPARE(hits[size_t(i)].load(), 1);
    }

    // The helper maps pages while the caller writes them: nothing the caller wrote is
    // lost, before, during or after the helper reaches its page.
    // The cores counted are those the process may run on: narrowed to one core
    // and to two, then given back.
    void usableCoresFollowTheAffinity()
    {
        cpu_set_t given;
        QCOMPARE(sched_getaffinity(0, sizeof given, &given), 0);
        QList<int> cores;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &given))
                cores << cpu;
        QCOMPARE(CoParallel::usableCores(), cores.size());
        for (int count : {1, 2}) {
            if (cores.size() < count)
                continue;
            cpu_set_t narrow;
            CPU_ZERO(&narrow);
            for (int i = 0; i < count; ++i)
                CPU_SET(cores.at(cores.size() - 1 - i), &narrow);
            QCOMPARE(sched_setaffinity(0, sizeof narrow, &narrow), 0);
            const int seen = CoParallel::usableCores();
            QCOMPARE(sched_setaffinity(0, sizeof given, &given), 0);
            QCOMPARE(seen, count);
        }
    }

    void prefaultLeavesTheContents()
    {
        const size_t bytes = (size_t(64) << 20) + 12345;
        auto *data = static_cast<unsigned char *>(std::malloc(bytes));
        QVERIFY(data);
        data[0] = 7; // written before the helper starts
        {
            CoParallel::Prefault prefault(data, bytes);
            for (size_t i = 1; i < bytes; ++i)
                data[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
            prefault.finish();
        }
        bool intact = data[0] == 7;
        for (size_t i = 1; i < bytes && intact; ++i)
            intact = data[i] == static_cast<unsigned char>((i * 2654435761u) >> 24);
        std::free(data);
        QVERIFY(intact);
    }

    // Faulting the pages in from several threads keeps what was written before, at
    // both unaligned ends too, and leaves the untouched pages zero.
    void populateLeavesTheContents()
    {
        for (int threads : {1, 3, 8}) {
            const size_t bytes = (size_t(40) << 20) + 4093;
            auto *data = static_cast<unsigned char *>(std::calloc(bytes, 1));
            QVERIFY(data);
            for (size_t i = 0; i < bytes; i += size_t(3) << 20)
                data[i] = static_cast<unsigned char>(i >> 20);
            data[bytes - 1] = 9;
            CoParallel::populate(data + 1, bytes - 1, threads);
            bool intact = data[bytes - 1] == 9;
            for (size_t i = 0; i < bytes - 1 && intact; ++i)
                intact = data[i] == (i % (size_t(3) << 20) == 0 ? static_cast<unsigned char>(i >> 20) : 0);
            std::free(data);
            QVERIFY2(intact, qPrintable(QString::number(threads)));
        }
    }
};

LV_TEST_CLASS(TstParallel)
#include "tst_parallel.moc"

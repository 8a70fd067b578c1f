#include "LvTest.h"

#include "CoParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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
    // A copy shared by helpers and the caller gives the bytes of one copy, at odd
    // sizes and chunks, on one, three and eight threads (the caller and 0, 2 or 7
    // helpers), and writes nothing past the end of the destination; a cancelled one
    // leaves every chunk either copied whole or untouched.
    void sharedCopyMatchesOneCopy_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<qsizetype>("chunk");
        QTest::addColumn<int>("dstOffset");
        QTest::addColumn<int>("srcOffset");
        QTest::newRow("one byte") << qsizetype(1) << qsizetype(4093) << 0 << 0;
        QTest::newRow("less than a chunk") << qsizetype(4091) << qsizetype(4093) << 0 << 0;
        QTest::newRow("odd chunks, short last") << qsizetype(1000003) << qsizetype(4093) << 0 << 0;
        QTest::newRow("whole chunks") << qsizetype(65537) * 9 << qsizetype(65537) << 0 << 0;
        QTest::newRow("default chunk") << qsizetype(CoParallel::SharedCopy::kChunk) * 3 + 17 << qsizetype(0) << 0 << 0;
        QTest::newRow("both off a boundary alike") << qsizetype(300007) << qsizetype(4096) << 5 << 5;
        QTest::newRow("source off, destination on") << qsizetype(300007) << qsizetype(4096) << 0 << 3;
        QTest::newRow("source half a store off") << qsizetype(300007) << qsizetype(4096) << 0 << 8;
        QTest::newRow("destination off, source on") << qsizetype(300007) << qsizetype(4096) << 7 << 0;
        QTest::newRow("shorter than the way to a boundary") << qsizetype(9) << qsizetype(4096) << 1 << 2;
    }
    void sharedCopyMatchesOneCopy()
    {
        QFETCH(qsizetype, bytes);
        QFETCH(qsizetype, chunk);
        QFETCH(int, dstOffset);
        QFETCH(int, srcOffset);
        const size_t size = size_t(bytes);
        const size_t guard = 4099;
        // Buffers on a 64-byte boundary, the copy's ends placed off it as asked.
        auto aligned = [](size_t n) {
            return std::unique_ptr<unsigned char, decltype(&std::free)>(
                static_cast<unsigned char *>(std::aligned_alloc(64, (n + 63) / 64 * 64)), &std::free);
        };
        const auto srcBuffer = aligned(size + size_t(srcOffset));
        const auto dstBuffer = aligned(size + size_t(dstOffset) + guard);
        unsigned char *const src = srcBuffer.get() + srcOffset;
        for (size_t i = 0; i < size; ++i)
            src[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        const std::vector<unsigned char> before(src, src + size);
        const size_t step = chunk > 0 ? size_t(chunk) : CoParallel::SharedCopy::kChunk;
        for (int helpers : {0, 2, 7}) {
            for (bool cancel : {false, true}) {
                unsigned char *const dst = dstBuffer.get() + dstOffset;
                std::fill(dst, dst + size + guard, static_cast<unsigned char>(0xa5));
                {
                    CoParallel::SharedCopy copy(dst, src, size, helpers, size_t(chunk));
                    if (cancel)
                        copy.cancel();
                    else
                        copy.finish();
                }
                const QByteArray what = QByteArray::number(helpers) + (cancel ? " cancelled" : " finished");
                for (size_t at = 0; at < size; at += step) {
                    const size_t n = std::min(step, size - at);
                    const bool copied = std::memcmp(dst + at, src + at, n) == 0;
                    const bool untouched =
                        std::all_of(dst + at, dst + at + n, [](unsigned char b) { return b == 0xa5; });
                    QVERIFY2(cancel ? copied || untouched : copied, what.constData());
                }
                QVERIFY2(std::all_of(dst + size, dst + size + guard, [](unsigned char b) { return b == 0xa5; }),
                         what.constData());
                if (cancel && helpers == 0)
                    QVERIFY2(std::all_of(dst, dst + size + guard, [](unsigned char b) { return b == 0xa5; }),
                             what.constData());
            }
        }
        QVERIFY(std::equal(before.begin(), before.end(), src));
    }
};

LV_TEST_CLASS(TstParallel)
#include "tst_parallel.moc"

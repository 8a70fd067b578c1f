#include "LvTest.h"

#include "FilterKernelRegistry.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "KernelBand.h"
#include "KernelHarness.h"
#include "KernelRowQueue.h"

#include <QRandomGenerator>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using RowSpans = QList<QPair<int, int>>; // "startY", "endY" of each band map

QList<QVariantMap> rowQueueMaps(const RowSpans &spans)
{
    QList<QVariantMap> maps;
    for (int i = 0; i < spans.size(); ++i)
        maps.append({{"threadIndex", i}, {"startY", spans[i].first}, {"endY", spans[i].second}});
    return maps;
}

// How often each row 0 .. size - 1 lies in the maps' rows from row 0 and below
// limit, at most once: what a dispatch over these maps must do.
std::vector<int> rowQueueExpected(const RowSpans &spans, int size, int limit)
{
    std::vector<int> rows(size_t(size), 0);
    for (const auto &s : spans) {
        for (int y = qMax(0, s.first); y < qMin(s.second, qMin(limit, size)); ++y)
            rows[size_t(y)] = 1;
    }
    return rows;
}

QString rowQueueMismatch(const std::vector<int> &taken, const std::vector<int> &expected)
{
    for (size_t y = 0; y < taken.size(); ++y) {
        if (taken[y] != expected[y])
            return QString("row %1 done %2 times instead of %3").arg(y).arg(taken[y]).arg(expected[y]);
    }
    return QString();
}

// Band maps that are the runner's cut and band maps a worker might build itself.
void rowQueueMapCases()
{
    QTest::addColumn<RowSpans>("spans");
    QTest::newRow("runner's cut") << RowSpans{{0, 33}, {33, 66}, {66, 100}};
    QTest::newRow("uneven bands") << RowSpans{{0, 5}, {5, 80}, {80, 83}, {83, 100}};
    QTest::newRow("out of order") << RowSpans{{60, 100}, {0, 30}, {30, 60}};
    QTest::newRow("overlapping") << RowSpans{{0, 60}, {40, 100}, {50, 70}, {0, 10}};
    QTest::newRow("the same band twice") << RowSpans{{0, 50}, {0, 50}, {50, 100}};
    QTest::newRow("gaps, empty and reversed bands") << RowSpans{{10, 20}, {30, 30}, {50, 40}, {70, 100}};
    QTest::newRow("above the image and below it") << RowSpans{{-20, 15}, {15, 90}, {90, 140}};
    QTest::newRow("one band") << RowSpans{{0, 100}};
    QTest::newRow("more bands than threads") << RowSpans{{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50},
                                                         {50, 60}, {60, 70}, {70, 80}, {80, 90}, {90, 100}};
}

// Counts, in the dispatch's "counts" array (when it has one), each row the band is given.
void kernelTestRowBlocks(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *counts = static_cast<std::atomic<int> *>(band.value(QStringLiteral("counts")).value<void *>());
    if (!counts)
        return;
    if (runner)
        runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(), band.value(QStringLiteral("endY")).toInt());
    const auto order = band.value(QStringLiteral("interleaved")).toBool() ? KernelBand::RowBlocks::Order::Interleaved
                                                                           : KernelBand::RowBlocks::Order::OwnBandFirst;
    KernelBand::RowBlocks blocks(req, band, req->dstHeight, band.value(QStringLiteral("block")).toInt(),
                                 band.value(QStringLiteral("steal")).toInt(), runner, order);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            ++counts[y];
        // Gives the other threads a chance to take rows of this band meanwhile.
        std::this_thread::yield();
    }
}

LV_FILTER_KERNEL("TestRowBlocks", kernelTestRowBlocks, false, FilterParamSpec());

// Runs "TestRowBlocks" over band maps of its own, as a worker that cuts its bands
// itself does.
class RowQueueMapWorker : public FilterWorker
{
public:
    QList<QVariantMap> maps;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        QImage dst = image.copy();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("TestRowBlocks");
        req.setImages(image, dst);
        req.bands = maps;
        req.bandCount = int(maps.size());
        req.progressStart = progressStart;
        req.progressEnd = progressEnd;
        runThreadWorker(&req);
        return dst;
    }
};

} // namespace

class TstKernelRowQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A band takes its own rows from the top in blocks, then steal-sized blocks
    // from the bottom of a band with the most rows left.
    void ownRowsFirstThenTheLongestRest()
    {
        KernelRowQueue queue;
        queue.reset(rowQueueMaps({{0, 3}, {3, 6}, {6, 10}}));
        QCOMPARE(queue.bandOf(3, 6), 1);
        QCOMPARE(queue.bandOf(3, 7), -1);
        int first = 0, last = 0;
        QList<QPair<int, int>> taken;
        while (queue.next(0, 2, 1, first, last))
            taken.append({first, last});
        QCOMPARE(taken.mid(0, 2), (QList<QPair<int, int>>{{0, 2}, {2, 3}}));
        // The rows each band has left: first and end.
        QList<QPair<int, int>> left{{3, 3}, {3, 6}, {6, 10}};
        for (int i = 2; i < taken.size(); ++i) {
            QCOMPARE(taken[i].second - taken[i].first, 1);
            int most = 0;
            for (const auto &rest : qAsConst(left))
                most = qMax(most, rest.second - rest.first);
            bool found = false;
            for (auto &rest : left) {
                if (!found && rest.second == taken[i].second && rest.second - rest.first == most) {
                    rest.second = taken[i].first;
                    found = true;
                }
            }
            QVERIFY2(found, qPrintable(QString("block %1 .. %2").arg(taken[i].first).arg(taken[i].second)));
        }
        QCOMPARE(taken.size(), 9);
        QVERIFY(!queue.next(1, 2, 1, first, last));
        QVERIFY(!queue.next(-1, 2, 1, first, last));
    }

    // Bands taking blocks in random order, of random sizes, take every row of the
    // maps exactly once, whatever the maps.
    void everyRowOnceInAnyOrder_data() { rowQueueMapCases(); }
    void everyRowOnceInAnyOrder()
    {
        QFETCH(RowSpans, spans);
        QRandomGenerator rng(7);
        KernelRowQueue queue;
        for (int round = 0; round < 200; ++round) {
            queue.reset(rowQueueMaps(spans));
            std::vector<int> taken(140, 0);
            QList<int> bands;
            for (int i = -1; i < spans.size(); ++i)
                bands.append(i);
            while (!bands.isEmpty()) {
                const int pick = int(rng.bounded(quint32(bands.size())));
                int first = 0, last = 0;
                if (!queue.next(bands[pick], 1 + int(rng.bounded(40u)), 1 + int(rng.bounded(40u)), first, last)) {
                    bands.removeAt(pick);
                    continue;
                }
                QVERIFY2(0 <= first && first < last && last <= 140, qPrintable(QString("%1 .. %2").arg(first).arg(last)));
                for (int y = first; y < last; ++y)
                    ++taken[size_t(y)];
            }
            const QString wrong = rowQueueMismatch(taken, rowQueueExpected(spans, 140, 140));
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // Blocks taken in order start at the lowest row no one has taken, also when
    // bands taking their own rows and stealing are mixed in, and run down from it.
    void inOrderTakesTheLowestRowsLeft_data() { rowQueueMapCases(); }
    void inOrderTakesTheLowestRowsLeft()
    {
        QFETCH(RowSpans, spans);
        QRandomGenerator rng(11);
        const std::vector<int> expected = rowQueueExpected(spans, 140, 140);
        KernelRowQueue queue;
        for (int round = 0; round < 200; ++round) {
            queue.reset(rowQueueMaps(spans));
            std::vector<int> taken(140, 0);
            // Rounds after the first mix in bands taking their own rows or stealing.
            const bool mixed = round > 0;
            for (;;) {
                int first = 0, last = 0;
                const int block = 1 + int(rng.bounded(40u));
                if (mixed && rng.bounded(3u) == 0) {
                    const int band = int(rng.bounded(quint32(spans.size() + 1))) - 1;
                    if (!queue.next(band, block, 1 + int(rng.bounded(40u)), first, last))
                        break;
                } else {
                    if (!queue.nextInOrder(block, first, last))
                        break;
                    int lowest = 0;
                    while (lowest < 140 && (taken[size_t(lowest)] || !expected[size_t(lowest)]))
                        ++lowest;
                    QVERIFY2(first == lowest && last - first <= block,
                             qPrintable(QString("block %1 .. %2 of %3 rows, lowest row left %4")
                                            .arg(first).arg(last).arg(block).arg(lowest)));
                }
                QVERIFY2(0 <= first && first < last && last <= 140, qPrintable(QString("%1 .. %2").arg(first).arg(last)));
                for (int y = first; y < last; ++y)
                    ++taken[size_t(y)];
            }
            const QString wrong = rowQueueMismatch(taken, expected);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            int first = 0, last = 0;
            QVERIFY(!queue.nextInOrder(8, first, last));
        }
    }

    // Threads racing for the rows take each row exactly once, also when some
    // bands never come to take any.
    void everyRowOnceUnderRacingThreads_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("steal");
        QTest::addColumn<int>("inOrder"); // how many of the running threads take rows in order
        QTest::newRow("all bands") << 4000 << 8 << 8 << 64 << 16 << 0;
        QTest::newRow("two of seven bands") << 997 << 7 << 2 << 5 << 3 << 0;
        QTest::newRow("blocks larger than the bands") << 50 << 6 << 6 << 100 << 100 << 0;
        QTest::newRow("single rows") << 600 << 8 << 8 << 1 << 1 << 0;
        QTest::newRow("all in order") << 4000 << 15 << 15 << 8 << 8 << 15;
        QTest::newRow("in order, single rows") << 600 << 8 << 8 << 1 << 1 << 8;
        QTest::newRow("in order, three of nine bands") << 997 << 9 << 3 << 7 << 7 << 3;
        QTest::newRow("in order beside own bands") << 3000 << 8 << 8 << 16 << 4 << 4;
    }
    void everyRowOnceUnderRacingThreads()
    {
        QFETCH(int, rows);
        QFETCH(int, bands);
        QFETCH(int, running);
        QFETCH(int, block);
        QFETCH(int, steal);
        QFETCH(int, inOrder);
        RowSpans spans;
        for (int i = 0; i < bands; ++i)
            spans.append({i * rows / bands, (i + 1) * rows / bands});
        KernelRowQueue queue;
        for (int round = 0; round < 20; ++round) {
            queue.reset(rowQueueMaps(spans));
            std::vector<std::atomic<int>> count(static_cast<size_t>(rows));
            std::atomic<bool> valid{true};
            std::vector<std::thread> threads;
            for (int band = 0; band < running; ++band) {
                threads.emplace_back([&, band] {
                    int first = 0, last = 0;
                    while (band < inOrder ? queue.nextInOrder(block, first, last)
                                          : queue.next(band, block, steal, first, last)) {
                        if (first < 0 || last > rows || first >= last) {
                            valid = false;
                            return;
                        }
                        for (int y = first; y < last; ++y)
                            ++count[size_t(y)];
                    }
                });
            }
            for (std::thread &t : threads)
                t.join();
            QVERIFY(valid);
            for (int y = 0; y < rows; ++y)
                QVERIFY2(count[size_t(y)] == 1,
                         qPrintable(QString("row %1 taken %2 times").arg(y).arg(count[size_t(y)].load())));
        }
    }

    // A kernel dispatched by the controller's threads over band maps a worker
    // built, which need not be the runner's cut, does every row of the maps within
    // the image once.
    void kernelDoesEveryRowOnceOverTheBandMaps_data() { rowQueueMapCases(); }
    void kernelDoesEveryRowOnceOverTheBandMaps()
    {
        QFETCH(RowSpans, spans);
        const QImage image = KernelHarness::randomPremultiplied(4, 100, 3);
        for (int threads : {1, 3, 6}) {
            FilterWorkerController controller(threads);
            RowQueueMapWorker worker;
            worker.setController(&controller);
            for (const QPair<int, int> &sizes : {qMakePair(1, 1), qMakePair(8, 8), qMakePair(64, 16)}) {
                for (int round = 0; round < 10; ++round) {
                    const bool interleaved = round % 2 == 1;
                    std::vector<std::atomic<int>> counts(100);
                    worker.maps = rowQueueMaps(spans);
                    for (QVariantMap &map : worker.maps) {
                        map.insert("counts", bandAddress(counts.data()));
                        map.insert("block", sizes.first);
                        map.insert("steal", sizes.second);
                        map.insert("interleaved", interleaved);
                    }
                    worker.processImage(image, {}, 0, 100);
                    std::vector<int> taken(100);
                    for (int y = 0; y < 100; ++y)
                        taken[size_t(y)] = counts[size_t(y)].load();
                    // Bands past the thread count never run: their rows fall to the others.
                    const QString wrong = rowQueueMismatch(taken, rowQueueExpected(spans, 100, 100));
                    QVERIFY2(wrong.isEmpty(), qPrintable(QString("%1 threads%2: %3")
                                                             .arg(threads)
                                                             .arg(interleaved ? ", interleaved" : "")
                                                             .arg(wrong)));
                }
            }
        }
    }

    // Without a dispatch's queue (a kernel called directly) a band does its own
    // rows within the limit, in blocks.
    void withoutAQueueABandDoesItsOwnRows()
    {
        for (const bool interleaved : {false, true}) {
            FilterThreadWorkerReq req;
            QCOMPARE(req.rowQueue.isActive(), false);
            std::vector<std::atomic<int>> counts(100);
            req.dstHeight = 30;
            const RowSpans spans{{-5, 12}, {20, 60}};
            for (QVariantMap map : rowQueueMaps(spans)) {
                map.insert("counts", bandAddress(counts.data()));
                map.insert("block", 7);
                map.insert("steal", 3);
                map.insert("interleaved", interleaved);
                kernelTestRowBlocks(&req, map, nullptr);
            }
            std::vector<int> taken(100);
            for (int y = 0; y < 100; ++y)
                taken[size_t(y)] = counts[size_t(y)].load();
            const QString wrong = rowQueueMismatch(taken, rowQueueExpected(spans, 100, 30));
            QVERIFY2(wrong.isEmpty(), qPrintable(QString("%1%2").arg(interleaved ? "interleaved: " : "").arg(wrong)));
        }
    }
};

LV_TEST_CLASS(TstKernelRowQueue)
#include "tst_kernelrowqueue.moc"

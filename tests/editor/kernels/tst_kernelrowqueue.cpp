#include "LvTest.h"

#include "KernelHarness.h"
#include "KernelRowQueue.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct RowBlock
{
    int band, first, last;
};

// Every block the bands take, one band after the other, each until none is left.
QList<RowBlock> rowQueueDrained(KernelRowQueue &queue, const QList<int> &order)
{
    QList<RowBlock> taken;
    for (int band : order) {
        int first = 0, last = 0;
        while (queue.next(band, first, last))
            taken.append({band, first, last});
    }
    return taken;
}

// Records the bands the runner cuts for a run over the rows of the image.
class RowQueueBandRecorder : public FilterWorker
{
public:
    QList<QVariantMap> bands;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        QImage dst = image.copy();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Underwater");
        req.setImages(image, dst);
        runThreadWorkerY(&req, {{"amount", 1}, {"rate", 1.0}}, true, progressStart, progressEnd);
        bands = req.bands;
        return dst;
    }
};

} // namespace

class TstKernelRowQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The queue cuts the rows as the band runner does, so that each band finds
    // its own rows in it.
    void cutsTheRowsAsTheRunner_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("threads");
        QTest::newRow("even") << 12 << 3;
        QTest::newRow("remainder to the last band") << 101 << 7;
        QTest::newRow("fewer rows than threads") << 3 << 5;
        QTest::newRow("one thread") << 40 << 1;
    }
    void cutsTheRowsAsTheRunner()
    {
        QFETCH(int, rows);
        QFETCH(int, threads);
        FilterWorkerController controller(threads);
        RowQueueBandRecorder recorder;
        recorder.setController(&controller);
        recorder.processImage(KernelHarness::randomPremultiplied(9, rows, 1), {}, 0, 100);
        QVERIFY(!recorder.bands.isEmpty());
        KernelRowQueue queue(rows, controller.threadCount(), 4, 1);
        for (const QVariantMap &band : qAsConst(recorder.bands)) {
            const int index = band.value("threadIndex").toInt();
            QVERIFY2(queue.rangeMatches(index, band.value("startY").toInt(), band.value("endY").toInt()),
                     qPrintable(QString::number(index)));
        }
        QVERIFY(!queue.rangeMatches(recorder.bands.size(), rows, rows));
    }

    // A band takes its own rows from the top in blocks, then steal-sized blocks
    // from the bottom of a band with the most rows left.
    void ownRowsFirstThenTheLongestRest()
    {
        // 10 rows in 3 bands: 0 .. 2, 3 .. 5, 6 .. 9; blocks of 2, steals of 1.
        KernelRowQueue queue(10, 3, 2, 1);
        const QList<RowBlock> taken = rowQueueDrained(queue, {0, 2});
        QCOMPARE(taken.size(), 9);
        QCOMPARE(QList<int>({taken[0].first, taken[0].last, taken[1].first, taken[1].last}), QList<int>({0, 2, 2, 3}));
        // The rows each band has left: first and end.
        QList<QPair<int, int>> left{{3, 3}, {3, 6}, {6, 10}};
        for (int i = 2; i < taken.size(); ++i) {
            QCOMPARE(taken[i].band, 0);
            QCOMPARE(taken[i].last - taken[i].first, 1);
            int most = 0;
            for (const auto &rest : qAsConst(left))
                most = qMax(most, rest.second - rest.first);
            bool found = false;
            for (auto &rest : left) {
                if (rest.second == taken[i].last && rest.second - rest.first == most) {
                    rest.second = taken[i].first;
                    found = true;
                }
            }
            QVERIFY2(found, qPrintable(QString("block %1 .. %2").arg(taken[i].first).arg(taken[i].last)));
        }
        int first = 0, last = 0;
        QVERIFY(!queue.next(1, first, last));
        QVERIFY(!queue.next(2, first, last));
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
        QTest::newRow("all bands") << 4000 << 8 << 8 << 64 << 16;
        QTest::newRow("two of seven bands") << 997 << 7 << 2 << 5 << 3;
        QTest::newRow("blocks larger than the bands") << 50 << 6 << 6 << 100 << 100;
        QTest::newRow("fewer rows than bands") << 3 << 8 << 8 << 1 << 1;
    }
    void everyRowOnceUnderRacingThreads()
    {
        QFETCH(int, rows);
        QFETCH(int, bands);
        QFETCH(int, running);
        QFETCH(int, block);
        QFETCH(int, steal);
        for (int round = 0; round < 20; ++round) {
            KernelRowQueue queue(rows, bands, block, steal);
            std::vector<std::atomic<int>> count(static_cast<size_t>(rows));
            std::atomic<bool> valid{true};
            std::vector<std::thread> threads;
            for (int band = 0; band < running; ++band) {
                threads.emplace_back([&, band] {
                    int first = 0, last = 0;
                    while (queue.next(band, first, last)) {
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
};

LV_TEST_CLASS(TstKernelRowQueue)
#include "tst_kernelrowqueue.moc"

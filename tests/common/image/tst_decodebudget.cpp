// The memory budget that decoding threads share: holds that fit run side by side,
// one that does not waits, one larger than the budget is refused at once, and holds
// are granted in the order asked.
#include "LvTest.h"

#include "IMGDecodeBudget.h"

#include <QMutex>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using IMG::DecodeBudget;

class TstDecodeBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Many threads each holding a share for a moment: never more than the budget at
    // once, every hold within it is granted and every one above it refused.
    void holdsStayWithinTheBudget_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QList<qint64>>("holds");
        QTest::newRow("small ones side by side")
            << qint64(100) << QList<qint64> { 10, 20, 30, 40, 10, 25, 5, 35 };
        QTest::newRow("one larger than the budget")
            << qint64(100) << QList<qint64> { 30, 500, 30, 30, 200, 10, 90, 60 };
        QTest::newRow("each the whole budget") << qint64(64) << QList<qint64> { 64, 64, 64, 64, 64, 64 };
    }
    void holdsStayWithinTheBudget()
    {
        QFETCH(qint64, capacity);
        QFETCH(QList<qint64>, holds);
        DecodeBudget budget(capacity);
        std::atomic<qint64> inUse { 0 };
        std::atomic<qint64> worst { 0 };
        std::atomic<int> granted { 0 };
        std::atomic<int> wrong { 0 };
        std::vector<std::thread> threads;
        for (int round = 0; round < 4; ++round) {
            for (const qint64 bytes : holds) {
                threads.emplace_back([&, bytes] {
                    const DecodeBudget::Hold hold(&budget, bytes);
                    if (hold.isGranted() != (bytes <= capacity))
                        ++wrong;
                    if (!hold.isGranted())
                        return;
                    const qint64 now = inUse += bytes;
                    if (now > capacity)
                        worst = now;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    inUse -= bytes;
                    ++granted;
                });
            }
        }
        for (std::thread &thread : threads)
            thread.join();
        const int within = int(std::count_if(holds.begin(), holds.end(), [&](qint64 b) { return b <= capacity; }));
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(granted.load(), 4 * within);
        QCOMPARE(worst.load(), qint64(0));
        QCOMPARE(budget.held(), qint64(0));
        QVERIFY(budget.peakHeld() <= capacity);
    }

    // A large hold waiting for the budget is not passed by small ones asked after it.
    void holdsAreGrantedInTurn()
    {
        DecodeBudget budget(100);
        auto first = std::make_unique<DecodeBudget::Hold>(&budget, 60);
        QMutex mutex;
        QStringList order;
        std::thread large([&] {
            const DecodeBudget::Hold hold(&budget, 80);
            QMutexLocker lock(&mutex);
            order << QStringLiteral("large");
        });
        // The large one is waiting before the small one asks.
        QTRY_COMPARE(budget.waiting(), 1);
        std::thread small([&] {
            const DecodeBudget::Hold hold(&budget, 30);
            QMutexLocker lock(&mutex);
            order << QStringLiteral("small");
        });
        QTRY_COMPARE(budget.waiting(), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            QMutexLocker lock(&mutex);
            // 30 would fit beside the 60, but waits behind the 80; once the 80 is
            // granted it no longer fits, so the large one has said it ran first.
            QVERIFY(order.isEmpty());
        }
        QCOMPARE(budget.waiting(), 2);
        first.reset();
        large.join();
        small.join();
        QCOMPARE(order, (QStringList { QStringLiteral("large"), QStringLiteral("small") }));
        QCOMPARE(budget.held(), qint64(0));
    }

    // A hold larger than the whole budget does not wait for the others to end: it is
    // refused while they are held, holds nothing and takes no turn from those after it.
    void aHoldLargerThanTheBudgetIsRefusedAtOnce()
    {
        DecodeBudget budget(100);
        DecodeBudget::Hold busy(&budget, 90);
        std::atomic<bool> refused { false };
        std::thread large([&] {
            const DecodeBudget::Hold hold(&budget, 101);
            refused = !hold.isGranted();
        });
        // Joined while the 90 is still held: a waiting hold would never return.
        large.join();
        QVERIFY(refused.load());
        QCOMPARE(budget.held(), qint64(90));
        QCOMPARE(budget.waiting(), 0);
        busy.release();
        const DecodeBudget::Hold whole(&budget, 100);
        QVERIFY(whole.isGranted());
        QCOMPARE(budget.held(), qint64(100));
        // Moved, a refusal stays one; without a budget every hold is granted.
        DecodeBudget::Hold moved(DecodeBudget::Hold(&budget, 1000));
        QVERIFY(!moved.isGranted());
        QVERIFY(DecodeBudget::Hold(nullptr, qint64(1) << 40).isGranted());
    }

    void holdsMoveAndRelease()
    {
        DecodeBudget budget(50);
        DecodeBudget::Hold a(&budget, 20);
        DecodeBudget::Hold b(std::move(a));
        QCOMPARE(budget.held(), qint64(20));
        a = DecodeBudget::Hold(&budget, 5);
        QCOMPARE(budget.held(), qint64(25));
        b.release();
        QCOMPARE(budget.held(), qint64(5));
        a = std::move(b);
        QCOMPARE(budget.held(), qint64(0));
        const DecodeBudget::Hold none(nullptr, 1000);
        QCOMPARE(budget.held(), qint64(0));
    }
};

LV_TEST_CLASS(TstDecodeBudget)
#include "tst_decodebudget.moc"

// The memory budget that decoding threads share: holds that fit run side by side,
// one that does not waits, one larger than the budget is refused at once, and holds
// are granted in the order asked.
#include "LvTest.h"

#include "IMGDecodeBudget.h"
#include "IMGHeldBuffer.h"

#include <QMutex>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using IMG::DecodeBudget;

class TstDecodeBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A read's buffers come from its hold: each counts against the bytes held while
    // it lives, and one that would pass them is not allocated. A hold of no budget
    // bounds its buffers alike; the hold of a read that bounds nothing takes any,
    // and a refused one none.
    void buffersComeFromTheirHold_data()
    {
        QTest::addColumn<int>("kind"); // 0 of a budget, 1 of none, 2 bounding nothing, 3 refused
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QList<qint64>>("counts"); // of 32-bit values, taken in turn
        QTest::addColumn<QList<bool>>("taken");
        QTest::newRow("within a budget's hold") << 0 << qint64(100) << QList<qint64>{10, 15} << QList<bool>{true, true};
        QTest::newRow("a byte beyond it") << 0 << qint64(99) << QList<qint64>{10, 15} << QList<bool>{true, false};
        QTest::newRow("the next fits where the first did not")
            << 0 << qint64(64) << QList<qint64>{17, 16} << QList<bool>{false, true};
        QTest::newRow("a hold of no budget") << 1 << qint64(40) << QList<qint64>{5, 6} << QList<bool>{true, false};
        QTest::newRow("a hold bounding nothing")
            << 2 << qint64(0) << QList<qint64>{1 << 20, 1 << 20} << QList<bool>{true, true};
        QTest::newRow("a refused hold") << 3 << qint64(0) << QList<qint64>{0, 1} << QList<bool>{false, false};
    }
    void buffersComeFromTheirHold()
    {
        QFETCH(int, kind);
        QFETCH(qint64, bytes);
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<bool>, taken);
        DecodeBudget budget(1000);
        DecodeBudget::Hold hold = kind == 0 ? DecodeBudget::Hold(&budget, bytes)
                                  : kind == 1 ? DecodeBudget::Hold(nullptr, bytes)
                                  : kind == 2 ? DecodeBudget::Hold()
                                              : DecodeBudget::Hold::refused();
        QCOMPARE(budget.held(), kind == 0 ? bytes : qint64(0));
        {
            qint64 sum = 0;
            std::vector<std::unique_ptr<IMG::HeldBuffer<quint32>>> buffers;
            for (int i = 0; i < counts.size(); ++i) {
                buffers.push_back(std::make_unique<IMG::HeldBuffer<quint32>>(counts[i]));
                QCOMPARE(buffers.back()->bytes(), counts[i] * 4);
                QCOMPARE(buffers.back()->take(hold), taken[i]);
                QCOMPARE(buffers.back()->data() != nullptr, taken[i]);
                if (taken[i]) {
                    sum += counts[i] * 4;
                    QVERIFY(std::all_of(buffers.back()->begin(), buffers.back()->end(),
                                        [](quint32 v) { return v == 0; }));
                }
                QCOMPARE(hold.taken(), sum);
            }
        }
        // Let go of, the buffers' bytes are the hold's again; the budget's hold stays.
        QCOMPARE(hold.taken(), qint64(0));
        QCOMPARE(budget.held(), kind == 0 ? bytes : qint64(0));
        hold.release();
        QCOMPARE(budget.held(), qint64(0));
    }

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

    // A hold beyond the whole budget, asked to run alone, waits until nothing else is
    // held, then holds all of it, the holds asked after it waiting until it ends, and
    // bounds what is taken from it by its own bytes; beyond seven quarters of the
    // budget it is refused at once, as a plain hold is beyond the budget.
    void aHoldBeyondTheBudgetRunsAlone_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("granted");
        QTest::newRow("just beyond the budget") << qint64(101) << true;
        QTest::newRow("seven quarters of it") << qint64(175) << true;
        QTest::newRow("more than seven quarters") << qint64(176) << false;
    }
    void aHoldBeyondTheBudgetRunsAlone()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, granted);
        DecodeBudget budget(100);
        auto busy = std::make_unique<DecodeBudget::Hold>(&budget, 10);
        std::atomic<int> stage { 0 };
        std::atomic<bool> wasGranted { false };
        std::atomic<bool> wasTaken { false };
        std::atomic<bool> tookMore { true };
        std::thread alone([&] {
            DecodeBudget::Hold hold = DecodeBudget::Hold::alone(&budget, bytes);
            wasGranted = hold.isGranted();
            wasTaken = hold.take(bytes);
            tookMore = hold.take(1);
            stage = 1;
            while (hold.isGranted() && stage.load() < 2)
                std::this_thread::yield();
        });
        if (!granted) {
            // Refused while the 10 is still held: a waiting hold would never return.
            alone.join();
            QVERIFY(!wasGranted.load());
            QCOMPARE(budget.held(), qint64(10));
            QCOMPARE(budget.waiting(), 0);
            return;
        }
        // Even 10 beside it would be more than the budget: it waits for the 10 to end.
        QTRY_COMPARE(budget.waiting(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCOMPARE(stage.load(), 0);
        busy.reset();
        QTRY_COMPARE(stage.load(), 1);
        QVERIFY(wasGranted.load());
        QVERIFY(wasTaken.load());
        QVERIFY(!tookMore.load());
        QCOMPARE(budget.held(), bytes);
        // A small hold asked now waits until the lone one ends.
        std::atomic<bool> smallIn { false };
        std::thread small([&] {
            const DecodeBudget::Hold hold(&budget, 1);
            smallIn = true;
        });
        QTRY_COMPARE(budget.waiting(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY(!smallIn.load());
        stage = 2;
        alone.join();
        small.join();
        QVERIFY(smallIn.load());
        QCOMPARE(budget.held(), qint64(0));
        // Within the budget it is a plain hold, granted beside others.
        const DecodeBudget::Hold plain(&budget, 50);
        const DecodeBudget::Hold within = DecodeBudget::Hold::alone(&budget, 50);
        QVERIFY(within.isGranted());
        QCOMPARE(budget.held(), qint64(100));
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

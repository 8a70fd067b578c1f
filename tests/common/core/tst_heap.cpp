// The heap's bounds the program sets in main() (CoSys::initHeap), in a process of
// their own: memory that worker threads free goes back to the system, where the
// allocator's own bounds kept the top of every thread's arena resident, out of
// reach of CoSys::returnFreedMemory.
#include "LvTest.h"

#include "CoSys.h"
#include "ResidentMemory.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

using LvTest::residentKb;

void *volatile gKept = nullptr;

} // namespace

class TstHeap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CoSys::initHeap(); }

    // Six workers at once each fill 30 MiB of buffers of 1 MiB, after a closed
    // photo's 24 MiB mask has been freed (which, left to the allocator, raises its
    // bounds), and free them: once the memory is returned the resident size is
    // back within a few MiB of where it was, not 180 MiB above it.
    void workersFreedMemoryGoesBack()
    {
        gKept = std::malloc(24 * kMiB);
        QVERIFY(gKept);
        std::memset(gKept, 1, 24 * kMiB);
        std::free(gKept);
        CoSys::returnFreedMemory();
        const qint64 before = residentKb();
        QVERIFY(before > 0);

        constexpr int kWorkers = 6;
        constexpr int kBuffers = 30;
        std::atomic<int> filled{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.emplace_back([&] {
                std::vector<void *> buffers;
                for (int i = 0; i < kBuffers; ++i) {
                    void *p = std::malloc(kMiB);
                    if (!p) {
                        ++failed;
                        break;
                    }
                    std::memset(p, 2, kMiB);
                    buffers.push_back(p);
                }
                // All hold theirs at once, so that each works in an arena of its own.
                ++filled;
                while (filled.load() < kWorkers)
                    std::this_thread::yield();
                for (auto it = buffers.rbegin(); it != buffers.rend(); ++it)
                    std::free(*it);
            });
        for (std::thread &worker : workers)
            worker.join();
        QCOMPARE(failed.load(), 0);
        const qint64 held = residentKb() - before;
        CoSys::returnFreedMemory();
        const qint64 kept = residentKb() - before;
        QVERIFY2(kept < qint64(24 * 1024),
                 qPrintable(QString("%1 KiB held after the frees, %2 KiB after returning them").arg(held).arg(kept)));
    }
};

LV_TEST_CLASS(TstHeap)
#include "tst_heap.moc"

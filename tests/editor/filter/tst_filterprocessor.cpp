/*
 * Runs requests through a FilterProcessor on real filter threads and checks results, order,
 * progress, cancellation and failure handling. A test fills a ScriptWorker with dispatches; the
 * worker's processImage hands each to the thread pool, which runs a small test kernel once per
 * band. The kernels talk back through gProbe or through pointers passed in the band map, and
 * Client collects the processor's signals. Requests are asynchronous, so a test waits for the
 * result before it reads what the kernels recorded or changes the script.
 */
#include "LvTest.h"

#include "AddressSpaceLimit.h"

#include "CoSettings.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterThreadWorkerController.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"

#include <QSemaphore>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

// What the test kernels of this file share with the test.
struct Probe
{
    // Guards ranThreads, which the bands of one dispatch append to from different threads.
    QMutex mutex;
    QList<int> ranThreads;
    // Released by the blocking kernel once it is running, so a test can act knowing that the
    // request is in flight and not merely queued.
    QSemaphore started;
    QSemaphore go;
    // Set only when the blocking kernel leaves because of a cancel; it stays false when go ends
    // the wait.
    std::atomic<bool> sawCancel{false};
    std::atomic<int> openClRuns{0};
    std::atomic<int> cpuRuns{0};
};
// Kernels are plain functions without a context argument, so they reach the test's state through
// this pointer. It is valid only between init() and cleanup().
Probe *gProbe = nullptr;

// Records which threads ran a band.
void kernelTestRecord(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    QMutexLocker lock(&gProbe->mutex);
    gProbe->ranThreads.append(band.value("threadIndex").toInt());
}

// Thread i waits for thread i - 1, then reports values[i] as its band progress.
void kernelTestReport(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The semaphore chain fixes the order of the reports. Band 0 starts without waiting and each
    // band releases the next one's semaphore, so n bands need n + 1 entries: the last band
    // releases turns[n], which nobody in that dispatch acquires.
    const int i = band.value("threadIndex").toInt();
    auto *turns = static_cast<QSemaphore *>(band.value("turns").value<void *>());
    runner->initProgress(req, 0, 1);
    if (i > 0)
        turns[i].acquire();
    runner->reportProgress(band.value("values").toList().value(i).toInt());
    turns[i + 1].release();
}

// Two bands meet, then each reports 1, 2, ... "steps" as fast as it can.
void kernelTestSteps(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // Works for exactly two bands, since 1 - i names the partner. Each band releases its own
    // semaphore before it waits for the other's; waiting first would leave both stuck.
    const int i = band.value("threadIndex").toInt();
    auto *meet = static_cast<QSemaphore *>(band.value("meet").value<void *>());
    runner->initProgress(req, 0, 1);
    meet[i].release();
    meet[1 - i].acquire();
    const int steps = band.value("steps").toInt();
    for (int v = 1; v <= steps; ++v)
        runner->reportProgress(v);
}

// Blocks until the test lets it go or the run is cancelled.
void kernelTestBlock(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *runner)
{
    // Only band 0 blocks, so started is released once per dispatch and a single go permit ends it,
    // whatever the number of bands.
    if (band.value("threadIndex").toInt() != 0)
        return;
    gProbe->started.release();
    // Waits in slices of 5 ms so that a cancel is noticed even if go is never released.
    while (!gProbe->go.tryAcquire(1, 5)) {
        if (runner->isCanceled()) {
            gProbe->sawCancel = true;
            return;
        }
    }
}

void kernelTestThrow(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    // One band throws while the others end normally, so the failure of a single band has to be
    // enough to fail the request.
    if (band.value("threadIndex").toInt() == 0)
        throw std::bad_alloc();
}

// With useOpenCL a band map with "fail" reports an OpenCL failure; the CPU path
// writes its dispatch number into the first byte of the destination.
void kernelTestOpenCl(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // In the tests a dispatch adds one to openClRuns however many bands it has, while cpuRuns
    // grows by one per band: 4 for a dispatch of 4 bands.
    if (req->useOpenCL) {
        ++gProbe->openClRuns;
        if (band.value("fail").toBool())
            runner->setOpenClError(1);
        return;
    }
    ++gProbe->cpuRuns;
    if (band.value("threadIndex").toInt() == 0)
        req->dst[0] = uchar(band.value("dispatch").toInt());
}

// Counts its band in the dispatch's "tally" (16 entries per dispatch); odd bands
// give way to other threads first, so that the bands end in changing orders.
void kernelTestTally(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    const int i = band.value("threadIndex").toInt();
    if (i % 2)
        std::this_thread::yield();
    // The counters are atomic because bands of one dispatch increment them at the same time.
    // Dispatch 2, band 3 counts in entry 2 * 16 + 3 = 35, so i must stay below 16.
    auto *tally = static_cast<std::atomic<int> *>(band.value("tally").value<void *>());
    ++tally[band.value("dispatch").toInt() * 16 + i];
}

// Scripts find the kernels by these names. The flag is true only for the kernel that has an OpenCL
// branch.
LV_FILTER_KERNEL("TestRecord", kernelTestRecord, false, FilterParamSpec());
LV_FILTER_KERNEL("TestTally", kernelTestTally, false, FilterParamSpec());
LV_FILTER_KERNEL("TestReport", kernelTestReport, false, FilterParamSpec());
LV_FILTER_KERNEL("TestSteps", kernelTestSteps, false, FilterParamSpec());
LV_FILTER_KERNEL("TestBlock", kernelTestBlock, false, FilterParamSpec());
LV_FILTER_KERNEL("TestThrow", kernelTestThrow, false, FilterParamSpec());
LV_FILTER_KERNEL("TestOpenCl", kernelTestOpenCl, true, FilterParamSpec());

// Runs a list of dispatches, each (kernel name, item count, extra band keys), and
// returns a copy of the source.
class ScriptWorker : public FilterWorker
{
public:
    // One call of runThreadWorkerN. The entries of common reach the kernel through its band map,
    // next to "threadIndex".
    struct Dispatch
    {
        QString kernel;
        int count = 1;
        QVariantMap common;
    };
    // Read on the filter side while a request runs, without a lock. Replace it only after the
    // requests using it have finished.
    QList<Dispatch> script;
    // Counts entries into processImage, including runs that throw and the second run after an
    // OpenCL failure. It is atomic because tests read it while requests may be running.
    std::atomic<int> calls{0};
    // Holds one entry per dispatch of the latest run only, since each run clears it.
    QList<int> runCounts;
    bool throwInWorker = false;

    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        ++calls;
        if (throwInWorker)
            throw std::bad_alloc();
        // A deep copy, so kernels that write to the destination leave the source image unchanged.
        QImage dst = image.copy();
        runCounts.clear();
        const int n = script.size();
        for (int i = 0; i < n; ++i) {
            FilterThreadWorkerReq req;
            req.name = script.at(i).kernel;
            req.setImages(image, dst);
            // Splits the progress range evenly. Multiplying before dividing keeps neighbouring
            // ranges joined without gaps: 0 to 90 over three dispatches gives 0-30, 30-60 and
            // 60-90.
            const int from = progressStart + (progressEnd - progressStart) * i / n;
            const int to = progressStart + (progressEnd - progressStart) * (i + 1) / n;
            runThreadWorkerN(&req, script.at(i).common, script.at(i).count, from, to);
            runCounts.append(req.runCount);
        }
        return dst;
    }
};

// A script worker whose reset records how many runs came before it.
class ResettingWorker : public ScriptWorker
{
public:
    // Keeps pointers to counters owned by the test, which must outlive the worker.
    ResettingWorker(std::atomic<int> *resets, std::atomic<int> *runsAtReset)
        : mResets(resets)
        , mRunsAtReset(runsAtReset)
    {
    }
    // Stores the run count before it raises the reset count. A test that waits for the reset count
    // may then read the run count at once.
    void reset(const QVariant &) override
    {
        *mRunsAtReset = calls.load();
        ++*mResets;
    }

private:
    std::atomic<int> *mResets;
    std::atomic<int> *mRunsAtReset;
};

struct Result
{
    QImage image;
    ActionProperty property;
    // Starts at -1, which differs from both values the tests expect: 0 for a finished request and
    // 1 for a cancelled or failed one.
    int filterResult = -1;
};

// Collects a processor's signals.
struct Client
{
    // The lambdas capture this and the connections name no receiver, so they last as long as the
    // processor. A Client must therefore stay where it was built; signals would not reach a copy.
    explicit Client(FilterProcessor *p)
    {
        QObject::connect(p, &FilterProcessor::progressChanged, [this](int v) { progress.append(v); });
        QObject::connect(p, &FilterProcessor::processFinished, [this](QImage image, ActionProperty a, int r) {
            results.append(Result{image, a, r});
        });
    }
    QList<int> progress;
    QList<Result> results;
};

// The pixels are opaque, so premultiplying leaves their values as they are. None of the channels
// is 1, 2, 3 or 7, so a dispatch number written into the first byte stands out from the source.
QImage smallImage()
{
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(10, 20, 30, 255));
    return image;
}

class TstFilterProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so every one starts with empty lists, zero counters
    // and semaphores without permits.
    void init()
    {
        gProbe = new Probe;
    }
    // Runs after the test function has returned and its local holder and processors are destroyed;
    // kernels still running at this point would use a deleted probe.
    void cleanup()
    {
        delete gProbe;
        gProbe = nullptr;
    }

    // The count is held between 1 and 16: -4 and 0 become 1, 8 stays, 24 becomes 16. The holder
    // must apply the same limits as the static function.
    void threadCountIsLimited_data()
    {
        QTest::addColumn<int>("ideal");
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -4 << 1;
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("twenty-four") << 24 << 16;
    }
    void threadCountIsLimited()
    {
        QFETCH(int, ideal);
        QFETCH(int, expected);
        QCOMPARE(FilterWorkerController::threadCountFor(ideal), expected);
        FilterWorkerControllerHolder holder(ideal);
        QCOMPARE(holder.controller()->threadCount(), expected);
    }

    // Under a narrowed CPU set (a container, a CI runner, taskset) the filter pool
    // counts the cores the process may use, not the machine's.
    void defaultPoolFollowsTheCpuSet()
    {
        // Each round narrows to a different count in the same process, so defaultThreadCount() has
        // to look at the CPU set again on every call; a value remembered from the first round
        // would fail the second.
        for (int count : {1, 2, 3}) {
            LvTest::NarrowedCores narrowed(count);
            if (!narrowed.ok())
                QSKIP("fewer cores than the narrowed set");
            QCOMPARE(FilterWorkerController::defaultThreadCount(), count);
            FilterWorkerControllerHolder holder(FilterWorkerController::defaultThreadCount());
            QCOMPARE(holder.controller()->threadCount(), count);
        }
    }

    // Three items on eight threads must run as bands 0, 1 and 2, with the other five threads left
    // out. Bands finish in any order, hence the sort before comparing.
    void fewerBandsThanThreadsRunOnlyTheirThreads()
    {
        FilterWorkerControllerHolder holder(8);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.script = {{"TestRecord", 3, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("record", {}));
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        QCOMPARE(worker.runCounts, QList<int>{3});
        QList<int> ran = gProbe->ranThreads;
        std::sort(ran.begin(), ran.end());
        QCOMPARE(ran, (QList<int>{0, 1, 2}));
        QCOMPARE(client.results.at(0).filterResult, 0);
    }

    // Dispatch after dispatch, of every band count from 1 to the thread count in a
    // changing order (threads left out of one dispatch are needed by the next),
    // runs each band once and nothing else, and every dispatch ends.
    void eachDispatchRunsEachBandOnce()
    {
        FilterWorkerControllerHolder holder(16);
        FilterProcessor processor(&holder);
        Client client(&processor);
        constexpr int kDispatches = 600;
        std::vector<std::atomic<int>> tally(size_t(kDispatches) * 16);
        const QVariant tallyPtr = QVariant::fromValue(static_cast<void *>(tally.data()));
        ScriptWorker worker;
        // 7 and 16 share no factor, so each block of 16 dispatches goes through all counts from 1
        // to 16, and d / 16 shifts the start of the next block. The counts begin 1, 8, 15, 6, and
        // dispatch 16 starts the second block with 2.
        for (int d = 0; d < kDispatches; ++d)
            worker.script.append({"TestTally", 1 + (d * 7 + d / 16) % 16, {{"tally", tallyPtr}, {"dispatch", d}}});
        processor.processImage(&worker, smallImage(), ActionProperty("tally", {}));
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }, 30000));
        for (int d = 0; d < kDispatches; ++d) {
            // All 16 entries are checked, not just those of the bands asked for, so a thread that
            // runs in a dispatch it was left out of shows up as a 1 where 0 is expected.
            const int bands = worker.script.at(d).count;
            for (int i = 0; i < 16; ++i)
                QVERIFY2(tally[size_t(d * 16 + i)] == (i < bands ? 1 : 0),
                         qPrintable(QString("dispatch %1 of %2 bands: band %3 ran %4 times")
                                        .arg(d).arg(bands).arg(i).arg(tally[size_t(d * 16 + i)].load())));
        }
    }

    // Means over the active threads, rounded half away from zero, repeats
    // suppressed within a dispatch but not across dispatches.
    void bandProgressIsMergedPerDispatch()
    {
        FilterWorkerControllerHolder holder(8);
        FilterProcessor processor(&holder);
        Client client(&processor);
        // The semaphores are shared by all three dispatches and keep leftover permits. That is
        // harmless only because the band counts do not grow: a 2-band dispatch leaves a permit in
        // turns[2], which would let band 2 of a later, larger one run too early.
        QSemaphore turns[9];
        const QVariant turnsPtr = QVariant::fromValue(static_cast<void *>(turns));
        ScriptWorker worker;
        worker.script = {
            {"TestReport", 4, {{"turns", turnsPtr}, {"values", QVariantList{10, 20, 30, 41}}}},
            {"TestReport", 4, {{"turns", turnsPtr}, {"values", QVariantList{100, 0, 0, 0}}}},
            {"TestReport", 2, {{"turns", turnsPtr}, {"values", QVariantList{25, 0}}}},
        };
        processor.processImage(&worker, smallImage(), ActionProperty("report", {}), 0, 0, 0);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        // First dispatch: 10/4 = 2.5 gives 3, 30/4 = 7.5 gives 8, 60/4 = 15, and 101/4 = 25.25
        // gives 25. Second: 100/4 = 25 is posted again because the dispatch is new, then the three
        // zeros leave the mean at 25 and post nothing. Third: 25/2 = 12.5 gives 13, once.
        QCOMPARE(client.progress, (QList<int>{3, 8, 15, 25, 25, 13}));
    }

    // Two bands stepping at once: their mean passes every whole value from 1 to
    // the last, and each is posted once, in order, however the steps interleave.
    void concurrentStepsPostEveryMeanInOrder()
    {
        FilterWorkerControllerHolder holder(2);
        FilterProcessor processor(&holder);
        Client client(&processor);
        constexpr int kSteps = 20000;
        QSemaphore meet[2];
        ScriptWorker worker;
        worker.script = {{"TestSteps",
                          2,
                          {{"meet", QVariant::fromValue(static_cast<void *>(meet))}, {"steps", kSteps}}}};
        processor.processImage(&worker, smallImage(), ActionProperty("steps", {}), 0, 0, 0);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }, 30000));
        // Each report raises the sum of the two bands by 1, from 1 to 40000. Sums 1 and 2 give
        // means 0.5 and 1, both rounded to 1; sums 3 and 4 give 2, and so on, so there are exactly
        // kSteps different values.
        QCOMPARE(client.progress.size(), kSteps);
        for (int v = 1; v <= kSteps; ++v)
            QVERIFY2(client.progress.at(v - 1) == v,
                     qPrintable(QString("post %1 is %2").arg(v).arg(client.progress.at(v - 1))));
    }

    // Two processors on one holder share its threads, and their requests must finish in the order
    // they were sent, not grouped by processor. The short wait at the end gives a surplus signal
    // time to arrive and spoil the comparison.
    void requestsFinishOnceEachInArrivalOrder()
    {
        FilterWorkerControllerHolder holder(4);
        FilterProcessor first(&holder);
        FilterProcessor second(&holder);
        QStringList order;
        for (FilterProcessor *p : {&first, &second}) {
            connect(p, &FilterProcessor::processFinished, this,
                    [&order](QImage, ActionProperty a, int) { order.append(a.action()); });
        }
        ScriptWorker worker;
        worker.script = {{"TestRecord", 10, {}}};
        const QStringList sent = {"a1", "b1", "a2", "a3", "b2"};
        for (const QString &id : sent)
            (id.startsWith('a') ? first : second).processImage(&worker, smallImage(), ActionProperty(id, {}));
        QVERIFY(LvTest::waitFor([&] { return order.size() == sent.size(); }));
        QTest::qWait(20);
        QCOMPARE(order, sent);
        QCOMPARE(worker.calls.load(), 5);
    }

    // A reset queued while a run is in flight waits for it (the run cannot fill a
    // cache again after it), reports nothing, and what is queued after it runs.
    void resetRunsBehindTheRequestsBeforeIt()
    {
        FilterWorkerControllerHolder holder(4);
        FilterProcessor processor(&holder);
        QStringList finished;
        connect(&processor, &FilterProcessor::processFinished, this,
                [&finished](QImage, ActionProperty a, int r) { finished.append(a.action() + QString::number(r)); });
        std::atomic<int> resets{0};
        // Starts at -1 so that a reset that never ran differs from one that ran before any
        // request, which would store 0.
        std::atomic<int> runsAtReset{-1};
        ResettingWorker worker(&resets, &runsAtReset);
        worker.script = {{"TestBlock", 4, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("running", {}));
        QVERIFY(gProbe->started.tryAcquire(1, 5000));
        processor.resetWorker(&worker);
        processor.resetWorker(nullptr);
        // Gives a reset that wrongly overtakes the blocked run time to show itself before the
        // count is checked.
        QTest::qWait(30);
        QCOMPARE(resets.load(), 0);
        gProbe->go.release();
        QVERIFY(LvTest::waitFor([&resets] { return resets.load() == 1; }));
        QCOMPARE(runsAtReset.load(), 1);
        worker.script = {{"TestRecord", 4, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("after", {}));
        // The two names prove that neither reset, the one for the worker or the one for nullptr,
        // emitted a result of its own.
        QVERIFY(LvTest::waitFor([&finished] { return finished.size() == 2; }));
        QTest::qWait(20);
        QCOMPARE(finished, QStringList({"running0", "after0"}));
        QCOMPARE(resets.load(), 1);
    }

    // A request without an image or without a worker is still answered, with result 0 and the
    // image it was given, so a caller waiting for processFinished is not left hanging. The worker
    // is not called for the null image.
    void nullImageAndMissingWorkerComeBackUnchanged()
    {
        FilterWorkerControllerHolder holder(2);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        processor.processImage(&worker, QImage(), ActionProperty("null", {}));
        processor.processImage(nullptr, smallImage(), ActionProperty("none", {}));
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 2; }));
        QVERIFY(client.results.at(0).image.isNull());
        QCOMPARE(client.results.at(0).filterResult, 0);
        QCOMPARE(client.results.at(1).image, smallImage());
        QCOMPARE(client.results.at(1).filterResult, 0);
        QCOMPARE(worker.calls.load(), 0);
    }

    // A cancel counts only if it comes from the processor that sent the running request and that
    // request was sent with options 1. In the other two rows the run goes on to a normal result.
    void cancelHonouredOnlyForTheRunningCancellableRequest_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("fromOther");
        QTest::addColumn<int>("filterResult");
        QTest::newRow("cancellable") << 1 << false << 1;
        QTest::newRow("options 0") << 0 << false << 0;
        QTest::newRow("other processor") << 1 << true << 0;
    }
    void cancelHonouredOnlyForTheRunningCancellableRequest()
    {
        QFETCH(int, options);
        QFETCH(bool, fromOther);
        QFETCH(int, filterResult);
        FilterWorkerControllerHolder holder(8);
        FilterProcessor processor(&holder);
        FilterProcessor other(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.script = {{"TestBlock", 8, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("block", {}), options);
        QVERIFY(gProbe->started.tryAcquire(1, 5000));
        (fromOther ? other : processor).cancel();
        // The kernel looks for a cancel every 5 ms, so this pause lets it see one before go offers
        // it the normal way out.
        QTest::qWait(30);
        gProbe->go.release();
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        QCOMPARE(client.results.at(0).filterResult, filterResult);
        // A cancelled request delivers a null image, never a partly filtered one, but still
        // carries its action so the caller can tell which request ended.
        QCOMPARE(client.results.at(0).image.isNull(), filterResult == 1);
        QCOMPARE(client.results.at(0).property.action(), QString("block"));
    }

    // Deleting a processor must cancel its running request, drop its queued ones and leave the
    // shared holder usable for the next processor. Nothing releases go here, so the blocking
    // kernel can end only through the cancel.
    void destroyingAProcessorTakesItsRequestsBack()
    {
        FilterWorkerControllerHolder holder(4);
        ScriptWorker blocking;
        blocking.script = {{"TestBlock", 4, {}}};
        ScriptWorker queued;
        queued.script = {{"TestRecord", 4, {}}};
        auto *doomed = new FilterProcessor(&holder);
        int delivered = 0;
        connect(doomed, &FilterProcessor::processFinished, this, [&delivered] { ++delivered; });
        doomed->processImage(&blocking, smallImage(), ActionProperty("running", {}), 0);
        doomed->processImage(&queued, smallImage(), ActionProperty("queued", {}));
        QVERIFY(gProbe->started.tryAcquire(1, 5000));
        // The running request was not cancellable; destruction cancels it anyway.
        delete doomed;
        // Read straight after the delete with no wait in between, so the destructor has to return
        // only after the running kernel has ended. The workers and images of its requests may then
        // be destroyed.
        QVERIFY(gProbe->sawCancel);
        QCOMPARE(queued.calls.load(), 0);

        FilterProcessor next(&holder);
        Client client(&next);
        next.processImage(&queued, smallImage(), ActionProperty("next", {}));
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        QCOMPARE(client.results.at(0).filterResult, 0);
        QCOMPARE(queued.calls.load(), 1);
        // Checked last, after another processor's request has gone all the way through, so a late
        // signal for the deleted processor would have had time to arrive.
        QCOMPARE(delivered, 0);
    }

    void exceptionsEndTheRequestAsCancelled_data()
    {
        QTest::addColumn<bool>("inWorker");
        QTest::newRow("kernel") << false;
        QTest::newRow("worker") << true;
    }
    // Covers a throw from one band and a throw from processImage before its first dispatch. Both
    // must end as result 1 with a null image and a single log entry, and the threads must survive
    // to run the next request.
    void exceptionsEndTheRequestAsCancelled()
    {
        QFETCH(bool, inWorker);
        FilterWorkerControllerHolder holder(4);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.throwInWorker = inWorker;
        worker.script = {{"TestThrow", 4, {}}, {"TestRecord", 4, {}}};
        // The log is not the test's own and may already hold entries, so only the difference is
        // checked.
        const int logged = CoSettings::getLogs().count("Filter");
        processor.processImage(&worker, smallImage(), ActionProperty("throw", {}), 0);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        QCOMPARE(client.results.at(0).filterResult, 1);
        QVERIFY(client.results.at(0).image.isNull());
        QVERIFY(gProbe->ranThreads.isEmpty()); // the dispatch after the failure is skipped
        QCOMPARE(CoSettings::getLogs().count("Filter"), logged + 1);

        // The next request runs normally.
        worker.throwInWorker = false;
        worker.script = {{"TestRecord", 4, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("after", {}), 0);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 2; }));
        QCOMPARE(client.results.at(1).filterResult, 0);
    }

    // With no room left for a band thread's stack, the request fails and is
    // answered; it used to wait for the thread without end. Once there is room
    // again, the next request starts the threads and runs. It runs in a process of
    // its own with the C library's cache of thread stacks turned off: a stack left
    // by a thread of an earlier test would let a new thread start without mapping.
    void aBandThreadThatCannotStartFailsTheRequest()
    {
        // The first pass finds the variable unset and starts this same test in a child process,
        // whose outcome becomes its own. The child finds it set and runs the body below. The C
        // library reads its tunables at program start, so the cache could not be turned off from
        // inside a running test.
        if (qEnvironmentVariable("LV_FILTER_NO_STACK_CACHE") != QLatin1String("1")) {
            QProcessEnvironment env;
            env.insert("GLIBC_TUNABLES", "glibc.pthread.stack_cache_size=0");
            env.insert("LV_FILTER_NO_STACK_CACHE", "1");
            QVERIFY(LvTest::passesInChild("filterprocessor", "aBandThreadThatCannotStartFailsTheRequest", env));
            return;
        }
        FilterWorkerControllerHolder holder(4);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.script = {{"TestRecord", 4, {}}};
        {
            // Less than one thread's stack: the filter threads, started at the
            // first dispatch, cannot be made.
            LvTest::AddressSpaceLimit limit(quint64(1) << 20);
            QVERIFY(limit.isSet());
            processor.processImage(&worker, smallImage(), ActionProperty("nothreads", {}), 0);
            QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }, 10000));
        }
        // The limit object has gone out of scope by now, so the second request below has room for
        // its threads.
        QCOMPARE(client.results.at(0).filterResult, 1);
        QVERIFY(client.results.at(0).image.isNull());
        QVERIFY(gProbe->ranThreads.isEmpty());

        processor.processImage(&worker, smallImage(), ActionProperty("after", {}), 0);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 2; }));
        QCOMPARE(client.results.at(1).filterResult, 0);
        QList<int> ran = gProbe->ranThreads;
        std::sort(ran.begin(), ran.end());
        // All four bands run, which shows that the failed start left no thread marked as present
        // and that starting was tried again.
        QCOMPARE(ran, (QList<int>{0, 1, 2, 3}));
    }

    void openClFailureRerunsOnTheCpu_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("fallback") << true;
        QTest::newRow("no fallback") << false;
    }
    // An OpenCL failure ends the run at the failing dispatch. With fallback the whole processImage
    // runs again on the CPU; without it the request fails. The rerun has to start from the first
    // dispatch, since later ones may build on earlier results.
    void openClFailureRerunsOnTheCpu()
    {
        QFETCH(bool, fallback);
        FilterWorkerControllerHolder holder(4);
        holder.setOpenClEnabled(true);
        holder.setOpenClFallbackEnabled(fallback);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.script = {{"TestOpenCl", 4, {{"dispatch", 1}}},
                         {"TestOpenCl", 4, {{"dispatch", 2}, {"fail", true}}},
                         {"TestOpenCl", 4, {{"dispatch", 3}}}};
        processor.processImage(&worker, smallImage(), ActionProperty("gpu", {}), 0, 0, 90);
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 1; }));
        const Result r = client.results.at(0);
        QCOMPARE(gProbe->openClRuns.load(), 2); // the third dispatch was skipped
        if (fallback) {
            QCOMPARE(r.filterResult, 0);
            QCOMPARE(worker.calls.load(), 2);
            // The rerun repeats all three dispatches with 4 bands each, 3 * 4 = 12. The last one
            // writes its number, so the first byte of the result is 3.
            QCOMPARE(gProbe->cpuRuns.load(), 12);
            QCOMPARE(r.image.constBits()[0], uchar(3));
        } else {
            // A failure, not the unchanged source passed off as the result.
            QCOMPARE(r.filterResult, 1);
            QVERIFY(r.image.isNull());
            QCOMPARE(worker.calls.load(), 1);
        }
        // The failure is not remembered: the next request tries OpenCL again.
        worker.script = {{"TestOpenCl", 4, {{"dispatch", 7}}}};
        processor.processImage(&worker, smallImage(), ActionProperty("gpu", {}));
        QVERIFY(LvTest::waitFor([&] { return client.results.size() == 2; }));
        QCOMPARE(gProbe->openClRuns.load(), 3);
    }

    // Both requests have options 0, so an ordinary cancel would not stop them, but onQuit() must.
    // It returns only when the kernel has ended, which is why sawCancel is read without a wait,
    // and the queued request never reaches the worker.
    void quitCancelsTheRunningRequestAndStopsEveryThread()
    {
        FilterWorkerControllerHolder holder(4);
        FilterProcessor processor(&holder);
        Client client(&processor);
        ScriptWorker worker;
        worker.script = {{"TestBlock", 4, {}}};
        processor.processImage(&worker, smallImage(), ActionProperty("block", {}), 0);
        processor.processImage(&worker, smallImage(), ActionProperty("queued", {}), 0);
        QVERIFY(gProbe->started.tryAcquire(1, 5000));
        // Taken before onQuit(), which removes the thread controllers; afterwards
        // threadController(0) is null.
        const QList<QThread *> threads = findFilterThreads(holder);
        QCOMPARE(threads.size(), 4);
        holder.onQuit();
        QVERIFY(gProbe->sawCancel);
        QCOMPARE(worker.calls.load(), 1);
        QCOMPARE(holder.controller()->threadController(0), nullptr);
        // Requests after quit are dropped.
        processor.processImage(&worker, smallImage(), ActionProperty("late", {}), 0);
        QTest::qWait(30);
        QCOMPARE(worker.calls.load(), 1);
    }

private:
    // Leaves out slots without a controller, so a list as long as the thread count means that
    // every filter thread has been set up.
    static QList<QThread *> findFilterThreads(FilterWorkerControllerHolder &holder)
    {
        QList<QThread *> threads;
        for (int i = 0; i < holder.controller()->threadCount(); ++i) {
            if (FilterThreadWorkerController *c = holder.controller()->threadController(i))
                threads.append(c->thread());
        }
        return threads;
    }
};

} // namespace

LV_TEST_CLASS(TstFilterProcessor)
#include "tst_filterprocessor.moc"

/*
 * Takes filter requests into a queue, runs them on the thread this object lives on and spreads
 * their kernel dispatches over a fixed set of filter threads. A request goes from enqueue through
 * a posted _runNext to _process, which calls the worker; the worker comes back through
 * runThreadWorker, which fills the threads' job slots and waits for the pending count to reach
 * zero. mQueueMutex guards the queue and the change of the current processor, mMutex the end of a
 * dispatch, and a sleepMutex for each thread its sleep. Shutdown must come before stopThreads.
 */
#include "FilterWorkerController.h"

#include "CoParallel.h"
#include "CoSettings.h"
#include "CoSys.h"
#include "FilterProcessor.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerController.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"

#include <QThread>
#include <cmath>
#include <exception>

namespace {

void logFailure(const QString &text)
{
    CoSettings::addLog(QStringLiteral("Filter"), text);
    qWarning("Filter: %s", qUtf8Printable(text));
}

} // namespace

// ------------------------------------------------------------------ ThreadInfo

FilterWorkerController::ThreadInfo::ThreadInfo(int index, FilterWorkerController *owner)
    : controller(new FilterThreadWorkerController(index, owner))
{
    // The thread is only created here; runThreadWorker starts it at a dispatch. The lambda keeps
    // this pointer, so a ThreadInfo must not move in memory.
    thread = QThread::create([owner, this] { owner->_serve(this); });
    CoSys::initThreadStackSize(thread);
    thread->setObjectName(QStringLiteral("filter %1").arg(index));
    controller->moveToThread(thread);
}

FilterWorkerController::ThreadInfo::~ThreadInfo()
{
    thread->quit();
    // The thread runs _serve and no event loop, so this returns only once _serve has left its
    // loop: mQuit must be set and the thread woken beforehand, as stopThreads does. The controller
    // is deleted after the join because _serve uses it.
    thread->wait();
    delete thread;
    delete controller;
}

// ------------------------------------------------------------------ controller

int FilterWorkerController::threadCountFor(int idealThreadCount)
{
    // 0 becomes 1 and 32 becomes 16, so there is at least one thread and first() in the
    // constructor has an element.
    return qBound(1, idealThreadCount, 16);
}

int FilterWorkerController::defaultThreadCount()
{
    return threadCountFor(CoParallel::usableCores());
}

FilterWorkerController::FilterWorkerController(int threadCount, QObject *parent)
    : QObject(parent), mThreadCount(threadCountFor(threadCount))
{
    qRegisterMetaType<FilterThreadWorkerReq *>("FilterThreadWorkerReq*");
    ActionProperty::registerMetaType();
    for (int i = 0; i < mThreadCount; ++i)
        mThreads.append(new ThreadInfo(i, this));
    mOpenClSupport = mThreads.first()->controller->worker()->openClSupportMap();
}

FilterWorkerController::~FilterWorkerController()
{
    shutdown();
    stopThreads();
}

FilterThreadWorkerController *FilterWorkerController::threadController(int index) const
{
    // After stopThreads the list is empty and any index gives null.
    return index >= 0 && index < mThreads.size() ? mThreads.at(index)->controller : nullptr;
}

void FilterWorkerController::enqueue(FilterProcessor *processor, FilterWorker *worker, const QImage &srcImage,
                                     const ActionProperty &actionProperty, int options, int progressStart,
                                     int progressEnd)
{
    {
        QMutexLocker lock(&mQueueMutex);
        if (mStopping)
            return;
        // Bit 1 of options lets a new request replace waiting ones with the same bit, processor
        // and worker. Three of them queued behind a running request leave just the last; resets
        // and the running request are not touched.
        if (options & 2) {
            for (auto it = mQueue.begin(); it != mQueue.end();) {
                if (!it->reset && (it->options & 2) && it->processor == processor && it->worker == worker) {
                    const ActionProperty dropped = it->actionProperty;
                    // Posted, not called, because mQueueMutex is held here and the processor could
                    // call back into this object.
                    QMetaObject::invokeMethod(
                        processor, [processor, dropped] { processor->onProcessDropped(dropped); },
                        Qt::QueuedConnection);
                    it = mQueue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        mQueue.push_back(Request{processor, worker, srcImage, actionProperty, options, progressStart, progressEnd});
    }
    QMetaObject::invokeMethod(this, [this] { _runNext(); }, Qt::QueuedConnection);
}

void FilterWorkerController::enqueueReset(FilterProcessor *processor, FilterWorker *worker)
{
    if (!worker)
        return;
    {
        QMutexLocker lock(&mQueueMutex);
        if (mStopping)
            return;
        Request r;
        r.processor = processor;
        r.worker = worker;
        r.reset = true;
        mQueue.push_back(std::move(r));
    }
    QMetaObject::invokeMethod(this, [this] { _runNext(); }, Qt::QueuedConnection);
}

void FilterWorkerController::_runNext()
{
    Request r;
    {
        QMutexLocker lock(&mQueueMutex);
        // A replaced request leaves its posted call behind, so a call that finds the queue empty
        // is normal.
        if (mQueue.empty() || mStopping)
            return;
        r = std::move(mQueue.front());
        mQueue.pop_front();
        // Taken under the same lock as the pop, so detachProcessor finds the request either in the
        // queue or as the current one, never in between.
        _begin(r.processor, r.options);
    }
    // Runs without the lock, so that other threads can enqueue or detach meanwhile.
    _process(r);
}

void FilterWorkerController::_begin(FilterProcessor *processor, int options)
{
    mProcessor = processor;
    mCancelable = options & 1;
    mCanceled = false;
}

// Drops the processor's waiting requests, then cancels its running one and blocks until that has
// ended. Calling it from the thread that runs the request would wait forever, since _process could
// not get to its end.
void FilterWorkerController::detachProcessor(FilterProcessor *processor)
{
    QMutexLocker lock(&mQueueMutex);
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        if (it->processor == processor)
            it = mQueue.erase(it);
        else
            ++it;
    }
    if (mProcessor == processor) {
        // Set whether or not the request is cancelable, as the caller is waiting for its end.
        mCanceled = true;
        // The wait releases mQueueMutex, which _process needs to clear mProcessor.
        while (mProcessor == processor)
            mRequestEnded.wait(&mQueueMutex);
    }
}

// An exception must not leave through the event loop, so it becomes an aborted request; the null
// image returned then is not used as a result.
QImage FilterWorkerController::_runWorker(FilterWorker *worker, const QImage &source, const QVariantMap &parameters,
                                          int progressStart, int progressEnd)
{
    try {
        return worker->processImage(source, parameters, progressStart, progressEnd);
    } catch (const std::exception &e) {
        abortRequest(QStringLiteral("worker failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        abortRequest(QStringLiteral("worker failed"));
    }
    return QImage();
}

// Bypasses the queue and runs the request on the calling thread, returning when it has ended.
void FilterWorkerController::processImage(FilterProcessor *filterProcessor, FilterWorker *worker, QImage srcImage,
                                          ActionProperty actionProperty, int options, int progressStart,
                                          int progressEnd)
{
    {
        QMutexLocker lock(&mQueueMutex);
        _begin(filterProcessor, options);
    }
    _process(Request{filterProcessor, worker, srcImage, actionProperty, options, progressStart, progressEnd});
}

void FilterWorkerController::_process(const Request &r)
{
    if (r.reset) {
        try {
            r.worker->reset(QVariant());
        } catch (...) {
            logFailure(QStringLiteral("worker reset failed"));
        }
        // Reached after a failed reset too; without it detachProcessor would wait on. A reset
        // posts no finish to the processor.
        QMutexLocker lock(&mQueueMutex);
        mCancelable = false;
        mCanceled = false;
        mProcessor = nullptr;
        mRequestEnded.wakeAll();
        return;
    }
    FilterWorker *worker = r.worker;
    const QImage &srcImage = r.srcImage;
    const int progressStart = r.progressStart;
    const int progressEnd = r.progressEnd;
    // Read once per request, so switching OpenCL on or off takes effect from the next one.
    mOpenClActive = mOpenClEnabled.load();
    mOpenClError = 0;

    QImage result;
    int filterResult = 0;
    QImage source;
    if (worker) {
        try {
            source = worker->prepareSourceImage(srcImage);
        } catch (...) {
            abortRequest(QStringLiteral("source image could not be prepared"));
        }
    }
    // With no worker or no prepared pixels the source image itself is the answer, with status 0
    // unless cancelled. A failed preparation has set mCanceled and goes to the last branch
    // instead, giving a null image and status 1.
    if (!worker || (source.isNull() && !mCanceled)) {
        result = srcImage;
        filterResult = mCanceled ? 1 : 0;
    } else if (!mCanceled) {
        worker->setController(this);
        // Parameters from presets, history and project files are bounded here,
        // once, before the worker reads them.
        const QVariantMap parameters = worker->parameterSpec().bounded(r.actionProperty.parameters());
        result = _runWorker(worker, source, parameters, progressStart, progressEnd);
        if (!mCanceled && mOpenClActive && mOpenClError > 0) {
            if (mOpenClFallbackEnabled) {
                // With OpenCL inactive runThreadWorker picks the CPU for the kernels, and the
                // whole worker runs again from the same source, its progress starting over.
                mOpenClActive = false;
                mOpenClError = 0;
                result = _runWorker(worker, source, parameters, progressStart, progressEnd);
            } else {
                // The source is not a result: the run failed.
                abortRequest(QStringLiteral("OpenCL kernel failed and the CPU fallback is off"));
            }
        }
        // A cancelled run may have written only some bands, so its image is thrown away.
        if (mCanceled) {
            result = QImage();
            filterResult = 1;
        }
    } else {
        filterResult = 1;
    }

    // The finish is posted and mProcessor cleared under one lock, so detachProcessor does not
    // return between the two.
    QMutexLocker lock(&mQueueMutex);
    mCancelable = false;
    mCanceled = false;
    if (FilterProcessor *processor = r.processor) {
        const ActionProperty actionProperty = r.actionProperty;
        // The lambda holds copies because r is gone by the time the processor's thread runs it.
        QMetaObject::invokeMethod(
            processor,
            [processor, result, actionProperty, filterResult] {
                processor->onProcessFinished(result, actionProperty, filterResult);
            },
            Qt::QueuedConnection);
    }
    mProcessor = nullptr;
    mRequestEnded.wakeAll();
}

// Hands the request to the filter threads and blocks until their bands have ended. It may return
// without running anything, so a worker has to check isAborted before relying on the destination.
void FilterWorkerController::runThreadWorker(FilterThreadWorkerReq *req)
{
    if (mCanceled || mThreads.isEmpty())
        return;
    bool openCl = false;
    if (mOpenClActive) {
        // After an OpenCL failure the rest of this run is skipped quickly; _process then repeats
        // it on the CPU or aborts it.
        if (mOpenClError > 0)
            return;
        openCl = mOpenClSupport.value(req->name, false);
    }
    QMutexLocker lock(&mMutex);
    mLastProgress = 0;
    req->useOpenCL = openCl;
    req->rowQueue.reset(req->bands);
    // An OpenCL kernel is run by thread 0 alone. On the CPU 8 threads and 3 bands use 3 threads.
    req->runCount = openCl ? 1 : qMax(1, qMin(mThreads.size(), req->bandCount));
    req->relay.reset(req->bands, req->runCount);
    for (int i = 0; i < mThreads.size(); ++i) {
        ThreadInfo *info = mThreads.at(i);
        // Threads beyond runCount stay inactive, and progress reported for them is ignored.
        info->active = i < req->runCount;
        info->progress = req->progressStart;
        if (!info->thread->isRunning())
            info->thread->start(QThread::InheritPriority);
        // Each band has its own thread: one that the system could not start (no
        // room for its stack) would be waited for without end, so the request fails
        // instead. A thread left out of this dispatch is tried again at the next.
        if (info->active && !info->thread->isRunning()) {
            abortRequest(QStringLiteral("filter thread %1 could not be started").arg(i));
            return;
        }
    }
    mProgressCount = req->runCount;
    // The sum starts as if all bands stood at progressStart: 4 bands from 50 give 200, a mean of
    // 50.
    mProgressSum.store(qint64(req->runCount) * req->progressStart, std::memory_order_relaxed);
    // Has to be set before a job is stored, because a quick thread could otherwise count down the
    // old value.
    mPending.store(req->runCount);
    // From the last thread down: a thread that sees its job sees those of the
    // threads it wakes.
    for (int i = req->runCount - 1; i >= 0; --i)
        mThreads.at(i)->job.store(req, std::memory_order_release);
    _wake(0);
    while (mPending.load(std::memory_order_acquire) > 0)
        mFinishedCondition.wait(&mMutex);
}

// The release half of the decrement pairs with the acquire load in runThreadWorker, so the
// requesting thread sees the pixels the bands wrote.
void FilterWorkerController::onThreadWorkerFinished(int threadIndex)
{
    Q_UNUSED(threadIndex)
    // The dispatching thread looks at the count under mMutex before it waits, so
    // the last band takes the mutex to wake it.
    if (mPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        QMutexLocker lock(&mMutex);
        mFinishedCondition.wakeAll();
    }
}

// No wake-up is lost when the thread is not yet sleeping: it looks at its job slot under this same
// mutex before it waits.
void FilterWorkerController::_wake(int index)
{
    ThreadInfo *info = mThreads.at(index);
    QMutexLocker lock(&info->sleepMutex);
    if (info->sleeping)
        info->wakeUp.wakeOne();
}

// The loop of a filter thread: take the job, wake up to two further threads, run the band. With 6
// bands thread 0 wakes 1 and 2, thread 1 wakes 3 and 4, and thread 2 wakes 5.
void FilterWorkerController::_serve(ThreadInfo *info)
{
    const int index = info->controller->threadIndex();
    for (;;) {
        // A job that is already there is taken without the mutex; the slot is read again under it
        // before sleeping.
        FilterThreadWorkerReq *req = info->job.load(std::memory_order_acquire);
        if (!req) {
            QMutexLocker lock(&info->sleepMutex);
            while (!mQuit.load() && !(req = info->job.load(std::memory_order_acquire))) {
                info->sleeping = true;
                info->wakeUp.wait(&info->sleepMutex);
                info->sleeping = false;
            }
            // Still null here means that mQuit ended the wait.
            if (!req)
                return;
        }
        // Emptied before the band runs, because once the last band has reported, the next dispatch
        // may fill the slot and a later clear would erase that job.
        info->job.store(nullptr, std::memory_order_relaxed);
        // The threads of the dispatch form a binary tree from thread 0.
        for (int child = 2 * index + 1; child <= 2 * index + 2 && child < req->runCount; ++child)
            _wake(child);
        // req must not be touched after this call, as the dispatch may be over and the request
        // gone.
        info->controller->runWorker(req);
    }
}

// Rounds to the nearest percent: a sum of 203 over 4 bands is 50.75 and gives 51.
int FilterWorkerController::_meanOf(qint64 sum) const
{
    return int(std::round(double(sum) / mProgressCount));
}

// Adds the band's step to the shared sum and posts the mean when it changes. With 4 bands at a sum
// of 200 and 50 posted last, a step to 201 still rounds to 50 and stays off the lock; the step to
// 202 gives 50.5, rounds to 51 and is posted.
void FilterWorkerController::onThreadWorkerProgressChanged(int threadIndex, int progress)
{
    ThreadInfo *info = mThreads.at(threadIndex);
    if (!info->active)
        return;
    const qint64 delta = progress - info->progress;
    info->progress = progress;
    // Every band steps its progress many times a dispatch: only a step that
    // changes what is posted takes the lock.
    qint64 sum = mProgressSum.load(std::memory_order_relaxed);
    for (;;) {
        const int before = _meanOf(sum);
        // The second test catches the start of a dispatch, where mLastProgress is 0 while the mean
        // may already be 50.
        if (before != _meanOf(sum + delta) || before != mLastProgress.load(std::memory_order_relaxed))
            break;
        // A failed exchange loads the current sum into sum, and the test is made again with it.
        if (mProgressSum.compare_exchange_weak(sum, sum + delta, std::memory_order_relaxed))
            return;
    }
    QMutexLocker lock(&mProgressMutex);
    // Other threads may have added to the sum since the test, so the mean is taken anew from what
    // fetch_add returns.
    const int now = _meanOf(mProgressSum.fetch_add(delta, std::memory_order_relaxed) + delta);
    if (now == mLastProgress.load(std::memory_order_relaxed))
        return;
    mLastProgress.store(now, std::memory_order_relaxed);
    // Posted while the lock is held, so values go out in the order in which they were stored.
    _postProgress(now);
}

void FilterWorkerController::emitProgressChanged(int progress)
{
    _postProgress(progress);
}

void FilterWorkerController::_postProgress(int value)
{
    // Read once, so that the pointer tested is the one used.
    FilterProcessor *processor = mProcessor;
    if (!processor)
        return;
    QMetaObject::invokeMethod(
        processor, [processor, value] { processor->onProgressChanged(value); }, Qt::QueuedConnection);
}

void FilterWorkerController::cancel(FilterProcessor *processor)
{
    // Affects just the running request, and that only if bit 0 of its options was set; waiting
    // requests of the processor stay queued.
    if (processor && processor == mProcessor && mCancelable)
        mCanceled = true;
}

void FilterWorkerController::abortRequest(const QString &reason)
{
    // Unlike cancel this ignores mCancelable, since the request cannot give a usable result any
    // more.
    mCanceled = true;
    logFailure(reason);
}

// Refuses new requests from here on and drops the waiting ones without telling their processors.
// The running one is asked to cancel but not waited for.
void FilterWorkerController::shutdown()
{
    QMutexLocker lock(&mQueueMutex);
    mStopping = true;
    mQueue.clear();
    if (mProcessor)
        mCanceled = true;
}

void FilterWorkerController::stopThreads()
{
    QList<ThreadInfo *> threads;
    {
        QMutexLocker lock(&mMutex);
        mFinishedCondition.wakeAll();
        // Leaves mThreads empty, so a later dispatch returns at once and a second call has nothing
        // to join.
        threads.swap(mThreads);
    }
    // Set before the sleep mutexes are taken: a thread either sees it before it waits or is
    // already asleep and gets the wake-up below.
    mQuit = true;
    for (ThreadInfo *info : qAsConst(threads)) {
        QMutexLocker lock(&info->sleepMutex);
        info->wakeUp.wakeOne();
    }
    // Joined outside the mutex: a thread finishing its band still reports to it.
    qDeleteAll(threads);
}

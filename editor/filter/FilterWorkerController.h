#pragma once

#include "ActionProperty.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>
#include <deque>

class FilterProcessor;
class FilterThreadWorkerController;
class FilterWorker;
class QThread;
struct FilterThreadWorkerReq;

// Runs the queued requests of every FilterProcessor one at a time, in arrival
// order, on the controller thread, and spreads each kernel dispatch of the running
// worker over N filter threads while it waits for all of them. The threads of a
// dispatch wake each other, each the next two, so that the wake-ups (costly on a
// virtual machine, where each rouses an idle processor) run side by side.
//
// Outside the Qt event queue the controller keeps its own request queue, so that a
// processor being destroyed can take its requests back (see detachProcessor).
class FilterWorkerController : public QObject
{
    Q_OBJECT

public:
    // One filter thread with its runner.
    class ThreadInfo
    {
    public:
        ThreadInfo(int index, FilterWorkerController *owner);
        // Quits and joins the thread, then deletes it and its controller.
        virtual ~ThreadInfo();

        QThread *thread = nullptr;
        bool active = false;
        // The progress this thread last reported; only its own thread writes it
        // during a dispatch.
        int progress = 0;
        FilterThreadWorkerController *controller = nullptr;
        // The dispatch this thread is to run its band of, cleared as it starts it.
        std::atomic<FilterThreadWorkerReq *> job{nullptr};
        // The thread sleeps on wakeUp (sleepMutex) while it has no job.
        QMutex sleepMutex;
        QWaitCondition wakeUp;
        bool sleeping = false;
    };

    // A thread count limited to 1..16; the default is the cores the process may
    // run on (CoParallel::usableCores()), limited so.
    static int threadCountFor(int idealThreadCount);
    static int defaultThreadCount();

    explicit FilterWorkerController(int threadCount, QObject *parent = nullptr);
    ~FilterWorkerController() override;

    // Any thread: appends a request and wakes the controller thread; a replaceable
    // one (options bit 1) first drops the queued replaceable requests of the same
    // processor and worker.
    void enqueue(FilterProcessor *processor, FilterWorker *worker, const QImage &srcImage,
                 const ActionProperty &actionProperty, int options, int progressStart, int progressEnd);
    // Any thread: appends a request that calls worker->reset(QVariant()) on the
    // controller thread, after the requests before it and with no worker running
    // beside it; nothing is posted back.
    void enqueueReset(FilterProcessor *processor, FilterWorker *worker);
    // Any thread but the controller's: drops the processor's queued requests,
    // cancels its running one whatever its options and waits for it to end.
    void detachProcessor(FilterProcessor *processor);
    // Runs one request to the end and posts its result (normally on the controller thread).
    void processImage(FilterProcessor *filterProcessor, FilterWorker *worker, QImage srcImage,
                      ActionProperty actionProperty, int options, int progressStart, int progressEnd);
    // One kernel dispatch; blocks until every filter thread has reported finished.
    void runThreadWorker(FilterThreadWorkerReq *req);

    int threadCount() const { return mThreadCount; }
    void cancel(FilterProcessor *processor);
    bool isCanceled() const { return mCanceled; }
    bool isAborted() const { return mCanceled || (mOpenClActive && mOpenClError > 0); }
    // Ends the running request as cancelled: an exception escaped a kernel or worker.
    void abortRequest(const QString &reason);

    void setOpenClError(int error) { mOpenClError = error; }
    QMutex *userMutex() { return &mUserMutex; }
    bool openClEnabled() const { return mOpenClEnabled; }
    void setOpenClEnabled(bool enabled) { mOpenClEnabled = enabled; }
    bool openClFallbackEnabled() const { return mOpenClFallbackEnabled; }
    void setOpenClFallbackEnabled(bool enabled) { mOpenClFallbackEnabled = enabled; }
    QHash<QString, bool> openClSupport() const { return mOpenClSupport; }

    // Progress the worker computes itself, posted unchanged to the running client.
    void emitProgressChanged(int progress);
    // Called on filter threads.
    void onThreadWorkerProgressChanged(int threadIndex, int progress);
    void onThreadWorkerFinished(int threadIndex);

    // At quit: drops every queued request, refuses new ones and cancels the
    // running one. The caller then stops the controller thread and calls stopThreads().
    void shutdown();
    // Quits and joins every filter thread.
    void stopThreads();

    // The runner of filter thread i.
    FilterThreadWorkerController *threadController(int index) const;

private:
    struct Request
    {
        FilterProcessor *processor = nullptr;
        FilterWorker *worker = nullptr;
        QImage srcImage;
        ActionProperty actionProperty;
        int options = 0;
        int progressStart = 0;
        int progressEnd = 100;
        // Resets the worker instead of running it.
        bool reset = false;
    };
    void _runNext();
    // Makes processor the running client; under mQueueMutex.
    void _begin(FilterProcessor *processor, int options);
    void _process(const Request &r);
    QImage _runWorker(FilterWorker *worker, const QImage &source, const QVariantMap &parameters,
                      int progressStart, int progressEnd);
    void _postProgress(int value);
    // The rounded mean of a progress sum over the dispatch's bands.
    int _meanOf(qint64 sum) const;
    // The loop of filter thread info: runs each band handed to it, until stopThreads.
    void _serve(ThreadInfo *info);
    // Wakes filter thread index if it sleeps.
    void _wake(int index);

    const int mThreadCount;
    QList<ThreadInfo *> mThreads;
    // The sum of the progress of the dispatch's bands, and their count. A step
    // that leaves the mean and the posted value as they are adds itself without
    // a lock; every other step adds itself under mProgressMutex, so each change
    // of the mean is posted once and in order, however the bands interleave.
    std::atomic<qint64> mProgressSum{0};
    int mProgressCount = 0;
    // The progress posted last.
    std::atomic<int> mLastProgress{0};
    QMutex mProgressMutex;
    QMutex mMutex;
    // The dispatching thread sleeps on mFinishedCondition (mMutex) until mPending,
    // the bands still running, is 0.
    std::atomic<int> mPending{0};
    std::atomic<bool> mQuit{false};
    QWaitCondition mFinishedCondition;
    std::atomic<bool> mCancelable{false};
    std::atomic<bool> mCanceled{false};
    QHash<QString, bool> mOpenClSupport;
    std::atomic<bool> mOpenClEnabled{false};
    std::atomic<bool> mOpenClFallbackEnabled{true};
    std::atomic<bool> mOpenClActive{false};
    std::atomic<int> mOpenClError{0};
    QMutex mUserMutex;
    std::atomic<FilterProcessor *> mProcessor{nullptr};

    // The request queue and the end of the running request.
    QMutex mQueueMutex;
    QWaitCondition mRequestEnded;
    std::deque<Request> mQueue;
    bool mStopping = false;
};

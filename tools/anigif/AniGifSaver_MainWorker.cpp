/*
 * Spreads frames over workers that each have a thread, yet has them write one at a time in the
 * order received. process moves a worker from mFreeQueue to mOrderQueue on the caller's thread;
 * the slots, run on the pool's thread, let the first in mOrderQueue write and then free it. mMutex
 * guards both queues and the progress, and mCondition wakes callers waiting in process or finish.
 * Each file needs prepare, then its frames, then finish.
 */
#include "AniGifSaver_MainWorker.h"

#include "AniGifSaver_Worker.h"
#include "CoParallel.h"
#include "CoSys.h"

#include <QMutexLocker>
#include <QThread>

namespace {
constexpr int kMaxThreads = 16;
}

AniGifSaver_MainWorker::AniGifSaver_MainWorker(int width, int height)
{
    const int count = qBound(1, CoParallel::usableCores(), kMaxThreads);
    mThreadCount = count;
    mWorkers.resize(count);
    for (int i = 0; i < count; ++i) {
        Entry &entry = mWorkers[i];
        // A child of the pool, so it moves along when the pool is moved to its own thread. The
        // worker has no parent because it moves to this thread instead.
        entry.thread = new QThread(this);
        CoSys::initThreadStackSize(entry.thread);
        entry.worker = new AniGifSaver_Worker(i, width, height);
        entry.worker->moveToThread(entry.thread);
        connect(entry.worker, &AniGifSaver_Worker::progressChanged, this,
                &AniGifSaver_MainWorker::onProgressChanged);
        connect(entry.worker, &AniGifSaver_Worker::dataPrepared, this, &AniGifSaver_MainWorker::onDataPrepared);
        connect(entry.worker, &AniGifSaver_Worker::finished, this, &AniGifSaver_MainWorker::onWorkerFinished);
    }
}

AniGifSaver_MainWorker::~AniGifSaver_MainWorker()
{
    finish();
    // Covers every entry, including those beyond mThreadCount that finish leaves out. A worker is
    // deleted only after its thread has ended.
    for (Entry &entry : mWorkers) {
        entry.thread->quit();
        entry.thread->wait();
        delete entry.worker;
        delete entry.thread;
    }
}

void AniGifSaver_MainWorker::prepare(GifFileType *gif, int expectedFrames)
{
    QMutexLocker lock(&mMutex);
    mFreeQueue.clear();
    mOrderQueue.clear();
    // The count is read here and fills the free queue, which is how a changed thread count takes
    // effect.
    const int count = mThreadCount.load();
    for (int i = 0; i < count; ++i) {
        mFreeQueue.append(i);
        mWorkers[i].worker->reset();
        mWorkers[i].progress = 0;
    }
    mGif = gif;
    mBytes = gif ? &static_cast<AniGifSaver_WriteContext *>(gif->UserData)->bytes : nullptr;
    mExpectedFrames = expectedFrames;
    mLastReported = 0;
    mError = false;
}

bool AniGifSaver_MainWorker::process(const QImage &image, int delay)
{
    if (mError.load())
        return false;
    QMutexLocker lock(&mMutex);
    if (!mGif)
        return false;
    // A loop, because a wait may also end without a worker having been freed.
    while (mFreeQueue.isEmpty())
        mCondition.wait(&mMutex);
    const int index = mFreeQueue.takeFirst();
    mOrderQueue.append(index);
    Entry &entry = mWorkers[index];
    // Threads start with their first frame, and start again for the next file after finish ended
    // them.
    if (!entry.thread->isRunning())
        entry.thread->start(QThread::InheritPriority);
    entry.worker->process(mGif, image, delay);
    return true;
}

// While frames are queued this must not run on the pool's thread: the slots that empty the queue
// run there, and the wait would never end. The destructor does call it there, but AniGifSaver has
// closed by then.
void AniGifSaver_MainWorker::finish()
{
    QMutexLocker lock(&mMutex);
    while (!mOrderQueue.isEmpty())
        mCondition.wait(&mMutex);
    // Released so that the pool's slots can take the mutex while the threads are joined.
    lock.unlock();
    emit finished();
    // The worker threads are ended here, not by a quit queued through the pool's
    // thread: such a quit could arrive after the next open had started a worker
    // again and end it with its frame unwritten.
    const int count = mThreadCount.load();
    for (int i = 0; i < count; ++i) {
        if (mWorkers[i].thread->isRunning()) {
            mWorkers[i].thread->quit();
            mWorkers[i].thread->wait();
        }
    }
    lock.relock();
    // Makes process refuse frames until the next prepare.
    mGif = nullptr;
}

int AniGifSaver_MainWorker::setThreadCount(int count)
{
    const int value = qBound(1, count, mWorkers.size());
    mThreadCount = value;
    return value;
}

int AniGifSaver_MainWorker::freeCount() const
{
    QMutexLocker lock(&mMutex);
    return mFreeQueue.size();
}

int AniGifSaver_MainWorker::busyCount() const
{
    QMutexLocker lock(&mMutex);
    return mOrderQueue.size();
}

void AniGifSaver_MainWorker::onProgressChanged(int index, int progress)
{
    int value = 0;
    int frames = 0;
    const std::atomic<qint64> *bytes = nullptr;
    {
        QMutexLocker lock(&mMutex);
        if (index < 0 || index >= mWorkers.size())
            return;
        mWorkers[index].progress = progress;
        int sum = 0;
        const int count = mThreadCount.load();
        for (int i = 0; i < count; ++i)
            sum += mWorkers[i].progress;
        // Progress counts 100 per frame, added up over the workers. A sum of 250 with 10 frames
        // expected reports 25 percent and 2 frames; with none expected it reports 250, and only
        // when the frame count changes.
        frames = sum / 100;
        if (mExpectedFrames > 0) {
            value = sum / mExpectedFrames;
            if (value == mLastReported)
                return;
            mLastReported = value;
        } else {
            if (frames == mLastReported)
                return;
            mLastReported = frames;
            value = sum;
        }
        bytes = mBytes;
    }
    // Emitted without the lock, because a directly connected receiver that calls freeCount would
    // otherwise block on mMutex.
    emit progressChanged(value, frames, bytes ? bytes->load() : 0);
}

void AniGifSaver_MainWorker::onDataPrepared(int index)
{
    QMutexLocker lock(&mMutex);
    // If the second frame is ready before the first, nothing happens here; onWorkerFinished starts
    // it once the first is done. startWrite can thus reach a worker before its dataPrepared is
    // handled.
    if (!mOrderQueue.isEmpty() && mOrderQueue.first() == index)
        mWorkers[index].worker->startWrite(mError.load());
}

void AniGifSaver_MainWorker::onWorkerFinished(int index, bool success)
{
    // Set before the next startWrite, which passes it on. Later frames still go through the queue,
    // so finish does not wait forever.
    if (!success)
        mError = true;
    QMutexLocker lock(&mMutex);
    if (mOrderQueue.isEmpty() || mOrderQueue.first() != index)
        return;
    mOrderQueue.removeFirst();
    mFreeQueue.append(index);
    if (!mOrderQueue.isEmpty())
        mWorkers[mOrderQueue.first()].worker->startWrite(mError.load());
    mCondition.wakeAll();
}

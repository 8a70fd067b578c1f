/*
 * Callers append requests to a list under mMutex, and the thread swaps that list out whole, so the
 * database work runs without the lock and does not hold callers up. The first request starts the
 * thread; later ones wake it through mCondition. Stopping sets a flag that is read before and
 * after each database update, then joins the thread.
 */
#include "ThumbnailFile.h"

#include "CoSys.h"
#include "FSPathId.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailShutdown.h"

ThumbnailFile::ThumbnailFile(QObject *parent)
    : QThread(parent)
    , mCache(ThumbnailCache::instance())
{
    CoSys::initThreadStackSize(this);
    // itemUpdated can cross threads through a queued connection, which needs its argument types
    // registered.
    FileItem::registerMetaTypes();
    ThumbnailShutdown::add(this, [this] { _stop(); });
}

// Joins the thread while the mutex, the condition and the lists still exist; the QThread
// destructor must not meet a running thread.
ThumbnailFile::~ThumbnailFile()
{
    ThumbnailShutdown::remove(this);
    _stop();
}

void ThumbnailFile::_stop()
{
    {
        QMutexLocker lock(&mMutex);
        mQuitRequested = true;
        mCondition.wakeAll();
    }
    // Outside the lock: run() has to retake mMutex to leave its wait, so joining while holding it
    // would deadlock.
    wait();
}

void ThumbnailFile::loadFile(const QString &path, bool force, bool select, bool refresh)
{
    _append(QList<QString>{path}, force, select, refresh);
}

void ThumbnailFile::loadFileList(const QList<QString> &paths, bool force, bool select, bool refresh)
{
    _append(paths, force, select, refresh);
}

void ThumbnailFile::_append(const QList<QString> &paths, bool force, bool select, bool refresh)
{
    QMutexLocker lock(&mMutex);
    for (const QString &path : paths)
        mRequests.append(Request{path, force, select, refresh});
    // isRunning() is true as soon as start() was called, so a request made before run() begins
    // only sets the flag.
    if (isRunning()) {
        mWakeRequested = true;
        mCondition.wakeOne();
    } else if (!mQuitRequested) {
        start(QThread::InheritPriority);
    }
}

bool ThumbnailFile::nextItem(int workerIndex, FileItem &item)
{
    Q_UNUSED(workerIndex)
    QMutexLocker lock(&mMutex);
    if (mQueue.isEmpty())
        return false;
    item = mQueue.takeFirst();
    return true;
}

void ThumbnailFile::itemFinished(const FileItem &item, bool valid)
{
    emit itemUpdated(item, valid, item.selected);
}

void ThumbnailFile::run()
{
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    for (;;) {
        QList<Request> batch;
        {
            QMutexLocker lock(&mMutex);
            batch.swap(mRequests);
        }
        if (mQuitRequested)
            return;
        for (const Request &request : qAsConst(batch)) {
            if (mQuitRequested)
                break;
            FileItem item(FS::PathId::fromPath(request.path).canonicalizedId().path());
            item.needsUpdate = request.force;
            item.selected = request.select;
            item.refreshCache = request.refresh;
            bool valid = false;
            const bool updated = database->updateThumbnail(item, valid);
            if (mQuitRequested)
                break;
            if (!updated)
                continue;
            // Done before the signal, so that a slot that repaints does not find the old decoded
            // picture.
            if (item.needsUpdate || item.refreshCache)
                mCache->removeCache(item.imageId);
            emit itemUpdated(item, valid, item.selected);
        }
        QMutexLocker lock(&mMutex);
        // Requests added during the batch are seen here and skip the wait. A wake flag left by a
        // request already taken costs one pass with an empty batch.
        while (!mWakeRequested && !mQuitRequested && mRequests.isEmpty())
            mCondition.wait(&mMutex);
        mWakeRequested = false;
        if (mQuitRequested)
            return;
    }
}

#include "ThumbnailFolder.h"

#include "CoStringUtil.h"
#include "CoSys.h"
#include "ThumbnailBacklog.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"
#include "ThumbnailShutdown.h"
#include "ThumbnailWorker.h"

#include <QRegExp>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Entries of a listing below which another thread costs more than it saves.
constexpr int kEntriesPerBand = 512;

} // namespace

ThumbnailFolder::ThumbnailFolder(QObject *parent, int idealThreadCount)
    : QThread(parent)
    , mCache(ThumbnailCache::instance())
{
    CoSys::initThreadStackSize(this);
    FileItem::registerMetaTypes();
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    ThumbnailExpunger::instance();
    const int count = poolSize(idealThreadCount);
    for (int i = 0; i < count; ++i)
        mWorkers.append(new ThumbnailWorker(this, i, this));
    ThumbnailShutdown::add(this, [this] { _stop(); });
}

ThumbnailFolder::~ThumbnailFolder()
{
    ThumbnailShutdown::remove(this);
    _stop();
    qDeleteAll(mWorkers);
    mWorkers.clear();
}

void ThumbnailFolder::_stop()
{
    {
        QMutexLocker lock(&mMutex);
        mQuitRequested = true;
        mCondition.wakeAll();
        mQueueCondition.wakeAll();
    }
    wait();
    for (ThumbnailWorker *worker : qAsConst(mWorkers))
        worker->wait();
    ThumbnailBacklog::instance()->setPending(this, false);
}

void ThumbnailFolder::_updateBacklog()
{
    // Under the mutex, so that reports from several threads arrive in order.
    ThumbnailBacklog::instance()->setPending(this, !mQuitRequested && (mHasRequest || mListing || !mQueue.empty()));
}

int ThumbnailFolder::poolSize(int idealThreadCount)
{
    return qBound(1, idealThreadCount, 16);
}

void ThumbnailFolder::loadFolder(const FS::PathInfo &folder, const QList<QString> &nameFilters)
{
    QMutexLocker lock(&mMutex);
    mFolder = folder;
    mNameFilters = nameFilters;
    mHasRequest = true;
    _updateBacklog();
    if (isRunning()) {
        mRestartRequested = true;
        mCondition.wakeOne();
        mQueueCondition.wakeAll();
    } else if (!mQuitRequested) {
        start(QThread::InheritPriority);
    }
}

void ThumbnailFolder::reset()
{
    loadFolder(FS::PathInfo(), QList<QString>());
}

void ThumbnailFolder::setListingHook(const std::function<void(const QString &)> &hook)
{
    QMutexLocker lock(&mMutex);
    mListingHook = hook;
}

void ThumbnailFolder::setWorkerHook(const std::function<void(const FileItem &item)> &hook)
{
    QMutexLocker lock(&mMutex);
    mWorkerHook = hook;
}

bool ThumbnailFolder::inProcessing(const FileItem &item)
{
    QMutexLocker lock(&mMutex);
    auto found = mQueued.constFind(item.filePath);
    if (found == mQueued.constEnd())
        return false;
    mQueue.splice(mQueue.begin(), mQueue, found.value());
    return true;
}

bool ThumbnailFolder::nextItem(int workerIndex, FileItem &item)
{
    Q_UNUSED(workerIndex)
    QMutexLocker lock(&mMutex);
    // The first files are handed out while the rest of the folder is listed.
    while (mQueue.empty() && mListing && !_interrupted())
        mQueueCondition.wait(&mMutex);
    if (_interrupted() || mQueue.empty())
        return false;
    item = mQueue.front();
    mQueued.remove(item.filePath);
    mQueue.pop_front();
    if (mQueue.empty())
        _updateBacklog();
    const std::function<void(const FileItem &)> hook = mWorkerHook;
    lock.unlock();
    if (hook)
        hook(item);
    return true;
}

void ThumbnailFolder::itemFinished(const FileItem &item, bool valid)
{
    int remaining = 0;
    int total = 0;
    bool announced = false;
    {
        QMutexLocker lock(&mMutex);
        // A file taken during the listing is reported after the listing, which the
        // views need to place it; a listing that was dropped reports nothing.
        while (!mAnnounced && !_interrupted())
            mQueueCondition.wait(&mMutex);
        announced = mAnnounced;
        remaining = int(mQueued.size());
        total = mTotal;
    }
    // A changed thumbnail must be decoded again.
    mCache->removeCache(item.imageId);
    if (!announced)
        return;
    const int progress = total > 0 ? int(qint64(total - remaining) * 100 / total) : 100;
    emit folderItemUpdated(item, valid, progress);
}

QList<FileItem> ThumbnailFolder::_list(const FS::PathInfo &folder, const QStringList &nameFilters,
                                       QSet<QString> &folders, int &handedOut)
{
    handedOut = 0;
    QList<FileItem> list;
    if (folder.count() < 1)
        return list;
    QList<QRegExp> expressions;
    for (const QString &pattern : nameFilters)
        expressions.append(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
    const CoStringUtil::NameFilters filters(expressions);
    std::function<void(const QString &)> hook;
    {
        QMutexLocker lock(&mMutex);
        hook = mListingHook;
    }
    struct Listed
    {
        QString name;
        QString path;
    };
    std::vector<Listed> listed;
    FS::PathIdIterator it(folder.absoluteId().canonicalizedId(), 2);
    while (it.next()) {
        QString path = it.absoluteId().path();
        if (!path.isEmpty()) {
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            QString name = slash < 0 ? path : path.mid(slash + 1);
            if (filters.accepts(name))
                listed.push_back(Listed{std::move(name), path});
        }
        if (hook)
            hook(path);
        if (_interrupted())
            return list;
    }
    // In the order the views show by default (names, naturally): the workers then
    // begin with the files on the first screen, before any paint has asked for them.
    // The names are sorted before the entries are made, which are costly to move;
    // names the natural order ties keep one order, so that the first ones picked
    // below are the first ones of the whole sort.
    const auto less = [](const Listed &a, const Listed &b) {
        const int order = CoStringUtil::NatStrcmp(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    };
    const int count = int(listed.size());
    list.reserve(count);
    std::vector<FileItem *> entries;
    entries.reserve(listed.size());
    for (int i = 0; i < count; ++i) {
        list.append(FileItem());
        entries.push_back(&list.last());
    }
    // The first file of each worker is known before the rest is sorted and read:
    // the workers start on it while the listing goes on (a photo takes them far
    // longer than the listing's remainder), and the first screen's thumbnails come
    // that much sooner.
    const int first = qMin(count, mWorkers.size());
    std::partial_sort(listed.begin(), listed.begin() + first, listed.end(), less);
    for (int i = 0; i < first; ++i)
        *entries[size_t(i)] = FileItem(listed[size_t(i)].path);
    {
        QMutexLocker lock(&mMutex);
        if (_interrupted())
            return QList<FileItem>();
        for (int i = 0; i < first; ++i) {
            mQueue.push_back(*entries[size_t(i)]);
            mQueued.insert(mQueue.back().filePath, std::prev(mQueue.end()));
        }
        handedOut = first;
    }
    for (int i = 0; i < first; ++i)
        mWorkers.at(i)->start(QThread::InheritPriority);
    std::sort(listed.begin() + first, listed.end(), less);
    // Each entry asks the file system for the file's size and time: on the cores
    // the process may use, which sit idle while the listing runs.
    const int rest = count - first;
    const int bands = qBound(1, rest / kEntriesPerBand, CoParallel::usableCores());
    CoParallel::inBands(rest, bands, [&](int from, int end) {
        for (int i = first + from; i < first + end && !_interrupted(); ++i)
            *entries[size_t(i)] = FileItem(listed[size_t(i)].path);
    });
    if (_interrupted())
        return QList<FileItem>();
    for (const FileItem &item : qAsConst(list))
        folders.insert(item.dirPath);
    return list;
}

void ThumbnailFolder::run()
{
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    ThumbnailExpunger *expunger = ThumbnailExpunger::instance();
    for (;;) {
        FS::PathInfo folder;
        QStringList nameFilters;
        {
            QMutexLocker lock(&mMutex);
            folder = mFolder;
            nameFilters = mNameFilters;
            mFolder = FS::PathInfo();
            mNameFilters.clear();
            mHasRequest = false;
            mRestartRequested = false;
            mTotal = 0;
            mListing = true;
            mAnnounced = false;
        }
        if (mQuitRequested)
            return;

        expunger->pause();
        QSet<QString> folders;
        int handedOut = 0;
        const QList<FileItem> list = _list(folder, nameFilters, folders, handedOut);
        {
            QMutexLocker lock(&mMutex);
            mListing = false;
            if (!_interrupted()) {
                // Behind what is left of the files handed out during the listing,
                // which are the first of it.
                for (int i = handedOut; i < list.size(); ++i) {
                    mQueue.push_back(list.at(i));
                    mQueued.insert(mQueue.back().filePath, std::prev(mQueue.end()));
                }
                mTotal = list.size();
            }
            _updateBacklog();
            mQueueCondition.wakeAll();
        }
        if (!_interrupted()) {
            emit folderStarted(folder, list);
            {
                // A request that came meanwhile drops what the workers hold, as it
                // drops the rest of the listing.
                QMutexLocker lock(&mMutex);
                mAnnounced = !_interrupted();
                mQueueCondition.wakeAll();
            }
            database->updatePathTime(folders.values());
        }
        // The listing started the workers it needs, also when it was then dropped.
        for (ThumbnailWorker *worker : qAsConst(mWorkers))
            worker->wait();
        expunger->resume();

        if (mQuitRequested)
            return;
        if (!mRestartRequested)
            emit folderFinished();
        QMutexLocker lock(&mMutex);
        mQueue.clear();
        mQueued.clear();
        _updateBacklog();
        while (!mHasRequest && !mQuitRequested)
            mCondition.wait(&mMutex);
        mRestartRequested = false;
        if (mQuitRequested)
            return;
    }
}

#pragma once

#include "CoParallel.h"
#include "FSPathInfo.h"
#include "FileItem.h"
#include "ThumbnailThread.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <list>

class ThumbnailCache;
class ThumbnailWorker;

// Scans one folder at a time on its own thread: lists the plain files that match
// the name filters, reports the whole list at once (folderStarted), and lets a
// pool of workers bring every entry up to date in the media database, reporting
// each as it is finished (folderItemUpdated, with the share handed out so far) and
// the end (folderFinished). The workers take the first files of the list while the
// rest is still being listed; what they finish is reported after the list. A new request abandons the current scan: a listing in
// progress ends without signals, workers finish the entry in hand. The thumbnail
// expunger is paused while a scan runs, and ThumbnailBacklog knows while files
// wait for a worker. Any thread may call the public operations;
// signals are emitted on the scan threads.
class ThumbnailFolder : public QThread, public ThumbnailThread
{
    Q_OBJECT

public:
    // The pool has clamp(idealThreadCount, 1, 16) workers, by default one per core
    // the process may run on; the thread starts on the first request.
    explicit ThumbnailFolder(QObject *parent = nullptr, int idealThreadCount = CoParallel::usableCores());
    // Stops the scan (workers finish the entry in hand) and waits for the threads.
    ~ThumbnailFolder() override;

    static int poolSize(int idealThreadCount);

    // Scans folder (wildcard patterns, case-insensitive; none accepts every file).
    // Replaces a request that has not been taken yet; returns at once.
    void loadFolder(const FS::PathInfo &folder, const QList<QString> &nameFilters);
    // Stops the current scan and reports an empty one.
    void reset();
    // Whether the entry is still waiting for a worker; when it is, it moves to the
    // head of the queue, so that the next free worker takes it. Called from paints:
    // an entry that is not queued is answered without walking the queue.
    bool inProcessing(const FileItem &item);
    int threadCount() const { return mWorkers.size(); }

    // Called on the scan thread after each listed file, before the stop check.
    void setListingHook(const std::function<void(const QString &path)> &hook);
    // Called on a worker's thread with each entry it takes, before the entry is
    // brought up to date.
    void setWorkerHook(const std::function<void(const FileItem &item)> &hook);

    bool nextItem(int workerIndex, FileItem &item) override;
    void itemFinished(const FileItem &item, bool valid) override;

Q_SIGNALS:
    void folderStarted(FS::PathInfo pathInfo, QList<FileItem> list);
    void folderItemUpdated(FileItem item, bool valid, int progress);
    void folderFinished();

protected:
    void run() override;

private:
    void _stop();
    // Tells ThumbnailBacklog whether files wait; called under the mutex.
    void _updateBacklog();
    bool _interrupted() const { return mQuitRequested.load() || mRestartRequested.load(); }
    // The folder's entries in natural name order; the first handedOut of them were
    // queued and their workers started before the rest was read.
    QList<FileItem> _list(const FS::PathInfo &folder, const QStringList &nameFilters, QSet<QString> &folders,
                          int &handedOut);

    QMutex mMutex;
    QWaitCondition mCondition;
    // Wakes the workers waiting for the rest of a listing or for its report.
    QWaitCondition mQueueCondition;
    // Set under the mutex; read without it by the listing and the workers.
    std::atomic<bool> mRestartRequested{false};
    std::atomic<bool> mQuitRequested{false};
    bool mHasRequest = false;
    bool mListing = false;
    // Whether the current listing was reported (folderStarted); files finished
    // before are reported after it.
    bool mAnnounced = false;
    FS::PathInfo mFolder;
    QStringList mNameFilters;
    // Entries not yet handed to a worker, in listing order, and where each path is.
    std::list<FileItem> mQueue;
    QHash<QString, std::list<FileItem>::iterator> mQueued;
    int mTotal = 0;
    QList<ThumbnailWorker *> mWorkers;
    ThumbnailCache *mCache;
    std::function<void(const QString &)> mListingHook;
    std::function<void(const FileItem &)> mWorkerHook;
};

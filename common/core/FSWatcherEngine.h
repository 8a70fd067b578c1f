#pragma once

#include "FSPathInfo.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVector>

namespace FS {

// One engine per process turns file-system changes into events for the watchers:
// an event code (1 file, 2 folder, 4 link, plus 8 present or 16 gone), the item's
// location, and a parameter that is 0x20000 when a folder must be read again.
class WatcherEngine : public QThread
{
    Q_OBJECT

public:
    // Raw change flags handed to emitSignal.
    enum EventFlag : unsigned {
        MustScanSubDirs = 0x1,
        Mount = 0x40,
        Unmount = 0x80,
        ItemCreated = 0x100,
        ItemRemoved = 0x200,
        ItemRenamed = 0x800,
        ItemModified = 0x1000,
        ItemIsFile = 0x10000,
        ItemIsDir = 0x20000,
        ItemIsSymlink = 0x40000,
    };
    static constexpr int RescanParam = 0x20000;

    // A folder whose entries are watched; its ancestors are watched for their own
    // removal. recursive watches every folder below it too.
    struct Request
    {
        QString path;
        bool recursive = false;
    };

    WatcherEngine();

    // The process-wide engine, created on first use with the application object as
    // its parent (null when there is no application object).
    static WatcherEngine *instance();
    // The engine when it exists; never creates it.
    static WatcherEngine *existing();

    // The folders one owner wants watched (an empty list withdraws them); any thread.
    virtual void setRequests(const void *owner, const QList<Request> &requests) = 0;

    // Time from the first change of a batch to its delivery; changes to one item
    // within a batch arrive as one event.
    void setLatency(int ms);
    // Delivers what is pending now, after reading every change the kernel has queued,
    // whatever the latency. Lets tests hold a window open for as long as they need.
    virtual void deliverNow() {}
    int latency() const;

    // Turns one change into at most one mount change and one engine event.
    void emitSignal(const QString &path, unsigned int flags, quint64 eventId = 0);

Q_SIGNALS:
    void itemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);

protected Q_SLOTS:
    void processMountChanged(FS::PathInfo pathInfo);
    void processItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);

private:
    QAtomicInt mLatency{3000};
};

// The engine over inotify: watches per folder and its ancestors, mount changes from
// the mount table, queue overflow as "rescan".
class WatcherEngine_Inotify : public WatcherEngine
{
    Q_OBJECT

public:
    WatcherEngine_Inotify();
    ~WatcherEngine_Inotify() override;

    void setRequests(const void *owner, const QList<Request> &requests) override;
    void stop();
    void deliverNow() override;
    // Compares the mounted volumes with those seen before and reports the change
    // (the engine does this itself when the kernel flags the mount table).
    void checkMounts();

    // At most this many folders are watched below recursive requests.
    static constexpr int MaxRecursiveWatches = 20000;

protected:
    void run() override;

private:
    struct Pending
    {
        QString path;
        unsigned flags;
    };

    void _syncWatchesLocked();
    void _addSubtreeLocked(const QString &folder, bool reportEntries);
    bool _isInRecursiveRequestLocked(const QString &folder) const;
    void _readInotifyLocked();
    void _checkMountsLocked();
    void _queueLocked(const QString &path, unsigned flags);
    void _deliverLocked();

    QMutex mMutex;
    int mInotifyFd = -1;
    int mWakeFd = -1;
    int mMountFd = -1;
    bool mStopping = false;
    bool mDeliverNow = false;
    QHash<const void *, QList<Request>> mRequests;
    QHash<int, QString> mPathOfWatch;
    QHash<QString, int> mWatchOfPath;
    QHash<QString, unsigned> mMaskOfPath;
    int mRecursiveWatches = 0;
    QStringList mVolumes;
    QVector<Pending> mPending;
    QHash<QString, int> mPendingIndex;
    QElapsedTimer mFirstPending;
};

} // namespace FS

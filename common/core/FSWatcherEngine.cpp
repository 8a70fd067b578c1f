/*
 * Turns inotify events and changes of the mount table into itemChanged signals, on a thread of its
 * own. Requests from any thread become a set of watches, kept in maps between path and watch
 * descriptor. What the thread reads is queued with one entry for a path, held back for the
 * latency, then delivered as a batch whose codes reflect the disk at that moment. The requests,
 * the maps and the queue are shared under mMutex, which methods ending in Locked expect to be held
 * already; an eventfd wakes the thread out of its poll.
 */
#include "FSWatcherEngine.h"

#include "CoSys.h"
#include "FS.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

// A folder whose entries are watched.
constexpr uint32_t EntryMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
                               | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// An ancestor, watched only for its own removal or rename.
constexpr uint32_t SelfMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Guards gEngine, which the engine's own destructor also clears; it is separate from the mMutex
// that guards an engine's state.
QMutex gEngineMutex;
QPointer<WatcherEngine> gEngine;

// /a/b gives /a, /a gives /, and / gives an empty string, which is what ends the loops that climb
// through the ancestors.
QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return slash == 0 && path.size() > 1 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// lstat does not follow a link, so a link to a folder is told as a link and not as a folder.
unsigned kindOnDisk(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return WatcherEngine::ItemIsFile; // gone: most changes are files
    if (S_ISLNK(st.st_mode))
        return WatcherEngine::ItemIsSymlink;
    if (S_ISDIR(st.st_mode))
        return WatcherEngine::ItemIsDir;
    return WatcherEngine::ItemIsFile;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// ---- WatcherEngine ----

WatcherEngine::WatcherEngine()
    : QThread(QCoreApplication::instance())
{
    CoSys::initThreadStackSize(this);
}

WatcherEngine *WatcherEngine::instance()
{
    QMutexLocker lock(&gEngineMutex);
    // Without an application object there is no engine and the result is null, so callers have to
    // test it.
    if (!gEngine && QCoreApplication::instance()) {
        qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
        gEngine = new WatcherEngine_Inotify;
    }
    return gEngine.data();
}

WatcherEngine *WatcherEngine::existing()
{
    QMutexLocker lock(&gEngineMutex);
    return gEngine.data();
}

void WatcherEngine::setLatency(int ms)
{
    mLatency.storeRelaxed(qMax(0, ms));
}

int WatcherEngine::latency() const
{
    return mLatency.loadRelaxed();
}

// Runs in the engine's thread with mMutex held by _deliverLocked. Watcher connects with a queued
// connection, so its slot runs later, outside this lock.
void WatcherEngine::emitSignal(const QString &path, unsigned int flags, quint64 eventId)
{
    Q_UNUSED(eventId)
    if (!path.startsWith(QLatin1Char('/')))
        return;
    QString volume, rest;
    // The top of a volume is told by its mount state alone: a mere creation or removal of that
    // folder refreshes the mounts and ends here, with no itemChanged.
    if ((flags & (Mount | Unmount | ItemCreated | ItemRemoved)) && splitVolumePath(path, volume, rest)
        && rest.isEmpty()) {
        const PathInfo location = PathInfo::fromPath(path);
        processMountChanged(location);
        if (!isHiddenPath(path)) {
            // The codes are sums: 2 for a folder plus 8 for present makes 10, and 2 plus 16 for
            // gone makes 18.
            if (flags & Mount)
                processItemChanged(10, location, QVariant());
            else if (flags & Unmount)
                processItemChanged(18, location, QVariant());
        }
        return;
    }
    if (isHiddenPath(path))
        return;
    if (flags & MustScanSubDirs) {
        processItemChanged(10, PathInfo::fromPath(path), QVariant(int(RescanParam)));
        return;
    }
    if (flags & (ItemCreated | ItemRemoved | ItemRenamed | ItemModified)) {
        // Merged events may carry several kinds, so the order decides: file before folder before
        // link. Presence is looked up now and not taken from the event: a file created and deleted
        // within one batch gives 1 + 16 = 17.
        int code = (flags & ItemIsFile) ? 1 : (flags & ItemIsDir) ? 2 : (flags & ItemIsSymlink) ? 4 : 0;
        // A link whose target is missing is still there.
        code |= itemExists(path) ? 8 : 16;
        processItemChanged(code, PathInfo::fromPath(path), QVariant());
    }
}

void WatcherEngine::processMountChanged(FS::PathInfo pathInfo)
{
    onMountChanged(pathInfo);
}

void WatcherEngine::processItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param)
{
    Q_EMIT itemChanged(eventFlag, pathInfo, param);
}

// ---- WatcherEngine_Inotify ----

WatcherEngine_Inotify::WatcherEngine_Inotify()
{
    // The descriptors and the first list of volumes must be there before start(), since run() uses
    // them at once. Without inotify or the eventfd the thread ends immediately; without mountinfo
    // it merely does not poll for mounts.
    mInotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    mMountFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    mVolumes = mountedVolumes();
    start(QThread::InheritPriority);
}

WatcherEngine_Inotify::~WatcherEngine_Inotify()
{
    // The thread must have ended before the descriptors it polls are closed and before this
    // object's members go, so this cannot be left to the base class.
    stop();
    wait();
    {
        QMutexLocker lock(&gEngineMutex);
        if (gEngine == this)
            gEngine = nullptr;
    }
    closeFd(mInotifyFd);
    closeFd(mWakeFd);
    closeFd(mMountFd);
}

void WatcherEngine_Inotify::stop()
{
    QMutexLocker lock(&mMutex);
    mStopping = true;
    if (mWakeFd >= 0) {
        const uint64_t one = 1;
        // Adds to the eventfd's counter, which makes it readable: a poll without a timeout would
        // otherwise never notice mStopping.
        ssize_t written = ::write(mWakeFd, &one, sizeof one);
        Q_UNUSED(written)
    }
}

// Replaces everything the owner asked for before. owner serves as a key alone, so an owner has to
// pass an empty list before it dies, or its watches stay. The watches are set in the caller's
// thread, which for a recursive request means walking the whole tree there.
void WatcherEngine_Inotify::setRequests(const void *owner, const QList<Request> &requests)
{
    QMutexLocker lock(&mMutex);
    if (requests.isEmpty())
        mRequests.remove(owner);
    else
        mRequests.insert(owner, requests);
    // Watches are in place when this returns, so no change after it is missed.
    _syncWatchesLocked();
}

bool WatcherEngine_Inotify::_isInRecursiveRequestLocked(const QString &folder) const
{
    for (const QList<Request> &list : mRequests) {
        for (const Request &r : list) {
            // The slash is added before comparing so that a request for /a/b covers /a/b/c but not
            // /a/bc.
            if (r.recursive
                && (folder == r.path || folder.startsWith(r.path.endsWith(QLatin1Char('/')) ? r.path : r.path + QLatin1Char('/'))))
                return true;
        }
    }
    return false;
}

// Works out the full set of wanted paths with their masks, then changes the kernel's watches by
// the difference, so that watches still wanted stay and lose no events.
void WatcherEngine_Inotify::_syncWatchesLocked()
{
    if (mInotifyFd < 0)
        return;
    QHash<QString, unsigned> wanted;
    int recursive = 0;
    for (const QList<Request> &list : qAsConst(mRequests)) {
        for (const Request &r : list) {
            if (!r.path.startsWith(QLatin1Char('/')))
                continue;
            wanted[r.path] |= EntryMask;
            // inotify tells a folder nothing when a folder above it is renamed, so each ancestor
            // gets a watch of its own: a request for /home/u also watches /home and /. The masks
            // are combined, so an ancestor that is itself requested keeps its entry events.
            for (QString up = parentOf(r.path); !up.isEmpty(); up = parentOf(up))
                wanted[up] |= SelfMask;
            if (!r.recursive)
                continue;
            QDirIterator it(r.path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            // The limit is shared by all the requests; subfolders beyond it get no watch. Links
            // are passed over, since what they point to lies elsewhere.
            while (it.hasNext() && recursive < MaxRecursiveWatches) {
                const QString sub = it.next();
                if (!it.fileInfo().isSymLink()) {
                    wanted[sub] |= EntryMask;
                    ++recursive;
                }
            }
        }
    }
    mRecursiveWatches = recursive;
    // Drop what nobody wants any more.
    for (auto it = mWatchOfPath.begin(); it != mWatchOfPath.end();) {
        // Dropping comes before adding, so that the freed watches count towards the user's limit
        // again. Events still unread for a dropped descriptor find no path later and are skipped.
        if (!wanted.contains(it.key())) {
            ::inotify_rm_watch(mInotifyFd, it.value());
            mPathOfWatch.remove(it.value());
            mMaskOfPath.remove(it.key());
            it = mWatchOfPath.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        if (mWatchOfPath.contains(it.key()) && mMaskOfPath.value(it.key()) == it.value())
            continue;
        // For a folder already watched this replaces the mask and returns the same descriptor.
        const int wd = ::inotify_add_watch(mInotifyFd, QFile::encodeName(it.key()).constData(), it.value());
        if (wd < 0)
            continue; // missing, not a folder, or out of watches: nothing to hear there
        mPathOfWatch.insert(wd, it.key());
        mWatchOfPath.insert(it.key(), wd);
        mMaskOfPath.insert(it.key(), it.value());
    }
}

void WatcherEngine_Inotify::_addSubtreeLocked(const QString &folder, bool reportEntries)
{
    // A folder that appeared inside a recursive watch: watch it and everything in it,
    // and report what it already holds (made before the watch was there).
    QStringList folders{folder};
    // Goes breadth first. A folder that already has a watch is still listed, as entries may have
    // been made in it before that watch.
    while (!folders.isEmpty() && mRecursiveWatches < MaxRecursiveWatches) {
        const QString dir = folders.takeFirst();
        if (!mWatchOfPath.contains(dir)) {
            const int wd = ::inotify_add_watch(mInotifyFd, QFile::encodeName(dir).constData(), EntryMask);
            if (wd < 0)
                continue;
            mPathOfWatch.insert(wd, dir);
            mWatchOfPath.insert(dir, wd);
            mMaskOfPath.insert(dir, EntryMask);
            ++mRecursiveWatches;
        }
        // Listed after the watch is set: an entry made in between may be seen twice, which
        // _queueLocked merges, whereas the other order could miss it.
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QFileInfo info = it.fileInfo();
            const bool isDir = info.isDir() && !info.isSymLink();
            if (reportEntries)
                _queueLocked(entry, ItemCreated | (isDir ? ItemIsDir : kindOnDisk(entry)));
            if (isDir)
                folders.append(entry);
        }
    }
}

// The clock starts with the first entry of a batch and later ones do not restart it, so a steady
// stream of changes cannot put off delivery. Flags for the same path are combined: a file created
// and then written is one entry with both. The index holds positions in mPending, so the two must
// be cleared together.
void WatcherEngine_Inotify::_queueLocked(const QString &path, unsigned flags)
{
    if (mPending.isEmpty())
        mFirstPending.start();
    auto it = mPendingIndex.constFind(path);
    if (it != mPendingIndex.constEnd()) {
        mPending[it.value()].flags |= flags;
        return;
    }
    mPendingIndex.insert(path, mPending.size());
    mPending.append(Pending{path, flags});
}

void WatcherEngine_Inotify::_readInotifyLocked()
{
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        // The descriptor does not block, so the loop drains the queue until read reports that
        // nothing is left.
        const ssize_t n = ::read(mInotifyFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bool resync = false;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Events vary in length by the name that follows them. The offset moves on before any
            // continue below can skip the rest.
            offset += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: every listener reads its folders again.
                _queueLocked(QStringLiteral("/"), MustScanSubDirs);
                resync = true;
                continue;
            }
            const auto found = mPathOfWatch.constFind(event->wd);
            if (found == mPathOfWatch.constEnd())
                continue;
            // A copy, because the branch below removes the map entry it comes from.
            const QString folder = found.value();
            if (event->mask & IN_IGNORED) {
                mPathOfWatch.remove(event->wd);
                // The kernel has dropped this watch. The path may have been given a newer
                // descriptor meanwhile, and that one must stay.
                if (mWatchOfPath.value(folder, -1) == event->wd) {
                    mWatchOfPath.remove(folder);
                    mMaskOfPath.remove(folder);
                }
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                _queueLocked(folder, ItemIsDir | ((event->mask & IN_MOVE_SELF) ? ItemRenamed : ItemRemoved));
                if (event->mask & IN_MOVE_SELF) {
                    // The watch follows the folder to its new place; we watch paths.
                    ::inotify_rm_watch(mInotifyFd, event->wd);
                }
                continue;
            }
            // Events without a name concern the folder itself, such as a change of its attributes.
            // A mask without IN_CREATE marks an ancestor, whose entries nobody asked for.
            if (event->len == 0 || !(mMaskOfPath.value(folder) & IN_CREATE))
                continue;
            const QString path = childPath(folder, QFile::decodeName(event->name));
            unsigned flags = 0;
            if (event->mask & IN_CREATE)
                flags |= ItemCreated;
            if (event->mask & IN_DELETE)
                flags |= ItemRemoved;
            // Both halves of a rename get the same flag; at delivery the old name is found gone
            // and the new one present.
            if (event->mask & (IN_MOVED_FROM | IN_MOVED_TO))
                flags |= ItemRenamed;
            if (event->mask & (IN_CLOSE_WRITE | IN_ATTRIB | IN_MODIFY))
                flags |= ItemModified;
            if (!flags)
                continue;
            flags |= (event->mask & IN_ISDIR) ? unsigned(ItemIsDir) : kindOnDisk(path);
            _queueLocked(path, flags);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))
                && _isInRecursiveRequestLocked(folder))
                _addSubtreeLocked(path, true);
        }
        if (resync)
            _syncWatchesLocked();
    }
}

// Returns before anything is delivered: the thread wakes, reads what inotify holds and sends the
// batch without waiting out the latency.
void WatcherEngine_Inotify::deliverNow()
{
    QMutexLocker lock(&mMutex);
    mDeliverNow = true;
    const uint64_t one = 1;
    ssize_t written = ::write(mWakeFd, &one, sizeof one);
    Q_UNUSED(written)
}

void WatcherEngine_Inotify::checkMounts()
{
    QMutexLocker lock(&mMutex);
    _checkMountsLocked();
    // The thread may be in a poll without a timeout; waking it makes it work out one for what was
    // just queued.
    const uint64_t one = 1;
    ssize_t written = ::write(mWakeFd, &one, sizeof one);
    Q_UNUSED(written)
}

void WatcherEngine_Inotify::_checkMountsLocked()
{
    const QStringList now = mountedVolumes();
    for (const QString &volume : now) {
        if (!mVolumes.contains(volume))
            _queueLocked(volume, Mount | ItemIsDir);
    }
    for (const QString &volume : qAsConst(mVolumes)) {
        if (!now.contains(volume))
            _queueLocked(volume, Unmount | ItemIsDir);
    }
    mVolumes = now;
}

void WatcherEngine_Inotify::_deliverLocked()
{
    const QVector<Pending> batch = mPending;
    mPending.clear();
    mPendingIndex.clear();
    // A folder gone in this batch stands for everything that went with it.
    QSet<QString> goneFolders;
    for (const Pending &p : batch) {
        // A folder that is there again by now does not count as gone, so its entries are told one
        // by one.
        if ((p.flags & ItemIsDir) && (p.flags & (ItemRemoved | ItemRenamed)) && !itemExists(p.path))
            goneFolders.insert(p.path);
    }
    for (const Pending &p : batch) {
        if (!goneFolders.isEmpty() && !itemExists(p.path)) {
            bool covered = false;
            // Starts at the parent, so a gone folder is itself still told: with /a/b gone, /a/b is
            // sent and /a/b/c is left out.
            for (QString up = parentOf(p.path); !up.isEmpty() && !covered; up = parentOf(up))
                covered = goneFolders.contains(up);
            if (covered)
                continue;
        }
        emitSignal(p.path, p.flags);
    }
}

void WatcherEngine_Inotify::run()
{
    if (mInotifyFd < 0 || mWakeFd < 0)
        return;
    for (;;) {
        int timeout = -1;
        {
            QMutexLocker lock(&mMutex);
            if (mStopping)
                return;
            // With a latency of 300 and 100 ms passed since the first entry, poll waits 200 ms at
            // most; with nothing pending it waits until something happens.
            if (!mPending.isEmpty())
                timeout = int(qMax<qint64>(0, latency() - mFirstPending.elapsed()));
        }
        // The kernel signals a changed mount table on mountinfo as a priority event with an error,
        // not as readable data. The mutex is free during the poll, so requests can be changed
        // meanwhile.
        pollfd fds[3] = {{mInotifyFd, POLLIN, 0}, {mWakeFd, POLLIN, 0}, {mMountFd, POLLPRI, 0}};
        const int ready = ::poll(fds, mMountFd >= 0 ? 3 : 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        QMutexLocker lock(&mMutex);
        if (mStopping)
            return;
        if (fds[1].revents & POLLIN) {
            uint64_t value;
            // Reading sets the counter back to zero; left as it is, it would make each later poll
            // return at once.
            ssize_t got = ::read(mWakeFd, &value, sizeof value);
            Q_UNUSED(got)
        }
        // mDeliverNow forces a read even if poll did not report inotify, so that changes that came
        // after the poll join the batch.
        if ((fds[0].revents & POLLIN) || mDeliverNow)
            _readInotifyLocked();
        if (mMountFd >= 0 && (fds[2].revents & (POLLPRI | POLLERR)))
            _checkMountsLocked();
        if (!mPending.isEmpty() && (mDeliverNow || mFirstPending.elapsed() >= latency()))
            _deliverLocked();
        mDeliverNow = false;
    }
}

} // namespace FS

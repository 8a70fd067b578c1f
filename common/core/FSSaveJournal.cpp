// The journal of the files made beside users' files, and the sweep of the journals
// that killed processes left. The resource tool compiles this file as well.
#include "FSSaveJournal.h"

#include "FS.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

const char kHeader[] = "LvSaveJournal 1\n";
const char kJournalSuffix[] = ".journal";
const char kLockSuffix[] = ".lock";
// Far more than the files a process has beside targets at once.
constexpr qint64 kMaxJournalBytes = 4 * 1024 * 1024;

struct Entry
{
    bool oldContent = false; // a copy of target's old content, else a temporary
    quint64 folderDevice = 0;
    quint64 folderInode = 0;
    quint64 targetInode = 0;
    qint64 size = -1; // of the copy once whole
    QByteArray name;  // the temporary or the copy
    QByteArray target;
    // The copy's file once whole; an entry of an older journal names none (inode 0).
    quint64 copyDevice = 0;
    quint64 copyInode = 0;
};

struct Journal
{
    QMutex mutex;
    QByteArray path;
    QByteArray lockPath;
    int lockFd = -1;
    QList<Entry> entries;
};

Journal &journal()
{
    static Journal instance;
    return instance;
}

// Set while this thread writes a file of the program's own stores (the journal's
// among them): the file it makes beside it is not journaled.
thread_local bool tOwnStoreWrite = false;

// errno as it was when made, again when it goes.
struct KeepErrno
{
    int saved = errno;
    ~KeepErrno() { errno = saved; }
};

QByteArray baseOf(const QByteArray &name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

// Whether base is a name of file's with the mark and six letters or digits after it.
bool carriesMark(const QByteArray &base, const QByteArray &file, const char *mark)
{
    const QByteArray prefix = file + mark;
    if (file.isEmpty() || base.size() != prefix.size() + 6 || !base.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < base.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(base[i])))
            return false;
    return true;
}

// A temporary's target: its name before the mark.
QByteArray targetOfTemporary(const QByteArray &base)
{
    const int mark = base.lastIndexOf(kTemporaryMark);
    return mark <= 0 ? QByteArray() : base.left(mark);
}

QByteArray encoded(const Entry &entry)
{
    if (!entry.oldContent)
        return "T " + QByteArray::number(entry.folderDevice) + ' ' + QByteArray::number(entry.folderInode) + ' '
               + entry.name.toPercentEncoding() + '\n';
    return "O " + QByteArray::number(entry.folderDevice) + ' ' + QByteArray::number(entry.folderInode) + ' '
           + QByteArray::number(entry.targetInode) + ' ' + QByteArray::number(entry.size) + ' '
           + entry.target.toPercentEncoding() + ' ' + entry.name.toPercentEncoding()
           + (entry.copyInode == 0 ? QByteArray()
                                   : ' ' + QByteArray::number(entry.copyDevice) + ' ' + QByteArray::number(entry.copyInode))
           + '\n';
}

QByteArray encoded(const QList<Entry> &entries)
{
    QByteArray bytes = kHeader;
    for (const Entry &entry : entries)
        bytes += encoded(entry);
    return bytes;
}

// The entries of a journal's bytes; a line that does not read whole is left out.
QList<Entry> decoded(const QByteArray &bytes)
{
    QList<Entry> entries;
    if (!bytes.startsWith(kHeader))
        return entries;
    for (const QByteArray &line : bytes.mid(int(sizeof(kHeader)) - 1).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        Entry entry;
        bool ok = fields.size() >= 4;
        if (ok) {
            entry.folderDevice = fields[1].toULongLong(&ok);
            bool inode = false;
            entry.folderInode = fields[2].toULongLong(&inode);
            ok = ok && inode;
        }
        if (ok && fields[0] == "T" && fields.size() == 4) {
            entry.name = QByteArray::fromPercentEncoding(fields[3]);
        } else if (ok && fields[0] == "O" && (fields.size() == 7 || fields.size() == 9)) {
            entry.oldContent = true;
            bool inode = false;
            bool size = false;
            entry.targetInode = fields[3].toULongLong(&inode);
            entry.size = fields[4].toLongLong(&size);
            entry.target = QByteArray::fromPercentEncoding(fields[5]);
            entry.name = QByteArray::fromPercentEncoding(fields[6]);
            ok = inode && size;
            // The copy's identity, which journals of older versions do not have.
            if (ok && fields.size() == 9) {
                bool device = false;
                entry.copyDevice = fields[7].toULongLong(&device);
                entry.copyInode = fields[8].toULongLong(&inode);
                ok = device && inode && entry.copyInode != 0;
            }
        } else {
            ok = false;
        }
        if (ok && !entry.name.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// The entries written as the journal at path with the program's private write, which
// makes a file of its own beside it (not journaled). Bookkeeping: a failure here fails
// no save, and the failure noted of the save under way stays.
bool writeJournal(const QByteArray &path, const QList<Entry> &entries, bool syncToDisk)
{
    const WriteFailure kept = lastWriteFailure();
    const bool written = replacePrivateFile(QFile::decodeName(path), encoded(entries), syncToDisk);
    clearWriteFailure();
    if (kept.reason != WriteFailure::None)
        _noteWriteFailure(QFile::encodeName(kept.path), kept.reason, kept.systemError, kept.owner);
    return written;
}

// Whether the hooks record now (the caller holds the journal's lock).
bool recording(const Journal &j)
{
    return j.lockFd >= 0;
}

// The device and inode of the folder open as folder.
bool folderIdentity(int folder, Entry *entry)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return false;
    entry->folderDevice = quint64(st.st_dev);
    entry->folderInode = quint64(st.st_ino);
    return true;
}

enum class Settled { Done, Kept };

// The copy of old content open as copy put back as target's content, whole and
// synced, if target is still the file the journal names.
bool putBack(int folder, const struct stat &folderStat, int copy, const Entry &entry)
{
    FileIdentity named;
    named.device = quint64(folderStat.st_dev);
    named.inode = entry.targetInode;
    const _Descriptor target(_openInFolder(folder, baseOf(entry.target), O_WRONLY, &named));
    return target.isOpen() && _copyOver(copy, target.get(), entry.target) == entry.size
           && ::close(::dup(target.get())) == 0;
}

// What one entry of an ended process's journal leaves: a temporary with the mark goes,
// a file written in place takes its old content back. Only a file of the folder the
// entry was made in (by its device and inode, never reached through a link into another)
// and with the mark, is touched, and what it holds is read only through the descriptor
// it was found to be the program's by.
Settled settle(const Entry &entry, QVector<UnrestoredFile> *unrestored)
{
    const QByteArray base = baseOf(entry.name);
    if (entry.oldContent && _folderOf(entry.target) != _folderOf(entry.name))
        return Settled::Done;
    _testStep("sweeping", entry.oldContent ? entry.target : _folderOf(entry.name) + '/' + targetOfTemporary(base));
    const _Descriptor folder(_openFolderOf(entry.name));
    // A volume that is not there now may come back.
    if (!folder.isOpen())
        return Settled::Kept;
    struct stat folderStat;
    const bool sameFolder = ::fstat(folder.get(), &folderStat) == 0
                            && quint64(folderStat.st_dev) == entry.folderDevice
                            && quint64(folderStat.st_ino) == entry.folderInode;
    const bool marked = entry.oldContent ? carriesMark(base, baseOf(entry.target), kOldContentMark)
                                         : carriesMark(base, targetOfTemporary(base), kTemporaryMark);
    if (!sameFolder || !marked)
        return Settled::Done;
    // Only a plain file of the user's of one name: the program made it (a second name
    // would be another file of the user's linked there).
    const _Descriptor file(_openInFolder(folder.get(), base, O_RDONLY));
    struct stat st;
    const bool ours = file.isOpen() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode)
                      && st.st_uid == ::geteuid() && st.st_nlink == 1;
    if (!ours)
        return Settled::Done;
    FileIdentity identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    // Another file renamed onto the copy's name (anyone may rename in a folder open
    // to all) is not the copy, even of the user's and of its size: it is left alone.
    if (entry.copyInode != 0 && (identity.device != entry.copyDevice || identity.inode != entry.copyInode))
        return Settled::Done;
    if (entry.oldContent && entry.size >= 0) {
        if (st.st_size == entry.size && putBack(folder.get(), folderStat, file.get(), entry)) {
            if (_isAt(folder.get(), base, identity))
                ::unlinkat(folder.get(), base.constData(), 0);
        } else {
            unrestored->append({QFile::decodeName(entry.target), QFile::decodeName(entry.name)});
        }
    } else if (_isAt(folder.get(), base, identity)) {
        // A temporary, or a copy of old content not yet whole: the file it was made
        // for was not written yet.
        ::unlinkat(folder.get(), base.constData(), 0);
    }
    return Settled::Done;
}

QByteArray randomStem()
{
    return QByteArray::number(qint64(::getpid())) + '-'
           + QByteArray::number(QRandomGenerator::global()->generate64() >> 1, 36);
}

} // namespace

bool startSaveJournal(const QString &folder)
{
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    if (j.lockFd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(folder);
    (void)QDir().mkpath(QFile::decodeName(_folderOf(name)));
    (void)::mkdir(name.constData(), 0700);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // The lock is held for as long as the process lives (a kill lets it go): a sweep
    // takes only journals whose lock it can have.
    const QByteArray stem = name + '/' + randomStem();
    const QByteArray lockPath = stem + kLockSuffix;
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeJournal(stem + kJournalSuffix, {}, false)) {
        ::unlink(lockPath.constData());
        ::close(fd);
        return false;
    }
    j.path = stem + kJournalSuffix;
    j.lockPath = lockPath;
    j.lockFd = fd;
    j.entries.clear();
    return true;
}

void endSaveJournal()
{
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    if (j.lockFd < 0)
        return;
    if (j.entries.isEmpty()) {
        ::unlink(j.path.constData());
        ::unlink(j.lockPath.constData());
    }
    ::close(j.lockFd);
    j.lockFd = -1;
    j.entries.clear();
}

namespace {

// Runs change on the running journal's entries (never from the journal's own write);
// it tells whether they changed, and whether the journal is then synced as well.
void changeJournal(const std::function<bool(QList<Entry> &entries, bool *sync)> &change)
{
    if (tOwnStoreWrite)
        return;
    const KeepErrno keep;
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    bool sync = false;
    if (recording(j) && change(j.entries, &sync))
        writeJournal(j.path, j.entries, sync);
}

bool dropped(QList<Entry> &entries, const std::function<bool(const Entry &)> &drop)
{
    const int before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), drop), entries.end());
    return entries.size() != before;
}

} // namespace

void _journalTemporary(int folder, const QByteArray &name)
{
    changeJournal([&](QList<Entry> &entries, bool *) {
        Entry entry;
        if (!folderIdentity(folder, &entry))
            return false;
        entry.name = name;
        entries.append(entry);
        return true;
    });
}

void _journalOldContent(int folder, const QByteArray &target, quint64 targetInode, const QByteArray &copy)
{
    changeJournal([&](QList<Entry> &entries, bool *) {
        Entry entry;
        if (!folderIdentity(folder, &entry))
            return false;
        entry.oldContent = true;
        entry.targetInode = targetInode;
        entry.name = copy;
        entry.target = target;
        entries.append(entry);
        return true;
    });
}

void _journalOldContentWhole(const QByteArray &copy, qint64 size, quint64 device, quint64 inode)
{
    changeJournal([&](QList<Entry> &entries, bool *sync) {
        for (Entry &entry : entries)
            if (entry.oldContent && entry.name == copy) {
                entry.size = size;
                entry.copyDevice = device;
                entry.copyInode = inode;
            }
        // On the disk before the file is written: the put-back depends on it.
        *sync = true;
        return true;
    });
}

void _journalGone(const QByteArray &name)
{
    changeJournal([&](QList<Entry> &entries, bool *) {
        return dropped(entries, [&](const Entry &entry) { return entry.name == name; });
    });
}

void _journalSettled(const QByteArray &target)
{
    const QByteArray temporaries = target + kTemporaryMark;
    changeJournal([&](QList<Entry> &entries, bool *) {
        return dropped(entries, [&](const Entry &entry) {
            if (entry.oldContent)
                return entry.target == target && entry.size >= 0;
            struct stat st;
            return entry.name.startsWith(temporaries) && ::lstat(entry.name.constData(), &st) != 0
                   && errno == ENOENT;
        });
    });
}

QVector<UnrestoredFile> sweepSaveJournals(const QString &folder)
{
    QVector<UnrestoredFile> unrestored;
    const QByteArray folderName = QFile::encodeName(folder);
    const int dirFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dirFd < 0)
        return unrestored;
    struct stat st;
    DIR *dir = ::fstat(dirFd, &st) == 0 && st.st_uid == ::geteuid() ? ::fdopendir(::dup(dirFd)) : nullptr;
    QList<QByteArray> locks;
    if (dir) {
        while (const dirent *item = ::readdir(dir)) {
            const QByteArray base(item->d_name);
            if (base.endsWith(kLockSuffix) && base.size() > int(sizeof(kLockSuffix)) - 1)
                locks.append(base);
        }
        ::closedir(dir);
    }
    for (const QByteArray &lockBase : qAsConst(locks)) {
        const QByteArray stem = lockBase.left(lockBase.size() - int(sizeof(kLockSuffix)) + 1);
        const QByteArray journalBase = stem + kJournalSuffix;
        const int lockFd = _openInFolder(dirFd, lockBase, O_RDWR);
        struct stat lockStat;
        struct stat now;
        // A live process holds its lock; one that ended let it go. Another sweep may
        // have taken the journal meanwhile and removed the lock's name.
        if (lockFd < 0 || ::fstat(lockFd, &lockStat) != 0 || !S_ISREG(lockStat.st_mode)
            || lockStat.st_uid != ::geteuid() || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0
            || ::fstatat(dirFd, lockBase.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
            || now.st_ino != lockStat.st_ino) {
            if (lockFd >= 0)
                ::close(lockFd);
            continue;
        }
        QByteArray bytes;
        const int journalFd = _openInFolder(dirFd, journalBase, O_RDONLY);
        bool readable = journalFd < 0 && errno == ENOENT;
        if (journalFd >= 0) {
            QFile file;
            readable = ::fstat(journalFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                       && st.st_size <= kMaxJournalBytes && file.open(journalFd, QIODevice::ReadOnly);
            if (readable)
                bytes = file.read(kMaxJournalBytes);
            ::close(journalFd);
        }
        if (!readable) {
            ::close(lockFd);
            continue;
        }
        QList<Entry> kept;
        for (const Entry &entry : decoded(bytes))
            if (settle(entry, &unrestored) == Settled::Kept)
                kept.append(entry);
        if (kept.isEmpty()) {
            ::unlinkat(dirFd, journalBase.constData(), 0);
            ::unlinkat(dirFd, lockBase.constData(), 0);
        } else {
            writeJournal(folderName + '/' + journalBase, kept, true);
        }
        ::close(lockFd);
    }
    ::close(dirFd);
    return unrestored;
}

_OwnStoreWrite::_OwnStoreWrite()
    : mOuter(tOwnStoreWrite)
{
    tOwnStoreWrite = true;
}

_OwnStoreWrite::~_OwnStoreWrite()
{
    tOwnStoreWrite = mOuter;
}

} // namespace FS

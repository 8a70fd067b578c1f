// Replacing a file's content in one step. Every file the program writes in place
// goes through here; the resource tool compiles this file as well.
#include "FS.h"
#include "FSSaveJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace FS {

namespace {

// A new file this much older is no longer being written: its save was killed.
constexpr time_t kStaleTemporarySeconds = 60;

// Bytes between two requests to write a synced new file's pages out.
constexpr qint64 kWritebackBlock = qint64(1) << 20;

// Asks the kernel to begin writing the bytes from..to of a file that is to be synced
// out to the disk now, without waiting: the disk works while the rest is written, and
// the sync that follows waits for less. A hint only; the sync checks the outcome.
void startWriteback(int fd, qint64 from, qint64 to)
{
    if (to > from)
        ::sync_file_range(fd, off_t(from), off_t(to - from), SYNC_FILE_RANGE_WRITE);
}

// writeAll for a file that is synced next: block by block, each sent on to the disk.
bool writeAllToSync(int fd, const char *data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 block = qMin(kWritebackBlock, size - done);
        if (!_writeAll(fd, data + done, size_t(block)))
            return false;
        startWriteback(fd, done, done + block);
        done += block;
    }
    return true;
}

QMutex gSyncHookMutex;
std::function<bool(const QByteArray &)> gSyncHandler;
std::function<void(const char *, const QByteArray &)> gStepHandler;

// A name of six letters or digits, as _createUniqueFile makes them.
bool isRandomPart(const char *text)
{
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
    return text[6] == 0;
}

// The failure of the write under way on this thread (its first one).
thread_local WriteFailure tWriteFailure;
// What the last write on this thread left at its name.
thread_local FileIdentity tWrittenFile;

// The owner of the link of another user's that the last walk on this thread did not
// follow, or -1: what the failure of the write it refused says.
thread_local long tRefusedLinkOwner = -1;

WriteFailure::Reason reasonOfError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::NoFolder;
    case EEXIST:
        return WriteFailure::NameTaken;
    case EROFS:
        return WriteFailure::ReadOnlyVolume;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::NoSpace;
    default:
        return WriteFailure::Other;
    }
}

} // namespace

QByteArray _folderOf(const QByteArray &name)
{
    const int slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

WriteFailure lastWriteFailure()
{
    return tWriteFailure;
}

void clearWriteFailure()
{
    tWriteFailure = WriteFailure();
    tWrittenFile = FileIdentity();
}

FileIdentity lastWrittenFile()
{
    return tWrittenFile;
}

WriteFailure writeFailureOf(const QString &path)
{
    const WriteFailure failure = tWriteFailure;
    if (failure.reason == WriteFailure::None || failure.path == path)
        return failure;
    // A link's target, or the same file by another spelling.
    const QFileInfo noted(failure.path);
    const QFileInfo asked(path);
    const QString resolved = asked.canonicalFilePath();
    if ((!resolved.isEmpty() && resolved == noted.canonicalFilePath())
        || noted.absoluteFilePath() == asked.absoluteFilePath())
        return failure;
    return WriteFailure();
}

void _noteWriteFailure(const QByteArray &name, WriteFailure::Reason reason, int error, long owner)
{
    if (tWriteFailure.reason != WriteFailure::None)
        return;
    tWriteFailure.reason = reason;
    tWriteFailure.path = QFile::decodeName(name);
    tWriteFailure.systemError = error;
    tWriteFailure.owner = owner;
}

void _noteWriteFailure(const QByteArray &name, int error, bool renaming)
{
    // Refused by the walk to its folder: a link of another user's on the way.
    if (error == EACCES && tRefusedLinkOwner >= 0) {
        _noteWriteFailure(name, WriteFailure::OthersLink, error, tRefusedLinkOwner);
        tRefusedLinkOwner = -1;
        return;
    }
    if (error != EACCES && error != EPERM) {
        _noteWriteFailure(name, reasonOfError(error), error);
        return;
    }
    // Refused by the folder: where it is sticky, a rename may replace only the
    // user's own files there (or any in a folder of the user's).
    struct stat folder;
    struct stat file;
    if (renaming && ::stat(_folderOf(name).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX)
        && ::lstat(name.constData(), &file) == 0)
        _noteWriteFailure(name, WriteFailure::OwnersOnly, error, long(file.st_uid));
    else
        _noteWriteFailure(name, WriteFailure::FolderNotWritable, error);
}

bool _writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

CopyResult _copyContent(int in, int out, const CopyOptions &options, qint64 *copied)
{
    const size_t block = size_t(qBound<qint64>(4096, options.blockSize, qint64(1) << 30));
    bool kernelCopy = true;
    QByteArray buffer;
    for (;;) {
        if (options.step && !options.step(*copied))
            return CopyResult::Canceled;
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, block, 0);
            if (n > 0) {
                *copied += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The end of the file (some report no size, so a read confirms it), a pair
            // of files the kernel does not copy between, or a failure: reads and writes
            // go on from the same place and tell which side failed.
            kernelCopy = false;
        }
        // A buffer that stays in the processor's cache: larger ones copy slower.
        if (buffer.isEmpty())
            buffer.resize(int(qMin<size_t>(block, size_t(128) << 10)));
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CopyResult::ReadSource;
        if (n == 0)
            return CopyResult::Done;
        if (!_writeAll(out, buffer.constData(), size_t(n)))
            return CopyResult::WriteTarget;
        *copied += n;
    }
}

bool _syncNewFile(int fd, const QByteArray &name)
{
    std::function<bool(const QByteArray &)> handler;
    {
        QMutexLocker lock(&gSyncHookMutex);
        handler = gSyncHandler;
    }
    if (handler && !handler(name))
        return false;
    return ::fsync(fd) == 0 || errno == EINVAL;
}

void setSyncHandlerForTesting(std::function<bool(const QByteArray &)> handler)
{
    QMutexLocker lock(&gSyncHookMutex);
    gSyncHandler = std::move(handler);
}

void setStepHandlerForTesting(std::function<void(const char *step, const QByteArray &target)> handler)
{
    QMutexLocker lock(&gSyncHookMutex);
    gStepHandler = std::move(handler);
}

void _testStep(const char *step, const QByteArray &target)
{
    std::function<void(const char *, const QByteArray &)> handler;
    {
        QMutexLocker lock(&gSyncHookMutex);
        handler = gStepHandler;
    }
    if (handler)
        handler(step, target);
}

namespace {

// Six random letters or digits, as isRandomPart knows them.
QByteArray randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray part;
    for (int i = 0; i < 6; ++i)
        part += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return part;
}

// The identity of base in folder itself (a link is not followed).
bool identityAt(int folder, const QByteArray &base, FileIdentity *identity)
{
    struct stat st;
    if (::fstatat(folder, base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *identity = fileIdentity(st);
    return true;
}

// The failure of a write that found another file, or none, where it had decided
// on one, or that found what it had made beside it replaced.
void noteChanged(const QByteArray &name)
{
    _noteWriteFailure(name, WriteFailure::Changed, ESTALE);
}

// Why the file decided on could not be opened again: someone put another file, a
// link or nothing in its place (which may also refuse the open), or the open failed
// for a reason of its own.
void noteOpenFailure(int folder, const QByteArray &base, const FileIdentity &decided, const QByteArray &name,
                     int error)
{
    if (error == ESTALE || error == ELOOP || !_isAt(folder, base, decided))
        noteChanged(name);
    else
        _noteWriteFailure(name, WriteFailure::Other, error);
}

// _createUniqueFile in the folder open as folder: prefix is the path the names
// begin with, each name given to journal (when given) before it is made, so that a
// kill right after leaves nothing the journal does not name.
int createUnique(int folder, const QByteArray &prefix, QByteArray *name, int flags, mode_t mode,
                 const std::function<void(const QByteArray &)> &journal)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = prefix + randomPart();
        if (journal)
            journal(candidate);
        const int fd = _openInFolder(folder, _baseOf(candidate), flags | O_CREAT | O_EXCL, nullptr, mode);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (journal)
            _journalGone(candidate);
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The umask of this process, read where no other thread can see it change: from
// the kernel's status of the process (022 where that cannot be read).
mode_t currentUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 022;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 022;
    buffer[n] = 0;
    const char *line = std::strstr(buffer, "\nUmask:");
    return line ? mode_t(std::strtoul(line + 7, nullptr, 8) & 0777) : mode_t(022);
}

// The mode a file made in the folder with the mode 0666 gets: where the folder has
// a default access list, its entries for the owner, the group class and others
// (the new file's list is that one); else 0666 less the umask.
mode_t newFileMode(int folder)
{
    unsigned char list[4096];
    const ssize_t n = ::fgetxattr(folder, "system.posix_acl_default", list, sizeof list);
    if (n < 4 || (n - 4) % 8 != 0)
        return 0666 & ~currentUmask();
    int owner = 0, group = -1, mask = -1, other = 0;
    for (ssize_t at = 4; at < n; at += 8) {
        const unsigned tag = qFromLittleEndian<quint16>(list + at);
        const int permissions = int(qFromLittleEndian<quint16>(list + at + 2) & 7);
        if (tag == 0x01)
            owner = permissions;
        else if (tag == 0x04)
            group = permissions;
        else if (tag == 0x10)
            mask = permissions;
        else if (tag == 0x20)
            other = permissions;
    }
    const int groupClass = mask >= 0 ? mask : qMax(group, 0);
    return mode_t(((owner & 6) << 6) | ((groupClass & 6) << 3) | (other & 6));
}

// Whether a new file of the user's can be given the group (as _BesideFile::give tries).
bool canGiveGroup(gid_t group)
{
    if (::geteuid() == 0 || group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int listed = ::getgroups(count, groups.data());
    return listed > 0 && std::find(groups.begin(), groups.begin() + listed, group) != groups.begin() + listed;
}

} // namespace

void _Descriptor::reset(int fd)
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = fd;
}

QByteArray _baseOf(const QByteArray &name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

namespace {

// The most symbolic links one walk follows, as the kernel bounds them.
constexpr int kMaxLinksFollowed = 40;

int openAt(int folder, const char *name, int flags)
{
    int fd;
    do
        fd = ::openat(folder, name, flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

enum class Link { None, Followed, Refused, Failed };

// Whether base in folder is a symbolic link the walk follows (the user's own or the
// superuser's: Followed, its text in target), another user's (Refused, EACCES,
// tRefusedLinkOwner its owner), no link (None) or one that cannot be read (Failed,
// errno set). The link's owner and text are read from one open of it: nobody can
// swap another's link in between.
Link linkAt(int folder, const QByteArray &base, QByteArray *target)
{
    const _Descriptor link(openAt(folder, base.constData(), O_PATH | O_NOFOLLOW));
    struct stat st;
    if (!link.isOpen() || ::fstat(link.get(), &st) != 0 || !S_ISLNK(st.st_mode))
        return Link::None;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        tRefusedLinkOwner = long(st.st_uid);
        errno = EACCES;
        return Link::Refused;
    }
    char buffer[4096];
    const ssize_t n = ::readlinkat(link.get(), "", buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer) {
        errno = n == 0 ? ENOENT : n > 0 ? ENAMETOOLONG : errno;
        return Link::Failed;
    }
    *target = QByteArray(buffer, int(n));
    return Link::Followed;
}

// The start of a walk of path: the root, or the working folder.
int walkStart(const QByteArray &path)
{
    return openAt(AT_FDCWD, path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY);
}

void appendNames(const QByteArray &path, QList<QByteArray> *names)
{
    for (const QByteArray &name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names->append(name);
}

// The folder at path open for reading, reached as _openFolderOf says; *links counts
// the links followed so far.
int walkToFolder(const QByteArray &path, int *links)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    _Descriptor current(walkStart(path));
    QList<QByteArray> rest;
    appendNames(path, &rest);
    while (current.isOpen() && !rest.isEmpty()) {
        const QByteArray name = rest.takeFirst();
        // Folders on the way only need to be searched: they are named, not opened.
        const int next = openAt(current.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        if (next >= 0) {
            current.reset(next);
            continue;
        }
        const int error = errno;
        QByteArray target;
        const Link link = linkAt(current.get(), name, &target);
        if (link != Link::Followed) {
            if (link == Link::None)
                errno = error;
            return -1;
        }
        if (++*links > kMaxLinksFollowed) {
            errno = ELOOP;
            return -1;
        }
        // The link's target from the folder the link is in, or from the root.
        if (target.startsWith('/'))
            current.reset(walkStart(target));
        QList<QByteArray> names;
        appendNames(target, &names);
        rest = names + rest;
    }
    return current.isOpen() ? openAt(current.get(), ".", O_RDONLY | O_DIRECTORY) : -1;
}

} // namespace

int _openFolderOf(const QByteArray &name)
{
    tRefusedLinkOwner = -1;
    int links = 0;
    return walkToFolder(_folderOf(name), &links);
}

QByteArray _followOwnLinks(const QByteArray &name)
{
    tRefusedLinkOwner = -1;
    QByteArray current = name;
    int links = 0;
    for (;;) {
        const _Descriptor folder(walkToFolder(_folderOf(current), &links));
        // The writer meets what stops it there itself.
        if (!folder.isOpen())
            return current;
        const QByteArray base = _baseOf(current);
        QByteArray target;
        const Link link = base.isEmpty() ? Link::None : linkAt(folder.get(), base, &target);
        if (link == Link::Failed)
            return QByteArray();
        if (link == Link::Refused) {
            // Another user's link gives way as a name.
            tRefusedLinkOwner = -1;
            return current;
        }
        if (link == Link::None) {
            // A link followed must lead to something: the file behind it is what is
            // replaced.
            struct stat st;
            if (links > 0 && ::fstatat(folder.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return QByteArray();
            return current;
        }
        if (++links > kMaxLinksFollowed) {
            errno = ELOOP;
            return QByteArray();
        }
        current = target.startsWith('/') ? target : _folderOf(current) + '/' + target;
    }
}

int _openInFolder(int folder, const QByteArray &base, int flags, const FileIdentity *expected, mode_t mode)
{
    // One name, never a path: nothing outside the folder is reached through it.
    if (base.isEmpty() || base.contains('/') || base == "." || base == "..") {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do
        fd = ::openat(folder, base.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 || !expected)
        return fd;
    struct stat st;
    if (::fstat(fd, &st) == 0 && quint64(st.st_dev) == expected->device && quint64(st.st_ino) == expected->inode)
        return fd;
    ::close(fd);
    errno = ESTALE;
    return -1;
}

bool _isAt(int folder, const QByteArray &base, const FileIdentity &identity)
{
    FileIdentity now;
    return identityAt(folder, base, &now) && now.sameFile(identity);
}

void _removeStaleTemporaries(int folder, const QByteArray &targetName)
{
    const QByteArray prefix = _baseOf(targetName) + kTemporaryMark;
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    // The descriptor shares its place in the listing with the folder's own.
    ::rewinddir(dir);
    const time_t before = ::time(nullptr) - kStaleTemporarySeconds;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0 ||
            !isRandomPart(entry->d_name + prefix.size()))
            continue;
        // Only a plain file of this user's that nobody has touched for a while: a save
        // of the same file in another window may be writing a fresh one.
        struct stat st;
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtime < before)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
    _journalSettled(targetName);
}

QString temporaryNameBeside(const QString &target)
{
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st;
    if (targetName.endsWith('/') || ::stat(_folderOf(targetName).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = targetName + kTemporaryMark + randomPart();
        if (::lstat(candidate.constData(), &st) != 0 && errno == ENOENT)
            return QFile::decodeName(candidate);
    }
    return QString();
}

int _createUniqueFile(const QByteArray &prefix, QByteArray *name, int mode)
{
    const _Descriptor folder(_openFolderOf(prefix));
    return folder.isOpen() ? createUnique(folder.get(), prefix, name, O_WRONLY, mode_t(mode), nullptr) : -1;
}

int _renameAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to, bool replace)
{
    if (replace)
        return ::renameat(fromFolder, from.constData(), toFolder, to.constData());
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // A file system without the flag: a hard link refuses a taken name as well.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) == 0) {
        ::unlinkat(fromFolder, from.constData(), 0);
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    // Nor hard links (FAT): the name is checked just before the rename.
    struct stat st;
    if (::fstatat(toFolder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData());
}

namespace {

// The bounds of what is read of a file's extended attributes: the kernel's own for
// the list of names, and for all the values together.
constexpr ssize_t kMaxAttributeNames = 64 * 1024;
constexpr qint64 kMaxAttributeValues = 1024 * 1024;
constexpr char kAccessListName[] = "system.posix_acl_access";

// One list or value read through call(buffer, size), which answers as listxattr and
// getxattr do: asked for its size first, then read, again when it grew meanwhile.
// False when it cannot be read or is larger than limit.
bool readSized(const std::function<ssize_t(char *, size_t)> &call, qint64 limit, QByteArray *out)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0 || size > limit)
            return false;
        out->resize(int(size));
        const ssize_t read = size == 0 ? 0 : call(out->data(), size_t(size));
        if (read >= 0) {
            out->resize(int(read));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

FileAttributes readAttributesWith(const struct stat &st, const std::function<ssize_t(char *, size_t)> &list,
                                  const std::function<ssize_t(const char *, char *, size_t)> &get)
{
    FileAttributes attributes;
    attributes.hasGroup = true;
    attributes.group = unsigned(st.st_gid);
    // Whether it has an access list is asked by its name: a list of names too long
    // to read, or values past the budget, may leave the list itself out.
    attributes.hasAccessList = get(kAccessListName, nullptr, 0) >= 0;
    QByteArray names;
    if (!readSized(list, kMaxAttributeNames, &names))
        return attributes;
    qint64 budget = kMaxAttributeValues;
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty() || name == "security.capability")
            continue;
        QByteArray value;
        if (!readSized([&](char *buffer, size_t size) { return get(name.constData(), buffer, size); }, budget,
                       &value))
            continue;
        budget -= value.size();
        attributes.extended.append(qMakePair(name, value));
    }
    return attributes;
}

} // namespace

FileAttributes _readAttributes(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return FileAttributes();
    // A descriptor that only names the file reads them through its entry in /proc,
    // which is that file whatever its name shows now.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_PATH)) {
        const QByteArray entry = "/proc/self/fd/" + QByteArray::number(fd);
        const char *path = entry.constData();
        return readAttributesWith(
            st, [path](char *buffer, size_t size) { return ::listxattr(path, buffer, size); },
            [path](const char *key, char *buffer, size_t size) { return ::getxattr(path, key, buffer, size); });
    }
    return readAttributesWith(
        st, [fd](char *buffer, size_t size) { return ::flistxattr(fd, buffer, size); },
        [fd](const char *key, char *buffer, size_t size) { return ::fgetxattr(fd, key, buffer, size); });
}

_BesideFile &_BesideFile::operator=(_BesideFile &&other) noexcept
{
    if (this != &other) {
        discard();
        std::swap(mFolder, other.mFolder);
        std::swap(mFd, other.mFd);
        std::swap(mName, other.mName);
        std::swap(mBase, other.mBase);
        std::swap(mTarget, other.mTarget);
        std::swap(mIdentity, other.mIdentity);
    }
    return *this;
}

bool _BesideFile::make(int folder, const QByteArray &targetName, const char *mark,
                       const std::function<void(const QByteArray &)> &journal)
{
    discard();
    // Private from the start, and until it takes a name: nobody else may open what
    // the user writes into it, and what is read back of it is read through this
    // descriptor.
    const int fd = createUnique(folder, targetName + mark, &mName, O_RDWR, 0600, journal);
    if (fd < 0) {
        _noteWriteFailure(targetName, errno);
        mName.clear();
        return false;
    }
    mFolder = folder;
    mFd = fd;
    mBase = _baseOf(mName);
    mTarget = targetName;
    if (!fileIdentity(fd, &mIdentity)) {
        _noteWriteFailure(targetName, errno);
        discard();
        return false;
    }
    return true;
}

bool _BesideFile::create(int folder, const QByteArray &targetName)
{
    return make(folder, targetName, kTemporaryMark, [folder](const QByteArray &name) { _journalTemporary(folder, name); });
}

bool _BesideFile::createCopyOf(int folder, const QByteArray &targetName, int target)
{
    FileIdentity file;
    if (!fileIdentity(target, &file)) {
        _noteWriteFailure(targetName, errno);
        return false;
    }
    return make(folder, targetName, kOldContentMark, [&](const QByteArray &name) {
        _journalOldContent(folder, targetName, file.inode, name);
    });
}

bool _BesideFile::isAtItsName() const
{
    return !mName.isEmpty() && _isAt(mFolder, mBase, mIdentity);
}

bool _BesideFile::finish(bool syncToDisk)
{
    errno = 0;
    bool ok = !syncToDisk || _syncNewFile(mFd, mName);
    // Some file systems report a failed write only when a descriptor of the file is
    // closed: one is, and this one stays open for what follows.
    const int check = ::fcntl(mFd, F_DUPFD_CLOEXEC, 0);
    ok = check >= 0 && ::close(check) == 0 && ok;
    if (!ok) {
        _noteWriteFailure(mTarget, errno != 0 ? errno : EIO);
        discard();
    }
    return ok;
}

bool _BesideFile::give(int mode, const FileAttributes *attributes)
{
    // The group where the user may give it (one of the user's groups; any for the
    // superuser): a refusal keeps the group the new file was made with.
    struct stat st;
    if (attributes && attributes->hasGroup && ::fstat(mFd, &st) == 0 && st.st_gid != gid_t(attributes->group))
        (void)::fchown(mFd, uid_t(-1), gid_t(attributes->group));
    // The extended attributes before the mode, the access list among them: the file
    // takes the old one's list whole, and the mode after it sets the list's mask to
    // what the old file's was (its group bits). A file system without extended
    // attributes, or one that refuses a name (another's namespace, a label), leaves
    // them out: the save goes on.
    bool accessListGiven = false;
    if (attributes)
        for (const auto &attribute : attributes->extended) {
            const bool given = ::fsetxattr(mFd, attribute.first.constData(), attribute.second.constData(),
                                           size_t(attribute.second.size()), 0) == 0;
            if (given && attribute.first == kAccessListName)
                accessListGiven = true;
        }
    // Where the old file's access list was not given, its mode's group bits are that
    // list's mask, what its named users and groups could have at most: as the mode
    // of this file they would open it to its whole owning group. It goes without
    // them, narrower than the old file, never wider (the other bits are the list's
    // entry for others).
    mode_t newMode = mode < 0 ? newFileMode(mFolder) : mode_t(mode);
    if (attributes && attributes->hasAccessList && !accessListGiven)
        newMode &= ~mode_t(S_IRWXG);
    if (::fchmod(mFd, newMode) != 0) {
        _noteWriteFailure(mTarget, errno);
        return false;
    }
    return true;
}

bool _BesideFile::renameTo(int toFolder, const QByteArray &base, const QByteArray &targetName, bool replace)
{
    // Only while its name holds it: a file put in its place meanwhile never takes
    // the target's name. This one, no longer named, goes with its descriptor.
    if (!isAtItsName()) {
        noteChanged(targetName);
        const QByteArray name = mName;
        mName.clear();
        discard();
        _journalGone(name);
        return false;
    }
    if (_renameAt(mFolder, mBase, toFolder, base, replace) != 0) {
        const int error = errno;
        _noteWriteFailure(targetName, error, true);
        errno = error;
        return false;
    }
    const QByteArray name = mName;
    const FileIdentity moved = mIdentity;
    mName.clear();
    discard();
    _journalGone(name);
    // Someone who put another file in its place between the check and the rename
    // gave the target that file instead.
    if (!_isAt(toFolder, base, moved)) {
        noteChanged(targetName);
        return false;
    }
    return true;
}

void _BesideFile::discard()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    if (!mName.isEmpty()) {
        // Its name is removed only while it holds this file: what someone else put
        // there stays.
        if (_isAt(mFolder, mBase, mIdentity))
            ::unlinkat(mFolder, mBase.constData(), 0);
        _journalGone(mName);
    }
    mName.clear();
    mBase.clear();
}

void _BesideFile::keep()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mName.clear();
    mBase.clear();
}

ReplaceWay _Target::decide(const QByteArray &name, bool keep)
{
    mName = name;
    mBase = _baseOf(name);
    mWasFile = false;
    mOwnLink = false;
    mIdentity = FileIdentity();
    mMode = 0;
    mFolder.reset(_openFolderOf(name));
    if (!mFolder.isOpen()) {
        _noteWriteFailure(name, errno);
        return mWay = ReplaceWay::Refused;
    }
    // A folder at the name is renamed over too: the rename then fails on it.
    struct stat st;
    if (::fstatat(folder(), mBase.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        mOwnLink = !mBase.isEmpty() && ::fstatat(folder(), mBase.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                   && S_ISLNK(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0);
        return mWay = ReplaceWay::Rename;
    }
    mWasFile = true;
    mIdentity = fileIdentity(st);
    mMode = st.st_mode & 0777;
    // A private store of the user's own takes the name whoever had it: the new file
    // is the user's, as the store should be.
    if (!keep)
        return mWay = ReplaceWay::Rename;
    // The rename needs only the folder's permission: a file the user may not write
    // is not replaced behind its owner's back.
    if (::faccessat(folder(), mBase.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        _noteWriteFailure(name, error == EROFS ? WriteFailure::ReadOnlyVolume : WriteFailure::NotWritable, error,
                          long(st.st_uid));
        return mWay = ReplaceWay::Refused;
    }
    // A renamed new file would be the user's, of a group the user may give it, and
    // the file's other names would keep the old content.
    if (st.st_uid != ::geteuid() || st.st_nlink > 1 || !canGiveGroup(st.st_gid))
        return mWay = ReplaceWay::InPlace;
    return mWay = ReplaceWay::Rename;
}

bool _Target::inherit(int *mode, FileAttributes *attributes, bool throughOwnLink) const
{
    *mode = -1;
    *attributes = FileAttributes();
    _Descriptor file;
    if (mWasFile) {
        file.reset(_openInFolder(folder(), mBase, O_RDONLY, &mIdentity));
        // A file of the user's that the user may not read is named all the same.
        if (!file.isOpen() && errno == EACCES)
            file.reset(_openInFolder(folder(), mBase, O_PATH, &mIdentity));
        if (!file.isOpen()) {
            noteOpenFailure(folder(), mBase, mIdentity, mName, errno);
            return false;
        }
    } else if (throughOwnLink && mOwnLink) {
        // The file a link of the user's own shows, decided on what is opened, reached
        // as a write through the link would reach it. That of another's link is not
        // taken, on the way nor at the end: its mode or access list could open the
        // user's new file to that user.
        const QByteArray shown = _followOwnLinks(mName);
        const _Descriptor shownFolder(shown.isEmpty() || shown == mName ? -1 : _openFolderOf(shown));
        if (shownFolder.isOpen())
            file.reset(_openInFolder(shownFolder.get(), _baseOf(shown), O_RDONLY));
    }
    struct stat st;
    if (!file.isOpen() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    *mode = int(st.st_mode & 0777);
    *attributes = _readAttributes(file.get());
    return true;
}

qint64 _copyOver(int in, int out, const QByteArray &outName)
{
    qint64 copied = 0;
    if (::lseek(in, 0, SEEK_SET) != 0 || ::lseek(out, 0, SEEK_SET) != 0)
        return -1;
    errno = 0;
    if (_copyContent(in, out, CopyOptions(), &copied) != CopyResult::Done) {
        if (errno == 0)
            errno = ENOSPC;
        return -1;
    }
    if (::ftruncate(out, off_t(copied)) != 0 || !_syncNewFile(out, outName))
        return -1;
    return copied;
}

namespace {

// The file made (or written) at base in folder, as it is right after the write,
// kept for lastWrittenFile; none where the name holds another file now.
void noteWritten(int folder, const QByteArray &base, const FileIdentity &made)
{
    const _Descriptor file(_openInFolder(folder, base, O_PATH, &made));
    if (!file.isOpen() || !fileIdentity(file.get(), &tWrittenFile))
        tWrittenFile = FileIdentity();
}

// The staged new content written into the target itself, the file decided on,
// opened once: see replaceFile. The staged file goes either way.
bool writeInPlace(const _Target &target, _BesideFile &staged, const struct timespec *modified)
{
    const QByteArray &name = target.name();
    _testStep("staged", name);
    // Someone who put another file in the staged file's place, or in the target's,
    // gets nothing written: not the other file's content into the target, nor the
    // new content into the other file.
    if (!staged.isAtItsName()) {
        noteChanged(name);
        staged.discard();
        return false;
    }
    // Read too, for the copy of its old content.
    _Descriptor file(_openInFolder(target.folder(), target.base(), O_RDWR, &target.identity()));
    struct stat st;
    if (!file.isOpen() || ::fstat(file.get(), &st) != 0) {
        noteOpenFailure(target.folder(), target.base(), target.identity(), name, errno);
        staged.discard();
        return false;
    }
    // The old content first, whole and on the disk.
    _BesideFile copy;
    if (!copy.createCopyOf(target.folder(), name, file.get())) {
        staged.discard();
        return false;
    }
    qint64 copied = 0;
    errno = 0;
    if (_copyContent(file.get(), copy.fd(), CopyOptions(), &copied) != CopyResult::Done
        || copied != qint64(st.st_size)) {
        _noteWriteFailure(name, errno != 0 ? errno : EIO);
        copy.discard();
        staged.discard();
        return false;
    }
    if (!copy.finish(true)) {
        staged.discard();
        return false;
    }
    // A kill from here on leaves the file to be put back from the copy at the next start.
    _journalOldContentWhole(copy.name(), copied, copy.identity().device, copy.identity().inode);
    _testStep("kept", name);
    bool done = _copyOver(staged.fd(), file.get(), name) >= 0;
    int error = errno;
    if (done) {
        // Only its owner may set a file's time: another's keeps the time of the write.
        if (modified) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
            (void)::futimens(file.get(), times);
        }
        // Some file systems report a failed write only at the close.
        done = ::close(file.release()) == 0;
        error = errno;
    }
    if (done) {
        noteWritten(target.folder(), target.base(), target.identity());
        copy.discard();
        _removeStaleTemporaries(target.folder(), name);
        staged.discard();
        return true;
    }
    _noteWriteFailure(name, error != 0 ? error : EIO);
    // The old content put back from the copy's own descriptor; the copy stays only
    // where it could not be.
    if (!file.isOpen())
        file.reset(_openInFolder(target.folder(), target.base(), O_WRONLY, &target.identity()));
    if (file.isOpen() && _copyOver(copy.fd(), file.get(), name) == copied)
        copy.discard();
    else
        copy.keep();
    staged.discard();
    return false;
}

} // namespace

bool _renameOver(const _Target &target, _BesideFile &staged, int mode, const FileAttributes *attributes,
                 const struct timespec *modified, bool replace)
{
    _testStep("staged", target.name());
    // Its mode and attributes only now: it was private while it was written.
    if (!staged.give(mode, attributes))
        return false;
    if (modified) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        (void)::futimens(staged.fd(), times);
    }
    const FileIdentity made = staged.identity();
    if (!staged.renameTo(target.folder(), target.base(), target.name(), replace))
        return false;
    noteWritten(target.folder(), target.base(), made);
    // What an earlier save left behind when it was killed goes.
    _removeStaleTemporaries(target.folder(), target.name());
    return true;
}

bool _commitOver(const _Target &target, _BesideFile &staged, int mode, const FileAttributes *attributes,
                 const struct timespec *modified)
{
    if (target.way() == ReplaceWay::InPlace)
        return writeInPlace(target, staged, modified);
    const bool done = _renameOver(target, staged, mode, attributes, modified, true);
    staged.discard();
    return done;
}

bool fileIdentity(const QByteArray &name, FileIdentity *identity)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    *identity = fileIdentity(st);
    return true;
}

FileIdentity fileIdentity(const struct stat &st)
{
    FileIdentity identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return identity;
}

bool fileIdentity(int fd, FileIdentity *identity)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    *identity = fileIdentity(st);
    return true;
}

namespace {

// The new content written into a staged file: the bytes, then the tail of tailFd
// from tailOffset to its end when given; sendToDisk begins its writeback while it
// is written. The failure is noted for the target.
bool fillBeside(int fd, const QByteArray &targetName, const QByteArray &bytes, bool sendToDisk, int tailFd = -1,
                qint64 tailOffset = 0)
{
    // Every write is checked, and so is the close: some file systems (and a full
    // disk or the file-size limit) report a failed write only there or at the sync.
    // A file to be synced goes to the disk while it is written, block by block.
    errno = 0;
    bool ok = sendToDisk ? writeAllToSync(fd, bytes.constData(), bytes.size())
                         : _writeAll(fd, bytes.constData(), size_t(bytes.size()));
    if (ok && tailFd >= 0) {
        // The tail to the end of its file, all of it: a file cut meanwhile fails.
        struct stat st;
        qint64 copied = 0;
        CopyOptions options;
        if (sendToDisk) {
            options.blockSize = kWritebackBlock;
            const qint64 head = bytes.size();
            qint64 sent = 0;
            options.step = [fd, head, &sent](qint64 bytesCopied) {
                startWriteback(fd, head + sent, head + bytesCopied);
                sent = bytesCopied;
                return true;
            };
        }
        ok = ::fstat(tailFd, &st) == 0 && S_ISREG(st.st_mode) && tailOffset >= 0 && tailOffset <= st.st_size
             && ::lseek(tailFd, off_t(tailOffset), SEEK_SET) == off_t(tailOffset)
             && _copyContent(tailFd, fd, options, &copied) == CopyResult::Done
             && copied == qint64(st.st_size) - tailOffset;
    }
    // A short write leaves errno as it was: the disk took no more.
    if (!ok)
        _noteWriteFailure(targetName, errno != 0 ? errno : ENOSPC);
    return ok;
}

// The file whose replacements on this thread keep its modification time
// (keepingFileTime), or empty.
thread_local QByteArray tKeptTimeOf;

// The modification time the new content of the file decided on takes, in times
// (as futimens takes it), or null where its time is not kept.
const struct timespec *keptTime(const _Target &target, struct timespec *times)
{
    if (tKeptTimeOf.isEmpty() || tKeptTimeOf != target.name() || !target.wasFile())
        return nullptr;
    times->tv_sec = time_t(target.identity().modifiedNs / 1000000000);
    times->tv_nsec = long(target.identity().modifiedNs % 1000000000);
    return times;
}

// Whether the file decided on is the one read (of identity read; any where read is
// null): another file there is told as such, for readName (the name it was read
// by), whatever the writer would make of it.
bool isTheFileRead(const _Target &target, const FileIdentity *read, const QByteArray &readName)
{
    if (!read || target.folder() < 0 || (target.wasFile() && target.identity() == *read))
        return true;
    clearWriteFailure();
    noteChanged(readName);
    return false;
}

// The new content that fill writes through the descriptor of a new file beside the
// file of that name, on the disk when asked (always where it is written in place),
// then in its place. With keep it takes what the old file had (with throughOwnLink,
// what the file a link of the user's own at the name shows has) and is refused or
// written in place as replaceFile says; without, it is private. With read, only
// while the name holds that file as it was read (else the failure is noted for
// readName, the name the file was read by).
bool writeOver(const QByteArray &targetName, bool keep, bool syncToDisk, bool throughOwnLink,
               const std::function<bool(int fd, bool sendToDisk)> &fill, const FileIdentity *read = nullptr,
               const QByteArray &readName = QByteArray())
{
    _Target target;
    const ReplaceWay way = target.decide(targetName, keep);
    if (!isTheFileRead(target, read, readName) || way == ReplaceWay::Refused)
        return false;
    int mode = 0600;
    FileAttributes attributes;
    if (keep && target.way() == ReplaceWay::Rename && !target.inherit(&mode, &attributes, throughOwnLink))
        return false;
    // Written in place, the file is synced all the same: it is not whole meanwhile.
    const bool sync = syncToDisk || target.way() == ReplaceWay::InPlace;
    _BesideFile staged;
    if (!staged.create(target.folder(), targetName))
        return false;
    if (!fill(staged.fd(), sync) || !staged.finish(sync)) {
        staged.discard();
        return false;
    }
    struct timespec modified;
    return _commitOver(target, staged, mode, keep ? &attributes : nullptr, keptTime(target, &modified));
}

// The file a replacement takes the place of: what a link of the user's own (or the
// superuser's) at the name shows, else the name itself; empty where such a link
// leads nowhere.
QString replacedTarget(const QString &path)
{
    const QByteArray name = _followOwnLinks(QFile::encodeName(path));
    return name.isEmpty() ? QString() : QFile::decodeName(name);
}

// The target of path (a link's), or empty with the failure noted.
QString replacedTargetNoted(const QString &path)
{
    clearWriteFailure();
    const QString target = replacedTarget(path);
    if (target.isEmpty())
        _noteWriteFailure(QFile::encodeName(path), WriteFailure::Other, errno != 0 ? errno : ENOENT);
    return target;
}

bool replaceWith(const QString &path, const QByteArray &bytes, bool syncToDisk, int tailFd, qint64 tailOffset,
                 bool keep = true, const FileIdentity *read = nullptr)
{
    const QString target = replacedTargetNoted(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    return writeOver(
        targetName, keep, syncToDisk, false,
        [&](int fd, bool sendToDisk) { return fillBeside(fd, targetName, bytes, sendToDisk, tailFd, tailOffset); },
        read, QFile::encodeName(path));
}

// The content write makes through the descriptor of a new file beside the file at
// path, synced, then in its place; with keep it takes what the old file had, else
// it is private.
bool writeOverWith(const QString &path, const std::function<bool(int fd)> &write, bool keep)
{
    const QString target = replacedTargetNoted(path);
    // What the writer met on the way it tells itself.
    return !target.isEmpty()
           && writeOver(QFile::encodeName(target), keep, true, false, [&](int fd, bool) { return write(fd); });
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    return replaceWith(path, bytes, syncToDisk, -1, 0);
}

bool replaceFile(const QString &path, const QByteArray &head, int tailFd, qint64 tailOffset)
{
    clearWriteFailure();
    return tailFd >= 0 && replaceWith(path, head, true, tailFd, tailOffset);
}

bool replaceFile(const QString &path, const std::function<bool(int fd)> &write)
{
    return writeOverWith(path, write, true);
}

bool replaceFile(const QString &path, const FileIdentity &read, const QByteArray &head, int tailFd, qint64 tailOffset)
{
    return replaceWith(path, head, true, tailFd, tailOffset, true, &read);
}

bool keepingFileTime(const QString &path, bool keepFileTime, const std::function<bool()> &change)
{
    if (!keepFileTime)
        return change();
    const QByteArray outer = tKeptTimeOf;
    tKeptTimeOf = QFile::encodeName(replacedTarget(path));
    const bool changed = change();
    tKeptTimeOf = outer;
    return changed;
}

bool replacePrivateFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    const _OwnStoreWrite ownStore;
    // An access list or another group of the old file would open the new one to
    // others: a private store keeps none of them.
    return replaceWith(path, bytes, syncToDisk, -1, 0, false);
}

bool replacePrivateFile(const QString &path, const std::function<bool(int fd)> &write)
{
    const _OwnStoreWrite ownStore;
    return writeOverWith(path, write, false);
}

bool replaceName(const QString &path, const QByteArray &bytes)
{
    clearWriteFailure();
    const QByteArray name = QFile::encodeName(path);
    return writeOver(name, true, true, true,
                     [&](int fd, bool sendToDisk) { return fillBeside(fd, name, bytes, sendToDisk); });
}

bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    clearWriteFailure();
    const QByteArray name = QFile::encodeName(path);
    _Target target;
    if (target.decide(name, false) == ReplaceWay::Refused)
        return false;
    _BesideFile staged;
    const bool written = staged.create(target.folder(), name) && fillBeside(staged.fd(), name, bytes, true)
                         && staged.finish(true) && _renameOver(target, staged, -1, nullptr, nullptr, false);
    staged.discard();
    return written;
}

StagedReplace &StagedReplace::operator=(StagedReplace &&other) noexcept
{
    if (this != &other) {
        discard();
        std::swap(mPath, other.mPath);
        std::swap(mTarget, other.mTarget);
        std::swap(mStaged, other.mStaged);
        std::swap(mFinished, other.mFinished);
        std::swap(mMode, other.mMode);
        std::swap(mAttributes, other.mAttributes);
    }
    return *this;
}

void StagedReplace::discard()
{
    mStaged.discard();
    mPath.clear();
    mTarget = _Target();
    mFinished = false;
}

bool StagedReplace::stage(const QString &path, const QByteArray &head, int tailFd, qint64 tailOffset,
                          const FileIdentity *read)
{
    discard();
    const QString target = replacedTargetNoted(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const ReplaceWay way = mTarget.decide(targetName);
    if (!isTheFileRead(mTarget, read, QFile::encodeName(path)) || way == ReplaceWay::Refused) {
        discard();
        return false;
    }
    // The file as it is before its new content is made from it. A link there is
    // another user's (the user's own was followed): no file of the user's is made
    // from what it shows.
    if (!mTarget.wasFile()) {
        struct stat st;
        if (::fstatat(mTarget.folder(), mTarget.base().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            noteChanged(targetName);
        else
            _noteWriteFailure(targetName, WriteFailure::Other, ENOENT);
        discard();
        return false;
    }
    mMode = 0600;
    mAttributes = FileAttributes();
    if ((mTarget.way() == ReplaceWay::Rename && !mTarget.inherit(&mMode, &mAttributes))
        || !mStaged.create(mTarget.folder(), targetName)
        || !fillBeside(mStaged.fd(), targetName, head, true, tailFd, tailOffset)) {
        discard();
        return false;
    }
    mPath = path;
    return true;
}

bool StagedReplace::finish()
{
    clearWriteFailure();
    if (!isStaged())
        return false;
    if (mFinished)
        return true;
    if (!mStaged.finish(true)) {
        discard();
        return false;
    }
    mFinished = true;
    return true;
}

bool StagedReplace::isReplacementOf(const QString &path) const
{
    FileIdentity now;
    return isStaged() && path == mPath && identityAt(mTarget.folder(), mTarget.base(), &now)
           && now == mTarget.identity();
}

bool StagedReplace::commit()
{
    clearWriteFailure();
    if (!isStaged() || !mFinished || !isReplacementOf(mPath)) {
        discard();
        return false;
    }
    struct timespec modified;
    const bool done = _commitOver(mTarget, mStaged, mMode, &mAttributes, keptTime(mTarget, &modified));
    discard();
    return done;
}

} // namespace FS

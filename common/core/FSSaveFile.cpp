// Replacing a file's content in one step. Every file the program writes in place
// goes through here; the resource tool compiles this file as well.
#include "FS.h"
#include "FSSaveJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

// Writes all of the buffer, going on after short writes and interruptions.
bool writeAll(int fd, const char *data, size_t size)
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
        if (!writeAll(fd, data + done, size_t(block)))
            return false;
        startWriteback(fd, done, done + block);
        done += block;
    }
    return true;
}

// The mode bits of Qt's permissions (the owner's bits stand for the user's).
mode_t unixMode(QFileDevice::Permissions permissions)
{
    static const struct
    {
        QFileDevice::Permission qt;
        mode_t bit;
    } bits[] = {{QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
                {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
                {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
                {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
                {QFileDevice::ExeOther, S_IXOTH}};
    mode_t mode = 0;
    for (const auto &b : bits)
        if (permissions & b.qt)
            mode |= b.bit;
    return mode;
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
        if (!writeAll(out, buffer.constData(), size_t(n)))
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

void _removeStaleTemporaries(const QByteArray &targetName)
{
    const int slash = targetName.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : targetName.left(slash);
    const QByteArray prefix = targetName.mid(slash + 1) + kTemporaryMark;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t before = ::time(nullptr) - kStaleTemporarySeconds;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0 ||
            !isRandomPart(entry->d_name + prefix.size()))
            continue;
        // Only a plain file of this user's that nobody has touched for a while: a save
        // of the same file in another window may be writing a fresh one.
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtime < before)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
    _journalSettled(targetName);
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

} // namespace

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

namespace {

// _createUniqueFile, each name given to journal (when given) before it is made, so
// that a kill right after leaves nothing the journal does not name.
int createUnique(const QByteArray &prefix, QByteArray *name, int mode,
                 const std::function<void(const QByteArray &)> &journal)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = prefix + randomPart();
        if (journal)
            journal(candidate);
        int fd;
        do
            fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        while (fd < 0 && errno == EINTR);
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

// A file made beside a target removed, and out of the journal.
void removeBeside(const QByteArray &name)
{
    ::unlink(name.constData());
    _journalGone(name);
}

} // namespace

int _createUniqueFile(const QByteArray &prefix, QByteArray *name, int mode)
{
    return createUnique(prefix, name, mode, nullptr);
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

FileAttributes _readAttributes(const QByteArray &name)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return FileAttributes();
    const char *path = name.constData();
    return readAttributesWith(
        st, [path](char *buffer, size_t size) { return ::listxattr(path, buffer, size); },
        [path](const char *key, char *buffer, size_t size) { return ::getxattr(path, key, buffer, size); });
}

FileAttributes _readAttributes(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return FileAttributes();
    return readAttributesWith(
        st, [fd](char *buffer, size_t size) { return ::flistxattr(fd, buffer, size); },
        [fd](const char *key, char *buffer, size_t size) { return ::fgetxattr(fd, key, buffer, size); });
}

int _createBeside(const QByteArray &targetName, int mode, QByteArray *tempName, const FileAttributes *attributes)
{
    // Private from the start, and given its mode before a byte is written: a photo
    // only its owner may read is never readable by others while it is written.
    const int fd = createUnique(targetName + kTemporaryMark, tempName, mode < 0 ? 0666 : 0600, _journalTemporary);
    if (fd < 0) {
        _noteWriteFailure(targetName, errno);
        return -1;
    }
    // The group where the user may give it (one of the user's groups; any for the
    // superuser): a refusal keeps the group the new file was made with.
    struct stat st;
    if (attributes && attributes->hasGroup && ::fstat(fd, &st) == 0 && st.st_gid != gid_t(attributes->group))
        (void)::fchown(fd, uid_t(-1), gid_t(attributes->group));
    // The extended attributes before the mode, the access list among them: the file
    // made private takes the old one's list whole, and the mode after it sets the
    // list's mask to what the old file's was (its group bits). A file system without
    // extended attributes, or one that refuses a name (another's namespace, a
    // label), leaves them out: the save goes on.
    bool accessListGiven = false;
    if (attributes)
        for (const auto &attribute : attributes->extended) {
            const bool given = ::fsetxattr(fd, attribute.first.constData(), attribute.second.constData(),
                                           size_t(attribute.second.size()), 0) == 0;
            if (given && attribute.first == kAccessListName)
                accessListGiven = true;
        }
    // Where the old file's access list was not given, its mode's group bits are that
    // list's mask, what its named users and groups could have at most: as the mode
    // of this file they would open it to its whole owning group. It goes without
    // them, narrower than the old file, never wider (the other bits are the list's
    // entry for others).
    mode_t newMode = mode_t(mode);
    if (attributes && attributes->hasAccessList && !accessListGiven)
        newMode &= ~mode_t(S_IRWXG);
    if (mode >= 0 && ::fchmod(fd, newMode) != 0) {
        _noteWriteFailure(targetName, errno);
        ::close(fd);
        removeBeside(*tempName);
        return -1;
    }
    return fd;
}

namespace {

// The first half of _writeBeside: the new file made and written, left open (its
// descriptor, -1 with nothing left behind on failure). sendToDisk begins its
// writeback while it is written.
int stageBeside(const QByteArray &targetName, const QByteArray &bytes, bool sendToDisk,
                QFileDevice::Permissions permissions, int tailFd, qint64 tailOffset, QByteArray *tempName,
                const FileAttributes *attributes = nullptr)
{
    // In place of an existing file the new one takes the old one's mode (and, when
    // given, the rest of what it had).
    const int fd = _createBeside(targetName, permissions ? int(unixMode(permissions)) : -1, tempName, attributes);
    if (fd < 0)
        return -1;
    // Every write is checked, and so is the close: some file systems (and a full
    // disk or the file-size limit) report a failed write only there or at the sync.
    // A file to be synced goes to the disk while it is written, block by block.
    bool ok = sendToDisk ? writeAllToSync(fd, bytes.constData(), bytes.size())
                         : writeAll(fd, bytes.constData(), size_t(bytes.size()));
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
    if (!ok) {
        // A short write leaves errno as it was: the disk took no more.
        _noteWriteFailure(targetName, errno != 0 ? errno : ENOSPC);
        ::close(fd);
        removeBeside(*tempName);
        return -1;
    }
    return fd;
}

// The second half: the file synced when asked and closed, both checked; on failure
// it is removed.
bool finishBeside(int fd, const QByteArray &tempName, bool syncToDisk)
{
    errno = 0;
    bool ok = !syncToDisk || _syncNewFile(fd, tempName);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        _noteWriteFailure(tempName.left(tempName.lastIndexOf(kTemporaryMark)), errno != 0 ? errno : EIO);
        removeBeside(tempName);
    }
    return ok;
}

// The file a replacement takes the place of: a link's target, or empty.
QString replacedTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

// The new file takes the target's name; then what an earlier save left behind when
// it was killed goes.
bool renameOver(const QByteArray &tempName, const QByteArray &targetName)
{
    _testStep("staged", targetName);
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        _noteWriteFailure(targetName, errno, true);
        removeBeside(tempName);
        return false;
    }
    _journalGone(tempName);
    _removeStaleTemporaries(targetName);
    return true;
}


// Whether a new file of the user's can be given the group (as _createBeside tries).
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

// A folder at the name is renamed over too: the rename then fails on it.
ReplaceWay _replaceWay(const QByteArray &name)
{
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReplaceWay::Rename;
    // The rename needs only the folder's permission: a file the user may not write
    // is not replaced behind its owner's back.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        _noteWriteFailure(name, error == EROFS ? WriteFailure::ReadOnlyVolume : WriteFailure::NotWritable, error,
                          long(st.st_uid));
        return ReplaceWay::Refused;
    }
    // A renamed new file would be the user's, of a group the user may give it, and
    // the file's other names would keep the old content.
    if (st.st_uid != ::geteuid() || st.st_nlink > 1 || !canGiveGroup(st.st_gid))
        return ReplaceWay::InPlace;
    return ReplaceWay::Rename;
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

int openNoFollow(const QByteArray &name, int flags)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The staged new content (a closed file beside the target, on the disk) written
// into the target itself: see replaceFile. The staged file goes either way.
bool writeInPlace(const QByteArray &stagedName, const QByteArray &targetName)
{
    _testStep("staged", targetName);
    int staged = openNoFollow(stagedName, O_RDONLY);
    int reader = openNoFollow(targetName, O_RDONLY);
    int writer = openNoFollow(targetName, O_WRONLY);
    int copy = -1;
    auto finish = [&](bool ok) {
        for (const int fd : {staged, reader, writer, copy})
            if (fd >= 0)
                ::close(fd);
        removeBeside(stagedName);
        return ok;
    };
    // The file must be read too, for the copy of its old content.
    if (staged < 0 || reader < 0 || writer < 0) {
        _noteWriteFailure(targetName, WriteFailure::Other, errno);
        return finish(false);
    }
    // Both are the regular file planned for, not one put in its place meanwhile.
    struct stat read;
    struct stat written;
    if (::fstat(reader, &read) != 0 || ::fstat(writer, &written) != 0 || !S_ISREG(written.st_mode)
        || read.st_dev != written.st_dev || read.st_ino != written.st_ino) {
        _noteWriteFailure(targetName, WriteFailure::Other, EBUSY);
        return finish(false);
    }
    // The old content first, whole and on the disk.
    QByteArray copyName;
    copy = createUnique(targetName + kOldContentMark, &copyName, 0600,
                        [&](const QByteArray &name) { _journalOldContent(targetName, name, -1); });
    if (copy < 0) {
        _noteWriteFailure(targetName, errno);
        return finish(false);
    }
    qint64 copied = 0;
    errno = 0;
    const bool kept = _copyContent(reader, copy, CopyOptions(), &copied) == CopyResult::Done
                      && copied == qint64(read.st_size) && _syncNewFile(copy, copyName);
    const int copyError = errno;
    const bool copyClosed = ::close(copy) == 0;
    copy = -1;
    if (!kept || !copyClosed) {
        _noteWriteFailure(targetName, copyError != 0 ? copyError : EIO);
        removeBeside(copyName);
        return finish(false);
    }
    // A kill from here on leaves the file to be put back from the copy at the next start.
    _journalOldContent(targetName, copyName, copied);
    _testStep("kept", targetName);
    bool done = _copyOver(staged, writer, targetName) >= 0;
    int error = errno;
    if (done) {
        // Some file systems report a failed write only at the close.
        done = ::close(writer) == 0;
        error = errno;
        writer = -1;
    }
    if (done) {
        removeBeside(copyName);
        _removeStaleTemporaries(targetName);
        return finish(true);
    }
    _noteWriteFailure(targetName, error != 0 ? error : EIO);
    // The old content put back; the copy stays only where it could not be.
    if (writer < 0)
        writer = openNoFollow(targetName, O_WRONLY);
    const int saved = openNoFollow(copyName, O_RDONLY);
    const bool restored = writer >= 0 && saved >= 0 && _copyOver(saved, writer, targetName) == copied;
    if (saved >= 0)
        ::close(saved);
    if (restored)
        removeBeside(copyName);
    return finish(false);
}

} // namespace

bool _commitOver(ReplaceWay way, const QByteArray &tempName, const QByteArray &targetName)
{
    return way == ReplaceWay::InPlace ? writeInPlace(tempName, targetName) : renameOver(tempName, targetName);
}

namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return identity;
}

} // namespace

bool fileIdentity(const QByteArray &name, FileIdentity *identity)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    *identity = identityOf(st);
    return true;
}

bool fileIdentity(int fd, FileIdentity *identity)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    *identity = identityOf(st);
    return true;
}

void _discardStaged(int &fd, QByteArray &temp)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temp.isEmpty())
        removeBeside(temp);
    temp.clear();
}

QByteArray _writeBeside(const QByteArray &targetName, const QByteArray &bytes, bool syncToDisk,
                        QFileDevice::Permissions permissions, int tailFd, qint64 tailOffset,
                        const FileAttributes *attributes)
{
    QByteArray tempName;
    const int fd =
        stageBeside(targetName, bytes, syncToDisk, permissions, tailFd, tailOffset, &tempName, attributes);
    if (fd < 0 || !finishBeside(fd, tempName, syncToDisk))
        return QByteArray();
    return tempName;
}

namespace {

// The new content written beside the file of that name with the permissions (none:
// those of any new file) and renamed over it; it takes what the file had besides
// its mode as well, unless asked to stay private.
bool writeOver(const QByteArray &targetName, const QByteArray &bytes, bool syncToDisk,
               QFileDevice::Permissions permissions, int tailFd = -1, qint64 tailOffset = 0, bool keep = true)
{
    // A private store of the user's own takes the name whoever had it: the new file
    // is the user's, as the store should be.
    const ReplaceWay way = keep ? _replaceWay(targetName) : ReplaceWay::Rename;
    if (way == ReplaceWay::Refused)
        return false;
    const FileAttributes attributes = keep ? _readAttributes(targetName) : FileAttributes();
    // Written in place, the file is synced all the same: it is not whole meanwhile.
    const QByteArray tempName = _writeBeside(targetName, bytes, syncToDisk || way == ReplaceWay::InPlace,
                                             permissions, tailFd, tailOffset, keep ? &attributes : nullptr);
    return !tempName.isEmpty() && _commitOver(way, tempName, targetName);
}

// The target of path (a link's), or empty with the failure noted.
QString replacedTargetNoted(const QString &path)
{
    clearWriteFailure();
    const QString target = replacedTarget(path);
    if (target.isEmpty())
        _noteWriteFailure(QFile::encodeName(path), WriteFailure::Other, ENOENT);
    return target;
}

bool replaceWith(const QString &path, const QByteArray &bytes, bool syncToDisk, int tailFd, qint64 tailOffset)
{
    const QString target = replacedTargetNoted(path);
    return !target.isEmpty()
           && writeOver(QFile::encodeName(target), bytes, syncToDisk, QFile::permissions(target), tailFd, tailOffset);
}

// The content write makes through the descriptor of a new file beside the file at
// path, synced, then in its place; with keep it takes what the old file had, else
// it is private.
bool writeOverWith(const QString &path, const std::function<bool(int fd)> &write, bool keep)
{
    const QString target = replacedTargetNoted(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const ReplaceWay way = keep ? _replaceWay(targetName) : ReplaceWay::Rename;
    if (way == ReplaceWay::Refused)
        return false;
    const FileAttributes attributes = keep ? _readAttributes(targetName) : FileAttributes();
    const QFileDevice::Permissions permissions =
        keep ? QFile::permissions(target) : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QByteArray tempName;
    const int fd =
        stageBeside(targetName, QByteArray(), false, permissions, -1, 0, &tempName, keep ? &attributes : nullptr);
    if (fd < 0)
        return false;
    // What the writer met on the way it tells itself.
    if (!write(fd)) {
        ::close(fd);
        removeBeside(tempName);
        return false;
    }
    return finishBeside(fd, tempName, true) && _commitOver(way, tempName, targetName);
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

bool replacePrivateFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    const _OwnStoreWrite ownStore;
    const QString target = replacedTargetNoted(path);
    // An access list or another group of the old file would open the new one to
    // others: a private store keeps none of them.
    return !target.isEmpty()
           && writeOver(QFile::encodeName(target), bytes, syncToDisk, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                        -1, 0, false);
}

bool replacePrivateFile(const QString &path, const std::function<bool(int fd)> &write)
{
    const _OwnStoreWrite ownStore;
    return writeOverWith(path, write, false);
}

bool replaceName(const QString &path, const QByteArray &bytes)
{
    clearWriteFailure();
    return writeOver(QFile::encodeName(path), bytes, true, QFile::permissions(path));
}

StagedReplace &StagedReplace::operator=(StagedReplace &&other) noexcept
{
    if (this != &other) {
        discard();
        std::swap(mPath, other.mPath);
        std::swap(mTarget, other.mTarget);
        std::swap(mTemp, other.mTemp);
        std::swap(mFd, other.mFd);
        mIdentity = other.mIdentity;
        mInPlace = other.mInPlace;
    }
    return *this;
}

void StagedReplace::discard()
{
    _discardStaged(mFd, mTemp);
    mPath.clear();
    mTarget.clear();
}

bool StagedReplace::stage(const QString &path, const QByteArray &head, int tailFd, qint64 tailOffset)
{
    discard();
    const QString target = replacedTargetNoted(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    // The file as it is before its new content is made from it.
    if (!fileIdentity(targetName, &mIdentity)) {
        _noteWriteFailure(targetName, WriteFailure::Other, errno);
        return false;
    }
    const ReplaceWay way = _replaceWay(targetName);
    if (way == ReplaceWay::Refused)
        return false;
    mInPlace = way == ReplaceWay::InPlace;
    const FileAttributes attributes = _readAttributes(targetName);
    QByteArray tempName;
    const int fd =
        stageBeside(targetName, head, true, QFile::permissions(target), tailFd, tailOffset, &tempName, &attributes);
    if (fd < 0)
        return false;
    mPath = path;
    mTarget = targetName;
    mTemp = tempName;
    mFd = fd;
    return true;
}

bool StagedReplace::finish()
{
    clearWriteFailure();
    if (!isStaged())
        return false;
    if (mFd < 0)
        return true;
    const int fd = mFd;
    mFd = -1;
    if (finishBeside(fd, mTemp, true))
        return true;
    mTemp.clear();
    discard();
    return false;
}

bool StagedReplace::isReplacementOf(const QString &path) const
{
    FileIdentity now;
    return isStaged() && path == mPath && fileIdentity(mTarget, &now) && now == mIdentity;
}

bool StagedReplace::commit()
{
    clearWriteFailure();
    if (!isStaged() || mFd >= 0 || !isReplacementOf(mPath)) {
        discard();
        return false;
    }
    const bool done = _commitOver(mInPlace ? ReplaceWay::InPlace : ReplaceWay::Rename, mTemp, mTarget);
    mTemp.clear();
    discard();
    return done;
}

} // namespace FS

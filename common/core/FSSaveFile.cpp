// Replacing a file's content in one step. Every file the program writes in place
// goes through here; the resource tool compiles this file as well.
#include "FS.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FS {

namespace {

// Between the target's name and the random letters of the new file written beside it.
const char kTemporaryMark[] = ".lvtmp-";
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

// A name of six letters or digits, as _createUniqueFile makes them.
bool isRandomPart(const char *text)
{
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
    return text[6] == 0;
}

} // namespace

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
}

int _createUniqueFile(const QByteArray &prefix, QByteArray *name, int mode)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        int fd;
        do
            fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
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
    const int fd = _createUniqueFile(targetName + kTemporaryMark, tempName, mode < 0 ? 0666 : 0600);
    if (fd < 0)
        return -1;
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
        ::close(fd);
        ::unlink(tempName->constData());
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
        ::close(fd);
        ::unlink(tempName->constData());
        return -1;
    }
    return fd;
}

// The second half: the file synced when asked and closed, both checked; on failure
// it is removed.
bool finishBeside(int fd, const QByteArray &tempName, bool syncToDisk)
{
    bool ok = !syncToDisk || _syncNewFile(fd, tempName);
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(tempName.constData());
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
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    _removeStaleTemporaries(targetName);
    return true;
}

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
        ::unlink(temp.constData());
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
    const FileAttributes attributes = keep ? _readAttributes(targetName) : FileAttributes();
    const QByteArray tempName =
        _writeBeside(targetName, bytes, syncToDisk, permissions, tailFd, tailOffset, keep ? &attributes : nullptr);
    return !tempName.isEmpty() && renameOver(tempName, targetName);
}

bool replaceWith(const QString &path, const QByteArray &bytes, bool syncToDisk, int tailFd, qint64 tailOffset)
{
    const QString target = replacedTarget(path);
    return !target.isEmpty()
           && writeOver(QFile::encodeName(target), bytes, syncToDisk, QFile::permissions(target), tailFd, tailOffset);
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    return replaceWith(path, bytes, syncToDisk, -1, 0);
}

bool replaceFile(const QString &path, const QByteArray &head, int tailFd, qint64 tailOffset)
{
    return tailFd >= 0 && replaceWith(path, head, true, tailFd, tailOffset);
}

bool replaceFile(const QString &path, const std::function<bool(int fd)> &write)
{
    const QString target = replacedTarget(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const FileAttributes attributes = _readAttributes(targetName);
    QByteArray tempName;
    const int fd =
        stageBeside(targetName, QByteArray(), false, QFile::permissions(target), -1, 0, &tempName, &attributes);
    if (fd < 0)
        return false;
    if (!write(fd)) {
        ::close(fd);
        ::unlink(tempName.constData());
        return false;
    }
    return finishBeside(fd, tempName, true) && renameOver(tempName, targetName);
}

bool replacePrivateFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    const QString target = replacedTarget(path);
    // An access list or another group of the old file would open the new one to
    // others: a private store keeps none of them.
    return !target.isEmpty()
           && writeOver(QFile::encodeName(target), bytes, syncToDisk, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                        -1, 0, false);
}

bool replaceName(const QString &path, const QByteArray &bytes)
{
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
    const QString target = replacedTarget(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    // The file as it is before its new content is made from it.
    if (!fileIdentity(targetName, &mIdentity))
        return false;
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
    if (!isStaged() || mFd >= 0 || !isReplacementOf(mPath)) {
        discard();
        return false;
    }
    const bool done = renameOver(mTemp, mTarget);
    mTemp.clear();
    discard();
    return done;
}

} // namespace FS

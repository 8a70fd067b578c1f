// File operations on the user's behalf: make, rename, move to the Trash, delete,
// numbered copies, temporary names and file times.
#include "FS.h"

#include "CoResource.h"
#include "CoSys.h"
#include "FSPathInfo.h"
#include "FSTrash.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRegExp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

QMutex gHookMutex;
std::function<int(const Prompt &)> gPromptHandler;
std::function<void(const QString &)> gSoundHandler;
std::atomic<LastingQuestion> gLastingQuestion{nullptr};

const QString DeleteSound = QStringLiteral(":/res/sounds/delete.wav");

int prompt(Prompt::Kind kind, const QString &text, int buttons, bool lasting = false)
{
    Prompt question{kind, text, buttons};
    question.lasting = lasting;
    return ask(question);
}

void playDeleteSound()
{
    std::function<void(const QString &)> handler;
    {
        QMutexLocker lock(&gHookMutex);
        handler = gSoundHandler;
    }
    if (handler)
        handler(DeleteSound);
    else
        CoSys::playSound(CoResource::path(DeleteSound));
}

// Why an item the user chose was not deleted where its name now holds another.
QString notChosenText()
{
    return QObject::tr("error/delete") + QStringLiteral(" : ") + QObject::tr("error/notchosen");
}

// Removes base from the folder open as folder and, where it is a folder, all it
// holds, each entry through the descriptor of its own folder: a folder that someone
// puts a link in the place of meanwhile is never followed into. With chosen, only
// while base is that item (ESTALE where it holds another).
bool removeTree(int folder, const QByteArray &base, const FileIdentity *chosen = nullptr)
{
    struct stat st;
    if (::fstatat(folder, base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    FileIdentity found;
    found.device = quint64(st.st_dev);
    found.inode = quint64(st.st_ino);
    if (chosen && !found.sameFile(*chosen)) {
        errno = ESTALE;
        return false;
    }
    // A name goes by name: what another user may put there between this look and
    // the unlink is at worst a name of theirs, never what it shows.
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder, base.constData(), 0) == 0;
    _testStep("removing", base);
    const int inner = _openInFolder(folder, base, O_RDONLY | O_DIRECTORY, &found);
    DIR *dir = inner >= 0 ? ::fdopendir(inner) : nullptr;
    if (!dir) {
        if (inner >= 0)
            ::close(inner);
        return false;
    }
    bool removed = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            removed = removeTree(::dirfd(dir), name) && removed;
    }
    const int error = errno;
    ::closedir(dir);
    if (!removed) {
        errno = error;
        return false;
    }
    return ::unlinkat(folder, base.constData(), AT_REMOVEDIR) == 0;
}

bool hasSeparator(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

bool isKnown(const FileIdentity &identity)
{
    return identity.device != 0 || identity.inode != 0;
}

enum class DeleteOutcome { Deleted, Missing, Skipped, Abort };

// One item to the Trash, or, where its volume has none and the user agrees, deleted
// for good. Its folder is opened once and the item looked at there: it must be the
// item chosen (where known), and that look binds the move and the removal.
// reportMissing: an item that is not there is told as "error/nofile" (Missing),
// otherwise as any failure.
DeleteOutcome deleteOne(const ChosenItem &chosen, bool withAbort, bool reportMissing)
{
    const QByteArray name = QFile::encodeName(QDir::cleanPath(chosen.path));
    const QByteArray base = _baseOf(name);
    const _Descriptor folder(_openFolderOf(name));
    const int opening = errno;
    struct stat st;
    QString message;
    FileIdentity item;
    if (!folder.isOpen()) {
        // The walk to it refuses another user's link: told as a write is told.
        clearWriteFailure();
        _noteWriteFailure(name, opening);
        const WriteFailure failure = lastWriteFailure();
        clearWriteFailure();
        if (reportMissing && (opening == ENOENT || opening == ENOTDIR)) {
            showErrorBox(QObject::tr("error/nofile"));
            return DeleteOutcome::Missing;
        }
        message = QObject::tr("error/delete") + QStringLiteral(" : ")
                  + (failure.reason == WriteFailure::OthersLink ? writeFailureReason(failure)
                                                                : QString::fromLocal8Bit(::strerror(opening)));
    } else if (::fstatat(folder.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (reportMissing && (errno == ENOENT || errno == ENOTDIR)) {
            showErrorBox(QObject::tr("error/nofile"));
            return DeleteOutcome::Missing;
        }
        message = QObject::tr("error/delete") + QStringLiteral(" : ") + QString::fromLocal8Bit(::strerror(errno));
    } else {
        item.device = quint64(st.st_dev);
        item.inode = quint64(st.st_ino);
        if (isKnown(chosen.identity) && !item.sameFile(chosen.identity))
            message = notChosenText();
    }
    if (message.isEmpty()) {
        const _TrashResult result = _moveToTrash(folder.get(), name, item, &message);
        if (result == _TrashResult::Done)
            return DeleteOutcome::Deleted;
        if (result == _TrashResult::NoTrash) {
            const int buttons = QMessageBox::Yes | QMessageBox::No | (withAbort ? QMessageBox::Abort : 0);
            const int answer =
                prompt(Prompt::Question, QObject::tr("error/notrash").arg(chosen.path), buttons, true);
            if (answer == QMessageBox::Abort)
                return DeleteOutcome::Abort;
            if (answer != QMessageBox::Yes)
                return DeleteOutcome::Skipped;
            if (removeTree(folder.get(), base, &item))
                return DeleteOutcome::Deleted;
            message = errno == ESTALE ? QObject::tr("error/notchosen") : QString::fromLocal8Bit(::strerror(errno));
        }
        message = QObject::tr("error/delete") + QStringLiteral(" : ") + message;
    }
    const bool goOn = showErrorBox(message, withAbort);
    return goOn ? DeleteOutcome::Skipped : DeleteOutcome::Abort;
}

} // namespace

QString numberedCopyName(const QString &fileName, int index)
{
    const QFileInfo info(fileName);
    const QString base = info.baseName();
    const QString suffix = info.completeSuffix();
    QRegExp numbered(QStringLiteral("^(.*)\\s\\(([0-9]+)\\)$"), Qt::CaseSensitive, QRegExp::RegExp);
    QString stem = base;
    qint64 first = 1;
    if (numbered.exactMatch(base)) {
        bool ok = false;
        const qint64 n = numbered.cap(2).toLongLong(&ok);
        if (ok && n < (qint64(1) << 53)) {
            stem = numbered.cap(1);
            first = n + 1;
        }
    }
    QString name = QStringLiteral("%1 (%2)").arg(stem).arg(first + index);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

QString duplicate(const QString &path)
{
    // Copied inside the kernel with the permissions and modification time, and on
    // the disk before it takes its name, which it takes only while it is free: a
    // name taken meanwhile is passed over, and a crash never leaves a cut-off copy.
    StagedCopy copy;
    if (copy.stage(path, QFileInfo(path).absolutePath(), CopyOptions()) != CopyResult::Done
        || copy.finish(true) != CopyResult::Done)
        return QString();
    return copy.commitNumbered();
}

bool atomicRename(const QString &from, const QString &to)
{
    clearWriteFailure();
    // A rename needs only the folder's permission, and the file it leaves is the
    // mover's: it must not take another's file, nor cut a file off its other names.
    _Target target;
    if (target.decide(QFile::encodeName(QDir::toNativeSeparators(to))) != ReplaceWay::Rename)
        return false;
    const QByteArray source = QFile::encodeName(QDir::toNativeSeparators(from));
    const _Descriptor sourceFolder(_openFolderOf(source));
    if (sourceFolder.isOpen()
        && _renameAt(sourceFolder.get(), _baseOf(source), target.folder(), target.base(), true) == 0)
        return true;
    _noteWriteFailure(target.name(), errno, true);
    return false;
}

QString makeTempFilename(const QString &folder, const QString &prefix)
{
    // Created exclusively beside the target, so that nobody else can take the name
    // and the final rename stays on one file system.
    QByteArray name;
    const int fd = _createUniqueFile(QFile::encodeName(QDir(folder).filePath(prefix)), &name);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(name);
}

namespace {

int openNoInterrupt(const QByteArray &path, int flags)
{
    int fd;
    do
        fd = ::open(path.constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const _Descriptor sourceFolder(_openFolderOf(source));
    const _Descriptor targetFolder(_openFolderOf(target));
    return sourceFolder.isOpen() && targetFolder.isOpen()
           && _renameAt(sourceFolder.get(), _baseOf(source), targetFolder.get(), _baseOf(target), false) == 0;
}

bool removeFile(const QString &path, const FileIdentity &identity)
{
    const QByteArray name = QFile::encodeName(path);
    const _Descriptor folder(_openFolderOf(name));
    if (!folder.isOpen())
        return false;
    const QByteArray base = _baseOf(name);
    _testStep("removing", name);
    struct stat st;
    if (base.isEmpty() || ::fstatat(folder.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const FileIdentity now = fileIdentity(st);
    if (S_ISDIR(st.st_mode) || !(identity.size >= 0 ? now.sameContent(identity) : now.sameFile(identity))) {
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(folder.get(), base.constData(), 0) == 0;
}

bool mayRemove(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat item;
    struct stat dir;
    if (::lstat(name.constData(), &item) != 0 || ::stat(folder.constData(), &dir) != 0
        || ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // A sticky folder lets a user take out only the user's own items, or any from a
    // folder of the user's (the superuser any).
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || item.st_uid == me || dir.st_uid == me;
}

namespace {

// The user's name of a user id, or the number where it has none.
QString userName(long uid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace

QString writeFailureReason(const WriteFailure &failure)
{
    const bool another = failure.owner >= 0 && uid_t(failure.owner) != ::geteuid();
    switch (failure.reason) {
    case WriteFailure::None:
        return QString();
    case WriteFailure::NotWritable:
        return another ? QObject::tr("error/notyours").arg(userName(failure.owner)) : QObject::tr("error/readonlyfile");
    case WriteFailure::OwnersOnly:
        return QObject::tr("error/ownersonly").arg(userName(failure.owner));
    case WriteFailure::FolderNotWritable:
        return QObject::tr("error/foldernotwritable");
    case WriteFailure::NoFolder:
        return QObject::tr("error/nofolder");
    case WriteFailure::NameTaken:
        return QObject::tr("error/nametaken");
    case WriteFailure::ReadOnlyVolume:
        return QObject::tr("error/readonlyvolume");
    case WriteFailure::NoSpace:
        return QObject::tr("error/nospace");
    case WriteFailure::Changed:
        return QObject::tr("error/changedmeanwhile");
    case WriteFailure::OthersLink:
        return QObject::tr("error/otherslink").arg(userName(failure.owner));
    case WriteFailure::Other:
        break;
    }
    return QString::fromLocal8Bit(::strerror(failure.systemError));
}

namespace {

// The file's name and why, in the message of the key, or in that of plainKey where
// no reason is known.
QString failureText(const WriteFailure &failure, const char *key, const char *plainKey)
{
    const QString name = displayText(QFileInfo(failure.path).fileName());
    if (failure.reason == WriteFailure::None)
        return QObject::tr(plainKey).arg(name);
    return QObject::tr(key).arg(name, writeFailureReason(failure));
}

} // namespace

QString writeFailureText(const WriteFailure &failure)
{
    return failureText(failure, "error/notsaved", "error/notsavedplain");
}

QString replaceFailureText(const WriteFailure &failure)
{
    return failureText(failure, "error/notreplaced", "error/notreplacedplain");
}

StagedCopy &StagedCopy::operator=(StagedCopy &&other) noexcept
{
    if (this != &other) {
        discard();
        std::swap(mSource, other.mSource);
        std::swap(mFolder, other.mFolder);
        std::swap(mCopy, other.mCopy);
        std::swap(mBase, other.mBase);
        std::swap(mFinished, other.mFinished);
        mIdentity = other.mIdentity;
        mMode = other.mMode;
        std::swap(mAttributes, other.mAttributes);
        mModified = other.mModified;
    }
    return *this;
}

void StagedCopy::discard()
{
    mCopy.discard();
    mFolder.reset();
    mSource.clear();
    mBase.clear();
    mFinished = false;
    mIdentity = FileIdentity();
}

namespace {

// The bytes of the resource entry from written into out, block by block as
// _copyContent copies them (step asked before each); copied follows them.
CopyResult copyResource(const QString &from, int out, const CopyOptions &options, qint64 *copied)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return CopyResult::OpenSource;
    QByteArray buffer;
    for (;;) {
        if (options.step && !options.step(*copied))
            return CopyResult::Canceled;
        buffer = in.read(qBound<qint64>(4096, options.blockSize, qint64(128) << 10));
        if (buffer.isEmpty())
            return in.atEnd() ? CopyResult::Done : CopyResult::ReadSource;
        if (!_writeAll(out, buffer.constData(), size_t(buffer.size())))
            return CopyResult::WriteTarget;
        *copied += buffer.size();
    }
}

} // namespace

CopyResult StagedCopy::stage(const QString &from, const QString &folder, const CopyOptions &options, qint64 *bytes)
{
    discard();
    clearWriteFailure();
    qint64 copied = 0;
    if (bytes)
        *bytes = 0;
    const bool resource = from.startsWith(QLatin1Char(':'));
    // Without waiting: a FIFO put in the file's place must not block the caller.
    const _Descriptor in(resource ? -1 : openNoInterrupt(QFile::encodeName(from), O_RDONLY | O_NOCTTY | O_NONBLOCK));
    if (!resource && !in.isOpen())
        return CopyResult::OpenSource;
    struct stat st;
    FileIdentity source;
    if (resource) {
        if (!QFileInfo(from).isFile())
            return CopyResult::OpenSource;
        st.st_mode = S_IFREG | 0444;
        st.st_mtim = {0, UTIME_NOW};
    } else if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || !fileIdentity(in.get(), &source)) {
        return CopyResult::OpenSource;
    } else {
        // Read once from start to end: the kernel may read further ahead.
        ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // Named after the source, as every file written beside a target is (so the
    // clean-up of killed saves knows it), private while it is written; the source's
    // mode, group and access list come when it takes its name.
    const QByteArray base = QFile::encodeName(folder + QLatin1Char('/') + QFileInfo(from).fileName());
    // A copy into a store of the program's own takes nothing but the mode: no group,
    // no access list, no attributes; only where the source had a list are its group
    // bits (the list's mask) left out, as for a copy that could not take the list.
    FileAttributes attributes = resource ? FileAttributes() : _readAttributes(in.get());
    if (options.ownStore) {
        const bool hadList = attributes.hasAccessList;
        attributes = FileAttributes();
        attributes.hasAccessList = hadList;
    }
    mFolder.reset(_openFolderOf(base));
    if (!mFolder.isOpen()) {
        _noteWriteFailure(base, errno);
        return CopyResult::CreateTarget;
    }
    if (!mCopy.create(mFolder.get(), base)) {
        mFolder.reset();
        return CopyResult::CreateTarget;
    }
    const CopyResult result = resource ? copyResource(from, mCopy.fd(), options, &copied)
                                       : _copyContent(in.get(), mCopy.fd(), options, &copied);
    if (bytes)
        *bytes = copied;
    if (result != CopyResult::Done) {
        discard();
        return result;
    }
    mSource = from;
    mIdentity = source;
    mBase = base;
    // Set-user-id, set-group-id and sticky bits never pass to a copy: a copy made by
    // the superuser of a program with them would run as the superuser.
    mMode = options.mode >= 0 ? options.mode & 0777 : int(st.st_mode & 0777);
    mAttributes = attributes;
    mModified = st.st_mtim;
    return CopyResult::Done;
}

CopyResult StagedCopy::finish(bool syncToDisk)
{
    if (!isStaged())
        return CopyResult::WriteTarget;
    if (mFinished)
        return CopyResult::Done;
    if (!mCopy.finish(syncToDisk)) {
        discard();
        return CopyResult::WriteTarget;
    }
    mFinished = true;
    return CopyResult::Done;
}

CopyResult StagedCopy::commit(const QString &to, bool replace)
{
    clearWriteFailure();
    if (!isStaged() || !mFinished)
        return CopyResult::RenameTarget;
    // Another's file, or one a rename would take from its group or its other names,
    // is replaced as a save replaces it.
    _Target target;
    if (target.decide(QFile::encodeName(to), replace) == ReplaceWay::Refused)
        return CopyResult::RenameTarget;
    // The source's modification time only now: until it takes its name the copy
    // looks as fresh as it is, so that the clean-up of killed saves leaves it alone.
    if (target.way() == ReplaceWay::InPlace) {
        const bool written = _commitOver(target, mCopy, mMode, &mAttributes, &mModified);
        _removeStaleTemporaries(mFolder.get(), mBase);
        discard();
        return written ? CopyResult::Done : CopyResult::WriteTarget;
    }
    if (!_renameOver(target, mCopy, mMode, &mAttributes, &mModified, replace)) {
        // Someone else took its name: it is gone.
        if (!mCopy.isOpen()) {
            discard();
            return CopyResult::RenameTarget;
        }
        if (!replace && itemExists(to))
            return CopyResult::TargetExists;
        return CopyResult::RenameTarget;
    }
    _removeStaleTemporaries(mFolder.get(), mBase);
    discard();
    return CopyResult::Done;
}

QString StagedCopy::commitNumbered()
{
    const QFileInfo info(mSource);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    for (int i = 0; i < 100 && isStaged(); ++i) {
        const QString candidate = folder + QLatin1Char('/') + numberedCopyName(name, i);
        if (itemExists(candidate))
            continue;
        const CopyResult result = commit(candidate, false);
        if (result == CopyResult::Done)
            return candidate;
        if (result != CopyResult::TargetExists)
            break;
    }
    discard();
    return QString();
}

bool StagedCopy::isCopyOf(const QString &from) const
{
    FileIdentity now;
    return isStaged() && from == mSource && fileIdentity(QFile::encodeName(from), &now)
           && now.sameContent(mIdentity);
}

CopyResult copyFile(const QString &from, const QString &to, const CopyOptions &options, qint64 *bytes,
                    FileIdentity *source)
{
    if (bytes)
        *bytes = 0;
    if (source)
        *source = FileIdentity();
    // A file that will not be replaced, or a folder that cannot be reached, is not
    // copied for nothing first; the failure is told of the target.
    clearWriteFailure();
    {
        _Target target;
        if (target.decide(QFile::encodeName(to), options.replace) == ReplaceWay::Refused)
            return target.folder() >= 0 ? CopyResult::RenameTarget : CopyResult::CreateTarget;
    }
    StagedCopy copy;
    CopyResult result = copy.stage(from, QFileInfo(to).absolutePath(), options, bytes);
    if (source)
        *source = copy.sourceIdentity();
    if (result == CopyResult::Done)
        result = copy.finish(options.syncToDisk);
    if (result == CopyResult::Done)
        result = copy.commit(to, options.replace);
    return result;
}

bool copyToNewFile(const QString &from, const QString &to, bool ownStore)
{
    CopyOptions options;
    options.ownStore = ownStore;
    return copyFile(from, to, options) == CopyResult::Done;
}

bool getFileTime(const QString &path, qint64 &created, qint64 &modified)
{
    created = 0;
    modified = 0;
    struct statx st;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_MTIME, &st) != 0)
        return false;
    if (st.stx_mask & STATX_BTIME)
        created = st.stx_btime.tv_sec;
    if (st.stx_mask & STATX_MTIME)
        modified = st.stx_mtime.tv_sec;
    return true;
}

bool setFileTime(const QString &path, qint64 created, qint64 modified)
{
    Q_UNUSED(created) // Linux keeps no settable creation time
    if (modified == 0)
        return true;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(modified);
    times[1].tv_nsec = 0;
    // A link of the user's own stands for the file it shows, which a save through it
    // wrote; another's link takes the time itself, so that it cannot point the time
    // at a file of the user's. The file's folder is reached as a write reaches it.
    QByteArray name = QFile::encodeName(path);
    const QByteArray shown = _followOwnLinks(name);
    if (!shown.isEmpty())
        name = shown;
    const _Descriptor folder(_openFolderOf(name));
    return folder.isOpen() && ::utimensat(folder.get(), _baseOf(name).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool keepToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return st.st_uid == ::geteuid() && ::chmod(name.constData(), st.st_mode & 07700) == 0;
}

bool makePrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(folder);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        // Made with its parents, each private from the start and 0700 whatever the
        // umask; an existing parent is left as it is.
        const QString parent = QFileInfo(folder).path();
        if (parent != folder && !itemExists(parent) && !makePrivateFolder(parent))
            return false;
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::stat(name.constData(), &st) != 0)
            return false;
        if (S_ISDIR(st.st_mode) && (st.st_mode & 0777) != 0700 && st.st_uid == ::geteuid())
            return ::chmod(name.constData(), 0700) == 0;
    }
    if (!S_ISDIR(st.st_mode))
        return false;
    // Also where the name is a link to the folder (a store the user moved to another
    // disk): the folder it leads to is kept to its owner.
    return (st.st_mode & 077) == 0 || (st.st_uid == ::geteuid() && ::chmod(name.constData(), st.st_mode & 07700) == 0);
}

bool makePrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, 0600) == 0;
        return ::close(fd) == 0 && ok;
    }
    return errno == EEXIST && keepToOwner(path);
}

QByteArray readWholeFile(const QString &path, qint64 maxBytes, bool *ok)
{
    *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return QByteArray();
    QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError && bytes.size() == file.size();
    if (!*ok)
        bytes.clear();
    else
        _testStep("read", QFile::encodeName(path));
    return bytes;
}

int openRegularFile(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const int fd = openNoInterrupt(QFile::encodeName(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readOpenFile(int fd, qint64 maxBytes, bool *ok, FileIdentity *identity, const QByteArray &name)
{
    *ok = false;
    struct stat st;
    QByteArray bytes;
    QFile file;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes
        || ::lseek(fd, 0, SEEK_SET) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return bytes;
    bytes = file.read(qint64(st.st_size) + 1);
    *ok = file.error() == QFileDevice::NoError && bytes.size() == st.st_size
          && (!identity || fileIdentity(fd, identity));
    if (!*ok)
        bytes.clear();
    else if (!name.isEmpty())
        _testStep("read", name);
    return bytes;
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes, bool *ok)
{
    *ok = false;
    if (path.isEmpty())
        return QByteArray();
    if (path.startsWith(QLatin1Char(':')))
        return readWholeFile(path, maxBytes, ok);
    const _Descriptor file(openRegularFile(path));
    return readOpenFile(file.get(), maxBytes, ok, nullptr, QFile::encodeName(path));
}

bool makeDir(const PathInfo &location, const QString &name, PathId &newId)
{
    if (location.isEmpty() || hasSeparator(name))
        return false;
    if (!QDir(location.path()).mkdir(name)) {
        showErrorBox(QObject::tr("error/mkdir"));
        return false;
    }
    newId = PathId(name);
    return true;
}

bool renameItem(const PathInfo &location, const QString &newName, PathId &newId)
{
    if (location.isEmpty() || hasSeparator(newName) || location.count() == 1) {
        showErrorBox(QObject::tr("error/rename"));
        return false;
    }
    const QString source = location.path();
    const QString target = location.parent().path() + QLatin1Char('/') + newName;
    // QFile::rename refuses an existing target (renameat2 without replacing).
    if (!QFile(source).rename(target)) {
        showErrorBox(QObject::tr("error/rename"));
        return false;
    }
    newId = PathId(newName);
    return true;
}

ChosenItem chosenItem(const QString &path)
{
    ChosenItem chosen{path, FileIdentity()};
    // Reached as the delete reaches it; where the way is refused, the delete is too.
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    const _Descriptor folder(path.isEmpty() ? -1 : _openFolderOf(name));
    struct stat st;
    if (folder.isOpen() && ::fstatat(folder.get(), _baseOf(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        chosen.identity.device = quint64(st.st_dev);
        chosen.identity.inode = quint64(st.st_ino);
    }
    return chosen;
}

bool deleteItem(const PathInfo &location)
{
    return deleteItem(location, FileIdentity());
}

bool deleteItem(const PathInfo &location, const FileIdentity &chosen)
{
    if (location.isEmpty())
        return false;
    if (deleteOne(ChosenItem{location.path(), chosen}, false, true) != DeleteOutcome::Deleted)
        return false;
    playDeleteSound();
    return true;
}

QList<QString> deleteFiles(QList<QString> paths)
{
    QList<ChosenItem> items;
    items.reserve(paths.size());
    for (const QString &path : qAsConst(paths))
        items.append(ChosenItem{path, FileIdentity()});
    return deleteChosenItems(items);
}

QList<QString> deleteChosenItems(const QList<ChosenItem> &items)
{
    QList<QString> done;
    if (items.isEmpty())
        return done;
    if (items.size() == 1) {
        if (deleteItem(PathInfo::fromPath(items.first().path), items.first().identity))
            done.append(items.first().path);
        return done;
    }
    for (const ChosenItem &item : items) {
        const DeleteOutcome outcome = deleteOne(item, true, false);
        if (outcome == DeleteOutcome::Deleted)
            done.append(item.path);
        else if (outcome == DeleteOutcome::Abort)
            break;
    }
    if (!done.isEmpty())
        playDeleteSound();
    return done;
}

int ask(const Prompt &question)
{
    std::function<int(const Prompt &)> handler;
    {
        QMutexLocker lock(&gHookMutex);
        handler = gPromptHandler;
    }
    if (handler)
        return handler(question);
    const bool error = question.kind == Prompt::Error;
    const QString title = error ? QObject::tr("error/title") : QCoreApplication::applicationName();
    // Over the window in front, whose style sheet carries the theme; a box without
    // a parent would keep the plain style.
    QWidget *parent = QApplication::activeWindow();
    const LastingQuestion lasting = question.lasting ? gLastingQuestion.load() : nullptr;
    if (lasting)
        return lasting(parent, title, question.text, question.buttons);
    QMessageBox box(error ? QMessageBox::Warning : QMessageBox::Question, title, question.text,
                    QMessageBox::StandardButtons(question.buttons), parent);
    if (question.lasting) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else if (question.defaultButton != 0) {
        box.setDefaultButton(QMessageBox::StandardButton(question.defaultButton));
    }
    return box.exec();
}

bool showErrorBox(const QString &message, bool withAbort)
{
    const int buttons = QMessageBox::Ok | (withAbort ? QMessageBox::Abort : 0);
    return prompt(Prompt::Error, message, buttons) != QMessageBox::Abort;
}

void setLastingQuestion(LastingQuestion question)
{
    gLastingQuestion.store(question);
}

void setPromptHandlerForTesting(std::function<int(const Prompt &)> handler)
{
    QMutexLocker lock(&gHookMutex);
    gPromptHandler = std::move(handler);
}

void setSoundHandlerForTesting(std::function<void(const QString &)> handler)
{
    QMutexLocker lock(&gHookMutex);
    gSoundHandler = std::move(handler);
}

} // namespace FS

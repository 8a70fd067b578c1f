// The desktop's Trash: the home trash in the user's data home and the trash folders
// at the top of other volumes, each with files/ and info/, a ".trashinfo" in info/
// for every item in files/, as the desktop's trash views list and restore them.
#include "FSTrash.h"

#include "FS.h"
#include "FSMountTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

// A trash whose files/ and info/ are open: topdir is the top of its volume, to
// which the items' paths are told relative (empty for the home trash).
struct OpenTrash
{
    _Descriptor files;
    _Descriptor info;
    QByteArray topdir;
};

enum class TrashFound { Found, None, Failed };

// The most numbered names tried for an item whose name the trash holds already.
constexpr int kMostTrashNames = 100000;
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr int kInfoSuffixSize = int(sizeof kInfoSuffix) - 1;

// A folder of the user's own of that name in folder, made (0700) where it is
// missing and opened without following a link; -1 with errno set where it cannot be
// made, is no folder or is another user's.
int ownTrashFolderIn(int folder, const QByteArray &base)
{
    const bool made = ::mkdirat(folder, base.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        return -1;
    _Descriptor opened(_openInFolder(folder, base, O_RDONLY | O_DIRECTORY));
    struct stat st;
    if (!opened.isOpen() || ::fstat(opened.get(), &st) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        errno = EPERM;
        return -1;
    }
    // 0700 whatever the umask took from it.
    if (made && (st.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) != 0)
        return -1;
    return opened.release();
}

// files/ and info/ of the trash open as trash.
bool openTrashParts(int trash, OpenTrash *open)
{
    open->files.reset(ownTrashFolderIn(trash, "files"));
    open->info.reset(ownTrashFolderIn(trash, "info"));
    return open->files.isOpen() && open->info.isOpen();
}

// The user's data home, as the desktop's folders rules name it.
QByteArray dataHome()
{
    const QByteArray set = qgetenv("XDG_DATA_HOME");
    if (set.startsWith('/'))
        return set;
    return QFile::encodeName(QDir::homePath()) + "/.local/share";
}

// The device of the home trash: the trash folder's, or where it is not made yet,
// that of the nearest folder above it that is there.
bool homeTrashDevice(const QByteArray &trash, quint64 *device)
{
    for (QByteArray path = trash; !path.isEmpty();) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0) {
            *device = quint64(st.st_dev);
            return true;
        }
        if (errno != ENOENT || path == "/")
            return false;
        const int slash = path.lastIndexOf('/');
        path = slash > 0 ? path.left(slash) : slash == 0 ? QByteArray("/") : QByteArray();
    }
    return false;
}

TrashFound openHomeTrash(const QByteArray &trash, OpenTrash *open)
{
    // Made with its missing folders, each 0700.
    if (!makePrivateFolder(QFile::decodeName(trash)))
        return TrashFound::Failed;
    const _Descriptor folder(_openFolderOf(trash + '/'));
    struct stat st;
    if (!folder.isOpen() || ::fstat(folder.get(), &st) != 0)
        return TrashFound::Failed;
    if (st.st_uid != ::geteuid()) {
        errno = EPERM;
        return TrashFound::Failed;
    }
    return openTrashParts(folder.get(), open) ? TrashFound::Found : TrashFound::Failed;
}

// Mounts of the system's own, whose items have no Trash: file systems that the
// kernel keeps in memory or makes up, and the system's folders (a volume below the
// volume folders never is one).
bool isSystemMount(const MountEntry &entry)
{
    static const char *const kTypes[] = {"tmpfs",   "ramfs",     "devtmpfs",  "proc",       "sysfs",       "devpts",
                                         "cgroup",  "cgroup2",   "securityfs", "debugfs",   "tracefs",     "pstore",
                                         "bpf",     "mqueue",    "hugetlbfs", "configfs",   "fusectl",     "efivarfs",
                                         "autofs",  "binfmt_misc", "rpc_pipefs", "nfsd"};
    for (const char *type : kTypes)
        if (entry.fsType == QLatin1String(type))
            return true;
    QString volume, rest;
    if (splitVolumePath(entry.mountPoint, volume, rest) && rest.isEmpty())
        return false;
    static const char *const kFolders[] = {"/boot", "/dev", "/etc", "/proc", "/run", "/sys", "/tmp", "/usr", "/var"};
    const QString &point = entry.mountPoint;
    if (point == QLatin1String("/"))
        return true;
    for (const char *folder : kFolders)
        if (point == QLatin1String(folder) || point.startsWith(QLatin1String(folder) + QLatin1Char('/')))
            return true;
    return false;
}

// The trash at the top of the volume of the item on device, in the folder whose
// place the kernel knows as place: "$topdir/.Trash/$uid" where ".Trash" is a folder
// with the sticky bit (no link), else "$topdir/.Trash-$uid".
TrashFound openVolumeTrash(const QByteArray &place, quint64 device, OpenTrash *open)
{
    MountEntry entry;
    if (place.isEmpty() || !MountTable::entryFor(MountTable::current(), QFile::decodeName(place), entry)
        || isSystemMount(entry))
        return TrashFound::None;
    const QByteArray topdir = QFile::encodeName(entry.mountPoint);
    const _Descriptor top(_openFolderOf(topdir + '/'));
    struct stat st;
    if (!top.isOpen() || ::fstat(top.get(), &st) != 0 || quint64(st.st_dev) != device)
        return TrashFound::None;
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    _Descriptor trash;
    if (::fstatat(top.get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        FileIdentity shared;
        shared.device = quint64(st.st_dev);
        shared.inode = quint64(st.st_ino);
        const _Descriptor common(_openInFolder(top.get(), ".Trash", O_RDONLY | O_DIRECTORY, &shared));
        if (common.isOpen()) {
            trash.reset(ownTrashFolderIn(common.get(), uid));
            if (trash.isOpen() && !openTrashParts(trash.get(), open))
                trash.reset();
        }
    }
    if (!trash.isOpen()) {
        trash.reset(ownTrashFolderIn(top.get(), ".Trash-" + uid));
        if (!trash.isOpen() || !openTrashParts(trash.get(), open))
            return TrashFound::None;
    }
    open->topdir = topdir;
    return TrashFound::Found;
}

// Where the kernel has the open folder now, whatever links led to it; empty where
// it cannot say.
QByteArray placeOfFolder(int folder)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    QByteArray place(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(link, place.data(), size_t(place.size()));
    if (n <= 0 || n >= place.size() || place.at(0) != '/')
        return QByteArray();
    place.resize(int(n));
    return place;
}

// The item's path as its ".trashinfo" tells it: absolute, or relative to the top of
// the volume of a volume's trash.
QByteArray trashedPath(const QByteArray &place, const QByteArray &base, const QByteArray &topdir)
{
    const QByteArray path = (place.endsWith('/') ? place : place + '/') + base;
    if (topdir.isEmpty())
        return path;
    const QByteArray top = topdir.endsWith('/') ? topdir : topdir + '/';
    return path.startsWith(top) ? path.mid(top.size()) : path;
}

QByteArray trashInfoText(const QByteArray &path)
{
    // The precise clock: time() may read a coarse one that lags it across a second.
    struct timespec clock = {0, 0};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    const time_t now = clock.tv_sec;
    struct tm local;
    char date[32] = {0};
    if (::localtime_r(&now, &local))
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray("[Trash Info]\nPath=") + path.toPercentEncoding("/") + "\nDeletionDate=" + QByteArray(date)
           + '\n';
}

// The name under which the item goes into the trash at the attempt (the item's own
// name first, then numbered names), cut to leave room for the suffix of its
// ".trashinfo" and for a number; a name is cut between UTF-8 sequences.
QByteArray trashNameOf(const QByteArray &base, int attempt)
{
    const int most = NAME_MAX - kInfoSuffixSize - (attempt < 0 ? 0 : 12);
    QByteArray name = base;
    if (name.size() > most) {
        const int dot = name.lastIndexOf('.');
        const QByteArray suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QByteArray();
        int keep = most - suffix.size();
        while (keep > 0 && (uchar(name.at(keep)) & 0xC0) == 0x80)
            --keep;
        name = name.left(keep) + suffix;
    }
    return attempt < 0 ? name : QFile::encodeName(numberedCopyName(QFile::decodeName(name), attempt));
}

} // namespace

_TrashResult _moveToTrash(int folder, const QByteArray &name, const FileIdentity &identity, QString *message)
{
    const QByteArray base = _baseOf(name);
    const QByteArray trash = dataHome() + "/Trash";
    quint64 homeDevice = 0;
    QByteArray place = placeOfFolder(folder);
    OpenTrash open;
    TrashFound found = TrashFound::None;
    if (homeTrashDevice(trash, &homeDevice) && homeDevice == identity.device)
        found = openHomeTrash(trash, &open);
    else
        found = openVolumeTrash(place, identity.device, &open);
    if (found == TrashFound::None)
        return _TrashResult::NoTrash;
    if (found == TrashFound::Failed) {
        *message = QString::fromLocal8Bit(::strerror(errno));
        return _TrashResult::Failed;
    }
    if (place.isEmpty())
        place = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    const QByteArray text = trashInfoText(trashedPath(place, base, open.topdir));
    for (int attempt = -1; attempt < kMostTrashNames; ++attempt) {
        const QByteArray trashName = trashNameOf(base, attempt);
        const QByteArray infoName = trashName + kInfoSuffix;
        // Its description first, so that no item lies in the trash without one.
        _Descriptor info(_openInFolder(open.info.get(), infoName, O_WRONLY | O_CREAT | O_EXCL, nullptr, 0600));
        if (!info.isOpen() && errno == EEXIST)
            continue;
        bool written = info.isOpen() && _writeAll(info.get(), text.constData(), size_t(text.size()));
        int error = errno;
        if (info.isOpen() && ::close(info.release()) != 0 && written) {
            written = false;
            error = errno;
        }
        if (!written) {
            ::unlinkat(open.info.get(), infoName.constData(), 0);
            *message = QString::fromLocal8Bit(::strerror(error));
            return _TrashResult::Failed;
        }
        _testStep("trashing", name);
        if (_renameAt(folder, base, open.files.get(), trashName, false) != 0) {
            error = errno;
            ::unlinkat(open.info.get(), infoName.constData(), 0);
            if (error == EEXIST)
                continue;
            *message = _isAt(folder, base, identity) ? QString::fromLocal8Bit(::strerror(error))
                                                     : QObject::tr("error/notchosen");
            return _TrashResult::Failed;
        }
        // A rename goes by name: where another item took the name since it was
        // looked at, that one moved, and it goes back.
        if (!_isAt(open.files.get(), trashName, identity)) {
            if (_renameAt(open.files.get(), trashName, folder, base, false) == 0)
                ::unlinkat(open.info.get(), infoName.constData(), 0);
            *message = QObject::tr("error/notchosen");
            return _TrashResult::Failed;
        }
        // Its folder was moved meanwhile: the description tells where it was taken
        // from, not what took that folder's name since.
        const QByteArray moved = placeOfFolder(folder);
        if (!moved.isEmpty() && moved != place) {
            const _Descriptor again(_openInFolder(open.info.get(), infoName, O_WRONLY | O_TRUNC));
            const QByteArray corrected = trashInfoText(trashedPath(moved, base, open.topdir));
            if (again.isOpen())
                _writeAll(again.get(), corrected.constData(), size_t(corrected.size()));
        }
        return _TrashResult::Done;
    }
    *message = QString::fromLocal8Bit(::strerror(EEXIST));
    return _TrashResult::Failed;
}

} // namespace FS

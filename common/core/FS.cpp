/*
 * Answers questions about paths and volumes on Linux: where the volume part of a path ends,
 * whether the volume is removable, case-sensitive or hidden, and what name the user sees. Much of
 * it rests on splitVolumePath(), for which a volume is a direct child of one of the volume
 * folders; paths elsewhere take the removable and case flags of the root. Volume attributes come
 * from the mount table and sysfs and stay cached until onMountChanged() drops them. Where both
 * locks are held, the cache's is taken before the folders'.
 */
#include "FS.h"

#include "FSEjector.h"
#include "FSMountTable.h"
#include "FSPathInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QSysInfo>

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

// File systems that compare names without regard to case.
bool isCaseInsensitiveType(const QString &type)
{
    // A type that is not listed, such as ext4 or btrfs, counts as case-sensitive.
    static const QStringList types{"vfat", "msdos", "exfat", "ntfs", "ntfs3", "cifs", "smb3", "hfsplus", "iso9660"};
    return types.contains(type);
}

QString userName()
{
    // The user database decides; the environment variable serves only when the user id has no
    // entry there.
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QFile::decodeName(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

struct VolumeCache
{
    QMutex mutex;
    QHash<QString, VolumeAttributes> volumes;
    // The two flags below mean nothing until this is set by readRootFlags().
    bool rootRead = false;
    bool rootRemovable = false;
    bool rootCaseSensitive = false;
};

// The volume folders have their own lock: the cache's lock is held while volume
// attributes are read, and reading them asks for the folders.
struct VolumeFolders
{
    QMutex mutex;
    bool set = false;
    QList<VolumeFolder> folders;
};

VolumeFolders &folderState()
{
    static VolumeFolders f;
    return f;
}

VolumeCache &cache()
{
    static VolumeCache c;
    return c;
}

// Returns a copy, so callers walk the list without holding the lock. Each path ends in "/", which
// splitVolumePath() needs to find where the volume name starts.
QList<VolumeFolder> volumeFolders()
{
    VolumeFolders &f = folderState();
    QMutexLocker lock(&f.mutex);
    if (!f.set) {
        const QString user = userName();
        // An empty name would yield "/media//", and one with a slash would point to a different
        // level. The flag marks folders whose mounted volumes count as removable without asking
        // the device; under /mnt the device decides.
        if (!user.isEmpty() && !user.contains(QLatin1Char('/'))) {
            f.folders.append({QStringLiteral("/media/%1/").arg(user), true});
            f.folders.append({QStringLiteral("/run/media/%1/").arg(user), true});
        }
        f.folders.append({QStringLiteral("/mnt/"), false});
        f.set = true;
    }
    return f.folders;
}

// Caller holds the cache mutex.
void readRootFlags(VolumeCache &c)
{
    if (c.rootRead)
        return;
    bool hidden = false;
    _readVolumeAttributes(QStringLiteral("/"), &c.rootRemovable, &c.rootCaseSensitive, &hidden);
    c.rootRead = true;
}

QString cacheKey(const VolumeCache &c, const QString &volume)
{
    // Keys follow the root's case rule, since the mount points' names live there: on a
    // case-insensitive root "/mnt/USB" and "/mnt/usb" share one entry.
    return c.rootCaseSensitive ? volume : volume.toLower();
}

// Reads "1" from a sysfs attribute file.
bool sysfsFlag(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(8).trimmed() == "1";
}

// A block device is removable when it or the disk holding the partition says so.
bool isRemovableDevice(const QString &majorMinor)
{
    // Expects a device number such as "8:1"; a slash would lead out of that folder of sysfs.
    if (majorMinor.isEmpty() || majorMinor.contains(QLatin1Char('/')))
        return false;
    const QString dir = QStringLiteral("/sys/dev/block/") + majorMinor;
    // The entry is a link to the device's own folder. For a partition the parent of that folder is
    // the whole disk, which is where the flag is found.
    return sysfsFlag(dir + QStringLiteral("/removable")) || sysfsFlag(dir + QStringLiteral("/../removable"));
}

// The label of a block device from the udev links, or empty.
QString labelOfDevice(const QString &source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return QString();
    // Both sides are resolved before comparing, because the mount source can itself be a link, as
    // those under /dev/mapper are.
    const QString device = resolvePath(source);
    QDir labels(QStringLiteral("/dev/disk/by-label"));
    const QFileInfoList links = labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        if (resolvePath(link.absoluteFilePath()) == device) {
            // udev escapes blanks and slashes in link names as \x20 and \x2f.
            QString name = link.fileName();
            QString out;
            for (int i = 0; i < name.size(); ++i) {
                // All four characters of an escape must fit in the name. "My\x20Disk" becomes "My
                // Disk"; a sequence without valid hex digits is copied as it stands.
                if (name.at(i) == QLatin1Char('\\') && i + 3 < name.size() && name.at(i + 1) == QLatin1Char('x')) {
                    bool ok = false;
                    const int code = name.mid(i + 2, 2).toInt(&ok, 16);
                    if (ok) {
                        out.append(QChar(code));
                        // Skips three characters here and the fourth through the loop's own
                        // increment.
                        i += 3;
                        continue;
                    }
                }
                out.append(name.at(i));
            }
            return out;
        }
    }
    return QString();
}

QString rootDisplayName()
{
    // Worked out on first use and kept for the program's life: the label of the root device, else
    // the host name, else "/".
    static const QString name = [] {
        MountEntry entry;
        if (MountTable::entryFor(MountTable::current(), QStringLiteral("/"), entry)) {
            const QString label = labelOfDevice(entry.source);
            if (!label.isEmpty())
                return label.normalized(QString::NormalizationForm_C);
        }
        const QString host = QSysInfo::machineHostName();
        return host.isEmpty() ? QStringLiteral("/") : host;
    }();
    return name;
}

} // namespace

// Compares text only, without resolving links, and writes to volume and rest only when it answers
// true. "/mnt/usb/a/b" gives "/mnt/usb" and "a/b"; "/mnt/usb" and "/mnt/usb/" both leave rest
// empty; "/mnt/" names no volume.
bool splitVolumePath(const QString &path, QString &volume, QString &rest)
{
    for (const VolumeFolder &folder : volumeFolders()) {
        if (!path.startsWith(folder.path) || path.size() == folder.path.size())
            continue;
        const int slash = path.indexOf(QLatin1Char('/'), folder.path.size());
        if (slash == folder.path.size())
            continue; // an empty name names no volume
        if (slash < 0) {
            volume = path;
            rest.clear();
        } else {
            volume = path.left(slash);
            rest = path.mid(slash + 1);
        }
        return true;
    }
    return false;
}

VolumeAttributes lookupVolumeAttributes(const QString &volume)
{
    VolumeCache &c = cache();
    // Held during the read as well, so two threads asking for the same new volume read it once.
    QMutexLocker lock(&c.mutex);
    readRootFlags(c);
    const QString key = cacheKey(c, volume);
    auto it = c.volumes.constFind(key);
    if (it != c.volumes.constEnd())
        return it.value();
    VolumeAttributes attributes;
    _readVolumeAttributes(volume, &attributes.removable, &attributes.caseSensitive, &attributes.hidden);
    c.volumes.insert(key, attributes);
    return attributes;
}

bool isRemovable(const QString &path)
{
    QString volume, rest;
    // Within a volume folder only the volume itself can be removable: "/mnt/usb" may be,
    // "/mnt/usb/a" is not.
    if (splitVolumePath(path, volume, rest))
        return rest.isEmpty() && lookupVolumeAttributes(volume).removable;
    VolumeCache &c = cache();
    QMutexLocker lock(&c.mutex);
    readRootFlags(c);
    return c.rootRemovable;
}

bool isCaseSensitive(const QString &path)
{
    // Links are followed first, so a link in the home folder that leads to a volume gets the case
    // rule of that volume's file system.
    const QString real = resolvePath(path);
    QString volume, rest;
    if (splitVolumePath(real, volume, rest))
        return lookupVolumeAttributes(volume).caseSensitive;
    VolumeCache &c = cache();
    QMutexLocker lock(&c.mutex);
    readRootFlags(c);
    return c.rootCaseSensitive;
}

QString resolvePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    char buffer[PATH_MAX];
    const QByteArray encoded = QFile::encodeName(path);
    // Fails for a path that does not exist or cannot be reached. The input then comes back
    // unchanged, so callers cannot take the result as proof that it exists.
    if (!::realpath(encoded.constData(), buffer))
        return path;
    return QFile::decodeName(buffer);
}

void onMountChanged(const PathInfo &location)
{
    if (location.count() != 1)
        return;
    QString volume, rest;
    if (!splitVolumePath(location.path(), volume, rest) || !rest.isEmpty())
        return;
    VolumeCache &c = cache();
    QMutexLocker lock(&c.mutex);
    // The next lookup reads the mount table again. If the root flags are still unread, the map is
    // empty too, because a lookup reads them before it inserts anything; the form of the key then
    // makes no difference.
    c.volumes.remove(cacheKey(c, volume));
}

bool isHiddenPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return true;
    QString volume, rest;
    if (splitVolumePath(path, volume, rest)) {
        if (lookupVolumeAttributes(volume).hidden)
            return true;
        return _isHiddenPath(volume);
    }
    // Only the first level is judged: "/home/user/.cache" is tested as "/home", so the dot name
    // further down does not count.
    const int slash = path.indexOf(QLatin1Char('/'), 1);
    return _isHiddenPath(slash < 0 ? path : path.left(slash));
}

namespace {
QStringList &bundleFoldersForTesting()
{
    static QStringList folders;
    return folders;
}
} // namespace

void setBundleFoldersForTesting(const QStringList &folders)
{
    bundleFoldersForTesting() = folders;
}

namespace {

bool inBundleForTesting(const QString &path)
{
    // The added slash keeps "/a/b" from matching "/a/bc".
    for (const QString &folder : bundleFoldersForTesting()) {
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The walk from path up to the root; the answer of the first folder found in
// folderAnswers ends it, and the answer of the path's own folder is kept there.
bool bundleWalk(const QString &path, QHash<QString, bool> *folderAnswers)
{
    if (inBundleForTesting(path))
        return true;
    // Linux has no packages (folders shown as one file), so no path lies in one;
    // the walk is kept so that the rule stays the same wherever packages exist.
    QFileInfo info(path);
    if (!info.exists() || info.isRoot())
        return false;
    if (info.isBundle())
        return true;
    const QString folder = info.absolutePath();
    // Only the path's own folder is looked up, so many files of one folder cost a single walk.
    if (folderAnswers) {
        const auto known = folderAnswers->constFind(folder);
        if (known != folderAnswers->constEnd())
            return known.value();
    }
    // A folder lies in a package for testing only when the path does, which was
    // asked above.
    info = QFileInfo(folder);
    bool answer = false;
    for (;;) {
        if (!info.exists() || info.isRoot())
            break;
        if (info.isBundle()) {
            answer = true;
            break;
        }
        // For a folder, absolutePath() is its parent, so the walk goes "/a/b", "/a", "/" and stops
        // at the root.
        info = QFileInfo(info.absolutePath());
    }
    if (folderAnswers)
        folderAnswers->insert(folder, answer);
    return answer;
}

} // namespace

bool isBundlePath(const QString &path)
{
    return bundleWalk(path, nullptr);
}

// Answers already in the map are not checked again, so a map kept for long can hold outdated ones.
bool isBundlePath(const QString &path, QHash<QString, bool> &folderAnswers)
{
    return bundleWalk(path, &folderAnswers);
}

bool _isHiddenPath(const QString &path)
{
    // Dot names are hidden; so is every name listed in the folder's ".hidden" file,
    // as desktop file managers agree.
    QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/") || clean.isEmpty())
        return false;
    // cleanPath() has removed any trailing slash, so what follows the last one is a real name.
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    if (name.startsWith(QLatin1Char('.')))
        return true;
    QFile list((slash <= 0 ? QStringLiteral("") : clean.left(slash)) + QStringLiteral("/.hidden"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFile::encodeName(name);
    // At most 64 KiB are read, which bounds the cost of a huge list; names beyond that are not
    // seen. Lines are compared whole and as bytes, so a trailing blank makes a different name.
    for (const QByteArray &line : list.read(64 * 1024).split('\n')) {
        if (line == wanted)
            return true;
    }
    return false;
}

// Called with the cache's mutex held, so it must not use lookupVolumeAttributes(), isRemovable()
// or isCaseSensitive(), which would wait for that mutex forever. All three results stay false when
// no mount entry covers the path.
void _readVolumeAttributes(const QString &path, bool *removable, bool *caseSensitive, bool *hidden)
{
    *removable = false;
    *caseSensitive = false;
    *hidden = false;
    MountEntry entry;
    if (!MountTable::entryFor(MountTable::current(), path, entry))
        return;
    *caseSensitive = !isCaseInsensitiveType(entry.fsType);
    // An automounter's trigger is not a volume to browse.
    *hidden = entry.fsType == QLatin1String("autofs");
    QString volume, rest;
    // Only a mount point can be removable. A plain folder "/mnt/data" lies on the file system
    // above it and takes that one's case rule, but not its removable flag.
    if (entry.mountPoint == path && splitVolumePath(path, volume, rest) && rest.isEmpty()) {
        for (const VolumeFolder &folder : volumeFolders()) {
            if (folder.removable && path.startsWith(folder.path))
                *removable = true;
        }
    }
    // Reached for the root and for volumes whose folder did not settle the question; these are
    // decided by sysfs.
    if (entry.mountPoint == path && !*removable)
        *removable = isRemovableDevice(entry.device);
}

QString displayNameOfPath(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("<unknown>");
    QString clean = path;
    // The size test keeps "/" itself from being cut down to nothing.
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    if (clean == QLatin1String("/"))
        return rootDisplayName();
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    // A bare "a.jpg" has no slash and is reported as unknown, while "/b/a.jpg" gives "a.jpg".
    if (slash < 0)
        return QStringLiteral("<unknown>");
    const QString name = clean.mid(slash + 1);
    if (name.isEmpty())
        return QStringLiteral("<unknown>");
    // A name stored as "e" plus a combining accent comes out with the single accented character.
    return displayText(name).normalized(QString::NormalizationForm_C);
}

QString getUserDownloadFolder()
{
    const QString dir = QDir::fromNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (dir.isEmpty())
        return QString();
    return resolvePath(dir);
}

void unmountAndEjectDevice(const QString &path)
{
    QString volume, rest;
    // Only a volume itself can be ejected; a path inside one, or outside the volume folders, does
    // nothing.
    if (!splitVolumePath(path, volume, rest) || !rest.isEmpty())
        return;
    Ejector::instance()->eject(volume);
}

bool itemExists(const QString &path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an item.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList mountedVolumes()
{
    QStringList volumes;
    for (const MountEntry &entry : MountTable::current()) {
        QString volume, rest;
        // Mounts deeper inside a volume, such as "/mnt/usb/sub", are left out, and a mount point
        // that appears twice in the table is listed once.
        if (splitVolumePath(entry.mountPoint, volume, rest) && rest.isEmpty() && !volumes.contains(volume))
            volumes.append(volume);
    }
    return volumes;
}

void setVolumeFoldersForTesting(const QList<VolumeFolder> &folders)
{
    {
        // This lock is released before the cache's is taken. Holding both here would reverse the
        // order lookupVolumeAttributes() uses, and two threads could block each other.
        VolumeFolders &f = folderState();
        QMutexLocker lock(&f.mutex);
        f.folders = folders;
        f.set = true;
    }
    VolumeCache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.volumes.clear();
}

void setMountInfoForTesting(const QByteArray &mountInfo)
{
    // The table is replaced before the cache is cleared; the other way round, a lookup in between
    // could store attributes from the old table.
    MountTable::setOverride(mountInfo);
    VolumeCache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.volumes.clear();
    // The root's flags come from the same table, so they have to be read again too.
    c.rootRead = false;
}

} // namespace FS

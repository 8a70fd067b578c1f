#include "FSPathId.h"

#include "CoStringUtil.h"
#include "FS.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

// Whether the entry exists and what it is: for a listed entry, what the directory
// read already told, without the access and volume checks of the other attributes.
PathIdAttr kindOf(const QFileInfo &info)
{
    PathIdAttr attr;
    attr.exists = info.exists();
    // Linux has no packages: a folder is a folder (isBundle is false here).
    if (info.isDir() && info.isBundle()) {
        attr.type = 2;
        attr.readOnly = true;
        return attr;
    }
    attr.type = info.isDir() ? 1 : info.isFile() ? 2 : 0;
    if (info.isSymLink())
        attr.type |= 4;
    return attr;
}

} // namespace

PathIdAttr PathIdAttr::of(const QFileInfo &info)
{
    PathIdAttr attr = kindOf(info);
    if (info.isDir() && info.isBundle())
        return attr;
    attr.removable = isRemovable(info.absoluteFilePath());
    const bool writable = info.isWritable();
    attr.canCreate = writable;
    attr.canRename = writable;
    attr.canDelete = writable;
    attr.readOnly = !writable;
    return attr;
}

QString PathId::join(const QString &left, const QString &right)
{
    if (left.endsWith(QLatin1Char('/')) || right.startsWith(QLatin1Char('/')))
        return left + right;
    return left + QLatin1Char('/') + right;
}

PathId PathId::operator+(const QString &other) const
{
    return PathId(join(mData, other));
}

PathId &PathId::append(const QString &other)
{
    mData = join(mData, other);
    return *this;
}

bool PathId::operator==(const PathId &other) const
{
    const bool cs = isCaseSensitive();
    if (cs != other.isCaseSensitive())
        return false;
    return cs ? mData == other.mData : mData.toLower() == other.mData.toLower();
}

bool PathId::isCaseSensitive() const
{
    return FS::isCaseSensitive(mData);
}

PathId PathId::canonicalizedId() const
{
    return PathId(resolvePath(mData));
}

QByteArray PathId::toByteArray() const
{
    if (mData.isNull())
        return QByteArray();
    return mData.toUtf8();
}

PathId PathId::fromByteArray(const QByteArray &bytes)
{
    if (bytes.isNull())
        return PathId();
    const int zero = bytes.indexOf('\0');
    return PathId(QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)));
}

namespace {

// Icons come from the theme's image files: each one is read once, and every item
// of its kind shares the pixmap (a folder of thousands of subfolders asks
// thousands of times). knownFolder spares the look at the disk.
QPixmap iconOfItem(const QString &path, bool knownFolder)
{
    static QHash<QString, QPixmap> cache;
    static const QMimeDatabase mimes;
    QString key;
    QString genericName;
    bool folder = knownFolder;
    QString volume, rest;
    if (splitVolumePath(QDir::cleanPath(path), volume, rest) && rest.isEmpty()) {
        key = isRemovable(volume) ? QStringLiteral("drive-removable-media") : QStringLiteral("drive-harddisk");
        folder = true;
    } else {
        QMimeType type;
        if (knownFolder) {
            type = mimes.mimeTypeForName(QStringLiteral("inode/directory"));
        } else {
            const QFileInfo info(path);
            folder = info.isDir();
            if (info.exists())
                type = mimes.mimeTypeForFile(info);
        }
        key = type.iconName();
        genericName = type.genericIconName();
    }
    const QString cacheKey = key.isEmpty() ? (folder ? QStringLiteral(":folder") : QStringLiteral(":file"))
                                           : key + QLatin1Char('|') + genericName;
    auto found = cache.constFind(cacheKey);
    if (found != cache.constEnd())
        return found.value();
    QIcon icon;
    if (!key.isEmpty())
        icon = genericName.isEmpty() ? QIcon::fromTheme(key) : QIcon::fromTheme(key, QIcon::fromTheme(genericName));
    if (icon.isNull())
        icon = QFileIconProvider().icon(folder ? QFileIconProvider::Folder : QFileIconProvider::File);
    const QPixmap pixmap = icon.pixmap(64, 64, QIcon::Normal, QIcon::Off);
    cache.insert(cacheKey, pixmap);
    return pixmap;
}

} // namespace

QPixmap iconOfPath(const QString &path)
{
    return iconOfItem(path, false);
}

QPixmap PathId::icon() const
{
    return iconOfPath(mData);
}

QString PathId::displayName() const
{
    return displayNameOfPath(mData);
}

PathIdAttr PathId::attributes() const
{
    return PathIdAttr::of(QFileInfo(mData));
}

QStringList PathId::fileList(const QStringList &nameFilters, Qt::CaseSensitivity cs) const
{
    const QList<QRegExp> patterns = CoStringUtil::wildcardFilters(nameFilters, cs);
    QStringList files;
    if (isEmpty())
        return files;
    PathIdIterator it(PathId(resolvePath(mData)), 2);
    while (it.next()) {
        const PathId relative = it.relativeId();
        if (CoStringUtil::checkNameFilters(relative.path(), patterns))
            files.append(it.absoluteId().path());
    }
    return files;
}

QList<PathId> PathId::split() const
{
    QList<PathId> parts;
    if (isEmpty())
        return parts;
    const QString clean = QDir::cleanPath(mData);
    QString remaining = clean;
    QString volume, rest;
    if (splitVolumePath(clean, volume, rest)) {
        parts.append(PathId(volume));
        remaining = rest;
        if (remaining.isEmpty())
            return parts;
    }
    QStringList pieces = remaining.split(QLatin1Char('/'));
    while (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString &piece : pieces) {
        if (piece.isEmpty() && parts.isEmpty())
            parts.append(PathId(QStringLiteral("/")));
        else
            parts.append(PathId(piece));
    }
    return parts;
}

void PathId::toDebug(QDebug &debug) const
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << QStringLiteral("PathId: mData=%1").arg(mData);
}

QDebug operator<<(QDebug debug, const PathId &id)
{
    id.toDebug(debug);
    return debug;
}

// The folders-only mode reads the directory itself: the entry types come with the
// names, so a folder of thousands of files costs one directory read and no call
// per file; links and entries of unknown type are looked at, and each folder is
// asked for its writability relative to the open directory. The files-only mode
// reads it too, so that a file whose name is not UTF-8 is listed (Qt's listing
// leaves such names out) and its name keeps its bytes. In the modes that list files
// an entry's attributes beyond its kind are read only when asked for.
struct PathIdIterator::Private
{
    int flags = 0;
    std::unique_ptr<QDirIterator> it;
    QFileInfo info;
    PathIdAttr attr;
    // Whether attr holds every attribute of info or only its kind: a listing asks
    // for the rest of few entries, if any.
    bool attrComplete = true;

    DIR *dir = nullptr;
    QString folder;
    QString name;
    QString absolute;

    ~Private()
    {
        if (dir)
            closedir(dir);
    }

    // The next entry that is not hidden (nor "." or ".."); null at the end.
    const struct dirent *nextVisible()
    {
        if (!dir)
            return nullptr;
        while (const struct dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                return entry;
        return nullptr;
    }

    bool nextFolder()
    {
        attr = PathIdAttr();
        while (const struct dirent *entry = nextVisible()) {
            const char *entryName = entry->d_name;
            bool link = entry->d_type == DT_LNK;
            bool isFolder = entry->d_type == DT_DIR;
            struct stat st;
            if (entry->d_type == DT_UNKNOWN && fstatat(dirfd(dir), entryName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                link = S_ISLNK(st.st_mode);
                isFolder = S_ISDIR(st.st_mode);
            }
            if (link)
                isFolder = fstatat(dirfd(dir), entryName, &st, 0) == 0 && S_ISDIR(st.st_mode);
            if (!isFolder)
                continue;
            name = QFile::decodeName(entryName);
            absolute = PathId::join(folder, name);
            attr.exists = true;
            attr.type = 1 | (link ? 4 : 0);
            attr.removable = isRemovable(absolute);
            const bool writable = faccessat(dirfd(dir), entryName, W_OK, 0) == 0;
            attr.canCreate = writable;
            attr.canRename = writable;
            attr.canDelete = writable;
            attr.readOnly = !writable;
            return true;
        }
        return false;
    }

    bool nextFile()
    {
        attr = PathIdAttr();
        attrComplete = true;
        while (const struct dirent *entry = nextVisible()) {
            const char *entryName = entry->d_name;
            // Plain files, also through a link; no folders, devices or broken links.
            struct stat st;
            if (entry->d_type != DT_REG
                && (entry->d_type == DT_DIR || fstatat(dirfd(dir), entryName, &st, 0) != 0 || !S_ISREG(st.st_mode)))
                continue;
            // A name whose text does not turn back into its bytes leads to no file
            // (or another one): it is not listed.
            const QString decoded = QFile::decodeName(entryName);
            if (QFile::encodeName(decoded) != entryName)
                continue;
            bool link = entry->d_type == DT_LNK;
            if (entry->d_type == DT_UNKNOWN)
                link = fstatat(dirfd(dir), entryName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            info = QFileInfo(PathId::join(folder, decoded));
            name = info.fileName();
            absolute = info.absoluteFilePath();
            // The kind is what the walk found; the other attributes are read when
            // asked for.
            attr.exists = true;
            attr.type = 2 | (link ? 4 : 0);
            attrComplete = false;
            return true;
        }
        return false;
    }

    // Whether the entries come from the directory read here (else from Qt's listing).
    bool readsDirectory() const { return flags == 1 || flags == 2; }
};

PathIdIterator::PathIdIterator(const PathId &folder, int flags)
    : d(new Private)
{
    d->flags = flags;
    if (d->readsDirectory()) {
        d->folder = folder.path();
        if (!d->folder.isEmpty())
            d->dir = opendir(QFile::encodeName(d->folder).constData());
        return;
    }
    QDir::Filters filters;
    if (flags & 1)
        filters |= QDir::AllDirs | QDir::NoDot | QDir::NoDotDot;
    if ((flags & 2) && !(flags & 4))
        filters |= QDir::Files;
    if (flags & 4)
        filters |= QDir::Dirs | QDir::Files | QDir::Drives | QDir::System;
    d->it.reset(new QDirIterator(folder.path(), filters));
}

PathIdIterator::~PathIdIterator() = default;

bool PathIdIterator::next()
{
    if (d->flags == 1)
        return d->nextFolder();
    if (d->flags == 2)
        return d->nextFile();
    while (d->it->hasNext()) {
        d->it->next();
        d->info = d->it->fileInfo();
        d->attr = kindOf(d->info);
        d->attrComplete = false;
        if (d->flags & d->attr.type)
            return true;
    }
    d->attr = PathIdAttr();
    d->attrComplete = true;
    return false;
}

PathId PathIdIterator::relativeId() const
{
    return PathId(d->readsDirectory() ? d->name : d->info.fileName());
}

PathId PathIdIterator::absoluteId() const
{
    return PathId(d->readsDirectory() ? d->absolute : d->info.absoluteFilePath());
}

PathId PathIdIterator::linkId() const
{
    if (!d->attr.exists || !(d->attr.type & 4))
        return PathId();
    return PathId(d->flags == 1 ? QFileInfo(d->absolute).symLinkTarget() : d->info.symLinkTarget());
}

QString PathIdIterator::displayName() const
{
    return absoluteId().displayName();
}

QPixmap PathIdIterator::icon() const
{
    if (d->flags == 1 && d->attr.exists)
        return iconOfItem(d->absolute, true);
    return absoluteId().icon();
}

PathIdAttr PathIdIterator::attributes() const
{
    if (!d->attrComplete) {
        d->attr = PathIdAttr::of(d->info);
        d->attrComplete = true;
    }
    return d->attr;
}

QList<PathId> PathIdIterator::listVolumes()
{
    QList<PathId> volumes{PathId(QStringLiteral("/"))};
    for (const QString &volume : mountedVolumes()) {
        const QFileInfo info(volume);
        if (info.isDir() && !info.isSymLink() && !isHiddenPath(volume))
            volumes.append(PathId(volume));
    }
    return volumes;
}

PathIdComparator::PathIdComparator(const PathId &parent)
    : mCaseSensitive(parent.isCaseSensitive())
{
}

bool PathIdComparator::compare(const PathId &a, const PathId &b) const
{
    return mCaseSensitive ? a.path() == b.path() : a.path().toLower() == b.path().toLower();
}

} // namespace FS

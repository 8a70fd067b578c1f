#include "FSPathId.h"

#include "CoStringUtil.h"
#include "FS.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace FS {

PathIdAttr PathIdAttr::of(const QFileInfo &info)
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

QPixmap iconOfPath(const QString &path)
{
    const QFileInfo info(path);
    QIcon icon;
    QString volume, rest;
    if (splitVolumePath(QDir::cleanPath(path), volume, rest) && rest.isEmpty())
        icon = QIcon::fromTheme(isRemovable(volume) ? QStringLiteral("drive-removable-media")
                                                    : QStringLiteral("drive-harddisk"));
    if (icon.isNull() && info.exists()) {
        static const QMimeDatabase mimes;
        const QMimeType type = mimes.mimeTypeForFile(info);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull())
        icon = QFileIconProvider().icon(info);
    return icon.pixmap(64, 64, QIcon::Normal, QIcon::Off);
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

struct PathIdIterator::Private
{
    int flags = 0;
    std::unique_ptr<QDirIterator> it;
    QFileInfo info;
    PathIdAttr attr;
};

PathIdIterator::PathIdIterator(const PathId &folder, int flags)
    : d(new Private)
{
    d->flags = flags;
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
    while (d->it->hasNext()) {
        d->it->next();
        d->info = d->it->fileInfo();
        d->attr = PathIdAttr::of(d->info);
        if (d->flags & d->attr.type)
            return true;
        d->attr = PathIdAttr();
    }
    return false;
}

PathId PathIdIterator::relativeId() const
{
    return PathId(d->info.fileName());
}

PathId PathIdIterator::absoluteId() const
{
    return PathId(d->info.absoluteFilePath());
}

PathId PathIdIterator::linkId() const
{
    if (d->attr.exists && (d->attr.type & 4))
        return PathId(d->info.symLinkTarget());
    return PathId();
}

QString PathIdIterator::displayName() const
{
    return absoluteId().displayName();
}

QPixmap PathIdIterator::icon() const
{
    return absoluteId().icon();
}

PathIdAttr PathIdIterator::attributes() const
{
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

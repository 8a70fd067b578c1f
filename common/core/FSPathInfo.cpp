/*
 * Keeps a location as path components with a parallel list of display names, and converts it to a
 * whole path, to its ancestors and to stored bytes. The component count and the lengths of both
 * lists must stay equal, so whatever changes one updates the others. Paths are not kept:
 * absoluteId joins the components anew, and comparison, icon and file listing start from that.
 * Storage holds a header and one whole path per location, so reading back splits the path again
 * and asks for the names afresh.
 */
#include "FSPathInfo.h"

#include "FS.h"

#include <QDataStream>
#include <QDir>

namespace FS {

namespace {

// A location's stored entry is at least its 32-bit length field.
constexpr int EntryMinBytes = 4;
constexpr int HeaderBytes = 12;

bool readHeader(QDataStream &in, qint32 &count)
{
    // The format starts at -1 because 0 is the valid one: a field that was not read must not pass
    // for it.
    qint32 magic = 0, format = -1;
    count = 0;
    in >> magic >> format >> count;
    return in.status() == QDataStream::Ok && magic == PathInfo::Magic && format == PathInfo::Format && count > 0;
}

} // namespace

PathInfo::PathInfo()
    : mSeparator(QDir::separator())
{
}

PathInfo::PathInfo(const QList<PathId> &ids, const QList<QString> &names)
    : mIdList(ids)
    , mDisplayNameList(names)
    , mSeparator(QDir::separator())
{
    // Trailing empty ids go first, then the names are cut or padded to fit: ids "/", "home", ""
    // with the single name "/" give a count of 2 and the names "/", "<unknown>".
    while (!mIdList.isEmpty() && mIdList.last().isEmpty())
        mIdList.removeLast();
    mCount = mIdList.size();
    while (mDisplayNameList.size() > mCount)
        mDisplayNameList.removeLast();
    while (mDisplayNameList.size() < mCount)
        mDisplayNameList.append(QStringLiteral("<unknown>"));
}

PathId PathInfo::joined(const QList<PathId> &ids, int count)
{
    PathId id;
    for (int i = 0; i < count && i < ids.size(); ++i)
        id += ids.at(i);
    return id;
}

PathId PathInfo::absoluteId() const
{
    return joined(mIdList, mCount);
}

QString PathInfo::path() const
{
    if (mCount == 0)
        return QString();
    return absoluteId().path();
}

QString PathInfo::displayName() const
{
    QString text;
    for (const QString &name : mDisplayNameList) {
        if (!text.isEmpty() && !text.endsWith(mSeparator) && !name.startsWith(mSeparator))
            text += mSeparator;
        text += name;
    }
    return text;
}

QPixmap PathInfo::icon() const
{
    return absoluteId().icon();
}

QString PathInfo::lastPathComponent() const
{
    if (mCount == 0)
        return QString();
    const QString p = path();
    // The root "/" gives an empty string, as nothing follows its slash.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

PathInfo PathInfo::parent() const
{
    if (mCount <= 1)
        return PathInfo();
    return PathInfo(mIdList.mid(0, mCount - 1), mDisplayNameList.mid(0, mCount - 1));
}

PathInfo PathInfo::subPathInfo(int index) const
{
    // The index is inclusive and clamped: with 3 components, -1 keeps the first one and 5 keeps
    // all 3.
    const int n = qMax(0, qMin(index, mCount - 1)) + 1;
    if (mCount == 0)
        return PathInfo();
    return PathInfo(mIdList.mid(0, n), mDisplayNameList.mid(0, n));
}

bool PathInfo::isChildOf(const PathInfo &other, bool anyDepth) const
{
    if (mCount == 0 || other.mCount == 0 || mCount < other.mCount)
        return false;
    // Whole components are compared, so "/home/user2" is not under "/home/user". With anyDepth,
    // equal counts pass too: a location is then a child of itself.
    if (joined(mIdList, other.mCount) != other.absoluteId())
        return false;
    return anyDepth || mCount == other.mCount + 1;
}

void PathInfo::appendChild(const PathId &id)
{
    mIdList.append(id);
    // The count must grow before the name is looked up, since absoluteId joins only that many
    // components.
    mCount = mIdList.size();
    mDisplayNameList.append(displayNameOfPath(absoluteId().path()));
}

void PathInfo::replaceLastId(const PathId &id)
{
    if (mCount == 0)
        return;
    mIdList[mCount - 1] = id;
    mDisplayNameList[mCount - 1] = displayNameOfPath(absoluteId().path());
}

QStringList PathInfo::fileList(const QStringList &nameFilters, Qt::CaseSensitivity cs) const
{
    return absoluteId().fileList(nameFilters, cs);
}

bool PathInfo::operator==(const PathInfo &other) const
{
    // The same path divided differently is unequal: "a/b" appended as one id counts one component,
    // not two. Display names play no part.
    return mCount == other.mCount && absoluteId() == other.absoluteId();
}

bool PathInfo::operator!=(const PathInfo &other) const
{
    return !(*this == other);
}

void PathInfo::rebuildDisplayNameList()
{
    mDisplayNameList.clear();
    PathId prefix;
    for (int i = 0; i < mCount; ++i) {
        prefix += mIdList.at(i);
        mDisplayNameList.append(displayNameOfPath(prefix.path()));
    }
}

QByteArray PathInfo::save() const
{
    return saveList({*this});
}

void PathInfo::restore(const QByteArray &bytes)
{
    mIdList.clear();
    mDisplayNameList.clear();
    mCount = 0;
    QDataStream in(bytes);
    qint32 count = 0;
    if (!readHeader(in, count))
        return;
    QByteArray entry;
    in >> entry;
    mIdList = PathId::fromByteArray(entry).split();
    mCount = mIdList.size();
    rebuildDisplayNameList();
}

QByteArray PathInfo::saveList(const QList<PathInfo> &list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Magic << Format << qint32(list.size());
    // An empty location is written as a null array, which still takes its four length bytes and
    // reads back as null, so it keeps its position.
    for (const PathInfo &info : list)
        out << (info.mCount == 0 ? QByteArray() : info.absoluteId().toByteArray());
    return bytes;
}

QList<PathInfo> PathInfo::restoreList(const QByteArray &bytes)
{
    QList<PathInfo> list;
    QDataStream in(bytes);
    qint32 count = 0;
    if (!readHeader(in, count))
        return list;
    // The declared count is outside data: no more entries than the bytes can hold.
    const qint64 fit = (qint64(bytes.size()) - HeaderBytes) / EntryMinBytes;
    // For example, 20 bytes leave 8 after the header, so at most 2 entries are tried even if the
    // count says 1000.
    const int n = int(qMin<qint64>(count, fit));
    for (int i = 0; i < n; ++i) {
        QByteArray entry;
        in >> entry;
        if (in.status() != QDataStream::Ok) {
            // The stream's error status persists, so the remaining entries become empty locations
            // as well and the list still has n items.
            list.append(PathInfo());
            continue;
        }
        list.append(entry.isNull() ? PathInfo() : fromId(PathId::fromByteArray(entry)));
    }
    return list;
}

PathInfo PathInfo::fromId(const PathId &id)
{
    // The constructor fills in placeholder names, which the rebuild then replaces.
    PathInfo info(id.split(), QList<QString>());
    info.rebuildDisplayNameList();
    return info;
}

PathInfo PathInfo::fromPath(const QString &path)
{
    return fromId(PathId(path));
}

QList<PathInfo> PathInfo::listVolumes()
{
    QList<PathInfo> list;
    for (const PathId &id : PathIdIterator::listVolumes())
        list.append(fromId(id));
    return list;
}

QDebug operator<<(QDebug debug, const PathInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << QStringLiteral("%1(%2)").arg(info.displayName(), info.path());
    return debug;
}

} // namespace FS

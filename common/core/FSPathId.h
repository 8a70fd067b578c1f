#pragma once

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QPixmap>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <memory>

class QFileInfo;

namespace FS {

// What one item is and what may be done with it.
struct PathIdAttr
{
    bool exists = false;
    int type = 0; // 1 folder, 2 file (packages count as files), 4 symbolic link (added)
    bool removable = false;
    bool readOnly = false;
    bool canCreate = false;
    bool canRename = false;
    bool canDelete = false;

    static PathIdAttr of(const QFileInfo &info);
};

// A path as given: a name, a volume root, "/" or a whole path. Joined by the slash
// rule, compared under the case rule of the volume holding it.
class PathId
{
public:
    PathId() = default;
    PathId(const QString &path) : mData(path) {}
    static PathId fromPath(const QString &path) { return PathId(path); }
    PathId &operator=(const QString &path)
    {
        mData = path;
        return *this;
    }

    const QString &path() const { return mData; }
    bool isEmpty() const { return mData.isEmpty(); }
    int count() const { return mData.size(); }
    void clear() { mData.clear(); }

    PathId operator+(const QString &other) const;
    PathId operator+(const PathId &other) const { return *this + other.mData; }
    PathId &append(const QString &other);
    PathId &operator+=(const QString &other) { return append(other); }
    PathId &operator+=(const PathId &other) { return append(other.mData); }

    bool operator==(const PathId &other) const;
    bool operator==(const QString &other) const { return *this == PathId(other); }
    bool operator!=(const PathId &other) const { return !(*this == other); }
    bool operator!=(const QString &other) const { return !(*this == other); }

    bool isCaseSensitive() const;
    PathId canonicalizedId() const;

    QByteArray toByteArray() const;
    static PathId fromByteArray(const QByteArray &bytes);

    // GUI thread only.
    QPixmap icon() const;
    QString displayName() const;
    PathIdAttr attributes() const;

    // Absolute paths of the plain, visible files of this folder whose names match one
    // of the wildcard filters (all files when there is none), in listing order.
    QStringList fileList(const QStringList &nameFilters, Qt::CaseSensitivity cs) const;

    // The components of the location of this path: "/" or a volume root first.
    QList<PathId> split() const;

    void toDebug(QDebug &debug) const;

    // The slash rule: one '/' between the parts unless one side already has it.
    static QString join(const QString &left, const QString &right);

private:
    QString mData;
};

QDebug operator<<(QDebug debug, const PathId &id);

// The icon of an item: its type's icon from the desktop's theme, 64 by 64.
QPixmap iconOfPath(const QString &path);

// The entries of one folder, filtered by kind (flags: 1 folders, 2 files, 4 links).
// Hidden entries are never listed.
class PathIdIterator
{
public:
    PathIdIterator(const PathId &folder, int flags);
    virtual ~PathIdIterator();

    bool next();
    PathId relativeId() const;
    PathId absoluteId() const;
    PathId linkId() const;
    QString displayName() const;
    QPixmap icon() const;
    PathIdAttr attributes() const;

    // "/" first, then each mounted volume root.
    static QList<PathId> listVolumes();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Equality of names in one folder under that folder's case rule (not an ordering).
class PathIdComparator
{
public:
    explicit PathIdComparator(const PathId &parent);
    virtual ~PathIdComparator() = default;
    bool compare(const PathId &a, const PathId &b) const;

private:
    bool mCaseSensitive;
};

} // namespace FS

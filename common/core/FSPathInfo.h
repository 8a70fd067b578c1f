#pragma once

#include "FSPathId.h"

#include <QByteArray>
#include <QChar>
#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace FS {

// A location: the components of a path ("/" or a volume root first) with the display
// name of every prefix. Stored as bytes (save/restore); the names are recomputed
// from the file system when a location is read back.
class PathInfo
{
public:
    PathInfo();
    PathInfo(const QList<PathId> &ids, const QList<QString> &names);
    virtual ~PathInfo() = default;

    int count() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }
    const QList<PathId> &ids() const { return mIdList; }
    const QList<QString> &displayNames() const { return mDisplayNameList; }

    PathId absoluteId() const;
    QString path() const;
    QString pathForSave() const { return path(); }
    QString displayName() const;
    QPixmap icon() const;
    QString lastPathComponent() const;
    PathInfo parent() const;
    PathInfo subPathInfo(int index) const;
    bool isChildOf(const PathInfo &other, bool anyDepth) const;
    void appendChild(const PathId &id);
    void replaceLastId(const PathId &id);
    QStringList fileList(const QStringList &nameFilters, Qt::CaseSensitivity cs) const;

    bool operator==(const PathInfo &other) const;
    bool operator!=(const PathInfo &other) const;

    void rebuildDisplayNameList();

    QByteArray save() const;
    void restore(const QByteArray &bytes);
    static QByteArray saveList(const QList<PathInfo> &list);
    static QList<PathInfo> restoreList(const QByteArray &bytes);

    static PathInfo fromId(const PathId &id);
    static PathInfo fromPath(const QString &path);
    static QList<PathInfo> listVolumes();

    // Magic and format number of the stored form.
    static constexpr qint32 Magic = 0x00ABCDEF;
    static constexpr qint32 Format = 0;

private:
    static PathId joined(const QList<PathId> &ids, int count);

    int mCount = 0;
    QList<PathId> mIdList;
    QList<QString> mDisplayNameList;
    QChar mSeparator;
};

QDebug operator<<(QDebug debug, const PathInfo &info);

} // namespace FS

Q_DECLARE_METATYPE(FS::PathInfo)

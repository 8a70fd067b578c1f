#pragma once

#include "FSPathInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class CoSqlConnection;

// The user's favourite folders, in their own database "favorites.sqlite" in the
// application data folder, cached in memory in display order (SEQ ascending; the
// values need not be contiguous). Every change is announced with updated(reason).
// One per process, a child of the application object, used on the GUI thread;
// resetTables may be called from any thread and runs on the manager's thread.
class DirFavManager : public QObject
{
    Q_OBJECT

public:
    struct Link
    {
        qint64 id = 0;
        QString name;
        FS::PathInfo path;
        qint64 seq = 0;
    };

    // Where a new or moved favourite goes.
    enum RefPosition { AfterRef = 0, AtFirst = 1, AtLast = 2 };
    // Reasons carried by updated() (and by the model's update signals).
    enum Reason { Created = 1, Renamed = 2, Moved = 3, Removed = 4, Refreshed = 5 };

    static DirFavManager *instance();
    ~DirFavManager() override;

    // The cached list, read from the database first when marked dirty.
    QList<Link> list();
    void setDirty() { mDirty = true; }

    bool isFavLink(const FS::PathInfo &path) const;
    int findItemIndex(const FS::PathInfo &path) const;
    bool supportRename() const { return true; }

    bool createLink(const FS::PathInfo &path, RefPosition position, const FS::PathInfo &ref);
    bool moveLink(const FS::PathInfo &path, RefPosition position, const FS::PathInfo &ref);
    bool renameLink(const FS::PathInfo &path, const QString &name);
    bool removeLink(const FS::PathInfo &path);
    // Drops the table; the cached list stays as it is and nothing is announced. The
    // next start creates the table and the default favourite again.
    bool resetTables();

    QString databasePath() const;

Q_SIGNALS:
    void updated(int reason);

private:
    DirFavManager();
    bool _open();
    void _createTables();
    void _load();
    int _find(const FS::PathInfo &path) const;
    bool _insert(const FS::PathInfo &path, qint64 seq);
    bool _resetTablesHere();

    std::unique_ptr<CoSqlConnection> mConnection;
    QList<Link> mLinks;
    bool mDirty = true;

    static DirFavManager *sInstance;
};

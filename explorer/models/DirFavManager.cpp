#include "DirFavManager.h"

#include "CoSandbox.h"
#include "CoSqlConnection.h"
#include "CoStandardPaths.h"
#include "FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

DirFavManager *DirFavManager::sInstance = nullptr;

namespace {

const char *const kCreateTable = "CREATE TABLE FAVORITES (ID     INTEGER NOT NULL,NAME   VARCHAR NOT NULL,"
                                 "PATH   VARCHAR NOT NULL,SEQ    INTEGER NOT NULL,PRIMARY KEY(ID))";
const char *const kCreateIndex = "CREATE INDEX IF NOT EXISTS FAVORITES_SEQ_IDX ON FAVORITES(SEQ)";
const char *const kInsert = "INSERT INTO FAVORITES(NAME,PATH,SEQ) VALUES(?,?,?)";
const char *const kShift = "UPDATE FAVORITES SET SEQ = SEQ+1 WHERE SEQ >= ?";

QString lastName(const FS::PathInfo &path)
{
    return path.displayNames().isEmpty() ? QString() : path.displayNames().last();
}

bool isFolder(const FS::PathInfo &path)
{
    return !path.isEmpty() && (path.absoluteId().attributes().type & 1);
}

} // namespace

DirFavManager *DirFavManager::instance()
{
    if (!sInstance)
        sInstance = new DirFavManager;
    return sInstance;
}

DirFavManager::DirFavManager()
    : QObject(QCoreApplication::instance())
{
    const QString folder = CoStandardPaths::data();
    FS::makePrivateFolder(folder);
    // Every favourite is a deliberate act of the user: each commit reaches the disk.
    mConnection.reset(new CoSqlConnection(QStringLiteral("favorites"), folder + QStringLiteral("/favorites.sqlite"),
                                          {QStringLiteral("PRAGMA synchronous = EXTRA;")}));
    if (_open() && !mConnection->database().tables(QSql::Tables).contains(QStringLiteral("FAVORITES")))
        _createTables();
    // Look-ups and changes work on the cached list: it is read before either can run.
    _load();
}

DirFavManager::~DirFavManager()
{
    if (sInstance == this)
        sInstance = nullptr;
}

QString DirFavManager::databasePath() const
{
    return mConnection->path();
}

bool DirFavManager::_open()
{
    if (mConnection->database().isOpen())
        return true;
    // The next call tries again.
    mConnection->close();
    return false;
}

void DirFavManager::_createTables()
{
    QSqlDatabase db = mConnection->database();
    QSqlQuery query(db);
    if (!query.exec(QLatin1String(kCreateTable)) || !query.exec(QLatin1String(kCreateIndex)))
        return;
    const QString pictures = CoStandardPaths::pictures();
    QList<FS::PathInfo> defaults;
    if (!pictures.isEmpty())
        defaults.append(FS::PathInfo::fromPath(pictures));
    qint64 seq = 0;
    for (const FS::PathInfo &path : qAsConst(defaults))
        _insert(path, ++seq);
}

bool DirFavManager::_insert(const FS::PathInfo &path, qint64 seq)
{
    QSqlQuery query(mConnection->database());
    query.prepare(QLatin1String(kInsert));
    query.addBindValue(lastName(path));
    query.addBindValue(path.save());
    query.addBindValue(seq);
    return query.exec();
}

void DirFavManager::_load()
{
    mLinks.clear();
    mDirty = false;
    if (!_open())
        return;
    QSqlQuery query(mConnection->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID,NAME,PATH,SEQ FROM FAVORITES ORDER BY SEQ ASC")))
        return;
    while (query.next()) {
        Link link;
        link.id = query.value(0).toLongLong();
        link.name = query.value(1).toString();
        link.path.restore(query.value(2).toByteArray());
        link.seq = query.value(3).toLongLong();
        mLinks.append(link);
    }
}

QList<DirFavManager::Link> DirFavManager::list()
{
    if (mDirty)
        _load();
    return mLinks;
}

bool DirFavManager::isFavLink(const FS::PathInfo &path) const
{
    for (const Link &link : mLinks) {
        if (link.path == path)
            return true;
    }
    return false;
}

int DirFavManager::_find(const FS::PathInfo &path) const
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < mLinks.size(); ++i) {
        if (!mLinks.at(i).path.isEmpty() && mLinks.at(i).path == path)
            return i;
    }
    return -1;
}

int DirFavManager::findItemIndex(const FS::PathInfo &path) const
{
    return _find(path);
}

bool DirFavManager::createLink(const FS::PathInfo &path, RefPosition position, const FS::PathInfo &ref)
{
    CoSandbox::instance()->addDir(path.path());
    if (!_open())
        return false;
    // A favourite always names a folder that is there.
    if (!isFolder(path) || _find(path) >= 0)
        return false;
    if (mLinks.isEmpty()) {
        if (!_insert(path, 1))
            return false;
        _load();
        Q_EMIT updated(Created);
        return true;
    }
    qint64 seq = 0;
    switch (position) {
    case AfterRef: {
        const int at = _find(ref);
        if (at < 0)
            return false;
        seq = mLinks.at(at).seq + 1;
        break;
    }
    case AtFirst:
        seq = mLinks.first().seq;
        break;
    case AtLast:
        seq = mLinks.last().seq + 1;
        break;
    default:
        return false;
    }
    QSqlDatabase db = mConnection->database();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery shift(db);
    shift.prepare(QLatin1String(kShift));
    shift.addBindValue(seq);
    if (!shift.exec() || !_insert(path, seq) || !query.exec(QStringLiteral("COMMIT"))) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    _load();
    Q_EMIT updated(Created);
    return true;
}

bool DirFavManager::moveLink(const FS::PathInfo &path, RefPosition position, const FS::PathInfo &ref)
{
    CoSandbox::instance()->addDir(path.path());
    if (!_open() || path.isEmpty())
        return false;
    const int i = _find(path);
    if (i < 0)
        return false;
    if (mLinks.size() < 2)
        return true;
    qint64 seq = 0;
    switch (position) {
    case AtLast:
        if (i == mLinks.size() - 1)
            return false;
        seq = mLinks.last().seq + 1;
        break;
    case AtFirst:
        if (i == 0)
            return false;
        seq = mLinks.first().seq;
        break;
    case AfterRef: {
        const int j = _find(ref);
        if (j < 0 || i == j + 1)
            return false;
        seq = mLinks.at(j).seq + 1;
        break;
    }
    default:
        return false;
    }
    QSqlDatabase db = mConnection->database();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery shift(db);
    shift.prepare(QLatin1String(kShift));
    shift.addBindValue(seq);
    QSqlQuery place(db);
    place.prepare(QStringLiteral("UPDATE FAVORITES SET SEQ = ? WHERE ID = ?"));
    place.addBindValue(seq);
    place.addBindValue(mLinks.at(i).id);
    if (!shift.exec() || !place.exec() || !query.exec(QStringLiteral("COMMIT"))) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    _load();
    Q_EMIT updated(Moved);
    return true;
}

bool DirFavManager::renameLink(const FS::PathInfo &path, const QString &name)
{
    if (!_open() || path.isEmpty())
        return false;
    const int i = _find(path);
    if (i < 0 || name.isEmpty())
        return false;
    QSqlQuery query(mConnection->database());
    query.prepare(QStringLiteral("UPDATE FAVORITES SET NAME = ? WHERE ID = ?"));
    query.addBindValue(name);
    query.addBindValue(mLinks.at(i).id);
    if (!query.exec())
        return false;
    mLinks[i].name = name;
    Q_EMIT updated(Renamed);
    return true;
}

bool DirFavManager::removeLink(const FS::PathInfo &path)
{
    if (!_open() || path.isEmpty())
        return false;
    const int i = _find(path);
    if (i < 0)
        return false;
    QSqlQuery query(mConnection->database());
    query.prepare(QStringLiteral("DELETE FROM FAVORITES WHERE ID = ?"));
    query.addBindValue(mLinks.at(i).id);
    if (!query.exec())
        return false;
    mLinks.removeAt(i);
    Q_EMIT updated(Removed);
    return true;
}

bool DirFavManager::resetTables()
{
    if (QThread::currentThread() == thread())
        return _resetTablesHere();
    // The connection belongs to the manager's thread: the caller waits for it there.
    bool result = false;
    QMetaObject::invokeMethod(
        this, [this, &result] { result = _resetTablesHere(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool DirFavManager::_resetTablesHere()
{
    if (!_open())
        return false;
    return QSqlQuery(mConnection->database()).exec(QStringLiteral("DROP TABLE FAVORITES"));
}

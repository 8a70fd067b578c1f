#include "UserSetDatabase.h"

#include "CoStandardPaths.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kTable = QStringLiteral("USERSET");

QString sql(const char *statement)
{
    return QString::fromLatin1(statement).arg(kTable);
}

UserSetItem itemOf(const QSqlQuery &q)
{
    UserSetItem item;
    item.id = q.value(0).toLongLong();
    item.type = q.value(1).toInt();
    item.name = q.value(2).toString().trimmed();
    item.value = q.value(3).toString().trimmed();
    item.seq = q.value(4).toLongLong();
    item.createTime = q.value(5).toLongLong();
    return item;
}

QMutex gInstanceMutex;
UserSetDatabase *gInstance = nullptr;
} // namespace

QDebug operator<<(QDebug debug, const UserSetItem &item)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << QStringLiteral("%1,%2,%3,%4,%5")
                                     .arg(item.id)
                                     .arg(item.type)
                                     .arg(item.name, item.value)
                                     .arg(item.createTime);
    return debug;
}

UserSetDatabase *UserSetDatabase::instance()
{
    QMutexLocker locker(&gInstanceMutex);
    if (!gInstance)
        gInstance = new UserSetDatabase(CoStandardPaths::data(), QStringLiteral("userset"));
    return gInstance;
}

UserSetDatabase::UserSetDatabase(const QString &folder, const QString &connectionName)
    : mFolder(folder), mConnectionName(connectionName)
{
    QDir().mkpath(mFolder);
    mDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnectionName);
    mDatabase.setDatabaseName(mFolder + QStringLiteral("/userset.sqlite"));
    if (!mDatabase.open())
        return;
    _exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
    _exec(sql("CREATE TABLE IF NOT EXISTS %1 (ID          INTEGER NOT NULL,TYPE        INTEGER NOT NULL,"
              "NAME        VARCHAR NOT NULL,VALUE       VARCHAR,SEQ         INTEGER NOT NULL,"
              "CREATE_TIME INTEGER NOT NULL,PRIMARY KEY(ID) )"));
    _exec(sql("CREATE INDEX IF NOT EXISTS %1_TYPE_IDX ON %1(TYPE)"));
}

UserSetDatabase::~UserSetDatabase()
{
    mDatabase.close();
    mDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
}

bool UserSetDatabase::_exec(const QString &statement)
{
    QSqlQuery q(mDatabase);
    return q.exec(statement);
}

bool UserSetDatabase::isValid() const
{
    QMutexLocker locker(&mMutex);
    return mDatabase.isOpen();
}

QList<UserSetItem> UserSetDatabase::list(int type)
{
    QMutexLocker locker(&mMutex);
    QList<UserSetItem> items;
    if (!mDatabase.isOpen())
        return items;
    QSqlQuery q(mDatabase);
    q.prepare(sql("SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? ORDER BY SEQ ASC"));
    q.addBindValue(type);
    if (!q.exec())
        return items;
    while (q.next())
        items.append(itemOf(q));
    return items;
}

qint64 UserSetDatabase::addItem(int type, const QString &name, const QString &value)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.isOpen() || !_exec(QStringLiteral("BEGIN")))
        return -1;
    QSqlQuery q(mDatabase);
    q.prepare(sql("SELECT MAX(SEQ) FROM %1 WHERE TYPE = ?"));
    q.addBindValue(type);
    if (q.exec() && q.next()) {
        const qint64 seq = q.value(0).toLongLong() + 1;
        QSqlQuery insert(mDatabase);
        insert.prepare(sql("INSERT INTO %1(TYPE,NAME,VALUE,SEQ,CREATE_TIME) VALUES(?,?,?,?,?)"));
        insert.addBindValue(type);
        insert.addBindValue(name);
        insert.addBindValue(value);
        insert.addBindValue(seq);
        insert.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (insert.exec()) {
            const qint64 id = insert.lastInsertId().toLongLong();
            if (_exec(QStringLiteral("COMMIT")))
                return id;
        }
    }
    _exec(QStringLiteral("ROLLBACK"));
    return -1;
}

bool UserSetDatabase::renameItem(int type, qint64 id, const QString &name, UserSetItem *item)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.isOpen())
        return false;
    QSqlQuery q(mDatabase);
    q.prepare(sql("UPDATE %1 SET NAME = ? WHERE TYPE = ? AND ID = ?"));
    q.addBindValue(name);
    q.addBindValue(type);
    q.addBindValue(id);
    if (!q.exec())
        return false;
    if (!item)
        return true;
    QSqlQuery read(mDatabase);
    read.prepare(sql("SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? AND ID = ?"));
    read.addBindValue(type);
    read.addBindValue(id);
    if (!read.exec() || !read.next())
        return false;
    *item = itemOf(read);
    return true;
}

bool UserSetDatabase::moveItem(int type, qint64 id, qint64 seq)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.isOpen() || !_exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery shift(mDatabase);
    shift.prepare(sql("UPDATE %1 SET SEQ = SEQ+1 WHERE TYPE = ? AND SEQ >= ?"));
    shift.addBindValue(type);
    shift.addBindValue(seq);
    if (shift.exec()) {
        QSqlQuery place(mDatabase);
        place.prepare(sql("UPDATE %1 SET SEQ = ? WHERE TYPE = ? AND ID = ?"));
        place.addBindValue(seq);
        place.addBindValue(type);
        place.addBindValue(id);
        if (place.exec() && _exec(QStringLiteral("COMMIT")))
            return true;
    }
    _exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool UserSetDatabase::removeItem(qint64 id)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.isOpen())
        return false;
    QSqlQuery q(mDatabase);
    q.prepare(sql("DELETE FROM %1 WHERE ID = ?"));
    q.addBindValue(id);
    return q.exec();
}

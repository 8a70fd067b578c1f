/*
 * Keeps the saved items in one SQLite table. Each public operation takes the mutex, checks that
 * the database is open and runs its statements with bound values; adding and moving need several
 * statements and wrap them in a transaction that is rolled back if a step fails. The mutex is not
 * recursive, so the public operations must not call one another, and _exec() relies on its caller
 * for the lock.
 */
#include "UserSetDatabase.h"

#include "CoStandardPaths.h"
#include "FS.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kTable = QStringLiteral("USERSET");

QString sql(const char *statement)
{
    // A table name cannot be bound as a value, so it is put into the text here, while the values
    // go through the "?" marks.
    return QString::fromLatin1(statement).arg(kTable);
}

// Prepares one statement on the table, binds the values in order and runs it.
bool run(QSqlQuery &q, const char *statement, const QVariantList &values)
{
    q.prepare(sql(statement));
    for (const QVariant &value : values)
        q.addBindValue(value);
    return q.exec();
}

// Columns are read by position, so every SELECT passed here has to list ID, TYPE, NAME, VALUE,
// SEQ, CREATE_TIME in that order.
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
    // The lock covers both the test and the creation, so two threads asking at once get the same
    // object.
    QMutexLocker locker(&gInstanceMutex);
    if (!gInstance)
        gInstance = new UserSetDatabase(CoStandardPaths::data(), QStringLiteral("userset"));
    return gInstance;
}

UserSetDatabase::UserSetDatabase(const QString &folder, const QString &connectionName)
    : mFolder(folder)
    , mDatabase(connectionName, folder + QStringLiteral("/userset.sqlite"),
                {QStringLiteral("PRAGMA synchronous = EXTRA;")})
{
    // SQLite creates a missing file but not a missing folder, so this precedes the first use of
    // the connection here.
    FS::makePrivateFolder(mFolder);
    if (!mDatabase.database().isOpen())
        return;
    // An INTEGER primary key is SQLite's own row number, which is why addItem() can leave ID out
    // and ask for it afterwards. IF NOT EXISTS lets this run at every start.
    _exec(sql("CREATE TABLE IF NOT EXISTS %1 (ID          INTEGER NOT NULL,TYPE        INTEGER NOT NULL,"
              "NAME        VARCHAR NOT NULL,VALUE       VARCHAR,SEQ         INTEGER NOT NULL,"
              "CREATE_TIME INTEGER NOT NULL,PRIMARY KEY(ID) )"));
    _exec(sql("CREATE INDEX IF NOT EXISTS %1_TYPE_IDX ON %1(TYPE)"));
}

UserSetDatabase::~UserSetDatabase() = default;

bool UserSetDatabase::_exec(const QString &statement)
{
    QSqlQuery q(mDatabase.database());
    return q.exec(statement);
}

bool UserSetDatabase::isValid() const
{
    QMutexLocker locker(&mMutex);
    return mDatabase.database().isOpen();
}

QList<UserSetItem> UserSetDatabase::list(int type)
{
    QMutexLocker locker(&mMutex);
    QList<UserSetItem> items;
    if (!mDatabase.database().isOpen())
        return items;
    QSqlQuery q(mDatabase.database());
    if (!run(q, "SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? ORDER BY SEQ ASC", {type}))
        return items;
    while (q.next())
        items.append(itemOf(q));
    return items;
}

qint64 UserSetDatabase::addItem(int type, const QString &name, const QString &value)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.database().isOpen() || !_exec(QStringLiteral("BEGIN")))
        return -1;
    QSqlQuery q(mDatabase.database());
    if (run(q, "SELECT MAX(SEQ) FROM %1 WHERE TYPE = ?", {type}) && q.next()) {
        // MAX over no rows gives NULL, which reads as 0, so the first item of a type gets 1; after
        // 1, 2 and 5 the next gets 6.
        const qint64 seq = q.value(0).toLongLong() + 1;
        QSqlQuery insert(mDatabase.database());
        if (run(insert, "INSERT INTO %1(TYPE,NAME,VALUE,SEQ,CREATE_TIME) VALUES(?,?,?,?,?)",
                {type, name, value, seq, QDateTime::currentMSecsSinceEpoch()})) {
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
    if (!mDatabase.database().isOpen())
        return false;
    QSqlQuery q(mDatabase.database());
    // An UPDATE that matches no row still succeeds, so a missing item is noticed only by the read
    // back below.
    if (!run(q, "UPDATE %1 SET NAME = ? WHERE TYPE = ? AND ID = ?", {name, type, id}))
        return false;
    if (!item)
        return true;
    QSqlQuery read(mDatabase.database());
    if (!run(read, "SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? AND ID = ?", {type, id})
        || !read.next())
        return false;
    *item = itemOf(read);
    return true;
}

bool UserSetDatabase::moveItem(int type, qint64 id, qint64 seq)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.database().isOpen() || !_exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery shift(mDatabase.database());
    // The shift comes first, or the placed item would be moved along with the others. With A1 B2
    // C3, moving C to 2 gives A1 B3 C4 and then A1 C2 B3. To put A behind B, seq has to be 3, the
    // place of the item that shall follow: B2 A3 C4. Gaps do no harm, since only the order of SEQ
    // counts.
    if (run(shift, "UPDATE %1 SET SEQ = SEQ+1 WHERE TYPE = ? AND SEQ >= ?", {type, seq})) {
        QSqlQuery place(mDatabase.database());
        if (run(place, "UPDATE %1 SET SEQ = ? WHERE TYPE = ? AND ID = ?", {seq, type, id})
            && _exec(QStringLiteral("COMMIT")))
            return true;
    }
    _exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool UserSetDatabase::removeItem(qint64 id)
{
    QMutexLocker locker(&mMutex);
    if (!mDatabase.database().isOpen())
        return false;
    QSqlQuery q(mDatabase.database());
    return run(q, "DELETE FROM %1 WHERE ID = ?", {id});
}

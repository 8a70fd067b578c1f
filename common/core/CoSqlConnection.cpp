#include "CoSqlConnection.h"

#include "FS.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include <memory>
#include <unordered_map>

namespace {

QAtomicInteger<quint64> gSerial(0);

// The connections one thread has opened, by the name of their owner. Deleted by
// QThreadStorage when the thread ends, which closes them on that thread.
class ThreadConnections
{
public:
    struct Entry
    {
        QString connectionName;
        quint64 serial = 0;
        // Prepared statements by their text (a node map: references stay valid);
        // shared, so that the entry copies cheaply.
        std::shared_ptr<std::unordered_map<QString, QSqlQuery>> statements =
            std::make_shared<std::unordered_map<QString, QSqlQuery>>();
        std::shared_ptr<QSqlQuery> failed = std::make_shared<QSqlQuery>();
    };

    ~ThreadConnections()
    {
        const QStringList names = mEntries.keys();
        for (const QString &name : names)
            drop(name);
    }

    Entry *find(const QString &name)
    {
        auto it = mEntries.find(name);
        return it == mEntries.end() ? nullptr : &it.value();
    }

    void add(const QString &name, const Entry &entry) { mEntries.insert(name, entry); }

    void drop(const QString &name)
    {
        auto it = mEntries.find(name);
        if (it == mEntries.end())
            return;
        const QString connectionName = it->connectionName;
        // Statements go before their connection, so that Qt finds it unused.
        it->statements->clear();
        *it->failed = QSqlQuery();
        mEntries.erase(it);
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }

private:
    QHash<QString, Entry> mEntries;
};

QThreadStorage<ThreadConnections *> &threadConnections()
{
    static QThreadStorage<ThreadConnections *> storage;
    return storage;
}

ThreadConnections &localConnections()
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    return *storage.localData();
}

} // namespace

CoSqlConnection::CoSqlConnection(const QString &name, const QString &path, const QStringList &setup)
    : mName(name)
    , mPath(path)
    , mSetup(setup)
    , mSerial(++gSerial)
{
}

CoSqlConnection::~CoSqlConnection()
{
    close();
}

QSqlDatabase CoSqlConnection::database()
{
    ThreadConnections &connections = localConnections();
    const ThreadConnections::Entry *current = connections.find(mName);
    if (current && current->serial == mSerial)
        return QSqlDatabase::database(current->connectionName, false);
    // A connection left by an earlier owner of the name may point at another file.
    connections.drop(mName);

    QString connectionName = mName;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        connectionName += QStringLiteral("@%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
    _makeFilePrivate();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(mPath);
        if (db.open()) {
            for (const QString &statement : qAsConst(mSetup))
                QSqlQuery(db).exec(statement);
        }
    }
    ThreadConnections::Entry entry;
    entry.connectionName = connectionName;
    entry.serial = mSerial;
    connections.add(mName, entry);
    return QSqlDatabase::database(connectionName, false);
}

void CoSqlConnection::_makeFilePrivate() const
{
    // SQLite gives its journals the database file's mode, so a file made private
    // before its first opening keeps them private too; those of older files are
    // tightened as well.
    if (mPath.isEmpty() || mPath.startsWith(QLatin1Char(':')))
        return;
    FS::makePrivateFile(mPath);
    for (const char *journal : {"-wal", "-shm", "-journal"})
        if (FS::itemExists(mPath + QLatin1String(journal)))
            FS::keepToOwner(mPath + QLatin1String(journal));
}

QSqlQuery &CoSqlConnection::prepared(const QString &statement)
{
    const QSqlDatabase db = database();
    ThreadConnections::Entry *entry = localConnections().find(mName);
    auto it = entry->statements->find(statement);
    if (it != entry->statements->end())
        return it->second;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        // Not kept: the caller's exec() fails, and the next call prepares again.
        *entry->failed = query;
        return *entry->failed;
    }
    return entry->statements->emplace(statement, query).first->second;
}

void CoSqlConnection::close()
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData())
        return;
    ThreadConnections *connections = storage.localData();
    const ThreadConnections::Entry *entry = connections->find(mName);
    if (entry && entry->serial == mSerial)
        connections->drop(mName);
}

/*
 * Buffers settings in a memory cache in front of an SQLite table. A write marks a cache entry
 * dirty and queues calls to the listeners; the timer, flush(), deleteCategory() or the end of the
 * application runs _sync, which writes the dirty entries and empties the cache. Reads try the
 * cache first, then the table. Entry points take mMutex, while _sync, _readValue, _writeValue and
 * _insertIntoCache run with it held, because locking this non-recursive mutex twice would
 * deadlock.
 */
#include "CoConfigStore.h"

#include "CoSqlConnection.h"
#include "CoStandardPaths.h"
#include "FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

QMutex CoConfigStore::mMutex;
CoConfigStore *CoConfigStore::mInstance = nullptr;

namespace {

const char *const kConnectionName = "CoConfigStore";
// Writes wait in memory for up to this interval, so a crash can lose the last 15 seconds of them.
const int kFlushIntervalMs = 15000;

bool splitKey(const QString &key, QString &category, QString &name)
{
    // Only the first slash splits, so "A/B/C" gives category "A" and name "B/C". A key without a
    // slash is refused, and the queries built on it return false.
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    category = key.left(slash);
    name = key.mid(slash + 1);
    return true;
}

} // namespace

CoConfigStore *CoConfigStore::instance()
{
    QMutexLocker lock(&mMutex);
    if (!mInstance) {
        // The constructor runs with the mutex held, so nothing it calls may come back to
        // instance().
        mInstance = new CoConfigStore(QCoreApplication::instance());
        // Qt's SQL module drops every connection early in the application object's
        // teardown, before the store (its child) is destroyed: write the pending
        // values while the connection still works.
        static bool routineAdded = false;
        if (!routineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(&CoConfigStore::_onApplicationEnd);
            routineAdded = true;
        }
    }
    return mInstance;
}

void CoConfigStore::_onApplicationEnd()
{
    QMutexLocker lock(&mMutex);
    if (!mInstance)
        return;
    mInstance->_sync();
    mInstance->mCache.clear();
    mInstance->mConnection->close();
    mInstance->mOpen = false;
}

CoConfigStore::CoConfigStore(QObject *parent)
    : QObject(nullptr)
{
    const QString dir = CoStandardPaths::data();
    FS::makePrivateFolder(dir);
    // Every database step runs under the store's mutex, so one thread at a time
    // uses the file, each through a connection of its own.
    mConnection.reset(new CoSqlConnection(QString::fromLatin1(kConnectionName), dir + QStringLiteral("/config.sqlite"),
                                          {QStringLiteral("PRAGMA synchronous = EXTRA;")}));

    QSqlDatabase db = mConnection->database();
    mOpen = db.isOpen();
    if (mOpen) {
        // NOCASE lets the table ignore the case of ASCII letters, as the lowercased keys do in the
        // cache. The primary key over both columns is what lets a later write replace a row.
        QSqlQuery(db).exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS CONFIG (CATEGORY VARCHAR COLLATE NOCASE NOT NULL,"
            "NAME     VARCHAR COLLATE NOCASE NOT NULL,VALUE    VARCHAR,PRIMARY KEY(CATEGORY, NAME) )"));
    } else {
        mConnection->close();
    }

    mTimer = new QTimer(this);
    mTimer->setInterval(kFlushIntervalMs);
    mTimer->setSingleShot(false);
    connect(mTimer, &QTimer::timeout, this, &CoConfigStore::onTimeout);

    // The store lives with the application object, whichever thread asked first.
    if (parent && parent->thread() != QThread::currentThread()) {
        // Only an object without a parent can change threads, hence the null parent in the
        // initializer; the timer moves along as a child. A timer must be started in its own thread
        // and a parent must live in the same thread as its child, so both steps are queued to run
        // there.
        moveToThread(parent->thread());
        QTimer *timer = mTimer;
        QMetaObject::invokeMethod(
            timer, [timer] { timer->start(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this, [this, parent] { setParent(parent); }, Qt::QueuedConnection);
    } else {
        setParent(parent);
        mTimer->start();
    }
}

CoConfigStore::~CoConfigStore()
{
    QMutexLocker lock(&mMutex);
    // Finds an empty cache, and so does not touch the database, when _onApplicationEnd has already
    // written everything.
    _sync();
    mCache.clear();
    mConnection->close();
    mOpen = false;
    if (mInstance == this)
        mInstance = nullptr;
}

bool CoConfigStore::readValue(const QString &key, QVariant &value)
{
    QMutexLocker lock(&mMutex);
    const QString lk = key.toLower();
    auto it = mCache.constFind(lk);
    if (it != mCache.constEnd()) {
        value = it->value;
        return true;
    }
    QVariant found;
    if (!_readValue(key, found))
        return false;
    // Stored as not dirty, so _sync does not write it back. A missing key is not remembered, so
    // each read of it queries the table again.
    mCache.insert(lk, CacheEntry{key, found, false});
    value = found;
    return true;
}

bool CoConfigStore::writeValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&mMutex);
    if (!_isOpen())
        return false;
    _insertIntoCache(key, value);
    const QStringList aliases = mAliases.value(key.toLower());
    // Aliases are followed one level deep and one way: an alias of an alias is not written, and
    // writing the alias leaves the main key as it is.
    for (const QString &alias : aliases)
        _insertIntoCache(alias, value);
    // True means the value was taken into the cache, not that it has reached the table.
    return true;
}

bool CoConfigStore::deleteCategory(const QString &category)
{
    QMutexLocker lock(&mMutex);
    if (!_isOpen())
        return false;
    // Empties the cache before the rows go. A dirty entry left there would bring its row back at
    // the next _sync, and a cached one would still be read.
    _sync();
    QSqlQuery query(mConnection->database());
    query.prepare(QStringLiteral("DELETE FROM CONFIG WHERE CATEGORY=?"));
    query.bindValue(0, category);
    return query.exec();
}

bool CoConfigStore::deleteValue(const QString &key)
{
    QMutexLocker lock(&mMutex);
    if (!_isOpen())
        return false;
    // This also discards a value still waiting to be written, which would otherwise recreate the
    // row later.
    mCache.remove(key.toLower());
    QSqlQuery query;
    if (!_prepareKeyQuery(query, QStringLiteral("DELETE FROM CONFIG WHERE CATEGORY=? AND NAME=?"), key))
        return false;
    return query.exec();
}

bool CoConfigStore::reset()
{
    QMutexLocker lock(&mMutex);
    if (!_isOpen())
        return false;
    QSqlQuery query(mConnection->database());
    return query.exec(QStringLiteral("DROP TABLE CONFIG"));
}

void CoConfigStore::addAlias(const QString &key, const QString &aliasKey)
{
    QMutexLocker lock(&mMutex);
    // Takes effect from the next write of the key; a value already stored is not copied to the
    // alias.
    mAliases[key.toLower()].append(aliasKey);
}

void CoConfigStore::addListener(const QString &key, QObject *listener)
{
    if (!listener)
        return;
    QMutexLocker lock(&mMutex);
    // Registering the same listener twice for a key adds two entries, and each change then calls
    // it twice.
    mListeners[key.toLower()].append(QPointer<QObject>(listener));
    mListenerKeys.insert(listener, key);
    listener->setProperty("CoConfig.ListenerKey", key);
    // Direct: the listener may live on another thread and is gone by the time a
    // queued call would arrive.
    connect(listener, &QObject::destroyed, this, [this](QObject *obj) { _onListenerDestroyed(obj); },
            Qt::DirectConnection);
}

void CoConfigStore::flush()
{
    QMutexLocker lock(&mMutex);
    _sync();
}

void CoConfigStore::onTimeout()
{
    flush();
}

void CoConfigStore::_onListenerDestroyed(QObject *listener)
{
    // An object registered under several keys is dropped from every list, so no
    // later write can call into a destroyed object.
    QMutexLocker lock(&mMutex);
    mListenerKeys.remove(listener);
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
        QList<QPointer<QObject>> &list = it.value();
        // Walks backwards, so a removal does not shift entries still to be visited.
        for (int i = list.size() - 1; i >= 0; --i) {
            // Qt clears guarded pointers before it emits destroyed(), so the dying listener
            // already shows up as null here.
            if (list.at(i).isNull() || list.at(i).data() == listener)
                list.removeAt(i);
        }
    }
}

bool CoConfigStore::_prepareKeyQuery(QSqlQuery &query, const QString &sql, const QString &key)
{
    if (!_isOpen())
        return false;
    QString category, name;
    if (!splitKey(key, category, name))
        return false;
    // Replaces the caller's query with one on the store's connection. The caller runs it, and
    // _writeValue first binds a third value after the two bound here.
    query = QSqlQuery(mConnection->database());
    query.prepare(sql);
    query.bindValue(0, category);
    query.bindValue(1, name);
    return true;
}

bool CoConfigStore::_readValue(const QString &key, QVariant &value)
{
    QSqlQuery query;
    if (!_prepareKeyQuery(query, QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?"), key))
        return false;
    // A failed query and a missing row both count as not found; a row whose VALUE is NULL is found
    // and gives a null variant.
    if (!query.exec() || !query.next())
        return false;
    value = query.value(0);
    return true;
}

bool CoConfigStore::_writeValue(const QString &key, const QVariant &value)
{
    QSqlQuery query;
    // REPLACE works through the primary key, so writing "a/b" overwrites a row stored as "A/B" and
    // leaves the new spelling.
    if (!_prepareKeyQuery(query, QStringLiteral("INSERT OR REPLACE INTO CONFIG(CATEGORY,NAME,VALUE) VALUES(?,?,?)"),
                          key))
        return false;
    query.bindValue(2, value);
    return query.exec();
}

void CoConfigStore::_insertIntoCache(const QString &key, const QVariant &value)
{
    const QString lk = key.toLower();
    auto it = mCache.constFind(lk);
    // An equal value causes no write and no notification. The comparison sees the cache alone:
    // once _sync has emptied it, writing the stored value again counts as a change and calls the
    // listeners.
    if (it != mCache.constEnd() && it->value == value)
        return;
    mCache.insert(lk, CacheEntry{key, value, true});

    auto lit = mListeners.constFind(lk);
    if (lit == mListeners.constEnd())
        return;
    for (const QPointer<QObject> &listener : *lit) {
        if (listener.isNull())
            continue;
        const QString listenerKey = mListenerKeys.value(listener.data());
        // Queued because the mutex is held: a listener called directly that read a setting would
        // deadlock. The call also runs in the listener's own thread.
        QMetaObject::invokeMethod(listener.data(), "configChanged", Qt::QueuedConnection,
                                  Q_ARG(QString, listenerKey), Q_ARG(QVariant, value));
    }
}

void CoConfigStore::_sync()
{
    if (mCache.isEmpty())
        return;
    for (auto it = mCache.constBegin(); it != mCache.constEnd(); ++it) {
        if (it->dirty)
            _writeValue(it->key, it->value);
    }
    // Entries that were only read go too, so the next read comes from the table, where the VARCHAR
    // column keeps numbers as text.
    mCache.clear();
}

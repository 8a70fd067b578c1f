#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

class CoSqlConnection;
class QSqlQuery;
class QTimer;

// The settings database "config.sqlite" in the application data folder, with a
// write-behind cache flushed every 15 seconds, one-way key aliases and change
// listeners. Reached only through CoConfig. Any thread may call it.
class CoConfigStore : public QObject
{
    Q_OBJECT

public:
    struct CacheEntry
    {
        QString key;     // as the caller last spelled it
        QVariant value;
        bool dirty = false;
    };

    static CoConfigStore *instance();

    bool readValue(const QString &key, QVariant &value);
    bool writeValue(const QString &key, const QVariant &value);
    bool deleteCategory(const QString &category);
    bool deleteValue(const QString &key);
    bool reset();
    void addAlias(const QString &key, const QString &aliasKey);
    void addListener(const QString &key, QObject *listener);

    // Writes pending values now; the timer does the same every 15 seconds.
    void flush();

    ~CoConfigStore() override;

private Q_SLOTS:
    void onTimeout();

private:
    explicit CoConfigStore(QObject *parent);

    bool _isOpen() const { return mOpen; }
    // Prepares sql with the key's category and name bound at 0 and 1; false when the
    // database is closed or the key has no "/".
    bool _prepareKeyQuery(QSqlQuery &query, const QString &sql, const QString &key);
    bool _readValue(const QString &key, QVariant &value);
    bool _writeValue(const QString &key, const QVariant &value);
    void _insertIntoCache(const QString &key, const QVariant &value);
    void _sync();
    void _onListenerDestroyed(QObject *listener);
    static void _onApplicationEnd();

    std::unique_ptr<CoSqlConnection> mConnection;
    bool mOpen = false;
    QTimer *mTimer = nullptr;
    QHash<QString, CacheEntry> mCache;
    QHash<QString, QStringList> mAliases;
    QHash<QString, QList<QPointer<QObject>>> mListeners;
    QHash<QObject *, QString> mListenerKeys; // the key each listener is told, as registered last

    static QMutex mMutex;
    static CoConfigStore *mInstance;
};

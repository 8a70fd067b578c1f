/*
 * Checks the store under CoConfig from the cache down to the SQLite file, with its aliases, its
 * listeners and its teardown. init() deletes the store and its file before each case, and the next
 * instance() call builds a new one. Reads through CoConfig show the store's own view, while
 * rowValue() and rowCase() show what has reached the disk, which takes a flush or the store's
 * destruction first. One case runs this program again as a child, where LV_PROBE_WRITE switches
 * probeWriteAndEnd() on and the cleanup off.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoConfigStore.h"
#include "CoStandardPaths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QThread>

namespace {

// Records the notifications in the order they arrive. The store cannot know this type, so
// configChanged() has to stay invokable through the meta-object, with its name and parameters
// unchanged.
class Listener : public QObject
{
    Q_OBJECT
public:
    // Appended to on the thread the listener lives in, so a case that moves the listener must also
    // read the list there.
    QList<QPair<QString, QVariant>> calls;
    Q_INVOKABLE void configChanged(const QString &key, const QVariant &value) { calls.append({key, value}); }
};

// Reads a row straight from the file, past the store's cache.
QVariant rowValue(const QString &category, const QString &name, bool *found = nullptr)
{
    QVariant result;
    bool present = false;
    {
        // The inner block ends the life of the query and the handle before removeDatabase(), which
        // otherwise warns that the connection is still in use. The connection name is its own, so
        // the store's connection is left alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(CoStandardPaths::data() + QStringLiteral("/config.sqlite"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
            q.addBindValue(category);
            q.addBindValue(name);
            if (q.exec() && q.next()) {
                // Tells a missing row from a row whose value is empty, which the returned variant
                // alone might not show.
                present = true;
                result = q.value(0);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    if (found)
        *found = present;
    return result;
}

// Gives the key as the row spells it, built from the columns and not from the arguments: asking
// for "viewer" and "sort" can return "VIEWER/SORT". The result is empty when there is no row.
QString rowCase(const QString &category, const QString &name)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek2"));
        db.setDatabaseName(CoStandardPaths::data() + QStringLiteral("/config.sqlite"));
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT CATEGORY || '/' || NAME FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
        q.addBindValue(category);
        q.addBindValue(name);
        if (q.exec() && q.next())
            result = q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek2"));
    return result;
}

// Destroying the store writes its waiting values, and the next instance() call starts a new store
// over the same file. With no store alive, instance() creates one just to be deleted.
void restartStore()
{
    delete CoConfigStore::instance();
}

class TstConfigStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Every test starts from a store over an empty database.
        restartStore();
        // The file goes after the store: the other way round, the old store would still have its
        // waiting values to write once the file was gone.
        QFile::remove(CoStandardPaths::data() + QStringLiteral("/config.sqlite"));
    }

    void cleanupTestCase()
    {
        // In the child process the store must stay alive here. Deleting it would write the value
        // early, and the parent's case would no longer test the application's teardown.
        if (qEnvironmentVariableIsEmpty("LV_PROBE_WRITE"))
            restartStore();
    }

    void valueTypesBeforeAndAfterFlush()
    {
        QVERIFY(CoConfig::setValue("Test/Bool", true));
        QVERIFY(CoConfig::setValue("Test/Double", 0.5));
        QVERIFY(CoConfig::setValue("Test/Int", 42));
        // Until the flush the cache holds the variants as they were given, types included.
        QCOMPARE(CoConfig::value("Test/Bool").type(), QVariant::Bool);
        QCOMPARE(CoConfig::value("Test/Double").type(), QVariant::Double);

        CoConfigStore::instance()->flush();
        // After the flush values are read from the database as text, true as "1" and 0.5 as "0.5".
        // Callers that need a type must convert or use the typed getters.
        QCOMPARE(CoConfig::value("Test/Bool"), QVariant(QStringLiteral("1")));
        QCOMPARE(CoConfig::value("Test/Double"), QVariant(QStringLiteral("0.5")));
        QCOMPARE(CoConfig::value("Test/Bool").toBool(), true);
        QCOMPARE(CoConfig::intValue("Test/Int", 0), 42);
        QCOMPARE(CoConfig::doubleValue("Test/Double", 0.0), 0.5);
    }

    void keysAreCaseInsensitiveAndRowKeepsLastCase()
    {
        CoConfig::setValue("Viewer/Sort", 3);
        QCOMPARE(CoConfig::intValue("viewer/SORT", 0), 3);
        CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::intValue("VIEWER/sort", 0), 3);
        // Another spelling of the same key updates the existing row and also replaces the spelling
        // kept in it.
        CoConfig::setValue("VIEWER/SORT", 4);
        CoConfigStore::instance()->flush();
        QCOMPARE(rowCase("viewer", "sort"), QStringLiteral("VIEWER/SORT"));
        QCOMPARE(rowValue("viewer", "sort").toString(), QStringLiteral("4"));
    }

    void keySplitsAtFirstSlash()
    {
        CoConfig::setValue("A/b/c", QStringLiteral("x"));
        CoConfigStore::instance()->flush();
        bool found = false;
        // Just the first slash separates: the category is "A" and the name "b/c".
        QCOMPARE(rowValue("A", "b/c", &found).toString(), QStringLiteral("x"));
        QVERIFY(found);
    }

    void keyWithoutSlashLivesUntilFlush()
    {
        // Without a slash there is no category to store the value under. The write is accepted and
        // readable from the cache, but the flush does not keep it, so the later read gives the
        // default.
        QVERIFY(CoConfig::setValue("NoSlashKey", 7));
        QCOMPARE(CoConfig::intValue("NoSlashKey", -1), 7);
        CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::intValue("NoSlashKey", -1), -1);
    }

    void aliases_data()
    {
        QTest::addColumn<bool>("bothWays");
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<bool>("otherWritten");
        QTest::newRow("both ways, write main") << true << "ExplorerWidget/List.Sort" << true;
        QTest::newRow("both ways, write alias") << true << "Viewer/Sort" << true;
        // An alias works in one direction: addAlias(a, b) carries a write of a over to b, while a
        // write of b leaves a unset.
        QTest::newRow("one way, write target") << false << "Viewer/Sort" << false;
        QTest::newRow("one way, write source") << false << "ExplorerWidget/List.Sort" << true;
    }

    void aliases()
    {
        QFETCH(bool, bothWays);
        QFETCH(QString, writeKey);
        QFETCH(bool, otherWritten);
        const QString a = QStringLiteral("ExplorerWidget/List.Sort");
        const QString b = QStringLiteral("Viewer/Sort");
        CoConfig::addAlias(a, b);
        // With both directions set, one write must still end after one copy, and the other key's
        // listener is told once, not in a loop.
        if (bothWays)
            CoConfig::addAlias(b, a);
        Listener la, lb;
        CoConfig::addListener(a, &la);
        CoConfig::addListener(b, &lb);

        CoConfig::setValue(writeKey, 5);
        const QString other = writeKey == a ? b : a;
        // The copy is readable at once; the listener hears of it only when events are processed.
        QCOMPARE(CoConfig::intValue(other, -1), otherWritten ? 5 : -1);
        QCoreApplication::processEvents();
        Listener &otherListener = writeKey == a ? lb : la;
        QCOMPARE(otherListener.calls.size(), otherWritten ? 1 : 0);

        CoConfigStore::instance()->flush();
        bool found = false;
        const QStringList parts = other.split('/');
        // The aliased value has a row of its own in the database, so the alias is applied on
        // writing and not just on reading.
        rowValue(parts.at(0), parts.at(1), &found);
        QCOMPARE(found, otherWritten);
    }

    void listenersAreToldQueuedWithTheirOwnKey()
    {
        Listener listener;
        CoConfig::addListener("Explorer/Mode", &listener);
        // Written in another case than registered: the match ignores case, and the listener gets
        // back the spelling it registered with.
        CoConfig::setValue("EXPLORER/MODE", 2);
        QVERIFY(listener.calls.isEmpty()); // queued, not direct
        QCoreApplication::processEvents();
        QCOMPARE(listener.calls.size(), 1);
        QCOMPARE(listener.calls.at(0).first, QStringLiteral("Explorer/Mode"));
        QCOMPARE(listener.calls.at(0).second, QVariant(2));

        // An equal value stores nothing and tells nobody.
        CoConfig::setValue("Explorer/Mode", 2);
        QCoreApplication::processEvents();
        QCOMPARE(listener.calls.size(), 1);

        // After a flush the cache is empty: the same value is news again.
        CoConfigStore::instance()->flush();
        // The cached 2 is gone after the flush, so there is nothing to compare the new value with
        // and the listener is told a second time.
        CoConfig::setValue("Explorer/Mode", 2);
        QCoreApplication::processEvents();
        QCOMPARE(listener.calls.size(), 2);
    }

    void destroyedListenersAreForgottenUnderEveryKey()
    {
        auto *listener = new Listener;
        CoConfig::addListener("One/Key", listener);
        CoConfig::addListener("Two/Key", listener);
        delete listener;
        QVERIFY(CoConfig::setValue("One/Key", 1));
        QVERIFY(CoConfig::setValue("Two/Key", 1));
        QCoreApplication::processEvents(); // would crash on a dangling listener
    }

    void listenerOnAnotherThreadIsToldThere()
    {
        QThread thread;
        thread.start();
        auto *listener = new Listener;
        // Queued calls are delivered by the event loop of the thread an object lives in, so the
        // notification has to arrive on this one.
        listener->moveToThread(&thread);
        CoConfig::addListener("Thread/Key", listener);
        CoConfig::setValue("Thread/Key", 9);
        QVERIFY(LvTest::waitFor([&] {
            QVariant calls;
            // The list is read on the listener's own thread, which avoids a race with
            // configChanged() appending to it. The blocking call needs that thread's event loop to
            // be running.
            QMetaObject::invokeMethod(listener, [&] { calls = listener->calls.size(); },
                                      Qt::BlockingQueuedConnection);
            return calls.toInt() == 1;
        }));
        // Deleted on its own thread, and waited for, so that the next write surely comes after the
        // listener is gone.
        QMetaObject::invokeMethod(listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
        QVERIFY(CoConfig::setValue("Thread/Key", 10));
        thread.quit();
        thread.wait();
    }

    void deleteCategoryFlushesFirst()
    {
        CoConfig::setValue("Viewer/Recent", 1);
        CoConfig::setValue("Other/Pending", 2);
        // Deleting one category first flushes everything that waits, so Other/Pending reaches the
        // disk without a flush() of its own.
        QVERIFY(CoConfig::deleteCategory("Viewer"));
        QCOMPARE(CoConfig::intValue("Viewer/Recent", -1), -1);
        bool found = false;
        QCOMPARE(rowValue("Other", "Pending", &found).toString(), QStringLiteral("2"));
        QVERIFY(found);
    }

    void destructionWritesPendingValues()
    {
        CoConfig::setValue("Exit/Value", QStringLiteral("kept"));
        restartStore();
        bool found = false;
        QCOMPARE(rowValue("Exit", "Value", &found).toString(), QStringLiteral("kept"));
        QCOMPARE(CoConfig::stringValue("Exit/Value", QString()), QStringLiteral("kept"));
    }

    void applicationEndWritesPendingValues()
    {
        // A child process writes and ends without deleting the store: the application
        // object's teardown must still write the value.
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A home of its own keeps the child away from the database this process uses.
        env.insert("LV_TEST_HOME", home.path());
        env.insert("LV_PROBE_WRITE", "1");
        child.setProcessEnvironment(env);
        // The arguments select this class and the single slot the child is to run.
        child.start(QCoreApplication::applicationFilePath(), {"configstore", "probeWriteAndEnd"});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);
        // A write that comes too late need not change the exit code, so the output is searched for
        // the message as well.
        QVERIFY2(!output.contains("database not open"), output.constData());

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
        db.setDatabaseName(home.path() + "/.qttest/share/LumivandraX/config.sqlite");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT VALUE FROM CONFIG WHERE CATEGORY='Probe' AND NAME='AtEnd'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("written"));
        // Query and handle are emptied by hand, as both live to the end of the function and would
        // keep the connection in use during removeDatabase().
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("child"));
    }

    // Runs only inside the child process of applicationEndWritesPendingValues.
    void probeWriteAndEnd()
    {
        // In an ordinary run this slot has nothing to do and passes.
        if (qEnvironmentVariableIsEmpty("LV_PROBE_WRITE"))
            return;
        QVERIFY(CoConfig::setValue("Probe/AtEnd", QStringLiteral("written")));
    }

    void resetDropsEverySetting()
    {
        CoConfig::setValue("Keep/Me", 1);
        CoConfigStore::instance()->flush();
        QVERIFY(CoConfig::reset());
        QCOMPARE(CoConfig::intValue("Keep/Me", -1), -1);
        restartStore(); // the next start creates the table again
        QVERIFY(CoConfig::setValue("Keep/Me", 3));
        CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::intValue("Keep/Me", -1), 3);
    }

    void unopenableDatabaseFailsEverything()
    {
        restartStore();
        const QString path = CoStandardPaths::data() + QStringLiteral("/config.sqlite");
        QFile::remove(path);
        // SQLite cannot open a folder as a database, which makes the open fail whatever the user's
        // rights are.
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        Listener listener;
        CoConfig::addListener("Closed/Key", &listener);
        QVERIFY(!CoConfig::setValue("Closed/Key", 1));
        // The refused value must not linger in the cache either, so the default comes back.
        QCOMPARE(CoConfig::intValue("Closed/Key", -7), -7);
        QVERIFY(!CoConfig::deleteCategory("Closed"));
        QCoreApplication::processEvents();
        QVERIFY(listener.calls.isEmpty());
        restartStore();
        // init() removes a file, which does not work on a folder; left here, it would make the
        // following cases fail.
        QVERIFY(QDir(path).removeRecursively());
    }

    void workerThreadsReadAndWrite()
    {
        CoConfig::setValue("Main/Value", 11);
        CoConfigStore::instance()->flush();
        std::atomic<int> seen{0};
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([t, &seen] {
                for (int i = 0; i < 50; ++i) {
                    // Thread and round are both part of the key, so no two of the 200 writes share
                    // one.
                    CoConfig::setValue(QStringLiteral("Worker/K%1_%2").arg(t).arg(i), i);
                    if (CoConfig::intValue("Main/Value", 0) == 11)
                        ++seen;
                    // Rounds 0, 10, 20, 30 and 40 flush, so flushes of one thread overlap with
                    // reads and writes of the others.
                    if (i % 10 == 0)
                        CoConfigStore::instance()->flush(); // database work off the GUI thread
                    CoConfig::intValue(QStringLiteral("Missing/K%1").arg(i), 0);
                }
            }));
            threads.last()->start();
        }
        for (QThread *th : threads) {
            QVERIFY(th->wait(30000));
            delete th;
        }
        // 4 threads with 50 rounds each: every read of Main/Value must have found 11, also while
        // another thread was flushing.
        QCOMPARE(seen.load(), 200);
        // The last flush of a worker comes in round 40, so later values may still be waiting.
        CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::intValue("Worker/K3_49", -1), 49);
        QCOMPARE(rowValue("Worker", "K2_48").toString(), QStringLiteral("48"));
    }
};

} // namespace

LV_TEST_CLASS(TstConfigStore)
#include "tst_configstore.moc"

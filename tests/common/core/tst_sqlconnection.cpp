// Per-thread SQLite connections: one per thread under its own name, set up by the
// owner's statements, gone with the thread or the owner, and prepared statements
// kept with them.
#include "LvTest.h"

#include "CoSqlConnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <sys/stat.h>

namespace {

int scalar(QSqlDatabase db, const QString &statement)
{
    QSqlQuery query(db);
    return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TstSqlConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    std::unique_ptr<LvTest::WarningCatcher> mWarnings;

    QString file(const char *name) { return mHolder.path() + QLatin1Char('/') + QLatin1String(name); }

private Q_SLOTS:
    void init() { mWarnings.reset(new LvTest::WarningCatcher); }

    void cleanup()
    {
        const QStringList warnings = mWarnings->messages();
        mWarnings.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // What a store learnt of the user's files is readable by its owner alone: a new
    // file and the journals SQLite makes beside it, whatever the umask, and an older
    // file another version left open to others.
    void theFileAndItsJournalsAreOwnersOnly_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("a new file") << false;
        QTest::newRow("an older file open to others") << true;
    }
    void theFileAndItsJournalsAreOwnersOnly()
    {
        QFETCH(bool, older);
        const QString path = file(older ? "older.sqlite" : "new.sqlite");
        const mode_t mask = ::umask(022);
        if (older)
            QVERIFY(LvTest::writeFile(path, QByteArray()));
        {
            CoSqlConnection connection("private", path, {"PRAGMA journal_mode = WAL;"});
            QSqlDatabase db = connection.database();
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE T(A)"));
            QVERIFY(QSqlQuery(db).exec("INSERT INTO T VALUES('/home/anna/private/holiday.jpg')"));
            for (const char *suffix : {"", "-wal", "-shm"})
                QVERIFY2(LvTest::fileMode(path + suffix) == 0600, suffix);
        }
        ::umask(mask);
    }

    void eachThreadHasItsOwnSetUpConnection()
    {
        CoSqlConnection connection("store", file("a.sqlite"), {"PRAGMA foreign_keys = ON;"});
        QSqlDatabase mine = connection.database();
        QVERIFY(mine.isOpen());
        QCOMPARE(mine.connectionName(), QStringLiteral("store"));
        QCOMPARE(scalar(mine, "PRAGMA foreign_keys"), 1);
        QVERIFY(QSqlQuery(mine).exec("CREATE TABLE T(A)"));

        QString otherName;
        int otherKeys = -1;
        int rows = -1;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            QSqlDatabase db = connection.database();
            otherName = db.connectionName();
            otherKeys = scalar(db, "PRAGMA foreign_keys");
            QSqlQuery(db).exec("INSERT INTO T VALUES(1)");
            rows = scalar(db, "SELECT COUNT(*) FROM T");
        }));
        thread->start();
        QVERIFY(thread->wait(30000));
        QVERIFY(otherName.startsWith("store@"));
        QCOMPARE(otherKeys, 1);
        QCOMPARE(rows, 1);
        // The thread's connection ended with it.
        QVERIFY(!QSqlDatabase::connectionNames().contains(otherName));
        QCOMPARE(scalar(mine, "SELECT COUNT(*) FROM T"), 1);
        mine = QSqlDatabase();
    }

    void aNewOwnerOfTheNameReopens()
    {
        {
            CoSqlConnection first("store", file("b.sqlite"));
            QVERIFY(QSqlQuery(first.database()).exec("CREATE TABLE B(X)"));
        }
        QVERIFY(!QSqlDatabase::connectionNames().contains("store"));
        CoSqlConnection second("store", file("c.sqlite"));
        QCOMPARE(second.database().databaseName(), file("c.sqlite"));
        QCOMPARE(scalar(second.database(), "SELECT COUNT(*) FROM sqlite_master"), 0);

        // A newer object of the name takes over a thread that still holds the older
        // one's connection.
        CoSqlConnection third("store", file("b.sqlite"));
        QCOMPARE(scalar(third.database(), "SELECT COUNT(*) FROM sqlite_master"), 1);
    }

    void preparedStatementsAreKeptWithTheConnection()
    {
        CoSqlConnection connection("prepared", file("d.sqlite"));
        QVERIFY(QSqlQuery(connection.database()).exec("CREATE TABLE T(A)"));
        QSqlQuery &insert = connection.prepared("INSERT INTO T VALUES(?)");
        QCOMPARE(&connection.prepared("INSERT INTO T VALUES(?)"), &insert);
        for (int i = 0; i < 3; ++i) {
            insert.addBindValue(i);
            QVERIFY(insert.exec());
        }
        QSqlQuery &sum = connection.prepared("SELECT SUM(A) FROM T");
        QVERIFY(sum.exec() && sum.next());
        QCOMPARE(sum.value(0).toInt(), 3);
        sum.finish();

        QSqlQuery &broken = connection.prepared("SELECT * FROM missing");
        QVERIFY(!broken.exec());

        connection.close(); // statements go first: no "still in use" warning
        QVERIFY(!QSqlDatabase::connectionNames().contains("prepared"));
        QSqlQuery &again = connection.prepared("SELECT SUM(A) FROM T");
        QVERIFY(again.exec() && again.next());
        QCOMPARE(again.value(0).toInt(), 3);
    }
};

LV_TEST_CLASS(TstSqlConnection)
#include "tst_sqlconnection.moc"

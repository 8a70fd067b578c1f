// The media database at its edges, each in a process of its own: a damaged file
// found at opening is moved aside with its journal files and replaced by a new
// one; after the tables are dropped every query fails while the thumbnail folder
// can still be measured and deleted.
#include "LvTest.h"

#include "CoSettings.h"
#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFixture.h"

namespace TF = ThumbnailFixture;

class TstMediaDbRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("LV_PROBE_MALFORMED")) {
            // A database whose first page is damaged after its header.
            QDir().mkpath(CoStandardPaths::data());
            TF::sql("CREATE TABLE T(A)");
            QFile file(TF::databasePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(100));
            file.write(QByteArray(400, char(0xFF)));
            return;
        }
        // Garbage where the database should be, a stale write-ahead log beside it,
        // and the remains of an earlier recovery.
        const QString base = TF::databasePath();
        QVERIFY(LvTest::writeFile(base, QByteArray(8192, 'G')));
        QVERIFY(LvTest::writeFile(base + "-wal", QByteArray("stale log") + QByteArray(4000, 'W')));
        QVERIFY(LvTest::writeFile(base + ".corrupt", "older damaged file"));
        QVERIFY(LvTest::writeFile(base + ".corrupt-shm", "older shared memory"));
    }

    void corruptFileIsMovedAsideWithItsLog()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        QVERIFY(db->isValid());
        const QString base = TF::databasePath();
        QCOMPARE(LvTest::readFile(base + ".corrupt"), QByteArray(8192, 'G'));
        QVERIFY(LvTest::readFile(base + ".corrupt-wal").startsWith("stale log"));
        QVERIFY(!QFileInfo::exists(base + ".corrupt-shm")); // the older set is gone whole
        QVERIFY(CoSettings::getLogs().contains("ThumbnailDatabase Database corrupt: 26"));

        const QString path = TF::writePicture(mHolder.path() + "/a.png", QSize(20, 10));
        FileItem item(path);
        bool valid = false;
        QVERIFY(db->updateThumbnail(item, valid));
        QVERIFY(db->setFlag(path, 1, false));
        QCOMPARE(db->flag(path), 1);
        QCOMPARE(TF::sql("SELECT COUNT(*) FROM IMAGES3").value(0).value(0).toInt(), 1);
        QCOMPARE(TF::sql("PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
    }

    void damagedDatabaseIsMovedAside()
    {
        // SQLite reports the damage when the tables are created; a child process
        // opens such a file.
        QTemporaryDir home;
        const TF::ChildRun child =
            TF::runChild("mediadbrecovery", "probeMalformedOpening", home.path(), "LV_PROBE_MALFORMED");
        QVERIFY2(!child.crashed && child.exitCode == 0, qPrintable(child.output));
        QVERIFY2(child.output.contains("Database corrupt: 11"), qPrintable(child.output));
    }

    // Runs only in the child process of damagedDatabaseIsMovedAside.
    void probeMalformedOpening()
    {
        if (qEnvironmentVariableIsEmpty("LV_PROBE_MALFORMED"))
            return;
        const QByteArray damaged = LvTest::readFile(TF::databasePath());
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        QVERIFY(db->isValid());
        QCOMPARE(LvTest::readFile(TF::databasePath() + ".corrupt"), damaged);
        FileItem item(mHolder.path() + "/none.png");
        QVERIFY(db->insertDB(item));
        qInfo("%s", qPrintable(CoSettings::getLogs()));
    }

    void thumbnailFolderIsMeasuredAndDeletedWithoutFollowingLinks()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString base = db->thumbnailBasePath();
        QVERIFY(db->deleteThumbnailImages());
        QVERIFY(!QFileInfo::exists(base));
        QCOMPARE(db->thumbnailDirectorySize(), 0);

        QVERIFY(LvTest::writeFile(base + "/1/1001", QByteArray(100, 'a')));
        QVERIFY(LvTest::writeFile(base + "/2/2002", QByteArray(20, 'b')));
        QVERIFY(LvTest::writeFile(base + "/.hidden", QByteArray(3, 'c')));
        const QString outside = mHolder.path() + "/outside";
        QVERIFY(LvTest::writeFile(outside + "/precious", QByteArray(1000, 'p')));
        QVERIFY(QFile::link(outside, base + "/7"));
        QCOMPARE(db->thumbnailDirectorySize(), 123);

        QVERIFY(db->deleteThumbnailImages());
        QVERIFY(!QFileInfo::exists(base));
        QCOMPARE(LvTest::readFile(outside + "/precious").size(), 1000);
    }

    void droppedTablesFailEveryQuery()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString path = mHolder.path() + "/a.png";
        QVERIFY(db->deleteTables());
        QVERIFY(!db->isValid());

        FileItem item(path);
        QVERIFY(!db->selectDB(item));
        QVERIFY(!item.needsUpdate);
        QVERIFY(!db->insertDB(item));
        bool found = true;
        QCOMPARE(db->flag(path, &found), 0);
        QVERIFY(!found);
        QVERIFY(!db->setFlag(path, 0, true));
        QString file;
        QVERIFY(!db->filePathFromId(1, file));
        bool valid = false;
        QVERIFY(!db->updateThumbnail(item, valid));
        QVERIFY(TF::sql("SELECT name FROM sqlite_master WHERE type='table'").isEmpty());
    }
};

LV_TEST_CLASS(TstMediaDbRecovery)
#include "tst_mediadbrecovery.moc"

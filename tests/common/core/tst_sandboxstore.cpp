/*
 * Checks the grant store behind the sandbox: a tree of granted folders in memory, backed by rows
 * in an SQLite file. The tests build a store, grant, look up, list and remove folders through it,
 * and read the file over a connection of their own to see what was really written. Building a
 * second store on the same file stands for a restart. Tree and file can differ on purpose, since
 * removing a grant leaves its row. init() deletes the file, so each test starts without stored
 * grants.
 */
#include "LvTest.h"

#include "CoSandboxPrivate.h"
#include "CoStandardPaths.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

// A connection name of its own, because adding a connection under a name already in use replaces
// the existing one.
const QString kCheckConnection = QStringLiteral("tst_sandboxstore");

QString databasePath()
{
    return CoStandardPaths::data() + "/sandbox.sqlite";
}

// Runs statements on the store's file through a connection of the test's own.
QStringList query(const QString &statement, const QVariantList &binds = {})
{
    // Only the first column of each row is returned. A failed open or statement gives an empty
    // list, the same as a query without rows.
    QStringList rows;
    {
        // The inner block ends the life of the database handle and the query before
        // removeDatabase(), which needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kCheckConnection);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(statement);
            for (const QVariant &v : binds)
                q.addBindValue(v);
            if (q.exec()) {
                while (q.next())
                    rows << q.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return rows;
}

QStringList storedPaths()
{
    QStringList rows = query("SELECT PATH FROM DIR2");
    // Sorted, so the comparisons do not depend on the order in which rows were written or read.
    rows.sort();
    return rows;
}

} // namespace

class TstSandboxStore : public QObject
{
    Q_OBJECT

    QString mHome;

    QString home(const QString &rel = QString()) const { return rel.isEmpty() ? mHome : mHome + "/" + rel; }

private Q_SLOTS:
    void initTestCase()
    {
        mHome = QDir::cleanPath(QDir::homePath());
        // The older-table test needs this match: the row it expects to be left behind is the
        // standard pictures folder.
        QCOMPARE(CoStandardPaths::pictures(), home("Pictures"));
        for (const char *dir : {"Pictures/2017", "Movies", "Music"})
            QVERIFY(QDir().mkpath(home(dir)));
    }

    void init()
    {
        CoSandboxPrivate::setEnabledForTesting(true);
        CoSandboxPrivate::setDeniedDirsForTesting({});
        QFile::remove(databasePath());
    }

    void cleanupTestCase() { CoSandboxPrivate::setEnabledForTesting(false); }

    // Both rows are put into the old DIR table before a store exists. Building the store carries
    // Music over to DIR2 and leaves Pictures out, while DIR itself keeps its 2 rows.
    void olderTableMovesOverWithoutPictures()
    {
        QDir().mkpath(CoStandardPaths::data());
        query("CREATE TABLE DIR (_ID INTEGER NOT NULL,PATH VARCHAR NOT NULL,BOOKMARK VARCHAR,PRIMARY KEY(_ID))");
        // A real bookmark text is needed, because the row carried over has to resolve when
        // checkDir() looks below Music.
        const QString disk = CoSandboxPrivate::createBookmark(home("Music"));
        QVERIFY(!disk.isEmpty());
        query("INSERT INTO DIR(PATH,BOOKMARK) VALUES(?,?)", {home("Pictures"), "x"});
        query("INSERT INTO DIR(PATH,BOOKMARK) VALUES(?,?)", {home("Music"), disk});

        CoSandboxPrivate store({});
        QCOMPARE(storedPaths(), QStringList{home("Music")});
        QCOMPARE(query("SELECT PATH FROM DIR").size(), 2);
        QCOMPARE(store.count(), 1);
        QVERIFY(store.checkDir(home("Music/x")));
        QVERIFY(!store.checkDir(home("Pictures")));
    }

    // The folders the user granted are readable by their owner alone, whatever the
    // umask: a new store, and an older one another version left open to others.
    void theStoreIsOwnersOnly_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("a new store") << false;
        QTest::newRow("an older store open to others") << true;
    }
    void theStoreIsOwnersOnly()
    {
        QFETCH(bool, older);
        // A umask of 022 would leave a plainly created file at 0644, which the older store is
        // checked to have. The 0600 found afterwards must therefore come from the store itself,
        // and the data folder has to end at 0700.
        const mode_t mask = ::umask(022);
        if (older) {
            QDir().mkpath(CoStandardPaths::data());
            query("CREATE TABLE DIR2 (_ID INTEGER NOT NULL,PATH VARCHAR NOT NULL,BOOKMARK VARCHAR,"
                  "PRIMARY KEY(_ID),UNIQUE(PATH))");
            QCOMPARE(LvTest::fileMode(databasePath()), 0644);
        }
        {
            CoSandboxPrivate store({});
            QVERIFY(store.addDir(home("Music")));
            QCOMPARE(LvTest::fileMode(databasePath()), 0600);
        }
        ::umask(mask);
        QCOMPARE(storedPaths(), QStringList{home("Music")});
        QCOMPARE(LvTest::fileMode(CoStandardPaths::data()), 0700);
    }

    // With no grant the store still lists the path down to home, one component at a time, so that
    // a browser can get there; home itself lists nothing. The preset volume is shown under
    // /Volumes but does not count as a grant.
    void noGrantShowsTheWayHome()
    {
        CoSandboxPrivate store({"/Volumes/Disk"});
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.checkDir(home()));
        QStringList names;
        QVERIFY(store.listDir(home(), names));
        QVERIFY(names.isEmpty());
        // "/" lists the first component of home; the preset volume is never listed there.
        QVERIFY(store.listDir("/", names));
        // Field 0 is the empty text before the leading slash, so field 1 is the first component:
        // "home" for "/home/u".
        QCOMPARE(names, QStringList{home().section('/', 1, 1)});
        QVERIFY(store.listDir("/Volumes", names));
        QCOMPARE(names, QStringList{"Disk"});
    }

    // A grant covers whole components below it, whether or not they exist yet, and case matters:
    // "Pictures/not-made-yet" passes, "pictures" and "Pictures2" do not.
    void oneGrantCoversItsSubtree()
    {
        CoSandboxPrivate store({});
        QVERIFY(store.addDir(home("Pictures")));
        QCOMPARE(store.count(), 1);
        QVERIFY(store.checkDir(home("Pictures")));
        QVERIFY(store.checkDir(home("Pictures/2017")));
        QVERIFY(store.checkDir(home("Pictures/not-made-yet")));
        QVERIFY(!store.checkDir(home()));
        QVERIFY(!store.checkDir(home("pictures")));
        QVERIFY(!store.checkDir(home("Pictures2")));

        // Filled beforehand to show that listDir() replaces the list rather than adding to it.
        QStringList names{"stale"};
        QVERIFY(store.listDir(home(), names));
        QCOMPARE(names, QStringList{"Pictures"});
        // False means that the folder is covered by a grant, so the store has no list of its own
        // to offer. True comes with the names leading to grants, or with none, as for
        // "/no-such-top".
        QVERIFY(!store.listDir(home("Pictures"), names));
        QVERIFY(!store.listDir(home("Pictures/2017"), names));
        QVERIFY(store.listDir("/no-such-top", names));
        QVERIFY(names.isEmpty());
        QCOMPARE(storedPaths(), QStringList{home("Pictures")});
    }

    void invalidPathsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("Users/u");
    }
    void invalidPathsAreRefused()
    {
        QFETCH(QString, path);
        CoSandboxPrivate store({});
        QStringList names;
        QVERIFY(!store.checkDir(path));
        QVERIFY(!store.addDir(path));
        QVERIFY(!store.removeDir(path));
        QVERIFY(!store.listDir(path, names));
    }

    // The second call reports success because the folder is already covered, but adds neither a
    // count nor a row.
    void grantBelowAGrantChangesNothing()
    {
        CoSandboxPrivate store({});
        QVERIFY(store.addDir(home()));
        QVERIFY(store.addDir(home("Pictures")));
        QCOMPARE(store.count(), 1);
        QCOMPARE(storedPaths(), QStringList{home()});
    }

    // Granting home takes in the two grants below it: the count falls from 2 to 1 and their rows
    // leave the file as well, so a later start does not bring them back.
    void grantAboveReplacesTheGrantsBelow()
    {
        CoSandboxPrivate store({});
        QVERIFY(store.addDir(home("Pictures")));
        QVERIFY(store.addDir(home("Movies")));
        QCOMPARE(store.count(), 2);
        QCOMPARE(storedPaths(), (QStringList{home("Movies"), home("Pictures")}));
        QVERIFY(store.addDir(home()));
        QCOMPARE(store.count(), 1);
        QCOMPARE(storedPaths(), QStringList{home()});
        QStringList names;
        QVERIFY(!store.listDir(home(), names));
    }

    void sameGrantTwiceKeepsOneRow()
    {
        CoSandboxPrivate store({});
        QVERIFY(store.addDir(home("Music")));
        // The trailing slash is dropped before storing, so both calls mean the same path and one
        // row remains.
        QVERIFY(store.addDir(home("Music/")));
        QCOMPARE(query("SELECT COUNT(*) FROM DIR2"), QStringList{"1"});
    }

    // The denial of Pictures reaches down to Pictures/2017. A refused folder leaves no trace in
    // the tree or in the file.
    void unreachableFolderIsNotGranted()
    {
        CoSandboxPrivate::setDeniedDirsForTesting({home("Pictures")});
        CoSandboxPrivate store({});
        QVERIFY(!store.addDir(home("Pictures")));
        QVERIFY(!store.addDir(home("Pictures/2017")));
        QVERIFY(!store.addDir(home("missing")));
        QVERIFY(store.addDir(home("Movies")));
        QCOMPARE(store.count(), 1);
        QCOMPARE(storedPaths(), QStringList{home("Movies")});
    }

    void grantsComeBackAtTheNextStart()
    {
        QTemporaryDir dir;
        const QString gone = dir.path() + "/gone";
        QVERIFY(QDir().mkpath(gone));
        {
            CoSandboxPrivate store({});
            QVERIFY(store.addDir(home("Movies")));
            QVERIFY(store.addDir(gone));
            int dropped = -1;
            // Dropped from the tree only; the row stays for the next start.
            QVERIFY(store.removeDir(home("Movies"), &dropped));
            QCOMPARE(dropped, 1);
            QVERIFY(!store.checkDir(home("Movies")));
        }
        QVERIFY(QDir(gone).removeRecursively());

        CoSandboxPrivate store({});
        // The store has already read the rows when it was built; loading them again gives 2 and
        // does not double the count.
        QCOMPARE(store.loadDirAll(), 2);
        // Pending bookmarks count until a lookup takes them.
        QCOMPARE(store.count(), 2);
        QVERIFY(store.checkDir(home("Movies/a")));
        // The lookup tries the pending bookmark, finds the folder gone and discards it, so the
        // count falls to 1. The file keeps both rows, and removeDirAll() then reports only the one
        // grant left in the tree.
        QVERIFY(!store.checkDir(gone));
        QCOMPARE(store.count(), 1);
        QCOMPARE(storedPaths().size(), 2);
        QCOMPARE(store.removeDirAll(), 1);
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.checkDir(home("Movies")));
    }

    // The rows fail in different ways: text that is not base64, base64 of something else, the
    // "LVBM1:" prefix with a path that is not absolute, and a text of 100000 characters.
    void strangeBookmarkTextsDoNotResolve_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not base64") << QStringLiteral("%%%");
        QTest::newRow("other data") << QString::fromLatin1(QByteArray("bookmark").toBase64());
        QTest::newRow("relative path") << QString::fromLatin1(QByteArray("LVBM1:Users/u").toBase64());
        QTest::newRow("oversized") << QString(100000, QLatin1Char('A'));
    }
    void strangeBookmarkTextsDoNotResolve()
    {
        QFETCH(QString, text);
        QDir().mkpath(CoStandardPaths::data());
        {
            // Built and closed at once, only to have the DIR2 table made that the next statement
            // writes to.
            CoSandboxPrivate store({});
        }
        query("INSERT INTO DIR2(PATH,BOOKMARK) VALUES(?,?)", {home("Music"), text});
        CoSandboxPrivate store({});
        // The bad text counts as a pending bookmark until the first lookup; that lookup fails to
        // resolve it and drops it, which brings the count to 0.
        QCOMPARE(store.count(), 1);
        QVERIFY(!store.checkDir(home("Music")));
        QCOMPARE(store.count(), 0);
    }

    void rootGrantCoversEverything()
    {
        CoSandboxPrivate store({});
        QVERIFY(store.addDir("/"));
        QVERIFY(store.checkDir("/"));
        QVERIFY(store.checkDir(home("Pictures")));
        QStringList names;
        // With the root granted the whole tree is covered, so even "/" has no list of its own.
        QVERIFY(!store.listDir("/", names));
        int dropped = 0;
        QVERIFY(store.removeDir("/", &dropped));
        QCOMPARE(dropped, 1);
        QVERIFY(!store.checkDir("/"));
    }

    void storedRootGrantGoesWithRemoveAll()
    {
        {
            CoSandboxPrivate store({});
            QVERIFY(store.addDir("/"));
        }
        // Read back, the root grant waits as a pending bookmark on the root node.
        CoSandboxPrivate store({});
        QCOMPARE(store.count(), 1);
        QCOMPARE(store.removeDirAll(), 1);
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.checkDir(home("Pictures")));
    }

    // With the switch off every check passes and addDir() succeeds without recording a grant, so
    // removing Music drops 0. listDir() still empties the list it is given, although it returns
    // false.
    void notSandboxedEverythingIsOpen()
    {
        CoSandboxPrivate::setEnabledForTesting(false);
        CoSandboxPrivate store({});
        QCOMPARE(store.loadDirAll(), 0);
        QVERIFY(store.checkDir(home("anything")));
        QVERIFY(store.addDir(home("Music")));
        int dropped = -1;
        QVERIFY(store.removeDir(home("Music"), &dropped));
        QCOMPARE(dropped, 0);
        QStringList names{"x"};
        QVERIFY(!store.listDir("/", names));
        QVERIFY(names.isEmpty());
        QCOMPARE(store.removeDirAll(), 0);
    }
};

LV_TEST_CLASS(TstSandboxStore)
#include "tst_sandboxstore.moc"

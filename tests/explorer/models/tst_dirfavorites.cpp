// The favourites store over its own database in the test's data folder, and the
// list model over it: the first run, additions at each position, drops that add
// or move, moves that change nothing, gaps left by removals, renames, the reset of
// the preferences from their own thread, and a database that cannot be opened.
#include "LvTest.h"

#include "CoStandardPaths.h"
#include "DirFavManager.h"
#include "DirFavModel.h"
#include "FS.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

// Drives one shared favourites store and a list model over it, and checks each change in up to
// three places: the list in memory, the rows in the database file and the signals sent. Test
// functions begin by replacing the store, through helpers that delete the running instance and ask
// for a new one, so no links carry over between them. Folders are real directories under a
// temporary root, because the store refuses a path that is missing or is not a folder. The file is
// read over a separate connection, so the rows compared are those actually written.
FS::PathInfo loc(const QString &path)
{
    return FS::PathInfo::fromPath(path);
}

} // namespace

class TstDirFavorites : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Set in initTestCase; folder() gives usable paths only after that.
    QString mRoot;

    QString databasePath() const { return CoStandardPaths::data() + "/favorites.sqlite"; }

    // A store started on an empty data folder, as on the first run.
    DirFavManager *freshStore()
    {
        // The old store goes before its file does, so the new one cannot inherit an open
        // connection or links in memory. The next instance() call then starts from a missing
        // database.
        delete DirFavManager::instance();
        QFile::remove(databasePath());
        return DirFavManager::instance();
    }

    // A store started on an empty data folder and emptied of its default.
    DirFavManager *emptyStore()
    {
        // Removing the default link leaves the table in place but without rows, so SEQ values in
        // the tests can be counted from 1.
        DirFavManager *store = freshStore();
        for (const DirFavManager::Link &link : store->list())
            store->removeLink(link.path);
        return store;
    }

    QString folder(const QString &name) const { return mRoot + "/" + name; }

    // Names in display order, and the stored (name, SEQ) pairs as the table has them.
    static QStringList names(DirFavManager *store)
    {
        QStringList list;
        for (const DirFavManager::Link &link : store->list())
            list << link.name;
        return list;
    }
    QList<QPair<QString, qint64>> table() const
    {
        // An unopened database or a missing table gives an empty list rather than a failure, which
        // the reset test uses to see that the table is gone.
        QList<QPair<QString, qint64>> rows;
        {
            // The inner block destroys the query and the connection handle before removeDatabase
            // runs; Qt warns about a connection still in use if either is alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "favorites-check");
            db.setDatabaseName(databasePath());
            if (db.open()) {
                QSqlQuery query("SELECT NAME,SEQ FROM FAVORITES ORDER BY SEQ", db);
                while (query.next())
                    rows.append({query.value(0).toString(), query.value(1).toLongLong()});
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("favorites-check");
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // Expected paths are built from the resolved root, so a symbolic link in the temporary
        // path does not make them differ from resolved ones.
        mRoot = FS::resolvePath(mTemp.path());
        for (const char *name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
            QVERIFY(QDir().mkpath(folder(QString::fromLatin1(name))));
        // The default favourite points at this folder, so it has to exist before a store is
        // started.
        QVERIFY(QDir().mkpath(CoStandardPaths::pictures()));
    }

    void cleanupTestCase() { delete DirFavManager::instance(); }

    void firstRunCreatesTheDefault()
    {
        // Taking away the whole folder, not just the file, means the store has to create both.
        QDir(CoStandardPaths::data()).removeRecursively();
        DirFavManager *store = freshStore();
        QVERIFY(QFileInfo::exists(databasePath()));
        const QList<DirFavManager::Link> links = store->list();
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().path, loc(CoStandardPaths::pictures()));
        QCOMPARE(links.first().seq, 1);
        QCOMPARE(links.first().name, QFileInfo(CoStandardPaths::pictures()).fileName());
        QVERIFY(store->isFavLink(loc(CoStandardPaths::pictures())));

        // A later start keeps what is there.
        store->createLink(loc(folder("Alpha")), DirFavManager::AtLast, FS::PathInfo());
        // Deleting the store forces the next instance() to read the links from the file, so Alpha
        // shows up only if it was written. The default must not be added a second time.
        delete store;
        QCOMPARE(names(DirFavManager::instance()), QStringList({"Pictures", "Alpha"}));
    }

    void additions()
    {
        DirFavManager *store = emptyStore();
        QSignalSpy updated(store, &DirFavManager::updated);
        // The first one into an empty list gets SEQ 1.
        QVERIFY(store->createLink(loc(folder("Beta")), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(store->createLink(loc(folder("Gamma")), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(store->createLink(loc(folder("Alpha")), DirFavManager::AtFirst, FS::PathInfo()));
        // Both late insertions push rows down. Alpha at the front moves Beta and Gamma from 1 and
        // 2 to 2 and 3, then Delta takes 2 after Alpha and they end at 3 and 4.
        QVERIFY(store->createLink(loc(folder("Delta")), DirFavManager::AfterRef, loc(folder("Alpha"))));
        QCOMPARE(updated.size(), 4);
        QCOMPARE(updated.first().first().toInt(), int(DirFavManager::Created));
        QCOMPARE(names(store), QStringList({"Alpha", "Delta", "Beta", "Gamma"}));
        QCOMPARE(table(), (QList<QPair<QString, qint64>>{{"Alpha", 1}, {"Delta", 2}, {"Beta", 3}, {"Gamma", 4}}));
        QCOMPARE(store->findItemIndex(loc(folder("Beta"))), 2);

        // Refused: twice the same folder, an unknown reference, no folder at all.
        updated.clear();
        QVERIFY(!store->createLink(loc(folder("Beta")), DirFavManager::AtLast, FS::PathInfo()));
        // Epsilon exists on disk but is not a favourite, so it is the reference that causes the
        // refusal. The next call repeats this with an empty reference.
        QVERIFY(!store->createLink(loc(folder("Epsilon")), DirFavManager::AfterRef, loc(folder("Epsilon"))));
        QVERIFY(!store->createLink(loc(folder("Epsilon")), DirFavManager::AfterRef, FS::PathInfo()));
        QVERIFY(!store->createLink(FS::PathInfo(), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(!store->createLink(loc(folder("Missing")), DirFavManager::AtLast, FS::PathInfo()));
        // An existing plain file shows that being present on disk is not enough; the path must be
        // a folder.
        QVERIFY(LvTest::writeFile(folder("file.jpg"), "x"));
        QVERIFY(!store->createLink(loc(folder("file.jpg")), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(updated.isEmpty());
        QCOMPARE(store->list().size(), 4);
        QCOMPARE(store->findItemIndex(FS::PathInfo()), -1);
    }

    void dropsOnThePane()
    {
        DirFavManager *store = emptyStore();
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            store->createLink(loc(folder(QString::fromLatin1(name))), DirFavManager::AtLast, FS::PathInfo());
        DirFavModel model;
        // Checks the model's structure and signals during each change below and reports a
        // violation as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy begins(&model, &DirFavModel::beginUpdate);
        QSignalSpy ends(&model, &DirFavModel::endUpdate);

        // A new folder dropped before the third row follows the second one.
        QVERIFY(model.repositionOrCreateLink(loc(folder("Delta")), 2));
        // Row 2 is turned into "after the link in row 1", so Delta follows Beta with SEQ 3 and
        // Gamma moves from 3 to 4.
        QCOMPARE(table(), (QList<QPair<QString, qint64>>{{"Alpha", 1}, {"Beta", 2}, {"Delta", 3}, {"Gamma", 4}}));
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().first().toInt(), int(DirFavManager::Created));
        QCOMPARE(begins.size(), 1);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Delta"));
        // Before the first row: first.
        QVERIFY(model.repositionOrCreateLink(loc(folder("Epsilon")), 0));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Epsilon"));

        // A favourite dropped at its own row stays; elsewhere it moves.
        ends.clear();
        // The order is now Epsilon, Alpha, Beta, Delta, Gamma, so row 2 is where Beta already
        // stands.
        QVERIFY(!model.repositionOrCreateLink(loc(folder("Beta")), 2));
        QVERIFY(ends.isEmpty());
        // These two calls do move the link and still return false: true is returned here only when
        // a link was created. Gamma goes from row 4 to 0, then Epsilon from row 1 to the end,
        // which makes two updates.
        QVERIFY(!model.repositionOrCreateLink(loc(folder("Gamma")), 0));
        QVERIFY(!model.repositionOrCreateLink(loc(folder("Epsilon")), model.rowCount()));
        QCOMPARE(names(store), QStringList({"Gamma", "Alpha", "Beta", "Delta", "Epsilon"}));
        QCOMPARE(ends.size(), 2);
        QCOMPARE(ends.last().first().toInt(), int(DirFavManager::Moved));
        QCOMPARE(model.index(loc(folder("Delta"))).row(), 3);
        QVERIFY(!model.index(loc(folder("Missing"))).isValid());
    }

    void movesThatChangeNothing()
    {
        DirFavManager *store = emptyStore();
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            store->createLink(loc(folder(QString::fromLatin1(name))), DirFavManager::AtLast, FS::PathInfo());
        QSignalSpy updated(store, &DirFavManager::updated);
        // The first three ask for the place the link already has: Alpha is first, Gamma is last
        // and Beta follows Alpha. The other three fail on an unknown reference, an unknown link
        // and an empty path. In each case the result is false and no signal is sent.
        QVERIFY(!store->moveLink(loc(folder("Alpha")), DirFavManager::AtFirst, FS::PathInfo()));
        QVERIFY(!store->moveLink(loc(folder("Gamma")), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(!store->moveLink(loc(folder("Beta")), DirFavManager::AfterRef, loc(folder("Alpha"))));
        QVERIFY(!store->moveLink(loc(folder("Beta")), DirFavManager::AfterRef, loc(folder("Missing"))));
        QVERIFY(!store->moveLink(loc(folder("Missing")), DirFavManager::AtFirst, FS::PathInfo()));
        QVERIFY(!store->moveLink(FS::PathInfo(), DirFavManager::AtFirst, FS::PathInfo()));
        QVERIFY(updated.isEmpty());

        // Real moves as a contrast: Alpha after Beta gives Beta, Alpha, Gamma, and Gamma to the
        // front gives Gamma, Beta, Alpha.
        QVERIFY(store->moveLink(loc(folder("Alpha")), DirFavManager::AfterRef, loc(folder("Beta"))));
        QVERIFY(store->moveLink(loc(folder("Gamma")), DirFavManager::AtFirst, FS::PathInfo()));
        QCOMPARE(names(store), QStringList({"Gamma", "Beta", "Alpha"}));
        QCOMPARE(updated.size(), 2);
    }

    void removalsLeaveGaps()
    {
        DirFavManager *store = emptyStore();
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            store->createLink(loc(folder(QString::fromLatin1(name))), DirFavManager::AtLast, FS::PathInfo());
        DirFavModel model;
        QSignalSpy updated(store, &DirFavManager::updated);
        QVERIFY(model.removeLink(model.index(1, 0)));
        QCOMPARE(updated.last().first().toInt(), int(DirFavManager::Removed));
        // Removing SEQ 2 does not renumber the rest, so Gamma keeps 3. Code that reads SEQ must
        // not take it for a row number.
        QCOMPARE(table(), (QList<QPair<QString, qint64>>{{"Alpha", 1}, {"Gamma", 3}}));
        QVERIFY(!model.removeLink(QModelIndex()));
        QVERIFY(!store->removeLink(loc(folder("Beta"))));

        // An insertion shifts the later links even when there is a gap: Delta gets 1 + 1 = 2 and
        // Gamma goes from 3 to 4 although 2 was free. Adding at the end takes the highest SEQ plus
        // one, here 5.
        QVERIFY(store->createLink(loc(folder("Delta")), DirFavManager::AfterRef, loc(folder("Alpha"))));
        QVERIFY(store->createLink(loc(folder("Beta")), DirFavManager::AtLast, FS::PathInfo()));
        QCOMPARE(table(), (QList<QPair<QString, qint64>>{{"Alpha", 1}, {"Delta", 2}, {"Gamma", 4}, {"Beta", 5}}));
        QCOMPARE(model.rowCount(), 4);
    }

    void renamesAndModelData()
    {
        DirFavManager *store = emptyStore();
        store->createLink(loc(folder("Alpha")), DirFavManager::AtLast, FS::PathInfo());
        DirFavModel model;
        QSignalSpy updated(store, &DirFavManager::updated);
        QVERIFY(model.renameLink(model.index(0, 0), "Holidays"));
        QCOMPARE(updated.last().first().toInt(), int(DirFavManager::Renamed));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Holidays"));
        QVERIFY(!model.renameLink(model.index(0, 0), QString()));
        // Row 1 does not exist in a list of one, so this passes an invalid index. The table check
        // after it shows that neither refused call changed the stored name.
        QVERIFY(!model.renameLink(model.index(1, 0), "x"));
        QCOMPARE(table(), (QList<QPair<QString, qint64>>{{"Holidays", 1}}));

        const QModelIndex first = model.index(0, 0);
        QCOMPARE(first.data(Qt::UserRole).value<FS::PathInfo>(), loc(folder("Alpha")));
        QVERIFY(!first.data(Qt::DecorationRole).value<QPixmap>().isNull());
        QVERIFY(!first.data(Qt::ToolTipRole).isValid());
        QVERIFY(model.flags(first) & Qt::ItemIsDragEnabled);
        // The generic row calls are refused; links are added and removed through the link methods,
        // which also update the table.
        QVERIFY(!model.insertRows(0, 1));
        QVERIFY(!model.removeRows(0, 1));
        // The caller owns what mimeData returns, hence the scoped pointer.
        QScopedPointer<QMimeData> data(model.mimeData({first}));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(folder("Alpha"))});

        // A refresh reads the table again, with its own reason.
        QSignalSpy ends(&model, &DirFavModel::endUpdate);
        model.refresh();
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().first().toInt(), int(DirFavManager::Refreshed));
        QCOMPARE(model.rowCount(), 1);
    }

    void resetFromTheJobThread()
    {
        DirFavManager *store = emptyStore();
        store->createLink(loc(folder("Alpha")), DirFavManager::AtLast, FS::PathInfo());
        QSignalSpy updated(store, &DirFavManager::updated);
        bool result = false;
        // A Qt database connection may be used only in the thread that created it, so a call from
        // another thread shows that the reset does not depend on the store's own. The lambda
        // writes result by reference, and it is read only once the thread has finished.
        QThread *job = QThread::create([&] { result = store->resetTables(); });
        job->start();
        QVERIFY(LvTest::waitFor([&] { return job->isFinished(); }));
        // A QThread must not be destroyed while it runs, so the wait above has to succeed first.
        delete job;
        QVERIFY(result);
        QVERIFY(updated.isEmpty());
        // Unchanged in memory; the table is gone.
        QCOMPARE(names(store), QStringList({"Alpha"}));
        QVERIFY(table().isEmpty());
        // The running store does not recreate the table, so additions fail until a new store is
        // started.
        QVERIFY(!store->createLink(loc(folder("Beta")), DirFavManager::AtLast, FS::PathInfo()));
        // The next start makes the table and the default again.
        delete store;
        QCOMPARE(names(DirFavManager::instance()), QStringList({"Pictures"}));
    }

    void databaseThatCannotBeOpened()
    {
        delete DirFavManager::instance();
        QFile::remove(databasePath());
        // A directory at the path of the database file makes opening it fail.
        QVERIFY(QDir().mkpath(databasePath()));
        DirFavManager *store = DirFavManager::instance();
        QVERIFY(store->list().isEmpty());
        QVERIFY(!store->createLink(loc(folder("Alpha")), DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(!store->resetTables());
        DirFavModel model;
        QCOMPARE(model.rowCount(), 0);
        delete store;
        // The directory has to go, or later stores could not open their database either;
        // QFile::remove in freshStore does not delete directories.
        QVERIFY(QDir(databasePath()).removeRecursively());
    }
};

LV_TEST_CLASS(TstDirFavorites)
#include "tst_dirfavorites.moc"

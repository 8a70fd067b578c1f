// The folder tree model over folders made in the test's home: the order of the
// rows, the changes that rename, create and remove folders announce, the rules of
// reading folders on demand, lookups, refreshes, and the volumes and folder events
// that the watcher reports.
#include "LvTest.h"

#include "CoSandbox.h"
#include "DirObject.h"
#include "DirTreeModel.h"
#include "FS.h"
#include "FSPathInfo.h"
#include "FSWatcher.h"
#include "FSWatcherEngine.h"

#include <QAbstractItemModelTester>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <memory>

namespace {

QStringList rowNames(const DirTreeModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Every row below parent knows its parent and its row, as views rely on.
bool consistent(const DirTreeModel &model, const QModelIndex &parent)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (!child.isValid() || child.row() != row || model.parent(child) != parent)
            return false;
    }
    return true;
}

// (start, destination) of each announced move.
QList<QPair<int, int>> moves(const QSignalSpy &spy)
{
    QList<QPair<int, int>> list;
    for (const QList<QVariant> &args : spy)
        list.append({args.at(1).toInt(), args.at(4).toInt()});
    return list;
}

} // namespace

class TstDirTreeModel : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mRoot;
    QString mDir;
    int mSerial = 0;
    int mErrors = 0;

    // A new folder below the test's root with the given subfolders.
    QString makeFolder(const QStringList &subfolders)
    {
        const QString dir = QStringLiteral("%1/case%2").arg(mRoot).arg(++mSerial);
        for (const QString &name : subfolders)
            QDir().mkpath(dir + "/" + name);
        QDir().mkpath(dir);
        return dir;
    }

    static FS::Watcher *watcherOf(DirTreeModel &model) { return model.findChild<FS::Watcher *>(); }

    static FS::WatcherEngine_Inotify *engine()
    {
        return static_cast<FS::WatcherEngine_Inotify *>(FS::WatcherEngine::instance());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        mRoot = FS::resolvePath(mTemp.path());
        qRegisterMetaType<QModelIndex>();
        FS::WatcherEngine::instance()->setLatency(40);
        // Only "/" is mounted; no volume of this machine enters the tree.
        FS::setVolumeFoldersForTesting({{mRoot + "/media/", true}});
        FS::setMountInfoForTesting("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
        engine()->checkMounts();
        FS::setPromptHandlerForTesting([this](const FS::Prompt &) {
            ++mErrors;
            return int(QMessageBox::Ok);
        });
        FS::setSoundHandlerForTesting([](const QString &) {});
    }

    void cleanupTestCase()
    {
        FS::setVolumeFoldersForTesting({});
        FS::setMountInfoForTesting(QByteArray());
        engine()->checkMounts();
        FS::setPromptHandlerForTesting({});
        FS::setSoundHandlerForTesting({});
    }

    void init() { mErrors = 0; }

    void rootAndRoles()
    {
        DirTreeModel model;
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex system = model.index(0, 0);
        QCOMPARE(model.pathInfo(system).path(), QStringLiteral("/"));
        QVERIFY(!model.parent(system).isValid());
        QCOMPARE(model.data(system).toString(), FS::PathId("/").displayName());
        QVERIFY(model.data(system, DirTreeModel::FlagsRole).toInt() & DirObject::CanReveal);
        QVERIFY(!model.data(system, Qt::EditRole).isValid());
        const QPixmap icon = model.data(system, Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.width(), 16); // one pixel per point here
        QCOMPARE(int(model.flags(system)), 37);
        QCOMPARE(int(model.flags(QModelIndex())), 0);
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(1, 0).isValid());
        QCOMPARE(model.columnCount(), 1);
        QVERIFY(model.hasChildren());
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QVERIFY(model.pathInfo(QModelIndex()).isEmpty());
    }

    void naturalOrderAndFetchRules()
    {
        const QString dir = makeFolder({"a10", "A3", "a2", ".hidden", "empty"});
        QVERIFY(LvTest::writeFile(dir + "/a1.jpg", "not a folder"));
        DirTreeModel model;
        const QModelIndex folder = model.index(FS::PathInfo::fromPath(dir), true);
        QVERIFY(folder.isValid());
        QCOMPARE(model.pathInfo(folder).path(), dir);

        // Not read yet: no rows, but it may have some.
        QCOMPARE(model.rowCount(folder), 0);
        QVERIFY(model.hasChildren(folder));
        QVERIFY(model.canFetchMore(folder));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.fetchMore(folder);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 3);
        QVERIFY(!model.canFetchMore(folder));
        QCOMPARE(rowNames(model, folder), QStringList({"a2", "A3", "a10", "empty"}));
        QVERIFY(consistent(model, folder));
        QCOMPARE(model.pathInfo(model.index(2, 0, folder)).path(), dir + "/a10");

        // A folder without subfolders has none once read.
        const QModelIndex empty = model.index(3, 0, folder);
        QVERIFY(model.hasChildren(empty));
        model.fetchMore(empty);
        QVERIFY(!model.hasChildren(empty));
        QVERIFY(!model.canFetchMore(empty));

        // The drag data are the folders' file URLs.
        QScopedPointer<QMimeData> data(model.mimeData({model.index(0, 0, folder), model.index(1, 0, folder)}));
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(dir + "/a2"), QUrl::fromLocalFile(dir + "/A3")}));

        // Read again the next time it is asked for.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.refresh(folder);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(folder), 0);
        QVERIFY(model.canFetchMore(folder));
        QVERIFY(QDir().mkdir(dir + "/a1"));
        model.fetchMore(folder);
        QCOMPARE(rowNames(model, folder), QStringList({"a1", "a2", "A3", "a10", "empty"}));
    }

    void renamesMoveRows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("b to z") << "b" << "z" << 1 << 3 << QStringList({"a", "c", "z"});
        QTest::newRow("c to 0") << "c" << "0" << 2 << 0 << QStringList({"0", "a", "b"});
        QTest::newRow("a to a0 stays") << "a" << "a0" << -1 << -1 << QStringList({"a0", "b", "c"});
    }

    void renamesMoveRows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, start);
        QFETCH(int, destination);
        QFETCH(QStringList, order);
        const QString dir = makeFolder({"a", "b", "c"});
        QVERIFY(QDir().mkpath(dir + "/" + from + "/inner"));
        DirTreeModel model;
        const QModelIndex folder = model.index(FS::PathInfo::fromPath(dir + "/" + from + "/inner"), true);
        QVERIFY(folder.isValid());
        const QModelIndex parent = model.parent(model.parent(folder));
        const QModelIndex renamed = model.index(QStringList({"a", "b", "c"}).indexOf(from), 0, parent);
        QCOMPARE(renamed.data().toString(), from);
        QVERIFY(model.watchedFolders().contains(dir + "/" + from));

        QSignalSpy moved(&model, &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.renameDir(renamed, to);
        QCOMPARE(mErrors, 0);
        if (start < 0) {
            QVERIFY(moved.isEmpty());
            QCOMPARE(changed.size(), 1);
        } else {
            QCOMPARE(moves(moved), (QList<QPair<int, int>>{{start, destination}}));
        }
        QCOMPARE(rowNames(model, parent), order);
        QVERIFY(consistent(model, parent));
        // The renamed folder keeps what was read of it, under its new path.
        const QModelIndex again = model.index(order.indexOf(to), 0, parent);
        QCOMPARE(model.pathInfo(again).path(), dir + "/" + to);
        QCOMPARE(rowNames(model, again), QStringList({"inner"}));
        QVERIFY(model.watchedFolders().contains(dir + "/" + to));
        QVERIFY(!model.watchedFolders().contains(dir + "/" + from));
    }

    void createAndRemove()
    {
        const QString dir = makeFolder({"b"});
        DirTreeModel model;
        const QModelIndex folder = model.index(FS::PathInfo::fromPath(dir + "/b"), true);
        const QModelIndex parent = model.parent(folder);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.createDir(parent, "a");
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(rowNames(model, parent), QStringList({"a", "b"}));
        QVERIFY(QFileInfo(dir + "/a").isDir());

        // Refused by the file system: reported there, the model unchanged.
        model.createDir(parent, "a");
        QCOMPARE(mErrors, 1);
        model.createDir(parent, "x/y");
        QCOMPARE(rowNames(model, parent), QStringList({"a", "b"}));

        // Into an unread folder: made on disk, listed once it is read.
        const QModelIndex b = model.index(1, 0, parent);
        model.createDir(b, "new");
        QCOMPARE(model.rowCount(b), 0);
        QVERIFY(QFileInfo(dir + "/b/new").isDir());
        model.fetchMore(b);
        QCOMPARE(rowNames(model, b), QStringList({"new"}));
        QVERIFY(model.watchedFolders().contains(dir + "/b"));

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.removeDir(model.index(1, 0, parent));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(rowNames(model, parent), QStringList({"a"}));
        QVERIFY(!QFileInfo::exists(dir + "/b"));
        QVERIFY(!model.watchedFolders().contains(dir + "/b"));
    }

    // Folders coming and going under a watched parent, a folder read and one
    // removed, the top level read again: every change is announced as the item
    // model rules ask (a model tester checks each), and a held index follows its
    // folder, as a view's target row under the pointer does.
    void changesFollowTheItemModelRules()
    {
        const QString dir = makeFolder({"b", "d/inner", "f"});
        // The tester reads every folder it can reach: in sandbox mode the tree shows
        // only the way down to the test's own folder.
        CoSandbox::setEnabledForTesting(true);
        const std::shared_ptr<void> sandboxOff(nullptr, [](void *) { CoSandbox::setEnabledForTesting(false); });
        QVERIFY(CoSandbox::instance()->addDir(mRoot));
        DirTreeModel model;
        const QPersistentModelIndex d = model.index(FS::PathInfo::fromPath(dir + "/d"), true);
        QVERIFY(d.isValid());
        const QPersistentModelIndex parent = model.parent(d);
        const QPersistentModelIndex f = model.index(2, 0, parent);
        LvTest::WarningCatcher warnings;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FS::Watcher *watcher = watcherOf(model);
        QVERIFY(model.watchedFolders().contains(dir));

        for (const char *name : {"c", "a", "e"}) {
            QVERIFY(QDir().mkdir(dir + "/" + name));
            Q_EMIT watcher->itemChanged(10, FS::PathInfo::fromPath(dir + "/" + name));
        }
        QCOMPARE(rowNames(model, parent), QStringList({"a", "b", "c", "d", "e", "f"}));
        for (const char *name : {"b", "e", "a"}) {
            QVERIFY(QDir(dir + "/" + name).removeRecursively());
            Q_EMIT watcher->itemChanged(18, FS::PathInfo::fromPath(dir + "/" + name));
        }
        QCOMPARE(rowNames(model, parent), QStringList({"c", "d", "f"}));
        QCOMPARE(model.pathInfo(f).path(), dir + "/f");
        QCOMPARE(model.pathInfo(d).path(), dir + "/d");
        QVERIFY(consistent(model, parent));

        model.fetchMore(d);
        QCOMPARE(rowNames(model, d), QStringList({"inner"}));
        model.removeDir(model.index(0, 0, d));
        QCOMPARE(model.rowCount(d), 0);

        model.refreshRoot();
        QCOMPARE(model.pathInfo(model.index(0, 0)).path(), QStringLiteral("/"));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void topLevelRowsKeepTheirNames()
    {
        DirTreeModel model;
        QSignalSpy changes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        model.renameDir(model.index(0, 0), "elsewhere");
        model.removeDir(model.index(0, 0));
        QCOMPARE(changes.size() + moves.size(), 0);
        QCOMPARE(mErrors, 0);
        QCOMPARE(model.pathInfo(model.index(0, 0)).path(), QStringLiteral("/"));
    }

    void lookupOfAHiddenFolder()
    {
        const QString dir = makeFolder({"shown/.secret/deeper"});
        DirTreeModel model;
        const FS::PathInfo hidden = FS::PathInfo::fromPath(dir + "/shown/.secret/deeper");
        QVERIFY(!model.index(hidden, true).isValid());
        const QModelIndex nearest = model.index(hidden, false);
        QCOMPARE(model.pathInfo(nearest).path(), dir + "/shown");
        // Both lookups read the folders on the way.
        QVERIFY(!model.canFetchMore(nearest));
        QCOMPARE(model.rowCount(nearest), 0);
        QVERIFY(!model.canFetchMore(model.parent(nearest)));
        // A volume that is not mounted: not even the first component matches.
        const FS::PathInfo unmounted = FS::PathInfo::fromPath(mRoot + "/media/Nowhere/DCIM");
        QCOMPARE(unmounted.count(), 2);
        QVERIFY(!model.index(unmounted, true).isValid());
        QVERIFY(!model.index(unmounted, false).isValid());
        QVERIFY(!model.index(FS::PathInfo(), false).isValid());
    }

    void watcherEventsApplyToReadFoldersOnly()
    {
        const QString dir = makeFolder({"read", "unread"});
        DirTreeModel model;
        const QModelIndex read = model.index(FS::PathInfo::fromPath(dir + "/read"), true);
        model.fetchMore(read);
        const QModelIndex unread = model.index(1, 0, model.parent(read));
        FS::Watcher *watcher = watcherOf(model);
        QVERIFY(watcher);
        QVERIFY(model.watchedFolders().contains(dir + "/read"));
        QVERIFY(!model.watchedFolders().contains(dir + "/unread"));

        // Reported by the engine: a folder made in a folder that was read.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(QDir().mkdir(dir + "/read/fresh"));
        QVERIFY(LvTest::waitFor([&] { return rowNames(model, read) == QStringList({"fresh"}); }));

        // In an unread folder nothing changes, even when told; reading it lists it.
        inserted.clear();
        QVERIFY(QDir().mkdir(dir + "/unread/later"));
        Q_EMIT watcher->itemChanged(10, FS::PathInfo::fromPath(dir + "/unread/later"));
        QCOMPARE(inserted.size(), 0);
        model.fetchMore(unread);
        QCOMPARE(rowNames(model, unread), QStringList({"later"}));

        // File events change nothing; a stale event of a folder that is gone neither.
        QVERIFY(LvTest::writeFile(dir + "/read/photo.jpg", "x"));
        Q_EMIT watcher->itemChanged(9, FS::PathInfo::fromPath(dir + "/read/photo.jpg"));
        Q_EMIT watcher->itemChanged(10, FS::PathInfo::fromPath(dir + "/read/ghost"));
        QCOMPARE(rowNames(model, read), QStringList({"fresh"}));

        // A rename on disk: the old folder goes, the new one comes at its place.
        QVERIFY(QDir().rename(dir + "/read/fresh", dir + "/read/0 first"));
        Q_EMIT watcher->itemChanged(18, FS::PathInfo::fromPath(dir + "/read/fresh"));
        Q_EMIT watcher->itemChanged(10, FS::PathInfo::fromPath(dir + "/read/0 first"));
        QVERIFY(QDir().mkdir(dir + "/read/zz"));
        QVERIFY(LvTest::waitFor([&] { return rowNames(model, read) == QStringList({"0 first", "zz"}); }));
        QVERIFY(consistent(model, read));
    }

    void volumesMountedAndUnmounted()
    {
        const QString media = mRoot + "/media/";
        QVERIFY(QDir().mkpath(media + "Card/DCIM"));
        const QByteArray table("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
        const QByteArray card = QStringLiteral("2 1 250:1 / %1Card rw - vfat /dev/sdz1 rw\n").arg(media).toUtf8();
        DirTreeModel model;
        QCOMPARE(model.rowCount(), 1);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        FS::setMountInfoForTesting(table + card);
        engine()->checkMounts();
        QVERIFY(LvTest::waitFor([&] { return model.rowCount() == 2; }));
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        const QModelIndex volume = model.index(1, 0);
        QCOMPARE(model.pathInfo(volume).path(), media + "Card");
        QCOMPARE(model.pathInfo(volume).count(), 1);
        const int bits = volume.data(DirTreeModel::FlagsRole).toInt();
        QVERIFY(bits & DirObject::Removable);
        QCOMPARE(rowNames(model, QModelIndex()).last(), QStringLiteral("Card"));
        model.fetchMore(volume);
        QCOMPARE(rowNames(model, volume), QStringList({"DCIM"}));

        // A lookup of a folder on the volume starts at the volume's row.
        QCOMPARE(model.index(FS::PathInfo::fromPath(media + "Card/DCIM"), true), model.index(0, 0, volume));

        // Volumes keep their names; refreshing the root reads them again.
        model.renameDir(volume, "Other");
        QCOMPARE(mErrors, 0);
        model.refreshRoot();
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.canFetchMore(model.index(1, 0)));

        FS::setMountInfoForTesting(table);
        engine()->checkMounts();
        QVERIFY(LvTest::waitFor([&] { return model.rowCount() == 1; }));
        QCOMPARE(model.pathInfo(model.index(0, 0)).path(), QStringLiteral("/"));
        QVERIFY(!removed.isEmpty());
    }

    void singlePathChains()
    {
        DirObject *top = reinterpret_cast<DirObject *>(1);
        QVERIFY(!DirObject::createSinglePathObject(FS::PathInfo(), &top));
        QVERIFY(!top);

        DirObject *last = DirObject::createSinglePathObject(FS::PathInfo::fromPath("/"), &top);
        QVERIFY(last);
        QCOMPARE(last, top);
        QCOMPARE(last->absoluteId().path(), QStringLiteral("/"));
        QVERIFY(!last->populated);
        delete top;

        const QString dir = makeFolder({"x/y"});
        last = DirObject::createSinglePathObject(FS::PathInfo::fromPath(dir + "/x"), &top);
        QCOMPARE(last->absoluteId().path(), dir + "/x");
        QCOMPARE(last->id.path(), QStringLiteral("x"));
        QCOMPARE(last->level, top->level + FS::PathInfo::fromPath(dir + "/x").count() - 1);
        last->populate();
        QCOMPARE(last->childCount(), 1);
        QCOMPARE(last->childAt(0)->absoluteId().path(), dir + "/x/y");
        QVERIFY(last->childAt(0)->flags & DirObject::CanCreate);
        delete top;
    }

    void childListOperations()
    {
        // Rows stay numbered through every edit; out-of-range edits do nothing.
        DirObject parent;
        parent.populated = true;
        for (const char *name : {"a", "c", "e"}) {
            DirObject child;
            child.id = FS::PathId(QString::fromLatin1(name));
            child.displayName = QString::fromLatin1(name);
            parent.insertChildAt(parent.childCount(), child);
        }
        auto order = [&] {
            QString text;
            for (int i = 0; i < parent.childCount(); ++i) {
                text += parent.childAt(i)->displayName;
                if (parent.childAt(i)->row != i)
                    return QStringLiteral("misnumbered");
            }
            return text;
        };
        DirObject d;
        d.displayName = QStringLiteral("d");
        QCOMPARE(parent.findInsertPosition(d, -1), 2);
        parent.insertChildAt(-5, d);
        QCOMPARE(order(), QStringLiteral("dace"));
        // d at row 0 belongs before e: the downward answer counts before the move.
        QCOMPARE(parent.findInsertPosition(d, 0), 3);
        parent.moveChildAt(0, 2);
        QCOMPARE(order(), QStringLiteral("acde"));
        QCOMPARE(parent.findInsertPosition(d, 2), 2);
        parent.moveChildAt(0, 9);
        parent.moveChildAt(-1, 0);
        parent.removeChildAt(4);
        parent.updateChildAt(7, d);
        QCOMPARE(order(), QStringLiteral("acde"));
        parent.removeChildAt(1);
        QCOMPARE(order(), QStringLiteral("ade"));
        QVERIFY(!parent.childAt(3));
        QVERIFY(!parent.childAt(-1));
        parent.unpopulate();
        QVERIFY(!parent.childAt(0));
        QCOMPARE(parent.findChild(FS::PathId("a")), -1);
    }
};

LV_TEST_CLASS(TstDirTreeModel)
#include "tst_dirtreemodel.moc"

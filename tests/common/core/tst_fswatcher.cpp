// The folder watcher over the inotify engine: filters, depth, removal, coalescing,
// mounts and rescans.
#include "LvTest.h"

#include "FS.h"
#include "FSMountTable.h"
#include "FSWatcher.h"
#include "FSWatcherEngine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using FS::PathInfo;
using FS::Watcher;
using FS::WatcherEngine;

namespace {

// The path and code of every itemChanged a spy caught.
QList<QPair<QString, int>> events(const QSignalSpy &spy)
{
    // A QSignalSpy stores the signal's arguments in order: the code at index 0, the item at index
    // 1. The pairs here turn that round, path first, so expected lists read as {path, code}.
    QList<QPair<QString, int>> list;
    for (const QList<QVariant> &args : spy)
        list.append({args.at(1).value<PathInfo>().path(), args.at(0).toInt()});
    return list;
}

// Tells whether the spy caught an event for exactly this path. The default code of -1 accepts
// whichever code came; a code of 0 or more must match too. The list is rebuilt from the spy on
// every call, so it can be polled inside waitFor while events are still arriving.
bool hasEvent(const QSignalSpy &spy, const QString &path, int code = -1)
{
    for (const auto &e : events(spy)) {
        if (e.first == path && (code < 0 || e.second == code))
            return true;
    }
    return false;
}

} // namespace

// Every test works in a folder of its own with watchers parented to this object. As the tests use
// them, flag 1 reports folders, 2 reports files and 4 takes in the subtree, so 5 means folders at
// any depth. The codes expected back are 9 for a file that appeared or was written, 10 for a
// folder that appeared, 17 for a file gone and 18 for a folder gone.
class TstFsWatcher : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Folder of the running test, set anew by init(). It is stored resolved, because the tests
    // compare event paths with it as plain strings.
    QString mDir;

    // A watcher set up and enabled.
    Watcher *watch(const QString &folder, unsigned flags, const QStringList &filters = {}, bool enabled = true)
    {
        // The parent matters: cleanup() finds the watchers to delete through findChildren().
        auto *w = new Watcher(this);
        // An empty folder name becomes a default PathInfo, which gives a watcher without a
        // location. Path, filters and flags are set before the watcher is enabled.
        w->setPath(folder.isEmpty() ? PathInfo() : PathInfo::fromPath(folder), filters, flags);
        w->setEnabled(enabled);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // A watcher is constructed before the engine instance and the registered type are checked.
        // Later tests read PathInfo back out of spied signal arguments, which needs that type to
        // be known to the meta-type system.
        Watcher first;
        QVERIFY(WatcherEngine::instance());
        WatcherEngine::instance()->setLatency(40);
        QVERIFY(QMetaType::type("FS::PathInfo") != QMetaType::UnknownType);
    }

    // Holds the delivery window open until release(), so that what a test expects in
    // one window never depends on how fast a loaded machine runs the test.
    static void hold() { WatcherEngine::instance()->setLatency(3600 * 1000); }
    // Delivers what has gathered but leaves the latency at an hour. A test that changes more files
    // afterwards must call release() again or set a short latency itself, or it would wait in
    // vain.
    static void release() { WatcherEngine::instance()->deliverNow(); }

    void init()
    {
        // Qt Test calls init() before each data row as well as each test, so the counter gives
        // every run a fresh folder: /case1, /case2 and so on. Late events from an earlier folder
        // therefore carry other paths.
        static int n = 0;
        mDir = FS::resolvePath(mTemp.path()) + QStringLiteral("/case%1").arg(++n);
        QVERIFY(QDir().mkpath(mDir));
    }

    void cleanup()
    {
        // Runs after a failed test too, so neither its watchers nor an hour-long window left by
        // hold() reach the next one.
        qDeleteAll(findChildren<Watcher *>());
        WatcherEngine::instance()->setLatency(40);
    }

    void filesFilteredByName()
    {
        // The lower-case pattern has to match IMG.JPG as well, so name filters ignore case. The
        // second watcher looks at the same folder with flag 1 and must see only the new folder.
        Watcher *jpegs = watch(mDir, 2, {QStringLiteral("*.jpg")});
        Watcher *folders = watch(mDir, 1);
        QSignalSpy spy(jpegs, &Watcher::itemChanged);
        QSignalSpy folderSpy(folders, &Watcher::itemChanged);
        hold();
        QVERIFY(LvTest::writeFile(mDir + "/notes.txt", "x"));
        QVERIFY(QDir().mkdir(mDir + "/sub"));
        QVERIFY(LvTest::writeFile(mDir + "/IMG.JPG", "x"));
        release();
        QVERIFY(LvTest::waitFor([&] { return hasEvent(spy, mDir + "/IMG.JPG") && folderSpy.size() > 0; }));
        // Comparing the whole list also proves what is absent: no notes.txt, no folder, and one
        // event rather than two for creating and writing the image.
        QCOMPARE(events(spy), (QList<QPair<QString, int>>{{mDir + "/IMG.JPG", 9}}));
        QCOMPARE(events(folderSpy), (QList<QPair<QString, int>>{{mDir + "/sub", 10}}));

        QVERIFY(QFile::remove(mDir + "/IMG.JPG"));
        release();
        QVERIFY(LvTest::waitFor([&] { return hasEvent(spy, mDir + "/IMG.JPG", 17); }));
    }

    void depthFollowsTheSubtreeFlag()
    {
        // The flags differ only by 4, the subtree bit. Neither watcher has flag 1, so the folders
        // made below are not reported to them.
        Watcher *deep = watch(mDir, 2 | 4);
        Watcher *flat = watch(mDir, 2);
        QSignalSpy deepSpy(deep, &Watcher::itemChanged);
        QSignalSpy flatSpy(flat, &Watcher::itemChanged);
        QVERIFY(QDir().mkpath(mDir + "/a/b"));
        QVERIFY(LvTest::writeFile(mDir + "/a/b/nested.jpg", "x"));
        // The file is written right after its folders are made, so it must be reported even if it
        // existed before the engine had got round to watching a/b.
        QVERIFY(LvTest::waitFor([&] { return hasEvent(deepSpy, mDir + "/a/b/nested.jpg", 9); }));
        // Folders made after the watch started are watched too.
        QVERIFY(QDir().mkpath(mDir + "/a/b/c"));
        QVERIFY(LvTest::writeFile(mDir + "/a/b/c/deeper.jpg", "x"));
        QVERIFY(LvTest::waitFor([&] { return hasEvent(deepSpy, mDir + "/a/b/c/deeper.jpg", 9); }));

        QVERIFY(LvTest::writeFile(mDir + "/top.jpg", "x"));
        QVERIFY(LvTest::waitFor([&] { return hasEvent(flatSpy, mDir + "/top.jpg", 9); }));
        // By now two files have been written below the folder and one directly in it; the flat
        // watcher may have heard only of top.jpg.
        QCOMPARE(flatSpy.size(), 1);
    }

    // The column only selects what is deleted: a non-empty value the watched folder itself, an
    // empty one the folder above it. Both rows must end the same way.
    void deletingTheWatchedFolderOnlyReportsRemoval_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("the folder") << "w";
        QTest::newRow("its parent") << "";
    }

    // Removing the tree deletes five files and a subfolder, which flags 1 and 2 would otherwise
    // report one by one. The watcher must condense this into a single pathRemoved and no
    // itemChanged.
    void deletingTheWatchedFolderOnlyReportsRemoval()
    {
        QFETCH(QString, removed);
        const QString watched = mDir + "/w";
        QVERIFY(QDir().mkpath(watched + "/sub"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(LvTest::writeFile(watched + QStringLiteral("/%1.jpg").arg(i), "x"));
        QTest::qWait(100); // let the creation settle before the watch starts
        Watcher *w = watch(watched, 1 | 2);
        QSignalSpy changed(w, &Watcher::itemChanged);
        QSignalSpy gone(w, &Watcher::pathRemoved);
        // Keeps the removal of the contents and of the folder itself in one delivery, so the
        // engine knows the folder is gone when it decides what to report.
        hold();
        QVERIFY(QDir(removed.isEmpty() ? mDir : watched).removeRecursively());
        release();
        QVERIFY(LvTest::waitFor([&] { return gone.size() > 0; }));
        // Leaves time for a second pathRemoved or a stray itemChanged to show up before the counts
        // are compared.
        QTest::qWait(400);
        QCOMPARE(gone.size(), 1);
        QCOMPARE(changed.size(), 0);
    }

    void disabledWatcherStaysSilent()
    {
        Watcher *off = watch(mDir, 1 | 2 | 4, {}, false);
        // The control: once this enabled watcher has reported x.jpg, delivery is known to work,
        // and silence from the other one means something.
        Watcher *on = watch(mDir, 2);
        QSignalSpy offChanged(off, &Watcher::itemChanged);
        QSignalSpy offGone(off, &Watcher::pathRemoved);
        QSignalSpy offRescan(off, &Watcher::rescanRequired);
        QSignalSpy onSpy(on, &Watcher::itemChanged);
        QVERIFY(LvTest::writeFile(mDir + "/x.jpg", "x"));
        QVERIFY(QDir().mkdir(mDir + "/d"));
        WatcherEngine::instance()->emitSignal(mDir, WatcherEngine::MustScanSubDirs);
        QVERIFY(LvTest::waitFor([&] { return hasEvent(onSpy, mDir + "/x.jpg"); }));
        QVERIFY(QDir(mDir).removeRecursively());
        // Well beyond the 40 ms window, so a removal signal for the disabled watcher would have
        // arrived.
        QTest::qWait(150);
        QCOMPARE(offChanged.size() + offGone.size() + offRescan.size(), 0);
    }

    void burstIsCoalesced()
    {
        // The whole burst falls into one delivery window.
        hold();
        Watcher *w = watch(mDir, 2);
        QSignalSpy spy(w, &Watcher::itemChanged);
        for (int i = 0; i < 1000; ++i) {
            QFile f(mDir + QStringLiteral("/f%1.jpg").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("abc");
            // Forces the first three bytes out as a write of their own. Each file thus causes a
            // creation, two writes and, when f leaves scope, a close.
            f.flush();
            f.write("def");
        }
        release();
        QVERIFY(LvTest::waitFor([&] { return spy.size() >= 1000; }, 20000));
        // With the short window back, the sentinel arrives without release(). Being written after
        // the burst, it gives leftover burst events the chance to appear before the count: 1000
        // files plus the sentinel make 1001.
        WatcherEngine::instance()->setLatency(40);
        QVERIFY(LvTest::writeFile(mDir + "/sentinel.jpg", "x"));
        QVERIFY(LvTest::waitFor([&] { return hasEvent(spy, mDir + "/sentinel.jpg"); }));
        // One event per file: creation, writes and closing came as one.
        QCOMPARE(spy.size(), 1001);
        QSet<QString> paths;
        for (const auto &e : events(spy)) {
            QCOMPARE(e.second, 9);
            paths.insert(e.first);
        }
        // 1001 events over 1001 distinct paths leaves no room for one file reported twice and
        // another missed.
        QCOMPARE(paths.size(), 1001);
    }

    // Creation and removal fall into one window, and only the removal (17) is delivered, although
    // the watcher was never told that the file had appeared.
    void createdAndRemovedArrivesAsGone()
    {
        Watcher *w = watch(mDir, 2);
        QSignalSpy spy(w, &Watcher::itemChanged);
        hold();
        QVERIFY(LvTest::writeFile(mDir + "/brief.jpg", "x"));
        QVERIFY(QFile::remove(mDir + "/brief.jpg"));
        release();
        QVERIFY(LvTest::waitFor([&] { return spy.size() > 0; }));
        QTest::qWait(100);
        QCOMPARE(events(spy), (QList<QPair<QString, int>>{{mDir + "/brief.jpg", 17}}));
    }

    void rescanReachesEveryEnabledWatcher()
    {
        // One watcher on a real folder, one on a folder that does not exist and one without a
        // location. The signalled path lies in none of them, yet each must be asked to rescan,
        // since the request is not matched against folders.
        Watcher *here = watch(mDir, 2);
        Watcher *elsewhere = watch(QStringLiteral("/nonexistent/place"), 1);
        Watcher *none = watch(QString(), 5);
        QSignalSpy a(here, &Watcher::rescanRequired);
        QSignalSpy b(elsewhere, &Watcher::rescanRequired);
        QSignalSpy c(none, &Watcher::rescanRequired);
        QSignalSpy changed(here, &Watcher::itemChanged);
        WatcherEngine::instance()->emitSignal(mTemp.path() + "/anywhere", WatcherEngine::MustScanSubDirs);
        QVERIFY(LvTest::waitFor([&] { return a.size() && b.size() && c.size(); }));
        QCOMPARE(changed.size(), 0);
    }

    void folderSetForAWatcherWithoutLocation()
    {
        Watcher *tree = new Watcher(this);
        // Flags 5 ask for folders only, and the watched place comes from setFolders() instead of
        // the path. The file is written before the folder, so when the folder's event arrives a
        // single entry shows that the file was filtered out.
        tree->setPath(PathInfo(), {}, 5);
        tree->setFolders({mDir});
        tree->setEnabled(true);
        QSignalSpy spy(tree, &Watcher::itemChanged);
        QVERIFY(LvTest::writeFile(mDir + "/file.jpg", "x"));
        QVERIFY(QDir().mkdir(mDir + "/made"));
        QVERIFY(LvTest::waitFor([&] { return hasEvent(spy, mDir + "/made", 10); }));
        QCOMPARE(spy.size(), 1);
    }

    void mountsAndUnmounts()
    {
        // The trailing slash is relied on below, where volume names are appended directly to this
        // string.
        const QString media = mDir + "/media/";
        QVERIFY(QDir().mkpath(media + "Card/DCIM"));
        QVERIFY(QDir().mkpath(media + ".Hidden"));
        const QString table = QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
        const QString card = QStringLiteral("2 1 250:1 / %1Card rw - vfat /dev/sdz1 rw\n").arg(media);
        FS::setVolumeFoldersForTesting({{media, true}});
        FS::setMountInfoForTesting(table.toUtf8());
        // checkMounts() is called through the inotify engine's own type. It compares the current
        // table with the last one seen, so each change of the faked table is followed by a call to
        // it.
        auto *engine = static_cast<FS::WatcherEngine_Inotify *>(WatcherEngine::instance());
        engine->checkMounts(); // takes the faked table as the known state

        Watcher *all = watch(QString(), 5);
        // Watches a folder inside the volume. Unmounting is only faked and the folder stays on
        // disk, so its pathRemoved can come only from the mount table.
        Watcher *onCard = watch(media + "Card/DCIM", 2);
        QSignalSpy allSpy(all, &Watcher::itemChanged);
        QSignalSpy cardGone(onCard, &Watcher::pathRemoved);

        FS::setMountInfoForTesting((table + card).toUtf8());
        engine->checkMounts();
        QVERIFY(LvTest::waitFor([&] { return hasEvent(allSpy, media + "Card", 10); }));
        QVERIFY(!FS::lookupVolumeAttributes(media + "Card").caseSensitive);

        // The cached attributes are read again after the volume's mount event.
        FS::MountTable::setOverride(QString(table + card).replace("vfat", "ext4").toUtf8());
        // Still the vfat answer although the table now says ext4: the attributes come from the
        // cache.
        QVERIFY(!FS::lookupVolumeAttributes(media + "Card").caseSensitive);
        engine->emitSignal(media + "Card", WatcherEngine::Mount | WatcherEngine::ItemIsDir);
        // Checked without waiting, so emitSignal() must drop the cached attributes at once and not
        // at the later delivery.
        QVERIFY(FS::lookupVolumeAttributes(media + "Card").caseSensitive);

        FS::setMountInfoForTesting(table.toUtf8());
        engine->checkMounts();
        QVERIFY(LvTest::waitFor([&] { return hasEvent(allSpy, media + "Card", 18); }));
        QVERIFY(LvTest::waitFor([&] { return cardGone.size() > 0; }));

        // A hidden volume reaches no watcher.
        allSpy.clear();
        // The hidden volume is signalled first. When Card's event has arrived, the hidden one
        // would have too, so the exact list below proves it was dropped.
        engine->emitSignal(media + ".Hidden", WatcherEngine::Mount | WatcherEngine::ItemIsDir);
        engine->emitSignal(media + "Card", WatcherEngine::Mount | WatcherEngine::ItemIsDir);
        QVERIFY(LvTest::waitFor([&] { return allSpy.size() > 0; }));
        QCOMPARE(events(allSpy), (QList<QPair<QString, int>>{{media + "Card", 10}}));

        // The faked volume folders and table are global, not part of this object, so they are
        // cleared here and the engine is made to take note of it.
        FS::setVolumeFoldersForTesting({});
        FS::setMountInfoForTesting(QByteArray());
        engine->checkMounts();
    }
};

LV_TEST_CLASS(TstFsWatcher)
#include "tst_fswatcher.moc"

// The scan threads: the worker pool and how many of it a scan starts, progress,
// new requests before, during and after the listing, an empty scan, queue jumps,
// name filters, files named one by one, and quitting the program in the middle of
// a scan or an expunger pass.
#include "LvTest.h"

#include "FSPathInfo.h"
#include "FileItem.h"
#include "IMGRaw.h"
#include "MediaFixture.h"
#include "ThumbnailBacklog.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"
#include "ThumbnailFile.h"
#include "ThumbnailFixture.h"
#include "ThumbnailFolder.h"
#include "ThumbnailImage.h"
#include "ThumbnailWorker.h"

#include <QSemaphore>

#include <atomic>

namespace TF = ThumbnailFixture;

namespace {

// The signals of a scan object in the order the GUI thread got them.
class Recorder : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QString kind; // "started", "item", "finished", "file"
        QString path;  // the folder or the file
        int count = 0; // entries of a start, progress of an item
        bool valid = false;
        bool selected = false;
        FileItem item;
    };
    QList<Event> events;

    explicit Recorder(ThumbnailFolder *folder)
    {
        connect(folder, &ThumbnailFolder::folderStarted, this,
                [this](const FS::PathInfo &info, const QList<FileItem> &list) {
                    events.append({"started", info.path(), list.size(), false, false, FileItem()});
                });
        connect(folder, &ThumbnailFolder::folderItemUpdated, this,
                [this](const FileItem &item, bool valid, int progress) {
                    events.append({"item", item.filePath, progress, valid, false, item});
                });
        connect(folder, &ThumbnailFolder::folderFinished, this,
                [this] { events.append({"finished", QString(), 0, false, false, FileItem()}); });
    }
    explicit Recorder(ThumbnailFile *file)
    {
        connect(file, &ThumbnailFile::itemUpdated, this, [this](const FileItem &item, bool valid, bool selected) {
            events.append({"file", item.filePath, 0, valid, selected, item});
        });
    }

    int count(const QString &kind) const
    {
        return int(std::count_if(events.cbegin(), events.cend(), [&](const Event &e) { return e.kind == kind; }));
    }
    bool waitFor(const QString &kind, int n = 1, int timeoutMs = 30000)
    {
        return LvTest::waitFor([&] { return count(kind) >= n; }, timeoutMs);
    }
    QStringList kinds() const
    {
        QStringList list;
        for (const Event &e : events)
            list.append(e.kind);
        return list;
    }
};

FS::PathInfo location(const QString &path)
{
    return FS::PathInfo::fromPath(path);
}

} // namespace

class TstThumbnailScan : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    int mSerial = 0;

    // A new folder with count small pictures named p0.png, p1.png, ... below base
    // (the test's temporary folder unless given).
    QString folderOf(int count, const QSize &size = QSize(32, 24), const QString &base = QString())
    {
        const QString dir = QStringLiteral("%1/d%2").arg(base.isEmpty() ? mHolder.path() : base).arg(++mSerial);
        QDir().mkpath(dir);
        for (int i = 0; i < count; ++i)
            TF::writePicture(QStringLiteral("%1/p%2.png").arg(dir).arg(i), size);
        return dir;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FileItem::registerMetaTypes();
        qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
        QVERIFY(ThumbnailDatabase::instance()->isValid());
    }

    void poolSize_data()
    {
        QTest::addColumn<int>("ideal");
        QTest::addColumn<int>("pool");
        QTest::newRow("unknown") << 0 << 1;
        QTest::newRow("one core") << 1 << 1;
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("thirty-two") << 32 << 16;
    }

    void poolSize()
    {
        QFETCH(int, ideal);
        QFETCH(int, pool);
        ThumbnailFolder folder(nullptr, ideal);
        QCOMPARE(folder.threadCount(), pool);
        QCOMPARE(folder.findChildren<ThumbnailWorker *>().size(), pool);
    }

    // The grid's pool, made with its default count, starts one worker per core the
    // process may use.
    void defaultPoolFollowsTheCpuSet()
    {
        for (int count : {1, 2, 3}) {
            LvTest::NarrowedCores narrowed(count);
            if (!narrowed.ok())
                QSKIP("fewer cores than the narrowed set");
            ThumbnailFolder folder;
            QCOMPARE(folder.threadCount(), count);
        }
    }

    void threeFilesStartThreeWorkers()
    {
        ThumbnailFolder folder(nullptr, 8);
        std::atomic<int> started{0};
        for (ThumbnailWorker *worker : folder.findChildren<ThumbnailWorker *>())
            connect(worker, &QThread::started, worker, [&] { ++started; }, Qt::DirectConnection);
        Recorder recorder(&folder);
        const QString dir = folderOf(3);
        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        QCOMPARE(started.load(), 3);
        QCOMPARE(recorder.kinds(), (QStringList{"started", "item", "item", "item", "finished"}));
        QCOMPARE(recorder.events.first().path, dir);
        QCOMPARE(recorder.events.first().count, 3);
        for (int i = 1; i <= 3; ++i) {
            const FileItem &item = recorder.events.at(i).item;
            QVERIFY(recorder.events.at(i).valid);
            QVERIFY(item.imageId >= 0);
            QCOMPARE(QSize(item.width, item.height), QSize(32, 24));
            QVERIFY(QFileInfo::exists(ThumbnailDatabase::instance()->thumbnailFilePath(item.imageId)));
        }
        // The folder was stamped as scanned.
        const QList<QVariantList> rows = TF::sql("SELECT MODIFY_TIME FROM PATH3 WHERE PATH=?", {dir});
        QVERIFY(qAbs(rows.value(0).value(0).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    void progressWithOneWorker()
    {
        ThumbnailFolder folder(nullptr, 1);
        Recorder recorder(&folder);
        const QString dir = folderOf(4);
        for (int pass = 0; pass < 2; ++pass) {
            // The second time the rows are current; every entry is reported again.
            recorder.events.clear();
            folder.loadFolder(location(dir), {});
            QVERIFY(recorder.waitFor("finished"));
            QList<int> progress;
            for (const Recorder::Event &e : qAsConst(recorder.events))
                if (e.kind == "item") {
                    progress.append(e.count);
                    QCOMPARE(e.item.needsUpdate, pass == 0);
                }
            QCOMPARE(progress, (QList<int>{25, 50, 75, 100}));
        }
    }

    // The listing comes in the views' default order, and one worker reads it so:
    // the first screen is read first even before a paint asks for it.
    void filesAreReadInNaturalNameOrder()
    {
        ThumbnailFolder folder(nullptr, 1);
        Recorder recorder(&folder);
        const QString dir = folderOf(12);
        QVERIFY(QFile::rename(dir + "/p3.png", dir + "/P3.png"));
        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        QStringList names;
        for (const Recorder::Event &e : qAsConst(recorder.events))
            if (e.kind == "item")
                names.append(QFileInfo(e.path).completeBaseName());
        QCOMPARE(names, (QStringList{"p0", "p1", "p2", "P3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"}));
    }

    // A folder of many files is listed on the cores the process may use: every entry
    // is the one its file makes alone, in natural name order, whatever thread read it.
    void largeListingHoldsEachFileAsItsOwnEntry()
    {
        const QString dir = QStringLiteral("%1/large%2").arg(mHolder.path()).arg(++mSerial);
        QVERIFY(QDir().mkpath(dir + "/sub.jpg"));
        constexpr int kFiles = 2100;
        QStringList expected;
        for (int i = 0; i < kFiles; ++i) {
            // Written in an order of their own, each with a size of its own.
            const int n = (i * 7919) % kFiles;
            const QString path = QStringLiteral("%1/f%2.%3").arg(dir).arg(n).arg(n % 3 ? "jpg" : "PNG");
            QVERIFY(LvTest::writeFile(path, QByteArray(n % 97, 'x')));
            if (n % 5 == 0)
                QVERIFY(TF::shiftTime(path, -n));
        }
        for (int n = 0; n < kFiles; ++n)
            expected << QStringLiteral("f%1.%2").arg(n).arg(n % 3 ? "jpg" : "PNG");
        QVERIFY(LvTest::writeFile(dir + "/notes.txt", "x"));
        QVERIFY(LvTest::writeFile(dir + "/.hidden.jpg", "x"));

        for (int cores : {1, 2, 3}) {
            LvTest::NarrowedCores narrowed(cores);
            if (!narrowed.ok())
                continue;
            ThumbnailFolder folder(nullptr, 1);
            QList<FileItem> listed;
            // Taken on the scan thread, which then drops the scan: nothing is reported.
            connect(
                &folder, &ThumbnailFolder::folderStarted, &folder,
                [&](const FS::PathInfo &info, const QList<FileItem> &list) {
                    if (info.count() > 0) {
                        listed = list;
                        folder.reset();
                    }
                },
                Qt::DirectConnection);
            Recorder recorder(&folder);
            folder.loadFolder(location(dir), {"*.jpg", "*.png"});
            QVERIFY(recorder.waitFor("finished"));
            QCOMPARE(recorder.count("item"), 0);
            QStringList names;
            for (const FileItem &item : qAsConst(listed))
                names << item.fileName;
            QCOMPARE(names, expected);
            for (const FileItem &item : qAsConst(listed)) {
                const FileItem alone(item.filePath);
                QCOMPARE(item.filePath, dir + "/" + item.fileName);
                QCOMPARE(item.dirPath, alone.dirPath);
                QCOMPARE(item.baseName, alone.baseName);
                QCOMPARE(item.suffix, alone.suffix);
                QCOMPARE(item.formatType, alone.formatType);
                QCOMPARE(item.fileSize, alone.fileSize);
                QCOMPARE(item.modifyTime, alone.modifyTime);
                QCOMPARE(item.imageId, qint64(-1));
            }
        }
    }

    void newRequestsDuringListingAndUpdating()
    {
        ThumbnailFolder folder(nullptr, 2);
        Recorder recorder(&folder);
        const QString first = folderOf(30);
        const QString replaced = folderOf(2);
        const QString second = folderOf(3);
        const QString third = folderOf(2);
        bool once = false;
        folder.setListingHook([&](const QString &) {
            if (once)
                return;
            once = true;
            // While the first folder is being listed: a request that is replaced
            // before it is taken, and the one that counts.
            folder.loadFolder(location(replaced), {});
            folder.loadFolder(location(second), {});
        });
        folder.loadFolder(location(first), {});
        QVERIFY(recorder.waitFor("finished"));
        QCOMPARE(recorder.kinds(), (QStringList{"started", "item", "item", "item", "finished"}));
        QCOMPARE(recorder.events.first().path, second);
        folder.setListingHook(nullptr);

        // A request while the workers run: the entries in hand are finished, the
        // rest of the folder is dropped and no end is reported for it.
        recorder.events.clear();
        std::atomic<bool> sent{false};
        const QMetaObject::Connection direct = connect(
            &folder, &ThumbnailFolder::folderItemUpdated, &folder,
            [&](const FileItem &) {
                if (!sent.exchange(true))
                    folder.loadFolder(location(third), {});
            },
            Qt::DirectConnection);
        folder.loadFolder(location(first), {});
        QVERIFY(recorder.waitFor("finished"));
        disconnect(direct);
        QTest::qWait(50);
        const QStringList kinds = recorder.kinds();
        QCOMPARE(kinds.count("finished"), 1);
        QCOMPARE(kinds.count("started"), 2);
        QCOMPARE(recorder.events.first().path, first);
        const int secondStart = kinds.lastIndexOf("started");
        QCOMPARE(recorder.events.at(secondStart).path, third);
        // The entry whose report sent the request, the other worker's, and at most one
        // that worker took before the request came.
        const int firstItems = secondStart - 1;
        QVERIFY2(firstItems >= 1 && firstItems <= 3, qPrintable(kinds.join(' ')));
        QCOMPARE(kinds.mid(secondStart), (QStringList{"started", "item", "item", "finished"}));
    }

    void resetWhileIdleReportsAnEmptyScan()
    {
        ThumbnailFolder folder(nullptr, 2);
        Recorder recorder(&folder);
        folder.loadFolder(location(folderOf(1)), {});
        QVERIFY(recorder.waitFor("finished"));
        recorder.events.clear();
        folder.reset();
        QVERIFY(recorder.waitFor("finished"));
        QCOMPARE(recorder.kinds(), (QStringList{"started", "finished"}));
        QVERIFY(recorder.events.first().path.isEmpty());
        QCOMPARE(recorder.events.first().count, 0);

        // A folder that cannot be listed gives an empty scan as well.
        recorder.events.clear();
        folder.loadFolder(location(mHolder.path() + "/no such folder"), {});
        QVERIFY(recorder.waitFor("finished"));
        QCOMPARE(recorder.kinds(), (QStringList{"started", "finished"}));
    }

    void queuedEntriesJumpTheQueue()
    {
        ThumbnailFolder folder(nullptr, 1);
        Recorder recorder(&folder);
        QList<bool> answers;
        // The worker holds the first file, taken during the listing, until the
        // listing has been looked at.
        QSemaphore tookFirst;
        QSemaphore looked;
        folder.setWorkerHook([&](const FileItem &item) {
            if (QFileInfo(item.filePath).fileName() != "p0.png")
                return;
            tookFirst.release();
            looked.tryAcquire(1, 30000);
        });
        // On the scan thread, after the queue is filled.
        connect(
            &folder, &ThumbnailFolder::folderStarted, &folder,
            [&](const FS::PathInfo &, const QList<FileItem> &list) {
                answers.append(tookFirst.tryAcquire(1, 10000));
                answers.append(folder.inProcessing(list.at(0))); // in the worker's hand
                answers.append(folder.inProcessing(list.at(1))); // the head: stays
                answers.append(folder.inProcessing(list.at(3)));
                answers.append(folder.inProcessing(FileItem(mHolder.path() + "/not listed.png")));
                looked.release();
            },
            Qt::DirectConnection);
        std::atomic<int> takenAnswers{0};
        connect(
            &folder, &ThumbnailFolder::folderItemUpdated, &folder,
            [&](const FileItem &item) { takenAnswers += folder.inProcessing(item) ? 1 : 0; },
            Qt::DirectConnection);
        const QString dir = folderOf(5);
        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        folder.setWorkerHook(nullptr);
        QCOMPARE(answers, (QList<bool>{true, false, true, true, false}));
        QCOMPARE(takenAnswers.load(), 0);

        QStringList order;
        for (const Recorder::Event &e : qAsConst(recorder.events))
            if (e.kind == "item")
                order.append(QFileInfo(e.path).fileName());
        QCOMPARE(order.size(), 5);
        // The listing is in name order; after the file taken during it, the fourth
        // listed came first.
        QCOMPARE(order, (QStringList{"p0.png", "p3.png", "p1.png", "p2.png", "p4.png"}));
    }

    // Each worker starts on its first file, the first of the folder by name, while
    // the rest is still being listed; what it finishes meanwhile is reported after
    // the listing, and a listing that is dropped reports none of it.
    void firstFilesAreReadWhileTheListingGoesOn()
    {
        ThumbnailFolder folder(nullptr, 2);
        const QString dir = folderOf(40);
        QMutex mutex;
        QStringList taken;
        folder.setWorkerHook([&](const FileItem &item) {
            QMutexLocker lock(&mutex);
            taken << QFileInfo(item.filePath).fileName();
        });
        // Stored rows of the files, looked up on the scan thread.
        const auto stored = [&](const QStringList &names) {
            for (const QString &name : names) {
                if (TF::sql("SELECT B.IMAGE_ID FROM PATH3 AS A JOIN IMAGES3 AS B ON A.PATH_ID = B.PATH_ID "
                            "WHERE A.PATH=? AND B.FILENAME=?",
                            {dir, name})
                        .isEmpty())
                    return false;
            }
            return true;
        };
        // On the scan thread, before the listing is reported to anyone else (the
        // recorder connects after): both workers have their first file and bring it
        // into the database meanwhile.
        QStringList takenBeforeReport;
        bool storedBeforeReport = false;
        int reportsBeforeReport = -1;
        std::atomic<int> reports{0};
        connect(
            &folder, &ThumbnailFolder::folderItemUpdated, &folder, [&](const FileItem &) { ++reports; },
            Qt::DirectConnection);
        bool drop = false;
        const QString other = folderOf(1);
        connect(
            &folder, &ThumbnailFolder::folderStarted, &folder,
            [&](const FS::PathInfo &info, const QList<FileItem> &) {
                if (info.path() != dir)
                    return;
                QElapsedTimer clock;
                clock.start();
                for (;;) {
                    {
                        QMutexLocker lock(&mutex);
                        takenBeforeReport = taken;
                    }
                    storedBeforeReport = takenBeforeReport.size() >= 2 && stored(takenBeforeReport.mid(0, 2));
                    if (storedBeforeReport || clock.elapsed() > 10000)
                        break;
                    QThread::msleep(5);
                }
                // Time for a finished file to be reported, which it must not be yet.
                QThread::msleep(200);
                reportsBeforeReport = reports.load();
                if (drop)
                    folder.loadFolder(location(other), {});
            },
            Qt::DirectConnection);
        Recorder recorder(&folder);

        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        QVERIFY(storedBeforeReport);
        QCOMPARE(reportsBeforeReport, 0);
        // Each worker tells of its file after it has left the queue, so the two may
        // tell in either order.
        QStringList firstTwo = takenBeforeReport.mid(0, 2);
        firstTwo.sort();
        QCOMPARE(firstTwo, (QStringList{"p0.png", "p1.png"}));
        const QStringList kinds = recorder.kinds();
        QCOMPARE(kinds.first(), QStringLiteral("started"));
        QCOMPARE(kinds.count("item"), 40);
        QCOMPARE(kinds.last(), QStringLiteral("finished"));
        QSet<QString> reported;
        for (const Recorder::Event &e : qAsConst(recorder.events))
            if (e.kind == "item")
                reported.insert(QFileInfo(e.path).fileName());
        QCOMPARE(reported.size(), 40);

        // Dropped after its first files were read: only the next folder is reported.
        recorder.events.clear();
        {
            QMutexLocker lock(&mutex);
            taken.clear();
        }
        TF::sql("DELETE FROM IMAGES3 WHERE FILENAME IN ('p0.png', 'p1.png') AND PATH_ID = "
                "(SELECT PATH_ID FROM PATH3 WHERE PATH=?)",
                {dir});
        drop = true;
        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        QTest::qWait(50);
        folder.setWorkerHook(nullptr);
        QVERIFY(storedBeforeReport);
        QStringList paths;
        for (const Recorder::Event &e : qAsConst(recorder.events))
            paths << e.kind + " " + e.path;
        QCOMPARE(paths, (QStringList{"started " + dir, "started " + other, "item " + other + "/p0.png",
                                     "finished "}));
    }

    // The backlog runs from the request until the last file is in a worker's hand,
    // whatever the worker still does with it; an abandoned scan ends it too.
    void backlogUntilTheLastFileIsTaken()
    {
        ThumbnailBacklog *backlog = ThumbnailBacklog::instance();
        ThumbnailFolder folder(nullptr, 1);
        Recorder recorder(&folder);
        QSignalSpy drained(backlog, &ThumbnailBacklog::drained);
        QSemaphore go;
        std::atomic<int> taken{0};
        folder.setWorkerHook([&](const FileItem &) {
            ++taken;
            go.acquire();
        });
        const QString dir = folderOf(3);
        QVERIFY(!backlog->isPending());
        folder.loadFolder(location(dir), {});
        QVERIFY(backlog->isPending());
        QVERIFY(LvTest::waitFor([&] { return taken.load() == 1; }));
        go.release();
        QVERIFY(LvTest::waitFor([&] { return taken.load() == 2; }));
        QVERIFY(backlog->isPending());
        QCOMPARE(drained.size(), 0);
        go.release();
        QVERIFY(LvTest::waitFor([&] { return taken.load() == 3; }));
        // The last file is held by its worker: nothing waits any more.
        QVERIFY(!backlog->isPending());
        QVERIFY(LvTest::waitFor([&] { return drained.size() == 1; }));
        QCOMPARE(recorder.count("finished"), 0);
        go.release();
        QVERIFY(recorder.waitFor("finished"));

        // Abandoned while files wait: the empty scan that replaces it has none.
        taken = 0;
        folder.loadFolder(location(folderOf(5)), {});
        QVERIFY(LvTest::waitFor([&] { return taken.load() == 1; }));
        QVERIFY(backlog->isPending());
        folder.reset();
        go.release();
        QVERIFY(recorder.waitFor("finished", 2));
        QVERIFY(LvTest::waitFor([&] { return !backlog->isPending(); }));
        QCOMPARE(taken.load(), 1);
        QCOMPARE(drained.size(), 2);
        folder.setWorkerHook(nullptr);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("jpg and png") << QStringList{"*.jpg", "*.png"} << QStringList{"PHOTO.JPG", "b.png"};
        QTest::newRow("none") << QStringList() << QStringList{"PHOTO.JPG", "b.png", "c.txt", "photo.jpeg"};
        QTest::newRow("exact name") << QStringList{"c.txt"} << QStringList{"c.txt"};
    }

    void nameFilters()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, expected);
        const QString dir = QStringLiteral("%1/filters").arg(mHolder.path());
        if (!QFileInfo::exists(dir)) {
            TF::writePicture(dir + "/PHOTO.JPG", QSize(8, 8));
            TF::writePicture(dir + "/photo.jpeg", QSize(8, 8));
            TF::writePicture(dir + "/b.png", QSize(8, 8));
            TF::writePicture(dir + "/.hidden.png", QSize(8, 8));
            TF::writePicture(dir + "/sub.png/inner.png", QSize(8, 8)); // a folder named like a file
            LvTest::writeFile(dir + "/c.txt", "text");
        }
        ThumbnailFolder folder(nullptr, 2);
        QStringList listed;
        connect(&folder, &ThumbnailFolder::folderStarted, this,
                [&](const FS::PathInfo &, const QList<FileItem> &list) {
                    for (const FileItem &item : list)
                        listed.append(item.fileName);
                });
        Recorder recorder(&folder);
        folder.loadFolder(location(dir), filters);
        QVERIFY(recorder.waitFor("finished"));
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(recorder.count("item"), expected.size());
    }

    void filesNamedOneByOne()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        ThumbnailCache *cache = ThumbnailCache::instance();
        const QString dir = folderOf(3);
        ThumbnailFile file;
        Recorder recorder(&file);
        file.loadFileList({dir + "/p0.png", dir + "/p1.png"}, false, true, false);
        file.loadFile(dir + "/../" + QFileInfo(dir).fileName() + "/p2.png", false, false, false);
        QVERIFY(recorder.waitFor("file", 3));
        QCOMPARE(recorder.events.at(0).path, dir + "/p0.png");
        QCOMPARE(recorder.events.at(1).path, dir + "/p1.png");
        QCOMPARE(recorder.events.at(2).path, dir + "/p2.png"); // normalised
        QVERIFY(recorder.events.at(0).selected);
        QVERIFY(!recorder.events.at(2).selected);
        QVERIFY(recorder.events.at(0).valid);
        QVERIFY(recorder.events.at(0).item.needsUpdate); // read: no row before

        // Refresh only, on a current row: reported, the decoded thumbnail dropped,
        // the file not read again.
        const FileItem stored = recorder.events.at(0).item;
        const QString thumbnail = db->thumbnailFilePath(stored.imageId);
        QVERIFY(TF::shiftTime(thumbnail, -30));
        TF::sql("UPDATE IMAGES3 SET THUMBNAIL_TIME=? WHERE IMAGE_ID=?",
                {QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch(), stored.imageId});
        const qint64 thumbnailTime = QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch();
        cache->insertCache(stored.imageId, QSize(32, 24), QSize(32, 24), false, QImage(32, 24, QImage::Format_RGB32));
        recorder.events.clear();
        file.loadFile(stored.filePath, false, false, true);
        QVERIFY(recorder.waitFor("file"));
        const Recorder::Event &refreshed = recorder.events.first();
        QVERIFY(!refreshed.selected);
        QVERIFY(refreshed.valid);
        QVERIFY(!refreshed.item.needsUpdate);
        QVERIFY(cache->image(stored.imageId, QString(), QSize(32, 24), false, false).isNull());
        QCOMPARE(QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch(), thumbnailTime);

        // Forced: read again although current.
        recorder.events.clear();
        file.loadFile(stored.filePath, true, false, false);
        QVERIFY(recorder.waitFor("file"));
        QVERIFY(recorder.events.first().item.needsUpdate);
        QVERIFY(QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch() != thumbnailTime);
    }

    // Camera raw files whose identification would never end sit beside pictures:
    // the scan finishes, lists them as damaged and reads the rest. Those the
    // container check refuses never reach the developer; the one it passes (Leaf
    // packets walked again and again) is given up after the bound. Afterwards no
    // thread of the process is busy and no descriptor is open on any of them.
    void hangingRawFilesAreListedAsDamaged()
    {
        const QString dir = folderOf(2);
        QByteArray endless(16, '\0');
        endless[0] = 1;
        MediaFixture::CanonRawOptions description;
        description.make.clear();
        description.size = QSize();
        description.rawDescriptionSize = 0x7fffffffffffffffULL;
        const QMap<QString, QByteArray> damaged{
            {"cut.iiq", MediaFixture::phaseOne(1682, 0x10000, 4)},
            {"cut.tif", MediaFixture::phaseOne(1892, 0x10000, 4)},
            {"huge.cr3", MediaFixture::canonRaw(QByteArray(64, '\0'), true, 0x7fffffffffffffffULL)},
            {"endless.iiq", MediaFixture::phaseOne(2600, 0x400, 0x100, endless)},
            {"empty.iiq", MediaFixture::phaseOneWithoutEntries(1682)},
            {"description.cr3", MediaFixture::canonRawFile(description)},
            {"packets.mos", MediaFixture::leafPackets(64)},
        };
        for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
            QVERIFY(LvTest::writeFile(dir + "/" + it.key(), it.value()));
        IMG::Raw::setIdentificationBound(300);
        ThumbnailFolder folder(nullptr, 2);
        Recorder recorder(&folder);
        folder.loadFolder(location(dir), {});
        QVERIFY(recorder.waitFor("finished"));
        IMG::Raw::setIdentificationBound(0);
        QMap<QString, qint64> states;
        for (const Recorder::Event &e : qAsConst(recorder.events))
            if (e.kind == "item")
                states.insert(QFileInfo(e.path).fileName(), e.item.thumbnailFlag);
        QCOMPARE(states.size(), damaged.size() + 2);
        for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
            QVERIFY2(states.value(it.key(), -1) == ThumbnailImage::StateBroken, qPrintable(it.key()));
        QVERIFY(states.value("p0.png") != ThumbnailImage::StateBroken);
        QVERIFY(states.value("p1.png") != ThumbnailImage::StateBroken);
        for (auto it = damaged.cbegin(); it != damaged.cend(); ++it) {
            const QString path = dir + "/" + it.key();
            QVERIFY2(LvTest::waitFor([&path] { return LvTest::openDescriptors(path) == 0; }, 3000), qPrintable(path));
        }
        const QList<int> busy = LvTest::busyThreads();
        QVERIFY2(busy.isEmpty(), qPrintable(QString("%1 busy threads").arg(busy.size())));
    }

    void quittingInTheMiddle_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::newRow("scan") << "probeQuitDuringScan";
        QTest::newRow("expunger pass") << "probeQuitDuringPass";
    }

    // The program ends while a scan or an expunger pass runs: the child process
    // exits cleanly, Qt's SQL module warns of nothing, and every row it reported
    // is in the database.
    void quittingInTheMiddle()
    {
        QFETCH(QString, probe);
        QTemporaryDir home;
        const TF::ChildRun child = TF::runChild("thumbnailscan", probe, home.path(), "LV_PROBE_QUIT");
        const QString &output = child.output;
        QVERIFY2(!child.crashed && child.exitCode == 0, qPrintable(output));
        for (const char *warning : {"QSql", "database not open", "connection", "Driver not loaded"})
            QVERIFY2(!output.contains(QLatin1String(warning)), qPrintable(output));

        const QString dbPath = home.path() + "/.qttest/share/LumivandraX/media.sqlite";
        QStringList reported;
        for (const QString &line : output.split('\n'))
            if (line.startsWith("row "))
                reported.append(line.mid(4).trimmed());
        QVERIFY2(!reported.isEmpty(), qPrintable(output));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "child");
            db.setDatabaseName(dbPath);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            for (const QString &id : qAsConst(reported)) {
                q.prepare("SELECT THUMBNAIL_SIZE FROM IMAGES3 WHERE IMAGE_ID=?");
                q.addBindValue(id.toLongLong());
                QVERIFY2(q.exec() && q.next(), qPrintable(id));
                QVERIFY(q.value(0).toLongLong() > 0);
            }
            // The entries in hand were finished: no row was left half written.
            QVERIFY(q.exec("SELECT COUNT(*) FROM IMAGES3 WHERE THUMBNAIL_SIZE=0") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            q.finish();
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("child");
    }

    // Child of quittingInTheMiddle: a scan owned by the application object is
    // still running when the program ends.
    void probeQuitDuringScan()
    {
        if (qEnvironmentVariableIsEmpty("LV_PROBE_QUIT"))
            return;
        // In the home folder, which outlives the process: the files must still be
        // there when the parent looks (and when the expunger wakes at the end).
        const QString dir = folderOf(80, QSize(900, 700), QDir::homePath());
        // The cache and the expunger are older children of the application object
        // than the scan, so they are deleted before it.
        ThumbnailCache::instance();
        ThumbnailExpunger::instance();
        auto *folder = new ThumbnailFolder(QCoreApplication::instance(), 4);
        int reported = 0;
        connect(folder, &ThumbnailFolder::folderItemUpdated, this, [&](const FileItem &item, bool, int) {
            std::printf("row %lld\n", item.imageId);
            std::fflush(stdout);
            ++reported;
        });
        folder->loadFolder(location(dir), {});
        QVERIFY(LvTest::waitFor([&] { return reported >= 6; }, 60000));
        QVERIFY(folder->isRunning());
    }

    // Child of quittingInTheMiddle: an expunger pass over many thumbnail files is
    // under way when the program ends.
    void probeQuitDuringPass()
    {
        if (qEnvironmentVariableIsEmpty("LV_PROBE_QUIT"))
            return;
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString dir = folderOf(5, QSize(32, 24), QDir::homePath());
        for (int i = 0; i < 5; ++i) {
            FileItem item(QStringLiteral("%1/p%2.png").arg(dir).arg(i));
            bool valid = false;
            QVERIFY(db->updateThumbnail(item, valid));
            std::printf("row %lld\n", item.imageId);
        }
        std::fflush(stdout);
        for (int id = 100000; id < 103000; ++id)
            LvTest::writeFile(db->thumbnailFilePath(id), "orphan");
        ThumbnailExpunger *expunger = ThumbnailExpunger::instance();
        expunger->pause();
        expunger->resume();
        auto left = [&] {
            int count = 0;
            for (int id = 100000; id < 103000; ++id)
                count += QFileInfo::exists(db->thumbnailFilePath(id)) ? 1 : 0;
            return count;
        };
        QVERIFY(LvTest::waitFor([&] { return left() < 3000; }, 60000));
        QVERIFY(left() > 0); // the pass is still under way
    }
};

LV_TEST_CLASS(TstThumbnailScan)
#include "tst_thumbnailscan.moc"

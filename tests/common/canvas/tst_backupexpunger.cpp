/*
 * Runs BackupExpunger passes over folders made below the backup root, with the date pinned to 20
 * March 2025, and checks what is left on disk. Tests of the removal rules go through runPass(),
 * which waits for a whole pass to end. Tests of stopping use the file-removed hook and two
 * semaphores to hold the worker right after a removal, so that the number of files removed is
 * known. init() empties the root and clears the hook before every test, since both are shared by
 * the whole process.
 */
#include "LvTest.h"

#include "BackupExpunger.h"
#include "CoStandardPaths.h"
#include "SaveOptionConfig.h"

#include <QSemaphore>
#include <thread>

// The clean-up of backup folders older than 15 days: which folders go, what inside
// them is left alone, and a pass that is told to stop.
class TstBackupExpunger : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Lies apart from the backup root and holds the targets of links; nothing in it may be removed
    // by a pass.
    QString mOutside;

    static QString root() { return SaveOptionConfig::backupPath(); }

    // Creates folders as needed, also for a name such as sub/inner.jpg. Each file holds its own
    // name as content.
    static void files(const QString &folder, const QStringList &names)
    {
        for (const QString &name : names)
            if (!LvTest::writeFile(folder + "/" + name, name.toUtf8()))
                qFatal("cannot write %s", qPrintable(name));
    }

    static QStringList entriesOf(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static void runPass()
    {
        BackupExpunger expunger;
        expunger.start();
        // On a timeout this returns from the helper only; the calling test is marked as failed but
        // goes on.
        QVERIFY(expunger.wait(30000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mOutside = LvTest::newTempDir(mHolder);
        // One minute before midnight, so a limit counted in hours instead of dates would put 5
        // March beyond 15 days.
        SaveOptionConfig::setCurrentDateTimeForTesting(QDateTime(QDate(2025, 3, 20), QTime(23, 59)));
    }

    void init()
    {
        QDir(root()).removeRecursively();
        QVERIFY(QDir().mkpath(root()));
        // The hooks of the stopping tests hold references to semaphores local to those tests, so a
        // hook left in place would use destroyed objects in the next pass.
        BackupExpunger::setFileRemovedHookForTesting(nullptr);
    }

    void cleanupTestCase()
    {
        SaveOptionConfig::setCurrentDateTimeForTesting(QDateTime());
        BackupExpunger::setFileRemovedHookForTesting(nullptr);
    }

    void removesFoldersOlderThanFifteenDays()
    {
        // 4 March is 16 days before the pinned date and goes; 5 March is exactly 15 days before it
        // and stays.
        files(root() + "/backup-2025-03-04", {"a.jpg", "b.png", "backup-list.txt", "Lumivandra-abc123"});
        files(root() + "/backup-2025-03-05", {"kept.jpg"});
        files(root() + "/backup-2025-03-20", {"today.jpg"});
        // These two dot files do not keep their folder, unlike the .hidden file in
        // keepsWhatIsNotAPlainFile().
        files(root() + "/backup-2024-12-31", {".DS_Store", ".directory", "c.jpg"});
        runPass();
        QCOMPARE(entriesOf(root()), QStringList({"backup-2025-03-05", "backup-2025-03-20"}));
        QCOMPARE(entriesOf(root() + "/backup-2025-03-05"), QStringList({"kept.jpg"}));
    }

    void leavesOtherNamesAlone()
    {
        // Each name misses the pattern in its own way: no date, a capital letter, month 13,
        // missing zeros, a trailing letter, another prefix, a leading dot.
        const QStringList names{"backup-latest", "Backup-2025-01-01", "backup-2025-13-01", "backup-2025-1-1",
                                "backup-2025-01-01x", "old-2025-01-01", ".backup-2025-01-01"};
        for (const QString &name : names)
            files(root() + "/" + name, {"photo.jpg"});
        runPass();
        for (const QString &name : names)
            QCOMPARE(entriesOf(root() + "/" + name), QStringList({"photo.jpg"}));
    }

    void keepsWhatIsNotAPlainFile()
    {
        // Hidden files stay, and so does their folder, emptied of the rest.
        files(root() + "/backup-2025-01-02", {".hidden", "x.jpg"});
        // A subfolder is not entered.
        files(root() + "/backup-2025-01-03", {"y.jpg", "sub/inner.jpg"});
        // A link to a file is not removed, nor is what it points to.
        files(mOutside, {"target.jpg"});
        files(root() + "/backup-2025-01-06", {"z.jpg"});
        QVERIFY(QFile::link(mOutside + "/target.jpg", root() + "/backup-2025-01-06/link.jpg"));
        // A link named as an old backup folder is not followed.
        files(mOutside + "/elsewhere", {"precious.jpg"});
        QVERIFY(QFile::link(mOutside + "/elsewhere", root() + "/backup-2025-01-05"));
        // All these folders date from January and are past the limit, so whatever survives does so
        // because of its kind, not its age.
        runPass();
        QCOMPARE(entriesOf(root() + "/backup-2025-01-02"), QStringList({".hidden"}));
        QCOMPARE(entriesOf(root() + "/backup-2025-01-03"), QStringList({"sub"}));
        QCOMPARE(entriesOf(root() + "/backup-2025-01-03/sub"), QStringList({"inner.jpg"}));
        QCOMPARE(entriesOf(root() + "/backup-2025-01-06"), QStringList({"link.jpg"}));
        QVERIFY(QFileInfo::exists(mOutside + "/target.jpg"));
        QVERIFY(QFileInfo(root() + "/backup-2025-01-05").isSymLink());
        QCOMPARE(entriesOf(mOutside + "/elsewhere"), QStringList({"precious.jpg"}));
    }

    void stopsAfterTheFileInHand()
    {
        const QStringList names{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"};
        files(root() + "/backup-2025-01-01", names);
        files(root() + "/backup-2025-01-02", names);
        // The worker releases entered once a file is gone, then blocks on gate until the test lets
        // it continue.
        QSemaphore entered;
        QSemaphore gate;
        BackupExpunger::setFileRemovedHookForTesting([&](const QString &) {
            entered.release();
            gate.acquire();
        });
        BackupExpunger expunger;
        expunger.start();
        QVERIFY(entered.tryAcquire(1, 30000));
        // The worker is still held in the hook, so the stop request is in place before it can turn
        // to a second file.
        expunger.requestStop();
        // More permits than the ten files need: a pass that ignored the request would run to its
        // end and fail the counts below instead of hanging.
        gate.release(100);
        QVERIFY(expunger.wait(30000));
        // One file of the earlier folder is gone, and the later folder has not been touched.
        QCOMPARE(entriesOf(root() + "/backup-2025-01-01").size(), 4);
        QCOMPARE(entriesOf(root() + "/backup-2025-01-02").size(), 5);
    }

    void destroyingStopsARunningPass()
    {
        files(root() + "/backup-2025-01-01", {"1.jpg", "2.jpg", "3.jpg"});
        QSemaphore entered;
        QSemaphore gate;
        BackupExpunger::setFileRemovedHookForTesting([&](const QString &) {
            entered.release();
            gate.acquire();
        });
        auto *expunger = new BackupExpunger;
        expunger->start();
        QVERIFY(entered.tryAcquire(1, 30000));
        // The destructor sets the stop flag before it waits, so the pass ends after
        // the file in hand once it may go on.
        std::thread release([&gate] {
            // The main thread is about to block in the destructor, so another thread has to open
            // the gate. The pause gives the destructor time to set the flag first; otherwise the
            // worker might remove a second file.
            QThread::msleep(200);
            gate.release(100);
        });
        delete expunger;
        release.join();
        // Three files less the one that was in hand.
        QCOMPARE(entriesOf(root() + "/backup-2025-01-01").size(), 2);
    }

    void executeArmsOneExpungerPerProcess()
    {
        // Instances armed by execute() are children of qApp, which is how they are found and
        // counted here.
        QCOMPARE(qApp->findChildren<BackupExpunger *>().size(), 0);
        BackupExpunger::execute();
        const QList<BackupExpunger *> armed = qApp->findChildren<BackupExpunger *>();
        QCOMPARE(armed.size(), 1);
        // It waits for its timer before it starts.
        QVERIFY(!armed.first()->isRunning());
        BackupExpunger::execute();
        QCOMPARE(qApp->findChildren<BackupExpunger *>().size(), 1);
        // Deleted before its timer can fire, so that no pass starts behind the tests that follow.
        delete armed.first();
    }
};

LV_TEST_CLASS(TstBackupExpunger)
#include "tst_backupexpunger.moc"

/*
 * Runs SaveOptionConfig::backup() on files in a temporary directory and reads the outcome back
 * from disk, both as copied bytes and as the entries BackupList finds in backup-list.txt. The date
 * is pinned, and init() empties the backup root, so every test starts on 5 March 2024 without a
 * day folder. source() writes the originals, dayFolder() gives the folder expected for a date, and
 * entriesOf() shows all that really lies in it. Several tests back up one path more than once,
 * because a later call depends on the list and the copies that earlier calls left.
 */
#include "LvTest.h"

#include "BackupList.h"
#include "CoStandardPaths.h"
#include "FS.h"
#include "SaveOptionConfig.h"
#include "SharedFile.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

// Copies into the dated backup folder before a file is overwritten: which day's
// folder, which name, the list of originals, and that a failed copy leaves nothing.
class TstBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set once and shared by all tests without being emptied in between, so each test keeps its
    // originals in subfolders of its own.
    QString mSources;

    // Uses the program's own naming, so it cannot reveal a wrong folder name;
    // copiesIntoTheDayFolderWithItsTime() spells the path out for that reason.
    static QString dayFolder(const QDate &date)
    {
        return SaveOptionConfig::backupPath() + "/" + SaveOptionConfig::backupFolderName(date);
    }

    // A source file with content and a modification time well in the past.
    QString source(const QString &relative, const QByteArray &content, qint64 mtime = 1600000000)
    {
        // The time is set after the content, as writing would move it to the present. A failure
        // ends the run through qFatal(), because QVERIFY returns without a value and cannot be
        // used in a function that has to return one.
        const QString path = mSources + "/" + relative;
        if (!LvTest::writeFile(path, content) || !FS::setFileTime(path, 0, mtime))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QStringList entriesOf(const QString &folder)
    {
        // Hidden and system entries are included so that a leftover temporary file or a dangling
        // link would show up. Sorting by name makes the result comparable with a fixed list, and a
        // missing folder gives an empty one.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mSources = LvTest::newTempDir(mHolder);
        QVERIFY(QDir().mkpath(CoStandardPaths::pictures()));
    }

    void init()
    {
        QDir(SaveOptionConfig::backupPath()).removeRecursively();
        // Set before every test and not just once, since theFirstCopyOfAnOriginalStaysForTheDay()
        // moves the date on to 6 March.
        SaveOptionConfig::setCurrentDateTimeForTesting(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    }

    void cleanupTestCase() { SaveOptionConfig::setCurrentDateTimeForTesting(QDateTime()); }

    void missingFileNeedsNoBackup()
    {
        // Having nothing to copy counts as success, and not even the backup root is created for
        // it.
        QVERIFY(SaveOptionConfig::backup(mSources + "/missing.jpg"));
        QVERIFY(!QFileInfo::exists(SaveOptionConfig::backupPath()));
        // A folder is nothing to overwrite either.
        QVERIFY(SaveOptionConfig::backup(mSources));
        QVERIFY(!QFileInfo::exists(SaveOptionConfig::backupPath()));
    }

    void copiesIntoTheDayFolderWithItsTime()
    {
        const QString path = source("day/photo.jpg", "first photo", 1500000000);
        QVERIFY(SaveOptionConfig::backup(path));
        // Written out in full, so that a change to the folder's place or date format is caught
        // here.
        const QString folder = CoStandardPaths::pictures() + "/Lumivandra X/backup-2024-03-05";
        QCOMPARE(LvTest::readFile(folder + "/photo.jpg"), QByteArray("first photo"));
        qint64 created = 0, modified = 0;
        QVERIFY(FS::getFileTime(folder + "/photo.jpg", created, modified));
        // The copy was made just now, so this old time can only have been carried over from the
        // original.
        QCOMPARE(modified, qint64(1500000000));
        QCOMPARE(entriesOf(folder), QStringList({"backup-list.txt", "photo.jpg"}));
        QCOMPARE(BackupList::read(folder), QList<BackupList::Entry>({{"photo.jpg", path}}));
    }

    // The backup folder is the program's: a backup takes its original's mode, but no
    // access list, extended attribute or group of it, and without the list the
    // group bits (its mask) go too, so the copy is no more open than the original.
    void aBackupTakesNothingOfTheOriginalButItsMode_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared through its access list") << true;
        QTest::newRow("a plain photo") << false;
    }
    void aBackupTakesNothingOfTheOriginalButItsMode()
    {
        QFETCH(bool, shared);
        const QString path = source(shared ? "shared/photo.jpg" : "plain/photo.jpg", "shared photo");
        // Filled when the file is shared, and needed again by lostOf() to tell what the copy lacks
        // in comparison.
        LvTest::SharedFile sharing;
        if (shared)
            LVTEST_SHARE_FILE(path, &sharing);
        else
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 06644) == 0);
        QVERIFY(SaveOptionConfig::backup(path));
        const QString copy = dayFolder(QDate(2024, 3, 5)) + "/photo.jpg";
        QCOMPARE(LvTest::readFile(copy), QByteArray("shared photo"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(copy).constData(), &st) == 0);
        if (!shared) {
            // The original had 06644: the set-user-ID and set-group-ID bits are dropped and 0644
            // remains.
            QCOMPARE(int(st.st_mode & 07777), 0644);
            return;
        }
        // On a file with an access list, stat() reports the list's mask as the group bits. Copied
        // to a file without the list, those bits would become real rights of the owning group.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(st.st_gid, ::getegid());
        const QString lost = LvTest::lostOf(copy, sharing);
        // Here the loss is the wanted result: both the access list and the attribute must be
        // reported as missing from the copy.
        QVERIFY2(lost.contains("access list") && lost.contains("origin"), qPrintable(lost));
    }

    void theFirstCopyOfAnOriginalStaysForTheDay()
    {
        const QString path = source("same/photo.jpg", "before the first save");
        QVERIFY(SaveOptionConfig::backup(path));
        QVERIFY(LvTest::writeFile(path, "after the first save"));
        // Returns true although it copies nothing. A fresh copy would replace the state before the
        // first save with the one after it.
        QVERIFY(SaveOptionConfig::backup(path));
        const QString folder = dayFolder(QDate(2024, 3, 5));
        QCOMPARE(LvTest::readFile(folder + "/photo.jpg"), QByteArray("before the first save"));
        QCOMPARE(entriesOf(folder), QStringList({"backup-list.txt", "photo.jpg"}));

        // The next day starts a folder of its own.
        SaveOptionConfig::setCurrentDateTimeForTesting(QDateTime(QDate(2024, 3, 6), QTime(0, 5)));
        // Only 13 hours and 35 minutes have passed since 10:30, yet a new copy is made: the
        // calendar date decides, and an entry in yesterday's list does not count for today.
        QVERIFY(SaveOptionConfig::backup(path));
        QCOMPARE(LvTest::readFile(dayFolder(QDate(2024, 3, 6)) + "/photo.jpg"), QByteArray("after the first save"));
        QCOMPARE(LvTest::readFile(folder + "/photo.jpg"), QByteArray("before the first save"));
    }

    void anotherOriginalOfTheSameNameGetsANumberedCopy()
    {
        const QString a = source("cardA/IMG_0001.JPG", "from card A");
        const QString b = source("cardB/IMG_0001.JPG", "from card B");
        const QString c = source("cardC/IMG_0001.JPG", "from card C");
        // The first copy keeps the plain name, and the next ones get (1) and (2) before the
        // extension, in the order of the calls.
        QVERIFY(SaveOptionConfig::backup(a));
        QVERIFY(SaveOptionConfig::backup(b));
        QVERIFY(SaveOptionConfig::backup(c));
        QVERIFY(SaveOptionConfig::backup(b)); // listed: nothing new
        const QString folder = dayFolder(QDate(2024, 3, 5));
        QCOMPARE(LvTest::readFile(folder + "/IMG_0001.JPG"), QByteArray("from card A"));
        QCOMPARE(LvTest::readFile(folder + "/IMG_0001 (1).JPG"), QByteArray("from card B"));
        QCOMPARE(LvTest::readFile(folder + "/IMG_0001 (2).JPG"), QByteArray("from card C"));
        // Three copies and the list itself.
        QCOMPARE(entriesOf(folder).size(), 4);
        // Entries stand in the order of the backups. Sorted by name, "IMG_0001 (1).JPG" would come
        // first, because a space sorts before a dot.
        const QList<BackupList::Entry> expected{{"IMG_0001.JPG", a}, {"IMG_0001 (1).JPG", b}, {"IMG_0001 (2).JPG", c}};
        QCOMPARE(BackupList::read(folder), expected);
    }

    void aCopyRemovedByTheUserIsMadeAgain()
    {
        const QString path = source("removed/photo.jpg", "again");
        QVERIFY(SaveOptionConfig::backup(path));
        const QString folder = dayFolder(QDate(2024, 3, 5));
        // The list still names the copy, so a listed original counts as backed up only while its
        // copy exists.
        QVERIFY(QFile::remove(folder + "/photo.jpg"));
        QVERIFY(SaveOptionConfig::backup(path));
        QCOMPARE(LvTest::readFile(folder + "/photo.jpg"), QByteArray("again"));
        // The copy made again takes the old name and leaves one entry, not two.
        QCOMPARE(BackupList::read(folder), QList<BackupList::Entry>({{"photo.jpg", path}}));
    }

    // The list lies in the user's pictures folder: what it says is checked.
    void aListThatLeadsOutOfTheFolderIsNotTrusted()
    {
        const QString path = source("hostile/photo.jpg", "mine");
        const QString folder = dayFolder(QDate(2024, 3, 5));
        QVERIFY(LvTest::writeFile(mSources + "/outside.jpg", "outside"));
        // The first line claims that the original already has a copy, under a name outside the
        // folder; believing it would leave the file without a backup. The others have no tab, a
        // relative original and one tab too many.
        QVERIFY(LvTest::writeFile(folder + "/backup-list.txt",
                                  "../../outside.jpg\t" + path.toUtf8() + "\n"
                                  "no tab here\n"
                                  "photo.jpg\trelative/path\n"
                                  "a\tb\tc\n"));
        QVERIFY(SaveOptionConfig::backup(path));
        QCOMPARE(LvTest::readFile(folder + "/photo.jpg"), QByteArray("mine"));
        QCOMPARE(BackupList::read(folder), QList<BackupList::Entry>({{"photo.jpg", path}}));

        // A link in place of the list is replaced, not written through.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // The list is now a link to a file outside, so writing through it would overwrite that
        // file's content.
        QVERIFY(QFile::link(mSources + "/outside.jpg", folder + "/backup-list.txt"));
        QVERIFY(SaveOptionConfig::backup(path));
        QCOMPARE(LvTest::readFile(mSources + "/outside.jpg"), QByteArray("outside"));
        QVERIFY(!QFileInfo(folder + "/backup-list.txt").isSymLink());
        QCOMPARE(BackupList::read(folder), QList<BackupList::Entry>({{"photo.jpg", path}}));
    }

    void listFieldsKeepEveryCharacter()
    {
        // Tab and newline are the list's own separators, and %41 would come back as the letter A
        // if percent signs were decoded on reading without being escaped on writing.
        const QList<BackupList::Entry> entries{{"tab\there %41.jpg", "/line\nbreak/and\rreturn.jpg"},
                                               {QString::fromUtf8("fotó.jpg"), QString::fromUtf8("/ünï/fotó.jpg")}};
        const QByteArray text = BackupList::toText(entries);
        // One newline per entry: the line break inside the first path must not appear as such in
        // the text.
        QCOMPARE(text.count('\n'), 2);
        QCOMPARE(BackupList::parse(text), entries);
    }

    void anOversizedListIsReadUpToItsBound()
    {
        const QString folder = dayFolder(QDate(2024, 3, 5));
        QByteArray text;
        int lines = 0;
        // Stops with the first line that takes the text past MaxBytes, so the file is over the
        // bound by less than one line.
        while (text.size() <= BackupList::MaxBytes) {
            text += "copy" + QByteArray::number(lines) + ".jpg\t/photos/original" + QByteArray::number(lines) + ".jpg\n";
            ++lines;
        }
        QVERIFY(LvTest::writeFile(folder + "/backup-list.txt", text));
        const QList<BackupList::Entry> read = BackupList::read(folder);
        QVERIFY(read.size() < lines);
        // Whole lines only: the last one read is complete, not cut at the bound.
        QCOMPARE(read.last().original, QString("/photos/original%1.jpg").arg(read.size() - 1));
    }

    void backupsFromSeveralThreadsAllKeepTheirCopy()
    {
        constexpr int count = 8;
        QStringList paths;
        // All originals share one file name, so the threads compete for copy names as well as for
        // the list. The content is the thread's number, which tells the copies apart later.
        for (int i = 0; i < count; ++i)
            paths << source(QString("thread%1/DSC_0001.JPG").arg(i), QByteArray::number(i));
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (const QString &path : paths)
            threads.emplace_back([path, &failures] {
                // Counted instead of checked here, since a QVERIFY would merely return from the
                // lambda. The counter is atomic because all threads may add to it.
                if (!SaveOptionConfig::backup(path))
                    ++failures;
            });
        // Joined before the first check: a failing QCOMPARE returns from the test, and destroying
        // a std::thread that is still joinable ends the process.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        const QString folder = dayFolder(QDate(2024, 3, 5));
        const QList<BackupList::Entry> listed = BackupList::read(folder);
        // If two threads rewrote the list from the same old state, an entry would be lost and the
        // count would fall below 8.
        QCOMPARE(listed.size(), count);
        QSet<QByteArray> contents;
        for (const BackupList::Entry &entry : listed) {
            const QByteArray content = LvTest::readFile(folder + "/" + entry.copyName);
            QCOMPARE(content, LvTest::readFile(entry.original));
            contents.insert(content);
        }
        // Eight different contents show that no copy was written over another.
        QCOMPARE(contents.size(), count);
    }

    void aFailedCopyLeavesNothing_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("day folder cannot be made") << true;
        QTest::newRow("write stops partway") << false;
    }

    void aFailedCopyLeavesNothing()
    {
        QFETCH(bool, folderIsAFile);
        // 256 KiB, four times the 64 KiB limit set below, so the write has to fail in the middle.
        const QString path = source("failed/big.jpg", QByteArray(256 * 1024, 'x'));
        const QString folder = dayFolder(QDate(2024, 3, 5));
        bool ok = true;
        if (folderIsAFile) {
            // A plain file takes the day folder's path, so the folder cannot be created; the file
            // must come through unchanged.
            QVERIFY(LvTest::writeFile(folder, "in the way"));
            ok = SaveOptionConfig::backup(path);
            QCOMPARE(LvTest::readFile(folder), QByteArray("in the way"));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Writes beyond the limit fail with EFBIG, also for root.
            struct rlimit old;
            QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
            struct rlimit small = old;
            // Only the soft limit is lowered. The hard limit stays, which allows the old value to
            // be put back afterwards.
            small.rlim_cur = 64 * 1024;
            // By default SIGXFSZ terminates the process; ignored, it lets the write fail with an
            // error that backup() can handle.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
            // The result is kept and checked only after limit and handler are back, because a
            // failing check here would return with both still changed.
            ok = SaveOptionConfig::backup(path);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
            // Neither a partial copy nor a list may remain.
            QCOMPARE(entriesOf(folder), QStringList());
        }
        QVERIFY(!ok);
        // The original is untouched and a later backup succeeds.
        QCOMPARE(LvTest::readFile(path).size(), 256 * 1024);
        // Clears the blocking file of the first row. In the second row the path is a directory,
        // which QFile::remove() does not delete, and the backup goes into it.
        QFile::remove(folder);
        QVERIFY(SaveOptionConfig::backup(path));
        QCOMPARE(LvTest::readFile(folder + "/big.jpg").size(), 256 * 1024);
    }
};

LV_TEST_CLASS(TstBackup)
#include "tst_backup.moc"

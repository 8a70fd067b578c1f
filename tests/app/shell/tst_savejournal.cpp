// A save killed halfway leaves nothing at the next start: the temporaries beside the
// photo go, a photo written in place takes its old content back, and what the
// program did not make is left alone.
#include "LvTest.h"

#include "FS.h"
#include "FSSaveJournal.h"
#include "IMGImage.h"
#include "IMGTransform.h"
#include "ImageFixture.h"
#include "KilledSave.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "OtherUser.h"
#include "TestTabs.h"

#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

namespace {

// Where the program keeps its journals under a home.
QString journalFolderOf(const QString &home)
{
    return home + QStringLiteral("/.local/share/LumivandraX/journal");
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A home the program can start in, the user's own.
bool makeHome(const QString &home, long user)
{
    for (const QString &folder : {home, home + QStringLiteral("/.runtime")})
        if (!QDir().mkpath(folder) || (user >= 0 && !LvTest::giveTo(folder, user, LvTest::groupId("nogroup"), 0700)))
            return false;
    return QFile::setPermissions(home + QStringLiteral("/.runtime"),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The program started as a user does, in home (as user through runuser, else as
// this process), until done holds or 60 seconds passed; then asked to end as the
// session asks it. Whether done came and the program ended cleanly.
bool startProgramUntil(const QString &home, const char *user, const std::function<bool()> &done,
                       const std::function<bool()> &whileRunning = [] { return true; })
{
    QStringList environment{"QT_QPA_PLATFORM=offscreen",
                            "LANG=C.UTF-8",
                            "HOME=" + home,
                            "XDG_DATA_HOME=" + home + "/.local/share",
                            "XDG_CONFIG_HOME=" + home + "/.config",
                            "XDG_CACHE_HOME=" + home + "/.cache",
                            "XDG_RUNTIME_DIR=" + home + "/.runtime"};
    const QString program = LvTest::binaryDir() + QStringLiteral("/bin/lumivandrax");
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    if (user)
        app.start(QStringLiteral("runuser"),
                  QStringList{"-u", QString::fromLatin1(user), "--", "/usr/bin/env"} + environment + QStringList{program});
    else
        app.start(QStringLiteral("/usr/bin/env"), environment + QStringList{program});
    if (!app.waitForStarted(10000))
        return false;
    const bool reached = LvTest::waitFor(done, 60000);
    const bool checked = reached && app.state() == QProcess::Running && whileRunning();
    // The quit goes through the window once it is up.
    LvTest::waitFor([&] { return QFileInfo::exists(home + "/.runtime/lumivandrax/instance"); }, 30000);
    QTest::qWait(1500);
    // runuser ends what it ran at once when it is told to end itself: the program is
    // told, its child.
    pid_t running = pid_t(app.processId());
    if (user) {
        const QByteArray children = LvTest::readFile(QStringLiteral("/proc/%1/task/%1/children").arg(running));
        running = pid_t(children.trimmed().split(' ').first().toLongLong());
    }
    if (running > 0)
        ::kill(running, SIGTERM);
    const bool ended = app.waitForFinished(30000);
    if (!ended) {
        app.kill();
        app.waitForFinished(10000);
    }
    return checked && ended && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
}

// The lines of a journal after its first.
int entriesOf(const QString &journalFile)
{
    return LvTest::readFile(journalFile).count('\n') - 1;
}

QString onlyJournalIn(const QString &folder)
{
    const QStringList journals = QDir(folder).entryList({"*.journal"}, QDir::Files | QDir::Hidden);
    return journals.size() == 1 ? folder + '/' + journals.first() : QString();
}

} // namespace

class TstSaveJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    // Photos turned in the viewer's way and killed during the save: the temporary
    // it left is gone once the program has started again, and a file of the same
    // shape that it did not make stays. The start's own journal names nothing, and
    // goes with the program.
    void aKilledTurnLeavesNothingAfterTheNextStart()
    {
        QTemporaryDir home;
        QVERIFY(makeHome(home.path(), -1));
        const QString path = home.path() + "/Pictures/harbour.jpg";
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray before = ImageFixture::encode(ImageFixture::photo(4000, 3000));
        QVERIFY(LvTest::writeFile(path, before));
        const QString stranger = path + ".lvtmp-Abc123";
        QVERIFY(LvTest::writeFile(stranger, "not the program's"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_KILLED_SAVE", path);
        env.insert("LV_KILLED_AT", "staged");
        env.insert("LV_JOURNAL", journalFolderOf(home.path()));
        QByteArray output;
        QVERIFY2(LvTest::killChildAt("savejournal", "killedSaveChild", env, "killed here", &output),
                 output.constData());
        QStringList left = LvTest::filesBeside(path);
        left.removeAll(QFileInfo(stranger).fileName());
        QCOMPARE(left.size(), 1);
        QVERIFY2(LvTest::isSweptTemporary("harbour.jpg", left.first()), qPrintable(left.first()));
        QCOMPARE(LvTest::readFile(path), before);

        const QString journal = journalFolderOf(home.path());
        QString ownJournal;
        // Swept: the temporary and the killed start's journal gone, the start's own
        // lock and journal alone there, and that with no entry.
        QVERIFY(startProgramUntil(
            home.path(), nullptr,
            [&] {
                return !QFileInfo::exists(QFileInfo(path).path() + '/' + left.first())
                       && namesIn(journal).size() == 2;
            },
            [&] {
                ownJournal = onlyJournalIn(journal);
                return !ownJournal.isEmpty() && entriesOf(ownJournal) == 0;
            }));
        QCOMPARE(namesIn(journal), QStringList());
        QCOMPARE(LvTest::filesBeside(path), QStringList{QFileInfo(stranger).fileName()});
        QCOMPARE(LvTest::readFile(path), before);
        QCOMPARE(LvTest::readFile(stranger), QByteArray("not the program's"));
    }

    // Another user's photo that a turn writes in place, killed: with the photo cut
    // short (it takes its old content back), while the copy of its old content was
    // being made (the photo is untouched; the copy goes), and once the write was
    // done and the copy gone (the new content stays). Each photo stays daemon's, on
    // its inode, whole, and nothing is left beside it.
    void aKilledWriteInPlaceIsPutBackAtTheNextStart()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const QString home = root + "/home";
        QVERIFY(makeHome(home, nobody));
        const QString folder = root + "/sticky";
        const QByteArray before = ImageFixture::encode(ImageFixture::photo(4000, 3000));
        struct Case
        {
            const char *stop;
            bool restored;
        } const cases[] = {{"cut", true}, {"copy", true}, {"written", false}};
        QMap<QString, QByteArray> expected;
        QMap<QString, ino_t> inodes;
        for (const Case &c : cases) {
            const QString path = folder + '/' + c.stop + ".jpg";
            QVERIFY(LvTest::writeFile(path, before));
            QVERIFY(LvTest::giveTo(path, daemon, nogroup, 0666));
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
            inodes[path] = st.st_ino;

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("LV_KILLED_SAVE", path);
            env.insert("LV_KILLED_AT", c.stop);
            env.insert("LV_JOURNAL", journalFolderOf(home));
            env.insert("LV_AS_NOBODY", "1");
            QByteArray output;
            QVERIFY2(LvTest::killChildAt("savejournal", "killedSaveChild", env, "killed here", &output),
                     output.constData());
            const QStringList left = LvTest::filesBeside(path);
            const QByteArray now = LvTest::readFile(path);
            if (QLatin1String(c.stop) == "cut") {
                // Half written: neither the old content nor the new.
                QCOMPARE(now.size(), before.size() / 2);
            } else if (QLatin1String(c.stop) == "copy") {
                QCOMPARE(now, before);
            } else {
                QVERIFY(now != before);
                QVERIFY(!IMG::Image(path).isDamaged());
                // As though the write had gone on to remove the copy.
                for (const QString &name : left)
                    if (name.startsWith(QFileInfo(path).fileName() + ".lvold-"))
                        QVERIFY(QFile::remove(folder + '/' + name));
            }
            expected[path] = c.restored ? before : now;
            QVERIFY2(!left.isEmpty(), c.stop);
        }
        const QRegularExpression photos("^(cut|copy|written)\\.jpg$");
        QVERIFY(!LvTest::strangersIn({folder}, photos).isEmpty());

        QVERIFY(startProgramUntil(home, "nobody", [&] { return LvTest::strangersIn({folder}, photos).isEmpty(); }));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(it.key()).constData(), &st) == 0);
            QVERIFY2(LvTest::readFile(it.key()) == it.value(), qPrintable(it.key()));
            QVERIFY2(long(st.st_uid) == daemon && long(st.st_gid) == nogroup && (st.st_mode & 07777) == 0666,
                     qPrintable(it.key()));
            QCOMPARE(st.st_ino, inodes.value(it.key()));
            QCOMPARE(st.st_nlink, nlink_t(1));
        }
        QCOMPARE(namesIn(journalFolderOf(home)), QStringList());
    }

    // Runs only in the child processes of the tests above: begins the journal as the
    // program's start does (as nobody when asked), turns the photo as the viewer does
    // and stops, to be killed, where asked: the new content complete beside it
    // ("staged"), the copy of its old content complete ("copy"), the new content
    // written over it ("written"), or that cut to half ("cut").
    void killedSaveChild()
    {
        const QString path = qEnvironmentVariable("LV_KILLED_SAVE");
        if (path.isEmpty())
            return;
        if (qEnvironmentVariableIsSet("LV_AS_NOBODY"))
            QVERIFY(::setgid(gid_t(LvTest::groupId("nogroup"))) == 0
                    && ::setuid(uid_t(LvTest::userId("nobody"))) == 0);
        QVERIFY(FS::startSaveJournal(qEnvironmentVariable("LV_JOURNAL")));
        const QString stop = qEnvironmentVariable("LV_KILLED_AT");
        const QByteArray target = QFile::encodeName(path);
        const qint64 size = QFileInfo(path).size();
        FS::setSyncHandlerForTesting([=](const QByteArray &name) {
            const bool here = stop == "staged" ? name.startsWith(target + ".lvtmp-")
                              : stop == "copy" ? name.startsWith(target + ".lvold-")
                                               : name == target;
            if (!here)
                return true;
            if (stop == "cut" && ::truncate(name.constData(), off_t(size / 2)) != 0)
                return true;
            std::printf("killed here\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(60);
        });
        IMG::Transform::lossless(4, path, FS::temporaryNameBeside(path), true);
        QFAIL("the save was not stopped");
    }

    // What a journal names that the program did not make, or that is no longer where
    // it was made, is left alone: a name without the mark, a link with it, a file in
    // a folder that became a link to another, a photo that is another file now (its
    // old content stays beside it, and the user is told where), and every entry of a
    // journal of another user's. A start with nothing left behind, and its saves,
    // leave its journal empty.
    void whatTheProgramDidNotMakeIsLeftAlone()
    {
        QTemporaryDir work;
        const QString dir = work.path() + "/photos";
        const QString journal = work.path() + "/journal";
        QVERIFY(QDir().mkpath(dir + "/sub") && QDir().mkpath(work.path() + "/elsewhere"));
        QVERIFY(LvTest::writeFile(dir + "/plain.jpg", "plain"));
        QVERIFY(LvTest::writeFile(work.path() + "/keep.jpg", "linked to"));
        QVERIFY(QFile::link(work.path() + "/keep.jpg", dir + "/link.jpg.lvtmp-Link01"));
        QVERIFY(LvTest::writeFile(dir + "/sub/photo.jpg.lvtmp-Moved1", "moved away"));
        QVERIFY(LvTest::writeFile(work.path() + "/elsewhere/photo.jpg.lvtmp-Moved1", "another folder's"));
        QVERIFY(LvTest::writeFile(dir + "/ours.jpg.lvtmp-Ours01", "ours"));
        QVERIFY(LvTest::writeFile(dir + "/turned.jpg", "half written"));
        const QString copy = dir + "/turned.jpg.lvold-Kept01";
        QVERIFY(LvTest::writeFile(copy, "old content"));
        QVERIFY(LvTest::writeFile(dir + "/theirs.jpg.lvtmp-Their1", "theirs"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_JOURNAL", journal);
        env.insert("LV_JOURNAL_FILES", dir);
        env.insert("LV_JOURNAL_NAMES", "plain.jpg link.jpg.lvtmp-Link01 sub/photo.jpg.lvtmp-Moved1 "
                                       "ours.jpg.lvtmp-Ours01");
        env.insert("LV_JOURNAL_COPY", copy);
        QByteArray output;
        QVERIFY2(LvTest::killChildAt("savejournal", "journalChild", env, "journaled", &output), output.constData());
        const QStringList first = namesIn(journal);
        QCOMPARE(first.size(), 2);

        const bool otherUser = LvTest::whyNoOtherUser().isEmpty();
        if (otherUser) {
            env.insert("LV_JOURNAL_NAMES", "theirs.jpg.lvtmp-Their1");
            env.remove("LV_JOURNAL_COPY");
            QVERIFY2(LvTest::killChildAt("savejournal", "journalChild", env, "journaled", &output),
                     output.constData());
            for (const QString &name : namesIn(journal))
                if (!first.contains(name))
                    QVERIFY(LvTest::giveTo(journal + '/' + name, LvTest::userId("nobody"),
                                           LvTest::groupId("nogroup"), 0600));
        }
        // The folder of one entry is now a link to another; the photo is another file.
        QVERIFY(QDir().rename(dir + "/sub", dir + "/sub.old"));
        QVERIFY(QFile::link(work.path() + "/elsewhere", dir + "/sub"));
        QVERIFY(LvTest::writeFile(dir + "/turned.jpg.new", "saved since"));
        QVERIFY(::rename(QFile::encodeName(dir + "/turned.jpg.new").constData(),
                         QFile::encodeName(dir + "/turned.jpg").constData())
                == 0);

        TestTabs tabs({"viewer"});
        MainApplicationPrivate d;
        d.onInit();
        QVERIFY(d.mainWindow());
        QSignalSpy swept(&d, &MainApplicationPrivate::saveJournalSwept);
        d.startSaveJournal(journal);
        QVERIFY(swept.wait(30000));

        QCOMPARE(LvTest::readFile(dir + "/plain.jpg"), QByteArray("plain"));
        QVERIFY(QFileInfo(dir + "/link.jpg.lvtmp-Link01").isSymLink());
        QCOMPARE(LvTest::readFile(work.path() + "/keep.jpg"), QByteArray("linked to"));
        QCOMPARE(LvTest::readFile(dir + "/sub.old/photo.jpg.lvtmp-Moved1"), QByteArray("moved away"));
        QCOMPARE(LvTest::readFile(work.path() + "/elsewhere/photo.jpg.lvtmp-Moved1"), QByteArray("another folder's"));
        QVERIFY(!QFileInfo::exists(dir + "/ours.jpg.lvtmp-Ours01"));
        QCOMPARE(LvTest::readFile(dir + "/turned.jpg"), QByteArray("saved since"));
        QCOMPARE(LvTest::readFile(copy), QByteArray("old content"));
        QCOMPARE(LvTest::readFile(dir + "/theirs.jpg.lvtmp-Their1"), QByteArray("theirs"));

        // The photo not put back is named, with where its old content is.
        QMessageBox *told = nullptr;
        QVERIFY(LvTest::waitFor([&] {
            for (QMessageBox *box : d.mainWindow()->findChildren<QMessageBox *>())
                if (box->isVisible())
                    told = box;
            return told != nullptr;
        }));
        QVERIFY2(told->text().contains(dir + "/turned.jpg\"") && told->text().contains(copy),
                 qPrintable(told->text()));
        told->close();

        // The first journal is gone; this start's own and the other user's stay.
        QStringList now = namesIn(journal);
        for (const QString &name : first)
            QVERIFY2(!now.contains(name), qPrintable(name));
        QCOMPARE(now.size(), otherUser ? 4 : 2);

        // Saves of this start, done and failed, leave its journal empty.
        const QString own = [&] {
            for (const QString &name : now)
                if (name.endsWith(".journal") && QFileInfo(journal + '/' + name).ownerId() == ::geteuid())
                    return journal + '/' + name;
            return QString();
        }();
        QVERIFY(!own.isEmpty());
        QCOMPARE(entriesOf(own), 0);
        const QString photo = dir + "/boats.jpg";
        QVERIFY(LvTest::writeFile(photo, ImageFixture::encode(ImageFixture::photo(3000, 2000))));
        QCOMPARE(IMG::Transform::lossless(4, photo, FS::temporaryNameBeside(photo), true), 1);
        QVERIFY(!FS::replaceFile(dir + "/gone/x.jpg", "nowhere"));
        QVERIFY(FS::replaceFile(dir + "/plain.jpg", "plain again"));
        QCOMPARE(entriesOf(own), 0);
        QCOMPARE(LvTest::filesBeside(photo).filter("boats.jpg."), QStringList());
    }

    // A journal an older version left, whose entry names the copy of a photo's old
    // content without the copy's device and inode: the photo is put back from it as
    // then, and the copy and the journal go.
    void aJournalOfAnOlderVersionIsStillPutBack()
    {
        QTemporaryDir work;
        const QString dir = work.path() + "/photos";
        const QString journal = work.path() + "/journal";
        QVERIFY(QDir().mkpath(dir) && QDir().mkpath(journal));
        QVERIFY(::chmod(QFile::encodeName(journal).constData(), 0700) == 0);
        const QString photo = dir + "/photo.jpg";
        const QString copy = photo + ".lvold-Older1";
        const QByteArray old = "the old content of the photo, whole";
        QVERIFY(LvTest::writeFile(photo, "half writ"));
        QVERIFY(LvTest::writeFile(copy, old));
        struct stat folderStat;
        struct stat photoStat;
        QVERIFY(::stat(QFile::encodeName(dir).constData(), &folderStat) == 0);
        QVERIFY(::stat(QFile::encodeName(photo).constData(), &photoStat) == 0);
        const QByteArray entry = "O " + QByteArray::number(quint64(folderStat.st_dev)) + ' '
                                 + QByteArray::number(quint64(folderStat.st_ino)) + ' '
                                 + QByteArray::number(quint64(photoStat.st_ino)) + ' ' + QByteArray::number(old.size())
                                 + ' ' + QFile::encodeName(photo).toPercentEncoding() + ' '
                                 + QFile::encodeName(copy).toPercentEncoding() + '\n';
        QVERIFY(LvTest::writeFile(journal + "/1-older.journal", "LvSaveJournal 1\n" + entry));
        QVERIFY(LvTest::writeFile(journal + "/1-older.lock", QByteArray()));

        QCOMPARE(FS::sweepSaveJournals(journal).size(), 0);
        QCOMPARE(LvTest::readFile(photo), old);
        struct stat now;
        QVERIFY(::stat(QFile::encodeName(photo).constData(), &now) == 0);
        QCOMPARE(now.st_ino, photoStat.st_ino);
        QVERIFY(!FS::itemExists(copy));
        QCOMPARE(namesIn(journal), QStringList());
    }

    // Runs only in the child processes of the test above: begins the journal, names
    // in it the files given as though it were about to make them (and the copy of
    // the old content of a photo it writes in place, whole), and waits to be killed.
    void journalChild()
    {
        const QString dir = qEnvironmentVariable("LV_JOURNAL_FILES");
        if (dir.isEmpty())
            return;
        QVERIFY(FS::startSaveJournal(qEnvironmentVariable("LV_JOURNAL")));
        for (const QString &name : qEnvironmentVariable("LV_JOURNAL_NAMES").split(' ')) {
            const QByteArray path = QFile::encodeName(dir + '/' + name);
            const FS::_Descriptor folder(FS::_openFolderOf(path));
            FS::_journalTemporary(folder.get(), path);
        }
        const QString copy = qEnvironmentVariable("LV_JOURNAL_COPY");
        if (!copy.isEmpty()) {
            const QByteArray copyName = QFile::encodeName(copy);
            const QByteArray target = copyName.left(copyName.indexOf(".lvold-"));
            const FS::_Descriptor folder(FS::_openFolderOf(copyName));
            struct stat st;
            QVERIFY(::stat(target.constData(), &st) == 0);
            FS::_journalOldContent(folder.get(), target, quint64(st.st_ino), copyName);
            struct stat copyStat;
            QVERIFY(::stat(copyName.constData(), &copyStat) == 0);
            FS::_journalOldContentWhole(copyName, QFileInfo(copy).size(), quint64(copyStat.st_dev),
                                        quint64(copyStat.st_ino));
        }
        std::printf("journaled\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
};

LV_TEST_CLASS(TstSaveJournal)
#include "tst_savejournal.moc"

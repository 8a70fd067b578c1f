// The copy thread on real folders: the checks before a file is touched, the
// answers to its questions, cancels while asking and while copying, a replace that
// fails, moves on one and across two file systems, copies and moves over other
// users' files, and the pick/reject flag that a copy takes along.
#include "LvTest.h"

#include "BrowserFixture.h"

#include "FS.h"
#include "FileCopyThread.h"
#include "FileItem.h"
#include "OtherUser.h"
#include "ThumbnailDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Answer { Skip, SkipAll, Overwrite, OverwriteAll, Cancel };

// What one request reported, as the GUI thread received it.
struct Run
{
    bool finished = false;
    QList<int> questions;
    QStringList succeeded;
    QStringList failed;
    int canceled = 0;
    QList<qlonglong> counts; // success count and bytes, skipped count and bytes
    QList<qlonglong> progress;
};

Run runRequest(FileCopyThread &thread, bool move, const QStringList &sources, const QString &dst,
               QList<Answer> answers = {}, QStringList *reasons = nullptr)
{
    Run run;
    QObject receiver;
    QObject::connect(&thread, &FileCopyThread::error, &receiver, [&](int code, const QString &reason) {
        run.questions << code;
        if (reasons)
            *reasons << reason;
        const Answer answer = answers.isEmpty() ? Skip : answers.takeFirst();
        switch (answer) {
        case Skip:
            thread.skip();
            break;
        case SkipAll:
            thread.skipAll();
            break;
        case Overwrite:
            thread.overwrite();
            break;
        case OverwriteAll:
            thread.overwriteAll();
            break;
        case Cancel:
            thread.cancel();
            break;
        }
    });
    QObject::connect(&thread, &FileCopyThread::processItemFinished, &receiver,
                     [&](bool success, const QString &src) { (success ? run.succeeded : run.failed) << src; });
    QObject::connect(&thread, &FileCopyThread::progress, &receiver, [&](qlonglong bytes) { run.progress << bytes; });
    QObject::connect(&thread, &FileCopyThread::canceled, &receiver, [&] { ++run.canceled; });
    QObject::connect(&thread, &FileCopyThread::processFinished, &receiver,
                     [&](int successCount, qlonglong successBytes, int skippedCount, qlonglong skippedBytes) {
                         run.counts = {successCount, successBytes, skippedCount, skippedBytes};
                         run.finished = true;
                     });
    if (move)
        thread.moveFiles(sources, dst);
    else
        thread.copyFiles(sources, dst);
    if (!LvTest::waitFor([&] { return run.finished; }, 30000))
        qWarning("the request did not finish");
    return run;
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31) ^ (i >> 9));
    return bytes;
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

dev_t deviceOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// A file a copy or a move as nobody is answered Replace over, and what becomes of it.
enum class Over { Refused, InPlace, Renamed };
struct Target
{
    const char *name;
    bool sticky; // in the sticky folder (else the one open to all)
    const char *owner;
    const char *group;
    mode_t mode;
    bool twoNames; // a second hard link beside it
    Over over;
};
const Target kTargets[] = {
    {"daemons", false, "daemon", "nogroup", 0644, false, Over::Refused},
    {"daemonsinsticky", true, "daemon", "nogroup", 0644, false, Over::Refused},
    {"daemonsopeninsticky", true, "daemon", "nogroup", 0666, false, Over::InPlace},
    {"groupwritable", false, "daemon", "nogroup", 0664, false, Over::InPlace},
    {"ofdaemonsgroup", false, "nobody", "daemon", 0644, false, Over::InPlace},
    {"twonames", false, "nobody", "nogroup", 0640, true, Over::InPlace},
    {"readonly", false, "nobody", "nogroup", 0444, false, Over::Refused},
    {"own", false, "nobody", "nogroup", 0640, false, Over::Renamed},
};

// The target of a case for a copy or a move, and its second name.
QString targetPath(const QString &root, const Target &t, bool move, const char *prefix = "")
{
    return QStringLiteral("%1/%2/%3%4-%5.jpg")
        .arg(root, QLatin1String(t.sticky ? "sticky" : "open"), QLatin1String(prefix), QLatin1String(t.name),
             QLatin1String(move ? "move" : "copy"));
}

} // namespace

class TstFileCopyThread : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mSrc;
    QString mDst;
    int mSerial = 0;

    // A new pair of folders: src with a.jpg, b.jpg, the file "taken" and the folder
    // "folder"; dst with b.jpg ("old"), the folder "taken" and the file "plain".
    void makeFolders()
    {
        const QString root = QStringLiteral("%1/case%2").arg(mHolder.path()).arg(++mSerial);
        mSrc = root + "/src";
        mDst = root + "/dst";
        QVERIFY(LvTest::writeFile(mSrc + "/a.jpg", "alpha"));
        QVERIFY(LvTest::writeFile(mSrc + "/b.jpg", "new bravo"));
        QVERIFY(LvTest::writeFile(mSrc + "/taken", "file"));
        QVERIFY(QDir().mkpath(mSrc + "/folder"));
        QVERIFY(LvTest::writeFile(mDst + "/b.jpg", "old"));
        QVERIFY(QDir().mkpath(mDst + "/taken"));
        QVERIFY(LvTest::writeFile(mDst + "/plain", "a file"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(mHolder.isValid()); }
    void init() { makeFolders(); }

    void checksBeforeCopying_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("code");
        QTest::newRow("plain copy") << "src/a.jpg" << "dst" << 0;
        QTest::newRow("missing source") << "src/none.jpg" << "dst" << 1;
        QTest::newRow("name taken by a file") << "src/b.jpg" << "dst" << 2;
        QTest::newRow("same file") << "dst/b.jpg" << "dst" << 3;
        QTest::newRow("missing destination") << "src/a.jpg" << "dst/none" << 4;
        QTest::newRow("destination is a file") << "src/a.jpg" << "dst/plain" << 5;
        QTest::newRow("folder source") << "src/folder" << "dst" << 6;
        QTest::newRow("name taken by a folder") << "src/taken" << "dst" << 9;
    }
    void checksBeforeCopying()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, code);
        const QString root = QFileInfo(mSrc).absolutePath() + "/";
        const QStringList before = BrowserFixture::entries(mDst);
        FileCopyThread thread;
        const Run run = runRequest(thread, false, {root + source}, root + destination);
        QVERIFY(run.finished);
        if (code == 0) {
            QVERIFY(run.questions.isEmpty());
            QCOMPARE(LvTest::readFile(mDst + "/a.jpg"), QByteArray("alpha"));
            QCOMPARE(run.counts, (QList<qlonglong>{1, 5, 0, 0}));
        } else {
            QCOMPARE(run.questions, QList<int>{code});
            QCOMPARE(BrowserFixture::entries(mDst), before);
            QCOMPARE(LvTest::readFile(mDst + "/b.jpg"), QByteArray("old"));
            QCOMPARE(run.counts.value(0), 0);
            QCOMPARE(run.counts.value(2), 1);
        }
    }

    void skipAllCoversOneKindOfFailure()
    {
        const QStringList sources{mSrc + "/none1.jpg", mSrc + "/none2.jpg", mSrc + "/folder", mSrc + "/none3.jpg",
                                  mSrc + "/a.jpg"};
        FileCopyThread thread;
        const Run run = runRequest(thread, false, sources, mDst, {SkipAll, Skip});
        // The missing files after the first are skipped without a question; the
        // folder is a failure of another kind and is asked about.
        QCOMPARE(run.questions, (QList<int>{1, 6}));
        QCOMPARE(run.succeeded, QStringList{mSrc + "/a.jpg"});
        QCOMPARE(run.counts, (QList<qlonglong>{1, 5, 4, 0}));
        // Skip all holds for its request only.
        const Run again = runRequest(thread, false, {mSrc + "/none1.jpg"}, mDst);
        QCOMPARE(again.questions, QList<int>{1});
    }

    void overwriteAllCoversConflictsOnly()
    {
        for (const char *name : {"x1", "x2", "x3"}) {
            QVERIFY(LvTest::writeFile(mSrc + "/" + name, QByteArray("new ") + name));
            QVERIFY(LvTest::writeFile(mDst + "/" + name, "old"));
        }
        const QStringList sources{mSrc + "/x1", mSrc + "/x2", mSrc + "/none.jpg", mSrc + "/x3"};
        FileCopyThread thread;
        const Run run = runRequest(thread, false, sources, mDst, {OverwriteAll, Overwrite});
        // An overwrite answer never lets a missing source through.
        QCOMPARE(run.questions, (QList<int>{2, 1}));
        for (const char *name : {"x1", "x2", "x3"})
            QCOMPARE(LvTest::readFile(mDst + "/" + name), QByteArray("new ") + name);
        QCOMPARE(run.counts, (QList<qlonglong>{3, 18, 1, 0}));

        QVERIFY(LvTest::writeFile(mSrc + "/x1", "newer"));
        const Run again = runRequest(thread, false, {mSrc + "/x1"}, mDst);
        QCOMPARE(again.questions, QList<int>{2});
        QCOMPARE(LvTest::readFile(mDst + "/x1"), QByteArray("new x1"));
        QCOMPARE(BrowserFixture::entries(mDst), (QStringList{"b.jpg", "plain", "taken", "x1", "x2", "x3"}));
    }

    void cancelWhileAsking()
    {
        FileCopyThread thread;
        const Run run = runRequest(thread, false, {mSrc + "/a.jpg", mSrc + "/b.jpg", mSrc + "/taken"}, mDst, {Cancel});
        QCOMPARE(run.questions, QList<int>{2});
        QCOMPARE(run.canceled, 1);
        QCOMPARE(run.counts, (QList<qlonglong>{1, 5, 0, 0}));
        QCOMPARE(LvTest::readFile(mDst + "/b.jpg"), QByteArray("old"));
        QCOMPARE(BrowserFixture::entries(mDst), (QStringList{"a.jpg", "b.jpg", "plain", "taken"}));
        // The thread takes the next request as usual.
        QVERIFY(QFile::remove(mDst + "/a.jpg"));
        const Run next = runRequest(thread, false, {mSrc + "/a.jpg"}, mDst);
        QCOMPARE(next.counts, (QList<qlonglong>{1, 5, 0, 0}));
    }

    void cancelDuringALargeCopy()
    {
        const int size = 64 << 20;
        QVERIFY(LvTest::writeFile(mSrc + "/large.bin", pattern(size)));
        FileCopyThread thread;
        // On the copy thread: the large file starts well after the last progress, so
        // that its first block reports progress at once; the report cancels.
        QString current;
        QObject::connect(
            &thread, &FileCopyThread::processItemStarted, &thread,
            [&](const QString &, const QString &name) {
                current = name;
                if (name == QLatin1String("large.bin"))
                    QThread::msleep(FileCopyThread::ProgressIntervalMs + 20);
            },
            Qt::DirectConnection);
        QObject::connect(
            &thread, &FileCopyThread::progress, &thread,
            [&](qlonglong bytes) {
                if (current == QLatin1String("large.bin") && bytes > 0)
                    thread.cancel();
            },
            Qt::DirectConnection);
        const Run run = runRequest(thread, false, {mSrc + "/a.jpg", mSrc + "/large.bin", mSrc + "/taken"}, mDst);
        QCOMPARE(run.canceled, 1);
        QVERIFY(run.questions.isEmpty());
        QVERIFY(!run.progress.isEmpty());
        QVERIFY(run.progress.last() > 0 && run.progress.last() < size);
        QCOMPARE(run.counts, (QList<qlonglong>{1, 5, 0, 0}));
        // Neither the copy nor its temporary file is left.
        QCOMPARE(BrowserFixture::entries(mDst), (QStringList{"a.jpg", "b.jpg", "plain", "taken"}));
    }

    void failedReplaceKeepsTheOldFile()
    {
        const QByteArray old = pattern(4096);
        QVERIFY(LvTest::writeFile(mDst + "/big.bin", old));
        QVERIFY(LvTest::writeFile(mSrc + "/big.bin", pattern(3 << 20)));
        FileCopyThread thread;
        Run run;
        {
            const LvTest::FileSizeLimit limit(1 << 20);
            QVERIFY(limit.isSet());
            run = runRequest(thread, false, {mSrc + "/big.bin"}, mDst, {Overwrite, Skip});
        }
        QCOMPARE(run.questions, (QList<int>{2, 9}));
        QCOMPARE(run.counts, (QList<qlonglong>{0, 0, 1, 3 << 20}));
        QCOMPARE(LvTest::readFile(mDst + "/big.bin"), old);
        QCOMPARE(BrowserFixture::entries(mDst), (QStringList{"b.jpg", "big.bin", "plain", "taken"}));
    }

    void moveOnOneFileSystemRenames()
    {
        const ino_t inode = inodeOf(mSrc + "/a.jpg");
        QVERIFY(inode != 0);
        FileCopyThread thread;
        const Run run = runRequest(thread, true, {mSrc + "/a.jpg"}, mDst);
        QCOMPARE(run.counts, (QList<qlonglong>{1, 5, 0, 0}));
        QVERIFY(!QFileInfo::exists(mSrc + "/a.jpg"));
        QCOMPARE(inodeOf(mDst + "/a.jpg"), inode);
        QVERIFY(run.progress.isEmpty());
    }

    void moveAcrossFileSystemsCopiesModeAndTime()
    {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("no writable /dev/shm");
        QTemporaryDir memory(QStringLiteral("/dev/shm/lv-test-XXXXXX"));
        QTemporaryDir disk(LvTest::binaryDir() + QStringLiteral("/lv-test-move-XXXXXX"));
        QVERIFY(memory.isValid() && disk.isValid());
        if (deviceOf(memory.path()) == deviceOf(disk.path()))
            QSKIP("/dev/shm and the build tree share one file system");
        const QString source = memory.path() + "/moved.bin";
        const QByteArray content = pattern(300000);
        QVERIFY(LvTest::writeFile(source, content));
        QVERIFY(::chmod(QFile::encodeName(source).constData(), 0640) == 0);
        QVERIFY(FS::setFileTime(source, 0, 1400000000));

        FileCopyThread thread;
        const Run run = runRequest(thread, true, {source}, disk.path());
        QCOMPARE(run.counts, (QList<qlonglong>{1, 300000, 0, 0}));
        const QString target = disk.path() + "/moved.bin";
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(LvTest::readFile(target), content);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1400000000));
        QCOMPARE(BrowserFixture::entries(disk.path()), QStringList{"moved.bin"});
    }

    // As nobody, answering Replace: a copy or a move over a file the user may not
    // write fails with the reason a save gives, and the other files go on; over one
    // whose owner, group or second name a rename would not keep it is written into
    // the file (a move then removes its source); over the user's own file it is
    // renamed over. A move whose source cannot go leaves the file it would replace.
    void copiesAndMovesOverFilesOfOthers()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        struct Before
        {
            QString path;
            struct stat st;
        };
        QList<Before> before;
        for (const Target &t : kTargets) {
            for (const bool move : {false, true}) {
                const QString path = targetPath(root, t, move);
                QVERIFY(LvTest::writeFile(path, "old " + path.toUtf8()));
                QVERIFY(LvTest::giveTo(path, LvTest::userId(t.owner), LvTest::groupId(t.group), t.mode));
                if (t.twoNames)
                    QVERIFY(::link(QFile::encodeName(path).constData(),
                                   QFile::encodeName(targetPath(root, t, move, "other-")).constData())
                            == 0);
                Before b{path, {}};
                QVERIFY(::stat(QFile::encodeName(path).constData(), &b.st) == 0);
                before << b;
            }
        }
        // A source in a folder nobody may not change, to be moved over a file it may
        // write into.
        QVERIFY(QDir().mkpath(root + "/locked"));
        QVERIFY(LvTest::writeFile(root + "/locked/stuck.jpg", "stuck"));
        QVERIFY(LvTest::giveTo(root + "/locked/stuck.jpg", 0, 0, 0644));
        QVERIFY(LvTest::writeFile(root + "/open/stuck.jpg", "old stuck"));
        QVERIFY(LvTest::giveTo(root + "/open/stuck.jpg", LvTest::userId("daemon"), LvTest::groupId("nogroup"), 0664));

        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_OTHER_USER_ROOT", root);
        QVERIFY2(LvTest::runAsUser("nobody", "filecopythread", "copyAndMoveAsAnotherUser", env, &output),
                 output.constData());

        // What the child cannot see for itself: the owner and group it may not give.
        for (const Before &b : qAsConst(before)) {
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(b.path).constData(), &st) == 0);
            const bool renamed = st.st_ino != b.st.st_ino;
            QCOMPARE(long(st.st_uid), renamed ? LvTest::userId("nobody") : long(b.st.st_uid));
            if (!renamed)
                QCOMPARE(st.st_gid, b.st.st_gid);
        }
        QCOMPARE(LvTest::readFile(root + "/open/stuck.jpg"), QByteArray("old stuck"));
        QCOMPARE(LvTest::readFile(root + "/locked/stuck.jpg"), QByteArray("stuck"));
        QCOMPARE(LvTest::strangersIn({root + "/open", root + "/sticky"},
                                     QRegularExpression("^((other-)?\\w+-(copy|move)|stuck)\\.jpg$")),
                 QStringList());
    }
    // Runs only as the child of copiesAndMovesOverFilesOfOthers, as nobody.
    void copyAndMoveAsAnotherUser()
    {
        const QString root = qEnvironmentVariable("LV_OTHER_USER_ROOT");
        if (root.isEmpty())
            return;
        QVERIFY(LvTest::loadTexts());
        QTemporaryDir mine(QStringLiteral("/tmp/lv-sources-XXXXXX"));
        QVERIFY(mine.isValid());
        FileCopyThread thread;
        for (const bool move : {false, true}) {
            for (const bool sticky : {false, true}) {
                // One request per folder: the sources of its targets, in table order.
                QStringList sources;
                QList<const Target *> targets;
                QHash<QString, struct stat> was;
                for (const Target &t : kTargets) {
                    if (t.sticky != sticky)
                        continue;
                    const QString target = targetPath(root, t, move);
                    const QString source = mine.path() + "/" + QFileInfo(target).fileName();
                    QVERIFY(LvTest::writeFile(source, "new " + target.toUtf8()));
                    struct stat st;
                    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
                    was.insert(target, st);
                    sources << source;
                    targets << &t;
                }
                QStringList reasons;
                const Run run = runRequest(thread, move, sources, root + (sticky ? "/sticky" : "/open"),
                                           {OverwriteAll}, &reasons);
                QList<int> questions{2};
                QStringList told{QString()};
                for (int i = 0; i < targets.size(); ++i) {
                    const Target &t = *targets.at(i);
                    const QString target = targetPath(root, t, move);
                    const QString what = QStringLiteral("%1 %2").arg(QLatin1String(t.name), move ? "move" : "copy");
                    const char *why = qPrintable(what);
                    const bool replaced = t.over != Over::Refused;
                    if (!replaced) {
                        // Skipped after it said why, as a save over the file says it.
                        questions << 9;
                        const QString reason = QLatin1String(t.owner) == "daemon"
                                                   ? QObject::tr("error/notyours").arg("daemon")
                                                   : QObject::tr("error/readonlyfile");
                        told << QObject::tr("error/notreplaced").arg(QFileInfo(target).fileName(), reason);
                    }
                    QVERIFY2(run.succeeded.contains(sources.at(i)) == replaced, why);
                    QCOMPARE(LvTest::readFile(target), (replaced ? "new " : "old ") + target.toUtf8());
                    QVERIFY2(QFileInfo::exists(sources.at(i)) == (!move || !replaced), why);
                    struct stat st;
                    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
                    const struct stat old = was.value(target);
                    QVERIFY2((st.st_ino == old.st_ino) == (t.over != Over::Renamed), why);
                    if (t.over != Over::Renamed) {
                        QVERIFY2(st.st_nlink == old.st_nlink, why);
                        QVERIFY2((st.st_mode & 07777) == (old.st_mode & 07777), why);
                    }
                    if (t.twoNames)
                        QCOMPARE(LvTest::readFile(targetPath(root, t, move, "other-")), LvTest::readFile(target));
                }
                QCOMPARE(run.questions, questions);
                QCOMPARE(reasons, told);
            }
        }
        // The move would leave its source, so the file of its name is not written over.
        QStringList reasons;
        const Run run = runRequest(thread, true, {root + "/locked/stuck.jpg"}, root + "/open", {Overwrite}, &reasons);
        QCOMPARE(run.questions, (QList<int>{2, 10}));
        QCOMPARE(reasons, (QStringList{QString(), QObject::tr("error/sourcestays").arg("stuck.jpg")}));
        QCOMPARE(run.counts.value(2), 1);
    }

    // A move as nobody across two file systems, from a folder open to all, while
    // daemon, once the copy is whole and about to take its name, moves the source
    // aside and renames another file of the user's to its name, or swaps the source's
    // folder for a link to a private folder of the user's that holds a file of that
    // name: the move removes only the file it copied, so the user's other file stays,
    // the copy is undone, and the source is whole where daemon moved it.
    void aMoveRemovesOnlyTheFileItCopied()
    {
        struct stat shm;
        struct stat tmp;
        if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
            QSKIP("no second file system (a separate /dev/shm) to move across");
        LVTEST_SHARED_FOLDERS(root, holder);
        std::unique_ptr<QTemporaryDir> shmHolder;
        const QString from = LvTest::sharedFolders(shmHolder, QStringLiteral("/dev/shm"));
        QVERIFY(!from.isEmpty());
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const QString open = from + "/open";
        const QString keep = from + "/mine/keep";
        QVERIFY(QDir().mkpath(keep) && LvTest::giveTo(from + "/mine", nobody, nogroup, 0711)
                && LvTest::giveTo(keep, nobody, nogroup, 0700));
        QVERIFY(QDir().mkpath(open + "/sub") && LvTest::giveTo(open + "/sub", daemon, nogroup, 0777));
        const QString dest = root + "/dest";
        QVERIFY(QDir().mkpath(dest) && LvTest::giveTo(dest, nobody, nogroup, 0755));
        const QList<QPair<QString, QByteArray>> files = {
            {open + "/a.jpg", "moved a"}, {open + "/other.jpg", "another of the user's"},
            {open + "/sub/c.jpg", "moved c"}, {keep + "/c.jpg", "private c"}};
        for (const auto &file : files)
            QVERIFY(LvTest::writeFile(file.first, file.second)
                    && LvTest::giveTo(file.first, nobody, nogroup, file.first.startsWith(keep) ? 0600 : 0644));
        // daemon's act as each copy is about to take its name in dest.
        QStringList acted;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields.at(0) != "step")
                return QByteArray();
            const QString target = QFile::decodeName(fields.at(2));
            if (fields.at(1) != "staged" || acted.contains(target))
                return "go\n";
            acted << target;
            const bool folder = target.endsWith("/c.jpg");
            const QByteArray name = QFile::encodeName(folder ? open + "/sub" : open + "/a.jpg");
            const QByteArray aside = QFile::encodeName(folder ? open + "/aside-sub" : open + "/aside-a.jpg");
            const QByteArray other = QFile::encodeName(open + "/other.jpg");
            const QByteArray keepName = QFile::encodeName(keep);
            if (!LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0
                           && (folder ? ::symlink(keepName.constData(), name.constData())
                                      : ::rename(other.constData(), name.constData())) == 0;
                }))
                acted << "failed " + target;
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_MOVE_FROM", open);
        env.insert("LV_MOVE_TO", dest);
        QVERIFY2(LvTest::runAsUser("nobody", "filecopythread", "moveWhileSwapped", env, &output, 120000, act),
                 output.constData());
        QCOMPARE(acted, (QStringList{dest + "/a.jpg", dest + "/c.jpg"}));
        QCOMPARE(LvTest::readFile(open + "/a.jpg"), QByteArray("another of the user's"));
        QCOMPARE(LvTest::readFile(open + "/aside-a.jpg"), QByteArray("moved a"));
        QCOMPARE(LvTest::readFile(keep + "/c.jpg"), QByteArray("private c"));
        QCOMPARE(LvTest::readFile(open + "/aside-sub/c.jpg"), QByteArray("moved c"));
        QCOMPARE(BrowserFixture::entries(dest), QStringList());
        QVERIFY2(output.contains("moved 0 questions 10"), output.constData());
    }
    // Runs only as the child of aMoveRemovesOnlyTheFileItCopied, as nobody.
    void moveWhileSwapped()
    {
        const QString from = qEnvironmentVariable("LV_MOVE_FROM");
        const QString to = qEnvironmentVariable("LV_MOVE_TO");
        if (from.isEmpty())
            return;
        LvTest::holdStepsForParent(QFile::encodeName(to));
        FileCopyThread thread;
        for (const QString &source : {from + "/a.jpg", from + "/sub/c.jpg"}) {
            const Run run = runRequest(thread, true, {source}, to);
            QStringList codes;
            for (int code : run.questions)
                codes << QString::number(code);
            std::printf("moved %d questions %s\n", run.succeeded.size(), qPrintable(codes.join(',')));
            std::fflush(stdout);
        }
        FS::setStepHandlerForTesting({});
    }

    void copyTakesTheFlagAlong()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(mSrc + "/picked.png"));
        QVERIFY(image.save(mSrc + "/rejected.png"));
        for (const char *name : {"picked.png", "rejected.png"}) {
            FileItem item(mSrc + "/" + name);
            bool valid = false;
            QVERIFY(db->updateThumbnail(item, valid));
        }
        QVERIFY(db->setFlag(mSrc + "/picked.png", 1, false));
        QVERIFY(db->setFlag(mSrc + "/rejected.png", 2, false));

        FileCopyThread thread;
        QCOMPARE(runRequest(thread, false, {mSrc + "/picked.png"}, mDst).counts.value(0), 1);
        QCOMPARE(db->flag(mDst + "/picked.png"), 1);
        QCOMPARE(db->flag(mSrc + "/picked.png"), 1);
        // A move takes the flag from the old row.
        QCOMPARE(runRequest(thread, true, {mSrc + "/rejected.png"}, mDst).counts.value(0), 1);
        QCOMPARE(db->flag(mDst + "/rejected.png"), 2);
        QCOMPARE(db->flag(mSrc + "/rejected.png"), 0);
    }
};

LV_TEST_CLASS(TstFileCopyThread)
#include "tst_filecopythread.moc"

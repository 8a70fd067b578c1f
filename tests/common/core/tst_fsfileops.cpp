// File operations: numbered copies, folders, renames, the Trash and file times.
#include "LvTest.h"
#include "OtherUser.h"

#include "FS.h"
#include "FSPathInfo.h"
#include "SharedFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using FS::PathId;
using FS::PathInfo;

class TstFsFileOps : public QObject
{
    Q_OBJECT

    QList<FS::Prompt> mPrompts;
    QList<int> mAnswers; // answers given in order; OK when none is left
    int mSounds = 0;
    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        FS::setPromptHandlerForTesting([this](const FS::Prompt &p) {
            mPrompts.append(p);
            return mAnswers.isEmpty() ? int(QMessageBox::Ok) : mAnswers.takeFirst();
        });
        FS::setSoundHandlerForTesting([this](const QString &) { ++mSounds; });
    }

    void init()
    {
        mPrompts.clear();
        mAnswers.clear();
        mSounds = 0;
        // Inside the test's home, so that the Trash is the one of its XDG data home.
        mDir = QDir::homePath() + QStringLiteral("/ops-") + QString::number(QRandomGenerator::global()->generate());
        QVERIFY(QDir().mkpath(mDir));
    }

    void cleanup() { QDir(mDir).removeRecursively(); }

    void cleanupTestCase()
    {
        FS::setPromptHandlerForTesting({});
        FS::setSoundHandlerForTesting({});
    }

    void duplicateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copy");
        QTest::newRow("plain") << "IMG_0001.JPG" << "IMG_0001 (1).JPG";
        QTest::newRow("numbered goes on") << "IMG_0001 (7).JPG" << "IMG_0001 (8).JPG";
        QTest::newRow("no blank before the number") << "IMG_0001(7).JPG" << "IMG_0001(7) (1).JPG";
        QTest::newRow("no suffix") << "README" << "README (1)";
        QTest::newRow("complete suffix") << "a.tar.gz" << "a (1).tar.gz";
    }

    void duplicateNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, copy);
        const QString source = mDir + "/" + name;
        QVERIFY(LvTest::writeFile(source, "content"));
        const qint64 old = 1000000000; // 2001
        QVERIFY(FS::setFileTime(source, 0, old));
        QCOMPARE(FS::duplicate(source), mDir + "/" + copy);
        QCOMPARE(LvTest::readFile(mDir + "/" + copy), QByteArray("content"));
        qint64 created = 0, modified = 0;
        QVERIFY(FS::getFileTime(mDir + "/" + copy, created, modified));
        QCOMPARE(modified, old);
    }

    void duplicateTakesTheNextFreeNumber()
    {
        const QString source = mDir + "/x.jpg";
        QVERIFY(LvTest::writeFile(source, "x"));
        QCOMPARE(FS::duplicate(source), mDir + "/x (1).jpg");
        QCOMPARE(FS::duplicate(source), mDir + "/x (2).jpg");
        QVERIFY(LvTest::writeFile(mDir + "/x (3).jpg", "keep"));
        QCOMPARE(FS::duplicate(source), mDir + "/x (4).jpg");
        QCOMPARE(LvTest::readFile(mDir + "/x (3).jpg"), QByteArray("keep"));
    }

    void duplicateGivesUpAfterAHundredNames()
    {
        const QString source = mDir + "/x.jpg";
        QVERIFY(LvTest::writeFile(source, "x"));
        for (int i = 1; i <= 100; ++i)
            QVERIFY(LvTest::writeFile(QStringLiteral("%1/x (%2).jpg").arg(mDir).arg(i), "x"));
        QCOMPARE(FS::duplicate(source), QString());
        QCOMPARE(QDir(mDir).entryList(QDir::Files).size(), 101);
        QCOMPARE(FS::duplicate(mDir + "/missing.jpg"), QString());
    }

    // A copy that goes to the disk takes its name only after its sync, and a failed
    // sync (as a disk error would fail it) leaves neither the copy nor a temporary;
    // the same holds for a file written in place.
    void aFailedSyncLeavesNoCopy_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("duplicate") << "duplicate";
        QTest::newRow("copy synced") << "copy";
        QTest::newRow("replace") << "replace";
        QTest::newRow("replace with a tail") << "replace tail";
    }
    void aFailedSyncLeavesNoCopy()
    {
        QFETCH(QString, operation);
        const QString source = mDir + "/x.jpg";
        const QString target = operation == "duplicate" ? mDir + "/x (1).jpg" : mDir + "/y.jpg";
        QVERIFY(LvTest::writeFile(source, "source bytes"));
        QVERIFY(LvTest::writeFile(mDir + "/y.jpg.old", "old"));
        if (operation.startsWith("replace"))
            QVERIFY(QFile::rename(mDir + "/y.jpg.old", target));
        const QStringList before = QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The temporaries seen at the syncs, with what they held and whether the
        // target had changed by then.
        QList<QByteArray> synced;
        bool targetChangedBeforeSync = false;
        auto run = [&] {
            if (operation == "duplicate")
                return !FS::duplicate(source).isEmpty();
            if (operation == "replace")
                return FS::replaceFile(target, "source bytes");
            if (operation == "replace tail") {
                QFile tail(source);
                return tail.open(QIODevice::ReadOnly) && FS::replaceFile(target, "source", tail.handle(), 6);
            }
            FS::CopyOptions options;
            options.syncToDisk = true;
            return FS::copyFile(source, target, options) == FS::CopyResult::Done;
        };
        for (const bool fail : {true, false}) {
            FS::setSyncHandlerForTesting([&](const QByteArray &name) {
                synced << LvTest::readFile(QFile::decodeName(name));
                targetChangedBeforeSync |= LvTest::readFile(target) == "source bytes";
                return !fail;
            });
            const bool done = run();
            FS::setSyncHandlerForTesting({});
            QCOMPARE(done, !fail);
            QCOMPARE(synced, QList<QByteArray>{"source bytes"});
            QVERIFY(!targetChangedBeforeSync);
            synced.clear();
            if (fail)
                QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        }
        QCOMPARE(LvTest::readFile(target), QByteArray("source bytes"));
        QStringList after = before;
        if (!after.contains(QFileInfo(target).fileName()))
            after << QFileInfo(target).fileName();
        after.sort();
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), after);
    }

    // The steps of a copy one by one: nothing is named before finish, a copy that is
    // dropped or fails leaves nothing, a name taken meanwhile is passed over, and a
    // staged copy stops standing for its source once that changes.
    void stagedCopySteps()
    {
        const QString source = mDir + "/x.jpg";
        QVERIFY(LvTest::writeFile(source, "first"));
        auto files = [this] { return QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
        {
            FS::StagedCopy copy;
            QCOMPARE(copy.stage(source, mDir, FS::CopyOptions()), FS::CopyResult::Done);
            QVERIFY(copy.isCopyOf(source));
            QVERIFY(!copy.isCopyOf(mDir + "/other.jpg"));
            QCOMPARE(files().size(), 2);
            QCOMPARE(copy.commit(mDir + "/early.jpg", false), FS::CopyResult::RenameTarget);
            QCOMPARE(copy.commitNumbered(), QString());
            QCOMPARE(files(), QStringList{"x.jpg"});
        }
        {
            FS::StagedCopy copy;
            QCOMPARE(copy.stage(source, mDir, FS::CopyOptions()), FS::CopyResult::Done);
            // Another save of the source: the copy no longer stands for it.
            QVERIFY(LvTest::writeFile(source, "second!"));
            QVERIFY(!copy.isCopyOf(source));
            FS::StagedCopy moved = std::move(copy);
            QVERIFY(!copy.isStaged());
            QCOMPARE(moved.finish(true), FS::CopyResult::Done);
            QVERIFY(LvTest::writeFile(mDir + "/x (1).jpg", "taken"));
            QCOMPARE(moved.commitNumbered(), mDir + "/x (2).jpg");
            QCOMPARE(LvTest::readFile(mDir + "/x (2).jpg"), QByteArray("first"));
        }
        {
            FS::StagedCopy copy;
            QCOMPARE(copy.stage(source, mDir, FS::CopyOptions()), FS::CopyResult::Done);
            // Dropped by the destructor.
        }
        {
            // A full disk (the file-size limit) fails the copy and removes it.
            FS::StagedCopy copy;
            LvTest::FileSizeLimit limit(3);
            QCOMPARE(copy.stage(source, mDir, FS::CopyOptions()), FS::CopyResult::WriteTarget);
            QVERIFY(!copy.isStaged());
        }
        QCOMPARE(files(), (QStringList{"x (1).jpg", "x (2).jpg", "x.jpg"}));
    }

    // A replacement in its steps: the file keeps its content until commit, commit
    // refuses before finish and once the file was written or replaced meanwhile, and
    // a replacement that is refused, dropped or fails its sync leaves no temporary.
    void stagedReplaceSteps()
    {
        const QString path = mDir + "/x.jpg";
        QVERIFY(LvTest::writeFile(path, "old content"));
        auto files = [this] { return QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
        const struct
        {
            const char *why;
            QString meanwhile; // "write", "replace" or "" before commit
            bool finish;
            bool syncFails;
            bool replaced;
        } cases[] = {{"finished", "", true, false, true},
                     {"not finished", "", false, false, false},
                     {"written meanwhile", "write", true, false, false},
                     {"replaced meanwhile", "replace", true, false, false},
                     {"a failed sync", "", true, true, false}};
        for (const auto &c : cases) {
            QVERIFY(LvTest::writeFile(path, "old content"));
            QFile tail(path);
            QVERIFY(tail.open(QIODevice::ReadOnly));
            FS::StagedReplace replacement;
            QVERIFY2(replacement.stage(path, "new", tail.handle(), 3), c.why);
            tail.close();
            QVERIFY2(LvTest::readFile(path) == "old content", c.why);
            QVERIFY2(replacement.isReplacementOf(path) && !replacement.isReplacementOf(path + "2"), c.why);
            QByteArray before = "old content";
            if (c.meanwhile == "write") {
                // Written again with the same size and modification time, a tick of
                // the file system's clock later.
                QThread::msleep(20);
                qint64 created = 0, modified = 0;
                QVERIFY(FS::getFileTime(path, created, modified));
                QVERIFY(LvTest::writeFile(path, before = "OLD CONTENT"));
                QVERIFY(FS::setFileTime(path, created, modified));
            } else if (c.meanwhile == "replace") {
                QVERIFY(LvTest::writeFile(mDir + "/y.jpg", before = "other"));
                QVERIFY(FS::atomicRename(mDir + "/y.jpg", path));
            }
            FS::setSyncHandlerForTesting([&c](const QByteArray &) { return !c.syncFails; });
            const bool finished = !c.finish || replacement.finish();
            FS::setSyncHandlerForTesting({});
            QCOMPARE(finished, !c.syncFails);
            QVERIFY2(replacement.commit() == c.replaced, c.why);
            QVERIFY2(LvTest::readFile(path) == (c.replaced ? QByteArray("new content") : before), c.why);
            QVERIFY2(files() == QStringList{"x.jpg"}, c.why);
        }
        {
            // Dropped by the destructor.
            FS::StagedReplace replacement;
            QVERIFY(replacement.stage(path, "whole"));
            QCOMPARE(files().size(), 2);
        }
        QCOMPARE(files(), QStringList{"x.jpg"});
        QCOMPARE(LvTest::readFile(path), QByteArray("old content"));
    }

    void copyToANewNameNeverReplaces()
    {
        const QString source = mDir + "/big.bin";
        QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        QVERIFY(LvTest::writeFile(source, content));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(FS::setFileTime(source, 0, 1400000000));
        QVERIFY(FS::copyToNewFile(source, mDir + "/copy.bin"));
        QCOMPARE(LvTest::readFile(mDir + "/copy.bin"), content);
        QCOMPARE(QFile::permissions(mDir + "/copy.bin"), QFile::permissions(source));
        qint64 created = 0, modified = 0;
        QVERIFY(FS::getFileTime(mDir + "/copy.bin", created, modified));
        QCOMPARE(modified, qint64(1400000000));

        QVERIFY(LvTest::writeFile(mDir + "/taken.bin", "taken"));
        QVERIFY(!FS::copyToNewFile(source, mDir + "/taken.bin"));
        QCOMPARE(LvTest::readFile(mDir + "/taken.bin"), QByteArray("taken"));
        QVERIFY(!FS::copyToNewFile(mDir + "/missing.bin", mDir + "/none.bin"));
        QVERIFY(!FS::copyToNewFile(mDir, mDir + "/folder.bin"));
        // Nothing is left behind by the refused copies.
        QCOMPARE(QDir(mDir).entryList(QDir::Files, QDir::Name), QStringList({"big.bin", "copy.bin", "taken.bin"}));

        QVERIFY(!FS::renameNoReplace(mDir + "/copy.bin", mDir + "/taken.bin"));
        QVERIFY(FS::renameNoReplace(mDir + "/copy.bin", mDir + "/moved.bin"));
        QCOMPARE(LvTest::readFile(mDir + "/moved.bin"), content);
    }

    // A copy never takes its source's set-user-id, set-group-id or sticky bits: the
    // superuser's copy of such a program would run as the superuser. The rest of the
    // mode stays.
    void copiesTakeNoSetIdBits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("mode");
        QTest::newRow("copied to a new name") << "new" << 06755;
        QTest::newRow("copied over another file") << "over" << 06755;
        QTest::newRow("duplicated") << "duplicate" << 06750;
        QTest::newRow("copied in steps") << "staged" << 07711;
    }
    void copiesTakeNoSetIdBits()
    {
        QFETCH(QString, operation);
        QFETCH(int, mode);
        const QString source = mDir + "/tool";
        QVERIFY(LvTest::writeFile(source, "#!/bin/sh\n"));
        QVERIFY(::chmod(QFile::encodeName(source).constData(), mode_t(mode)) == 0);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(source).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QString copy = mDir + "/copy";
        if (operation == "new") {
            QVERIFY(FS::copyToNewFile(source, copy));
        } else if (operation == "over") {
            QVERIFY(LvTest::writeFile(copy, "old"));
            FS::CopyOptions options;
            options.replace = true;
            QCOMPARE(FS::copyFile(source, copy, options), FS::CopyResult::Done);
        } else if (operation == "duplicate") {
            copy = FS::duplicate(source);
        } else {
            FS::StagedCopy staged;
            QCOMPARE(staged.stage(source, mDir, FS::CopyOptions()), FS::CopyResult::Done);
            QCOMPARE(staged.finish(false), FS::CopyResult::Done);
            QCOMPARE(staged.commit(copy, false), FS::CopyResult::Done);
        }
        QCOMPARE(LvTest::readFile(copy), QByteArray("#!/bin/sh\n"));
        QVERIFY(::stat(QFile::encodeName(copy).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode & 0777);
    }

    void replaceFileInOneStep()
    {
        // A new file takes the mode of any new file.
        const QString path = mDir + "/list.txt";
        QVERIFY(FS::replaceFile(path, "first"));
        QCOMPARE(LvTest::readFile(path), QByteArray("first"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0666 & ~mask));

        // An existing one keeps its permissions, synced or not.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(FS::replaceFile(path, "second", false));
        QCOMPARE(LvTest::readFile(path), QByteArray("second"));
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        // Through a link, the target is replaced and the link stays.
        QVERIFY(QFile::link(path, mDir + "/link.txt"));
        QVERIFY(FS::replaceFile(mDir + "/link.txt", "third"));
        QVERIFY(QFileInfo(mDir + "/link.txt").isSymLink());
        QCOMPARE(LvTest::readFile(path), QByteArray("third"));

        // A folder cannot be replaced; nothing is left beside it.
        QVERIFY(QDir().mkpath(mDir + "/folder"));
        QVERIFY(!FS::replaceFile(mDir + "/folder", "x"));
        QVERIFY(!FS::replaceFile(mDir + "/missing/file.txt", "x"));
        QCOMPARE(QDir(mDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 QStringList({"folder", "link.txt", "list.txt"}));
    }

    // A new head followed by the file's own bytes from an offset on: the bytes of the
    // tail come from the descriptor, also when it is the file being replaced. A tail
    // that cannot be read, or an offset past its end, leaves the file as it was.
    void replaceFileWithATail()
    {
        const QString path = mDir + "/photo.jpg";
        QByteArray content(2 * 1024 * 1024 + 333, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 13 + i / 7);
        QVERIFY(LvTest::writeFile(path, content));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions permissions = QFile::permissions(path);
        const QStringList alone{"photo.jpg"};
        auto entries = [this] {
            return QDir(mDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        };
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(FS::replaceFile(path, "new head", file.handle(), 1001));
        }
        QByteArray expected = "new head" + content.mid(1001);
        QCOMPARE(LvTest::readFile(path), expected);
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(entries(), alone);

        const qint64 size = expected.size();
        const struct
        {
            const char *why;
            QIODevice::OpenMode mode;
            qint64 offset;
        } refused[] = {{"a tail that cannot be read", QIODevice::WriteOnly | QIODevice::Append, 0},
                       {"an offset past the end", QIODevice::ReadOnly, size + 1},
                       {"a negative offset", QIODevice::ReadOnly, -1}};
        for (const auto &r : refused) {
            QFile file(path);
            QVERIFY2(file.open(r.mode), r.why);
            QVERIFY2(!FS::replaceFile(path, "other", file.handle(), r.offset), r.why);
            QVERIFY2(LvTest::readFile(path) == expected, r.why);
            QVERIFY2(entries() == alone, r.why);
        }
        // A write cut off (a full disk) after the first blocks of a long head or tail.
        for (const bool tail : {false, true}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            LvTest::FileSizeLimit limit(1536 * 1024);
            QVERIFY(limit.isSet());
            QVERIFY(tail ? !FS::replaceFile(path, "other", file.handle(), 0) : !FS::replaceFile(path, content));
            QVERIFY(LvTest::readFile(path) == expected);
            QVERIFY(entries() == alone);
        }
        // A long head alone goes whole.
        QVERIFY(FS::replaceFile(path, content));
        QVERIFY(LvTest::readFile(path) == content);
        QVERIFY(FS::replaceFile(path, expected));
        // The whole file after a head, and nothing after it.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(FS::replaceFile(path, "", file.handle(), 0));
            QCOMPARE(LvTest::readFile(path), expected);
            QVERIFY(FS::replaceFile(path, "only", file.handle(), size));
        }
        QCOMPARE(LvTest::readFile(path), QByteArray("only"));
    }

    // The new content of a file only its owner may read, and a copy of it, is never
    // readable by others: each time the file written beside it is made or written
    // to, its mode is the target's (the source's for a copy).
    void aPrivateFileStaysPrivateWhileItIsReplaced_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("result"); // the file it leaves
        QTest::newRow("replaced") << "replace" << "private.jpg";
        QTest::newRow("replaced by name") << "replace name" << "private.jpg";
        QTest::newRow("duplicated") << "duplicate" << "private (1).jpg";
    }
    void aPrivateFileStaysPrivateWhileItIsReplaced()
    {
        QFETCH(QString, operation);
        QFETCH(QString, result);
        const QString path = mDir + "/private.jpg";
        QVERIFY(LvTest::writeFile(path, operation == "duplicate" ? QByteArray(32 << 20, 'o') : QByteArray("old")));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(mDir).constData(), IN_CREATE | IN_MODIFY) >= 0);
        std::atomic<bool> done{false};
        QList<int> modes; // of the new file, as seen at each event
        std::thread watcher([&] {
            alignas(inotify_event) char buffer[4096];
            while (!done.load()) {
                pollfd p{watch, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = ::read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                    if (event->len == 0 || QByteArray(event->name) == "private.jpg")
                        continue;
                    struct stat st;
                    if (::stat(QFile::encodeName(mDir + "/" + event->name).constData(), &st) == 0)
                        modes.append(int(st.st_mode & 0777));
                }
            }
        });
        const mode_t mask = ::umask(022);
        const QByteArray bytes(32 << 20, 'x');
        bool written = false;
        if (operation == "replace")
            written = FS::replaceFile(path, bytes);
        else if (operation == "replace name")
            written = FS::replaceName(path, bytes);
        else
            written = FS::duplicate(path) == mDir + "/" + result;
        ::umask(mask);
        done = true;
        watcher.join();
        ::close(watch);
        QVERIFY(written);
        QVERIFY(!modes.isEmpty());
        for (const int mode : qAsConst(modes))
            QCOMPARE(mode, 0600);
        QCOMPARE(LvTest::fileMode(mDir + "/" + result), 0600);
    }

    // A file shared with another user through its access list, with an attribute of
    // the desktop's and a group of its own, keeps all three through every kind of
    // replacement: the new file takes them before it takes the name. A copy takes
    // its source's, as it takes its mode; a private store keeps none of them.
    void replacementsKeepAttributesAndGroup_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("kept");
        QTest::newRow("replaced") << "replace" << true;
        QTest::newRow("replaced with a tail") << "tail" << true;
        QTest::newRow("replaced by a writer") << "writer" << true;
        QTest::newRow("replaced by name") << "name" << true;
        QTest::newRow("staged replace") << "staged" << true;
        QTest::newRow("copied over another file") << "copy" << true;
        QTest::newRow("duplicated") << "duplicate" << true;
        QTest::newRow("private store") << "private" << false;
    }
    void replacementsKeepAttributesAndGroup()
    {
        QFETCH(QString, operation);
        QFETCH(bool, kept);
        const QString path = mDir + "/shared.jpg";
        QVERIFY(LvTest::writeFile(path, "old content"));
        LvTest::SharedFile shared;
        LVTEST_SHARE_FILE(path, &shared);
        QString result = path;
        bool written = false;
        if (operation == "replace") {
            written = FS::replaceFile(path, "new content");
        } else if (operation == "tail") {
            QFile tail(path);
            QVERIFY(tail.open(QIODevice::ReadOnly));
            written = FS::replaceFile(path, "new", tail.handle(), 3);
        } else if (operation == "writer") {
            written = FS::replaceFile(path, [](int fd) { return ::write(fd, "new content", 11) == 11; });
        } else if (operation == "name") {
            written = FS::replaceName(path, "new content");
        } else if (operation == "staged") {
            FS::StagedReplace replacement;
            written = replacement.stage(path, "new content") && replacement.finish() && replacement.commit();
        } else if (operation == "copy") {
            result = mDir + "/other.jpg";
            QVERIFY(LvTest::writeFile(result, "other"));
            FS::CopyOptions options;
            options.replace = true;
            written = FS::copyFile(path, result, options) == FS::CopyResult::Done;
        } else if (operation == "duplicate") {
            result = FS::duplicate(path);
            written = !result.isEmpty();
        } else {
            written = FS::replacePrivateFile(path, "new content");
        }
        QVERIFY(written);
        const bool copied = operation == "copy" || operation == "duplicate";
        QCOMPARE(LvTest::readFile(result), QByteArray(copied ? "old content" : "new content"));
        const QString lost = LvTest::lostOf(result, shared);
        if (kept) {
            QVERIFY2(lost.isEmpty(), qPrintable(lost));
            QCOMPARE(LvTest::fileMode(result), 0640);
        } else {
            QVERIFY(lost.contains("access list") && lost.contains("origin"));
            QCOMPARE(LvTest::fileMode(result), 0600);
        }
    }

    // An attribute the folder's file system refuses (a value larger than it holds)
    // is left out: the copy is made, with the attributes it does take.
    void anAttributeTheTargetRefusesIsLeftOut()
    {
        QTemporaryDir memory(QStringLiteral("/dev/shm/lv-attributes-XXXXXX"));
        if (!memory.isValid())
            QSKIP("no /dev/shm");
        const QString source = memory.path() + "/large.jpg";
        QVERIFY(LvTest::writeFile(source, "content"));
        const QByteArray name = QFile::encodeName(source);
        const QByteArray large(20000, 'a');
        if (::setxattr(name.constData(), "user.large", large.constData(), size_t(large.size()), 0) != 0
            || ::setxattr(name.constData(), "user.xdg.origin.url", "o", 1, 0) != 0)
            QSKIP("/dev/shm takes no such attribute");
        const QByteArray probe = QFile::encodeName(mDir + "/probe");
        QVERIFY(LvTest::writeFile(mDir + "/probe", ""));
        if (::setxattr(probe.constData(), "user.large", large.constData(), size_t(large.size()), 0) == 0)
            QSKIP("the test folder takes the large attribute too");
        const QString copy = mDir + "/large.jpg";
        QCOMPARE(FS::copyFile(source, copy, FS::CopyOptions()), FS::CopyResult::Done);
        QCOMPARE(LvTest::readFile(copy), QByteArray("content"));
        char value[4] = {};
        QCOMPARE(::getxattr(QFile::encodeName(copy).constData(), "user.xdg.origin.url", value, sizeof value),
                 ssize_t(1));
        QCOMPARE(value[0], 'o');
    }

    // A file shared through its access list whose list the new file does not take
    // (here its names are too many to be listed, so that none of its attributes is
    // read) is not opened to its owning group by the list's mask in its mode: its
    // group gets no more than the old list's entry for it gave (nothing), nor do
    // others, and the save still succeeds.
    void anAccessListNotTakenOpensTheFileToNoGroup_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("replaced") << "replace";
        QTest::newRow("replaced by name") << "name";
        QTest::newRow("duplicated") << "duplicate";
        QTest::newRow("copied to another file system") << "copy";
    }
    void anAccessListNotTakenOpensTheFileToNoGroup()
    {
        QFETCH(QString, operation);
        QTemporaryDir memory(QStringLiteral("/dev/shm/lv-acl-XXXXXX"));
        if (!memory.isValid())
            QSKIP("no /dev/shm");
        const QString path = memory.path() + "/shared.jpg";
        QVERIFY(LvTest::writeFile(path, "old content"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(::chmod(name.constData(), 0600) == 0);
        if (!LvTest::shared_file_detail::run(QStringLiteral("setfacl"),
                                             {QStringLiteral("-m"), QStringLiteral("u:12345:rw,g::-,o::-"), path}))
            QSKIP("/dev/shm takes no access list");
        const QByteArray old = LvTest::shared_file_detail::acl(path);
        QVERIFY2(old.contains("group::---") && old.contains("mask::rw-") && old.contains("other::---"),
                 old.constData());
        QCOMPARE(LvTest::fileMode(path), 0660);
        const QByteArray filler(240, 'n');
        for (int i = 0; i < 300; ++i)
            if (::setxattr(name.constData(), ("user." + QByteArray::number(i) + filler).constData(), "1", 1, 0) != 0)
                QSKIP("/dev/shm takes no such attributes");
        const ssize_t listed = ::listxattr(name.constData(), nullptr, 0);
        if (listed >= 0 && listed <= 64 * 1024)
            QSKIP("the names fit in a list");

        QString result = path;
        bool written = false;
        if (operation == "replace") {
            written = FS::replaceFile(path, "new content");
        } else if (operation == "name") {
            written = FS::replaceName(path, "new content");
        } else if (operation == "duplicate") {
            result = FS::duplicate(path);
            written = !result.isEmpty();
        } else {
            result = mDir + "/shared.jpg";
            written = FS::copyFile(path, result, FS::CopyOptions()) == FS::CopyResult::Done;
        }
        QVERIFY(written);
        const bool copied = operation == "copy" || operation == "duplicate";
        QCOMPARE(LvTest::readFile(result), QByteArray(copied ? "old content" : "new content"));
        const QByteArray now = LvTest::shared_file_detail::acl(result);
        QVERIFY2(!now.isEmpty(), "getfacl failed");
        const int mode = LvTest::fileMode(result);
        // Either the old list whole, or a mode that gives the group and others nothing.
        if (now.contains("mask::"))
            QCOMPARE(now, old);
        else
            QVERIFY2((mode & 077) == 0, qPrintable(QString::number(mode, 8) + "\n" + QString::fromLatin1(now)));
        QCOMPARE(mode & 0700, 0600);
    }

    // A save that was killed leaves its new file beside the target ("name.lvtmp-"
    // and six letters); the next save of that file removes it once it is a minute
    // old, and nothing else.
    void staleTemporariesGoAtTheNextSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("age"); // seconds
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("save"); // the next save: a replacement, by name, a duplicate
        QTest::newRow("left by a killed save") << "photo.jpg.lvtmp-a1B2c3" << 120 << true << "replace";
        QTest::newRow("an hour old") << "photo.jpg.lvtmp-zzzzzz" << 3600 << true << "replace";
        QTest::newRow("still being written") << "photo.jpg.lvtmp-d4E5f6" << 5 << false << "replace";
        QTest::newRow("of another file") << "other.jpg.lvtmp-a1B2c3" << 120 << false << "replace";
        QTest::newRow("of a longer name") << "xphoto.jpg.lvtmp-a1B2c3" << 120 << false << "replace";
        QTest::newRow("a user's file") << "photo.jpg.backup" << 120 << false << "replace";
        QTest::newRow("seven letters") << "photo.jpg.lvtmp-a1B2c3d" << 120 << false << "replace";
        QTest::newRow("not letters") << "photo.jpg.lvtmp-a1B2c." << 120 << false << "replace";
        // The batch's overwrite, which replaces the name, and the copy of a duplicate.
        QTest::newRow("the next save by name") << "photo.jpg.lvtmp-a1B2c3" << 120 << true << "replace name";
        QTest::newRow("the next duplicate") << "photo.jpg.lvtmp-a1B2c3" << 120 << true << "duplicate";
    }
    void staleTemporariesGoAtTheNextSave()
    {
        QFETCH(QString, name);
        QFETCH(int, age);
        QFETCH(bool, removed);
        QFETCH(QString, save);
        const QString path = mDir + "/photo.jpg";
        QVERIFY(LvTest::writeFile(path, "old"));
        const QString left = mDir + "/" + name;
        QVERIFY(LvTest::writeFile(left, "half a photo"));
        QFile file(left);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
        file.close();
        QStringList expected{"photo.jpg"};
        if (save == "duplicate") {
            QCOMPARE(FS::duplicate(path), mDir + "/photo (1).jpg");
            expected << "photo (1).jpg";
        } else {
            QVERIFY(save == "replace name" ? FS::replaceName(path, "new") : FS::replaceFile(path, "new"));
            QCOMPARE(LvTest::readFile(path), QByteArray("new"));
        }
        QCOMPARE(QFileInfo::exists(left), !removed);
        // The folder holds the target and what was kept, no new file of this save.
        if (!removed)
            expected.append(name);
        expected.sort();
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Duplicates killed at any moment, twenty times over: a copy takes its name only
    // once it is whole, and what the killed ones left beside the file goes at the
    // next duplicate once it is older than a save in progress can be.
    void killedDuplicatesLeaveNothing()
    {
        const QString path = mDir + "/big.jpg";
        QByteArray bytes(4 << 20, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + i / 4096);
        QVERIFY(LvTest::writeFile(path, bytes));
        // Every copy that has its name is whole; the copies go, what else is there
        // is named.
        const QRegularExpression copyName(QStringLiteral("^big \\(\\d+\\)\\.jpg$"));
        const auto othersAfterCopies = [&](bool *whole) {
            QStringList names;
            *whole = true;
            for (const QString &name : QDir(mDir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name == "big.jpg")
                    continue;
                if (!copyName.match(name).hasMatch())
                    names << name;
                else if (LvTest::readFile(mDir + "/" + name) != bytes || !QFile::remove(mDir + "/" + name))
                    *whole = false;
            }
            return names;
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_TEST_HOME", mDir + "/.home");
        env.insert("LV_DUPLICATE_CHILD", path);
        bool whole = true;
        QStringList left;
        for (int kill = 0; kill < 20; ++kill) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"fsfileops", "duplicateChild"});
            QByteArray output;
            while (!output.contains("copying") && child.waitForReadyRead(60000))
                output += child.readAll();
            QVERIFY2(output.contains("copying"), output.constData());
            QThread::msleep(QRandomGenerator::global()->bounded(40));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            left = othersAfterCopies(&whole);
            QVERIFY(whole);
        }
        QVERIFY2(!left.isEmpty(), "no kill came during a copy");
        // A while later: what the kills left is no longer being written.
        for (const QString &name : qAsConst(left)) {
            QFile file(mDir + "/" + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
        QVERIFY(!FS::duplicate(path).isEmpty());
        QCOMPARE(othersAfterCopies(&whole), QStringList());
        QVERIFY(whole);
        QCOMPARE(LvTest::readFile(path), bytes);
    }
    // Runs only as the child of killedDuplicatesLeaveNothing: duplicates the file
    // until it is killed.
    void duplicateChild()
    {
        const QString path = qEnvironmentVariable("LV_DUPLICATE_CHILD");
        if (path.isEmpty())
            return;
        std::printf("copying\n");
        std::fflush(stdout);
        for (;;)
            FS::duplicate(path);
    }

    void writeNewFileNeverReplaces()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        QVERIFY(FS::writeNewFile(dir + "/new.jpg", "fresh"));
        QCOMPARE(LvTest::readFile(dir + "/new.jpg"), QByteArray("fresh"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(dir + "/new.jpg").constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0666 & ~mask));

        // A taken name fails and stays, be it a file, a link (even a dangling one) or
        // a folder; nothing is left behind.
        QVERIFY(!FS::writeNewFile(dir + "/new.jpg", "second"));
        QCOMPARE(LvTest::readFile(dir + "/new.jpg"), QByteArray("fresh"));
        QVERIFY(QFile::link(dir + "/nowhere", dir + "/dangling.jpg"));
        QVERIFY(!FS::writeNewFile(dir + "/dangling.jpg", "through the link"));
        QVERIFY(!QFile::exists(dir + "/nowhere"));
        QVERIFY(QDir().mkpath(dir + "/folder.jpg"));
        QVERIFY(!FS::writeNewFile(dir + "/folder.jpg", "x"));
        QVERIFY(!FS::writeNewFile(dir + "/missing/x.jpg", "x"));
        {
            LvTest::FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            QVERIFY(!FS::writeNewFile(dir + "/big.jpg", QByteArray(100000, 'b')));
        }
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({"dangling.jpg", "folder.jpg", "new.jpg"}));
    }

    void makeFolder()
    {
        const PathInfo location = PathInfo::fromPath(mDir);
        PathId id;
        QVERIFY(FS::makeDir(location, QStringLiteral("New"), id));
        QCOMPARE(id.path(), QStringLiteral("New"));
        QVERIFY(QFileInfo(mDir + "/New").isDir());
        QVERIFY(mPrompts.isEmpty());

        // Refused silently: a separator in the name, or no location.
        QVERIFY(!FS::makeDir(location, QStringLiteral("a/b"), id));
        QVERIFY(!FS::makeDir(location, QStringLiteral("a\\b"), id));
        QVERIFY(!FS::makeDir(PathInfo(), QStringLiteral("c"), id));
        QVERIFY(mPrompts.isEmpty());

        QVERIFY(!FS::makeDir(location, QStringLiteral("New"), id));
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mPrompts.first().text, QObject::tr("error/mkdir"));
        QCOMPARE(mPrompts.first().buttons, int(QMessageBox::Ok));
    }

    void renameRules()
    {
        QVERIFY(LvTest::writeFile(mDir + "/a.jpg", "a"));
        QVERIFY(LvTest::writeFile(mDir + "/b.jpg", "b"));
        PathId id;
        QVERIFY(FS::renameItem(PathInfo::fromPath(mDir + "/a.jpg"), QStringLiteral("c.jpg"), id));
        QCOMPARE(id.path(), QStringLiteral("c.jpg"));
        QVERIFY(!QFile::exists(mDir + "/a.jpg"));
        QCOMPARE(LvTest::readFile(mDir + "/c.jpg"), QByteArray("a"));
        QVERIFY(mPrompts.isEmpty());

        // An existing name is never replaced.
        QVERIFY(!FS::renameItem(PathInfo::fromPath(mDir + "/c.jpg"), QStringLiteral("b.jpg"), id));
        QCOMPARE(LvTest::readFile(mDir + "/b.jpg"), QByteArray("b"));
        QCOMPARE(LvTest::readFile(mDir + "/c.jpg"), QByteArray("a"));
        QVERIFY(!FS::renameItem(PathInfo::fromPath(mDir + "/c.jpg"), QStringLiteral("x/y"), id));
        QVERIFY(!FS::renameItem(PathInfo::fromPath(QStringLiteral("/")), QStringLiteral("z"), id));
        QCOMPARE(mPrompts.size(), 3);
        for (const FS::Prompt &p : qAsConst(mPrompts))
            QCOMPARE(p.text, QObject::tr("error/rename"));
    }

    void renameAVolumeRootIsRefused()
    {
        const QString media = mDir + "/media/";
        QVERIFY(QDir().mkpath(media + "Card"));
        FS::setVolumeFoldersForTesting({{media, true}});
        PathId id;
        const bool renamed = FS::renameItem(PathInfo::fromPath(media + "Card"), QStringLiteral("Other"), id);
        FS::setVolumeFoldersForTesting({});
        QVERIFY(!renamed);
        QVERIFY(QFileInfo(media + "Card").isDir());
        QCOMPARE(mPrompts.size(), 1);
    }

    void deleteMovesToTheTrash()
    {
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
        QVERIFY(LvTest::writeFile(mDir + "/gone.jpg", "g"));
        QVERIFY(FS::deleteItem(PathInfo::fromPath(mDir + "/gone.jpg")));
        QVERIFY(!QFile::exists(mDir + "/gone.jpg"));
        QCOMPARE(LvTest::readFile(trash + "gone.jpg"), QByteArray("g"));
        QCOMPARE(mSounds, 1);

        // A link whose target is gone is still an item to delete.
        QVERIFY(QFile::link(mDir + "/nowhere", mDir + "/broken"));
        QVERIFY(FS::deleteItem(PathInfo::fromPath(mDir + "/broken")));
        QVERIFY(!QFileInfo(mDir + "/broken").isSymLink());

        QVERIFY(!FS::deleteItem(PathInfo::fromPath(mDir + "/missing")));
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mPrompts.first().text, QObject::tr("error/nofile"));
        QVERIFY(!FS::deleteItem(PathInfo()));
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mSounds, 2);
    }

    void deleteSeveral_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("abort") << int(QMessageBox::Abort) << QStringList{"1.jpg"};
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringList{"1.jpg", "3.jpg"};
    }

    void deleteSeveral()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, deleted);
        QVERIFY(LvTest::writeFile(mDir + "/1.jpg", "x"));
        QVERIFY(LvTest::writeFile(mDir + "/3.jpg", "x"));
        mAnswers = {answer};
        const QStringList paths{mDir + "/1.jpg", mDir + "/2.jpg", mDir + "/3.jpg"};
        QStringList expected;
        for (const QString &name : deleted)
            expected << mDir + "/" + name;
        QCOMPARE(FS::deleteFiles(paths), expected);
        QCOMPARE(mPrompts.size(), 1);
        QVERIFY(mPrompts.first().text.startsWith(QObject::tr("error/delete") + " : "));
        QCOMPARE(mPrompts.first().buttons, int(QMessageBox::Ok | QMessageBox::Abort));
        QCOMPARE(QFile::exists(mDir + "/3.jpg"), !expected.contains(mDir + "/3.jpg"));
        QCOMPARE(mSounds, 1);

        mPrompts.clear();
        QVERIFY(FS::deleteFiles({}).isEmpty());
        QCOMPARE(FS::deleteFiles({mDir + "/missing"}), QStringList());
        QCOMPARE(mPrompts.first().text, QObject::tr("error/nofile"));
    }

    void volumeWithoutTrashAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    }

    void volumeWithoutTrashAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        // Shared memory is a system mount where the Trash is not supported.
        struct stat shm, home;
        if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(mDir).constData(), &home) != 0
            || shm.st_dev == home.st_dev || !QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("needs /dev/shm as a separate writable mount");
        QTemporaryDir dir(QStringLiteral("/dev/shm/lv-test-XXXXXX"));
        const QString file = dir.path() + "/f.jpg";
        QVERIFY(QDir().mkpath(dir.path() + "/sub/deeper"));
        QVERIFY(LvTest::writeFile(file, "x"));
        mAnswers = {answer};
        QCOMPARE(FS::deleteItem(PathInfo::fromPath(file)), deleted);
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mPrompts.first().kind, FS::Prompt::Question);
        QCOMPARE(QFile::exists(file), !deleted);
        QCOMPARE(mSounds, deleted ? 1 : 0);
        // Folders go whole.
        mAnswers = {answer};
        QCOMPARE(FS::deleteItem(PathInfo::fromPath(dir.path() + "/sub")), deleted);
        QCOMPARE(QFileInfo::exists(dir.path() + "/sub"), !deleted);
    }

    // An item in the Trash as the desktop's trash views read it: in files/ under its
    // name, or under a fresh one where the Trash holds the name already (an item, or
    // only a description), cut where its description's name would be too long; and
    // described in info/ by its path, percent-encoded byte by byte, and the local time
    // it was deleted. A Trash that is not there yet is made private.
    void aTrashedItemIsDescribedForTheDesktop_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("encoded"); // how the description's path ends
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("held");         // what the Trash holds of "gone.jpg" first
        QTest::addColumn<QByteArray>("trashName"); // empty: cut to fit
        QTest::newRow("a photo") << QByteArray("gone.jpg") << QByteArray("gone.jpg") << false << QString()
                                 << QByteArray("gone.jpg");
        QTest::newRow("blanks, a percent sign and accents")
            << QByteArray("\xC3\xA9t\xC3\xA9 100%.jpg") << QByteArray("%C3%A9t%C3%A9%20100%25.jpg") << false
            << QString() << QByteArray("\xC3\xA9t\xC3\xA9 100%.jpg");
        QTest::newRow("bytes that are no UTF-8") << QByteArray("c\xFF\xFE.png") << QByteArray("c%FF%FE.png") << false
                                                 << QString() << QByteArray("c\xFF\xFE.png");
        QTest::newRow("a folder") << QByteArray("album") << QByteArray("album") << true << QString()
                                  << QByteArray("album");
        QTest::newRow("a name the Trash holds") << QByteArray("gone.jpg") << QByteArray("gone.jpg") << false
                                                << QString("item") << QByteArray("gone (1).jpg");
        QTest::newRow("a name whose description the Trash holds")
            << QByteArray("gone.jpg") << QByteArray("gone.jpg") << false << QString("description")
            << QByteArray("gone (1).jpg");
        const QByteArray longest = QByteArray(250, 'x') + ".jpg";
        QTest::newRow("a name too long for its description") << longest << longest << false << QString()
                                                             << QByteArray();
    }
    void aTrashedItemIsDescribedForTheDesktop()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, encoded);
        QFETCH(bool, folder);
        QFETCH(QString, held);
        QFETCH(QByteArray, trashName);
        // A data home of the test's own, with no Trash yet.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
        qputenv("XDG_DATA_HOME", QFile::encodeName(mDir + "/data"));
        const QByteArray trash = QFile::encodeName(mDir) + "/data/Trash";
        const QByteArray item = QFile::encodeName(mDir) + '/' + name;
        QByteArray trashed;
        // Names that are no UTF-8 are passed over by the toolkit's removal of mDir.
        const auto removed = qScopeGuard([&] {
            for (const QByteArray &left : {item, trash + "/files/" + trashed, trash + "/info/" + trashed + ".trashinfo"})
                ::unlink(left.constData());
        });
        if (folder) {
            QVERIFY(::mkdir(item.constData(), 0755) == 0);
            QVERIFY(LvTest::writeFile(QFile::decodeName(item) + "/a.jpg", "inside"));
        } else {
            const int fd = ::open(item.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "photo", 5), ssize_t(5));
            ::close(fd);
        }
        if (!held.isEmpty()) {
            QVERIFY(QDir().mkpath(QFile::decodeName(trash) + "/files") && QDir().mkpath(QFile::decodeName(trash) + "/info"));
            QVERIFY(LvTest::writeFile(QFile::decodeName(trash) + "/info/gone.jpg.trashinfo", "earlier description"));
            if (held == "item")
                QVERIFY(LvTest::writeFile(QFile::decodeName(trash) + "/files/gone.jpg", "earlier"));
        }
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        QVERIFY(FS::deleteItem(PathInfo::fromPath(QFile::decodeName(item))));
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(mPrompts.size(), 0);
        struct stat st;
        QVERIFY(::lstat(item.constData(), &st) != 0);

        // By their bytes: the toolkit's listing passes over names that are no UTF-8.
        QList<QByteArray> names;
        if (DIR *files = ::opendir(trash + "/files")) {
            while (const dirent *entry = ::readdir(files))
                if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
                    names << QByteArray(entry->d_name);
            ::closedir(files);
        }
        if (held == "item")
            QVERIFY(names.removeOne("gone.jpg"));
        QCOMPARE(names.size(), 1);
        trashed = names.first();
        if (trashName.isEmpty()) {
            // Room for ".trashinfo" within the longest name a folder takes.
            QVERIFY2(trashed.size() + 10 <= NAME_MAX && trashed.startsWith("xxxx") && trashed.endsWith(".jpg"),
                     trashed.constData());
        } else {
            QCOMPARE(trashed, trashName);
        }
        const QString inTrash = QFile::decodeName(trash + "/files/" + trashed);
        QCOMPARE(LvTest::readFile(folder ? inTrash + "/a.jpg" : inTrash), folder ? QByteArray("inside") : QByteArray("photo"));

        const QList<QByteArray> lines = LvTest::readFile(QFile::decodeName(trash + "/info/" + trashed + ".trashinfo")).split('\n');
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.at(0), QByteArray("[Trash Info]"));
        // The folder's real path needs no escapes of its own here.
        const QByteArray real = QFile::encodeName(QFileInfo(mDir).canonicalFilePath());
        QVERIFY2(QRegularExpression("^[A-Za-z0-9/._-]+$").match(QString::fromLatin1(real)).hasMatch(), real.constData());
        QCOMPARE(lines.at(1), "Path=" + real + '/' + encoded);
        const QRegularExpressionMatch date =
            QRegularExpression("^DeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)$").match(QString::fromLatin1(lines.at(2)));
        QVERIFY2(date.hasMatch(), lines.at(2).constData());
        const QDateTime deleted = QDateTime::fromString(date.captured(1), QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        QVERIFY2(deleted >= before && deleted <= after, qPrintable(date.captured(1)));

        if (held.isEmpty()) {
            for (const QByteArray &made : {trash, trash + "/files", trash + "/info"}) {
                QVERIFY(::stat(made.constData(), &st) == 0);
                QCOMPARE(int(st.st_mode & 07777), 0700);
            }
        } else {
            // What the Trash held stays as it was.
            QCOMPARE(LvTest::readFile(QFile::decodeName(trash) + "/info/gone.jpg.trashinfo"), QByteArray("earlier description"));
            QCOMPARE(QFile::exists(QFile::decodeName(trash) + "/files/gone.jpg"), held == "item");
        }
    }

    // An item on another volume goes to the trash at the volume's top: the user's
    // folder of the shared ".Trash" where that is a folder with the sticky bit (no
    // link), else ".Trash-<uid>", made private; its path told from the top. A volume
    // of the system's own, or one whose trash folder is another user's, has none, and
    // the user is asked before a delete for good.
    void aVolumesTrashIsAtItsTop_data()
    {
        const QString uid = QString::number(::geteuid());
        QTest::addColumn<QString>("top"); // what the volume's top holds first
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<QString>("trash"); // where the item goes, from the top; empty: asked
        QTest::newRow("nothing yet") << QString() << "vfat" << ".Trash-" + uid;
        QTest::newRow("a shared trash with the sticky bit") << "sticky" << "vfat" << ".Trash/" + uid;
        QTest::newRow("a shared trash without the sticky bit") << "plain" << "vfat" << ".Trash-" + uid;
        QTest::newRow("a link to a shared trash") << "link" << "vfat" << ".Trash-" + uid;
        QTest::newRow("another user's trash folder") << "others" << "vfat" << QString();
        QTest::newRow("a mount of the system's own") << QString() << "tmpfs" << QString();
    }
    void aVolumesTrashIsAtItsTop()
    {
        QFETCH(QString, top);
        QFETCH(QString, fsType);
        QFETCH(QString, trash);
        struct stat shm, home;
        if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(mDir).constData(), &home) != 0
            || shm.st_dev == home.st_dev || !QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("needs /dev/shm as a separate writable mount, for a volume other than the home's");
        if (top == "others" && !LvTest::whyNoOtherUser().isEmpty())
            QSKIP(qPrintable(LvTest::whyNoOtherUser()));
        QTemporaryDir volume(QStringLiteral("/dev/shm/lv-volume-XXXXXX"));
        QVERIFY(volume.isValid());
        const QString media = volume.path() + "/media/";
        const QString card = media + "Card";
        const QString photo = card + "/DCIM/p.jpg";
        QVERIFY(QDir().mkpath(card + "/DCIM") && LvTest::writeFile(photo, "on the card"));
        const QByteArray shared = QFile::encodeName(card + "/.Trash");
        const QByteArray elsewhere = QFile::encodeName(volume.path() + "/elsewhere");
        if (top == "sticky" || top == "plain")
            QVERIFY(::mkdir(shared.constData(), 0700) == 0 && ::chmod(shared.constData(), top == "sticky" ? 01777 : 0777) == 0);
        if (top == "link")
            QVERIFY(::mkdir(elsewhere.constData(), 0700) == 0 && ::chmod(elsewhere.constData(), 01777) == 0
                    && ::symlink(elsewhere.constData(), shared.constData()) == 0);
        if (top == "others") {
            const QString own = card + "/.Trash-" + QString::number(::geteuid());
            QVERIFY(QDir().mkpath(own) && LvTest::giveTo(own, LvTest::userId("daemon"), LvTest::groupId("daemon"), 0700));
        }
        FS::setVolumeFoldersForTesting({{media, true}});
        FS::setMountInfoForTesting(QFile::encodeName("1 0 254:0 / / rw - ext4 /dev/vda rw\n"
                                                     "2 1 0:27 / /dev/shm rw - tmpfs tmpfs rw\n"
                                                     "3 2 8:17 / " + card + " rw - " + fsType + " /dev/sdb1 rw\n"));
        const auto restore = qScopeGuard([] {
            FS::setVolumeFoldersForTesting({});
            FS::setMountInfoForTesting(QByteArray());
        });
        mAnswers = {int(QMessageBox::No)};
        const bool deleted = FS::deleteItem(PathInfo::fromPath(photo));
        if (trash.isEmpty()) {
            QVERIFY(!deleted);
            QCOMPARE(mPrompts.size(), 1);
            QCOMPARE(mPrompts.first().kind, FS::Prompt::Question);
            QCOMPARE(LvTest::readFile(photo), QByteArray("on the card"));
            return;
        }
        QVERIFY(deleted);
        QCOMPARE(mPrompts.size(), 0);
        QCOMPARE(LvTest::readFile(card + '/' + trash + "/files/p.jpg"), QByteArray("on the card"));
        const QList<QByteArray> lines = LvTest::readFile(card + '/' + trash + "/info/p.jpg.trashinfo").split('\n');
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.at(0), QByteArray("[Trash Info]"));
        QCOMPARE(lines.at(1), QByteArray("Path=DCIM/p.jpg"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(card + '/' + trash).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0700);
        // A shared trash that is none is left alone.
        if (top == "plain")
            QCOMPARE(QDir(QFile::decodeName(shared)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        if (top == "link")
            QCOMPARE(QDir(QFile::decodeName(elsewhere)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void renameInOneStep()
    {
        QVERIFY(LvTest::writeFile(mDir + "/new", "new"));
        QVERIFY(LvTest::writeFile(mDir + "/old", "old"));
        QVERIFY(FS::atomicRename(mDir + "/new", mDir + "/old"));
        QCOMPARE(LvTest::readFile(mDir + "/old"), QByteArray("new"));
        QVERIFY(!QFile::exists(mDir + "/new"));
        QVERIFY(!FS::atomicRename(mDir + "/old", mDir + "/missing/old"));
        QVERIFY(QFile::exists(mDir + "/old"));
    }

    void temporaryNamesAreCreatedBesideTheTarget()
    {
        qputenv("TMPDIR", "/nonexistent-tmp");
        const QString a = FS::makeTempFilename(mDir, QStringLiteral("lvtmp"));
        const QString b = FS::makeTempFilename(mDir, QStringLiteral("lvtmp"));
        qunsetenv("TMPDIR");
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QVERIFY(a != b);
        QCOMPARE(QFileInfo(a).absolutePath(), mDir);
        QVERIFY(QFileInfo(a).fileName().startsWith(QLatin1String("lvtmp")));
        QVERIFY(QFileInfo(a).isFile());
        QCOMPARE(QFileInfo(a).size(), 0);
        QVERIFY(FS::makeTempFilename(mDir + "/missing", QStringLiteral("x")).isNull());
    }

    void fileTimes()
    {
        qint64 created = 5, modified = 5;
        QVERIFY(!FS::getFileTime(mDir + "/missing", created, modified));
        QCOMPARE(created, 0);
        QCOMPARE(modified, 0);

        const QString file = mDir + "/t";
        QVERIFY(LvTest::writeFile(file, "x"));
        QVERIFY(FS::getFileTime(file, created, modified));
        QVERIFY(qAbs(modified - QDateTime::currentSecsSinceEpoch()) < 3600);
        const qint64 before = modified;
        QVERIFY(FS::setFileTime(file, 0, 0));
        QVERIFY(FS::getFileTime(file, created, modified));
        QCOMPARE(modified, before);
        QVERIFY(FS::setFileTime(file, 1234, 1500000000));
        QVERIFY(FS::getFileTime(file, created, modified));
        QCOMPARE(modified, 1500000000);
        QVERIFY(!FS::setFileTime(mDir + "/missing", 0, 1500000000));
    }

    // The folder a file is written in is reached one name at a time: through links
    // of the user's own (absolute or relative, chained, ".." the folder above the one
    // reached), never through another user's, wherever on the way it stands; a loop
    // of links ends, a file or nothing on the way refuses the path as the kernel does.
    void aFolderIsReachedOnlyThroughLinksOfTheUser_data()
    {
        QTest::addColumn<QString>("folder"); // below the test's folder
        QTest::addColumn<QString>("reached"); // the real folder, or empty
        QTest::addColumn<int>("error");
        QTest::newRow("a plain folder") << "real/inner" << "real/inner" << 0;
        QTest::newRow("the user's link on the way") << "own/inner" << "real/inner" << 0;
        QTest::newRow("the user's absolute link") << "absolute" << "real" << 0;
        QTest::newRow("a chain of the user's links") << "chain/inner" << "real/inner" << 0;
        QTest::newRow("'..' above the folder a link led to") << "deep/link/.." << "real" << 0;
        QTest::newRow("a link of another user's at the end") << "daemons" << "" << EACCES;
        QTest::newRow("a link of another user's on the way") << "daemons/inner" << "" << EACCES;
        QTest::newRow("the user's link to another's") << "toDaemons/inner" << "" << EACCES;
        QTest::newRow("a loop of links") << "loop/inner" << "" << ELOOP;
        QTest::newRow("a file on the way") << "file/inner" << "" << ENOTDIR;
        QTest::newRow("nothing there") << "missing/inner" << "" << ENOENT;
    }
    void aFolderIsReachedOnlyThroughLinksOfTheUser()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reached);
        QFETCH(int, error);
        if (!LvTest::whyNoOtherUser().isEmpty())
            QSKIP(qPrintable(LvTest::whyNoOtherUser()));
        QVERIFY(QDir().mkpath(mDir + "/real/inner") && QDir().mkpath(mDir + "/deep"));
        QVERIFY(LvTest::writeFile(mDir + "/file", "x"));
        const QList<QPair<QString, QString>> links = {
            {"own", "real"},          {"absolute", mDir + "/real"}, {"chain", "own"},   {"deep/link", "../real/inner"},
            {"daemons", "real"},      {"toDaemons", "daemons"},     {"loop", "loop2"}, {"loop2", "loop"},
        };
        for (const auto &link : links)
            QVERIFY(::symlink(QFile::encodeName(link.second).constData(), QFile::encodeName(mDir + '/' + link.first).constData()) == 0);
        QVERIFY(::lchown(QFile::encodeName(mDir + "/daemons").constData(), uid_t(LvTest::userId("daemon")), gid_t(-1)) == 0);
        // Relative to the working folder as well.
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(mDir));
        const FS::_Descriptor fd(FS::_openFolderOf(QFile::encodeName(folder + "/photo.jpg")));
        const int why = errno;
        const FS::_Descriptor absolute(FS::_openFolderOf(QFile::encodeName(mDir + '/' + folder + "/photo.jpg")));
        const int whyAbsolute = errno;
        QDir::setCurrent(working);
        for (const FS::_Descriptor *opened : {&fd, &absolute}) {
            if (reached.isEmpty()) {
                QVERIFY(!opened->isOpen());
                QCOMPARE(opened == &fd ? why : whyAbsolute, error);
                continue;
            }
            struct stat got;
            struct stat want;
            QVERIFY2(opened->isOpen(), qPrintable(QString::fromLocal8Bit(::strerror(why))));
            QVERIFY(::fstat(opened->get(), &got) == 0);
            QVERIFY(::stat(QFile::encodeName(mDir + '/' + reached).constData(), &want) == 0);
            QCOMPARE(got.st_ino, want.st_ino);
        }
    }

    // A time set through a link of the user's own goes to the file it shows, as the
    // save through it went there; a link of another user's takes the time itself and
    // never passes it on to a file of the user's.
    void aTimeSetByNameThroughALink_data()
    {
        QTest::addColumn<bool>("othersLink");
        QTest::newRow("the user's own link") << false;
        QTest::newRow("another user's link") << true;
    }
    void aTimeSetByNameThroughALink()
    {
        QFETCH(bool, othersLink);
        const QString file = mDir + "/pointed.jpg";
        const QString link = mDir + "/pointing.jpg";
        QVERIFY(LvTest::writeFile(file, "x"));
        QVERIFY(FS::setFileTime(file, 0, 1400000000));
        QVERIFY(QFile::link(file, link));
        const QByteArray linkName = QFile::encodeName(link);
        if (othersLink) {
            if (!LvTest::whyNoOtherUser().isEmpty())
                QSKIP(qPrintable(LvTest::whyNoOtherUser()));
            QVERIFY(::lchown(linkName.constData(), uid_t(LvTest::userId("daemon")), gid_t(-1)) == 0);
        }
        struct stat st;
        QVERIFY(::lstat(linkName.constData(), &st) == 0);
        const qint64 linkBefore = qint64(st.st_mtime);
        QVERIFY(FS::setFileTime(link, 0, 1500000000));
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        QCOMPARE(qint64(st.st_mtime), othersLink ? qint64(1400000000) : qint64(1500000000));
        QVERIFY(::lstat(linkName.constData(), &st) == 0);
        QCOMPARE(qint64(st.st_mtime), othersLink ? qint64(1500000000) : linkBefore);
    }

    // A save that keeps the file's time gives its new content the time of the file
    // it replaces, to the nanosecond, through a link of the user's to it as well,
    // where it is renamed over and where it is written in place (a file of two
    // names); a replacement that does not take place, or a save that does not ask,
    // leaves the time to the write.
    void aKeptTimeIsTheReplacedFilesTime_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("twoNames");
        QTest::addColumn<bool>("fails");
        QTest::newRow("renamed over") << true << false << false << false;
        QTest::newRow("through a link") << true << true << false << false;
        QTest::newRow("written in place") << true << false << true << false;
        QTest::newRow("not asked") << false << false << false << false;
        QTest::newRow("failed") << true << false << false << true;
    }
    void aKeptTimeIsTheReplacedFilesTime()
    {
        QFETCH(bool, keep);
        QFETCH(bool, throughLink);
        QFETCH(bool, twoNames);
        QFETCH(bool, fails);
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString file = dir + "/photo.jpg";
        QVERIFY(LvTest::writeFile(file, "old"));
        // A time with nanoseconds, long past.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1300000000, 123456789}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0);
        if (twoNames)
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir + "/other.jpg").constData()) == 0);
        const QString path = throughLink ? dir + "/link.jpg" : file;
        if (throughLink)
            QVERIFY(QFile::link(file, path));
        if (fails)
            FS::setSyncHandlerForTesting([](const QByteArray &) { return false; });
        const bool saved = FS::keepingFileTime(path, keep, [&] { return FS::replaceFile(path, "new content"); });
        FS::setSyncHandlerForTesting({});
        QCOMPARE(saved, !fails);
        QCOMPARE(LvTest::readFile(file), fails ? QByteArray("old") : QByteArray("new content"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        const bool kept = st.st_mtim.tv_sec == 1300000000 && st.st_mtim.tv_nsec == 123456789;
        QCOMPARE(kept, keep || fails);
        if (throughLink)
            QVERIFY(QFileInfo(path).isSymLink());
    }
};

LV_TEST_CLASS(TstFsFileOps)
#include "tst_fsfileops.moc"

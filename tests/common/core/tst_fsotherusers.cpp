// Saves and copies over files that a rename would take from their owners: another
// user's photo, one of a group the user cannot give a new file, one with several
// names. The files are made as the superuser and written as nobody, the way another
// user of the machine would work on them; every way of replacing a file goes the
// same way.
#include "LvTest.h"

#include "FS.h"
#include "OtherUser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace fsotherusers {

// How a save is expected to end; Left: not replaced, and not refused either (a
// rename that leaves the file for a copy written into it).
enum class Way { Refused, InPlace, Renamed, Left };

struct Case
{
    const char *name;
    bool sticky;       // its folder has the sticky bit (else it is open to all)
    const char *owner; // user
    const char *group;
    mode_t mode;
    bool twoNames;     // a second hard link beside it
    bool linkOfDaemon; // the name is daemon's symbolic link to the photo
    Way way;
    FS::WriteFailure::Reason reason; // of a refusal
    // What a replacement of the name itself (the batch overwrite's, a copy's) does.
    Way wayByName;
    FS::WriteFailure::Reason reasonByName;
};

const Case kCases[] = {
    {"daemon's photo in a folder open to all", false, "daemon", "nogroup", 0644, false, false, Way::Refused,
     FS::WriteFailure::NotWritable, Way::Refused, FS::WriteFailure::NotWritable},
    {"daemon's photo in a sticky folder", true, "daemon", "nogroup", 0644, false, false, Way::Refused,
     FS::WriteFailure::NotWritable, Way::Refused, FS::WriteFailure::NotWritable},
    {"daemon's photo open to all writers in a sticky folder", true, "daemon", "nogroup", 0666, false, false,
     Way::InPlace, FS::WriteFailure::None, Way::InPlace, FS::WriteFailure::None},
    {"daemon's photo its group may write", false, "daemon", "nogroup", 0664, false, false, Way::InPlace,
     FS::WriteFailure::None, Way::InPlace, FS::WriteFailure::None},
    {"the user's photo of daemon's group", false, "nobody", "daemon", 0644, false, false, Way::InPlace,
     FS::WriteFailure::None, Way::InPlace, FS::WriteFailure::None},
    {"the user's photo of two names", false, "nobody", "nogroup", 0640, true, false, Way::InPlace,
     FS::WriteFailure::None, Way::InPlace, FS::WriteFailure::None},
    {"the user's read-only photo", false, "nobody", "nogroup", 0444, false, false, Way::Refused,
     FS::WriteFailure::NotWritable, Way::Refused, FS::WriteFailure::NotWritable},
    {"the user's own photo", false, "nobody", "nogroup", 0640, false, false, Way::Renamed, FS::WriteFailure::None,
     Way::Renamed, FS::WriteFailure::None},
    // The link gives way where its name is replaced, which only daemon may do here.
    {"daemon's link in a sticky folder", true, "daemon", "nogroup", 0666, false, true, Way::InPlace,
     FS::WriteFailure::None, Way::Refused, FS::WriteFailure::OwnersOnly},
};

const char *const kOperations[] = {"replace", "tail", "writer", "name", "staged", "copy", "stagedcopy", "rename"};

// The operations that replace the name itself rather than the file it shows.
bool replacesTheName(const QString &operation)
{
    return operation == "name" || operation == "copy" || operation == "stagedcopy" || operation == "rename";
}

QByteArray oldContent(const QString &id)
{
    return "old content of " + id.toUtf8();
}
QByteArray newContent(const QString &id)
{
    return "new content of " + id.toUtf8();
}

struct Facts
{
    bool ok = false;
    struct stat st;
};

Facts statOf(const QString &path)
{
    Facts facts;
    facts.ok = ::lstat(QFile::encodeName(path).constData(), &facts.st) == 0;
    return facts;
}

// One photo of a case, saved by one operation.
struct Fixture
{
    const Case *c;
    QString operation;
    QString id;
    QString path;   // the name saved over
    QString target; // the file it shows
    Facts before;
};

} // namespace fsotherusers

using namespace fsotherusers;

class TstFsOtherUsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The texts the user is told.
        QVERIFY(LvTest::loadTexts());
    }

    // Every kind of replacement as nobody, saves and copies: a file it may not write
    // stays as it was and the user is told why; one whose owner, group or second name
    // a rename would not keep is written in place, keeping them, its inode and its
    // mode (a plain rename leaves it); the user's own file is renamed over as before.
    void savesAndCopiesOverFilesOfOthers()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const QString open = root + "/open";
        const QString sticky = root + "/sticky";

        // One photo per case and operation; the child gets their paths and ids.
        QList<Fixture> fixtures;
        QString list;
        int n = 0;
        for (const Case &c : kCases) {
            for (const char *operation : kOperations) {
                Fixture f{&c, QString::fromLatin1(operation), QString::number(++n), QString(), QString(), Facts()};
                const QString folder = c.sticky ? sticky : open;
                f.path = folder + "/photo" + f.id + ".jpg";
                f.target = c.linkOfDaemon ? folder + "/target" + f.id + ".jpg" : f.path;
                QVERIFY(LvTest::writeFile(f.target, oldContent(f.id)));
                QVERIFY(LvTest::giveTo(f.target, LvTest::userId(c.owner), LvTest::groupId(c.group), c.mode));
                if (c.twoNames)
                    QVERIFY(::link(QFile::encodeName(f.target).constData(),
                                   QFile::encodeName(folder + "/other" + f.id + ".jpg").constData())
                            == 0);
                if (c.linkOfDaemon) {
                    QVERIFY(QFile::link(f.target, f.path));
                    QVERIFY(::lchown(QFile::encodeName(f.path).constData(), uid_t(daemon), gid_t(-1)) == 0);
                }
                f.before = statOf(f.target);
                QVERIFY(f.before.ok);
                list += f.id + ' ' + f.operation + ' ' + f.path + '\n';
                fixtures << f;
            }
        }
        QVERIFY(LvTest::writeFile(root + "/list", list.toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(root + "/list").constData(), 0644) == 0);

        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_OTHER_USER_LIST", root + "/list");
        QVERIFY2(LvTest::runAsUser("nobody", "fsotherusers", "saveAsAnotherUser", env, &output, 240000),
                 output.constData());

        // Each line of the child: the id, whether the save succeeded, the reason and
        // the text it gave.
        QHash<QString, QStringList> answers;
        for (const QByteArray &line : output.split('\n')) {
            if (!line.startsWith("saved "))
                continue;
            const QString fields = QString::fromUtf8(line.mid(6));
            answers.insert(fields.section(' ', 0, 0),
                           {fields.section(' ', 1, 1), fields.section(' ', 2, 2), fields.section(' ', 3)});
        }
        for (const Fixture &f : qAsConst(fixtures)) {
            const QString what = QStringLiteral("%1, %2").arg(QLatin1String(f.c->name), f.operation);
            const char *why = qPrintable(what);
            QVERIFY2(answers.contains(f.id), qPrintable(what + "\n" + output));
            const QStringList answer = answers.value(f.id);
            const bool byName = replacesTheName(f.operation);
            Way way = byName ? f.c->wayByName : f.c->way;
            if (f.operation == "rename" && way == Way::InPlace)
                way = Way::Left;
            const FS::WriteFailure::Reason reason = byName ? f.c->reasonByName : f.c->reason;
            const bool replaced = way == Way::InPlace || way == Way::Renamed;
            QVERIFY2(answer.at(0) == (replaced ? "1" : "0"), why);
            QVERIFY2(answer.at(1).toInt() == int(reason), qPrintable(what + ": " + answer.join(' ')));
            const Facts after = statOf(f.target);
            QVERIFY2(after.ok, why);
            QCOMPARE(LvTest::readFile(f.target), replaced ? newContent(f.id) : oldContent(f.id));
            if (way == Way::Renamed) {
                QVERIFY2(after.st.st_ino != f.before.st.st_ino, why);
                QVERIFY2(long(after.st.st_uid) == nobody, why);
            } else {
                // Refused or written in place: the same file, as it was but its content.
                QVERIFY2(after.st.st_ino == f.before.st.st_ino, why);
                QVERIFY2(after.st.st_uid == f.before.st.st_uid, why);
                QVERIFY2(after.st.st_gid == f.before.st.st_gid, why);
                QVERIFY2(after.st.st_nlink == f.before.st.st_nlink, why);
                QVERIFY2((after.st.st_mode & 07777) == (f.before.st.st_mode & 07777), why);
            }
            if (f.c->twoNames)
                QCOMPARE(LvTest::readFile(QFileInfo(f.target).absolutePath() + "/other" + f.id + ".jpg"),
                         replaced ? newContent(f.id) : oldContent(f.id));
            if (f.c->linkOfDaemon)
                QVERIFY2(QFileInfo(f.path).isSymLink(), why);
            if (way == Way::Refused) {
                // The user is told which file and why, with its owner where that is why.
                const QString text = answer.at(2);
                QVERIFY2(text.contains(QFileInfo(f.path).fileName()), qPrintable(what + ": " + text));
                const QString reasonText = reason == FS::WriteFailure::NotWritable && QLatin1String(f.c->owner) == "nobody"
                                               ? QObject::tr("error/readonlyfile")
                                               : reason == FS::WriteFailure::NotWritable
                                                     ? QObject::tr("error/notyours").arg("daemon")
                                                     : QObject::tr("error/ownersonly").arg("daemon");
                QVERIFY2(text.contains(reasonText), qPrintable(what + ": " + text));
                // A copy says the file was not replaced.
                if (f.operation != "name" && byName)
                    QCOMPARE(text, QObject::tr("error/notreplaced").arg(QFileInfo(f.path).fileName(), reasonText));
            }
        }
        // Nothing written beside the photos stays, in place or refused.
        QCOMPARE(LvTest::strangersIn({open, sticky}, QRegularExpression("^(photo|other|target)\\d+\\.jpg$")),
                 QStringList());
    }
    // Runs only as the child of savesAndCopiesOverFilesOfOthers, as nobody: saves or
    // copies over each file of the list by its operation and prints how that ended.
    void saveAsAnotherUser()
    {
        const QString list = qEnvironmentVariable("LV_OTHER_USER_LIST");
        if (list.isEmpty())
            return;
        // The copies' sources, the user's own.
        QTemporaryDir sources(QStringLiteral("/tmp/lv-sources-XXXXXX"));
        QVERIFY(sources.isValid());
        for (const QByteArray &line : LvTest::readFile(list).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3)
                continue;
            const QString id = QString::fromUtf8(fields.at(0));
            const QByteArray operation = fields.at(1);
            const QString path = QString::fromUtf8(fields.at(2));
            const QByteArray bytes = newContent(id);
            bool saved = false;
            if (operation == "replace") {
                saved = FS::replaceFile(path, bytes);
            } else if (operation == "tail") {
                QFile old(path);
                saved = old.open(QIODevice::ReadOnly) && FS::replaceFile(path, "new", old.handle(), 3);
            } else if (operation == "writer") {
                saved = FS::replaceFile(path, [&](int fd) { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); });
            } else if (operation == "name") {
                saved = FS::replaceName(path, bytes);
            } else if (operation == "staged") {
                FS::StagedReplace staged;
                saved = staged.stage(path, bytes) && staged.finish() && staged.commit();
            }
            const bool copied = operation == "copy" || operation == "stagedcopy" || operation == "rename";
            if (copied) {
                const QString source = sources.path() + "/source" + id + ".jpg";
                QVERIFY(LvTest::writeFile(source, bytes));
                FS::CopyOptions options;
                options.replace = true;
                if (operation == "copy") {
                    saved = FS::copyFile(source, path, options) == FS::CopyResult::Done;
                } else if (operation == "stagedcopy") {
                    FS::StagedCopy staged;
                    saved = staged.stage(source, QFileInfo(path).absolutePath(), options) == FS::CopyResult::Done
                            && staged.finish(true) == FS::CopyResult::Done
                            && staged.commit(path, true) == FS::CopyResult::Done;
                } else {
                    saved = FS::atomicRename(source, path);
                }
            }
            const FS::WriteFailure failure = FS::lastWriteFailure();
            const QString text = copied ? FS::replaceFailureText(failure) : FS::writeFailureText(failure);
            std::printf("saved %s %d %d %s\n", qPrintable(id), int(saved), int(failure.reason),
                        saved ? "" : qPrintable(text));
        }
        std::fflush(stdout);
    }

    // A write in place that fails, a save's or a copy's, puts the old content back
    // from its copy and leaves nothing beside; where even that fails, the copy of the
    // old content stays, the one whole copy. A file of two names is written in place
    // by anyone.
    void aFailedWriteInPlacePutsTheOldContentBack_data()
    {
        QTest::addColumn<int>("failedSyncs"); // of the file itself
        QTest::addColumn<bool>("copyStays");
        QTest::addColumn<bool>("byCopy"); // a copy over the file, else a save
        QTest::newRow("the write fails") << 1 << false << false;
        QTest::newRow("so does the putting back") << 2 << true << false;
        QTest::newRow("the copy's write fails") << 1 << false << true;
    }
    void aFailedWriteInPlacePutsTheOldContentBack()
    {
        QFETCH(int, failedSyncs);
        QFETCH(bool, copyStays);
        QFETCH(bool, byCopy);
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString path = dir + "/photo.jpg";
        QByteArray old(3 << 20, Qt::Uninitialized);
        for (int i = 0; i < old.size(); ++i)
            old[i] = char(i * 31 + i / 1000);
        QVERIFY(LvTest::writeFile(path, old));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir + "/other.jpg").constData()) == 0);
        const Facts before = statOf(path);
        int syncs = 0;
        const QByteArray target = QFile::encodeName(path);
        QTemporaryDir sources;
        const QString source = sources.path() + "/photo.jpg";
        QVERIFY(LvTest::writeFile(source, QByteArray(1 << 20, 'n')));
        FS::CopyOptions options;
        options.replace = true;
        FS::setSyncHandlerForTesting([&](const QByteArray &name) { return name != target || ++syncs > failedSyncs; });
        const bool saved = byCopy ? FS::copyFile(source, path, options) == FS::CopyResult::Done
                                  : FS::replaceFile(path, QByteArray(1 << 20, 'n'));
        FS::setSyncHandlerForTesting({});
        QVERIFY(!saved);
        QCOMPARE(syncs, 2); // the new content's, then the old one's put back
        QCOMPARE(FS::lastWriteFailure().path, path);
        QVERIFY(FS::lastWriteFailure().reason != FS::WriteFailure::None);
        const Facts after = statOf(path);
        QCOMPARE(after.st.st_ino, before.st.st_ino);
        QCOMPARE(after.st.st_nlink, before.st.st_nlink);
        const QStringList beside = LvTest::filesBeside(path);
        if (copyStays) {
            QCOMPARE(beside.size(), 2);
            QString copy;
            for (const QString &name : beside)
                if (name != "other.jpg")
                    copy = name;
            QVERIFY2(copy.startsWith("photo.jpg.lvold-"), qPrintable(copy));
            QVERIFY(LvTest::readFile(dir + "/" + copy) == old);
            // The next save of the file leaves it: it may be all that is left.
            QVERIFY(FS::replaceFile(path, "later"));
            QVERIFY(LvTest::filesBeside(path, 3600).contains(copy));
            QVERIFY(FS::replaceFile(path, "later still"));
            QVERIFY(LvTest::filesBeside(path).contains(copy));
        } else {
            QVERIFY(LvTest::readFile(path) == old);
            QVERIFY(LvTest::readFile(dir + "/other.jpg") == old);
            QCOMPARE(beside, QStringList{"other.jpg"});
        }
    }
};

LV_TEST_CLASS(TstFsOtherUsers)
#include "tst_fsotherusers.moc"

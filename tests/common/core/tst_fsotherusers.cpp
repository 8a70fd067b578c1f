// Saves and copies over files that a rename would take from their owners: another
// user's photo, one of a group the user cannot give a new file, one with several
// names. The files are made as the superuser and written as nobody, the way another
// user of the machine would work on them; every way of replacing a file goes the
// same way.
#include "LvTest.h"

#include "FS.h"
#include "FSPathInfo.h"
#include "FSSaveJournal.h"
#include "IMGExif.h"
#include "IMGImage.h"
#include "IMGTransform.h"
#include "OtherUser.h"

#include <QBuffer>
#include <QImage>
#include <QMessageBox>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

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
    // Another user's link is never written through: it gives way as a name, which
    // only daemon may do here.
    {"daemon's link in a sticky folder", true, "daemon", "nogroup", 0666, false, true, Way::Refused,
     FS::WriteFailure::OwnersOnly, Way::Refused, FS::WriteFailure::OwnersOnly},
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


// What another user of a folder open to all puts in place of a name, at the step of
// a write where the writer has decided on it: the file made beside the photo (the
// new content, or the copy of the old) replaced by a link to the user's private
// file, by a second name of a file of the user's or by another file of the user's
// of the same size renamed there, or the photo itself moved aside and its name given
// to a link to a file of the user's elsewhere, to another file of its own, or to a
// second name of a file of the user's; or, of a folder deleted for good, the folder
// moved aside and its name given to a link to a private folder of the user's, or a
// file in it given way to such a link.
enum class Swap {
    StagedToPrivateLink,
    CopyToPrivateLink,
    CopyToHardLink,
    CopyToUsersFile,
    TargetToLink,
    TargetToOther,
    TargetToHardLink,
    FolderToLink,
    InnerToLink,
};

struct SwapCase
{
    const char *name;
    // "inplace", "staged" (StagedReplace) and "copy" over daemon's photo, "rename"
    // over the user's own, "failing" (a write in place whose write fails, so that
    // the old content is put back), "sweep" (the put-back at the next start of a
    // write in place that was killed halfway), "turn" (a lossless turn of daemon's
    // photo where it is), "strip" (its metadata erased where it is, its time kept)
    // and "delete" (a folder of the user's deleted for good, on a volume without a
    // Trash)
    const char *operation;
    const char *step;
    Swap swap;
    bool saved; // the save goes on: a link in the name it renames over gives way
};

const SwapCase kSwapCases[] = {
    {"write in place, the new content swapped for a link to a private file", "inplace", "staged",
     Swap::StagedToPrivateLink, false},
    {"write in place, the photo swapped for a link to a file elsewhere", "inplace", "staged", Swap::TargetToLink, false},
    {"write in place, the photo swapped for another file", "inplace", "staged", Swap::TargetToOther, false},
    {"write in place, the photo swapped for a second name of the user's file", "inplace", "staged",
     Swap::TargetToHardLink, false},
    {"staged write in place, the new content swapped for a link to a private file", "staged", "staged",
     Swap::StagedToPrivateLink, false},
    {"staged write in place, the photo swapped for a link to a file elsewhere", "staged", "staged",
     Swap::TargetToLink, false},
    {"rename over the user's photo, the new content swapped for a link to a private file", "rename", "staged",
     Swap::StagedToPrivateLink, false},
    {"rename over the user's photo, the photo swapped for a link to a file elsewhere", "rename", "staged",
     Swap::TargetToLink, true},
    {"rename over the user's photo, the photo swapped for another file", "rename", "staged", Swap::TargetToOther,
     true},
    {"copy over the photo, the copy swapped for a link to a private file", "copy", "staged",
     Swap::StagedToPrivateLink, false},
    {"copy over the photo, the photo swapped for a link to a file elsewhere", "copy", "staged", Swap::TargetToLink,
     false},
    {"copy over the photo, the photo swapped for a second name of the user's file", "copy", "staged",
     Swap::TargetToHardLink, false},
    {"failed write in place, its old content swapped for a link to a private file", "failing", "kept",
     Swap::CopyToPrivateLink, false},
    {"put back at start, the old content swapped for a link to a private file", "sweep", "sweeping",
     Swap::CopyToPrivateLink, false},
    {"put back at start, the old content swapped for a second name of the user's file", "sweep", "sweeping",
     Swap::CopyToHardLink, false},
    {"put back at start, the photo swapped for a link to a file elsewhere", "sweep", "sweeping", Swap::TargetToLink,
     false},
    {"put back at start, the photo swapped for another file", "sweep", "sweeping", Swap::TargetToOther, false},
    {"put back at start, another file of the user's of its size renamed onto the old content", "sweep", "sweeping",
     Swap::CopyToUsersFile, false},
    {"turn, the photo swapped once read for a link to a file elsewhere", "turn", "read", Swap::TargetToLink, false},
    {"turn, the photo swapped once read for a second name of the user's file", "turn", "read",
     Swap::TargetToHardLink, false},
    {"turn, the photo swapped once read for another file", "turn", "read", Swap::TargetToOther, false},
    {"turn, the turned photo swapped for a link to a private file", "turn", "staged", Swap::StagedToPrivateLink,
     false},
    {"metadata erased, the photo swapped once read for a link to a file elsewhere", "strip", "read",
     Swap::TargetToLink, false},
    {"metadata erased, the photo swapped once read for a second name of the user's file", "strip", "read",
     Swap::TargetToHardLink, false},
    {"folder deleted for good, swapped for a link to a private folder", "delete", "removing", Swap::FolderToLink,
     false},
    {"folder deleted for good, a file in it swapped for a link to a private folder", "delete", "removing",
     Swap::InnerToLink, true},
};

// Every content of the swap tests is as long as the others, so that a put-back that
// checks sizes alone would take any of them.
QByteArray padded(const QByteArray &text)
{
    return text.leftJustified(40, '.');
}
QByteArray swapOld(const QString &id)
{
    return padded("old content of photo " + id.toUtf8());
}
QByteArray swapNew(const QString &id)
{
    return padded("new content of photo " + id.toUtf8());
}
const QByteArray kSecret = padded("SECRET of nobody");
const QByteArray kElsewhere = padded("nobody's notes elsewhere");
const QByteArray kShared = padded("nobody's notes anyone may change");
const QByteArray kDaemons = padded("another file of daemon's");
const QByteArray kOwn = padded("another file of nobody's");

// A photo a turn can read: whole blocks of colour, told apart by id.
QByteArray turnablePhoto(const QString &id)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(40 * id.toInt() % 256, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A photo whose metadata an erase rewrites: the same as a PNG file, which the
// erase reads whole.
QByteArray strippablePhoto(const QString &id)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(90, 40 * id.toInt() % 256, 200));
    image.setText(QStringLiteral("Comment"), QStringLiteral("photo ") + id);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the case's photo holds before the write.
QByteArray oldOf(const SwapCase &c, const QString &id)
{
    const QLatin1String operation(c.operation);
    return operation == "turn" ? turnablePhoto(id) : operation == "strip" ? strippablePhoto(id) : swapOld(id);
}

// The one regular file of nobody's in folder whose name has the mark after the name
// of case id's photo or of its source (a copy names what it makes after its
// source), or empty.
QString madeBeside(const QString &folder, const char *mark, const QString &id)
{
    const QRegularExpression made(QStringLiteral("^(photo|source)%1\\.jpg").arg(id) + QRegularExpression::escape(mark));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st;
        if (made.match(name).hasMatch()
            && ::lstat(QFile::encodeName(folder + '/' + name).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && long(st.st_uid) == LvTest::userId("nobody"))
            return folder + '/' + name;
    }
    return QString();
}


// What another user of a folder open to all has done before the user's call: the
// photo's folder (one of daemon's) renamed away and a link to a private folder of
// the user's put in its place, where a private photo of the user's has the photo's
// name; or the photo moved aside and a link to a private photo of the user's put at
// its name.
enum class Before { FolderToLink, NameToLink };

struct BeforeCase
{
    const char *name;
    // "replace" (by bytes), "writer" (by descriptor), "copy" (a copy over it,
    // Replace chosen), "name" (a batch output over it), "turn" (a lossless turn
    // where it is), "save" (the editor's save of the photo it read), "remove" (the
    // removal of the file it checked, as a move removes its source)
    const char *operation;
    bool sticky; // in the sticky folder, else the one open to all
    Before swap;
    bool saved; // a link at the name gives way to the user's new file
    FS::WriteFailure::Reason reason;
};

const BeforeCase kBeforeCases[] = {
    {"replace by bytes, the folder a link", "replace", false, Before::FolderToLink, false, FS::WriteFailure::OthersLink},
    {"replace by bytes in a sticky folder, the folder a link", "replace", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"replace by descriptor, the folder a link", "writer", false, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"replace by descriptor in a sticky folder, the folder a link", "writer", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"copy over, the folder a link", "copy", false, Before::FolderToLink, false, FS::WriteFailure::OthersLink},
    {"copy over in a sticky folder, the folder a link", "copy", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"batch output over, the folder a link", "name", false, Before::FolderToLink, false, FS::WriteFailure::OthersLink},
    {"batch output over in a sticky folder, the folder a link", "name", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"turn, the folder a link", "turn", false, Before::FolderToLink, false, FS::WriteFailure::OthersLink},
    {"turn in a sticky folder, the folder a link", "turn", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},
    {"editor's save, the folder a link", "save", false, Before::FolderToLink, false, FS::WriteFailure::OthersLink},
    {"editor's save in a sticky folder, the folder a link", "save", true, Before::FolderToLink, false,
     FS::WriteFailure::OthersLink},    {"replace by bytes, a link at the name", "replace", false, Before::NameToLink, true, FS::WriteFailure::None},
    {"replace by bytes in a sticky folder, a link at the name", "replace", true, Before::NameToLink, false,
     FS::WriteFailure::OwnersOnly},
    {"replace by descriptor, a link at the name", "writer", false, Before::NameToLink, true, FS::WriteFailure::None},
    {"replace by descriptor in a sticky folder, a link at the name", "writer", true, Before::NameToLink, false,
     FS::WriteFailure::OwnersOnly},
    {"turn, a link at the name", "turn", false, Before::NameToLink, false, FS::WriteFailure::Changed},
    {"turn in a sticky folder, a link at the name", "turn", true, Before::NameToLink, false,
     FS::WriteFailure::Changed},
    {"editor's save, a link at the name", "save", false, Before::NameToLink, false, FS::WriteFailure::Changed},
    {"editor's save in a sticky folder, a link at the name", "save", true, Before::NameToLink, false,
     FS::WriteFailure::Changed},
    {"removal of the file checked, the folder a link", "remove", false, Before::FolderToLink, false,
     FS::WriteFailure::None},
    {"removal of the file checked in a sticky folder, the folder a link", "remove", true, Before::FolderToLink, false,
     FS::WriteFailure::None},
    {"removal of the file checked, a link at the name", "remove", false, Before::NameToLink, false,
     FS::WriteFailure::None},
    {"removal of the file checked in a sticky folder, a link at the name", "remove", true, Before::NameToLink, false,
     FS::WriteFailure::None},
};

// What another user puts in the place of an item the user chose to delete, or of
// its folder, as the owner of that folder: at the item's name a link to a private
// file of the user's, or a file of their own (the item moved aside); or at its
// folder's name a link to a private folder of the user's that holds a file of the
// item's name (the folder moved aside).
enum class DeleteSwap { NameToLink, NameToOther, FolderToLink };

struct DeleteSwapCase
{
    const char *name;
    bool sticky;  // the item's folder has the sticky bit (else it is open to all)
    bool forGood; // on a volume without a Trash, deleted for good once the user agrees
    // "chosen": once the user chose it, before the call; "trashing": its folder open
    // and its description written, before the move into the Trash
    const char *step;
    DeleteSwap swap;
    bool deleted; // the item chosen goes all the same, from where its folder went
};

const DeleteSwapCase kDeleteSwapCases[] = {
    {"to the Trash, the name given to a link, open folder", false, false, "chosen", DeleteSwap::NameToLink, false},
    {"to the Trash, the name given to another file, open folder", false, false, "chosen", DeleteSwap::NameToOther,
     false},
    {"to the Trash, the open folder swapped for a link", false, false, "chosen", DeleteSwap::FolderToLink, false},
    {"to the Trash, the name given to a link, sticky folder", true, false, "chosen", DeleteSwap::NameToLink, false},
    {"to the Trash, the name given to another file, sticky folder", true, false, "chosen", DeleteSwap::NameToOther,
     false},
    {"to the Trash, the sticky folder swapped for a link", true, false, "chosen", DeleteSwap::FolderToLink, false},
    {"for good, the name given to a link, open folder", false, true, "chosen", DeleteSwap::NameToLink, false},
    {"for good, the name given to another file, open folder", false, true, "chosen", DeleteSwap::NameToOther, false},
    {"for good, the open folder swapped for a link", false, true, "chosen", DeleteSwap::FolderToLink, false},
    {"for good, the name given to a link, sticky folder", true, true, "chosen", DeleteSwap::NameToLink, false},
    {"for good, the name given to another file, sticky folder", true, true, "chosen", DeleteSwap::NameToOther, false},
    {"for good, the sticky folder swapped for a link", true, true, "chosen", DeleteSwap::FolderToLink, false},
    {"into the Trash, the name given to a link meanwhile, open folder", false, false, "trashing",
     DeleteSwap::NameToLink, false},
    {"into the Trash, the name given to another file meanwhile, open folder", false, false, "trashing",
     DeleteSwap::NameToOther, false},
    {"into the Trash, the open folder swapped for a link meanwhile", false, false, "trashing",
     DeleteSwap::FolderToLink, true},
    {"into the Trash, the name given to a link meanwhile, sticky folder", true, false, "trashing",
     DeleteSwap::NameToLink, false},
    {"into the Trash, the name given to another file meanwhile, sticky folder", true, false, "trashing",
     DeleteSwap::NameToOther, false},
    {"into the Trash, the sticky folder swapped for a link meanwhile", true, false, "trashing",
     DeleteSwap::FolderToLink, true},
};

QByteArray photoOf(const QString &id)
{
    return padded("photo " + id.toUtf8() + " of nobody's");
}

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
            FS::WriteFailure::Reason reason = byName ? f.c->reasonByName : f.c->reason;
            // A staged replacement is made from the file, which another's link does not show.
            if (f.c->linkOfDaemon && f.operation == "staged")
                reason = FS::WriteFailure::Changed;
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
                                               : reason == FS::WriteFailure::Changed
                                                     ? QObject::tr("error/changedmeanwhile")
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

    // Another user of a folder open to all, at each step of a write where the
    // writer has decided on a name, puts something else in its place (table above),
    // with daemon's rights, as daemon's own program would. Nothing of the user's is
    // read into daemon's files nor written through a name daemon gave, the photo
    // stays whole (where daemon moved it), the save fails with the reason the user
    // is told, and nothing of the user's is left beside the photo. A link put where
    // a new file takes the name gives way.
    void anotherUserSwapsNamesBetweenTheSteps()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const QString open = root + "/open";
        // The user's own folder, which others may pass through to the files they may
        // link to: a private file, notes elsewhere, and a file anyone may change.
        const QString mine = root + "/mine";
        QVERIFY(QDir().mkpath(mine));
        QVERIFY(LvTest::giveTo(mine, nobody, nogroup, 0711));
        const QString secret = mine + "/private.txt";
        const QString elsewhere = mine + "/notes.txt";
        const QString shared = mine + "/shared.txt";
        for (const auto &file : {qMakePair(secret, kSecret), qMakePair(elsewhere, kElsewhere), qMakePair(shared, kShared)}) {
            QVERIFY(LvTest::writeFile(file.first, file.second));
            QVERIFY(LvTest::giveTo(file.first, nobody, nogroup, file.first == shared ? 0666 : 0600));
        }
        // A private folder of the user's, which a folder deleted for good may be
        // swapped for a link to.
        const QString keep = mine + "/keep";
        const QString treasure = keep + "/treasure.jpg";
        QVERIFY(QDir().mkpath(keep) && LvTest::giveTo(keep, nobody, nogroup, 0700));
        QVERIFY(LvTest::writeFile(treasure, kSecret) && LvTest::giveTo(treasure, nobody, nogroup, 0600));
        // Deleting for good happens where a volume has no Trash, such as the system's
        // shared memory; the folders deleted lie there.
        std::unique_ptr<QTemporaryDir> shmHolder;
        struct stat shm;
        struct stat tmp;
        const bool noTrash = ::stat("/dev/shm", &shm) == 0 && ::stat("/tmp", &tmp) == 0 && shm.st_dev != tmp.st_dev;
        const QString shmRoot = noTrash ? LvTest::sharedFolders(shmHolder, QStringLiteral("/dev/shm")) : QString();
        const QString noTrashOpen = shmRoot + "/open";
        auto deletes = [](const SwapCase &c) { return QLatin1String(c.operation) == "delete"; };
        QStringList leftOut;
        QString list;
        QHash<QString, int> caseOfPhoto;
        int n = 0;
        for (const SwapCase &c : kSwapCases) {
            const QString id = QString::number(++n);
            if (deletes(c)) {
                if (shmRoot.isEmpty()) {
                    leftOut << QLatin1String(c.name);
                    continue;
                }
                // A folder of the user's that anyone may change, with a photo in it
                // and in a folder below.
                const QString folder = noTrashOpen + "/folder" + id;
                QVERIFY(QDir().mkpath(folder + "/sub") && LvTest::giveTo(folder, nobody, nogroup, 0777)
                        && LvTest::giveTo(folder + "/sub", nobody, nogroup, 0777));
                for (const QString &file : {folder + "/a.jpg", folder + "/sub/b.jpg"})
                    QVERIFY(LvTest::writeFile(file, kOwn) && LvTest::giveTo(file, nobody, nogroup, 0666));
                list += id + ' ' + c.operation + ' ' + folder + " - -\n";
                caseOfPhoto.insert("folder" + id, n - 1);
                continue;
            }
            const QString photo = open + "/photo" + id + ".jpg";
            const bool own = QLatin1String(c.operation) == "rename";
            QVERIFY(LvTest::writeFile(photo, oldOf(c, id)));
            QVERIFY(LvTest::giveTo(photo, own ? nobody : daemon, own ? nogroup : LvTest::groupId("daemon"),
                                   own ? 0644 : 0666));
            if (c.swap == Swap::CopyToUsersFile) {
                QVERIFY(LvTest::writeFile(open + "/own" + id + ".jpg", kOwn));
                QVERIFY(LvTest::giveTo(open + "/own" + id + ".jpg", nobody, nogroup, 0644));
            }
            QVERIFY(LvTest::writeFile(open + "/other" + id + ".jpg", kDaemons));
            QVERIFY(LvTest::giveTo(open + "/other" + id + ".jpg", daemon, LvTest::groupId("daemon"), 0644));
            const QString source = mine + "/source" + id + ".jpg";
            QVERIFY(LvTest::writeFile(source, swapNew(id)));
            QVERIFY(LvTest::giveTo(source, nobody, nogroup, 0644));
            list += id + ' ' + c.operation + ' ' + photo + ' ' + source + ' ' + mine + "/journal" + id + '\n';
            caseOfPhoto.insert(photo, n - 1);
        }
        QVERIFY(LvTest::writeFile(root + "/list", list.toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(root + "/list").constData(), 0644) == 0);

        // daemon's act at the step its case names, once; the child waits meanwhile.
        QSet<int> acted;
        QStringList failedActs;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields.at(0) != "step")
                return QByteArray();
            const int index = caseOfPhoto.value(QFile::decodeName(fields.at(2)), -1);
            if (index < 0 || acted.contains(index) || fields.at(1) != kSwapCases[index].step)
                return "go\n";
            acted.insert(index);
            const SwapCase &c = kSwapCases[index];
            const QString id = QString::number(index + 1);
            const QString photo = deletes(c) ? noTrashOpen + "/folder" + id : open + "/photo" + id + ".jpg";
            const bool copy = c.swap == Swap::CopyToPrivateLink || c.swap == Swap::CopyToHardLink
                              || c.swap == Swap::CopyToUsersFile;
            const QString beside = madeBeside(open, copy ? ".lvold-" : ".lvtmp-", id);
            const QByteArray made = QFile::encodeName(beside);
            const QByteArray name = QFile::encodeName(photo);
            const QByteArray aside = QFile::encodeName(open + "/aside" + id + ".jpg");
            const QByteArray other = QFile::encodeName(open + "/other" + id + ".jpg");
            const QByteArray link = QFile::encodeName(open + "/link" + id);
            const QByteArray secretName = QFile::encodeName(secret);
            const QByteArray elsewhereName = QFile::encodeName(elsewhere);
            const QByteArray sharedName = QFile::encodeName(shared);
            const QByteArray ownName = QFile::encodeName(open + "/own" + id + ".jpg");
            const QByteArray keepName = QFile::encodeName(keep);
            const QByteArray folderAside = QFile::encodeName(noTrashOpen + "/aside" + id);
            const QByteArray inner = QFile::encodeName(photo + "/a.jpg");
            const QByteArray innerAside = QFile::encodeName(noTrashOpen + "/aside" + id + ".jpg");
            // daemon moves the item of that name aside and puts a link to target there.
            auto asideForLink = [](const QByteArray &item, const QByteArray &asideName, const QByteArray &target) {
                return LvTest::asUser("daemon", [&] {
                    return ::rename(item.constData(), asideName.constData()) == 0
                           && ::symlink(target.constData(), item.constData()) == 0;
                });
            };
            bool done = false;
            switch (c.swap) {
            case Swap::CopyToUsersFile:
                done = !beside.isEmpty() && LvTest::asUser("daemon", [&] {
                    return ::rename(ownName.constData(), made.constData()) == 0;
                });
                break;
            case Swap::FolderToLink:
                done = asideForLink(name, folderAside, keepName);
                break;
            case Swap::InnerToLink:
                done = asideForLink(inner, innerAside, keepName);
                break;
            case Swap::StagedToPrivateLink:
            case Swap::CopyToPrivateLink:
                done = !beside.isEmpty() && LvTest::asUser("daemon", [&] {
                    return ::symlink(secretName.constData(), link.constData()) == 0
                           && ::rename(link.constData(), made.constData()) == 0;
                });
                break;
            case Swap::CopyToHardLink:
                done = !beside.isEmpty() && LvTest::asUser("daemon", [&] {
                    return ::link(sharedName.constData(), link.constData()) == 0
                           && ::rename(link.constData(), made.constData()) == 0;
                });
                break;
            case Swap::TargetToLink:
                done = asideForLink(name, aside, elsewhereName);
                break;
            case Swap::TargetToOther:
                done = LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0
                           && ::rename(other.constData(), name.constData()) == 0;
                });
                break;
            case Swap::TargetToHardLink:
                done = LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0
                           && ::link(sharedName.constData(), name.constData()) == 0;
                });
                break;
            }
            if (!done)
                failedActs << QLatin1String(c.name);
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_SWAP_LIST", root + "/list");
        QVERIFY2(LvTest::runAsUser("nobody", "fsotherusers", "saveWhileSwapped", env, &output, 240000, act),
                 output.constData());
        QCOMPARE(failedActs, QStringList());

        QHash<QString, QStringList> answers;
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("saved "))
                answers.insert(QString::fromUtf8(line.mid(6)).section(' ', 0, 0),
                               QString::fromUtf8(line.mid(6)).section(' ', 1).split(' '));
        // What daemon may read of the user's: nothing.
        auto leaks = [&](const QByteArray &bytes) {
            return bytes.contains("SECRET") || bytes == kElsewhere || bytes == kShared;
        };
        n = 0;
        for (const SwapCase &c : kSwapCases) {
            const QString id = QString::number(++n);
            const QString photo = open + "/photo" + id + ".jpg";
            const QString aside = open + "/aside" + id + ".jpg";
            const char *why = c.name;
            if (leftOut.contains(QLatin1String(c.name)))
                continue;
            QVERIFY2(acted.contains(n - 1), why);
            // The user's files are as they were.
            QCOMPARE(LvTest::readFile(secret), kSecret);
            QCOMPARE(LvTest::readFile(elsewhere), kElsewhere);
            QCOMPARE(LvTest::readFile(shared), kShared);
            QCOMPARE(LvTest::readFile(treasure), kSecret);
            if (deletes(c)) {
                const QStringList answer = answers.value(id);
                QVERIFY2(answer.size() >= 2, qPrintable(QString(why) + "\n" + output));
                QVERIFY2(answer.at(0) == (c.saved ? "1" : "0"), qPrintable(QString(why) + ": " + answer.join(' ')));
                const QString folder = noTrashOpen + "/folder" + id;
                if (c.saved) {
                    // The whole tree went, the link in it too; the file daemon moved
                    // out of it is as it was.
                    QVERIFY2(!FS::itemExists(folder), why);
                    QCOMPARE(LvTest::readFile(noTrashOpen + "/aside" + id + ".jpg"), kOwn);
                } else {
                    // The link stays, nothing is removed through it, the folder is
                    // whole where daemon moved it, and the user is told.
                    QVERIFY2(QFileInfo(folder).isSymLink(), why);
                    QCOMPARE(LvTest::readFile(noTrashOpen + "/aside" + id + "/a.jpg"), kOwn);
                    QCOMPARE(LvTest::readFile(noTrashOpen + "/aside" + id + "/sub/b.jpg"), kOwn);
                    QVERIFY2(answer.mid(2).join(' ').startsWith(QObject::tr("error/delete")), qPrintable(answer.join(' ')));
                }
                continue;
            }
            // daemon's files hold nothing of the user's.
            for (const QString &file : {photo, aside, open + "/other" + id + ".jpg"}) {
                const QFileInfo info(file);
                if (info.exists() && !info.isSymLink() && info.ownerId() == uint(daemon))
                    QVERIFY2(!leaks(LvTest::readFile(file)), qPrintable(QString(why) + ": " + file));
            }
            const bool sweep = QLatin1String(c.operation) == "sweep";
            const bool movedAside = c.swap == Swap::TargetToLink || c.swap == Swap::TargetToOther
                                    || c.swap == Swap::TargetToHardLink;
            const QString photoNow = movedAside ? aside : photo;
            if (!sweep) {
                const QStringList answer = answers.value(id);
                QVERIFY2(answer.size() >= 2, qPrintable(QString(why) + "\n" + output));
                QVERIFY2(answer.at(0) == (c.saved ? "1" : "0"), why);
                if (c.saved) {
                    // The new file of the user's took the name; the photo is whole aside.
                    QCOMPARE(LvTest::readFile(photo), swapNew(id));
                    QVERIFY2(!QFileInfo(photo).isSymLink() && QFileInfo(photo).ownerId() == uint(nobody), why);
                    QCOMPARE(LvTest::readFile(aside), oldOf(c, id));
                } else {
                    // Whole, as it was, where daemon left it.
                    QCOMPARE(LvTest::readFile(photoNow), oldOf(c, id));
                    const int reason = answer.at(1).toInt();
                    if (QLatin1String(c.operation) == "failing") {
                        QVERIFY2(reason != int(FS::WriteFailure::None), why);
                    } else {
                        QVERIFY2(reason == int(FS::WriteFailure::Changed), qPrintable(QString(why) + ": " + answer.join(' ')));
                        const QString key = QLatin1String(c.operation) == "copy" ? "error/notreplaced" : "error/notsaved";
                        QCOMPARE(answer.mid(2).join(' '),
                                 QObject::tr(qPrintable(key)).arg(QFileInfo(photo).fileName(), QObject::tr("error/changedmeanwhile")));
                    }
                }
            } else if (c.swap == Swap::CopyToPrivateLink || c.swap == Swap::CopyToHardLink
                       || c.swap == Swap::CopyToUsersFile) {
                // Not put back from what is not the copy: the photo stays as the kill left it.
                QVERIFY2(LvTest::readFile(photo).size() < swapOld(id).size(), why);
                // Nor is the user's file renamed there taken or removed.
                if (c.swap == Swap::CopyToUsersFile) {
                    const QStringList there = QDir(open).entryList({"photo" + id + ".jpg.lvold-*"}, QDir::Files | QDir::Hidden);
                    QCOMPARE(there.size(), 1);
                    QCOMPARE(LvTest::readFile(open + '/' + there.first()), kOwn);
                }
            } else {
                // Not put back into what is not the photo: the photo stays cut where
                // daemon moved it, and its old content whole beside it, to be told of.
                QCOMPARE(LvTest::readFile(aside).size(), swapOld(id).size() / 2);
                const QStringList kept = QDir(open).entryList({"photo" + id + ".jpg.lvold-*"}, QDir::Files | QDir::Hidden);
                QCOMPARE(kept.size(), 1);
                QCOMPARE(LvTest::readFile(open + '/' + kept.first()), swapOld(id));
            }
        }
        // Nothing of the user's beside the photos: what is there of nobody's is only
        // a photo (at its name, or where daemon moved it), the file daemon linked
        // there, or the old content of a photo that could not be put back.
        for (const QString &name : QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st;
            QVERIFY(::lstat(QFile::encodeName(open + '/' + name).constData(), &st) == 0);
            struct stat sharedStat;
            QVERIFY(::stat(QFile::encodeName(shared).constData(), &sharedStat) == 0);
            const QRegularExpressionMatch kept = QRegularExpression("^photo(\\d+)\\.jpg\\.lvold-").match(name);
            if (long(st.st_uid) != nobody || st.st_ino == sharedStat.st_ino)
                continue;
            if (kept.hasMatch()) {
                const SwapCase &c = kSwapCases[kept.captured(1).toInt() - 1];
                QVERIFY2(QLatin1String(c.operation) == "sweep"
                             && (c.swap == Swap::TargetToLink || c.swap == Swap::TargetToOther
                                 || c.swap == Swap::CopyToUsersFile),
                         qPrintable(name));
            } else {
                QVERIFY2(QRegularExpression("^(photo|aside)\\d+\\.jpg$").match(name).hasMatch(), qPrintable(name));
            }
        }
        if (!leftOut.isEmpty())
            QSKIP(qPrintable("no volume without a Trash (a separate /dev/shm) for: " + leftOut.join(", ")));
    }
    // Runs only as the child of anotherUserSwapsNamesBetweenTheSteps, as nobody: each
    // step of its writes is told to the parent, which waits for daemon to act there
    // before it answers; then how each write ended is printed.
    void saveWhileSwapped()
    {
        const QString list = qEnvironmentVariable("LV_SWAP_LIST");
        if (list.isEmpty())
            return;
        for (const QByteArray &line : LvTest::readFile(list).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 5)
                continue;
            const QString id = QString::fromUtf8(fields.at(0));
            const QByteArray operation = fields.at(1);
            const QString path = QString::fromUtf8(fields.at(2));
            const QString source = QString::fromUtf8(fields.at(3));
            const QByteArray target = fields.at(2);
            bool saved = false;
            LvTest::holdStepsForParent();
            if (operation == "inplace" || operation == "rename") {
                saved = FS::replaceFile(path, swapNew(id));
            } else if (operation == "staged") {
                FS::StagedReplace staged;
                saved = staged.stage(path, swapNew(id)) && staged.finish() && staged.commit();
            } else if (operation == "copy") {
                FS::CopyOptions options;
                options.replace = true;
                saved = FS::copyFile(source, path, options) == FS::CopyResult::Done;
            } else if (operation == "failing") {
                // The new content's write fails, its put-back does not.
                int syncs = 0;
                FS::setSyncHandlerForTesting([&](const QByteArray &name) { return name != target || ++syncs > 1; });
                saved = FS::replaceFile(path, swapNew(id));
                FS::setSyncHandlerForTesting({});
            } else if (operation == "turn") {
                saved = IMG::Transform::lossless(4, path, FS::temporaryNameBeside(path), true) == 1;
            } else if (operation == "strip") {
                saved = IMG::Exif::eraseAll(path, true);
            } else if (operation == "delete") {
                // No Trash there: the user agrees to delete it for good, and is told
                // what stopped it.
                QString told;
                FS::setPromptHandlerForTesting([&told](const FS::Prompt &prompt) {
                    if (prompt.kind == FS::Prompt::Question)
                        return int(QMessageBox::Yes);
                    told = prompt.text;
                    return int(QMessageBox::Ok);
                });
                FS::setSoundHandlerForTesting([](const QString &) {});
                FS::clearWriteFailure();
                saved = FS::deleteItem(FS::PathInfo::fromPath(path));
                FS::setPromptHandlerForTesting({});
                FS::setSoundHandlerForTesting({});
                FS::setStepHandlerForTesting({});
                std::printf("saved %s %d 0 %s\n", qPrintable(id), int(saved), qPrintable(told));
                std::fflush(stdout);
                continue;
            } else if (operation == "sweep") {
                // A write in place killed with the photo cut to half: the journal
                // names the copy of its old content for the next start.
                FS::setStepHandlerForTesting({});
                const QString journal = QString::fromUtf8(fields.at(4));
                QVERIFY(FS::startSaveJournal(journal));
                FS::setSyncHandlerForTesting([&](const QByteArray &name) {
                    return name != target || ::truncate(name.constData(), off_t(swapOld(id).size() / 2)) != 0;
                });
                QVERIFY(!FS::replaceFile(path, swapNew(id)));
                FS::setSyncHandlerForTesting({});
                FS::endSaveJournal();
                LvTest::holdStepsForParent();
                FS::sweepSaveJournals(journal);
            }
            FS::setStepHandlerForTesting({});
            const FS::WriteFailure failure = FS::lastWriteFailure();
            const QString text = operation == "copy" ? FS::replaceFailureText(failure) : FS::writeFailureText(failure);
            std::printf("saved %s %d %d %s\n", qPrintable(id), int(saved), int(failure.reason), qPrintable(text));
            std::fflush(stdout);
        }
    }

    // Another user of a folder open to all (or sticky) has, before the user's call,
    // swapped the photo's folder for a link to a private folder of the user's or put
    // a link to a private photo of the user's at the photo's name (table above): no
    // write of any kind goes through the link into the user's files, nothing is made
    // beside them, daemon's photo stays whole where daemon moved it, and the user is
    // told why; a link at the name gives way where a new file takes the name.
    void anotherUserSwapsBeforeTheCall()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const QString mine = root + "/mine";
        QVERIFY(QDir().mkpath(mine) && LvTest::giveTo(mine, nobody, nogroup, 0711));
        struct Row
        {
            QString path;    // what the user writes
            QString usersFile; // the user's file the link leads to
            QString aside;   // daemon's photo, moved aside
            struct stat before;
        };
        QList<Row> rows;
        QString list;
        int n = 0;
        for (const BeforeCase &c : kBeforeCases) {
            const QString id = QString::number(++n);
            const QString folder = root + (c.sticky ? "/sticky" : "/open");
            Row row;
            if (c.swap == Before::FolderToLink) {
                const QString keep = mine + "/keep" + id;
                QVERIFY(QDir().mkpath(keep) && LvTest::giveTo(keep, nobody, nogroup, 0700));
                QVERIFY(QDir().mkpath(folder + "/sub" + id)
                        && LvTest::giveTo(folder + "/sub" + id, daemon, nogroup, 0777));
                row.path = folder + "/sub" + id + "/photo.jpg";
                row.usersFile = keep + "/photo.jpg";
                row.aside = folder + "/aside" + id + "/photo.jpg";
            } else {
                row.path = folder + "/photo" + id + ".jpg";
                row.usersFile = mine + "/private" + id + ".jpg";
                row.aside = folder + "/aside" + id + ".jpg";
            }
            QVERIFY(LvTest::writeFile(row.path, turnablePhoto(id)) && LvTest::giveTo(row.path, daemon, nogroup, 0666));
            QVERIFY(LvTest::writeFile(row.usersFile, turnablePhoto(QString::number(n + 3)))
                    && LvTest::giveTo(row.usersFile, nobody, nogroup, 0600));
            QVERIFY(::stat(QFile::encodeName(row.usersFile).constData(), &row.before) == 0);
            const QString source = mine + "/source" + id + ".jpg";
            QVERIFY(LvTest::writeFile(source, swapNew(id)) && LvTest::giveTo(source, nobody, nogroup, 0644));
            list += id + ' ' + c.operation + ' ' + row.path + ' ' + source + '\n';
            rows << row;
        }
        QVERIFY(LvTest::writeFile(root + "/list", list.toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(root + "/list").constData(), 0644) == 0);

        // daemon's act, right before the call the child is about to make.
        QStringList failedActs;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields.at(0) != "step" || fields.at(1) != "before")
                return fields.value(0) == "step" ? QByteArray("go\n") : QByteArray();
            const int index = fields.at(2).toInt() - 1;
            const BeforeCase &c = kBeforeCases[index];
            const Row &row = rows.at(index);
            const bool folder = c.swap == Before::FolderToLink;
            const QByteArray name = QFile::encodeName(folder ? QFileInfo(row.path).absolutePath() : row.path);
            const QByteArray aside = QFile::encodeName(folder ? QFileInfo(row.aside).absolutePath() : row.aside);
            const QByteArray target = QFile::encodeName(folder ? QFileInfo(row.usersFile).absolutePath() : row.usersFile);
            if (!LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0
                           && ::symlink(target.constData(), name.constData()) == 0;
                }))
                failedActs << QLatin1String(c.name);
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_BEFORE_LIST", root + "/list");
        QVERIFY2(LvTest::runAsUser("nobody", "fsotherusers", "saveAfterTheSwap", env, &output, 240000, act),
                 output.constData());
        QCOMPARE(failedActs, QStringList());

        QHash<QString, QStringList> answers;
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("saved "))
                answers.insert(QString::fromUtf8(line.mid(6)).section(' ', 0, 0),
                               QString::fromUtf8(line.mid(6)).section(' ', 1).split(' '));
        n = 0;
        for (const BeforeCase &c : kBeforeCases) {
            const QString id = QString::number(++n);
            const Row &row = rows.at(n - 1);
            const char *why = c.name;
            const QStringList answer = answers.value(id);
            QVERIFY2(answer.size() >= 2, qPrintable(QString(why) + "\n" + output));
            QVERIFY2(answer.at(0) == (c.saved ? "1" : "0"), qPrintable(QString(why) + ": " + answer.join(' ')));
            QVERIFY2(answer.at(1).toInt() == int(c.reason), qPrintable(QString(why) + ": " + answer.join(' ')));
            // The user's file is as it was, the same file; nothing was made beside it.
            QCOMPARE(LvTest::readFile(row.usersFile), turnablePhoto(QString::number(n + 3)));
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(row.usersFile).constData(), &st) == 0);
            QVERIFY2(st.st_ino == row.before.st_ino && (st.st_mode & 07777) == 0600, why);
            QCOMPARE(LvTest::strangersIn({QFileInfo(row.usersFile).absolutePath()},
                                         QRegularExpression("^(keep\\d+|(private|source|photo)\\d*\\.jpg)$")),
                     QStringList());
            // daemon's photo is whole where daemon moved it.
            QCOMPARE(LvTest::readFile(row.aside), turnablePhoto(id));
            if (c.saved) {
                // The link gave way to the user's new file.
                QVERIFY2(!QFileInfo(row.path).isSymLink() && QFileInfo(row.path).ownerId() == uint(nobody), why);
                QCOMPARE(LvTest::readFile(row.path), swapNew(id));
            } else {
                // The link daemon put there stays.
                QVERIFY2(QFileInfo(c.swap == Before::FolderToLink ? QFileInfo(row.path).absolutePath() : row.path).isSymLink(), why);
                // A removal says nothing itself: its caller tells of the file left.
                if (QLatin1String(c.operation) == "remove") {
                    QVERIFY2(answer.mid(2).join(' ') == QLatin1String(c.swap == Before::NameToLink ? "ESTALE" : "other"),
                             qPrintable(QString(why) + ": " + answer.join(' ')));
                    continue;
                }
                const QString reason = c.reason == FS::WriteFailure::OthersLink ? QObject::tr("error/otherslink").arg("daemon")
                                       : c.reason == FS::WriteFailure::OwnersOnly ? QObject::tr("error/ownersonly").arg("daemon")
                                                                                 : QObject::tr("error/changedmeanwhile");
                const QString key = QLatin1String(c.operation) == "copy" ? "error/notreplaced" : "error/notsaved";
                QCOMPARE(answer.mid(2).join(' '), QObject::tr(qPrintable(key)).arg(QFileInfo(row.path).fileName(), reason));
            }
        }
        QCOMPARE(LvTest::strangersIn({root + "/open", root + "/sticky"},
                                     QRegularExpression("^((photo|aside)\\d+\\.jpg|(sub|aside)\\d+)$")),
                 QStringList());
    }
    // Runs only as the child of anotherUserSwapsBeforeTheCall, as nobody: for each
    // line, what the call needs first (the editor's read of the photo), then the
    // parent told and waited for while daemon acts, then the call, and how it ended.
    void saveAfterTheSwap()
    {
        const QString list = qEnvironmentVariable("LV_BEFORE_LIST");
        if (list.isEmpty())
            return;
        for (const QByteArray &line : LvTest::readFile(list).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 4)
                continue;
            const QString id = QString::fromUtf8(fields.at(0));
            const QByteArray operation = fields.at(1);
            const QString path = QString::fromUtf8(fields.at(2));
            const QString source = QString::fromUtf8(fields.at(3));
            IMG::Image image;
            if (operation == "save") {
                image = IMG::Image(path);
                QVERIFY(!image.isNull());
            }
            FS::FileIdentity checked;
            if (operation == "remove")
                QVERIFY(FS::fileIdentity(QFile::encodeName(path), &checked));
            std::printf("step before %s\n", qPrintable(id));
            std::fflush(stdout);
            char answer[16];
            QVERIFY(std::fgets(answer, sizeof answer, stdin));
            FS::clearWriteFailure();
            const QByteArray bytes = swapNew(id);
            bool saved = false;
            if (operation == "replace") {
                saved = FS::replaceFile(path, bytes);
            } else if (operation == "writer") {
                saved = FS::replaceFile(path, [&](int fd) { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); });
            } else if (operation == "copy") {
                FS::CopyOptions options;
                options.replace = true;
                saved = FS::copyFile(source, path, options) == FS::CopyResult::Done;
            } else if (operation == "name") {
                saved = FS::replaceName(path, bytes);
            } else if (operation == "turn") {
                saved = IMG::Transform::lossless(4, path, FS::temporaryNameBeside(path), true) == 1;
            } else if (operation == "save") {
                // Over the file it read, as the editor saves it.
                FS::FileIdentity read;
                saved = image.sourceFile(&read) && image.writeFile(path, QStringLiteral("jpeg"), 90, true, &read);
            } else if (operation == "remove") {
                saved = FS::removeFile(path, checked);
                const int error = errno;
                std::printf("saved %s %d %d %s\n", qPrintable(id), int(saved), int(FS::lastWriteFailure().reason),
                            saved ? "" : error == ESTALE ? "ESTALE" : "other");
                std::fflush(stdout);
                continue;
            }
            const FS::WriteFailure failure = FS::lastWriteFailure();
            const QString text = operation == "copy" ? FS::replaceFailureText(failure) : FS::writeFailureText(failure);
            std::printf("saved %s %d %d %s\n", qPrintable(id), int(saved), int(failure.reason), qPrintable(text));
            std::fflush(stdout);
        }
    }

    // Another user who may change the folder of a photo of the user's puts something
    // else in its place or in its folder's once the user chose to delete it, before
    // the delete and between its steps (table above), in a folder open to all and in
    // a sticky one, for the Trash and for a delete for good: nothing of the user's
    // goes to the Trash or away, what the other user put there stays, and the user
    // is told that it is not the item chosen. A folder moved away once it is open
    // gives the photo to the Trash from where it went, described as taken from there.
    void anotherUserSwapsAnItemChosenForDeleting()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const long daemons = LvTest::groupId("daemon");
        // The user's home (its Trash among it) and private folders, one per case, each
        // with a file of the photo's name.
        const QString home = root + "/home";
        const QString mine = root + "/mine";
        QVERIFY(QDir().mkpath(home) && LvTest::giveTo(home, nobody, nogroup, 0700));
        QVERIFY(QDir().mkpath(mine) && LvTest::giveTo(mine, nobody, nogroup, 0711));
        // A volume without a Trash for the deletes for good.
        std::unique_ptr<QTemporaryDir> shmHolder;
        struct stat shm;
        struct stat tmp;
        const bool noTrash = ::stat("/dev/shm", &shm) == 0 && ::stat("/tmp", &tmp) == 0 && shm.st_dev != tmp.st_dev;
        const QString shmRoot = noTrash ? LvTest::sharedFolders(shmHolder, QStringLiteral("/dev/shm")) : QString();
        QStringList leftOut;
        QString list;
        QHash<QString, int> caseOfPath;
        // The folder, photo and private folder of case n.
        auto folderOf = [&](int n) {
            const DeleteSwapCase &c = kDeleteSwapCases[n];
            return (c.forGood ? shmRoot : root) + (c.sticky ? "/sticky" : "/open") + "/album" + QString::number(n + 1);
        };
        auto photoIn = [](const QString &folder, int n) { return folder + "/photo" + QString::number(n + 1) + ".jpg"; };
        auto keepOf = [&](int n) { return mine + "/keep" + QString::number(n + 1); };
        for (int n = 0; n < int(std::size(kDeleteSwapCases)); ++n) {
            const DeleteSwapCase &c = kDeleteSwapCases[n];
            const QString id = QString::number(n + 1);
            if (c.forGood && shmRoot.isEmpty()) {
                leftOut << QLatin1String(c.name);
                continue;
            }
            const QString folder = folderOf(n);
            QVERIFY(QDir().mkpath(folder) && LvTest::giveTo(folder, daemon, daemons, c.sticky ? 01777 : 0777));
            QVERIFY(LvTest::writeFile(photoIn(folder, n), photoOf(id)));
            QVERIFY(LvTest::giveTo(photoIn(folder, n), nobody, nogroup, 0644));
            QVERIFY(LvTest::writeFile(folder + "/other" + id + ".jpg", kDaemons));
            QVERIFY(LvTest::giveTo(folder + "/other" + id + ".jpg", daemon, daemons, 0644));
            QVERIFY(QDir().mkpath(keepOf(n)) && LvTest::giveTo(keepOf(n), nobody, nogroup, 0700));
            QVERIFY(LvTest::writeFile(photoIn(keepOf(n), n), kSecret));
            QVERIFY(LvTest::giveTo(photoIn(keepOf(n), n), nobody, nogroup, 0600));
            list += id + ' ' + photoIn(folder, n) + '\n';
            caseOfPath.insert(photoIn(folder, n), n);
        }
        QVERIFY(LvTest::writeFile(root + "/list", list.toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(root + "/list").constData(), 0644) == 0);

        QSet<int> acted;
        QStringList failedActs;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields.at(0) != "step")
                return QByteArray();
            const int n = caseOfPath.value(QFile::decodeName(fields.at(2)), -1);
            if (n < 0 || acted.contains(n) || fields.at(1) != kDeleteSwapCases[n].step)
                return "go\n";
            acted.insert(n);
            const DeleteSwapCase &c = kDeleteSwapCases[n];
            const QString id = QString::number(n + 1);
            const QString folder = folderOf(n);
            const QByteArray photo = QFile::encodeName(photoIn(folder, n));
            const QByteArray aside = QFile::encodeName(folder + "/aside" + id + ".jpg");
            const QByteArray other = QFile::encodeName(folder + "/other" + id + ".jpg");
            const QByteArray folderName = QFile::encodeName(folder);
            const QByteArray folderAside = QFile::encodeName(QFileInfo(folder).path() + "/aside" + id);
            const QByteArray secret = QFile::encodeName(photoIn(keepOf(n), n));
            const QByteArray keep = QFile::encodeName(keepOf(n));
            bool done = false;
            switch (c.swap) {
            case DeleteSwap::NameToLink:
                done = LvTest::asUser("daemon", [&] {
                    return ::rename(photo.constData(), aside.constData()) == 0
                           && ::symlink(secret.constData(), photo.constData()) == 0;
                });
                break;
            case DeleteSwap::NameToOther:
                done = LvTest::asUser("daemon", [&] {
                    return ::rename(photo.constData(), aside.constData()) == 0
                           && ::rename(other.constData(), photo.constData()) == 0;
                });
                break;
            case DeleteSwap::FolderToLink:
                done = LvTest::asUser("daemon", [&] {
                    return ::rename(folderName.constData(), folderAside.constData()) == 0
                           && ::symlink(keep.constData(), folderName.constData()) == 0;
                });
                break;
            }
            if (!done)
                failedActs << QLatin1String(c.name);
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_DELETE_LIST", root + "/list");
        env.insert("LV_TEST_HOME", home);
        QVERIFY2(LvTest::runAsUser("nobody", "fsotherusers", "deleteWhileSwapped", env, &output, 240000, act),
                 output.constData());
        QCOMPARE(failedActs, QStringList());

        QHash<QString, QString> answers;
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("deleted "))
                answers.insert(QString::fromUtf8(line.mid(8)).section(' ', 0, 0),
                               QString::fromUtf8(line.mid(8)).section(' ', 1));
        const QString notChosen = QObject::tr("error/delete") + " : " + QObject::tr("error/notchosen");
        const QString throughLink = QObject::tr("error/delete") + " : " + QObject::tr("error/otherslink").arg("daemon");
        const QString trash = home + "/.local/share/Trash";
        QStringList trashed;
        for (int n = 0; n < int(std::size(kDeleteSwapCases)); ++n) {
            const DeleteSwapCase &c = kDeleteSwapCases[n];
            const QString id = QString::number(n + 1);
            if (leftOut.contains(QLatin1String(c.name)))
                continue;
            const char *why = c.name;
            QVERIFY2(acted.contains(n), why);
            const QString answer = answers.value(id);
            // A folder swapped before the call is not reached: the way to it goes
            // through daemon's link.
            const bool refusedOnTheWay = c.swap == DeleteSwap::FolderToLink && QLatin1String(c.step) == "chosen";
            QVERIFY2(answer == (c.deleted ? QStringLiteral("1 ") : "0 " + (refusedOnTheWay ? throughLink : notChosen)),
                     qPrintable(QString(why) + ": " + answer + "\n" + output));
            // The user's private photo of that name is where it was, as it was.
            QCOMPARE(LvTest::readFile(photoIn(keepOf(n), n)), kSecret);
            const QString folder = folderOf(n);
            const QString folderAside = QFileInfo(folder).path() + "/aside" + id;
            if (c.swap == DeleteSwap::FolderToLink) {
                QVERIFY2(QFileInfo(folder).isSymLink(), why);
                QCOMPARE(QFileInfo::exists(photoIn(folderAside, n)), !c.deleted);
                if (c.deleted) {
                    trashed << QFileInfo(photoIn(folder, n)).fileName();
                    QCOMPARE(LvTest::readFile(trash + "/files/" + trashed.last()), photoOf(id));
                    const QByteArray info = LvTest::readFile(trash + "/info/" + trashed.last() + ".trashinfo");
                    QVERIFY2(info.contains("\nPath=" + QFile::encodeName(photoIn(folderAside, n)) + '\n'),
                             info.constData());
                } else {
                    QCOMPARE(LvTest::readFile(photoIn(folderAside, n)), photoOf(id));
                }
            } else {
                // The photo whole where it was moved, and what took its name stays.
                QCOMPARE(LvTest::readFile(folder + "/aside" + id + ".jpg"), photoOf(id));
                if (c.swap == DeleteSwap::NameToLink)
                    QVERIFY2(QFileInfo(photoIn(folder, n)).isSymLink(), why);
                else
                    QCOMPARE(LvTest::readFile(photoIn(folder, n)), kDaemons);
            }
        }
        // Nothing else went to the Trash, nor stays described there.
        const auto entries = [](const QString &folder) {
            QStringList names =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            names.sort();
            return names;
        };
        trashed.sort();
        QStringList described;
        for (const QString &name : qAsConst(trashed))
            described << name + ".trashinfo";
        QCOMPARE(entries(trash + "/files"), trashed);
        QCOMPARE(entries(trash + "/info"), described);
        if (!leftOut.isEmpty())
            QSKIP(qPrintable("no volume without a Trash (a separate /dev/shm) for: " + leftOut.join(", ")));
    }
    // Runs only as the child of anotherUserSwapsAnItemChosenForDeleting, as nobody:
    // each photo of the list is chosen, told to the parent (which may act as another
    // user meanwhile, as at each step of the delete), then deleted, the user agreeing
    // where there is no Trash; then how that ended and what the user was told.
    void deleteWhileSwapped()
    {
        const QString list = qEnvironmentVariable("LV_DELETE_LIST");
        if (list.isEmpty())
            return;
        QString told;
        FS::setPromptHandlerForTesting([&told](const FS::Prompt &prompt) {
            if (prompt.kind == FS::Prompt::Question)
                return int(QMessageBox::Yes);
            told = prompt.text;
            return int(QMessageBox::Ok);
        });
        FS::setSoundHandlerForTesting([](const QString &) {});
        for (const QByteArray &line : LvTest::readFile(list).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 2)
                continue;
            told.clear();
            LvTest::holdStepsForParent();
            const FS::ChosenItem chosen = FS::chosenItem(QFile::decodeName(fields.at(1)));
            FS::_testStep("chosen", fields.at(1));
            const bool deleted = !FS::deleteChosenItems({chosen}).isEmpty();
            FS::setStepHandlerForTesting({});
            std::printf("deleted %s %d %s\n", fields.at(0).constData(), int(deleted), qPrintable(told));
            std::fflush(stdout);
        }
        FS::setPromptHandlerForTesting({});
        FS::setSoundHandlerForTesting({});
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

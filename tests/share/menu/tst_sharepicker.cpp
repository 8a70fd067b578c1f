// The desktop's share menu: its entries with and without the mail helper, mail and
// folders through the real xdg-email and xdg-open to a fake client (the attached
// picture, copies under plain names, failures shown), the private folder and the names its
// files get from outside text, and the share calls of CoSys with and without it.
#include "FakeDesktop.h"
#include "LvTest.h"
#include "ShareTestTexts.h"

#include "CoSys.h"
#include "FS.h"
#include "SharePicker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <memory>
#include <sys/stat.h>

namespace {

// Each column has its own red value and each row its own green and alpha, so a shifted, mirrored
// or flattened copy compares unequal. Pixel (39, 29) is red 234, green 232, blue 200, alpha 157;
// no pixel is fully opaque, so a lost alpha channel shows as well.
QImage pickerPicture()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgba(x * 6, y * 8, 200, 128 + y));
    return image;
}

// PATH holding only an empty folder, so that no mail helper is found.
class NoMailProgram
{
public:
    // The old value is read in the initializer list, before the body overwrites PATH. The change
    // holds for the whole process and for programs it starts, so the object must live as long as
    // the lookup it is meant to affect.
    NoMailProgram() : mOldPath(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(mDir.path())); }
    ~NoMailProgram() { qputenv("PATH", mOldPath); }

private:
    QTemporaryDir mDir;
    QByteArray mOldPath;
};

// Names come in menu order, so comparing the list checks the order of the entries and that there
// are no others, not just that they exist.
QStringList entryNames(QMenu *menu)
{
    QStringList names;
    for (QAction *action : menu->actions())
        names << action->objectName();
    return names;
}

// Clicks an entry of the open menu as the user would.
void clickEntry(QMenu *menu, const char *name)
{
    // A failed QVERIFY here leaves this helper alone: the failure is recorded, but the calling
    // case runs on to its next line.
    auto *action = menu->findChild<QAction *>(QLatin1String(name));
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

// Most cases follow one path: a share call opens a menu named shareMenu as a child of mHolder, an
// entry is clicked, and the result is read from what FakeDesktop received or from the texts
// gathered in mPrompts. The runtime folder is shared by the whole run, so init() and cleanup()
// must keep one case's windows, files and handler from reaching the next.
class TstSharePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ShareTest::loadShareTexts());
        QVERIFY(mRuntime.isValid());
        // The XDG base directory specification wants the runtime folder open to its owner alone,
        // mode 0700.
        QFile::setPermissions(mRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Must be set before a case first asks for SharePicker::folder(), which is expected to lie
        // below this path.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime.path()));
        // No session bus: no file manager answers there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + mRuntime.filePath("no-bus")));
        // Messages are recorded and answered with Ok at once, so a case can check their text
        // without a click on a box.
        FS::setPromptHandlerForTesting([this](const FS::Prompt &prompt) {
            mPrompts << prompt.text;
            return int(QMessageBox::Ok);
        });
    }
    // The handler captures this, so it must be gone before the test object is.
    void cleanupTestCase() { FS::setPromptHandlerForTesting({}); }
    // A new active window for each case: the menus are its children.
    void init()
    {
        mHolder.reset(new QWidget);
        mHolder->resize(300, 200);
        mHolder->show();
        QApplication::setActiveWindow(mHolder.get());
        // The share calls need an active window, and activation may come with a delay, so each
        // case starts once it has happened.
        QVERIFY(QTest::qWaitForWindowActive(mHolder.get()));
    }
    void cleanup()
    {
        mPrompts.clear();
        // This runs after each data row too. Both rows of mailAttachesTheWrittenPicture expect
        // holiday.png; were the first row's file still there, the second would have to get another
        // name.
        SharePicker::removeWrittenFiles();
        // Deleting the window deletes its menus, so the next case's findChild() cannot return an
        // old shareMenu.
        mHolder.reset();
        // SharePicker::install() lasts beyond the case that calls it; shareCallsNeedTheHandler
        // relies on starting without a handler.
        CoSys::setShareHandler({});
    }

    void mailAttachesTheWrittenPicture_data()
    {
        QTest::addColumn<int>("client");
        QTest::newRow("mailto link") << int(FakeDesktop::Generic);
        QTest::newRow("thunderbird") << int(FakeDesktop::Thunderbird);
    }
    void mailAttachesTheWrittenPicture()
    {
        QFETCH(int, client);
        FakeDesktop desktop{FakeDesktop::Client(client)};
        const QImage picture = pickerPicture();
        // The name says .jpg, but the picture is written as PNG, so the attachment is expected as
        // holiday.png.
        QVERIFY(SharePicker::shareImage(picture, QStringLiteral("holiday.jpg")));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        // The click is aimed at an entry's place in the menu, so the menu has to be on screen
        // first.
        QVERIFY(LvTest::waitFor([menu] { return menu->isVisible(); }, 2000));
        QCOMPARE(entryNames(menu), QStringList({"emailAction", "showInFileManagerAction"}));
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("E-mail"));
        clickEntry(menu, "emailAction");
        const QStringList files = desktop.attachments();
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).absolutePath(), SharePicker::folder());
        QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("holiday.png"));
        QImage written(files.first(), "png");
        // PNG loses nothing, so the pixels must match exactly. The conversion keeps the loader's
        // choice of pixel format from making equal pictures compare unequal.
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), picture);
        QVERIFY(mPrompts.isEmpty());
    }

    void withoutMailOnlyFileManager()
    {
        // Has to be in place before shareFiles() builds the menu, as the entries depend on whether
        // the mail helper is found.
        NoMailProgram none;
        QVERIFY(SharePicker::shareFiles({QStringLiteral("/photos/a.jpg")}));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        QCOMPARE(entryNames(menu), QStringList({"showInFileManagerAction"}));
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Show in File Manager"));
    }

    void privateFolderIsOwnerOnly()
    {
        const QString folder = SharePicker::folder();
        QVERIFY(!folder.isEmpty());
        // The added slash matters: without it, a sibling such as /tmp/abcd would pass for a folder
        // inside /tmp/abc.
        QVERIFY(folder.startsWith(mRuntime.path() + QLatin1Char('/')));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also holds.
        QCOMPARE(int(info.st_mode & 0777), 0700);
        // A folder left open by someone else is closed again.
        QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
        // The rights are 0705 at this point. Asking again must give the same path and bring back
        // 0700, so folder() has to check the rights on later calls and not just when it creates
        // the folder.
        QCOMPARE(SharePicker::folder(), folder);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void namesFromOutsideStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parent folders") << "../../x.png" << "x.png";
        QTest::newRow("sub folder") << "a/b.png" << "b.png";
        // A backslash counts as a separator although it is an ordinary character in Linux file
        // names, and the .jpg ending gives way to .png.
        QTest::newRow("backslash") << "..\\..\\c.jpg" << "c.png";
        // The leading dot goes, and what follows it is kept as the name rather than dropped as an
        // ending.
        QTest::newRow("hidden") << ".hidden" << "hidden.png";
        QTest::newRow("only dots") << ".." << "image.png";
        // 96 characters plus the four of ".png" make 100, the limit checked for each row below.
        QTest::newRow("long") << QString(300, QLatin1Char('n')) + ".jpg" << QString(96, QLatin1Char('n')) + ".png";
        QTest::newRow("empty") << "" << "image.png";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.jpg") << "abc.png";
    }

    void namesFromOutsideStayInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString folder = SharePicker::folder();
        const QString path = SharePicker::writeImage(pickerPicture(), name);
        QVERIFY(!path.isEmpty());
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), folder);
        // isFile() follows links, so a link to a regular file would pass without the second test.
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(info.fileName(), expected);
        QVERIFY(info.fileName().size() <= 100);
        // Two rows expect image.png, so the file of one must be gone before the other is written.
        QFile::remove(path);
    }

    void existingFilesAreNeverReplaced()
    {
        const QString folder = SharePicker::folder();
        const QString taken = folder + QStringLiteral("/same.png");
        // Written by the test itself and not through SharePicker, so it stands for a file of
        // another program that happens to have the wanted name.
        QVERIFY(LvTest::writeFile(taken, QByteArray("not a picture")));
        const QString first = SharePicker::writeImage(pickerPicture(), QStringLiteral("same.jpg"));
        const QString second = SharePicker::writeImage(pickerPicture(), QStringLiteral("same.jpg"));
        QCOMPARE(LvTest::readFile(taken), QByteArray("not a picture"));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second && first != taken);
        QCOMPARE(QFileInfo(first).absolutePath(), folder);
        QVERIFY(!QImage(first, "png").isNull());
        QVERIFY(!QImage(second, "png").isNull());
        // The process's own files go when it quits; others' stay.
        SharePicker::removeWrittenFiles();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(QFileInfo::exists(taken));
        // removeWrittenFiles() leaves this one, so the case clears it away itself.
        QFile::remove(taken);
    }

    // Shared files go as copies in the private folder under their plain names.
    void sharedFilesAreAttachedAsCopies()
    {
        FakeDesktop desktop(FakeDesktop::Generic);
        QTemporaryDir photos;
        // One name has a space, the other starts with a dash that a command line could take for an
        // option.
        const QStringList files{photos.filePath(QStringLiteral("a b.jpg")), photos.filePath(QStringLiteral("-c.jpg"))};
        QVERIFY(LvTest::writeFile(files.at(0), "first photo"));
        QVERIFY(LvTest::writeFile(files.at(1), "second photo"));
        SharePicker::install();
        QVERIFY(CoSys::openShareFiles(files));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        QVERIFY(LvTest::waitFor([menu] { return menu->isVisible(); }, 2000));
        clickEntry(menu, "emailAction");
        const QStringList sent = desktop.attachments();
        const QString folder = SharePicker::folder();
        // The order is kept and the space survives, while "-c.jpg" loses its dash and becomes
        // "c.jpg".
        QCOMPARE(sent, QStringList({folder + QStringLiteral("/a b.jpg"), folder + QStringLiteral("/c.jpg")}));
        QCOMPARE(LvTest::readFile(sent.at(0)), QByteArray("first photo"));
        QCOMPARE(LvTest::readFile(sent.at(1)), QByteArray("second photo"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(sent.at(0)).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        SharePicker::removeWrittenFiles();
        QVERIFY(!QFileInfo::exists(sent.at(0)));
        // Removing the copies must not touch the user's own photo.
        QVERIFY(QFileInfo::exists(files.at(0)));
    }

    // A folder name with commas would read, in a client's attachment list, as other
    // files (here a key beside the photos): only the photo's copy is attached.
    void attachmentNamesCannotAddFiles()
    {
        FakeDesktop desktop(FakeDesktop::Thunderbird);
        QTemporaryDir root;
        const QString secret = root.filePath(QStringLiteral("id_rsa"));
        QVERIFY(LvTest::writeFile(secret, "private key"));
        // With /tmp/r as root, the photo's path is "/tmp/r/pack,/tmp/r/id_rsa,x/it's, me.jpg".
        // Split at the commas, its second piece is /tmp/r/id_rsa, the key written above.
        const QString folder = root.path() + QStringLiteral("/pack,") + root.path() + QStringLiteral("/id_rsa,x");
        QVERIFY(QDir().mkpath(folder));
        const QString photo = folder + QStringLiteral("/it's, me.jpg");
        QVERIFY(LvTest::writeFile(photo, "the photo"));
        QVERIFY(SharePicker::shareFiles({photo}));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        clickEntry(menu, "emailAction");
        const QStringList sent = desktop.attachments();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QFileInfo(sent.first()).absolutePath(), SharePicker::folder());
        // The quote and the comma, which could end or split an entry in the attachment list, each
        // become an underscore; the space stays.
        QCOMPARE(QFileInfo(sent.first()).fileName(), QStringLiteral("it_s_ me.jpg"));
        QCOMPARE(LvTest::readFile(sent.first()), QByteArray("the photo"));
    }

    // The mail program cannot be had: a message says so.
    void mailFailureIsShown_data()
    {
        QTest::addColumn<int>("client");
        QTest::newRow("client fails") << int(FakeDesktop::Failing);
        QTest::newRow("no mail program") << int(FakeDesktop::None);
    }
    void mailFailureIsShown()
    {
        QFETCH(int, client);
        FakeDesktop desktop{FakeDesktop::Client(client)};
        QTemporaryDir photos;
        const QString photo = photos.filePath(QStringLiteral("a.jpg"));
        QVERIFY(LvTest::writeFile(photo, "photo"));
        QVERIFY(SharePicker::shareFiles({photo}));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        clickEntry(menu, "emailAction");
        // The mail program runs as a process of its own, so its failure is reported some time
        // after the click has returned.
        QVERIFY(LvTest::waitFor([this] { return !mPrompts.isEmpty(); }, 5000));
        QCOMPARE(mPrompts.size(), 1);
        QVERIFY2(mPrompts.first().startsWith(QStringLiteral("The mail program could not be started.")),
                 qPrintable(mPrompts.first()));
    }

    // Show in File Manager without a file manager on the bus: the folder opens
    // through xdg-open, or a message says it could not.
    void fileManagerThroughXdgOpen_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("shown");
        QTest::newRow("folder program") << int(FakeDesktop::Generic) << true;
        QTest::newRow("none") << int(FakeDesktop::None) << false;
    }
    void fileManagerThroughXdgOpen()
    {
        QFETCH(int, client);
        QFETCH(bool, shown);
        FakeDesktop desktop{FakeDesktop::Client(client)};
        QTemporaryDir photos;
        const QString photo = photos.filePath(QStringLiteral("a b.jpg"));
        QVERIFY(LvTest::writeFile(photo, "photo"));
        QVERIFY(SharePicker::shareFiles({photo}));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        clickEntry(menu, "showInFileManagerAction");
        if (shown) {
            // The program is given the folder that holds the photo, not the photo itself.
            QCOMPARE(desktop.arguments(), QStringList{photos.path()});
            // A message could arrive late, so the case waits a little before it concludes that
            // there was none.
            QTest::qWait(200);
            QVERIFY(mPrompts.isEmpty());
        } else {
            QVERIFY(LvTest::waitFor([this] { return !mPrompts.isEmpty(); }, 5000));
            QVERIFY2(mPrompts.first().startsWith(QStringLiteral("The folder could not be shown")),
                     qPrintable(mPrompts.first()));
        }
    }

    void mailAttachmentNeverReadsAsOption()
    {
        FakeDesktop desktop(FakeDesktop::Generic);
        QTemporaryDir here;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        QVERIFY(LvTest::writeFile(QStringLiteral("-b.jpg"), "photo"));
        // Called directly, without the menu and its copies, so the relative name itself has to be
        // made harmless.
        QVERIFY(CoSys::openEmailClient(QString(), QString(), {QStringLiteral("-b.jpg")}));
        const QStringList sent = desktop.attachments();
        // Put back before the comparison, because a failed QCOMPARE leaves the function and later
        // cases would run in a deleted folder.
        QDir::setCurrent(previous);
        QCOMPARE(sent, QStringList{QDir(here.path()).absoluteFilePath("-b.jpg")});
    }

    void shareCallsNeedTheHandler()
    {
        QVERIFY(!CoSys::isShareAvailable());
        QVERIFY(!CoSys::openShareImage(pickerPicture()));
        QVERIFY(!CoSys::openShareFiles({QStringLiteral("/photos/a.jpg")}));
        QVERIFY(!mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
        SharePicker::install();
        QVERIFY(CoSys::isShareAvailable());
        // With the handler set, a null picture and an empty list are still refused, and no menu is
        // left behind.
        QVERIFY(!CoSys::openShareImage(QImage()));
        QVERIFY(!CoSys::openShareFiles({}));
        QVERIFY(!mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
        QVERIFY(CoSys::openShareImage(pickerPicture()));
        QVERIFY(mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
    }

    void noActiveWindowShowsNothing()
    {
        QApplication::setActiveWindow(nullptr);
        SharePicker::install();
        // Some platforms do not let go of the active window; the case would then test nothing, so
        // it is skipped.
        if (QApplication::activeWindow())
            QSKIP("the platform keeps a window active");
        QVERIFY(!CoSys::openShareImage(pickerPicture()));
        QVERIFY(!CoSys::openShareFiles({QStringLiteral("/photos/a.jpg")}));
        QVERIFY(!mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
    }

private:
    // Lives as long as the test object, since XDG_RUNTIME_DIR points at it throughout the run.
    QTemporaryDir mRuntime;
    std::unique_ptr<QWidget> mHolder;
    QStringList mPrompts;
};

LV_TEST_CLASS(TstSharePicker)
#include "tst_sharepicker.moc"

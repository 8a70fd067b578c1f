// The desktop's share menu: its entries with and without the mail helper, the mail
// helper's arguments and the written picture, the private folder and the names its
// files get from outside text, and the share calls of CoSys with and without it.
#include "LvTest.h"
#include "ShareTestTexts.h"

#include "CoSys.h"
#include "SharePicker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <sys/stat.h>

namespace {

QImage pickerPicture()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgba(x * 6, y * 8, 200, 128 + y));
    return image;
}

// A fake mail helper first on PATH that writes its arguments, one a line, to a file.
class FakeMailProgram
{
public:
    FakeMailProgram() : mOldPath(qgetenv("PATH"))
    {
        mRecord = mDir.filePath(QStringLiteral("args.txt"));
        const QString script = mDir.filePath(QStringLiteral("xdg-email"));
        LvTest::writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.part\"\n"
                                                 "mv \"%1.part\" \"%1\"\n")
                                      .arg(mRecord)
                                      .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(mDir.path()) + ':' + mOldPath);
    }
    ~FakeMailProgram() { qputenv("PATH", mOldPath); }

    QStringList arguments() const
    {
        if (!LvTest::waitFor([this] { return QFileInfo::exists(mRecord); }, 5000))
            return {};
        QStringList lines = QString::fromUtf8(LvTest::readFile(mRecord)).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private:
    QTemporaryDir mDir;
    QByteArray mOldPath;
    QString mRecord;
};

// PATH holding only an empty folder, so that no mail helper is found.
class NoMailProgram
{
public:
    NoMailProgram() : mOldPath(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(mDir.path())); }
    ~NoMailProgram() { qputenv("PATH", mOldPath); }

private:
    QTemporaryDir mDir;
    QByteArray mOldPath;
};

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
    auto *action = menu->findChild<QAction *>(QLatin1String(name));
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

QStringList attachments(const QStringList &args)
{
    QStringList files;
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--attach"))
            files << args.at(i + 1);
    return files;
}

} // namespace

class TstSharePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ShareTest::loadShareTexts());
        QVERIFY(mRuntime.isValid());
        QFile::setPermissions(mRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime.path()));
    }
    // A new active window for each case: the menus are its children.
    void init()
    {
        mHolder.reset(new QWidget);
        mHolder->resize(300, 200);
        mHolder->show();
        QApplication::setActiveWindow(mHolder.get());
        QVERIFY(QTest::qWaitForWindowActive(mHolder.get()));
    }
    void cleanup()
    {
        mHolder.reset();
        CoSys::setShareHandler({});
    }

    void mailAttachesTheWrittenPicture()
    {
        FakeMailProgram mail;
        const QImage picture = pickerPicture();
        QVERIFY(SharePicker::shareImage(picture, QStringLiteral("holiday.jpg")));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        QVERIFY(LvTest::waitFor([menu] { return menu->isVisible(); }, 2000));
        QCOMPARE(entryNames(menu), QStringList({"emailAction", "showInFileManagerAction"}));
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("E-mail"));
        clickEntry(menu, "emailAction");
        const QStringList args = mail.arguments();
        const QStringList files = attachments(args);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).absolutePath(), SharePicker::folder());
        QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("holiday.png"));
        QImage written(files.first(), "png");
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), picture);
    }

    void withoutMailOnlyFileManager()
    {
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
        QVERIFY(folder.startsWith(mRuntime.path() + QLatin1Char('/')));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        // A folder left open by someone else is closed again.
        QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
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
        QTest::newRow("backslash") << "..\\..\\c.jpg" << "c.png";
        QTest::newRow("hidden") << ".hidden" << "hidden.png";
        QTest::newRow("only dots") << ".." << "image.png";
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
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(info.fileName(), expected);
        QVERIFY(info.fileName().size() <= 100);
        QFile::remove(path);
    }

    void existingFilesAreNeverReplaced()
    {
        const QString folder = SharePicker::folder();
        const QString taken = folder + QStringLiteral("/same.png");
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
        QFile::remove(taken);
    }

    void sharedFilesAreAttachedUnchanged()
    {
        FakeMailProgram mail;
        SharePicker::install();
        const QStringList files{QStringLiteral("/photos/a b.jpg"), QStringLiteral("/photos/-c.jpg")};
        QVERIFY(CoSys::openShareFiles(files));
        auto *menu = mHolder->findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        QVERIFY(LvTest::waitFor([menu] { return menu->isVisible(); }, 2000));
        clickEntry(menu, "emailAction");
        QCOMPARE(attachments(mail.arguments()), files);
    }

    void mailAttachmentNeverReadsAsOption()
    {
        FakeMailProgram mail;
        QVERIFY(CoSys::openEmailClient(QString(), QString(), {QStringLiteral("-b.jpg")}));
        QCOMPARE(attachments(mail.arguments()), QStringList{QDir::current().absoluteFilePath("-b.jpg")});
    }

    void shareCallsNeedTheHandler()
    {
        QVERIFY(!CoSys::isShareAvailable());
        QVERIFY(!CoSys::openShareImage(pickerPicture()));
        QVERIFY(!CoSys::openShareFiles({QStringLiteral("/photos/a.jpg")}));
        QVERIFY(!mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
        SharePicker::install();
        QVERIFY(CoSys::isShareAvailable());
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
        if (QApplication::activeWindow())
            QSKIP("the platform keeps a window active");
        QVERIFY(!CoSys::openShareImage(pickerPicture()));
        QVERIFY(!CoSys::openShareFiles({QStringLiteral("/photos/a.jpg")}));
        QVERIFY(!mHolder->findChild<QMenu *>(QStringLiteral("shareMenu")));
    }

private:
    QTemporaryDir mRuntime;
    std::unique_ptr<QWidget> mHolder;
};

LV_TEST_CLASS(TstSharePicker)
#include "tst_sharepicker.moc"

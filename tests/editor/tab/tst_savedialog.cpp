// The save dialog: which ways to save it offers, what each writes (format, quality,
// file times), the transparency frame, and the questions and failures on the way.
#include "EditorTabDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoStandardPaths.h"
#include "EditorSaveDialog.h"
#include "EditorSaver.h"
#include "FS.h"
#include "SaveOptionConfig.h"
#include "SaveUtils.h"

#include <QDir>
#include <QMessageBox>
#include <QSignalSpy>

using namespace EditorTest;

namespace {
// In seconds since 1970. It lies so far back that a file written during the test cannot have it by
// chance.
const qint64 kOldTime = 1000000000; // 2001-09-09

// The output options the next dialog starts with.
void storeOptions(int quality, bool keepFileTime, bool backup = false)
{
    // Has to run before the dialog is made. It writes under the key that cleanup() clears and that
    // also holds the save-to folder.
    SaveOptionConfig options;
    options.setConfigKey(QStringLiteral("Editor/Save"));
    options.jpegQuality = quality;
    options.keepFileTime = keepFileTime;
    options.backupEnabled = backup;
    options.save();
}

// Holds the latest request only, as each new one overwrites it. A quality of -1 leaves the choice
// to the image writer.
struct Request
{
    QString path;
    QString format;
    int quality = 0;
};

// Records what the dialog asks its saver to write.
Request *watchRequests(EditorSaveDialog *dialog)
{
    // On the heap because the connection outlives this function. It is freed when the dialog is
    // destroyed, so a test must not read it after deleting the dialog.
    auto *request = new Request;
    QObject::connect(dialog->saver(), &EditorSaver::saveImageRequested, dialog,
                     [request](IMG::Image, QString path, QString format, int quality, bool) {
                         *request = {path, format, quality};
                     });
    QObject::connect(dialog, &QObject::destroyed, [request] { delete request; });
    return request;
}

// A file whose time cannot be read gives -1, which never equals kOldTime and so counts as a time
// that was not kept.
qint64 modified(const QString &path)
{
    qint64 created = 0;
    qint64 time = 0;
    return FS::getFileTime(path, created, time) ? time : -1;
}
} // namespace

// Most tests write real files below one temporary folder and replace the file dialogs and message
// boxes with prepared answers. Saving finishes later than the click, so the tests wait for a
// signal of the dialog before they look at the files.
class TstSaveDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set once in initTestCase(); the tests make their own folders below it.
    QString mDir;

    // An existing folder is kept together with its files, so each test or data row needs a name of
    // its own.
    QString freshFolder(const QString &name)
    {
        const QString folder = mDir + "/" + name;
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        mDir = LvTest::newTempDir(mHolder);
    }

    // Runs after every test function and data row, also after a failed one. The hooks and options
    // are global and would reach the next test. The save dialog hook matters most: its lambdas
    // capture local variables by reference, which are gone once the test returns.
    void cleanup()
    {
        SaveUtils::setSaveDialogForTesting(nullptr);
        FS::setBundleFoldersForTesting({});
        // Cleared before the defaults are stored; the other way round the defaults would be lost
        // again.
        CoConfig::setValue(QStringLiteral("Editor/Save"), QVariant());
        storeOptions(95, true);
    }

    // Saving directly needs a change, a file, a writable format and a folder outside any bundle.
    // Saving to the other folder needs neither the change nor a folder that may be written, only a
    // file in a writable format.
    void waysToSaveFollowTheFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveTo");
        QTest::newRow("changed") << "/photos" << "a.jpg" << false << true << true;
        QTest::newRow("unchanged") << "/photos" << "a.jpg" << true << false << true;
        QTest::newRow("no file") << "" << "" << false << false << false;
        QTest::newRow("unwritable format") << "/photos" << "a.psd" << false << false << false;
        QTest::newRow("inside a bundle") << "/apps/Viewer.app/Contents" << "a.png" << false << false << true;
    }

    void waysToSaveFollowTheFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, saved);
        QFETCH(bool, save);
        QFETCH(bool, saveTo);
        // The made-up path counts as a bundle, so the last row's Contents folder lies inside one
        // without any such folder on the disk.
        FS::setBundleFoldersForTesting({"/apps/Viewer.app"});
        ModeSlots modes;
        Window w;
        EditorSaveDialog dialog(w.area());
        dialog.setImage(folder, name, IMG::Image(picture(1, QSize(8, 8))), saved);
        QCOMPARE(dialog.saveButton()->isEnabled(), save);
        QCOMPARE(dialog.saveToButton()->isEnabled(), saveTo);
        QVERIFY(dialog.saveAsButton()->isEnabled());
        QVERIFY(dialog.saveProjectButton()->isEnabled());

        // A direct save that cannot be made says so; save-as always can.
        QStringList asked;
        // Stands in for the file dialog: it notes the proposed path and returns an empty one, as
        // if the user had cancelled.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            asked << request.path;
            return QString();
        });
        // (An enabled one would write to the made-up folder.)
        if (!save)
            QVERIFY(!dialog.saveByShortcut(false));
        // True although the dialog was cancelled: the result tells that this way of saving was
        // available, not that a file was written.
        QVERIFY(dialog.saveByShortcut(true));
        // A photo without a usable folder starts the file dialogs in the pictures folder.
        const QString start = folder == "/photos" ? folder : CoStandardPaths::pictures();
        // The project is named after the picture: a.psd in /photos proposes /photos/a.lvqprj.
        // Without a file it is noname.lvqprj in the pictures folder.
        const QString base = name.isEmpty() ? QStringLiteral("noname") : QFileInfo(name).completeBaseName();
        dialog.saveProjectByShortcut();
        // One request from save-as and one from the project. The refused direct save must not have
        // opened a file dialog.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(QFileInfo(asked.first()).absolutePath(), start);
        QCOMPARE(asked.last(), start + "/" + base + ".lvqprj");
        dialog.saver()->deleteThread();
    }

    // Saves the same picture twice from one dialog, first over its JPEG file and then under a PNG
    // name. The format and quality must follow the target's name and not the file that was opened.
    void imagesAreWrittenInTheFormatOfTheirName()
    {
        storeOptions(40, true);
        const QString folder = freshFolder("formats");
        // The old file has red 1 and the new picture red 200, so the pixel read back tells which
        // of them is on the disk.
        QVERIFY(picture(1, QSize(40, 30)).save(folder + "/a.jpg"));
        ModeSlots modes;
        Window w;
        auto *dialog = new EditorSaveDialog(w.area());
        Request *request = watchRequests(dialog);
        QSignalSpy saved(dialog, &EditorSaveDialog::saved);
        dialog->setImage(folder, "a.jpg", IMG::Image(picture(200, QSize(40, 30))), false);

        // Over the file: the JPEG quality of the options.
        dialog->saveButton()->click();
        QVERIFY(LvTest::waitFor([&] { return saved.size() == 1; }));
        QCOMPARE(request->format, QStringLiteral("jpeg"));
        QCOMPARE(request->quality, 40);
        // The first value is false when the photo's own file was written and true when the picture
        // went to another one, as with b.png below.
        QCOMPARE(saved.at(0), QVariantList({false, folder + "/a.jpg"}));
        // JPEG is lossy, most of all at quality 40, so a difference of up to 7 is accepted. PNG is
        // lossless and is compared exactly further down.
        QVERIFY(qAbs(qRed(QImage(folder + "/a.jpg").pixel(5, 5)) - 200) < 8);

        // As a PNG: the writer's own default.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return folder + "/b.png"; });
        dialog->saveAsButton()->click();
        QVERIFY(LvTest::waitFor([&] { return saved.size() == 2; }));
        QCOMPARE(request->format, QStringLiteral("png"));
        QCOMPARE(request->quality, -1);
        QCOMPARE(saved.at(1), QVariantList({true, folder + "/b.png"}));
        QCOMPARE(QImage(folder + "/b.png").pixel(5, 5), picture(200).pixel(0, 0));
        delete dialog;
    }

    // Alpha 254 is the smallest step below opaque, so it fails any check that only looks for fully
    // clear pixels. The two formats cover premultiplied and plain alpha.
    void transparencyFrameShowsForOneTransparentPixel_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("shown");
        QTest::newRow("opaque") << int(QImage::Format_ARGB32_Premultiplied) << 255 << false;
        QTest::newRow("one pixel 254") << int(QImage::Format_ARGB32_Premultiplied) << 254 << true;
        QTest::newRow("one clear pixel") << int(QImage::Format_ARGB32) << 0 << true;
        // Pictures without alpha keep the frame as it is.
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << 255 << true;
    }

    void transparencyFrameShowsForOneTransparentPixel()
    {
        QFETCH(int, format);
        QFETCH(int, alpha);
        QFETCH(bool, shown);
        ModeSlots modes;
        Window w;
        EditorSaveDialog dialog(w.area());
        QImage image(64, 48, QImage::Format(format));
        image.fill(Qt::white);
        // The last pixel of the last row in a 64 x 48 picture, which a scan that samples or stops
        // early would miss.
        image.setPixelColor(63, 47, QColor(255, 255, 255, alpha));
        dialog.setImage("/photos", "a.png", IMG::Image(image), false);
        // The dialog is never shown, so isVisible() would be false in every row. isVisibleTo()
        // tells whether the frame would appear together with the dialog.
        QCOMPARE(dialog.transparencyFrame()->isVisibleTo(&dialog), shown);
    }

    // The project row has the option switched on, which shows that it does not reach project
    // files.
    void fileTimesStayOnlyForImageSaves_data()
    {
        QTest::addColumn<bool>("keepFileTime");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("kept");
        QTest::newRow("image, keep") << true << false << true;
        QTest::newRow("image, don't keep") << false << false << false;
        QTest::newRow("project") << true << true << false;
    }

    void fileTimesStayOnlyForImageSaves()
    {
        QFETCH(bool, keepFileTime);
        QFETCH(bool, project);
        QFETCH(bool, kept);
        storeOptions(90, keepFileTime);
        // The two flags make the name unique for each row: times10, times00 and times11.
        const QString folder = freshFolder(QString("times%1%2").arg(keepFileTime).arg(project));
        QVERIFY(picture(1, QSize(40, 30)).save(folder + "/a.png"));
        QVERIFY(FS::setFileTime(folder + "/a.png", 0, kOldTime));
        const QString target = folder + (project ? "/a.lvqprj" : "/a.png");

        ModeSlots modes;
        Window w;
        w.area()->loadImage(folder, "a.png", IMG::Image(picture(1, QSize(40, 30))));
        w.mode(0)->run(3, 0);
        auto *dialog = new EditorSaveDialog(w.area());
        QSignalSpy saved(dialog, &EditorSaveDialog::saved);
        dialog->setImage(folder, "a.png", IMG::Image(w.area()->qImage()), false);
        // Answers the file dialog of the project save with the target path.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return target; });
        if (project)
            dialog->saveProjectButton()->click();
        else
            dialog->saveButton()->click();
        QVERIFY(LvTest::waitFor([&] { return saved.size() == 1; }, 10000));
        QCOMPARE(saved.at(0).at(1).toString(), target);
        // Compared with the flag in both directions: the old time must survive when it is to be
        // kept and must be gone when it is not.
        QCOMPARE(modified(target) == kOldTime, kept);
        delete dialog;
    }

    // With backups switched on, a backup that cannot be made has to stop the save before the saver
    // starts, because the original would otherwise be overwritten with no copy of it left.
    void failedBackupWritesNothing()
    {
        storeOptions(90, true, true);
        const QString folder = freshFolder("backup");
        QVERIFY(picture(1, QSize(20, 20)).save(folder + "/a.png"));
        const QByteArray old = LvTest::readFile(folder + "/a.png");
        // A file where the backup folder should go.
        QVERIFY(QDir().mkpath(QFileInfo(SaveOptionConfig::backupPath()).absolutePath()));
        // A plain file at this path keeps the folder of the same name from being created, so the
        // backup fails.
        QVERIFY(LvTest::writeFile(SaveOptionConfig::backupPath(), "in the way"));

        ModeSlots modes;
        Window w;
        EditorSaveDialog dialog(w.area());
        QSignalSpy started(dialog.saver(), &EditorSaver::started);
        dialog.setImage(folder, "a.png", IMG::Image(picture(99, QSize(20, 20))), false);
        QString text;
        // Prepared before the click, because the message box blocks inside it. When click()
        // returns the box has been answered and its text can be compared without waiting.
        answerBox(QMessageBox::Ok, &text);
        dialog.saveButton()->click();
        QCOMPARE(text, QObject::tr("error/backup"));
        QCOMPARE(started.size(), 0);
        QCOMPARE(LvTest::readFile(folder + "/a.png"), old);
        // Makes the path free again, so that later backups can create their folder.
        QVERIFY(QFile::remove(SaveOptionConfig::backupPath()));
    }

    void failedSaveKeepsTheDialogOpen()
    {
        ModeSlots modes;
        Window w;
        auto *dialog = new EditorSaveDialog(w.area());
        QSignalSpy saved(dialog, &EditorSaveDialog::saved);
        // Comes after a failed save as well, while saved comes only after a successful one. That
        // makes it the signal to wait for here.
        QSignalSpy finished(dialog, &EditorSaveDialog::saveFinished);
        // The folder "gone" is never created, so the failure comes from the saver and not from a
        // disabled button.
        dialog->setImage(mDir + "/gone", "a.png", IMG::Image(picture(5, QSize(20, 20))), false);
        // The dialog must be visible beforehand, or the check that it stays open would mean
        // nothing.
        dialog->show();
        QString text;
        answerBox(QMessageBox::Ok, &text);
        dialog->saveButton()->click();
        QVERIFY(LvTest::waitFor([&] { return finished.size() == 1; }));
        // Which file, and why.
        QVERIFY2(text.contains("a.png") && text.contains(QObject::tr("error/nofolder")), qPrintable(text));
        QCOMPARE(saved.size(), 0);
        QVERIFY(dialog->isVisible());
        // The dialog has to be usable again, so that the user can choose another way to save.
        QVERIFY(dialog->isEnabled());
        delete dialog;
    }

    void saveToAsksBeforeItReplacesAFile()
    {
        const QString source = freshFolder("camera");
        const QString saveTo = freshFolder("saveto");
        QVERIFY(LvTest::writeFile(saveTo + "/IMG_0001.png", "another photo of the same name"));
        // The dialog takes its save-to folder from here when it is made, so the value must be
        // stored first. It is cleared again right afterwards, so that the last check can only find
        // a folder the dialog wrote itself.
        CoConfig::setValue(QStringLiteral("Editor/Save"), QVariantMap{{"folderPath", saveTo}});

        ModeSlots modes;
        Window w;
        auto *dialog = new EditorSaveDialog(w.area());
        QCOMPARE(dialog->saveToFolder(), saveTo);
        CoConfig::setValue(QStringLiteral("Editor/Save"), QVariant());
        QSignalSpy started(dialog->saver(), &EditorSaver::started);
        QSignalSpy saved(dialog, &EditorSaveDialog::saved);
        dialog->setImage(source, "IMG_0001.png", IMG::Image(picture(77, QSize(20, 20))), false);

        // No goes back to the dialog with nothing written.
        QString text;
        answerBox(QMessageBox::No, &text);
        dialog->saveToButton()->click();
        QVERIFY(text.contains("IMG_0001.png"));
        // The message shows the folder as the platform writes it, with backslashes on Windows, so
        // the expected text is converted too.
        QVERIFY(text.contains(QDir::toNativeSeparators(saveTo)));
        QCOMPARE(started.size(), 0);
        QCOMPARE(LvTest::readFile(saveTo + "/IMG_0001.png"), QByteArray("another photo of the same name"));

        // Each answer is set up right before the click that raises the question.
        answerBox(QMessageBox::Yes);
        dialog->saveToButton()->click();
        QVERIFY(LvTest::waitFor([&] { return saved.size() == 1; }));
        // True, because the picture went to the save-to folder and not over the photo's own file.
        QCOMPARE(saved.at(0), QVariantList({true, saveTo + "/IMG_0001.png"}));
        QCOMPARE(QImage(saveTo + "/IMG_0001.png").pixel(0, 0), picture(77).pixel(0, 0));

        // A free name is written without a question; a missing save-to folder is made.
        QVERIFY(QDir(saveTo).removeRecursively());
        // No answer is prepared this time, as no question may come. The folder was removed just
        // before, so the save has to create it again.
        dialog->saveToButton()->click();
        QVERIFY(LvTest::waitFor([&] { return saved.size() == 2; }));
        QVERIFY(QFile::exists(saveTo + "/IMG_0001.png"));

        // The folder is remembered when the dialog finishes.
        dialog->done(QDialog::Rejected);
        // Remembered even though the dialog was rejected, so cancelling does not lose the folder.
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Save")).value("folderPath").toString(), saveTo);
        delete dialog;
    }
};

LV_TEST_CLASS(TstSaveDialog)
#include "tst_savedialog.moc"

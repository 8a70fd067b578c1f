// Photos of another user in folders open to all, worked on in the program's main
// window as nobody would: the viewer's Rotate Right, the editor's save over the
// photo, and the viewer's Copy To and Move To of a photo of the user's over it. A
// photo the user may not change stays as it was, its name and why are told, and
// its turn is saved under another name; one the user may change but not own (its
// group may write it, or everyone in a sticky folder) is written in place and stays
// daemon's, with its inode. The files are made and checked as the superuser.
#include "LvTest.h"

#include "BatchModule.h"
#include "BatchProcessor.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CopyMoveToHelper.h"
#include "EditorArea.h"
#include "EditorSaveDialog.h"
#include "ExplorerWidget.h"
#include "FileCopyDialog.h"
#include "HistoryManager.h"
#include "ImageFileModel.h"
#include "OtherUser.h"
#include "SaveUtils.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ViewerActions.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <cstdio>
#include <sys/stat.h>

namespace otherusersphotos {

// A camera-like photo of whole blocks, so that every way of turning it turns its
// pixels or its tag alike.
const QSize kSize(3072, 2048);

bool writePhoto(const QString &path, int shade, const QSize &size = kSize)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 255 / size.width(), (y * 255 / size.height() + shade) & 0xff, (x ^ y) & 0xff);
    }
    return image.save(path, "JPEG", 90);
}

// The size it shows, its orientation applied.
QSize shownSize(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().size();
}

struct Case
{
    const char *name;
    // "rotate" in the viewer, "save" from the editor, "copy" or "move" of the user's
    // own upright photo of that name through the viewer's Copy To or Move To
    const char *how;
    bool sticky;      // in the sticky folder, else in the one open to all
    mode_t mode;      // daemon's photo, of the group nogroup (nobody's)
    bool refused;
};

const Case kCases[] = {
    {"turn of daemon's photo", "rotate", false, 0644, true},
    {"turn of daemon's photo in a sticky folder", "rotate", true, 0644, true},
    {"turn of a photo daemon's group may write", "rotate", false, 0664, false},
    {"turn of daemon's photo open to all in a sticky folder", "rotate", true, 0666, false},
    {"save over daemon's photo", "save", false, 0644, true},
    {"save over a photo daemon's group may write", "save", false, 0664, false},
    {"save over daemon's photo open to all in a sticky folder", "save", true, 0666, false},
    {"copy over daemon's photo", "copy", false, 0644, true},
    {"move over daemon's photo in a sticky folder", "move", true, 0644, true},
    {"copy over a photo daemon's group may write", "copy", false, 0664, false},
    {"move over daemon's photo open to all in a sticky folder", "move", true, 0666, false},
};

// What another user does while the user turns one of daemon's photos in the viewer:
// at the step named, of the write of the turned photo (or, where the user may not
// change the photo, of its copy saved under another name), a link to the user's
// private file in the place of what the turn made beside it. With madeBeside, the
// one file of the user's with the temporary mark beside it; else the file the step
// names, which bears that mark (nothing the turn makes may be read back by name).
struct TurnSwap
{
    const char *name;
    bool intoCopy;
    const char *step;
    bool madeBeside;
};

const TurnSwap kTurnSwaps[] = {
    {"turned where it is, the turned photo swapped", false, "staged", true},
    {"turned into a copy, the copy's new content swapped", true, "staged", true},
    {"turned into a copy, what the turn made beside the copy swapped once read", true, "read", false},
};

bool copiesOver(const Case &c)
{
    return QLatin1String(c.how) == "copy" || QLatin1String(c.how) == "move";
}

QString pathOf(const QString &root, const Case &c, int index)
{
    return QStringLiteral("%1/%2/photo%3.jpg").arg(root, c.sticky ? "sticky" : "open").arg(index);
}

// The copy saved under another name: what the child answers the save dialog with,
// or proposes the viewer's (a free numbered name beside the photo).
QString copyOf(const QString &path, const Case &c)
{
    const QFileInfo info(path);
    return QLatin1String(c.how) == "save" ? info.absolutePath() + "/mine-" + info.fileName()
                                          : info.absolutePath() + "/" + info.completeBaseName() + " (1).jpg";
}

struct Facts
{
    struct stat st;
    QByteArray bytes;
};

bool factsOf(const QString &path, Facts *facts)
{
    facts->bytes = LvTest::readFile(path);
    return ::stat(QFile::encodeName(path).constData(), &facts->st) == 0 && !facts->bytes.isEmpty();
}

} // namespace otherusersphotos

using namespace otherusersphotos;

class TstOtherUsersPhotos : public QObject
{
    Q_OBJECT

    // The child's side: the program's window, what it was told, and a folder of its own.
    MainApplicationPrivate *mProgram = nullptr;
    QStringList mTold;
    QString mOwnFolder;

    ViewerWidget *viewer() const
    {
        return qobject_cast<ViewerWidget *>(mProgram->mainWindow()->tabs().value(QStringLiteral("viewer")));
    }

    // The photo selected in the viewer, its folder shown first.
    bool selectInViewer(const QString &path)
    {
        MainWindow *window = mProgram->mainWindow();
        window->showTab(QStringLiteral("viewer"));
        ExplorerWidget *explorer = window->explorerWidget();
        const FS::PathInfo folder = FS::PathInfo::fromPath(QFileInfo(path).absolutePath());
        ViewerWidget *tab = viewer();
        // Asked again while the folder the window opened on at its start may still
        // take the place of this one.
        auto shown = [&] {
            if (explorer->currentPath().path() != folder.path())
                explorer->setCurrentPath(folder);
            return tab->fileModel()->index(path).isValid();
        };
        if (!tab || !LvTest::waitFor(shown, 20000))
            return false;
        tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(path),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }

    // The message of a failed save, once it comes: its text kept, Save As chosen.
    void whenToldChooseSaveAs()
    {
        whenShown(
            [] {
                QWidget *modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == "saveFailureMessage" ? modal : nullptr;
            },
            [this](QWidget *box) {
                if (!box)
                    return;
                mTold << static_cast<QMessageBox *>(box)->text();
                LvTest::child<QAbstractButton>(box, "saveElsewhereButton")->click();
            },
            60000);
    }

    // The log of the batch run that turned the photo, and the run's window closed.
    QString closeBatchRun()
    {
        QString log;
        for (BatchProcessor *run : mProgram->mainWindow()->findChildren<BatchProcessor *>()) {
            log += LvTest::child<QTextEdit>(run, "fullLog")->toPlainText()
                   + LvTest::child<QTextEdit>(run, "liveView")->toPlainText();
            run->close();
        }
        return log;
    }

    void rotate(const QString &path, const Case &c)
    {
        QVERIFY(selectInViewer(path));
        // The save dialog takes the name it proposes.
        QString proposed;
        SaveUtils::setSaveDialogForTesting([&proposed](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return request.path;
        });
        if (c.refused)
            whenToldChooseSaveAs();
        QTest::mouseClick(viewer()->commandButton(ViewerActions::RotateRight), Qt::LeftButton);
        const QString done = c.refused ? copyOf(path, c) : path;
        QVERIFY2(LvTest::waitFor([&] { return shownSize(done) == kSize.transposed(); }, 60000), c.name);
        if (c.refused) {
            // The run's log says it too, beside the photo's name.
            QVERIFY(LvTest::waitFor([&] { return mProgram->mainWindow()->findChildren<BatchProcessor *>().size() >= 1; }));
            QTest::qWait(400);
            const QString log = closeBatchRun();
            QVERIFY2(log.contains(QFileInfo(path).fileName()) && log.contains("belongs to daemon", Qt::CaseInsensitive),
                     qPrintable(log));
        }
        if (c.refused)
            QCOMPARE(proposed, copyOf(path, c));
        // The run under the new name ends.
        QTest::qWait(300);
        closeBatchRun();
        SaveUtils::setSaveDialogForTesting({});
    }

    void saveFromEditor(const QString &path, const Case &c)
    {
        QVERIFY(selectInViewer(path));
        QTest::mouseClick(viewer()->commandButton(ViewerActions::Edit), Qt::LeftButton);
        auto *editor = qobject_cast<EditorWidget *>(mProgram->mainWindow()->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorArea *area = editor->editorArea();
        QVERIFY(LvTest::waitFor(
            [&] { return area->imageName() == QFileInfo(path).fileName() && area->imageSize() == kSize && !area->isWaiting(); },
            30000));
        // The user turns it in the editor, and saves.
        const int entries = area->historyManager()->entryCount();
        CoIconButton *turn = shownCatalogueButton(area, QStringLiteral("RotateRight"));
        QVERIFY(turn);
        QTest::mouseClick(turn, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return area->historyManager()->entryCount() == entries + 1 && !area->isWaiting(); }, 30000));
        const QString copy = copyOf(path, c);
        SaveUtils::setSaveDialogForTesting([copy](const SaveUtils::SaveDialogRequest &) { return copy; });
        if (c.refused) {
            // Save in the dialog, over the photo: refused, and Save As from the message.
            whenModal<EditorSaveDialog>([](EditorSaveDialog *dialog) { dialog->saveButton()->click(); }, 20000);
            whenToldChooseSaveAs();
            QTest::mouseClick(LvTest::child<QAbstractButton>(area, "saveButton"), Qt::LeftButton);
        } else {
            // The direct save over the photo, without the dialog, its keys pressed in the
            // window (active again once the dialogs of the case before have gone).
            MainWindow *window = mProgram->mainWindow();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        }
        const QString done = c.refused ? copy : path;
        QVERIFY2(LvTest::waitFor([&] { return area->historyManager()->isSaved() && shownSize(done) == kSize.transposed(); }, 60000),
                 c.name);
        QCOMPARE(area->imageName(), QFileInfo(done).fileName());
        SaveUtils::setSaveDialogForTesting({});
    }

    // The user's own upright photo of the same name, in a folder of the user's, copied
    // or moved over the photo through the viewer's menu, Replace answered.
    void copyOver(const QString &path, const Case &c)
    {
        const QString folder = QFileInfo(path).absolutePath();
        const QString mine = mOwnFolder + "/" + QFileInfo(path).fileName();
        QVERIFY(writePhoto(mine, 90, kSize.transposed()));
        QVERIFY(selectInViewer(mine));
        const bool copy = QLatin1String(c.how) == "copy";
        const int code = copy ? ViewerActions::CopyTo : ViewerActions::MoveTo;
        // As the thumbnail's menu offers it, the folder among the recent ones.
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder));
        ViewerActions *actions = viewer()->viewerActions();
        actions->setCopyOrMoveToMenu(code, copy, -1);
        QMenu *menu = actions->action(code)->menu();
        emit menu->aboutToShow();
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QFileInfo(folder).fileName())
                entry = action;
        QVERIFY2(entry, c.name);
        entry->trigger();
        FileCopyDialog *dialog = nullptr;
        auto shown = [&](const char *button) {
            return LvTest::waitFor(
                [&] {
                    dialog = nullptr;
                    for (FileCopyDialog *open : mProgram->mainWindow()->findChildren<FileCopyDialog *>())
                        if (open->isVisible())
                            dialog = open;
                    return dialog && LvTest::child<QPushButton>(dialog, button)->isVisible();
                },
                20000);
        };
        QVERIFY2(shown("overwriteButton"), c.name);
        QTest::mouseClick(LvTest::child<QPushButton>(dialog, "overwriteButton"), Qt::LeftButton);
        if (c.refused) {
            // Told which and why where the dialog asks about a file, and skipped.
            QVERIFY2(LvTest::waitFor([&] { return !LvTest::child<QPushButton>(dialog, "overwriteButton")->isVisible()
                                                   && LvTest::child<QPushButton>(dialog, "skipButton")->isVisible(); },
                                     20000),
                     c.name);
            mTold << LvTest::child<QLabel>(dialog, "messageLabel")->text();
            QTest::mouseClick(LvTest::child<QPushButton>(dialog, "skipButton"), Qt::LeftButton);
        }
        // After a question the dialog stays until it is closed.
        QVERIFY2(shown("closeButton"), c.name);
        QTest::mouseClick(LvTest::child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
        QVERIFY2(LvTest::waitFor([&] { return !dialog->isVisible(); }, 20000), c.name);
        QVERIFY2(QFileInfo::exists(mine) == (copy || c.refused), c.name);
        if (!c.refused)
            QVERIFY2(shownSize(path) == kSize.transposed(), c.name);
    }

    // The program's window up as the user starts it, work done in it, the window closed.
    void inProgramWindow(const std::function<void()> &work)
    {
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        QTemporaryDir own(QStringLiteral("/tmp/lv-own-XXXXXX"));
        QVERIFY(own.isValid());
        mOwnFolder = own.path();
        MainApplicationPrivate program;
        mProgram = &program;
        program.onInit();
        MainWindow *window = program.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        work();
        window->close();
        mProgram = nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void workOnPhotosOfAnotherUser()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long daemon = LvTest::userId("daemon");
        const long nogroup = LvTest::groupId("nogroup");
        const long nobody = LvTest::userId("nobody");
        QList<Facts> before;
        int index = 0;
        for (const Case &c : kCases) {
            const QString path = pathOf(root, c, ++index);
            QVERIFY(writePhoto(path, index * 30));
            QVERIFY(LvTest::giveTo(path, daemon, nogroup, c.mode));
            Facts facts;
            QVERIFY(factsOf(path, &facts));
            before << facts;
        }

        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_OTHER_USERS_ROOT", root);
        const bool passed = LvTest::runAsUser("nobody", "otherusersphotos", "workAsAnotherUser", env, &output, 280000);
        if (!passed)
            std::fprintf(stderr, "%s\n", output.constData());
        QVERIFY2(passed, "the work as nobody failed: its output is above");

        index = 0;
        for (const Case &c : kCases) {
            const QString path = pathOf(root, c, ++index);
            const Facts &old = before.at(index - 1);
            Facts now;
            QVERIFY2(factsOf(path, &now), c.name);
            // Daemon's photo all the same: owner, group, inode, names, mode.
            QVERIFY2(long(now.st.st_uid) == daemon && long(now.st.st_gid) == nogroup, c.name);
            QVERIFY2(now.st.st_ino == old.st.st_ino && now.st.st_nlink == 1, c.name);
            QVERIFY2((now.st.st_mode & 07777) == c.mode, c.name);
            if (c.refused) {
                QVERIFY2(now.bytes == old.bytes, c.name);
                // The turn went to the copy saved under another name, the user's own.
                Facts copy;
                QVERIFY2(factsOf(copyOf(path, c), &copy) != copiesOver(c), c.name);
                if (!copiesOver(c)) {
                    QVERIFY2(long(copy.st.st_uid) == nobody, c.name);
                    QVERIFY2(shownSize(copyOf(path, c)) == kSize.transposed(), c.name);
                }
            } else {
                QVERIFY2(now.bytes != old.bytes, c.name);
                QVERIFY2(shownSize(path) == kSize.transposed(), c.name);
            }
            // What the user was told of it: the photo's name and why.
            const QString told = QString::fromUtf8(output).section("told " + QFileInfo(path).fileName() + ": ", 1).section('\n', 0, 0);
            if (c.refused)
                QVERIFY2(told.contains(QObject::tr("error/notyours").arg("daemon")), qPrintable(QString::fromUtf8(output)));
            else
                QVERIFY2(told.isEmpty(), qPrintable(told));
        }
        // Nothing of the saves is left beside the photos.
        QCOMPARE(LvTest::strangersIn({root + "/open", root + "/sticky"},
                                     QRegularExpression("^(mine-)?photo\\d+( \\(1\\))?\\.jpg$")),
                 QStringList());
    }
    // The user's Rotate Right in the viewer of daemon's 6000 x 4000 photos in a
    // folder open to all, while daemon, at a step of the turn's write (table above),
    // puts a link to the user's private file in the place of what the turn made:
    // beside the photo, which everyone may change, right before it is written in;
    // or, where the user may not change the photo and saves it turned under another
    // name, beside that copy, right before it takes its name or once it is read
    // back. The photos stay as they were, nothing of the private file reaches a file
    // daemon may read nor is the private file changed, and the user is told which
    // photo or copy was not saved and why.
    void aTurnWhileAnotherUserSwapsWhatItMade()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long daemon = LvTest::userId("daemon");
        const long nobody = LvTest::userId("nobody");
        const long nogroup = LvTest::groupId("nogroup");
        const QString open = root + "/open";
        const QString mine = root + "/mine";
        QVERIFY(QDir().mkpath(mine) && LvTest::giveTo(mine, nobody, nogroup, 0711));
        const QString secret = mine + "/private.txt";
        const QByteArray secretBytes = "SECRET of nobody";
        QVERIFY(LvTest::writeFile(secret, secretBytes));
        QVERIFY(LvTest::giveTo(secret, nobody, nogroup, 0600));
        QList<QByteArray> before;
        QStringList photos;
        int n = 0;
        for (const TurnSwap &c : kTurnSwaps) {
            const QString path = open + QStringLiteral("/harbour%1.jpg").arg(++n);
            QVERIFY(writePhoto(path, 40 * n, QSize(6000, 4000)));
            QVERIFY(LvTest::giveTo(path, daemon, nogroup, c.intoCopy ? 0644 : 0666));
            before << LvTest::readFile(path);
            photos << path;
        }
        auto copyOfPhoto = [](const QString &path) {
            return QFileInfo(path).absolutePath() + '/' + QFileInfo(path).completeBaseName() + " (1).jpg";
        };

        // daemon's act, once for each case, where its step reaches what it names.
        QSet<int> acted;
        QStringList failedActs;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3 || fields.at(0) != "step")
                return QByteArray();
            const QString target = QFile::decodeName(line.mid(fields.at(0).size() + fields.at(1).size() + 2));
            for (int i = 0; i < photos.size(); ++i) {
                const TurnSwap &c = kTurnSwaps[i];
                const QString written = c.intoCopy ? copyOfPhoto(photos.at(i)) : photos.at(i);
                const QString marked = written + ".lvtmp-";
                const bool reached = fields.at(1) == c.step
                                     && (c.madeBeside ? target == written : target.startsWith(marked));
                if (!reached || acted.contains(i))
                    continue;
                acted.insert(i);
                // What the turn made beside the name: the target of the step itself, or
                // the one file of nobody's with the mark after the name.
                QByteArray made = c.madeBeside ? QByteArray() : QFile::encodeName(target);
                if (c.madeBeside)
                    for (const QString &name : QDir(open).entryList(QDir::Files | QDir::Hidden))
                        if ((open + '/' + name).startsWith(marked) && QFileInfo(open + '/' + name).ownerId() == uint(nobody))
                            made = QFile::encodeName(open + '/' + name);
                const QByteArray link = QFile::encodeName(open + "/link") + QByteArray::number(i);
                const QByteArray to = QFile::encodeName(secret);
                if (made.isEmpty() || !LvTest::asUser("daemon", [&] {
                        return ::symlink(to.constData(), link.constData()) == 0
                               && ::rename(link.constData(), made.constData()) == 0;
                    }))
                    failedActs << QLatin1String(c.name);
            }
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_SWAPPED_PHOTOS", photos.join(':'));
        const bool passed = LvTest::runAsUser("nobody", "otherusersphotos", "turnWhileSwapped", env, &output, 280000, act);
        if (!passed)
            std::fprintf(stderr, "%s\n", output.constData());
        QVERIFY2(passed, "the work as nobody failed: its output is above");
        QCOMPARE(failedActs, QStringList());
        QCOMPARE(LvTest::readFile(secret), secretBytes);
        n = 0;
        for (const TurnSwap &c : kTurnSwaps) {
            const QString &path = photos.at(n);
            const QString copy = copyOfPhoto(path);
            const QString told = QString::fromUtf8(output).section(QStringLiteral("told %1: ").arg(n), 1).section('\n', 0, 0);
            const bool swapped = acted.contains(n);
            QVERIFY2(swapped || !c.madeBeside, c.name);
            QVERIFY2(LvTest::readFile(path) == before.at(n++), c.name);
            QVERIFY2(!LvTest::readFile(copy).contains(secretBytes), c.name);
            if (!c.intoCopy) {
                QCOMPARE(shownSize(path), QSize(6000, 4000));
                QCOMPARE(told, QObject::tr("error/notsaved").arg(QFileInfo(path).fileName(), QObject::tr("error/changedmeanwhile")));
            } else if (swapped) {
                // The copy was not made, and the run's log says which and why.
                QVERIFY2(!FS::itemExists(copy), c.name);
                const QString failed = told.section(QFileInfo(copy).fileName() + " [", 1).section(']', 0, 0);
                QVERIFY2(failed.contains(QObject::tr("error/changedmeanwhile"), Qt::CaseInsensitive), qPrintable(told));
            } else {
                // Nothing was made beside the copy to be swapped: the copy is the photo turned.
                QCOMPARE(shownSize(copy), QSize(4000, 6000));
                QVERIFY2(QFileInfo(copy).ownerId() == uint(nobody), c.name);
            }
        }
        QCOMPARE(LvTest::strangersIn({open}, QRegularExpression("^harbour\\d( \\(1\\))?\\.jpg(\\.lvtmp-\\w{6})?$")),
                 QStringList());
    }
    // Runs only as the child of the test above, as nobody: turns each photo in the
    // viewer, each step of its write told to the parent, which lets daemon act before
    // it answers; saves a photo it may not change turned under the name proposed;
    // and prints what the user was told of each.
    void turnWhileSwapped()
    {
        const QStringList photos = qEnvironmentVariable("LV_SWAPPED_PHOTOS").split(':', Qt::SkipEmptyParts);
        if (photos.isEmpty())
            return;
        LvTest::holdStepsForParent(QFile::encodeName(QFileInfo(photos.first()).absolutePath() + "/harbour"));
        inProgramWindow([&] {
            SaveUtils::setSaveDialogForTesting([](const SaveUtils::SaveDialogRequest &request) { return request.path; });
            for (int i = 0; i < photos.size(); ++i) {
                const QString &path = photos.at(i);
                const QString copy = QFileInfo(path).absolutePath() + '/' + QFileInfo(path).completeBaseName() + " (1).jpg";
                QVERIFY(selectInViewer(path));
                QString told;
                // A photo the user may not change is saved turned under another name;
                // of one the user may change, why it was not saved is kept.
                const bool mayChange = QFileInfo(path).isWritable();
                whenShown(
                    [] {
                        QWidget *modal = QApplication::activeModalWidget();
                        return modal && modal->objectName() == "saveFailureMessage" ? modal : nullptr;
                    },
                    [&told, mayChange](QWidget *box) {
                        if (!box)
                            return;
                        if (!mayChange) {
                            LvTest::child<QAbstractButton>(box, "saveElsewhereButton")->click();
                            return;
                        }
                        told = static_cast<QMessageBox *>(box)->text();
                        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                    },
                    90000);
                QTest::mouseClick(viewer()->commandButton(ViewerActions::RotateRight), Qt::LeftButton);
                // Told in a message, or in the log of the run that saved the copy.
                QString log;
                QVERIFY2(LvTest::waitFor([&] {
                    if (!told.isEmpty() || shownSize(copy) == QSize(4000, 6000))
                        return true;
                    for (BatchProcessor *run : mProgram->mainWindow()->findChildren<BatchProcessor *>())
                        if (LvTest::child<QTextEdit>(run, "fullLog")->toPlainText().contains(QFileInfo(copy).fileName()))
                            return true;
                    return false;
                }, 90000), qPrintable(path));
                QTest::qWait(300);
                if (told.isEmpty())
                    told = closeBatchRun().replace('\n', ' ');
                else
                    closeBatchRun();
                std::printf("told %d: %s\n", i, qPrintable(told));
                std::fflush(stdout);
            }
            SaveUtils::setSaveDialogForTesting({});
        });
        FS::setStepHandlerForTesting({});
    }
    // The user's Save in the editor of daemon's 6000 x 4000 photo that everyone may
    // change, in a folder open to all and in a sticky one: turned and saved twice
    // over it (each save bound to the file the one before left), turned again, and
    // before that save daemon moves the photo aside and puts a link to a private
    // photo of the user's at its name. The user's photo is untouched, daemon's is as
    // the second save left it, the link stays, and the editor says why it did not
    // save.
    void anEditorSaveOverALinkAnotherUserPutAtThePhotosName()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long daemon = LvTest::userId("daemon");
        const long nobody = LvTest::userId("nobody");
        const long nogroup = LvTest::groupId("nogroup");
        const QString mine = root + "/mine";
        QVERIFY(QDir().mkpath(mine) && LvTest::giveTo(mine, nobody, nogroup, 0711));
        QStringList photos;
        QList<QByteArray> privateBytes;
        for (const char *folder : {"open", "sticky"}) {
            const int n = photos.size();
            const QString path = QStringLiteral("%1/%2/harbour%3.jpg").arg(root, folder).arg(n);
            QVERIFY(writePhoto(path, 50 + 40 * n, QSize(6000, 4000)));
            QVERIFY(LvTest::giveTo(path, daemon, nogroup, 0666));
            const QString own = mine + QStringLiteral("/private%1.jpg").arg(n);
            QVERIFY(writePhoto(own, 120 + n, QSize(600, 400)));
            QVERIFY(LvTest::giveTo(own, nobody, nogroup, 0600));
            privateBytes << LvTest::readFile(own);
            photos << path;
        }
        auto asideOf = [](const QString &path) { return QFileInfo(path).absolutePath() + "/aside-" + QFileInfo(path).fileName(); };
        // daemon's act, when the child is about to save the third time.
        QStringList failedActs;
        QList<QByteArray> secondSaves;
        auto act = [&](const QByteArray &line) -> QByteArray {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields.at(0) != "step" || fields.at(1) != "link")
                return QByteArray();
            const int i = fields.at(2).toInt();
            const QByteArray name = QFile::encodeName(photos.value(i));
            const QByteArray aside = QFile::encodeName(asideOf(photos.value(i)));
            const QByteArray own = QFile::encodeName(mine + QStringLiteral("/private%1.jpg").arg(i));
            secondSaves << LvTest::readFile(photos.value(i));
            if (!LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0
                           && ::symlink(own.constData(), name.constData()) == 0;
                }))
                failedActs << photos.value(i);
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_LINKED_PHOTOS", photos.join(':'));
        const bool passed = LvTest::runAsUser("nobody", "otherusersphotos", "saveOverALink", env, &output, 280000, act);
        if (!passed)
            std::fprintf(stderr, "%s\n", output.constData());
        QVERIFY2(passed, "the work as nobody failed: its output is above");
        QCOMPARE(failedActs, QStringList());
        QCOMPARE(secondSaves.size(), photos.size());
        for (int i = 0; i < photos.size(); ++i) {
            const QString &path = photos.at(i);
            QCOMPARE(LvTest::readFile(mine + QStringLiteral("/private%1.jpg").arg(i)), privateBytes.at(i));
            QVERIFY2(QFileInfo(path).isSymLink(), qPrintable(path));
            // daemon's, written in place by the two saves, and left by the third.
            QCOMPARE(LvTest::readFile(asideOf(path)), secondSaves.at(i));
            QCOMPARE(shownSize(asideOf(path)), QSize(6000, 4000));
            QVERIFY(QFileInfo(asideOf(path)).ownerId() == uint(daemon));
            const QString told = QString::fromUtf8(output).section(QStringLiteral("told %1: ").arg(i), 1).section('\n', 0, 0);
            QCOMPARE(told, QObject::tr("error/notsaved").arg(QFileInfo(path).fileName(), QObject::tr("error/changedmeanwhile")));
        }
        QCOMPARE(LvTest::strangersIn({root + "/open", root + "/sticky"}, QRegularExpression("^(aside-)?harbour\\d\\.jpg$")),
                 QStringList());
    }
    // Runs only as the child of the test above, as nobody: opens each photo in the
    // editor, turns and saves it twice with the save keys, turns it again, lets the
    // parent act, saves once more and prints what it was told.
    void saveOverALink()
    {
        const QStringList photos = qEnvironmentVariable("LV_LINKED_PHOTOS").split(':', Qt::SkipEmptyParts);
        if (photos.isEmpty())
            return;
        inProgramWindow([&] {
            MainWindow *window = mProgram->mainWindow();
            for (int i = 0; i < photos.size(); ++i) {
                const QString &path = photos.at(i);
                QVERIFY(selectInViewer(path));
                QTest::mouseClick(viewer()->commandButton(ViewerActions::Edit), Qt::LeftButton);
                auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
                QVERIFY(editor);
                EditorArea *area = editor->editorArea();
                QVERIFY(LvTest::waitFor([&] {
                    return area->imageName() == QFileInfo(path).fileName() && area->imageSize() == QSize(6000, 4000)
                           && !area->isWaiting();
                }, 30000));
                QString told;
                for (int save = 0; save < 3; ++save) {
                    const int entries = area->historyManager()->entryCount();
                    CoIconButton *turn = shownCatalogueButton(area, QStringLiteral("RotateRight"));
                    QVERIFY(turn);
                    QTest::mouseClick(turn, Qt::LeftButton);
                    QVERIFY(LvTest::waitFor([&] { return area->historyManager()->entryCount() == entries + 1 && !area->isWaiting(); }, 30000));
                    if (save == 2) {
                        std::printf("step link %d\n", i);
                        std::fflush(stdout);
                        char answer[16];
                        QVERIFY(std::fgets(answer, sizeof answer, stdin));
                        whenShown(
                            [] {
                                QWidget *modal = QApplication::activeModalWidget();
                                return modal && modal->objectName() == "saveFailureMessage" ? modal : nullptr;
                            },
                            [&told](QWidget *box) {
                                if (!box)
                                    return;
                                told = static_cast<QMessageBox *>(box)->text();
                                static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                            },
                            60000);
                    }
                    window->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(window));
                    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                    if (save < 2)
                        QVERIFY2(LvTest::waitFor([&] { return area->historyManager()->isSaved() && !area->isWaiting(); }, 60000),
                                 qPrintable(path));
                }
                QVERIFY2(LvTest::waitFor([&] { return !told.isEmpty(); }, 60000), qPrintable(path));
                // Not saved: the edit is still to be saved.
                QVERIFY(!area->historyManager()->isSaved());
                std::printf("told %d: %s\n", i, qPrintable(told.replace('\n', ' ')));
                std::fflush(stdout);
                // The next photo opens without asking about this one.
                area->historyManager()->setSaved();
            }
        });
    }
    // Runs only as the child of workOnPhotosOfAnotherUser, as nobody: works on each
    // photo in the program's window as the case says, and prints what it was told.
    void workAsAnotherUser()
    {
        const QString root = qEnvironmentVariable("LV_OTHER_USERS_ROOT");
        if (root.isEmpty())
            return;
        inProgramWindow([&] {
            int index = 0;
            for (const Case &c : kCases) {
                const QString path = pathOf(root, c, ++index);
                mTold.clear();
                if (QLatin1String(c.how) == "rotate")
                    rotate(path, c);
                else if (copiesOver(c))
                    copyOver(path, c);
                else
                    saveFromEditor(path, c);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(mTold.size(), c.refused ? 1 : 0);
                for (const QString &text : qAsConst(mTold)) {
                    QVERIFY2(text.contains(QFileInfo(path).fileName()), qPrintable(text));
                    std::printf("told %s: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(QString(text).replace('\n', ' ')));
                }
            }
            std::fflush(stdout);
        });
    }
};

LV_TEST_CLASS(TstOtherUsersPhotos)
#include "tst_otherusersphotos.moc"

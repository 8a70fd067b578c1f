// The rename dialog as a user drives it: its list and buttons, runs from the dialog
// kept by the tools menu and from the viewer's rename of several files, undo, and
// the refusal to start while names collide.
#include "BatchFixture.h"

#include "../../viewer/viewer/ViewerActionsDoubles.h"
#include "BatchModule.h"
#include "BatchProcessor.h"
#include "BatchRenameDialog.h"
#include "BatchRenameListModel.h"
#include "CoSandbox.h"
#include "ExifFixture.h"
#include "FS.h"
#include "SaveNameConfig.h"
#include "CoSandboxPrompt.h"
#include "TestModal.h"
#include "ToolMenuManager.h"
#include "ToolWindowRegistry.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeView>

namespace {

QPushButton *button(const QWidget *dialog, const char *name)
{
    // Looks the button up by its object name, the same names the tests click later, such as
    // "convert", "remove", "removeall" and "add".
    return LvTest::child<QPushButton>(dialog, name);
}

QTreeView *listOf(const QWidget *dialog)
{
    return LvTest::child<QTreeView>(dialog, "renameList");
}

// Files dropped on the list as a file manager drops them.
void dropFiles(QWidget *dialog, const QStringList &paths)
{
    // Drag events are sent to the viewport rather than the tree view, because the viewport is the
    // widget that lies under the cursor.
    QWidget *viewport = listOf(dialog)->viewport();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = viewport->rect().center();
    // A drag-enter has to come before the drop, as in a real drag. Both copy and move are offered,
    // so the list has a choice to make.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    // The list must settle on copy even though move is offered: a file manager that is told "move"
    // may delete the originals once the drop is done.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
}

QStringList column(const QWidget *dialog, int col)
{
    // Reads what the view displays. Column 0 holds the current file name and column 1 the name the
    // rule would give it, with rows in list order.
    QStringList texts;
    QAbstractItemModel *model = listOf(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, col).data().toString();
    return texts;
}

QList<int> selectedRows(const QWidget *dialog)
{
    QList<int> rows;
    for (const QModelIndex &index : listOf(dialog)->selectionModel()->selectedRows())
        rows << index.row();
    // A selection model gives its rows in no fixed order, so they are sorted to let the tests
    // compare them with a plain list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void click(QWidget *widget)
{
    // Sends a real press and release to the middle of the widget, so the test goes through the
    // same signals as a user. If the click opens a modal dialog, it returns only after that dialog
    // has closed.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The replace rule typed into the naming panel.
void typeReplaceRule(QWidget *dialog, const QString &from, const QString &to = QString())
{
    // The replace rule has to be chosen first, since the two fields count only for that rule.
    // Typing "IMG_" and "trip-" turns IMG_0001.JPG into trip-0001.JPG; an empty "from" leaves each
    // name as it is.
    click(LvTest::child<QRadioButton>(dialog, "replaceRadio"));
    QLineEdit *fromEdit = LvTest::child<QLineEdit>(dialog, "replaceFromEdit");
    fromEdit->clear();
    QTest::keyClicks(fromEdit, from);
    QLineEdit *toEdit = LvTest::child<QLineEdit>(dialog, "replaceToEdit");
    toEdit->clear();
    QTest::keyClicks(toEdit, to);
}

// Waits until the object is gone; deferred deletions need QTest's wait.
bool waitDeleted(const QPointer<QObject> &object)
{
    // Gives up after 500 rounds of 10 ms, about five seconds. The QPointer turns null by itself
    // when the object is destroyed, and a pointer that is null from the start counts as deleted at
    // once.
    for (int i = 0; object && i < 500; ++i)
        QTest::qWait(10);
    return !object;
}

// Waits for the run to finish (or undo to end), then closes its window.
bool finishAndClose(QPointer<BatchProcessor> processor, int state = 3)
{
    // The wait also ends when the window disappears, as there would be no state left to read.
    // State 3 is a finished run; callers pass 5 after they have clicked "restoreButton".
    if (!processor || !LvTest::waitFor([&] { return !processor || processor->state() == state; }, 10000))
        return false;
    // The wait may have ended because the window went away, so the pointer is tested again before
    // its close button is looked up.
    if (!processor)
        return false;
    click(LvTest::child<QPushButton>(processor, "closeButton"));
    return waitDeleted(processor.data());
}

// The folder-access panel, answered by the test.
class RefusingPrompt : public CoSandboxPrompt
{
public:
    // Counts the questions, so a test can tell "asked and refused" from "not asked at all".
    int asked = 0;
    QString choose(const QString &, const QString &, const QString &) override
    {
        ++asked;
        // The empty path is the refusal: no folder was chosen.
        return QString();
    }
    // Declining the retry keeps it to one question per attempt, which the counts in the sandbox
    // test rely on.
    bool askRetry(const QString &, const QString &) override { return false; }
};

} // namespace

// Drives real dialogs on real files in one temporary directory. Each test takes its own settings
// key and its own numbered folders, so neither a saved naming nor a leftover file reaches the next
// test. Tests that change global state, such as the sandbox switches or the tool registry, put it
// back at their end.
class TstBatchRenameDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    int mKeys = 0;
    int mFolders = 0;

    // Counts up before use: the first key is "Rename1/Test", the next "Rename2/Test". A key that
    // was never saved makes the dialog start with its default naming.
    QString freshKey() { return QStringLiteral("Rename%1/Test").arg(++mKeys); }

    QString folder()
    {
        // The directories are f1, f2 and so on below the temporary one, so a full listing of a
        // folder shows just what its own test did.
        const QString dir = mTemp.path() + QStringLiteral("/f%1").arg(++mFolders);
        QDir().mkpath(dir);
        return dir;
    }

    static QStringList files(const QString &dir, const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            // The content carries the original name, for example "bytes of a.jpg". After a rename,
            // an overwrite or an undo it still tells which file ended up under a name.
            LvTest::writeFile(dir + "/" + name, "bytes of " + name.toUtf8());
            paths << dir + "/" + name;
        }
        return paths;
    }

    static QStringList folderNames(const QString &dir)
    {
        // Hidden files are listed too, so an exact comparison also notices a hidden file left
        // behind by a run. Sorting by name respects case: "a_COPY.jpg" comes before "a_copy.jpg".
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // Titles, hints and messages are compared with English texts further down, so the language
        // is settled before the first dialog is built.
        useEnglishQuietly();
    }

    void emptyListThenFiles()
    {
        BatchRenameDialog dialog(freshKey());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *hint = LvTest::child<QLabel>(&dialog, "dropHint");
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Drop files here, or add them"));
        // The hint lies over the middle of the list.
        QTreeView *list = listOf(&dialog);
        // One pixel of difference is allowed because the centre of a rectangle is rounded to whole
        // pixels.
        QVERIFY(qAbs(hint->geometry().center().x() - list->geometry().center().x()) <= 1);
        // These buttons act on rows, so without rows they must be disabled; only adding is
        // possible.
        for (const char *name : {"convert", "remove", "removeall"})
            QVERIFY2(!button(&dialog, name)->isEnabled(), name);
        QVERIFY(button(&dialog, "add")->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rename"));

        const QString dir = folder();
        dropFiles(&dialog, files(dir, {"IMG_0001.JPG"}));
        QVERIFY(!hint->isVisible());
        QCOMPARE(column(&dialog, 0), QStringList({"IMG_0001.JPG"}));
        // The stored naming is empty: the prefix rule with its default.
        QCOMPARE(column(&dialog, 1), QStringList({"rename_IMG_0001.JPG"}));
        QVERIFY(button(&dialog, "convert")->isEnabled());
        QVERIFY(button(&dialog, "removeall")->isEnabled());
        QVERIFY(button(&dialog, "remove")->isEnabled()); // the added row is selected

        // A rule that keeps every name leaves nothing to run.
        typeReplaceRule(&dialog, QString());
        QCOMPARE(column(&dialog, 1), QStringList({"IMG_0001.JPG"}));
        QVERIFY(!button(&dialog, "convert")->isEnabled());
        typeReplaceRule(&dialog, "IMG_", "trip-");
        QCOMPARE(column(&dialog, 1), QStringList({"trip-0001.JPG"}));
        QVERIFY(button(&dialog, "convert")->isEnabled());

        // Emptying the list has to lead back to the starting state, with the hint shown and
        // nothing to run.
        click(button(&dialog, "removeall"));
        QVERIFY(hint->isVisible());
        QVERIFY(!button(&dialog, "convert")->isEnabled());
    }

    void addedFilesAreSelected()
    {
        BatchRenameDialog dialog(freshKey());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString dir = folder();
        const QStringList paths = files(dir, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
        dropFiles(&dialog, paths.mid(0, 1));

        // The answer is set up before the button is clicked, because the click does not return
        // while the file dialog is open.
        whenModal<QFileDialog>([&](QFileDialog *open) {
            open->setDirectory(dir);
            // Several files are given to the file dialog as quoted names separated by a space,
            // relative to the directory set above.
            LvTest::child<QLineEdit>(open, "fileNameEdit")->setText("\"b.jpg\" \"c.jpg\"");
            // QFileDialog declares accept() protected, while it is public in QDialog; the cast
            // makes the call possible and still reaches the override.
            static_cast<QDialog *>(open)->accept();
        });
        click(button(&dialog, "add"));
        QCOMPARE(column(&dialog, 0), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        // Only the two added rows are selected, not a.jpg in row 0, and the first of them becomes
        // the current row.
        QCOMPARE(selectedRows(&dialog), QList<int>({1, 2}));
        QCOMPARE(listOf(&dialog)->currentIndex().row(), 1);

        // A drop of a listed file and two new ones selects the new ones only.
        dropFiles(&dialog, {paths.at(0), paths.at(3), paths.at(4)});
        // a.jpg was dropped a second time but keeps its single row 0. The new files land in rows 3
        // and 4, which are then the whole selection.
        QCOMPARE(column(&dialog, 0), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
        QCOMPARE(selectedRows(&dialog), QList<int>({3, 4}));
        QCOMPARE(listOf(&dialog)->currentIndex().row(), 3);

        // Removing takes out the selected rows, here 3 and 4, and leaves the others in their
        // order.
        click(button(&dialog, "remove"));
        QCOMPARE(column(&dialog, 0), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        QVERIFY(button(&dialog, "removeall")->isEnabled());
    }

    void folderAccessIsAskedOnlyWhenSandboxed()
    {
        const QString dir = folder();
        const QStringList paths = files(dir, {"a.jpg", "b.jpg"});
        RefusingPrompt prompt;
        // The prompt and the sandbox switches are global, so this test replaces them for every
        // dialog until it resets them at the end.
        CoSandboxPrompt::setInstance(&prompt);
        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({dir});
        BatchRenameDialog dialog(freshKey());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        whenModal<QFileDialog>([&](QFileDialog *open) { chooseFile(open, paths.at(0)); static_cast<QDialog *>(open)->accept(); });
        click(button(&dialog, "add"));
        QCOMPARE(prompt.asked, 1);
        dropFiles(&dialog, paths);
        // The drop holds two files of the same denied folder, yet the count rises by just one: the
        // question is put per folder, not per file.
        QCOMPARE(prompt.asked, 2);
        // After a refusal no row is added, neither from the file dialog nor from the drop.
        QCOMPARE(dialog.model()->rowCount(), 0);

        // The folder stays on the denied list; only the sandbox is switched off. The unchanged
        // count further down shows that the list alone does not trigger a question.
        CoSandbox::setEnabledForTesting(false);
        dropFiles(&dialog, paths);
        whenModal<QFileDialog>([&](QFileDialog *open) { chooseFile(open, dir + "/x.jpg"); static_cast<QDialog *>(open)->accept(); });
        // The callback above runs only during the click below, so x.jpg exists by the time it is
        // chosen.
        files(dir, {"x.jpg"});
        click(button(&dialog, "add"));
        QCOMPARE(prompt.asked, 2);
        QCOMPARE(column(&dialog, 0), QStringList({"a.jpg", "b.jpg", "x.jpg"}));
        CoSandbox::setDeniedDirsForTesting({});
        // The prompt is a local of this test, so the global pointer is cleared before the object
        // goes out of scope.
        CoSandboxPrompt::setInstance(nullptr);
    }

    // The tools menu's window goes on with the files a run left.
    void modelessRunKeepsWhatWasNotRenamed()
    {
        BatchRenameDialog dialog(freshKey());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString dir = folder();
        const QStringList paths = files(dir, {"a.jpg", "b.jpg", "c.jpg"});
        dropFiles(&dialog, paths);
        QFile::remove(paths.at(2)); // gone before the run: its rename fails
        QSignalSpy changed(dialog.model(), &QAbstractItemModel::dataChanged);
        click(button(&dialog, "convert"));
        // Held in a QPointer because the run's window is deleted after it is closed, and the wait
        // for that needs a pointer that turns null.
        QPointer<BatchProcessor> processor = dialog.processor();
        QVERIFY(processor);
        QCOMPARE(processor->parent(), &dialog);
        QVERIFY(finishAndClose(processor));
        // The rows of a.jpg and b.jpg leave the list because their renames worked. c.jpg failed
        // and stays, so it can be tried again.
        QCOMPARE(column(&dialog, 0), QStringList({"c.jpg"}));
        QCOMPARE(folderNames(dir), QStringList({"rename_a.jpg", "rename_b.jpg"}));
        QVERIFY(button(&dialog, "convert")->isEnabled());

        // Undone renames keep their rows.
        const QStringList more = files(dir, {"d.jpg", "e.jpg"});
        // Clears the row of c.jpg left by the first run, so the second run deals with d.jpg and
        // e.jpg alone.
        click(button(&dialog, "removeall"));
        dropFiles(&dialog, more);
        click(button(&dialog, "convert"));
        processor = dialog.processor();
        QVERIFY(LvTest::waitFor([&] { return processor && processor->state() == 3; }, 10000));
        // The undo is started only after state 3, when both renames are done; the wait for state 5
        // then covers the undo itself.
        click(LvTest::child<QPushButton>(processor, "restoreButton"));
        QVERIFY(finishAndClose(processor, 5));
        QCOMPARE(column(&dialog, 0), QStringList({"d.jpg", "e.jpg"}));
        // Undo reaches back over the second run only: d.jpg and e.jpg have their names again,
        // while the first run's rename_a.jpg and rename_b.jpg remain.
        QCOMPARE(folderNames(dir), QStringList({"d.jpg", "e.jpg", "rename_a.jpg", "rename_b.jpg"}));
        QCOMPARE(LvTest::readFile(more.at(1)), QByteArray("bytes of e.jpg"));
    }

    // Overwriting a file outside the list, then undoing, brings back both files.
    void overwriteThenRestore()
    {
        BatchRenameDialog dialog(freshKey());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString dir = folder();
        // This file takes the name a.jpg will get, but is not in the list. So the run does start,
        // and the clash becomes a question during the run instead of a refusal before it.
        files(dir, {"rename_a.jpg"});
        dropFiles(&dialog, files(dir, {"a.jpg"}));
        whenModal<QMessageBox>([](QMessageBox *box) { click(LvTest::child<QPushButton>(box, "overwriteall")); });
        click(button(&dialog, "convert"));
        QPointer<BatchProcessor> processor = dialog.processor();
        QVERIFY(LvTest::waitFor([&] { return processor && processor->state() == 3; }, 10000));
        // The target now holds the bytes of a.jpg, which shows that it was really replaced. The
        // undo must therefore bring back the old content as well as the old name.
        QCOMPARE(LvTest::readFile(dir + "/rename_a.jpg"), QByteArray("bytes of a.jpg"));
        click(LvTest::child<QPushButton>(processor, "restoreButton"));
        QVERIFY(finishAndClose(processor, 5));
        QCOMPARE(folderNames(dir), QStringList({"a.jpg", "rename_a.jpg"}));
        QCOMPARE(LvTest::readFile(dir + "/a.jpg"), QByteArray("bytes of a.jpg"));
        QCOMPARE(LvTest::readFile(dir + "/rename_a.jpg"), QByteArray("bytes of rename_a.jpg"));
    }

    void collidingNamesStartNothing_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modeless") << false;
        QTest::newRow("modal") << true;
    }
    void collidingNamesStartNothing()
    {
        QFETCH(bool, modal);
        auto *dialog = new BatchRenameDialog(freshKey());
        const QString dir = folder();
        // The names differ only in case, so the folder must be on a file system that tells case
        // apart.
        const QStringList paths = files(dir, {"a_copy.jpg", "a_COPY.jpg"});
        QString message;
        auto tryConvert = [&] {
            typeReplaceRule(dialog, "_copy");
            // The replacement ignores case: taking "_copy" out of both names gives a.jpg twice,
            // which is the collision wanted here.
            QCOMPARE(column(dialog, 1), QStringList({"a.jpg", "a.jpg"}));
            whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            click(button(dialog, "convert"));
        };
        // Stays -1 when exec() is not called, so the modeless row can be told from a modal one
        // that returned 0.
        int result = -1;
        if (modal) {
            // exec() blocks until the dialog closes, so the steps are queued beforehand and run
            // once the dialog is visible.
            whenShown([dialog] { return dialog->isVisible() ? dialog : nullptr; },
                      [&](QWidget *) {
                          tryConvert();
                          // The refused start leaves the dialog open. Rejecting it ends exec()
                          // with 0, the result checked below.
                          dialog->reject();
                      },
                      5000);
            result = dialog->exec(paths);
        } else {
            dialog->show();
            dropFiles(dialog, paths);
            tryConvert();
        }
        QCOMPARE(message, QStringLiteral("\"a_copy.jpg\" cannot be renamed to \"a.jpg\": another file of the list has "
                                         "or gets that name, or it is no valid file name. Change the naming or remove "
                                         "one of the files."));
        // No run was created, so the files on disk must still have their old names.
        QVERIFY(!dialog->processor());
        QCOMPARE(result, modal ? 0 : -1);
        QCOMPARE(folderNames(dir), QStringList({"a_COPY.jpg", "a_copy.jpg"}));
        QCOMPARE(dialog->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), dialog->warningColor());
        delete dialog;
    }

    // A rule naming by the capture date: the list marks, before anything runs, the
    // row of a file without one with the date it uses instead and where it came
    // from; the photo with a capture date and every row of a rule that asks for the
    // file time or today stay unmarked.
    void dateFallbackIsMarked_data()
    {
        QTest::addColumn<int>("dateType");
        QTest::addColumn<bool>("marked");
        QTest::newRow("capture date") << int(SaveNameConfig::Exif) << true;
        QTest::newRow("file time") << int(SaveNameConfig::File) << false;
        QTest::newRow("now") << int(SaveNameConfig::Now) << false;
    }
    void dateFallbackIsMarked()
    {
        QFETCH(int, dateType);
        QFETCH(bool, marked);
        const QString key = freshKey();
        // The rule is saved under the key before the dialog is built with the same key, which is
        // how the dialog comes to use it.
        SaveNameConfig rule;
        rule.setConfigKey(key);
        rule.mode = SaveNameConfig::Advanced;
        rule.prefix.clear();
        rule.suffix.clear();
        // With the separator and date format below, this puts the date before the name: IMG_1.jpg
        // taken on 1 June 2021 becomes 20210601_IMG_1.jpg.
        rule.nameFormat = QStringLiteral("DN");
        rule.separator = QStringLiteral("_");
        rule.dateType = SaveNameConfig::DateType(dateType);
        rule.dateFormat = QStringLiteral("YYYYMMDD");
        rule.save();

        const QString dir = folder();
        const QString photo = dir + "/IMG_1.jpg";
        QVERIFY(LvTest::writeFile(photo, ExifFixture::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Photo.DateTimeOriginal"] = "2021:06:01 10:20:30";
        })));
        const QString plain = files(dir, {"scan.jpg"}).first();
        QVERIFY(FS::setFileTime(plain, 0, QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch()));
        const QFileInfo plainInfo(plain);
        // Not every system reports a creation time. The fallback date is the creation time where
        // there is one and the modification time otherwise, so the test reads back what this file
        // really has.
        const bool created = plainInfo.birthTime().isValid();
        const QDateTime fileTime = created ? plainInfo.birthTime() : plainInfo.lastModified();

        BatchRenameDialog dialog(key);
        dialog.show();
        dropFiles(&dialog, {photo, plain});
        QAbstractItemModel *model = listOf(&dialog)->model();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex photoName = model->index(0, 1);
        const QModelIndex plainName = model->index(1, 1);
        // The photo has a capture date, so its row is unmarked for all three date types, with
        // neither a colour nor a tooltip.
        QVERIFY(!photoName.data(Qt::ForegroundRole).isValid());
        QVERIFY(photoName.data(Qt::ToolTipRole).toString().isEmpty());
        if (dateType == SaveNameConfig::Exif)
            QCOMPARE(photoName.data().toString(), QStringLiteral("20210601_IMG_1.jpg"));
        if (!marked) {
            QVERIFY(!plainName.data(Qt::ForegroundRole).isValid());
            QVERIFY(plainName.data(Qt::ToolTipRole).toString().isEmpty());
            return;
        }
        QCOMPARE(plainName.data().toString(), fileTime.toString(QStringLiteral("yyyyMMdd")) + "_scan.jpg");
        QCOMPARE(plainName.data(Qt::ForegroundRole).value<QColor>(), dialog.model()->fallbackColor());
        // A fallback date is a notice and not an obstacle, so its colour must differ from the one
        // that marks a name clash.
        QVERIFY(dialog.model()->fallbackColor() != dialog.warningColor());
        const QString tip = plainName.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(fileTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), qPrintable(tip));
        QVERIFY2(tip.contains(created ? "creation time" : "modification time"), qPrintable(tip));
        QVERIFY(!tip.contains("cannot be renamed"));
        // Nothing was renamed by looking.
        QCOMPARE(folderNames(dir), QStringList({"IMG_1.jpg", "scan.jpg"}));
    }

    void cancelSavesTheNaming()
    {
        const QString key = freshKey();
        const QString dir = folder();
        {
            // The inner scope destroys the dialog before another one is opened with the same key,
            // so the naming can only have come from the saved settings.
            BatchRenameDialog dialog(key);
            whenShown([&dialog] { return dialog.isVisible() ? &dialog : nullptr; },
                      [&](QWidget *) {
                          QLineEdit *prefix = LvTest::child<QLineEdit>(&dialog, "prefixEdit");
                          prefix->clear();
                          QTest::keyClicks(prefix, "trip_");
                          // Escape cancels the dialog, hence the 0 from exec(); the prefix typed
                          // just before must be kept all the same.
                          QTest::keyClick(&dialog, Qt::Key_Escape);
                      },
                      5000);
            QCOMPARE(dialog.exec(files(dir, {"x.jpg"})), 0);
        }
        BatchRenameDialog again(key);
        // The files go straight into the model; the dialog need not be shown for the new names to
        // be worked out.
        again.model()->loadFiles({dir + "/x.jpg"}, -1, nullptr, nullptr);
        QCOMPARE(again.model()->newNameAt(0), QStringLiteral("trip_x.jpg"));
        // A different key still gives the default prefix, so the naming is stored per key and not
        // shared.
        BatchRenameDialog other(freshKey());
        other.model()->loadFiles({dir + "/x.jpg"}, -1, nullptr, nullptr);
        QCOMPARE(other.model()->newNameAt(0), QStringLiteral("rename_x.jpg"));
    }

    void toolsMenuKeepsOneWindowPerMainWindow()
    {
        // Registration is global, so it is undone at the end of the test.
        BatchModule::registerModule();
        QVERIFY(ToolWindowRegistry::hasTool("rename"));
        QWidget first;
        QWidget second;
        ToolMenuManager firstMenus(&first);
        ToolMenuManager secondMenus(&second);
        QMenu firstMenu;
        QMenu secondMenu;
        firstMenus.createMenu(&firstMenu);
        secondMenus.createMenu(&secondMenu);
        auto trigger = [](QMenu &menu) {
            // The entry is found by its command property, and its visible text is checked
            // separately.
            for (QAction *action : menu.actions())
                if (action->property("_cmd").toString() == QLatin1String("rename")) {
                    QCOMPARE(action->text(), QStringLiteral("Rename"));
                    action->trigger();
                    return;
                }
            QFAIL("no rename entry");
        };
        trigger(firstMenu);
        auto *window = qobject_cast<BatchRenameDialog *>(firstMenus.window("rename"));
        QVERIFY(window);
        QCOMPARE(window->settingsKey(), QStringLiteral("Batch/Rename"));
        QCOMPARE(window->parentWidget(), &first);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        // The list survives closing and opening again.
        dropFiles(window, files(folder(), {"kept.jpg"}));
        window->close();
        trigger(firstMenu);
        // Closing only hides the window: the menu brings back the same object, and its rows with
        // it.
        QCOMPARE(firstMenus.window("rename"), window);
        QVERIFY(window->isVisible());
        QCOMPARE(column(window, 0), QStringList({"kept.jpg"}));

        // The other main window's menu builds a window of its own, since each manager keeps its
        // own set.
        trigger(secondMenu);
        QVERIFY(secondMenus.window("rename"));
        QVERIFY(secondMenus.window("rename") != window);
        ToolWindowRegistry::unregisterTool("rename");
        ViewerServices::setBatchService(nullptr);
    }

    // Renaming several files from the viewer: the dialog prepares the run, the viewer
    // starts it and hears of every renamed file, also of the undo.
    void viewerRenamesSeveralFiles()
    {
        BatchModule::registerModule();
        QWidget owner;
        ViewerActions table({}, true, &owner);
        RecordingHandler handler;
        table.setHandler(&handler);
        const QString dir = folder();
        const QStringList paths = files(dir, {"IMG_1.jpg", "IMG_2.jpg"});
        QVERIFY(table.isAvailable(ViewerActions::Rename));
        QSignalSpy renamed(&table, &ViewerActionTable::fileRenamed);
        // The dialog is deleted after the viewer is done with it, so the pointer must notice that;
        // the wait below depends on it.
        QPointer<BatchRenameDialog> dialog;
        whenModal<BatchRenameDialog>([&](BatchRenameDialog *shown) {
            dialog = shown;
            QCOMPARE(shown->settingsKey(), QStringLiteral("Viewer/Rename"));
            QCOMPARE(listOf(shown)->currentIndex().row(), 0);
            click(button(shown, "convert"));
        });
        table.renameMultipleAction(paths);
        QVERIFY(waitDeleted(dialog.data()));
        QVERIFY(LvTest::waitFor([&] { return renamed.size() == 2; }, 10000));
        // The signal carries the old path first and the new path second.
        QCOMPARE(renamed.at(0).at(0).toString(), paths.at(0));
        QCOMPARE(renamed.at(0).at(1).toString(), dir + "/rename_IMG_1.jpg");
        QCOMPARE(folderNames(dir), QStringList({"rename_IMG_1.jpg", "rename_IMG_2.jpg"}));

        // The dialog is gone by now, so the run's window is found as the active modal widget. It
        // belongs to the viewer's owner widget, unlike a run started from the modeless dialog.
        auto *processor = qobject_cast<BatchProcessor *>(QApplication::activeModalWidget());
        QVERIFY(processor);
        QCOMPARE(processor->parent(), &owner);
        QVERIFY(LvTest::waitFor([&] { return processor->state() == 3; }, 10000));
        click(LvTest::child<QPushButton>(processor, "restoreButton"));
        QVERIFY(finishAndClose(processor, 5));
        // Two signals for the renames and two for the undo.
        QCOMPARE(renamed.size(), 4);
        // The undo goes backwards: the third signal is the first undo step and gives IMG_2.jpg,
        // the file renamed last, its old name.
        QCOMPARE(renamed.at(2).at(1).toString(), paths.at(1));
        QCOMPARE(folderNames(dir), QStringList({"IMG_1.jpg", "IMG_2.jpg"}));
        ViewerServices::setBatchService(nullptr);
        ToolWindowRegistry::unregisterTool("rename");
    }
};

LV_TEST_CLASS(TstBatchRenameDialog)
#include "tst_batchrenamedialog.moc"

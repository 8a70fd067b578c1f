// Batch runs in the program's main window over a folder of camera photos among
// which lie files that give no picture, an empty file and a text file named as a
// JPEG: the batch editor's save (its progress dialog's read errors answered Skip
// All) and the viewer's Resize of every file of the folder. Each run ends saying
// how many photos it saved and how many files it could not read, where the photos
// went, and each unread file by name with why.
#include "LvTest.h"

#include "BatchBottomFrame.h"
#include "BatchModule.h"
#include "BatchProcessor.h"
#include "BatchResizeDialog.h"
#include "BatchSaveDialog.h"
#include "BatchSaveProgressDialog.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "MainWindow.h"
#include "SaveLocationConfig.h"
#include "ShowInFinderDialog.h"
#include "TestCameraPhoto.h"
#include "TestModal.h"
#include "TestViewerFolder.h"
#include "TnListModel.h"
#include "ViewerActions.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QDialogButtonBox>
#include <QImageReader>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>

// Drives two batch runs over one shared folder, each in a main window of its own, and compares the
// reports and the files written with fixed texts and names. initTestCase() builds the folder once
// and init() clears stored settings before each test, so a test writes its own settings after that
// and before it constructs MainWindow. Handlers for the dialogs are set up before the click or
// trigger that brings the dialogs up; they copy what they see into locals, which are compared once
// the run is over. The editor's run writes to a separate folder, the viewer's beside the sources.
class TstBatchUnread : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;
    // Full paths in name order, filled once and read by both tests. The unread pair stands in the
    // order in which unreadLines() names it.
    QStringList mFiles;

    // What the end says of the two unread files, in the viewer's and editor's words.
    static QStringList unreadLines()
    {
        // Both tests expect these lines at the very end of their report, so another bad file in
        // mFiles needs its line here and a new count in both tests.
        return {"2 files were left out:", "empty.jpg: The file is empty.", "notes.jpg: The file is not an image."};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
        mFolder = LvTest::newTempDir(mHolder) + "/Harbour";
        QVERIFY(QDir().mkpath(mFolder));
        // Two photos of a camera's size, an empty file and a shopping list.
        QVERIFY(writeCameraPhoto(mFolder + "/DSC_0001.jpg", QSize(6000, 4000), 20));
        // A byte copy gives the second photo the same 6000 x 4000 size, which the tests check on
        // the second output.
        QVERIFY(QFile::copy(mFolder + "/DSC_0001.jpg", mFolder + "/DSC_0002.jpg"));
        QVERIFY(LvTest::writeFile(mFolder + "/empty.jpg", QByteArray()));
        QVERIFY(LvTest::writeFile(mFolder + "/notes.jpg", "milk, bread, a new memory card"));
        for (const char *name : {"DSC_0001.jpg", "DSC_0002.jpg", "empty.jpg", "notes.jpg"})
            mFiles << mFolder + "/" + name;
    }

    void init()
    {
        // Qt Test calls init() before each test function, so the save location that the editor's
        // test stores under Batch is set after this clearing.
        CoConfig::deleteCategory(QStringLiteral("Batch"));
        QFile::remove(BatchWidget::automaticRecipePath());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        // The resize dialog is accepted as it opens, so the resize_ names and the unchanged size
        // expected later rest on no choice left over from another run.
        CoConfig::setValue(QStringLiteral("Viewer/Resize"), QVariantMap());
    }

    void batchEditorSaveNamesTheFilesItCouldNotRead()
    {
        // Only the parent exists at this point; the test never makes Edited itself, so the save
        // has to.
        const QString out = LvTest::newTempDir(mHolder) + "/Edited";
        SaveLocationConfig location;
        location.setConfigKey(QStringLiteral("Batch/Save"));
        location.type = SaveLocationConfig::CustomFolder;
        location.customFolder = out;
        location.save();
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("batch"));

        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tab = qobject_cast<BatchWidget *>(window.tabs().value(QStringLiteral("batch")));
        QVERIFY(tab);
        tab->loadFiles(mFiles);
        // All four files count as rows, the unreadable two included; the preview shows that a
        // picture has been loaded as well.
        QVERIFY(LvTest::waitFor([&] { return tab->listModel()->rowCount() == 4 && !tab->previewImage().isNull(); },
                                60000));

        whenModal<BatchSaveDialog>([](BatchSaveDialog *dialog) {
            QTest::mouseClick(LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QTest::mouseClick(LvTest::child<CoIconButton>(tab->bottomFrame(), "saveButton"), Qt::LeftButton);

        // The first file that gives no picture is asked about; Skip All skips the other.
        BatchSaveProgressDialog *progress = nullptr;
        // The dialog is looked up anew on each poll, as it may not exist yet. A visible Skip All
        // button means the run has stopped at a read error and waits for an answer.
        QVERIFY(LvTest::waitFor(
            [&] {
                progress = window.findChild<BatchSaveProgressDialog *>();
                return progress && progress->isVisible()
                       && LvTest::child<QPushButton>(progress, "skipAllButton")->isVisible();
            },
            120000));
        QCOMPARE(LvTest::child<QLabel>(progress, "errorLabel")->text(), QObject::tr("error/read"));
        QString summary;
        QString details;
        // The object name picks out the summary, as the progress dialog or another box may be the
        // active modal widget while this waits.
        whenShown(
            [] {
                QWidget *modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == "saveSummary" ? modal : nullptr;
            },
            [&](QWidget *widget) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box)
                    return;
                summary = box->text();
                details = box->informativeText();
                box->button(QMessageBox::Ok)->click();
            },
            120000);
        // After it, the notice of the photos written.
        bool noticed = false;
        // Set up before Skip All is clicked, like the summary's handler, because that one click
        // lets the run go on to both.
        whenModal<ShowInFinderDialog>(
            [&noticed](ShowInFinderDialog *notice) {
                noticed = true;
                notice->reject();
            },
            120000);
        QTest::mouseClick(LvTest::child<QPushButton>(progress, "skipAllButton"), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return noticed; }, 120000));
        QVERIFY(LvTest::waitFor([&] { return tab->processing()->mode() == BatchWidgetPrivate::Mode::Preview; },
                                30000));

        QCOMPARE(summary, QStringLiteral("2 saved, 2 not read"));
        // Six lines in all: the heading, the folder, a blank line, then the three of
        // unreadLines().
        QCOMPARE(details.split('\n'), (QStringList{"They are in:", out, ""} + unreadLines()));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{"DSC_0001.jpg", "DSC_0002.jpg"}));
        // QImageReader takes the size from the file itself, so a preview-sized result would fail
        // here.
        QCOMPARE(QImageReader(out + "/DSC_0002.jpg").size(), QSize(6000, 4000));
    }

    void viewerResizeNamesTheFilesItCouldNotRead()
    {
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ViewerWidget *viewer = selectInViewerFolder(&window, mFolder, mFiles);
        QVERIFY(viewer);

        bool asked = false;
        whenModal<BatchResizeDialog>([&asked](BatchResizeDialog *dialog) {
            asked = true;
            QTest::mouseClick(LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        viewer->viewerActions()->action(ViewerActions::Resize)->trigger();
        // Checked with no wait: the dialog has to be opened and answered before trigger() returns.
        QVERIFY(asked);
        BatchProcessor *run = nullptr;
        QVERIFY(LvTest::waitFor(
            [&] {
                // Cleared on each poll so that a pointer to a widget deleted since the last one is
                // never used. The enabled Close button marks the end of the run.
                run = nullptr;
                for (QWidget *widget : QApplication::allWidgets())
                    if (auto *processor = qobject_cast<BatchProcessor *>(widget))
                        run = processor;
                return run && run->isVisible() && LvTest::child<QPushButton>(run, "closeButton")->isEnabled();
            },
            120000));
        // The end of the log, under each file's own line, and in view.
        auto *fullLog = LvTest::child<QTextEdit>(run, "fullLog");
        const QString log = fullLog->toPlainText();
        QVERIFY(fullLog->isVisible());
        // Without this check a log short enough to fit would pass the next comparison as 0 against
        // 0, proving nothing about scrolling.
        QVERIFY(fullLog->verticalScrollBar()->maximum() > 0);
        QCOMPARE(fullLog->verticalScrollBar()->value(), fullLog->verticalScrollBar()->maximum());
        const QStringList end = QStringList{"----- 2 saved, 2 not read", "", "They are in:", mFolder, ""}
                                + unreadLines();
        QVERIFY2(log.trimmed().endsWith(end.join('\n')), qPrintable(log));
        // The file's own line in the log carries a general message; the exact reason, that it is
        // empty, comes in the closing lines.
        QVERIFY2(log.contains("empty.jpg [The file could not be read.]"), qPrintable(log));
        QTest::mouseClick(LvTest::child<QPushButton>(run, "closeButton"), Qt::LeftButton);
        // The filter leaves out the four sources in the same folder; two matches show that the
        // unread files left no output.
        QCOMPARE(QDir(mFolder).entryList({"resize_*"}, QDir::Files, QDir::Name),
                 (QStringList{"resize_DSC_0001.jpg", "resize_DSC_0002.jpg"}));
        QCOMPARE(QImageReader(mFolder + "/resize_DSC_0002.jpg").size(), QSize(6000, 4000));
    }
};

// The .moc include that follows supplies the meta-object code which a Q_OBJECT class declared in a
// .cpp needs in order to link.
LV_TEST_CLASS(TstBatchUnread)
#include "tst_batchunread.moc"

/*
 * Runs the result dialog around the real stacking job and checks what it shows, saves and hands
 * on, and how it cancels or fails. exec() blocks until the dialog closes, so each test arranges
 * its actions first and they run inside the dialog's event loop. A failed check in such a callback
 * only leaves the callback, which is why values are carried out through captured variables and
 * judged after exec() returns. Settings and the save dialog hook are shared between tests and must
 * be put back.
 */
#include "LvTest.h"

#include "AddressSpaceLimit.h"
#include "BatchImageStacksPreviewFrame.h"
#include "BatchImageStacksProgressDialog.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FilterImageStacksWorker.h"
#include "JpegQualityDialog.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "StackFixture.h"
#include "TestModal.h"

#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <functional>

using namespace StackFixture;

namespace {

// Shots of one generated picture, each moved a little.
QList<QImage> resultShots(int count, int w = 240, int h = 180)
{
    // The picture is 20 pixels larger than a shot each way, room for the shifted windows: shot 0
    // starts at (0, 10), shot 3 at (6, 7). More than eleven shots would leave the picture.
    const cv::Mat picture = texturedPicture(h + 20, w + 20, 31);
    QList<QImage> shots;
    for (int i = 0; i < count; ++i)
        shots << shotImage(picture(cv::Rect(2 * i, 10 - i, w, h)).clone());
    return shots;
}

// Runs a result dialog on the shots; act runs once the job has finished (or at
// once when finished is false), and closes the dialog unless it did.
int runResult(BatchImageStacksProgressDialog &dialog, const QList<QImage> &shots,
              const std::function<void()> &act, bool finished = true)
{
    // Arranged before exec(), which does not return until the dialog is closed. The first lambda
    // names the dialog as ready once it is visible and, if asked for, has a result.
    whenShown(
        [&dialog, finished]() -> QWidget * {
            const bool done = dialog.result().isNull() == false;
            return dialog.isVisible() && (!finished || done) ? &dialog : nullptr;
        },
        [&dialog, act](QWidget *shown) {
            // Without a dialog there is nothing to act on, so the checks of the caller do not run.
            if (!shown)
                return;
            act();
            // Skips a dialog that act has closed, and one whose job is still running, which is
            // left to end by itself.
            if (dialog.isVisible() && !dialog.waitingWidget()->isActive())
                dialog.reject();
        },
        60000);
    return dialog.exec(shots);
}

QStringList resultRows(BatchImageStacksProgressDialog &dialog)
{
    QStringList rows;
    QAbstractItemModel *model = dialog.listView()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    return rows;
}

// Clicks the real row, so preview and buttons follow the selection as they do for a user.
void selectResultRow(BatchImageStacksProgressDialog &dialog, int row)
{
    QTreeView *view = dialog.listView();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QPushButton *resultButton(BatchImageStacksProgressDialog &dialog, const char *name)
{
    return LvTest::child<QPushButton>(&dialog, name);
}

} // namespace

// The result dialog around the real stacking job.
class TstStackResultDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The row texts are compared in English below, so the language is loaded once before the
        // first test.
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load(QStringLiteral("en"));
    }

    void init()
    {
        // The saving test changes format and quality, so every test starts again from JPEG at 95.
        CoConfig::setValue(QStringLiteral("ImageStacks/SaveFormat"), QStringLiteral("jpeg"));
        CoConfig::setValue(QStringLiteral("ImageStacks/JpegQuality"), 95);
        CoConfig::setValue(QStringLiteral("Common/DoNotShowAgain"), true);
    }

    void alignedShotsAndTheResult()
    {
        BatchImageStacksProgressDialog dialog(QString(), QStringLiteral("focus"), nullptr);
        // The source file need not exist, since the shots are passed as images. Its name only
        // serves the suggestion: IMG_0101.CR2 in focus mode becomes IMG_0101-focus.jpg.
        dialog.options = {{"usealign", true}, {"usehdr", false}, {"path", "/tmp/none/IMG_0101.CR2"}};
        const QList<QImage> shots = resultShots(4);
        bool checked = false;
        runResult(dialog, shots, [&] {
            QCOMPARE(resultRows(dialog), (QStringList{"Source File 1", "Source File 2", "Source File 3",
                                                      "Source File 4", "Result"}));
            // The result row comes last and is selected without a click.
            QCOMPARE(dialog.listView()->currentIndex().row(), 4);
            QCOMPARE(dialog.preview()->originalImage(), dialog.result());
            QVERIFY(resultButton(dialog, "save")->isEnabled());
            // Had the job fallen back to unaligned shots, the comparison of the aligned ones below
            // would prove nothing.
            QVERIFY(!dialog.worker()->alignmentFellBack());
            selectResultRow(dialog, 2);
            // The third shot as the merge received it: aligned and cut.
            QCOMPARE(dialog.preview()->originalImage(), dialog.worker()->resultImages[2]);
            QCOMPARE(dialog.preview()->originalImage().size(), dialog.result().size());
            // Only the result can be edited or saved; selecting a source row turns both buttons
            // off, and going back turns them on again.
            QVERIFY(!resultButton(dialog, "edit")->isEnabled());
            QVERIFY(!resultButton(dialog, "save")->isEnabled());
            selectResultRow(dialog, 4);
            QVERIFY(resultButton(dialog, "edit")->isEnabled());
            QCOMPARE(dialog.suggestedFileName(), QStringLiteral("IMG_0101-focus.jpg"));
            checked = true;
        });
        // Proves that the callback ran to its end, since a check failing inside it would otherwise
        // only return early.
        QVERIFY(checked);

        // Without alignment the rows show the shots as they came.
        BatchImageStacksProgressDialog plain(QString(), QStringLiteral("focus"), nullptr);
        plain.options = {{"usealign", false}, {"path", "/tmp/none/a.jpg"}};
        // Sizes of 200 x 150 and 199 x 151 merge to their common part, 199 x 150, while the source
        // row keeps showing all of its 199 x 151 pixels.
        const QList<QImage> uneven{resultShots(1, 200, 150)[0], resultShots(1, 199, 151)[0]};
        checked = false;
        runResult(plain, uneven, [&] {
            selectResultRow(plain, 1);
            QCOMPARE(plain.preview()->originalImage(), uneven[1]);
            QCOMPARE(plain.result().size(), QSize(199, 150));
            checked = true;
        });
        QVERIFY(checked);
    }

    void closingWhileRunningCancelsFirst()
    {
        BatchImageStacksProgressDialog dialog(QString(), QStringLiteral("focus"), nullptr);
        dialog.options = {{"usealign", true}, {"path", "/tmp/none/a.jpg"}};
        bool stayed = false;
        // With finished set to false the action runs as soon as the dialog is visible. Three large
        // shots with alignment keep the job busy at that moment.
        const int result = runResult(
            dialog, resultShots(3, 1200, 800),
            [&] {
                // Closing while the job runs only asks it to stop. The dialog stays until the job
                // has ended and then leaves with Rejected and without a result.
                dialog.close();
                stayed = dialog.isVisible();
            },
            false);
        QVERIFY(stayed);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(dialog.result().isNull());
    }

    void savingAsksAndWrites()
    {
        QTemporaryDir dir;
        // PNG in HDR mode: the suggestion and no quality dialog.
        CoConfig::setValue(QStringLiteral("ImageStacks/SaveFormat"), QStringLiteral("png"));
        QString offered;
        // Takes the place of the system's save dialog: notes the path offered and answers with the
        // same file name in the test's folder.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            offered = request.path;
            return dir.filePath(QFileInfo(request.path).fileName());
        });
        BatchImageStacksProgressDialog hdr(QString(), QStringLiteral("hdr"), nullptr);
        hdr.options = {{"usealign", false}, {"path", dir.filePath("IMG_0200.jpg")}};
        bool askedQuality = false;
        runResult(hdr, resultShots(2), [&] {
            // Watches for a quality dialog for 300 ms. None should come for PNG, and one that did
            // would be closed so that the test does not hang.
            whenModal<JpegQualityDialog>(
                [&](JpegQualityDialog *d) {
                    askedQuality = true;
                    d->reject();
                },
                300);
            QTest::mouseClick(resultButton(hdr, "save"), Qt::LeftButton);
        });
        // Longer than the 300 ms watch, so the callback with its references to local variables is
        // done before the flag is read.
        QTest::qWait(400);
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("IMG_0200-hdr.png"));
        QCOMPARE(QFileInfo(offered).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(!askedQuality);
        // Without alignment nothing is cut off, so the file has the full 240 x 180.
        QVERIFY(QImage(dir.filePath("IMG_0200-hdr.png")).size() == QSize(240, 180));

        // JPEG: a stored 500 is offered as 100; cancelling writes nothing but keeps
        // the folder and format.
        CoConfig::setValue(QStringLiteral("ImageStacks/SaveFormat"), QStringLiteral("jpeg"));
        CoConfig::setValue(QStringLiteral("ImageStacks/JpegQuality"), 500);
        // A different folder is stored first, so finding the test's folder afterwards proves that
        // the cancelled save updated it.
        CoConfig::setValue(QStringLiteral("ImageStacks/SavePath"), QStringLiteral("/elsewhere"));
        BatchImageStacksProgressDialog focus(QString(), QStringLiteral("focus"), nullptr);
        focus.options = {{"usealign", false}, {"path", dir.filePath("IMG_0300.jpg")}};
        int offeredQuality = -1;
        runResult(focus, resultShots(2), [&] {
            whenModal<JpegQualityDialog>([&](JpegQualityDialog *d) {
                // Read before the dialog is rejected; the stored 500 is limited to 100, the top of
                // the JPEG range.
                offeredQuality = d->quality();
                d->reject();
            });
            QTest::mouseClick(resultButton(focus, "save"), Qt::LeftButton);
        });
        QCOMPARE(offeredQuality, 100);
        QVERIFY(!QFileInfo::exists(dir.filePath("IMG_0300-focus.jpg")));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("ImageStacks/SavePath"), QString()),
                 QFileInfo(dir.path()).absoluteFilePath());
        QCOMPARE(CoConfig::stringValue(QStringLiteral("ImageStacks/SaveFormat"), QString()), QStringLiteral("jpeg"));

        // An unwritable target says so.
        CoConfig::setValue(QStringLiteral("ImageStacks/SaveFormat"), QStringLiteral("png"));
        // Replaces the earlier hook by one that answers with a folder that does not exist, which
        // makes the write fail.
        SaveUtils::setSaveDialogForTesting(
            [](const SaveUtils::SaveDialogRequest &) { return QStringLiteral("/nonexistent-folder/x.png"); });
        BatchImageStacksProgressDialog failing(QString(), QStringLiteral("focus"), nullptr);
        failing.options = {{"usealign", false}, {"path", dir.filePath("IMG_0400.jpg")}};
        QString message;
        runResult(failing, resultShots(2), [&] {
            whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            QTest::mouseClick(resultButton(failing, "save"), Qt::LeftButton);
        });
        // The message has to name the file as well as the reason.
        QVERIFY2(message.contains("x.png") && message.contains(QObject::tr("error/nofolder")), qPrintable(message));
        // The hook is shared by the whole program and is emptied so that it does not answer for
        // later tests.
        SaveUtils::setSaveDialogForTesting({});
    }

    void editHandsTheResultOn()
    {
        BatchImageStacksProgressDialog dialog(QString(), QStringLiteral("focus"), nullptr);
        dialog.options = {{"usealign", false}, {"path", "/tmp/none/IMG_0101.CR2"}};
        QString tab, mode, name;
        QImage handed;
        // Image and file name travel in the mime data, which is passed by reference, so both are
        // copied out while the signal is being delivered.
        connect(&dialog, &BatchImageStacksProgressDialog::tabRequested, this,
                [&](const QString &t, const QMimeData &data, const QString &m) {
                    tab = t;
                    mode = m;
                    handed = qvariant_cast<QImage>(data.imageData());
                    name = QString::fromUtf8(data.data(QStringLiteral("application/x-lumivandra-filename")));
                });
        bool open = true;
        runResult(dialog, resultShots(2), [&] {
            QTest::mouseClick(resultButton(dialog, "edit"), Qt::LeftButton);
            // Edit closes the dialog by itself, before runResult() would do so. The flag starts as
            // true, so false also proves that this line was reached.
            open = dialog.isVisible();
        });
        QVERIFY(!open);
        QCOMPARE(tab, QStringLiteral("editor"));
        QCOMPARE(mode, QStringLiteral("open"));
        QCOMPARE(name, QStringLiteral("IMG_0101-focus.jpg"));
        QCOMPARE(handed.size(), dialog.result().size());
    }

    void failuresAndFallbacksAreShown()
    {
        // Textureless shots cannot be aligned: merged as they are, with a toast.
        BatchImageStacksProgressDialog flat(QString(), QStringLiteral("focus"), nullptr);
        flat.options = {{"usealign", true}, {"path", "/tmp/none/a.jpg"}};
        bool shown = false;
        // Each shot has a single grey all over, so there are no details by which one could be
        // matched to the other.
        runResult(flat, {uniformShot(120, 90, 70), uniformShot(120, 90, 150)}, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(toast() && toast()->currentText() == QObject::tr("bracketing/alignfailed"), 5000);
            shown = true;
        });
        QVERIFY(shown);
        // Failed alignment is not a failed merge: there is still a result.
        QVERIFY(!flat.result().isNull());

        // Shots too large for the address space left: the failure is told.
        const QList<QImage> big{uniformShot(3000, 2000, 60), uniformShot(3000, 2000, 90)};
        BatchImageStacksProgressDialog failing(QString(), QStringLiteral("focus"), nullptr);
        failing.options = {{"usealign", false}, {"path", "/tmp/none/a.jpg"}};
        QString message;
        whenModal<QMessageBox>(
            [&](QMessageBox *box) {
                message = box->text();
                box->accept();
            },
            60000);
        int result = -1;
        {
            // 60 << 20 is 62,914,560 bytes, while a single 3000 x 2000 picture with three floats
            // per pixel takes 72,000,000. The inner block lifts the limit again as soon as exec()
            // has returned.
            LvTest::AddressSpaceLimit limit(quint64(60) << 20);
            QVERIFY(limit.isSet());
            // Called directly, because runResult() waits for a result that never comes here; the
            // dialog closes itself with Rejected after the message box is accepted.
            result = failing.exec(big);
        }
        QCOMPARE(message, QObject::tr("msg/stackingfailed"));
        QCOMPARE(result, int(QDialog::Rejected));
    }
};

LV_TEST_CLASS(TstStackResultDialog)
#include "tst_stackresultdialog.moc"

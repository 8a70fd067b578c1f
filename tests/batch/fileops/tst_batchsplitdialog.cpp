// The split dialog as a user drives it: the first image selected and previewed in
// tile mode, the ranges and labels that follow the shown image, the emptied list,
// the list of entries a cut gives, the grid drawn over the preview, and the save
// dialog that leads to the run or back.
#include "BatchFixture.h"

#include "BatchProcessor.h"
#include "BatchSplitDialog.h"
#include "BatchSplitGridItem.h"
#include "BatchSplitPreviewFrame.h"
#include "BatchSplitSaveDialog.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "IMGImage.h"
#include "TestModal.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeView>
#include <functional>

namespace
{

void splitClick(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Types a value into a spin box as a user does.
void splitType(QSpinBox *spin, int value)
{
    // Selecting the old text first makes the digits replace it, where they would otherwise be
    // added to it. Tab then leaves the box, which ends the edit.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Tab);
}

QString splitLabel(const QWidget *dialog, const char *name)
{
    return LvTest::child<QLabel>(dialog, name)->text();
}

// The picture can arrive after the dialog is on screen, so a filled frame is the sign runDialog
// waits for before a test acts.
bool splitPreviewShown(const QWidget *dialog)
{
    return !LvTest::child<BatchSplitPreviewFrame>(dialog, "splitPreview")->originalImage().isNull();
}

} // namespace

// Each test hands runDialog a list of images and a function that drives the dialog while it is
// open. Buttons and spin boxes are found by object name and worked with mouse and key events.
// Values needed after the dialog has closed are copied into local variables. A comparison that
// fails inside the driving function leaves only that function, not the test around it.
class TstBatchSplitDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mRuns = 0;

    // Runs a dialog over the files once its preview is shown (or after 5 s); act
    // drives it and may close it.
    int runDialog(const QStringList &files, const std::function<void(BatchSplitDialog *)> &act,
        BatchProcessor **processor = nullptr)
    {
        BatchSplitDialog dialog("Test/Split");
        const int result
            = BatchFixture::runModal<BatchSplitDialog>(dialog, files, [&](BatchSplitDialog *shown) {
                  // An empty list brings no preview, so waiting for one would only use up the time
                  // limit.
                  if (!files.isEmpty())
                      LvTest::waitFor([&] { return splitPreviewShown(shown); });
                  act(shown);
              });
        // The processor is fetched after the dialog has ended but before it is destroyed at the
        // end of this function. The caller that asks for it uses it beyond that point and has to
        // delete it.
        if (processor)
            *processor = dialog.processor();
        return result;
    }

private Q_SLOTS:
    void init()
    {
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        // The save dialog starts without stored settings, so what one test leaves there cannot
        // change where or how another one writes its tiles.
        CoConfig::setValue("Split/Save.SaveLocation", QVariantMap());
        CoConfig::setValue("Split/Save.SaveOption", QVariantMap());
    }

    void openingShowsTheFirstImageInTiles()
    {
        const QStringList files { BatchFixture::writeJpeg(mDir + "/odd.jpg", 1001, 500),
            BatchFixture::writeJpeg(mDir + "/other.jpg", 300, 200) };
        runDialog(files, [&](BatchSplitDialog *dialog) {
            QTreeView *list = LvTest::child<QTreeView>(dialog, "splitList");
            QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
            QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);
            QVERIFY(splitPreviewShown(dialog));
            QVERIFY(LvTest::child<CoIconButton>(dialog, "tileTab")->isChecked());
            QCOMPARE(LvTest::child<QStackedWidget>(dialog, "pages")->currentIndex(), 1);
            QCOMPARE(LvTest::child<QSpinBox>(dialog, "columnsSpin")->value(), 2);
            QCOMPARE(LvTest::child<QSpinBox>(dialog, "rowsSpin")->value(), 2);
            // The odd width shows the rounding: 1001 / 2 goes up to 501, while 500 / 2 is exactly
            // 250.
            QCOMPARE(splitLabel(dialog, "tileValueLabel"), QString("501 x 250"));
            QCOMPARE(splitLabel(dialog, "imageSizeLabel"), QString("1001 x 500"));
            QVERIFY(LvTest::child<QPushButton>(dialog, "split")->isEnabled());
            QVERIFY(LvTest::child<QPushButton>(dialog, "remove")->isEnabled());
            QVERIFY(!LvTest::child<QLabel>(dialog, "dropHint")->isVisible());
        });
    }

    void rangesFollowTheShownImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("maximum");
        // At most half as many columns as pixels are allowed, rounded down: 1001 / 2 = 500. Rows
        // follow the same rule with the height.
        QTest::newRow("columns of 1001") << QSize(1001, 500) << "columnsSpin" << 500;
        QTest::newRow("rows of 500") << QSize(1001, 500) << "rowsSpin" << 250;
        // A cell may be as large as the image itself, so the maximum is the full side.
        QTest::newRow("cell width") << QSize(1001, 500) << "widthSpin" << 1001;
        QTest::newRow("cell height") << QSize(1001, 500) << "heightSpin" << 500;
        // Half of 1 rounds down to 0, and the maximum is raised to 1 so that the range from 1
        // stays valid.
        QTest::newRow("1 pixel wide: one column") << QSize(1, 40) << "columnsSpin" << 1;
        QTest::newRow("3 pixels high: one row") << QSize(40, 3) << "rowsSpin" << 1;
    }
    void rangesFollowTheShownImage()
    {
        QFETCH(QSize, size);
        QFETCH(QString, spin);
        const QString path = BatchFixture::writeJpeg(mDir + "/image.jpg", size.width(), size.height());
        int minimum = -1;
        int maximum = -1;
        int typed = -1;
        runDialog({ path }, [&](BatchSplitDialog *dialog) {
            auto *box = LvTest::child<QSpinBox>(dialog, qPrintable(spin));
            minimum = box->minimum();
            maximum = box->maximum();
            // Stepping down stops at 1.
            splitClick(LvTest::child<CoIconButton>(
                dialog, spin.startsWith("columns") || spin.startsWith("rows") ? "tileTab" : "cellSizeTab"));
            // The box sits on one of two pages, so its tab is clicked before it gets the focus and
            // the keys.
            box->setFocus();
            // Page Down takes ten steps at once, so 120 presses go down by up to 1200, more than
            // the largest maximum of 1001.
            for (int i = 0; i < 120; ++i)
                QTest::keyClick(box, Qt::Key_PageDown);
            typed = box->value();
        });
        QCOMPARE(minimum, 1);
        QTEST(maximum, "maximum");
        QCOMPARE(typed, 1);
    }

    void emptyingTheListDisablesTheRun()
    {
        const QStringList files { BatchFixture::writeJpeg(mDir + "/a.jpg", 120, 80) };
        runDialog(files, [&](BatchSplitDialog *dialog) {
            splitClick(LvTest::child<QPushButton>(dialog, "removeall"));
            QCOMPARE(LvTest::child<QTreeView>(dialog, "splitList")->model()->rowCount(), 0);
            // Without images there is nothing to split or remove, while adding has to stay
            // possible.
            for (const char *name : { "split", "remove", "removeall" })
                QVERIFY2(!LvTest::child<QPushButton>(dialog, name)->isEnabled(), name);
            QVERIFY(LvTest::child<QPushButton>(dialog, "add")->isEnabled());
            QVERIFY(!LvTest::child<QStackedWidget>(dialog, "pages")->isEnabled());
            QLabel *hint = LvTest::child<QLabel>(dialog, "dropHint");
            QVERIFY(hint->isVisible());
            QTreeView *list = LvTest::child<QTreeView>(dialog, "splitList");
            // The centre of the list is mapped into the dialog's coordinates so that it can be
            // compared with the hint's geometry. The two pixels allowed below leave room for
            // rounding when a side is even.
            const QPoint listCentre = list->mapTo(dialog, list->rect().center());
            QVERIFY((hint->geometry().center() - listCentre).manhattanLength() <= 2);
            for (const char *name : { "imageSizeLabel", "cellValueLabel", "tileValueLabel" })
                QCOMPARE(splitLabel(dialog, name), QString("0 x 0"));
            QVERIFY(!splitPreviewShown(dialog));
            QCOMPARE(LvTest::child<BatchSplitPreviewFrame>(dialog, "splitPreview")->gridItem()->mode(),
                SPLIT_GRID_NONE);
        });
    }

    void processListHoldsEachImageOncePerTile()
    {
        const QString big = BatchFixture::writeJpeg(mDir + "/big.jpg", 1000, 700);
        const QString small = BatchFixture::writeJpeg(mDir + "/small.jpg", 200, 100);
        QVERIFY(LvTest::writeFile(mDir + "/broken.jpg", "not a picture"));
        QStringList list;
        runDialog({ big }, [&](BatchSplitDialog *dialog) {
            splitClick(LvTest::child<CoIconButton>(dialog, "cellSizeTab"));
            // The function is called directly, so no run starts. Only the big image is in the
            // dialog's own list, so the tiles of the other files depend on the paths passed in and
            // not on what is shown.
            list = dialog->processList({ big, mDir + "/broken.jpg", small });
        });
        QStringList expected;
        // Twelve entries fit cells of 300 x 300 on 1000 x 700, which is 4 columns by 3 rows.
        for (int i = 0; i < 12; ++i)
            expected << big;
        // The broken file stays in the list once, so the run can report it, and the small image
        // fits into a single cell.
        expected << mDir + "/broken.jpg" << small;
        QCOMPARE(list, expected);
    }

    void gridOfFortyFiveColumns()
    {
        const QString path = BatchFixture::writeJpeg(mDir + "/narrow.jpg", 100, 60);
        QVector<QLineF> lines;
        runDialog({ path }, [&](BatchSplitDialog *dialog) {
            // 45 is within the range, as a width of 100 allows up to 50 columns.
            splitType(LvTest::child<QSpinBox>(dialog, "columnsSpin"), 45);
            splitType(LvTest::child<QSpinBox>(dialog, "rowsSpin"), 1);
            QCOMPARE(splitLabel(dialog, "tileValueLabel"), QString("3 x 60"));
            lines = LvTest::child<BatchSplitPreviewFrame>(dialog, "splitPreview")->gridItem()->gridLines();
        });
        QList<qreal> xs;
        for (const QLineF &line : lines) {
            // With one row there are no horizontal lines, and one of those would have two
            // different x values.
            QCOMPARE(line.x1(), line.x2());
            xs << line.x1();
        }
        QList<qreal> expected;
        // The lines are measured from the middle of the image, so its left edge is at -50 and the
        // first cut 3 pixels further, at -47. There is no line on the outer edges.
        for (int x = -50 + 3; x < 50; x += 3)
            expected << x;
        QCOMPARE(xs, expected);
        // The last of the 33 lines is at -47 + 32 * 3 = 49, which leaves a 34th column 1 pixel
        // wide.
        QCOMPARE(xs.last(), qreal(49));
    }

    void cancellingTheSaveDialogKeepsTheList()
    {
        const QStringList files { BatchFixture::writeJpeg(mDir + "/a.jpg", 120, 80),
            BatchFixture::writeJpeg(mDir + "/b.jpg", 120, 80) };
        // The starting values are ones the checks below reject, so the test also fails if the
        // driving function never gets this far.
        bool saveShown = false;
        bool stillOpen = false;
        int rows = -1;
        int columns = -1;
        const int result = runDialog(files, [&](BatchSplitDialog *dialog) {
            splitType(LvTest::child<QSpinBox>(dialog, "columnsSpin"), 3);
            // The handler is set up before the click, because the click opens the save dialog and
            // comes back only once that dialog has closed.
            whenModal<BatchSplitSaveDialog>([&](BatchSplitSaveDialog *save) {
                saveShown = true;
                splitClick(
                    LvTest::child<QDialogButtonBox>(save, "buttons")->button(QDialogButtonBox::Cancel));
            });
            splitClick(LvTest::child<QPushButton>(dialog, "split"));
            // This is read straight after the click, when the save dialog is gone and the split
            // dialog has had its chance to close as well.
            stillOpen = dialog->isVisible();
            rows = LvTest::child<QTreeView>(dialog, "splitList")->model()->rowCount();
            columns = LvTest::child<QSpinBox>(dialog, "columnsSpin")->value();
        });
        QVERIFY(saveShown);
        QVERIFY(stillOpen);
        QCOMPARE(rows, 2);
        QCOMPARE(columns, 3);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // Split and OK: the run writes every tile into the folder chosen.
    void splitWritesTheTiles()
    {
        const QString path = BatchFixture::writeJpeg(mDir + "/wide.jpg", 90, 40);
        BatchProcessor *processor = nullptr;
        const int result = runDialog(
            { path },
            [&](BatchSplitDialog *dialog) {
                splitType(LvTest::child<QSpinBox>(dialog, "columnsSpin"), 3);
                splitType(LvTest::child<QSpinBox>(dialog, "rowsSpin"), 1);
                // As in the cancelling test, the answer to the save dialog has to be waiting
                // before Split is clicked.
                whenModal<BatchSplitSaveDialog>([&](BatchSplitSaveDialog *save) {
                    splitClick(
                        LvTest::child<QDialogButtonBox>(save, "buttons")->button(QDialogButtonBox::Ok));
                });
                splitClick(LvTest::child<QPushButton>(dialog, "split"));
            },
            &processor);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(processor);
        // Accepting the dialog only hands over the processor. The timing is set and the signal spy
        // attached before start, so that a quick run cannot finish unnoticed.
        processor->setTiming(BatchFixture::quickTiming());
        QSignalSpy finished(processor, QOverload<>::of(&BatchProcessor::finished));
        processor->start();
        QVERIFY(finished.wait(20000));
        delete processor;
        // The pattern leaves out the source wide.jpg, and sorting by name makes the result
        // independent of the order in which the folder is read.
        QCOMPARE(QDir(mDir).entryList({ "wide-*" }, QDir::Files, QDir::Name),
            (QStringList { "wide-001.jpg", "wide-002.jpg", "wide-003.jpg" }));
        // Three columns of 90 pixels are 30 wide, and the single row keeps the full height of 40.
        QCOMPARE(IMG::Image(mDir + "/wide-003.jpg").size(), QSize(30, 40));
    }
};

LV_TEST_CLASS(TstBatchSplitDialog)
#include "tst_batchsplitdialog.moc"

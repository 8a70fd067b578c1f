// The Print tab's side panel driven as a user: which printer it starts on and what
// it stores, the paper and orientation boxes, the layout modes, the custom cell
// size dialog, presets missing from the list, captions per photo, presses on the
// canvas, and printing into PDF files through the system dialog's hook.
#include "PrintTabFixture.h"

#include "CoResource.h"
#include "TestModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

using namespace PrintTabFixture;

// Each test builds its own PrintTab on freshly reset settings and steers it through mSource, which
// supplies the printers and answers in place of the system's print dialog.
class TstPrintControl : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Shared by all tests of the class, so a PDF from an earlier job can still lie here; tests
    // that read one remove it first.
    QString mDir;
    // The dialog code holds a plain pointer to this source, so it has to outlive each PrintTab
    // made in a test.
    TabPrinterSource mSource;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        PrintControlFrame::setPreviewDpiForTesting(40);
    }
    void cleanupTestCase()
    {
        // Takes the pointer to mSource back before this object and its source are destroyed.
        PrintDialog::setPrinterSource(nullptr);
        PrintControlFrame::setPreviewDpiForTesting(0);
    }
    // Assigning a new source clears the printer list, the confirm hook and the count of
    // confirmations from the previous test. That also empties pdfDir, which is why it is set again
    // before the source is installed.
    void init()
    {
        resetPrintTabSettings();
        mSource = TabPrinterSource();
        mSource.pdfDir = mDir;
        listTwoPrinters(mSource);
        PrintDialog::setPrinterSource(&mSource);
    }

    // "chosen" is the printer the panel shows, "stored" what the setting holds afterwards. They
    // differ in one row: when the saved printer C is gone the panel falls back to A but leaves C
    // stored, so C can be chosen again once it is back.
    void startingPrinter_data()
    {
        QTest::addColumn<bool>("aIsDefault");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing saved") << true << "" << "A" << "A";
        QTest::newRow("B saved") << true << "B" << "B" << "B";
        QTest::newRow("saved printer gone") << true << "C" << "A" << "C";
        QTest::newRow("no default") << false << "" << "B" << "B";
    }
    void startingPrinter()
    {
        QFETCH(bool, aIsDefault);
        QFETCH(QString, saved);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        // Entry 0 is printer A. The flag and the saved name have to be in place before PrintTab is
        // built, because the panel picks its printer while starting.
        mSource.list[0].isDefault = aIsDefault;
        // An empty name stands for no setting at all; init() has already removed the key.
        if (!saved.isEmpty())
            CoConfig::setValue(QStringLiteral("Print/Printer"), saved);
        PrintTab t;
        QComboBox *printers = t.panel()->printerComboBox();
        QCOMPARE(printers->count(), 2);
        QCOMPARE(printers->currentText(), chosen + QStringLiteral(" printer"));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Print/Printer"), QString()), stored);
        // isVisibleTo() tells whether the label would show within the panel, whatever the state of
        // the windows around it.
        QVERIFY(!t.panel()->noPrinterLabel()->isVisibleTo(t.panel()));
        // The page is the chosen printer's first paper.
        const QPageSize expected = chosen == QLatin1String("A") ? QPageSize(QPageSize::A4) : QPageSize(QPageSize::A5);
        QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(expected));
    }

    // With no printer the panel shows its notice, disables its content and stores no printer name.
    void withoutPrinters()
    {
        mSource.list.clear();
        PrintTab t;
        t.addPhotos(2);
        QVERIFY(t.panel()->noPrinterLabel()->isVisibleTo(t.panel()));
        QVERIFY(!t.panel()->contentFrame()->isEnabled());
        QVERIFY(CoConfig::stringValue(QStringLiteral("Print/Printer"), QString()).isEmpty());
        // A direct call, since the disabled panel must not be the only thing that stops a job. The
        // short wait gives a dialog opened with a delay the time to appear.
        t.panel()->print();
        QTest::qWait(50);
        QCOMPARE(mSource.confirmed, 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // No printer at the start: the page still shows, on the locale's paper, which
    // the greyed paper box and the size line name.
    void withoutPrintersThePageIsTheLocalesPaper_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<QString>("size");
        // Letter is 8.5 x 11 inches: 8.5 x 25.4 = 215.9 mm and 11 x 25.4 = 279.4 mm, the text
        // expected in the size line.
        QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates)
                                       << QPageSize(QPageSize::Letter) << "215.9 x 279.4 mm";
        QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << QPageSize(QPageSize::A4)
                                 << "210 x 297 mm";
    }
    void withoutPrintersThePageIsTheLocalesPaper()
    {
        QFETCH(QLocale, locale);
        QFETCH(QPageSize, paper);
        QFETCH(QString, size);
        // A default-constructed QLocale is the current default locale, so this keeps the one to
        // restore.
        const QLocale before;
        QLocale::setDefault(locale);
        mSource.list.clear();
        PrintTab t;
        t.addPhotos(2);
        // Restored before the first check, because a failing check returns from the function and
        // would leave the changed locale to the tests that follow.
        QLocale::setDefault(before);
        QVERIFY(t.panel()->noPrinterLabel()->isVisibleTo(t.panel()));
        QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(paper));
        QCOMPARE(t.item()->pageLayout().orientation(), QPageLayout::Portrait);
        QVERIFY(t.item()->pageCount() >= 1);
        QComboBox *box = t.panel()->paperComboBox();
        // The box holds a single entry, the paper of the page on show, and is disabled because
        // there is no printer to choose a paper for.
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentText(), paper.name());
        QVERIFY(box->isVisible() && !box->isEnabled());
        QCOMPARE(t.panel()->findChild<QLabel *>(QStringLiteral("paperLabel"))->text(), size);
    }

    // A printer set up while the tab runs is found when the tab is entered again,
    // when the printer box opens, and on Print; one taken away goes.
    void printersSetUpMeanwhileAreFound()
    {
        mSource.list.clear();
        PrintTab t;
        t.addPhotos(1);
        QComboBox *printers = t.panel()->printerComboBox();
        QCOMPARE(printers->count(), 0);

        // Entering the tab.
        listTwoPrinters(mSource);
        // Leaves A alone, so that B can turn up in the next step.
        mSource.list.removeLast();
        // Hiding and showing the tab stands for leaving it and entering it again, which makes the
        // panel read the printers anew.
        t.tab->hide();
        t.tab->show();
        QCOMPARE(printers->count(), 1);
        QCOMPARE(printers->currentText(), QStringLiteral("A printer"));
        QVERIFY(!t.panel()->noPrinterLabel()->isVisibleTo(t.panel()));
        QVERIFY(t.panel()->contentFrame()->isEnabled());
        QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
        // A5 is not A's first paper, so a later refresh that set A back to its start value of A4
        // would be noticed.
        chooseEntry(t.panel()->paperComboBox(), t.panel()->paperComboBox()->findText(QPageSize(QPageSize::A5).name()));
        QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));

        // Opening the printer box: B is there; A keeps its paper and stays chosen.
        listTwoPrinters(mSource);
        // Called directly, as the box itself does on a click; the list is read again before the
        // popup opens.
        printers->showPopup();
        QCOMPARE(printers->count(), 2);
        printers->hidePopup();
        QCOMPARE(printers->currentText(), QStringLiteral("A printer"));
        QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));

        // A goes away and C comes before Print: the job goes to a listed printer.
        mSource.list.removeFirst();
        // C is marked as the default. With the chosen printer A gone, Print has to move on to C
        // and not to B, although B comes first in the list.
        mSource.list << TabPrinterSource::printer(QStringLiteral("C"), true, {QPageSize(QPageSize::A6)});
        QString asked;
        // Notes the printer the job would go to and answers false, as a cancelled dialog does, so
        // nothing is printed.
        mSource.confirmHook = [&](QPrinter *printer) {
            asked = mSource.printerName(printer);
            return false;
        };
        t.panel()->print();
        QCOMPARE(printers->count(), 2);
        QCOMPARE(printers->itemData(0).toString(), QStringLiteral("B"));
        QCOMPARE(printers->itemData(1).toString(), QStringLiteral("C"));
        QCOMPARE(mSource.confirmed, 1);
        QCOMPARE(asked, QStringLiteral("C"));
        // The panel must also let go of the QPrinter it kept for A, not just of A's entry in the
        // box.
        QVERIFY(t.panel()->printerOf(QStringLiteral("A")) == nullptr);

        // All gone: the page stays on show, and the paper box names its paper
        // instead of the last printer's.
        mSource.list.clear();
        t.tab->hide();
        t.tab->show();
        QCOMPARE(printers->count(), 0);
        QVERIFY(t.panel()->noPrinterLabel()->isVisibleTo(t.panel()));
        QVERIFY(t.item()->pageCount() >= 1);
        QCOMPARE(t.panel()->paperComboBox()->count(), 1);
        QCOMPARE(t.panel()->paperComboBox()->currentText(), t.item()->pageLayout().pageSize().name());
    }

    void paperBoxAndOrientation()
    {
        {
            // The inner block destroys this tab before the second one is built on the settings it
            // leaves behind.
            PrintTab t;
            QComboBox *paper = t.panel()->paperComboBox();
            QStringList names;
            for (int i = 0; i < paper->count(); ++i)
                names << paper->itemText(i);
            // The papers are shown sorted by name and not in the printer's order, so the test
            // looks up an index by name instead of relying on a fixed one.
            QStringList sorted = names;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(names, sorted);
            QCOMPARE(names.size(), 4);
            QCOMPARE(paper->currentText(), QPageSize(QPageSize::A4).name());
            QSignalSpy changes(t.item(), &PrintGraphicsItem::itemChanged);
            chooseEntry(paper, names.indexOf(QPageSize(QPageSize::A5).name()));
            QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
            QVERIFY(t.panel()->findChild<QLabel *>(QStringLiteral("paperLabel"))->text().startsWith("148 x 210"));

            // B keeps its own paper; back on A, A5 is still A's paper.
            chooseEntry(t.panel()->printerComboBox(), 1);
            // B offers two papers and starts on A5, the first it lists, although the sorted box
            // shows A4 as entry 0.
            QCOMPARE(paper->count(), 2);
            QCOMPARE(paper->currentText(), QPageSize(QPageSize::A5).name());
            QCOMPARE(CoConfig::stringValue(QStringLiteral("Print/Printer"), QString()), QStringLiteral("B"));
            chooseEntry(paper, 0);
            QVERIFY(t.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
            // Each printer remembers its own paper: A shows A5 again, untouched by the A4 just
            // chosen for B.
            chooseEntry(t.panel()->printerComboBox(), 0);
            QCOMPARE(paper->currentText(), QPageSize(QPageSize::A5).name());

            chooseEntry(t.panel()->pageOrientationComboBox(), 1);
            QCOMPARE(t.item()->pageLayout().orientation(), QPageLayout::Landscape);
            QCOMPARE(CoConfig::stringValue(QStringLiteral("Print/PageOrientation"), QString()),
                     QStringLiteral("landscape"));
        }
        // A new panel on the same settings starts in landscape, on the default paper.
        PrintTab again;
        // The orientation is stored in the settings and comes back; the paper is not, so A starts
        // on A4 again although A5 was chosen last.
        QCOMPARE(again.panel()->pageOrientationComboBox()->currentIndex(), 1);
        QCOMPARE(again.item()->pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(again.item()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    }

    void layoutModes()
    {
        PrintTab t;
        auto *sizePanel = t.control<QWidget>("sizePanel");
        auto *tilePanel = t.control<QWidget>("tilePanel");
        auto *spacing = t.control<QSpinBox>("spacingSpinBox");
        auto *cellLabel = t.control<QLabel>("cellSizeLabel");
        // Size mode is the starting mode: its own panel and the spacing box are visible, the tile
        // panel is not.
        QVERIFY(sizePanel->isVisible() && !tilePanel->isVisible() && spacing->isVisible());

        QTest::mouseClick(t.control<QAbstractButton>("tileModeButton"), Qt::LeftButton);
        QCOMPARE(t.item()->layoutMode(), PrintGraphicsItem::TileLayout);
        QVERIFY(!sizePanel->isVisible() && tilePanel->isVisible() && spacing->isVisible());
        // The boxes count from 1, so index 2 means 3 rows and index 3 means 4 columns. The tile
        // size has columns first, hence QSize(4, 3), and the setting for the width stores 4.
        chooseEntry(t.control<QComboBox>("rowsComboBox"), 2);
        chooseEntry(t.control<QComboBox>("columnsComboBox"), 3);
        QCOMPARE(t.item()->tileSize(), QSize(4, 3));
        QCOMPARE(CoConfig::intValue(QStringLiteral("Print/ThumbnailWidth"), 0), 4);

        // One per page: the cell is the printable area of A4 (margins 0), 210 x 297.
        QTest::mouseClick(t.control<QAbstractButton>("oneModeButton"), Qt::LeftButton);
        QCOMPARE(t.item()->layoutMode(), PrintGraphicsItem::OneLayout);
        // A single cell per page needs neither a size, a tile count nor a spacing, so those three
        // controls disappear and the label with the resulting cell size remains.
        QVERIFY(!sizePanel->isVisible() && !tilePanel->isVisible() && !spacing->isVisible());
        QVERIFY(!t.control<QWidget>("spacingLabel")->isVisible());
        QVERIFY(cellLabel->isVisible());
        QCOMPARE(cellLabel->text(), QStringLiteral("210 x 297"));
    }

    void customSizeDialog()
    {
        PrintTab t;
        // Sets a custom size with fractions, which the dialog has to show later although a preset
        // is chosen in between.
        t.item()->setCellSize(QSizeF(40.4, 50.6), true);
        QComboBox *cells = t.panel()->cellSizeComboBox();
        // Entry 0 is the custom size and the presets follow, each with its size as item data.
        chooseEntry(cells, 2);
        const QSizeF preset = cells->itemData(2).toSizeF();
        QCOMPARE(t.item()->cellPresetSize(), preset);
        QVERIFY(!t.item()->cellIsCustomSize());

        QSize shown;
        // The handler is set up before the entry is chosen: the modal dialog runs its own event
        // loop, so chooseEntry() does not return until the dialog is closed.
        whenModal<PrintCustomSizeDialog>([&](PrintCustomSizeDialog *dialog) {
            shown = QSize(dialog->widthSpinBox()->value(), dialog->heightSpinBox()->value());
            // With the old number selected, the typed one replaces it instead of being added to
            // its digits.
            dialog->widthSpinBox()->selectAll();
            QTest::keyClicks(dialog->widthSpinBox(), "100");
            dialog->heightSpinBox()->selectAll();
            QTest::keyClicks(dialog->heightSpinBox(), "150");
            pressDialogButton(dialog, QDialogButtonBox::Ok);
        });
        chooseEntry(cells, 0);
        // The spin boxes hold whole millimetres, so 40.4 x 50.6 is shown rounded as 40 x 51.
        QCOMPARE(shown, QSize(40, 51));
        QCOMPARE(cells->currentIndex(), 0);
        QVERIFY(t.item()->cellIsCustomSize());
        QCOMPARE(t.item()->cellCustomSize(), QSizeF(100, 150));
        // The page is in portrait, so the size is stored under the portrait keys.
        QCOMPARE(CoConfig::doubleValue(QStringLiteral("Print/PortraitCustomWidth"), 0), 100.0);
        QCOMPARE(CoConfig::doubleValue(QStringLiteral("Print/PortraitCustomHeight"), 0), 150.0);

        // Cancel, even on the custom entry already chosen, returns to the preset.
        chooseEntry(cells, 1);
        whenModal<PrintCustomSizeDialog>(
            [&](PrintCustomSizeDialog *dialog) { pressDialogButton(dialog, QDialogButtonBox::Cancel); });
        // The key moves from preset 1 to the custom entry 0, which opens the dialog from the
        // keyboard. After Cancel the box and the item have to agree on preset 1 again.
        QTest::keyClick(cells, Qt::Key_Up);
        QCOMPARE(cells->currentIndex(), 1);
        QVERIFY(!t.item()->cellIsCustomSize());
        QCOMPARE(t.item()->cellPresetSize(), cells->itemData(1).toSizeF());
    }

    void savedPresetMissingFromTheList()
    {
        // No preset in the list has this size. The box then shows the first preset, entry 1, while
        // the page keeps the saved 33.3 x 44.4 mm.
        CoConfig::setValue(QStringLiteral("Print/PortraitPresetWidth"), 33.3);
        CoConfig::setValue(QStringLiteral("Print/PortraitPresetHeight"), 44.4);
        PrintTab t;
        QCOMPARE(t.panel()->cellSizeComboBox()->currentIndex(), 1);
        QCOMPARE(t.item()->cellPresetSize(), QSizeF(33.3, 44.4));
        // Compared after rounding to whole millimetres, 33 x 44, so small differences in the
        // computed cell size do not matter.
        QCOMPARE(t.item()->cellSize().toSize(), QSizeF(33.3, 44.4).toSize());
    }

    void captionPerPhoto()
    {
        PrintTab t;
        t.addPhotos(3);
        QLineEdit *edit = t.panel()->titleLineEdit();
        QVERIFY(!edit->isVisible());
        // Clicks near the left edge at half height, since a check box reacts over its indicator
        // and text and not over the empty space to their right.
        QTest::mouseClick(t.control<QCheckBox>("titleCheckBox"), Qt::LeftButton,
                          {}, QPoint(5, t.control<QCheckBox>("titleCheckBox")->height() / 2));
        QVERIFY(t.item()->titleTextEnabled());
        QVERIFY(edit->isVisible());
        // The caption can be edited for exactly one selected photo: none and two both disable the
        // box.
        t.selectRows({});
        QVERIFY(!edit->isEnabled());
        t.selectRows({0, 1});
        QVERIFY(!edit->isEnabled());
        t.selectRows({1});
        QVERIFY(edit->isEnabled());
        // The caption starts as the file's base name.
        QCOMPARE(edit->text(), QStringLiteral("p1"));
        edit->setFocus();
        edit->selectAll();
        // Typed markup has to be stored character by character as plain text.
        QTest::keyClicks(edit, "<b>x</b>");
        // Reads a caption straight from the model, which shows that typing changed row 1 and left
        // its neighbours alone.
        auto caption = [&](int row) {
            return t.model()->data(t.model()->index(row, 0), PrintListModel::ItemRole).value<PrintListItem>().title;
        };
        QCOMPARE(caption(1), QStringLiteral("<b>x</b>"));
        QCOMPARE(caption(0), QStringLiteral("p0"));
        QCOMPARE(caption(2), QStringLiteral("p2"));
        // Changing the selection loads the caption of the newly selected photo and must not write
        // the old text into it.
        t.selectRows({0});
        QCOMPARE(edit->text(), QStringLiteral("p0"));
        t.selectRows({1});
        QCOMPARE(edit->text(), QStringLiteral("<b>x</b>"));
    }

    void canvasPresses()
    {
        PrintTab t;
        t.addPhotos(3);
        QWidget *viewport = t.view()->viewport();
        t.selectRows({0, 1});
        QStringList entries;
        // Set up before the press, which opens the menu; the handler notes the entries while the
        // menu is open.
        whenPopup([&](QMenu *menu) { entries = menuEntries(menu); });
        QTest::mouseClick(viewport, Qt::RightButton, {}, t.cellPoint(2));
        // A right press on a photo outside the selection replaces the selection, here rows 0 and
        // 1, with that photo.
        QCOMPARE(t.selectedRows(), QList<int>{2});
        QVERIFY(entries.size() > 3);
        // The action for opening photos belongs to the tab's own menu, so its absence shows that
        // the photo's menu was opened.
        QVERIFY(!entries.contains(t.tab->bottomFrame()->openPhotosAction()->text()));

        // A right press on a selected photo keeps a multiple selection.
        t.selectRows({1, 2});
        whenPopup([&](QMenu *) {});
        QTest::mouseClick(viewport, Qt::RightButton, {}, t.cellPoint(1));
        // The extra brackets keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(t.selectedRows(), (QList<int>{1, 2}));

        // Beside every page: the tab's own menu.
        QSignalSpy asked(t.panel(), &PrintControlFrame::contextMenuRequested);
        entries.clear();
        whenPopup([&](QMenu *menu) { entries = menuEntries(menu); });
        // The viewport's corner lies outside the pages, so the press hits no photo.
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(asked.count(), 1);
        QVERIFY(entries.contains(t.tab->bottomFrame()->openPhotosAction()->text()));

        QTest::mouseClick(viewport, Qt::LeftButton, {}, t.cellPoint(0));
        QCOMPARE(t.selectedRows(), QList<int>{0});
        // A left press beside the pages clears the selection made by the press before it.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(t.selectedRows().isEmpty());
    }

    void printingThroughTheDialog()
    {
        PrintTab t;
        QTest::mouseClick(t.control<QAbstractButton>("tileModeButton"), Qt::LeftButton);
        t.addPhotos(9);
        // 2 x 2 cells a page: nine photos on three pages.
        QCOMPARE(t.item()->pageCount(), 3);
        int from = 0, to = 0;
        // The printer arrives with the full range already set, pages 1 to 3, which the system
        // dialog would show as its starting values.
        mSource.confirmHook = [&](QPrinter *printer) {
            from = printer->fromPage();
            to = printer->toPage();
            return true;
        };
        // Removes a file an earlier job may have left, so the pages counted below come from this
        // one.
        QFile::remove(mSource.pdfPath("A"));
        QTest::mouseClick(t.tab->bottomFrame()->printButton(), Qt::LeftButton);
        QCOMPARE(mSource.confirmed, 1);
        QCOMPARE(from, 1);
        QCOMPARE(to, 3);
        QCOMPARE(PrintFixture::renderPdf(mSource.pdfPath("A"), 10).size(), 3);

        // A cancelled dialog prints nothing but keeps the paper chosen in it.
        QFile::remove(mSource.pdfPath("A"));
        // Changes the layout the way a user would in the dialog and then cancels it.
        mSource.confirmHook = [](QPrinter *printer) {
            printer->setPageSize(QPageSize(QPageSize::A6));
            printer->setPageOrientation(QPageLayout::Landscape);
            return false;
        };
        QTest::mouseClick(t.tab->bottomFrame()->printButton(), Qt::LeftButton);
        QVERIFY(!QFile::exists(mSource.pdfPath("A")));
        // The paper goes into the panel's printer and the paper box, and the orientation turns the
        // page on the canvas.
        QVERIFY(t.panel()->printerOf("A")->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A6)));
        QCOMPARE(t.panel()->paperComboBox()->currentText(), QPageSize(QPageSize::A6).name());
        QCOMPARE(t.item()->pageLayout().orientation(), QPageLayout::Landscape);

        // Another printer chosen in the dialog becomes the panel's, with that layout.
        mSource.confirmHook = [&](QPrinter *printer) {
            // The printer came in as A's and leaves as B's. The panel has to work out from the
            // printer itself which entry it now belongs to.
            mSource.moveTo(printer, QStringLiteral("B"));
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            return true;
        };
        QFile::remove(mSource.pdfPath("B"));
        QTest::mouseClick(t.tab->bottomFrame()->printButton(), Qt::LeftButton);
        QCOMPARE(t.panel()->printerComboBox()->currentIndex(), 1);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Print/Printer"), QString()), QStringLiteral("B"));
        QVERIFY(t.panel()->printerOf("B")->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
        // The layout set in this dialog belongs to B; A keeps the A6 from the cancelled one.
        QVERIFY(t.panel()->printerOf("A")->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A6)));
        // The page count is read from the canvas, which by now shows the layout taken over from
        // the dialog.
        QCOMPARE(PrintFixture::renderPdf(mSource.pdfPath("B"), 10).size(), t.item()->pageCount());
    }
};

LV_TEST_CLASS(TstPrintControl)
#include "tst_printcontrol.moc"

// The Combine panel driven with clicks and keys: sizes typed into the combo boxes,
// the type and size-rule buttons, columns, the title controls and the selected
// photo's title, the suggested save names, cancelling the JPEG quality, the
// written size of very large pictures, and the sharing name.
#include "CombineTabFixture.h"

#include "CoIconButton.h"

#include "AddressSpaceLimit.h"
#include "CoSliderBox.h"
#include "IMGImage.h"
#include "JpegQualityDialog.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "TestModal.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

using namespace CombineFixture;

// Each test builds its own CombineTab, works the panel's widgets by object name and compares the
// outcome in the canvas item, the result label, the stored settings or the written file. Settings
// go back to their defaults before every test, so the expected sizes start from a 500 px width or
// tile with no margin or spacing. Saving never opens a file dialog: a handler set through
// SaveUtils supplies the path. Other modal dialogs block the call that opens them, so their
// answers are arranged with whenModal before saveImage runs.
class TstCombineControlFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // One folder shared by all tests of the class, so tests that check for a missing or written
    // file use names of their own.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    void init() { resetCombineSettings(); }
    // The handlers capture locals of a test by reference and must not outlive it. QTest runs
    // cleanup after a failed check too, so the hook is dropped even when a test returns early.
    void cleanup() { SaveUtils::setSaveDialogForTesting(nullptr); }

    // Typing applies at every keystroke, but only while the text is an acceptable size; anything
    // else leaves the last applied value in force.
    void typedSizesApplyOnceAcceptable()
    {
        CombineTab t;
        t.addPictures({photo(QSize(1000, 500))});
        auto *width = t.control<QComboBox>("widthCombo");
        QVERIFY(width->isVisible() && width->isEnabled());
        // 10 is too small to be taken, so the width stays at 500 and the 1000 x 500 photo still
        // comes out as 500 x 250.
        CombineTab::type(width, QStringLiteral("10"));
        QCOMPARE(t.item()->verticalWidth(), 500);
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("500 x 250"));
        CombineTab::type(width, QStringLiteral("240"));
        QCOMPARE(t.item()->verticalWidth(), 240);
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("240 x 120"));
        // The width was 240 before this. On the way to 5000 the text passes through 500, which is
        // accepted; the fourth digit makes it unacceptable, so 500 remains and is also what gets
        // stored.
        CombineTab::type(width, QStringLiteral("5000"));
        QCOMPARE(t.item()->verticalWidth(), 500);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Combine/VerticalWidth"), 0), 500);

        // Tiles take both fields.
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        CombineTab::type(t.control<QComboBox>("tileWidthCombo"), QStringLiteral("300"));
        // A lone 1 is not applied, so the height keeps its 500 while the new width of 300 counts.
        // The next keys are appended without clearing the field, which makes the text 120.
        CombineTab::type(t.control<QComboBox>("tileHeightCombo"), QStringLiteral("1"));
        QCOMPARE(t.item()->checkerSize(), QSize(300, 500));
        QTest::keyClicks(t.control<QComboBox>("tileHeightCombo")->lineEdit(), QStringLiteral("20"));
        QCOMPARE(t.item()->checkerSize(), QSize(300, 120));
    }

    // Visibility is checked in both directions: the column and tile editors appear for tiles, and
    // the columns go away again for the horizontal type. The custom size button is one widget
    // whose text changes with the type.
    void typeButtonsShowTheirEditors()
    {
        CombineTab t;
        auto *custom = t.control<QRadioButton>("customRadio");
        auto *columns = t.control<QWidget>("columnsWidget");
        QVERIFY(!columns->isVisible());
        const QString widthText = custom->text();
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        QCOMPARE(t.item()->combineType(), int(CombineGraphicsItem::Checker));
        QVERIFY(columns->isVisible());
        QVERIFY(t.control<QWidget>("tileSizeWidget")->isVisible());
        QVERIFY(!t.control<QWidget>("widthCombo")->isVisible());
        QCOMPARE(custom->text(), QCoreApplication::translate("CombineControlFrame", "size.short"));
        QVERIFY(custom->text() != widthText);
        QTest::mouseClick(t.control<QAbstractButton>("horizontalButton"), Qt::LeftButton);
        QVERIFY(!columns->isVisible());
        QVERIFY(t.control<QWidget>("heightCombo")->isVisible());
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Combine/CombineType"), QString()), QStringLiteral("horizontal"));
    }

    // The size editor is enabled only under the custom rule, whichever rule was chosen before it.
    void sizeEditorsFollowTheSizeRule()
    {
        CombineTab t;
        auto *width = t.control<QWidget>("widthCombo");
        for (const char *name : {"originalRadio", "firstRadio", "customRadio"}) {
            // QTest clicks the centre of a widget by default, which can lie outside the clickable
            // part of a radio button stretched wider than its text. A point near the left edge
            // hits the indicator.
            QTest::mouseClick(t.control<QRadioButton>(name), Qt::LeftButton, {}, QPoint(4, 4));
            QCOMPARE(width->isEnabled(), QByteArray(name) == "customRadio");
        }
        // The loop ends on the custom rule, so the original one is chosen again. It then has to
        // carry over to the tile type and keep that editor disabled as well.
        QTest::mouseClick(t.control<QRadioButton>("originalRadio"), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(t.item()->sizeType(), int(CombineGraphicsItem::OriginalSize));
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        QVERIFY(!t.control<QWidget>("tileSizeWidget")->isEnabled());
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Combine/SizeType"), QString()), QStringLiteral("original"));
    }

    void thirdColumnEntrySetsThree()
    {
        CombineTab t;
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        auto *columns = t.control<QComboBox>("columnCombo");
        QCOMPARE(columns->count(), 30);
        QCOMPARE(columns->currentText(), QStringLiteral("2"));
        columns->setFocus();
        // The default is two columns, the second of 30 entries, so one step down selects the third
        // entry and must store 3, not its index 2.
        QTest::keyClick(columns, Qt::Key_Down);
        QCOMPARE(t.item()->columnCount(), 3);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Combine/ColumnCount"), 0), 3);
    }

    // Follows the title controls through their states: hidden while titles are off, visible but
    // disabled without photos, and enabled once there are some. The title field needs exactly one
    // selected photo on top of that.
    void titleControls()
    {
        CombineTab t;
        auto *check = t.control<QCheckBox>("titleCheck");
        auto *spin = t.control<QSpinBox>("titleSizeSpin");
        auto *edit = t.control<QLineEdit>("titleEdit");
        QVERIFY(!check->isChecked());
        QVERIFY(!spin->isVisible() && !edit->isVisible());
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(t.item()->titleTextEnabled());
        QVERIFY(spin->isVisible() && edit->isVisible());
        QVERIFY(!spin->isEnabled() && !edit->isEnabled());
        QVERIFY(!t.control<QWidget>("titleColorButton")->isEnabled());

        t.addPictures({photo(QSize(100, 100)), photo(QSize(100, 100)), photo(QSize(100, 100))});
        QVERIFY(spin->isEnabled());
        // With two photos selected there is no single title to show, so the field is empty and
        // disabled rather than showing the first one's.
        t.selectRows({0, 1});
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!edit->isEnabled());
        t.selectRows({1});
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("p1"));
        edit->setFocus();
        edit->selectAll();
        // The typed text goes straight to the selected photo's model item with no confirming key;
        // the neighbours are checked to make sure that the edit stays on row 1.
        QTest::keyClicks(edit, QStringLiteral("Beach"));
        QCOMPARE(t.model()->item(1)->title, QStringLiteral("Beach"));
        QCOMPARE(t.model()->item(0)->title, QStringLiteral("p0"));
        QCOMPARE(t.model()->item(2)->title, QStringLiteral("p2"));

        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("30"));
        QCOMPARE(t.item()->titleTextSize(), 30);
        // Three square photos scaled to 500 x 500 stack to 1500, and each title adds its text
        // size: 3 * 30 = 90, so 1590. Switching titles off takes the 90 away again.
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("500 x 1590"));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(!spin->isVisible());
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("500 x 1500"));
    }

    // Margin counts on both sides and spacing only between photos: 500 + 2 * 7 = 514 wide and 2 *
    // 500 + 3 + 2 * 7 = 1017 high. Rounding the corners leaves the size alone.
    void slidersSetMarginSpacingAndRound()
    {
        CombineTab t;
        t.addPictures({photo(QSize(100, 100)), photo(QSize(100, 100))});
        t.control<CoSliderBox>("marginBox")->setValue(7);
        t.control<CoSliderBox>("spacingBox")->setValue(3);
        t.control<CoSliderBox>("roundBox")->setValue(40);
        QCOMPARE(t.item()->margin(), 7);
        QCOMPARE(t.item()->spacing(), 3);
        QCOMPARE(t.item()->round(), 40);
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("514 x 1017"));
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("down") << "verticalButton" << "beach-down.png";
        QTest::newRow("side") << "horizontalButton" << "beach-side.png";
        QTest::newRow("tile") << "tileButton" << "beach-tile.png";
    }

    // The proposed path joins the stored save folder, the photo's base name and a suffix for the
    // layout type. Sharing has to give the same file name.
    void suggestedNames()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        CoConfig::setValue(QStringLiteral("Combine/SavePath"), mDir);
        CombineTab t;
        t.model()->loadFiles({writePhoto(mDir, "beach.png", QSize(60, 40))}, -1, nullptr, nullptr);
        // Files are loaded in the background, so the row count is polled; the name depends on the
        // photo being there.
        QTRY_COMPARE(t.model()->rowCount(), 1);
        QTest::mouseClick(t.control<QAbstractButton>(qPrintable(button)), Qt::LeftButton);
        QString proposed;
        // Records the proposal and returns no path, so the test looks at the suggestion alone.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return QString();
        });
        QTest::mouseClick(t.tab.bottomFrame()->saveButton(), Qt::LeftButton);
        QCOMPARE(proposed, mDir + "/" + name);
        QString shared;
        QVERIFY(!t.tab.controlFrame()->shareCurrentImage(shared).isNull());
        QCOMPARE(shared, name);
    }

    void shareNameWithoutExtension()
    {
        CombineTab t;
        // A non-empty start value shows that sharing an empty canvas clears the name as well as
        // returning a null image.
        QString name = QStringLiteral("old");
        QVERIFY(t.tab.controlFrame()->shareCurrentImage(name).isNull());
        QVERIFY(name.isEmpty());
        t.model()->loadImages({qMakePair(photo(QSize(20, 20)), QStringLiteral("photo"))}, -1, nullptr, nullptr);
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        // One photo under the default of two columns gives a single 500 x 500 tile: columns
        // without a photo take up no width.
        QCOMPARE(t.tab.controlFrame()->shareCurrentImage(name).qImage().size(), QSize(500, 500));
        QCOMPARE(name, QStringLiteral("photo-tile"));
    }

    // Saves twice to the same path, first rejecting the quality dialog and then accepting it. The
    // order matters, as the file must still be absent after the first attempt.
    void cancelledJpegQualityWritesNothing()
    {
        const QString folder = mDir + "/jpeg";
        QDir().mkpath(folder);
        CombineTab t;
        t.addPictures({photo(QSize(100, 80))});
        SaveUtils::setSaveDialogForTesting(
            [&](const SaveUtils::SaveDialogRequest &) { return folder + QStringLiteral("/out.jpg"); });
        // Guards against a false pass: without it, a save that never reached the quality dialog
        // would also leave no file.
        bool asked = false;
        whenModal<JpegQualityDialog>([&](JpegQualityDialog *dialog) {
            asked = true;
            dialog->reject();
        });
        t.tab.controlFrame()->saveImage();
        QVERIFY(asked);
        QVERIFY(!QFileInfo::exists(folder + "/out.jpg"));
        // The folder is remembered once a path is chosen, even though the save was then cancelled.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Combine/SavePath"), QString()), folder);

        // Accepted, the file is written with the chosen quality remembered.
        whenModal<JpegQualityDialog>([](JpegQualityDialog *dialog) {
            dialog->setQuality(70);
            dialog->accept();
        });
        // A successful save is followed by this dialog, which would hold up saveImage if nothing
        // closed it.
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        t.tab.controlFrame()->saveImage();
        // QImageReader takes the size from the file itself: 100 x 80 scaled to the default width
        // of 500 gives 500 x 400.
        QCOMPARE(QImageReader(folder + "/out.jpg").size(), QSize(500, 400));
        QCOMPARE(CoConfig::intValue(QStringLiteral("Combine/JpegQuality"), 0), 70);
    }

    // The label reports the full layout size, while the file is scaled down evenly so that its
    // longer side is 32767.
    void veryWidePictureIsWrittenAtTheSideCap()
    {
        CombineTab t;
        QTest::mouseClick(t.control<QAbstractButton>("horizontalButton"), Qt::LeftButton);
        QTest::mouseClick(t.control<QRadioButton>("originalRadio"), Qt::LeftButton, {}, QPoint(4, 4));
        // QImage shares its pixels between copies, so the ten entries start from one 4000 x 1000
        // buffer.
        const QImage shared = photo(QSize(4000, 1000));
        t.addPictures(QList<QImage>() << shared << shared << shared << shared << shared << shared << shared << shared
                                      << shared << shared);
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("40000 x 1000"));
        const QString path = mDir + "/wide.png";
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return path; });
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        t.tab.controlFrame()->saveImage();
        // The scale is 32767 / 40000, about 0.819, which turns the height of 1000 into 819.
        QCOMPARE(QImageReader(path).size(), QSize(32767, 819));
        // The first photo's blue right edge ends near 4000 / 40000 of the width.
        const QImage written(path);
        // The seam between the first two photos falls at 4000 * 0.819, about 3276. Sampling 20 px
        // to either side keeps clear of pixels blended by the scaling: blue ends the first photo
        // and red begins the second.
        QCOMPARE(QColor(written.pixel(3276 - 20, 400)), QColor(Qt::blue));
        QCOMPARE(QColor(written.pixel(3276 + 20, 400)), QColor(Qt::red));
    }

    // Both sharing and saving must survive a failed image allocation: sharing returns a null
    // image, and saving shows a message and leaves no file.
    void pictureThatCannotBeHeldIsNotWritten()
    {
        CombineTab t;
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        t.item()->setColumnCount(30);
        t.item()->setCheckerSize(QSize(2048, 2048));
        // The source photos are tiny so that only the combined picture is large. With 300 tiles in
        // 30 columns there are 10 rows, hence 30 * 2048 = 61440 by 10 * 2048 = 20480.
        const QImage tiny = photo(QSize(8, 8));
        QList<QImage> tiles;
        for (int i = 0; i < 300; ++i)
            tiles << tiny;
        t.addPictures(tiles);
        QCOMPARE(t.control<QLabel>("resultLabel")->text(), QStringLiteral("61440 x 20480"));
        const QString path = mDir + "/huge.png";
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return path; });
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        QString name;
        bool shared = true;
        {
            // 32767 x 10922 in ARGB is 1.4 GB: more than the process may map now.
            const LvTest::AddressSpaceLimit limit(quint64(512) << 20);
            // If the limit could not be set, the allocation might succeed and the checks below
            // would say nothing about failure, so the test stops here.
            QVERIFY(limit.isSet());
            shared = !t.tab.controlFrame()->shareCurrentImage(name).isNull();
            t.tab.controlFrame()->saveImage();
        }
        // Checked after the block, once the limit object is gone, so the comparisons do not run
        // short of memory themselves.
        QVERIFY(!shared);
        QCOMPARE(text, QCoreApplication::translate("CombineControlFrame", "msg/failedtosave"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The target folder does not exist, so the write itself fails after a path was chosen. The
    // message names the file without its folder and adds the reason.
    void failedWriteShowsTheMessage()
    {
        CombineTab t;
        t.addPictures({photo(QSize(50, 50))});
        SaveUtils::setSaveDialogForTesting(
            [&](const SaveUtils::SaveDialogRequest &) { return mDir + QStringLiteral("/missing/dir/out.png"); });
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        t.tab.controlFrame()->saveImage();
        // Which file, and why.
        QCOMPARE(text, QObject::tr("error/notsaved").arg("out.png", QObject::tr("error/nofolder")));
    }
};

LV_TEST_CLASS(TstCombineControlFrame)
#include "tst_combinecontrolframe.moc"

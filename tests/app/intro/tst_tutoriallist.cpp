// A tutorial group's thumbnail grid: layout, hit testing, the rows of the tutorial
// file, and clicks made of a press and a release on the same thumbnail.
#include "IntroFixture.h"

#include "TutorialListWidget.h"

#include <QSignalSpy>

using IntroFixture::group;

namespace {
// Rows in their shortest useful form, a caption and a thumbnail name without an extension.
QVariantList rowsTutoriallist(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariant(QVariantList{QStringLiteral("Item %1").arg(i), QStringLiteral("thumb%1").arg(i)});
    return list;
}

// For a press the button is passed twice, as the one that changed and as part of those held down.
void press(QWidget *w, Qt::MouseButton button, const QPoint &at)
{
    IntroFixture::mouse(w, QEvent::MouseButtonPress, at, button, button);
}
// A move changes no button, so the state is told by the held buttons alone: the default is a drag
// with the left one, Qt::NoButton is plain hovering.
void move(QWidget *w, const QPoint &at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    IntroFixture::mouse(w, QEvent::MouseMove, at, Qt::NoButton, buttons);
}
void release(QWidget *w, Qt::MouseButton button, const QPoint &at)
{
    IntroFixture::mouse(w, QEvent::MouseButtonRelease, at, button);
}
} // namespace

class TstTutorialList : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;

private Q_SLOTS:
    void initTestCase()
    {
        mFolder = LvTest::newTempDir(mHolder);
        QVERIFY(IntroFixture::writeImage(mFolder, "crop.jpg", QSize(120, 90), Qt::darkGreen));
        // The one thumbnail of group "nine" that exists on disk; the paint case relies on cell 2
        // having an image and cell 1 having none.
        QVERIFY(IntroFixture::writeImage(mFolder, "thumb2.png", QSize(120, 120), Qt::darkBlue));
        // The values of a row are, in order, caption, thumbnail name, font size, a text that
        // replaces the caption, and platform. Trailing values may be left out. The cases look rows
        // up by position, so a new row belongs at the end.
        const QVariantList rowCases{
            QVariantList{"Crop Photo", "crop"},
            QVariantList{"Crop Photo", "resize", 12, "One line"},
            QVariantList{"Two Words", "x", 10, "first\nsecond"},
            QVariantList{"Elsewhere", "x", 10, "", "windows"},
            QVariantList{"Here", "x", 10, "", "mac"},
            QVariantList{"Lonely"},
            QVariantList{"Outside", "../secret"},
        };
        QVERIFY(IntroFixture::writeTutorial(
            mFolder, {{"display", QVariantList{group("nine", rowsTutoriallist(9)), group("rows", rowCases), group("empty", {})}}}));
        IntroFixture::useFolder(mFolder);
    }

    void layoutOfCells()
    {
        TutorialListWidget list(QStringLiteral("nine"));
        QCOMPARE(list.count(), 9);
        // A cell is the 60 pixel thumbnail plus 3 on each side, 66 in all. Nine items in four
        // columns need three rows: 4 x 66 = 264 by 3 x 66 = 198. Item 5 is in column 1 of row 1.
        QCOMPARE(list.size(), QSize(264, 198));
        QCOMPARE(list.item(5).value("rect").toRect(), QRect(66, 66, 66, 66));
        QCOMPARE(list.item(5).value("imageRect").toRect(), QRect(69, 69, 60, 60));
        list.setSpacing(2);
        // Spacing goes between cells and not around them: 4 x 66 + 3 x 2 = 270 and 3 x 66 + 2 x 2
        // = 202.
        QCOMPARE(list.size(), QSize(270, 202));
        QCOMPARE(list.item(5).value("rect").toRect(), QRect(68, 68, 66, 66));
        list.setColumn(3);
        QCOMPARE(list.size(), QSize(3 * 66 + 2 * 2, 3 * 66 + 2 * 2));
        list.setImageSize(QSize(40, 30));
        // The 3 pixel border stays when the thumbnail size changes, so a cell is 46 x 36. With
        // three columns item 4 is in column 1 of row 1, at 46 + 2 and 36 + 2.
        QCOMPARE(list.item(4).value("rect").toRect(), QRect(48, 38, 46, 36));

        TutorialListWidget empty(QStringLiteral("empty"));
        QCOMPARE(empty.count(), 0);
        // An empty group keeps the width of its four columns and has no height.
        QCOMPARE(empty.size(), QSize(264, 0));
        TutorialListWidget unknown(QStringLiteral("nosuchgroup"));
        QCOMPARE(unknown.count(), 0);
        // A widget whose group was not found can still be given another name, which loads that
        // group's rows.
        unknown.setName(QStringLiteral("nine"));
        QCOMPARE(unknown.count(), 9);
    }

    void posToIndex_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("index");
        QTest::newRow("past the last column") << 9 << QPoint(270, 10) << -1;
        QTest::newRow("last item") << 9 << QPoint(10, 140) << 8;
        // Column 1 of row 2 would be index 9, one past the last item, so a point inside the grid's
        // rectangle can still hit nothing.
        QTest::newRow("past the last item") << 9 << QPoint(80, 140) << -1;
        // Pixel 65 is the last one of the first cell and 66 the first of the next; the border
        // around a thumbnail counts as part of its cell.
        QTest::newRow("first cell's corner") << 9 << QPoint(65, 65) << 0;
        QTest::newRow("second cell") << 9 << QPoint(66, 0) << 1;
        // 263 / 66 is column 3 and 70 / 66 is row 1, hence 1 x 4 + 3 = 7.
        QTest::newRow("fourth column") << 9 << QPoint(263, 70) << 7;
    }
    void posToIndex()
    {
        QFETCH(int, count);
        QFETCH(QPoint, point);
        QFETCH(int, index);
        TutorialListWidget list(QStringLiteral("nine"));
        QCOMPARE(list.count(), count);
        QCOMPARE(list.posToIndex(point), index);
    }

    void rowsOfTheTutorialFile()
    {
        TutorialListWidget list(QStringLiteral("rows"));
        // "Elsewhere" is for another platform.
        QCOMPARE(list.count(), 6);
        // Without a text of its own a row shows its caption with the space turned into a line
        // break, and the font size falls back to 10.
        QCOMPARE(list.item(0).value("name").toString(), QStringLiteral("Crop\r\nPhoto"));
        QCOMPARE(list.item(0).value("fontsize").toInt(), 10);
        QCOMPARE(list.item(0).value("path").toString(), mFolder + "/crop.jpg");
        // The fourth value replaces the caption and keeps its spaces; just its line breaks are
        // converted, as item 2 shows.
        QCOMPARE(list.item(1).value("name").toString(), QStringLiteral("One line"));
        QCOMPARE(list.item(1).value("fontsize").toInt(), 12);
        // There is no file for "resize", and the path then ends in .png. The .jpg ending of item 0
        // comes from the file that exists.
        QCOMPARE(list.item(1).value("path").toString(), mFolder + "/resize.png");
        QCOMPARE(list.item(2).value("name").toString(), QStringLiteral("first\r\nsecond"));
        // The dropped row moves the later ones up, so this is "Here". Its fourth value is present
        // but empty, and that blanks the caption instead of falling back to the first value.
        QCOMPARE(list.item(3).value("name").toString(), QString());
        QCOMPARE(list.item(4).value("name").toString(), QString());
        // A row with a single value still takes a place in the grid, without caption or path.
        QVERIFY(!list.item(4).contains("path"));
        // A thumbnail outside the folder is not looked for.
        QCOMPARE(list.item(5).value("name").toString(), QStringLiteral("Outside"));
        QVERIFY(list.item(5).value("path").toString().isEmpty());
    }

    void clickIsPressAndReleaseOnOneThumbnail()
    {
        TutorialListWidget list(QStringLiteral("nine"));
        QSignalSpy selected(&list, &TutorialListWidget::selected);
        const QPoint two(2 * 66 + 30, 30);
        const QPoint three(3 * 66 + 30, 30);
        press(&list, Qt::LeftButton, two);
        QCOMPARE(list.highlightIndex(), 2);
        move(&list, three);
        // While the button is down the highlight belongs to the pressed thumbnail: it goes out
        // when the pointer leaves and does not jump to cell 3. Coming back lights it again.
        QCOMPARE(list.highlightIndex(), -1);
        move(&list, two + QPoint(5, 5));
        QCOMPARE(list.highlightIndex(), 2);
        release(&list, Qt::LeftButton, two + QPoint(5, 5));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 2);

        // Released on another thumbnail: nothing, and the highlight follows the pointer.
        press(&list, Qt::LeftButton, two);
        release(&list, Qt::LeftButton, three);
        // The spy is not cleared between the attempts, so a count that stays at 1 means no further
        // selection.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(list.highlightIndex(), 3);
        // Released outside every thumbnail.
        press(&list, Qt::LeftButton, two);
        // This point falls in column 1 of the last row, where there is no ninth index to hit.
        release(&list, Qt::LeftButton, QPoint(100, 180));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(list.highlightIndex(), -1);
        // Other buttons press nothing.
        press(&list, Qt::RightButton, two);
        release(&list, Qt::RightButton, two);
        QCOMPARE(selected.count(), 1);

        // Hovering without a button highlights; leaving clears it.
        move(&list, three, Qt::NoButton);
        QCOMPARE(list.highlightIndex(), 3);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&list, &leave);
        QCOMPARE(list.highlightIndex(), -1);
    }

    void paintsHighlightThumbnailAndCaption()
    {
        TutorialListWidget list(QStringLiteral("nine"));
        move(&list, QPoint(70, 10), Qt::NoButton);
        QCOMPARE(list.highlightIndex(), 1);
        // The loader decodes off the GUI thread, then repaints the cell.
        QVERIFY(LvTest::waitFor([&] {
            return QColor(list.grab().toImage().pixel(2 * 66 + 5, 5)) == QColor(Qt::darkBlue);
        }));
        const QImage shot = list.grab().toImage();
        // The highlighted cell's border, outside its thumbnail.
        QCOMPARE(QColor(shot.pixel(66 + 1, 1)), QColor(72, 204, 255));
        // Its caption is white over the highlight (its thumbnail file is missing).
        bool white = false;
        // Scans the thumbnail area of cell 1 for one bright pixel. The highlight colour has a red
        // part of 72, so a red value above 200 has to come from the caption.
        for (int x = 66 + 3; x < 66 + 63 && !white; ++x)
            for (int y = 3; y < 63 && !white; ++y)
                white = QColor(shot.pixel(x, y)).red() > 200;
        QVERIFY(white);
    }
};

// The generated moc code is included after the class because it needs the complete definition.
LV_TEST_CLASS(TstTutorialList)
#include "tst_tutoriallist.moc"

// The sticker picker over a fixture library in an outside resource folder: grid
// rows and heights, the order of a category's stickers, the category column,
// accepting by double click, the state kept between openings through the image
// page, and icon and background values that point outside the stickers folder.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectImagePropFrame.h"
#include "EditorObjectStickerListPopup.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "TestModal.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using StickerPicker = EditorObjectStickerListPopup;
namespace Sticker = EditorObjectStickerListPopupPrivate;

namespace {

// A valid picture and not just some bytes, because the same content also serves as category icon
// and background, which the last test expects to load.
const char kPickerFixtureSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
                                 "viewBox=\"0 0 20 20\"><circle cx=\"10\" cy=\"10\" r=\"9\" fill=\"#3a7\"/></svg>";

// A stickers folder under an outside resource root, used while the object lives.
class StickerLibrary
{
public:
    // A picker has to be made after the library and after its files are written; every test here
    // keeps that order. mHolder owns the temporary folder and mRoot is its path.
    StickerLibrary()
    {
        mRoot = LvTest::newTempDir(mHolder);
        CoResource::setResourcePath(mRoot);
    }
    // Takes the resource path off the temporary folder first; the folder itself goes afterwards,
    // when mHolder is destroyed.
    ~StickerLibrary() { CoResource::setResourcePath(QString()); }
    QString folder() const { return mRoot + "/res/stickers"; }
    // "relative" may start with "../", which the link tests use to put a file beside the stickers
    // folder. Returns the full path, so that callers can link to it.
    QString add(const QString &relative, const QByteArray &bytes = kPickerFixtureSvg) const
    {
        const QString path = folder() + "/" + relative;
        // QVERIFY cannot be used in a function that returns a value, so a failed write ends the
        // whole program.
        if (!LvTest::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void addMany(const QString &sub, int count) const
    {
        // The number is padded to two digits, s07.svg before s10.svg, so that name order is number
        // order for up to 100 files.
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("%1/s%2.svg").arg(sub).arg(i, 2, 10, QLatin1Char('0')));
    }
    void setIni(const QString &text) const { add("category.ini", text.toUtf8()); }

private:
    QTemporaryDir mHolder;
    QString mRoot;
};

// Keeps the order of the cells, which is what the order tests compare.
QStringList stickerNames(const Sticker::ListWidget *list)
{
    QStringList names;
    for (const Sticker::StickerCell &cell : list->cells())
        names << cell.name;
    return names;
}

// The index must be that of an existing cell. The point is used as a position inside the list
// widget, the target of the simulated clicks.
QPoint cellCentre(const Sticker::ListWidget *list, int index)
{
    return list->cells().at(index).cellRect.center();
}

} // namespace

class TstStickerPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridGrowsByRowsOfFive_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // Each row of the grid adds 84 to the height, with 4 more in all: 3 * 84 + 4 = 256, 5 * 84
        // + 4 = 424 and 7 * 84 + 4 = 592. The list keeps its full height, and at seven rows it no
        // longer fits and the scroll area takes over.
        QTest::newRow("12") << 12 << QList<int>({ 5, 5, 2 }) << 256 << false;
        QTest::newRow("25") << 25 << QList<int>({ 5, 5, 5, 5, 5 }) << 424 << false;
        QTest::newRow("35") << 35 << QList<int>({ 5, 5, 5, 5, 5, 5, 5 }) << 592 << true;
    }
    void gridGrowsByRowsOfFive()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, rows);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        StickerLibrary library;
        library.setIni("[only]\nfolder = only\n");
        library.addMany("only", count);
        StickerPicker picker;
        picker.show();
        // Showing the picker and handling the pending events lets the layout settle before heights
        // and the scroll range are read.
        QApplication::processEvents();
        QList<int> perRow;
        for (const Sticker::StickerCell &cell : picker.listWidget()->cells()) {
            // Adds one counter when a new row begins, which relies on the cells coming row by row
            // from row 0. Twelve stickers end as 5, 5, 2.
            if (cell.row >= perRow.size())
                perRow << 0;
            ++perRow[cell.row];
        }
        QCOMPARE(perRow, rows);
        QCOMPARE(picker.listWidget()->height(), height);
        QCOMPARE(picker.listScrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
    }

    void stickersListInNameThenPrefixOrder_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("names");
        // The files are A.svg, b.svg and c.SVG: names are shown in lower case and the extension
        // counts in either case.
        QTest::newRow("by lower-case name") << "[c]\nfolder = one\n" << QStringList({ "a", "b", "c" });
        // The prefixes are matched without regard to case or to the space after the comma.
        // Stickers that match none follow in name order, here "a".
        QTest::newRow("by prefix, rest after") << "[c]\nfolder = one\nprefix = C, b\n" << QStringList({ "c", "b", "a" });
        // Sorting is done within each folder, so "y" and "z" from the first folder stay ahead of
        // "a".
        QTest::newRow("folders in order") << "[c]\nfolder = two, one\n" << QStringList({ "y", "z", "a", "b", "c" });
    }
    void stickersListInNameThenPrefixOrder()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, names);
        StickerLibrary library;
        library.setIni(ini);
        for (const char *name : { "one/b.svg", "one/A.svg", "one/c.SVG", "two/z.svg", "two/y.svg" })
            library.add(name);
        // Neither a file of another type nor a sticker in a deeper folder may turn up, and no row
        // lists "notes" or "d".
        library.add("one/notes.txt", "not a sticker");
        library.add("one/deeper/d.svg");
        StickerPicker picker;
        // The picker is not shown here: the list is already filled when the constructor returns.
        QCOMPARE(stickerNames(picker.listWidget()), names);
    }

    // A link among a category's stickers is listed where it stays inside the
    // stickers folder, left out where it leads out of it.
    void linksThatLeadOutAreLeftOut()
    {
        StickerLibrary library;
        library.setIni("[c]\nfolder = one\n");
        const QString kept = library.add("one/a.svg");
        // Lands beside the stickers folder, still under the same resource root, so being under the
        // root is not enough to be listed.
        const QString outside = library.add("../elsewhere/secret.svg");
        QVERIFY(QFile::link(kept, library.folder() + "/one/b.svg"));
        QVERIFY(QFile::link(outside, library.folder() + "/one/c.svg"));
        StickerPicker picker;
        // The link is listed under its own name, "b", although it leads to a.svg.
        QCOMPARE(stickerNames(picker.listWidget()), QStringList({"a", "b"}));
    }

    void categoryColumnSelectsOnChange()
    {
        StickerLibrary library;
        QString ini;
        for (int i = 0; i < 5; ++i) {
            ini += QStringLiteral("[cat%1]\nfolder = f%1\n").arg(i);
            // Category i gets i + 1 stickers, so the number of cells alone tells which category is
            // on show: four for cat3.
            library.addMany(QStringLiteral("f%1").arg(i), i + 1);
        }
        library.setIni(ini);
        StickerPicker picker;
        picker.show();
        QApplication::processEvents();
        Sticker::CategoryWidget *column = picker.categoryWidget();
        // The categories stand two to a row, each row 72 high. Five of them need three rows, 3 *
        // 72 = 216, and index 4 opens the third at y = 2 * 72 = 144.
        QCOMPARE(column->height(), 216);
        QCOMPARE(column->cellRect(4).topLeft(), QPoint(0, 144));
        QCOMPARE(column->selectedIndex(), 0);

        QSignalSpy spy(column, &Sticker::CategoryWidget::categorySelected);
        // The first category is already selected, so clicking it must not report a change.
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(0).center());
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(3).center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("cat3"));
        QCOMPARE(picker.listWidget()->cells().size(), 4);
    }

    void doubleClickAcceptsAfterAPause()
    {
        StickerLibrary library;
        library.setIni("[c]\nfolder = one\n");
        library.addMany("one", 7);
        StickerPicker picker;
        picker.show();
        QApplication::processEvents();
        QSignalSpy closed(&picker, &CoPopup::closed);
        Sticker::ListWidget *list = picker.listWidget();
        QElapsedTimer clock;
        // Started before the click, so the time measured below cannot come out shorter than the
        // pause itself.
        clock.start();
        QTest::mouseDClick(list, Qt::LeftButton, {}, cellCentre(list, 6));
        QApplication::processEvents();
        // Handling the pending events is not enough to close the picker, which shows that the
        // double click does not accept at once.
        QCOMPARE(closed.count(), 0);
        QVERIFY(LvTest::waitFor([&] { return closed.count() == 1; }, 3000));
        QVERIFY(clock.elapsed() >= 250);
        // The choice can still be read after the picker has closed.
        QCOMPARE(picker.selectedSticker(), list->cells().at(6).path);
    }

    void reopeningKeepsCategoryAndHighlight()
    {
        StickerLibrary library;
        library.setIni("[first]\nfolder = a\n[second]\nfolder = b\n");
        library.addMany("a", 3);
        library.addMany("b", 4);
        GraphicsView view;
        view.resize(800, 600);
        view.graphicsScene()->setSceneRect(QRectF(-300, -200, 600, 400));
        auto *layer = new EditorObjectControlItem(&view, nullptr);
        // The scene takes ownership of the layer, so nothing here deletes it.
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-300, -200, 600, 400));
        layer->enter();
        view.show();
        // Declared after the view, so the page is destroyed first. The same page serves both
        // openings, since the state kept between them is reached through it.
        auto page = std::make_unique<EditorObjectImagePropFrame>(QString());
        page->show();

        // createNewStickerItem returns only when the picker has been closed, so what to do in the
        // picker has to be arranged before that call.
        auto whenPicker = [&page](std::function<void(StickerPicker *)> act) {
            whenShown(
                [&page]() -> QWidget * {
                    // The page may have no popup yet, or one that is hidden from the last opening;
                    // both count as not shown.
                    StickerPicker *picker = page->stickerPopup();
                    return picker && picker->isVisible() ? picker : nullptr;
                },
                [act](QWidget *widget) {
                    // Guards against being called without a widget. The action is captured by
                    // value because the parameter is gone by the time this runs.
                    if (widget)
                        act(static_cast<StickerPicker *>(widget));
                },
                5000);
        };
        QString chosen;
        whenPicker([&chosen](StickerPicker *picker) {
            Sticker::CategoryWidget *column = picker->categoryWidget();
            QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(1).center());
            Sticker::ListWidget *list = picker->listWidget();
            QTest::mouseClick(list, Qt::LeftButton, {}, cellCentre(list, 2));
            // The path is noted before OK is pressed, while the list still shows the category that
            // was clicked.
            chosen = list->cells().at(2).path;
            QTest::mouseClick(LvTest::child<CoIconButton>(picker, "okButton"), Qt::LeftButton);
        });
        EditorObjectImageItem *item = page->createNewStickerItem(layer, &view, Qt::AlignBottom, Qt::AlignTop);
        QVERIFY(item);
        QCOMPARE(item->stickerPath(), chosen);

        // These starting values differ from all the expected ones, so the test fails if the second
        // action does not run.
        int category = -1;
        int highlight = -1;
        QString selected = "unset";
        whenPicker([&](StickerPicker *picker) {
            category = picker->listWidget()->currentCategory();
            highlight = picker->listWidget()->selectedIndex();
            selected = picker->selectedSticker();
            // Cancelling has to give no item, yet what was read just before shows the earlier
            // category and highlight.
            picker->reject();
        });
        QVERIFY(!page->createNewStickerItem(layer, &view, Qt::AlignBottom, Qt::AlignTop));
        QCOMPARE(category, 1);
        QCOMPARE(highlight, 2);
        // The highlight is kept for display only: until something is chosen in this opening, the
        // picker reports no sticker.
        QCOMPARE(selected, QString());
    }

    void iconAndBackgroundStayInsideTheStickersFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("used");
        // The accepted row shows that the picture loads from this library at all, without which
        // the refused rows would prove little.
        QTest::newRow("inside") << "pics/x.svg" << true;
        QTest::newRow("climbing") << "../outside/x.svg" << false;
        QTest::newRow("climbing inside a path") << "pics/../../outside/x.svg" << false;
        // The placeholder becomes the path of the folder above the stickers folder, so the value
        // names a file that really exists and is refused for its place.
        QTest::newRow("absolute") << "%1/outside/x.svg" << false;
        QTest::newRow("resource") << ":/res/themes/basic/x.svg" << false;
        QTest::newRow("a link inside") << "pics/in.svg" << true;
        QTest::newRow("a link that leads out") << "pics/out.svg" << false;
    }
    void iconAndBackgroundStayInsideTheStickersFolder()
    {
        QFETCH(QString, value);
        QFETCH(bool, used);
        StickerLibrary library;
        library.add("pics/x.svg");
        const QString outside = library.add("../outside/x.svg");
        QVERIFY(QFile::link(library.folder() + "/pics/x.svg", library.folder() + "/pics/in.svg"));
        QVERIFY(QFile::link(outside, library.folder() + "/pics/out.svg"));
        // Filled in only where there is a placeholder, because QString::arg warns about a string
        // without one.
        const QString entry = value.contains("%1") ? value.arg(QFileInfo(library.folder() + "/..").absoluteFilePath())
                                                   : value;
        // One call replaces both places marked %1, so icon and background get the same value and
        // must be judged alike.
        library.setIni(QStringLiteral("[c]\nfolder = one\nicon = %1\nbackground = %1\n").arg(entry));
        library.add("one/a.svg");
        StickerPicker picker;
        picker.show();
        QApplication::processEvents();
        // value(0) gives a default entry if the column is empty, so the test reports a failed
        // comparison instead of reading past the end.
        const Sticker::CategoryEntry shown = picker.categoryWidget()->entries().value(0);
        QCOMPARE(!shown.icon.isNull(), used);
        QCOMPARE(!shown.background.isEmpty(), used);
        // The background is checked twice, as the path kept in the entry and as the picture the
        // frame ends up with.
        QCOMPARE(!picker.wrapperFrame()->background().isNull(), used);
    }
};

LV_TEST_CLASS(TstStickerPicker)
#include "tst_stickerpicker.moc"

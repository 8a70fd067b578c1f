/*
 * Tests the image list widget: its layout, its hover and selection state, its signals, and the
 * delegates that paint its items. Most tests fill a list through groups(), call layoutCells() with
 * a fixed width so that cell positions are known, and then read the inner ListWidget or send mouse
 * events to it. The listed paths don't exist; only the last test writes pictures, since it checks
 * how a delegate finds and loads a thumbnail.
 */
#include "LvTest.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoImageLoader.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "CoSwatchButton.h"

#include <QPainter>

using CoImageListWidgetPrivate::ListWidget;

namespace {

// Builds one group for each entry of sizes, with as many items as the entry says. Numbering runs
// on across groups: {4, 2} gives /p/0.png to /p/3.png in the first and /p/4.png and /p/5.png in
// the second, so an item's number equals its cell index. Groups beyond the end of names get an
// empty name.
QList<CoImageListGroup> groups(const QList<int> &sizes, const QStringList &names = {})
{
    QList<CoImageListGroup> out;
    int n = 0;
    for (int g = 0; g < sizes.size(); ++g) {
        QList<CoImageListItem> items;
        for (int i = 0; i < sizes.at(g); ++i, ++n)
            items << CoImageListItem(QString::number(n), QStringLiteral("item %1").arg(n),
                                     QStringLiteral("/p/%1.png").arg(n), Qt::gray, QVariant());
        out << CoImageListGroup(names.value(g), items);
    }
    return out;
}

// Delivers the event before returning and leaves the real cursor alone, so the state can be
// checked right after the call.
void move(QWidget *w, const QPoint &p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Turns the recorded signals into comparable text; a trailing "!" marks those whose second
// argument is true.
QStringList paths(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString() + (args.at(1).toBool() ? "!" : "");
    return out;
}

// Paints nothing and only notes the paths in the order they are drawn, so no picture file is
// needed.
class CountingDelegate : public CoImageListItemDelegate
{
public:
    QStringList drawn;
    void drawImage(QPainter *, const QString &path, const QVariant &, const QSize &, const QRect &, bool) override
    {
        drawn << path;
    }
};

} // namespace

class TstImageList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lists of the pattern and texture popups name their items (to tell the
    // library's files apart) only in developer testing mode: the names take room
    // below each picture.
    void swatchListsNameItemsOnlyWhenTesting()
    {
        // Indexed by the testing flag: 0 holds the height without names, 1 the height with them.
        int heights[2] = {0, 0};
        for (bool testing : {false, true}) {
            CoSettings::setTesting(testing);
            QWidget content;
            CoImageListWidget *list = CoSwatchPopup::newList(&content, new CountingDelegate);
            list->setData(groups({5}));
            heights[testing] = list->listWidget()->sizeHint().height();
        }
        // Switched off before the check, because a failing QVERIFY2 returns at once and would
        // leave testing mode on for later tests.
        CoSettings::setTesting(false);
        QVERIFY2(heights[1] > heights[0], qPrintable(QString("%1 %2").arg(heights[0]).arg(heights[1])));
    }

    void emptyData()
    {
        CoImageListWidget w;
        // Two groups without items: they must produce neither cells nor height, and lookups answer
        // with an empty path or -1.
        w.setData(groups({0, 0}));
        QCOMPARE(w.listWidget()->cells.size(), 0);
        QCOMPARE(w.listWidget()->height(), 0);
        QCOMPARE(w.filePath(), QString());
        QCOMPARE(w.selectedFilePath(), QString());
        QCOMPARE(w.indexOf("/p/0.png"), -1);
    }

    void geometryOfGroups()
    {
        CoImageListWidget w;
        w.setImageSize(QSize(64, 64));
        w.setColumnCount(3);
        w.setData(groups({4, 2}, {"First", "Second"}));
        ListWidget *list = w.listWidget();
        QList<int> rows;
        for (const auto &c : list->cells)
            rows << c.row;
        // Three columns put item 3 alone in row 1. Item 4 opens row 2 although row 1 still has two
        // free places.
        QCOMPARE(rows, (QList<int>{0, 0, 0, 1, 2, 2}));
        // A cell is the 64-pixel image plus 4 pixels on each side, so 72. Three columns need 216
        // pixels, and the three rows are 216 high too.
        list->layoutCells(3 * 72);
        QCOMPARE(list->cells.at(0).imageRect, QRect(4, 4, 64, 64));
        QCOMPARE(list->cells.at(1).hitRect, QRect(72, 0, 72, 72));
        QCOMPARE(list->cells.at(3).hitRect.top(), 72);
        QCOMPARE(list->cells.at(4).hitRect.top(), 144); // a group starts a fresh row
        QCOMPARE(list->contentRect.height(), 216);
        w.setGroupVisible(true);
        list->layoutCells(3 * 72);
        const int fh = QFontMetrics(list->listFont).height();
        // The title adds two font heights and one pixel, but only to the first row of a group:
        // cells 0 and 4 grow, cell 3 in the second row of its group stays at 72. The image moves
        // down by the same amount.
        QCOMPARE(list->cells.at(0).hitRect.height(), 72 + 2 * fh + 1);
        QCOMPARE(list->cells.at(3).hitRect.height(), 72);
        QCOMPARE(list->cells.at(4).hitRect.height(), 72 + 2 * fh + 1);
        QCOMPARE(list->cells.at(0).imageRect.top(), 4 + 2 * fh + 1);
        QCOMPARE(w.offsetOfGroup("Second"), list->cells.at(4).hitRect.top());
        // The boundary is exact: the last pixel above the first cell of "Second" still belongs to
        // "First".
        QCOMPARE(w.groupOfOffset(list->cells.at(4).hitRect.top() - 1), QString("First"));
        QCOMPARE(w.groupOfOffset(list->cells.at(4).hitRect.top()), QString("Second"));
        // Too narrow: every column stays, with smaller images; the hint keeps asking.
        list->layoutCells(90);
        // 90 / 3 leaves 30 for a column, and less the margins of 2 * 4 that makes 22.
        QCOMPARE(list->cells.at(0).imageRect.size(), QSize(22, 22));
        QCOMPARE(list->sizeHint().width(), 3 * 72);
        // Here the margins alone exceed the width, and the image size stops at 1x1 instead of
        // becoming negative.
        list->layoutCells(1);
        QCOMPARE(list->cells.at(0).imageRect.size(), QSize(1, 1));
    }

    void visibleRows()
    {
        CoImageListWidget w;
        w.setImageSize(QSize(64, 64));
        w.setData(groups({9}));
        w.listWidget()->layoutCells(3 * 72);
        // Less than one row is raised to a full row of 72.
        w.setRowCount(0.2f);
        QCOMPARE(w.scrollArea()->height(), 72);
        w.setRowCount(2.5f);
        // Two rows make 144, and the half row adds half of the 64-pixel image, not half of the
        // 72-pixel cell.
        QCOMPARE(w.scrollArea()->height(), 144 + 32);
    }

    void hoverAndClickState()
    {
        CoImageListWidget w;
        w.setImageSize(QSize(64, 64));
        w.setData(groups({6}));
        ListWidget *list = w.listWidget();
        list->layoutCells(3 * 72);
        QSignalSpy spy(&w, &CoImageListWidget::fileSelected);
        move(list, QPoint(100, 10)); // cell 1
        move(list, QPoint(110, 20)); // same cell: nothing
        QCOMPARE(w.hoverIndex(), 1);
        QCOMPARE(w.filePath(), QString("/p/1.png"));
        QCOMPARE(w.selectedFilePath(), QString("/p/0.png"));
        // Six items fill two rows, 144 pixels in all, so y = 200 is below the last cell.
        move(list, QPoint(10, 200)); // off every cell: back to the selection
        QCOMPARE(w.hoverIndex(), 0);
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(150, 80)); // cell 5
        QVERIFY(w.isClicked());
        move(list, QPoint(10, 10)); // after a click the hover stays put
        QCOMPARE(w.hoverIndex(), 5);
        // One signal for each change of the current item: entering cell 1, falling back to the
        // selection, and the click. The move within cell 1 and the one after the click add none.
        QCOMPARE(paths(spy), (QStringList{"/p/1.png", "/p/0.png", "/p/5.png"}));
        w.setClickedEnabled(false); // hovering previews again, the selection reports
        move(list, QPoint(10, 10));
        QCOMPARE(w.hoverIndex(), 0);
        // The hover frame is on 0 again, yet the path still comes from the clicked item 5.
        QCOMPARE(w.filePath(), QString("/p/5.png"));
        spy.clear();
        QMouseEvent dclick(QEvent::MouseButtonDblClick, QPointF(80, 10), list->mapToGlobal(QPoint(80, 10)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &dclick);
        // A double click reports its item twice, first as a plain selection and then with the flag
        // set. It also selects item 1, which the path check further down relies on.
        QCOMPARE(paths(spy), (QStringList{"/p/1.png", "/p/1.png!"}));
        // Without tracking the frame still moves but nothing is said.
        w.setTracking(false);
        w.setClicked(false);
        spy.clear();
        move(list, QPoint(150, 10));
        QCOMPARE(w.hoverIndex(), 2);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(w.filePath(), QString("/p/1.png"));
        // An unknown path doesn't keep the old selection but resets both selection and hover to
        // the first item.
        w.setFilePath("/nowhere");
        QCOMPARE(w.selectedIndex(), 0);
        QCOMPARE(w.hoverIndex(), 0);
        w.setFilePath("/p/4.png");
        QCOMPARE(w.selectedIndex(), 4);
    }

    void delegateOwnership()
    {
        CoImageListWidget w;
        // QPointer becomes null once the object is destroyed, which makes the deletion visible to
        // the test.
        QPointer<CountingDelegate> first = new CountingDelegate;
        w.setItemDelegate(first);
        w.setItemDelegate(first); // the same painter again: kept
        // Carries out any pending deleteLater() now. Without it a delegate wrongly marked for
        // deletion would still be alive at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first);
        w.setData(groups({2}));
        w.resize(300, 200);
        // grab() paints the widget without showing it, so each item has to be drawn exactly once
        // and in order.
        w.grab();
        QCOMPARE(first->drawn, (QStringList{"/p/0.png", "/p/1.png"}));
        w.setItemDelegate(new CountingDelegate);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Replacing the delegate deletes the previous one, so the caller must not use or delete it
        // afterwards.
        QVERIFY(!first);
    }

    void filePainterPrefersThumbnails()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir + "/brush-t.jpg"));
        // The order of the endings is the order of preference: the JPEG is used while it is alone,
        // and the PNG wins as soon as it exists.
        CoImageListFileItemDelegate painter({"-t.png", "-t.jpg"});
        QCOMPARE(painter.pictureFile(dir + "/brush.png"), dir + "/brush-t.jpg");
        QVERIFY(red.save(dir + "/brush-t.png"));
        QCOMPARE(painter.pictureFile(dir + "/brush.png"), dir + "/brush-t.png");
        // A name without a dot and a name without a thumbnail on disk both give an empty path.
        QCOMPARE(painter.pictureFile(dir + "/nodot"), QString());
        QCOMPARE(painter.pictureFile(dir + "/other.png"), QString());
        // The picture arrives later and is then drawn stretched into the cell.
        QSignalSpy loaded(&painter, &CoImageListItemDelegate::imageLoaded);
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter p(&canvas);
        // The first call only starts the loading and leaves the canvas untouched. The spy already
        // exists at this point, so the signal can't be missed.
        painter.drawImage(&p, dir + "/brush.png", QVariant(), QSize(20, 20), QRect(10, 10, 20, 20), false);
        QCOMPARE(canvas.pixel(20, 20), 0u);
        QVERIFY(loaded.wait(5000));
        painter.drawImage(&p, dir + "/brush.png", QVariant(), QSize(20, 20), QRect(10, 10, 20, 20), false);
        p.end();
        // The 8x8 picture fills the 20x20 target, whose centre is at (20, 20), while (5, 5) lies
        // outside. The PNG thumbnail is the one in use by now, and since PNG is lossless the red
        // can be compared exactly.
        QCOMPARE(canvas.pixel(20, 20), qRgb(255, 0, 0));
        QCOMPARE(canvas.pixel(5, 5), 0u);
    }
};

LV_TEST_CLASS(TstImageList)
#include "tst_imagelist.moc"

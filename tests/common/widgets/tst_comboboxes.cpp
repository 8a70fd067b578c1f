/*
 * Checks the combo box classes by driving them the way a view or a user would. Entries are painted
 * into images and the drawn area is measured, a small subclass records which rows ask to be drawn,
 * and the popup test compares the reported indexes with a table of expected sequences. Each test
 * function builds its own box, so nothing carries over from one to the next.
 */
#include "LvTest.h"

#include "CoCustomDrawComboBox.h"
#include "CoSys.h"
#include "WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

// Logs the row of each drawItem() call, with -1 standing for a null index, and paints nothing. The
// fixed hint of 50 by 20 lets a test tell a normal entry from a separator, which is 9 by 9.
class CountingBox : public CoCustomDrawComboBox
{
public:
    // Mutable because drawItem() is const and still has to append to the list.
    mutable QList<int> drawn;
    void drawItem(QPainter *, const QStyleOption &, const QModelIndex *index, QRect) const override
    {
        drawn << (index ? index->row() : -1);
    }
    QSize itemSizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(50, 20); }
};

using WidgetTestUtil::inkBounds;

// The rectangle must be set after initFrom(), which overwrites it with the widget's own.
QStyleOptionViewItem optionFor(QWidget *w, const QRect &rect)
{
    QStyleOptionViewItem option;
    option.initFrom(w);
    option.rect = rect;
    return option;
}

QList<int> ints(const QSignalSpy &spy)
{
    return WidgetTestUtil::firstArgs<int>(spy);
}

} // namespace

class TstComboBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void separatorIsAThinLine()
    {
        CoTrackingComboBox box;
        box.addItems({QStringLiteral("one"), QStringLiteral("two")});
        // Inserting at 1 pushes "two" down to row 2, so row 1 is the separator and row 0 stays a
        // normal entry.
        box.insertSeparator(1);
        auto *delegate = qobject_cast<CoComboBoxDelegate *>(box.itemDelegate());
        QVERIFY(delegate);
        const QModelIndex sep = box.model()->index(1, 0);
        const QModelIndex item = box.model()->index(0, 0);
        QVERIFY(delegate->isSeparator(sep));
        QVERIFY(delegate->isNormalItem(item));
        QStyleOptionViewItem option = optionFor(&box, QRect(0, 0, 40, 9));
        QCOMPARE(delegate->sizeHint(option, sep), QSize(9, 9));
        QVERIFY(delegate->sizeHint(option, item) != QSize(9, 9));

        QImage img(40, 9, QImage::Format_ARGB32);
        // Starts out transparent, so whatever shows up in the image was left there by paint().
        img.fill(Qt::transparent);
        QPainter painter(&img);
        delegate->paint(&painter, option, sep);
        painter.end();
        const QRect ink = inkBounds(img);
        QVERIFY(!ink.isEmpty());
        // The option is 9 pixels high, so its middle row is 4, and rows 3 to 5 allow one row of
        // tolerance either way. The line must also span at least 38 of the 40 columns.
        QVERIFY2(ink.top() >= 3 && ink.bottom() <= 5 && ink.width() >= 38,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    }

    void customDrawSkipsSeparators()
    {
        CountingBox box;
        box.addItems({QStringLiteral("a"), QStringLiteral("b")});
        box.insertSeparator(1);
        auto *delegate = box.itemDelegate();
        QStyleOptionViewItem option = optionFor(&box, QRect(0, 0, 50, 20));
        QImage img(50, 20, QImage::Format_ARGB32);
        QPainter painter(&img);
        for (int row = 0; row < 3; ++row)
            delegate->paint(&painter, option, box.model()->index(row, 0));
        painter.end();
        // Row 1 is the separator: the delegate paints it itself and does not pass it to
        // drawItem(), so just "a" in row 0 and "b" in row 2 are logged.
        QCOMPARE(box.drawn, (QList<int>{0, 2}));
        QCOMPARE(delegate->sizeHint(option, box.model()->index(1, 0)), QSize(9, 9));
        QCOMPARE(delegate->sizeHint(option, box.model()->index(0, 0)), QSize(50, 20));
        // The closed box paints its current entry through a null index.
        box.drawn.clear();
        box.resize(120, 30);
        box.render(&img);
        QCOMPARE(box.drawn, (QList<int>{-1}));
    }

    // Rows: what the user does after highlighting entries 2 and 3, and every
    // current index reported, highlights included (opening the list highlights
    // the current entry 0 first).
    void tracking_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QList<int>>("reported");
        // Opening reports 0, the two highlights report 2 and 3, and escape reports 0 once more
        // because the box falls back to its current entry.
        QTest::newRow("escape") << true << false << QList<int>{0, 2, 3, 0};
        QTest::newRow("choose 3") << true << true << QList<int>{0, 2, 3, 3};
        QTest::newRow("tracking off, escape") << false << false << QList<int>{};
        // Without tracking the highlights go unreported, so the single 3 is the real change of the
        // current index from 0.
        QTest::newRow("tracking off, choose 3") << false << true << QList<int>{3};
    }
    void tracking()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, choose);
        QFETCH(QList<int>, reported);
        QWidget window;
        CoTrackingComboBox box(&window);
        box.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        box.setTracking(tracking);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Connected after the items are added, because filling an empty box already moves the
        // current index from -1 to 0 and would be recorded as well.
        QSignalSpy changed(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
        box.showPopup();
        QVERIFY(LvTest::waitFor([&] { return box.view()->isVisible(); }));
        box.view()->setCurrentIndex(box.model()->index(2, 0));
        box.view()->setCurrentIndex(box.model()->index(3, 0));
        // While the list is open the tracking index follows the highlight to 3; with tracking off
        // it stays on the current entry 0.
        QCOMPARE(box.currentTrackingIndex(), tracking ? 3 : 0);
        QTest::keyClick(box.view(), choose ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(LvTest::waitFor([&] { return !box.view()->isVisible(); }));
        // Keeps the event loop running a little after the list has closed, so a report delivered
        // late still lands in the spy before the comparison.
        QTest::qWait(20);
        QStringList got;
        for (int i : ints(changed))
            got << QString::number(i);
        QVERIFY2(ints(changed) == reported, qPrintable(got.join(',')));
        QCOMPARE(box.currentIndex(), choose ? 3 : 0);
        QCOMPARE(box.currentTrackingIndex(), box.currentIndex());
    }

    void hideArrowStyleSheet()
    {
        CountingBox box;
        box.hideComboBoxArrow();
        QCOMPARE(box.styleSheet(), QStringLiteral("::drop-down { width: 0px; border-style: none} ::down-arrow "
                                                  "{image: url(noimg); width: 0px;}"));
    }

    void pixmapEntries()
    {
        CoPixmapComboBox box;
        QPixmap picture(64, 40);
        picture.fill(Qt::red);
        box.addItem(QString());
        box.addItem(QString());
        box.setItemData(1, picture, CoPixmapComboBox::PixmapRole);
        box.addItem(QString());
        // The role accepts a QImage as well as a QPixmap. Its pixels are left unset since just its
        // size is used here.
        box.setItemData(2, QImage(10, 10, QImage::Format_ARGB32), CoPixmapComboBox::PixmapRole);
        box.addItem(QString());
        box.setItemData(3, QStringLiteral("not a picture"), CoPixmapComboBox::PixmapRole);
        const qreal s = CoSys::scaleFactor(nullptr);
        const QSize points(qRound(64 / s), qRound(40 / s));
        QStyleOptionViewItem option = optionFor(&box, QRect(0, 0, 100, 60));
        QCOMPARE(box.itemSizeHint(option, box.model()->index(0, 0)), QSize(24, 24));
        // The picture size is divided by the scale factor and 6 is added to the height: 64 by 40
        // gives 64 by 46 at scale 1 and 32 by 26 at scale 2. Entries without a usable picture,
        // such as rows 0 and 3, fall back to 24 by 24.
        QCOMPARE(box.itemSizeHint(option, box.model()->index(1, 0)), QSize(points.width(), points.height() + 6));
        QCOMPARE(box.itemSizeHint(option, box.model()->index(2, 0)), QSize(qRound(10 / s), qRound(10 / s) + 6));
        QCOMPARE(box.itemSizeHint(option, box.model()->index(3, 0)), QSize(24, 24));

        // Row 0 has no picture and must leave the image untouched, while row 1 must be drawn at
        // its scaled size.
        for (int row : {0, 1}) {
            QImage img(101, 61, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter painter(&img);
            const QModelIndex index = box.model()->index(row, 0);
            box.drawItem(&painter, option, &index, QRect(0, 0, 101, 61));
            painter.end();
            const QRect ink = inkBounds(img);
            if (row == 0) {
                QVERIFY(ink.isEmpty());
            } else {
                QCOMPARE(ink.size(), points);
                // The odd size of 101 by 61 gives the rectangle an exact centre pixel at 50,30. At
                // scale 1 the picture therefore starts at 50 - 32 = 18 and 30 - 20 = 10.
                QCOMPARE(ink.topLeft(), QPoint(50 - points.width() / 2, 30 - points.height() / 2));
            }
        }
    }
};

LV_TEST_CLASS(TstComboBoxes)
#include "tst_comboboxes.moc"

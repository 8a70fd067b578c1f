// The template chooser: column positions for a width, groups in numeric order with
// their headers, the offsets the side panel scrolls to, presses on cells and gaps,
// and the bundled set.
#include "CollageTabFixture.h"

#include "CollageTemplateListFrame.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace CollageTabFixture;

namespace {

// Single-region templates named as given (the file name is the template name).
QList<CollageTemplate *> namedTemplates(const QStringList &names)
{
    // The directory and its files vanish when this function returns, so load() must have read all
    // it needs by then.
    QTemporaryDir dir;
    QList<CollageTemplate *> list;
    for (const QString &name : names) {
        const QString path = dir.path() + QLatin1Char('/') + name + QStringLiteral(".cgt");
        LvTest::writeFile(path, "size=100,100\nnode=0,0:\nnode=100,0:\nnode=100,100:\nnode=0,100:\nregion=0,1,2,3\n");
        auto *t = new CollageTemplate;
        // A template that fails to load is deleted and left out. The list is then shorter than the
        // names and later indexes move up.
        if (t->load(path))
            list << t;
        else
            delete t;
    }
    return list;
}

// Height of a line in the widget's font at 10 pixels, measured on a copy of the font. It varies
// between platforms, so the tests compute header heights from it: 2 * h + 1, which is 27 for h =
// 13.
int lineHeight(const QWidget &widget)
{
    QFont font = widget.font();
    font.setPixelSize(10);
    return QFontMetrics(font).height();
}

QStringList shownNames(const CollageTemplateListFrame &chooser)
{
    QStringList names;
    for (int i = 0; i < chooser.count(); ++i)
        names << chooser.templateAt(i)->name();
    return names;
}

} // namespace

class TstTemplateChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCollageBundle()); }
    void init() { resetCollageSettings(); }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("columns");
        // Three cells of 64 take 192, and the rest is split into four equal gaps. Width 360 leaves
        // 168, so 42 each: 42, 42 + 64 + 42 = 148, then 254. Width 200 leaves 8, so 2 each. At 150
        // nothing is left, the gap stays at 0 and the cells run past the width.
        QTest::newRow("360") << 360 << QList<int>{42, 148, 254};
        QTest::newRow("192") << 192 << QList<int>{0, 64, 128};
        QTest::newRow("150") << 150 << QList<int>{0, 64, 128};
        QTest::newRow("200") << 200 << QList<int>{2, 68, 134};
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, columns);
        CollageTemplateListFrame chooser(nullptr, namedTemplates({"3-1", "3-2", "3-3"}));
        chooser.updateRect(QSize(width, 100));
        QList<int> xs;
        for (int i = 0; i < chooser.count(); ++i)
            xs << chooser.cellRect(i).x();
        QCOMPARE(xs, columns);
        QCOMPARE(chooser.cellRect(0).size(), QSize(64, 64));
    }

    void twoGroupsUnderOneHeader()
    {
        CollageTemplateListFrame chooser(nullptr, namedTemplates({"3-1", "3-2", "3-3", "4-1", "4-2", "4-3"}));
        // Without contents margins the positions and heights below come from the cells, gaps and
        // headers alone.
        chooser.setContentsMargins(0, 0, 0, 0);
        chooser.updateRect(QSize(360, 100));
        const int h = lineHeight(chooser);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chooser.cellRect(i).y(), 42);
        QVERIFY(chooser.groupRect(0).isNull());
        // The first row ends at 42 + 64 = 106 and a gap of 42 follows, so the second header starts
        // at 148. Its width is 360 less a gap on each side, 276. The first group gets no header.
        QCOMPARE(chooser.groupRect(3), QRect(42, 148, 276, 2 * h + 1));
        for (int i = 3; i < 6; ++i)
            QCOMPARE(chooser.cellRect(i).y(), 148 + 2 * h + 1);
        // QRect::bottom() is the last row inside the rectangle, hence the -1 here and not in the
        // widget's height: 280 against 281 for h = 13.
        QCOMPARE(chooser.contentRect().bottom(), 148 + 2 * h + 1 + 64 - 1 + 42);
        QCOMPARE(chooser.height(), 148 + 2 * h + 1 + 64 + 42);
        if (h == 13) {
            QCOMPARE(chooser.groupRect(3).height(), 27);
            QCOMPARE(chooser.cellRect(3).y(), 175);
            QCOMPARE(chooser.height(), 281);
        }
        // A group begins at the top of its header, so the gap above it still belongs to the group
        // before.
        QCOMPARE(chooser.groupOfOffset(147), QStringLiteral("3"));
        QCOMPARE(chooser.groupOfOffset(148), QStringLiteral("4"));
        QCOMPARE(chooser.groupOfOffset(-1), QString());
        // The first group scrolls to the very top, not to its first cell at 42. An unknown group
        // also gives 0.
        QCOMPARE(chooser.offsetOfGroup(QStringLiteral("3")), 0);
        QCOMPARE(chooser.offsetOfGroup(QStringLiteral("4")), 148);
        QCOMPARE(chooser.offsetOfGroup(QStringLiteral("7")), 0);
        QCOMPARE(chooser.offsetOfIndex(4), 148 + 2 * h + 1);
    }

    void aGroupOfFourTakesTwoRows()
    {
        CollageTemplateListFrame chooser(nullptr, namedTemplates({"2-1", "2-2", "2-3", "2-4", "3-1"}));
        chooser.updateRect(QSize(192, 100));
        // At width 192 the gaps are 0, so the fourth cell wraps to (0, 64). The two rows end at
        // 128, where the next header starts.
        QCOMPARE(chooser.cellRect(3).topLeft(), QPoint(0, 64));
        QCOMPARE(chooser.cellRect(4).x(), 0);
        QCOMPARE(chooser.groupRect(4).y(), 128);
        QCOMPARE(chooser.cellRect(4).y(), 128 + 2 * lineHeight(chooser) + 1);
    }

    void groupsSortByNumber()
    {
        CollageTemplateListFrame chooser(nullptr, namedTemplates({"3-1", "2-2", "10-1", "2-1"}));
        // Sorted as text, "10-1" would come first; groups compare as numbers, and templates within
        // a group follow their second number.
        QCOMPARE(shownNames(chooser), (QStringList{"2-1", "2-2", "3-1", "10-1"}));
        QCOMPARE(chooser.groupAt(0), QStringLiteral("2"));
        // Only the first template of a group reports the group's name; the others give an empty
        // string.
        QCOMPARE(chooser.groupAt(1), QString());
        QCOMPARE(chooser.groupAt(2), QStringLiteral("3"));
        QCOMPARE(chooser.groupAt(3), QStringLiteral("10"));
        QCOMPARE(chooser.findTemplateByName(QStringLiteral("10-1")), 3);
        QCOMPARE(chooser.findTemplateByName(QStringLiteral("10-1 ")), -1);
    }

    void aNameWithoutNumberComesFirst()
    {
        CollageTemplateListFrame chooser(nullptr, namedTemplates({"2-1", "abc"}));
        QCOMPARE(shownNames(chooser), (QStringList{"abc", "2-1"}));
        // The label 999 does not decide the order here: the nameless group still stands before
        // group 2.
        QCOMPARE(chooser.groupAt(0), QStringLiteral("999"));
        QVERIFY(chooser.groupRect(0).isNull());
        QVERIFY(!chooser.groupRect(1).isNull());
    }

    void pressesSelectCellsNotGaps()
    {
        CollageGraphicsItem item;
        auto four = fourSquares();
        item.setTemplate(four.get(), false);
        CollageTemplateListFrame chooser(&item, namedTemplates({"2-1", "2-2", "2-3"}));
        // The widget must be large enough to contain the points clicked below; updateRect() then
        // lays out the cells for that width.
        chooser.resize(360, 200);
        chooser.updateRect(QSize(360, 200));
        QSignalSpy templates(&item, &CollageGraphicsItem::templateChanged);
        // In the gap between the first two cells.
        QTest::mouseClick(&chooser, Qt::LeftButton, Qt::NoModifier, QPoint(42 + 64 + 20, 60));
        QCOMPARE(chooser.selectedIndex(), -1);
        QCOMPARE(templates.count(), 0);
        QCOMPARE(item.regionCount(), 4);
        QTest::mouseClick(&chooser, Qt::LeftButton, Qt::NoModifier, chooser.cellRect(1).center());
        QCOMPARE(chooser.selectedIndex(), 1);
        QCOMPARE(templates.count(), 1);
        QCOMPARE(item.collageTemplate()->name(), QStringLiteral("2-2"));
        // Going from four regions to one shows that the item really took the template and the
        // chooser did not merely mark the cell.
        QCOMPARE(item.regionCount(), 1);
        // An edge pixel belongs to the cell.
        QTest::mouseClick(&chooser, Qt::LeftButton, Qt::NoModifier, chooser.cellRect(2).bottomRight());
        QCOMPARE(chooser.selectedIndex(), 2);

        // count() is one past the last index. That clears the selection but leaves the item with
        // its template and sends no signal.
        chooser.setCurrentTemplate(chooser.count());
        QCOMPARE(chooser.selectedIndex(), -1);
        QCOMPARE(item.collageTemplate()->name(), QStringLiteral("2-3"));
        QCOMPARE(templates.count(), 2);
        // This only moves the mark: the item is not given template 0, so the count stays at 2.
        chooser.setSelectedIndex(0);
        QCOMPARE(chooser.selectedIndex(), 0);
        QCOMPARE(templates.count(), 2);
        QVERIFY(!chooser.templateAt(-1));
        QVERIFY(!chooser.templateAt(3));
    }

    void theBundledSetHasEveryGroup()
    {
        CollageTemplateListFrame chooser(nullptr);
        QVERIFY(chooser.count() >= 9);
        QStringList groups;
        for (int i = 0; i < chooser.count(); ++i)
            if (!chooser.groupAt(i).isEmpty())
                groups << chooser.groupAt(i);
        // Since a group is named only at its first template, this list proves that each group
        // occurs once and that 10 comes last.
        QCOMPARE(groups, (QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        for (int i = 0; i < chooser.count(); ++i)
            QVERIFY(chooser.templateAt(i)->regionCount() >= 2);
    }
};

LV_TEST_CLASS(TstTemplateChooser)
#include "tst_templatechooser.moc"

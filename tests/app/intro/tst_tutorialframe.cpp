// The tutorial column: which rows become entries, its height, scrolling to a
// picked entry, the hovered entry, and the colours handed to the entries.
#include "IntroFixture.h"

#include "CoScrollArea.h"
#include "TutorialContentFrame.h"
#include "TutorialContentItem.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

using IntroFixture::group;

namespace {
// The two frames name f0 and f1, the pictures that useTutorial() writes. Without a type the key is
// left out altogether, which gives an ordinary entry.
QVariantMap content(const QString &type = QString())
{
    QVariantMap map{{"name", "Entry"},
                    {"frames", QVariantList{QVariantMap{{"images", "f0"}}, QVariantMap{{"images", "f1"}}}}};
    if (!type.isEmpty())
        map.insert("type", type);
    return map;
}

QVariantList namedRows(const QStringList &names)
{
    QVariantList rows;
    for (const QString &name : names)
        rows << QVariant(QVariantList{name, "thumb"});
    return rows;
}

void mouseMove(QWidget *w, const QPoint &at)
{
    IntroFixture::mouse(w, QEvent::MouseMove, at);
}

// A column in its scroll area, as the tutorial frame holds it.
struct Column
{
    // The area is exactly as wide as the column, so areaHeight alone decides how far it can
    // scroll. The events are processed so that layout and scroll range are settled before a test
    // sets a scroll position.
    explicit Column(int areaHeight)
        : area(Qt::Vertical)
    {
        frame = new TutorialContentFrame(&area);
        area.setFixedSize(frame->width(), areaHeight);
        area.setWidget(frame);
        area.show();
        QCoreApplication::processEvents();
    }
    CoScrollArea area;
    // Created as a child of the area, which deletes it; it must not be deleted here as well.
    TutorialContentFrame *frame;
};

// Heights and row filtering are checked on a bare frame, while scrolling, hovering and colours
// need the frame shown inside a Column. The expected positions rest on two entry heights, 349 for
// an ordinary entry and 303 for a label, plus 16 below the last one.
class TstTutorialFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

    void useTutorial(const QVariantList &display, const QVariantMap &list)
    {
        const QString folder = IntroFixture::useTutorial(mRoot, display, list);
        QVERIFY(!folder.isEmpty());
        // The pictures can only be written once the fixture has returned the folder, and they have
        // to be there before a test builds its frame.
        QVERIFY(IntroFixture::writeImage(folder, "f0.png", QSize(781, 304), Qt::red));
        QVERIFY(IntroFixture::writeImage(folder, "f1.png", QSize(781, 304), Qt::green));
    }
    // All entries are ordinary ones, so entry i starts at i * 349; entry 2, for example, at 698.
    void useEntries(int count)
    {
        QStringList names;
        QVariantMap list;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("e%1").arg(i);
            list.insert(names.last(), content());
        }
        useTutorial({group("g", namedRows(names))}, list);
    }

private Q_SLOTS:
    void initTestCase() { mRoot = LvTest::newTempDir(mHolder); }

    void entriesAndHeight()
    {
        QVariantMap sectionWindows = group("w", namedRows({"a"}));
        sectionWindows.insert("platform", "windows");
        QVariantMap sectionMac = group("m", namedRows({"b"}));
        sectionMac.insert("platform", "mac");
        // Three rows are dropped for different reasons: "lonely" has a definition but only one
        // cell, "nodefinition" has no definition, and "empty" has one with nothing in it. The
        // fifth cell limits a row to a platform, so "a" is left out once and kept twice.
        const QVariantList rows{QVariantList{"a", "t"},
                                QVariantList{"lonely"},
                                QVariantList{"nodefinition", "t"},
                                QVariantList{"empty", "t"},
                                QVariantList{"a", "t", 10, "", "windows"},
                                QVariantList{"label", "t", 10, ""},
                                QVariantList{"a", "t", 10, "", "mac"}};
        useTutorial({sectionWindows, group("plain", rows), sectionMac},
                    {{"a", content()}, {"b", content()}, {"label", content("label")}, {"lonely", content()},
                     {"empty", QVariantMap()}});
        TutorialContentFrame frame(nullptr);
        // a, label, a (mac row), b (mac section).
        QCOMPARE(frame.items().size(), 4);
        // Comes to 1366. Dropped rows leave no gap: the label follows the first entry directly at
        // 349.
        QCOMPARE(frame.height(), 349 + 303 + 349 + 349 + 16);
        QCOMPARE(frame.width(), 606);
        QCOMPARE(frame.items().at(1)->top(), 349);
        QCOMPARE(frame.items().at(1)->height(), 303);
        QCOMPARE(frame.contentPos(2), 349 + 303);
        QCOMPARE(frame.contentPos(0), 0);
        // An index past the last entry gives 0, not the height of the column.
        QCOMPARE(frame.contentPos(4), 0);
    }

    void defaultColumnHeight()
    {
        useTutorial({group("g", namedRows({"n1", "n2", "l"}))},
                    {{"n1", content()}, {"n2", content()}, {"l", content("label")}});
        TutorialContentFrame frame(nullptr);
        // 349 + 349 + 303 + 16 = 1017. With no entries, only the 16 remain, as checked below.
        QCOMPARE(frame.height(), 1017);
        QCOMPARE(frame.items().at(2)->top(), 698);
        useTutorial({}, {});
        TutorialContentFrame empty(nullptr);
        QCOMPARE(empty.height(), 16);
        QVERIFY(empty.items().isEmpty());
    }

    // The selected entry is centred, but the space above it is at most half an entry. For entry 2
    // at 698 in an area of 600, (600 - 349) / 2 = 125, giving 573. At 900 the half would be 275,
    // so the limit of 174 applies and gives 524. At 300 the entry does not fit and its top is
    // used.
    void scrollToEntry_data()
    {
        QTest::addColumn<int>("areaHeight");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("centred with the previous entry's half") << 600 << 2 << 573;
        QTest::newRow("first entry") << 600 << 0 << 0;
        QTest::newRow("taller than the area: at the top") << 300 << 2 << 698;
        QTest::newRow("half of the previous entry at most") << 900 << 2 << 698 - 174;
    }
    void scrollToEntry()
    {
        QFETCH(int, areaHeight);
        QFETCH(int, index);
        QFETCH(int, value);
        // Six entries make the column 2110 high, which leaves a range of 1210 even in the 900
        // area, so the end of the scroll range never cuts off an expected value.
        useEntries(6);
        Column column(areaHeight);
        // Starts away from 0, otherwise the row for the first entry would pass without any
        // scrolling.
        column.area.verticalScrollBar()->setValue(50);
        column.frame->selectIndex(index);
        QCOMPARE(column.area.verticalScrollBar()->value(), value);
        QCOMPARE(column.frame->hoverIndex(), index);
        // As if the pointer rested on its picture: the animation runs.
        TutorialContentItem *item = column.frame->items().at(index);
        QVERIFY(item->isHovered());
        QVERIFY(item->animationTimer() && item->animationTimer()->isActive());
    }

    // The two bad indexes act differently. -1 changes nothing and the entry stays hovered, while
    // 3, one past the last, ends the hover. Neither moves the scroll position.
    void selectIndexOutOfRange()
    {
        useEntries(3);
        Column column(600);
        column.frame->selectIndex(1);
        TutorialContentItem *item = column.frame->items().at(1);
        const int value = column.area.verticalScrollBar()->value();
        column.frame->selectIndex(-1);
        QVERIFY(item->isHovered());
        QCOMPARE(column.area.verticalScrollBar()->value(), value);
        column.frame->selectIndex(3);
        QVERIFY(!item->isHovered());
        QVERIFY(!item->animationTimer()->isActive());
        QCOMPARE(column.area.verticalScrollBar()->value(), value);
    }

    void pointerMovesBetweenEntries()
    {
        useEntries(3);
        Column column(600);
        const QList<TutorialContentItem *> items = column.frame->items();
        mouseMove(column.frame, QPoint(100, 100));
        QCOMPARE(column.frame->hoverIndex(), 0);
        QVERIFY(items.at(0)->isHovered());
        QVERIFY(items.at(0)->animationTimer()->isActive());
        const int step = items.at(0)->transitionStep();
        mouseMove(column.frame, QPoint(120, 110));
        // Moving within the same picture must not restart the animation, so the step is unchanged
        // and the timer still runs.
        QCOMPARE(items.at(0)->transitionStep(), step);
        QVERIFY(items.at(0)->animationTimer()->isActive());
        // Onto the next entry's picture: the first leaves, the second starts.
        mouseMove(column.frame, QPoint(100, 349 + 100));
        QCOMPARE(column.frame->hoverIndex(), 1);
        QVERIFY(!items.at(0)->isHovered());
        QVERIFY(!items.at(0)->animationTimer()->isActive());
        // An entry that loses the pointer goes back to its first frame.
        QCOMPARE(items.at(0)->frameIndex(), 0);
        QVERIFY(items.at(1)->isHovered());
        // Between the entries' pictures, over the title: no picture is hovered.
        mouseMove(column.frame, QPoint(100, 349 + 30));
        QVERIFY(!items.at(1)->isHovered());
        // hoverIndex() follows the whole entry and isHovered() only its picture. At y = 379 the
        // pointer is 30 below the top of entry 1, so the index stays while the picture is left.
        QCOMPARE(column.frame->hoverIndex(), 1);

        // A wheel turn follows the pointer and is left to the scroll area.
        QWheelEvent wheel(QPointF(100, 2 * 349 + 100), column.frame->mapToGlobal(QPoint(100, 2 * 349 + 100)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Accepted beforehand, so the check after sending can only pass if handling the event
        // cleared the flag.
        wheel.accept();
        QCoreApplication::sendEvent(column.frame, &wheel);
        QVERIFY(!wheel.isAccepted());
        // y = 2 * 349 + 100 = 798 lies in entry 2, so the turn alone moved the hover, without a
        // mouse move.
        QCOMPARE(column.frame->hoverIndex(), 2);
        QVERIFY(items.at(2)->isHovered());

        // Leaving the frame stops it.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(column.frame, &leave);
        QCOMPARE(column.frame->hoverIndex(), -1);
        QVERIFY(!items.at(2)->isHovered());
    }

    void deactivationAndHidingStopTheAnimation()
    {
        useEntries(2);
        Column column(600);
        TutorialContentItem *item = column.frame->items().at(1);
        column.frame->selectIndex(1);
        QVERIFY(item->animationTimer()->isActive());
        // Sent straight to the frame, so the test does not depend on real window activation.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(column.frame, &deactivate);
        QVERIFY(!item->isHovered());
        QVERIFY(!item->animationTimer()->isActive());
        QCOMPARE(column.frame->hoverIndex(), -1);

        // Selects again because the deactivation cleared the hover; otherwise the checks after
        // hiding would hold already.
        column.frame->selectIndex(1);
        // Hiding the area hides the frame inside it too, which is what ends the hover.
        column.area.hide();
        QVERIFY(!item->isHovered());
        QCOMPARE(column.frame->hoverIndex(), -1);
    }

    void coloursAtNextShow()
    {
        useEntries(1);
        Column column(600);
        // Reads one pixel of the title line from a rendering of the column, so it shows the colour
        // the entry really paints with and not the frame's property.
        auto titleLine = [&] { return column.frame->grab().toImage().pixelColor(16, 31); };
        column.frame->setStyleSheet("TutorialContentFrame { qproperty-titleLineColor: #ff0000; }");
        QCOMPARE(column.frame->titleLineColor(), QColor(Qt::red));
        // Shown already: the entries keep the colours of the last show.
        QVERIFY(titleLine() != QColor(Qt::red));
        // The colours are handed to the entries when the frame is shown, so a new style takes
        // effect only after hiding and showing again.
        column.area.hide();
        column.area.show();
        QCOMPARE(titleLine(), QColor(Qt::red));
    }
};

} // namespace

LV_TEST_CLASS(TstTutorialFrame)
#include "tst_tutorialframe.moc"

/*
 * Tests how an AutoScroller moves a scroll area while the mouse pointer rests near an edge. Each
 * test builds its own Area; the scrolling tests put the real cursor over the viewport and watch
 * the vertical scroll bar and isScrolling(). Scrolling advances by timer ticks, so the checks have
 * to let the event loop run, with the QTRY macros or qWait(), before they can see a change.
 */
#include "LvTest.h"

#include "AutoScroller.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A 200 x 200 scroll area over a 2000 x 2000 page, shown, without a frame.
struct Area {
    QScrollArea area;
    AutoScroller *scroller;

    Area()
    {
        // Without frame and scroll bars the viewport is the full 200 x 200, so positions inside it
        // run from 0 to 199 and the vertical bar from 0 to 1800.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *page = new QWidget;
        page->resize(2000, 2000);
        area.setWidget(page);
        area.resize(200, 200);
        area.show();
        scroller = new AutoScroller(&area);
    }
    QScrollBar *v() { return area.verticalScrollBar(); }
    void hover(QPoint pos) { QCursor::setPos(area.viewport()->mapToGlobal(pos)); }
};

} // namespace

class TstAutoScroller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotBand_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("hot");
        // The hot band is 16 pixels deep: at the top y = 0 to 15, at the bottom 200 - 16 = 184 to
        // 199. A point above the top edge counts as hot too.
        QTest::newRow("top inside") << QPoint(100, 15) << true;
        QTest::newRow("top outside") << QPoint(100, 16) << false;
        QTest::newRow("bottom outside") << QPoint(100, 183) << false;
        QTest::newRow("bottom inside") << QPoint(100, 184) << true;
        QTest::newRow("left inside") << QPoint(0, 100) << true;
        QTest::newRow("right inside") << QPoint(199, 100) << true;
        QTest::newRow("right outside") << QPoint(183, 100) << false;
        QTest::newRow("middle") << QPoint(100, 100) << false;
        QTest::newRow("above the viewport") << QPoint(100, -5) << true;
    }
    void hotBand()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, hot);
        Area a;
        QCOMPARE(a.scroller->parent(), &a.area);
        QCOMPARE(a.scroller->shouldAutoScroll(pos), hot);
    }

    // Hovering 10 pixels below the top of a list scrolled to 30: 1, 2, 3 ... pixels a
    // tick until the top, then the scroller stops by itself.
    void hoverScrollsFasterUntilTheEnd()
    {
        Area a;
        a.v()->setValue(30);
        a.hover(QPoint(100, 10));
        // Made after setValue(30), so the spy holds the scroller's own steps and not the start
        // value.
        QSignalSpy spy(a.v(), &QScrollBar::valueChanged);
        QVERIFY(!a.scroller->isScrolling());
        a.scroller->startAutoScroll();
        QTRY_VERIFY(a.scroller->isScrolling());
        QTRY_VERIFY_WITH_TIMEOUT(a.v()->value() == 0 && !a.scroller->isScrolling(), 3000);
        QList<int> values;
        for (const auto &args : spy)
            values << args.at(0).toInt();
        // The steps 1 to 7 add up to 28 and leave 30 - 28 = 2; the eighth would go to -6, and the
        // scroll bar stops it at 0.
        QCOMPARE(values, (QList<int>{29, 27, 24, 20, 15, 9, 2, 0}));
    }

    void leavingTheBandStops()
    {
        Area a;
        a.v()->setValue(500);
        a.hover(QPoint(100, 195));
        a.scroller->startAutoScroll();
        QTRY_VERIFY(a.v()->value() > 500);
        // No stop is called: the scroller has to notice by itself that the pointer has left the
        // band.
        a.hover(QPoint(100, 100));
        QTRY_VERIFY(!a.scroller->isScrolling());
        const int stopped = a.v()->value();
        QTest::qWait(AutoScroller::kTickMs * 3);
        QCOMPARE(a.v()->value(), stopped);
    }

    void delayedStopUnlessRestarted()
    {
        Area a;
        a.hover(QPoint(100, 195));
        a.scroller->startAutoScroll();
        QTRY_VERIFY(a.scroller->isScrolling());
        QElapsedTimer sinceStop;
        sinceStop.start();
        a.scroller->stopAutoScrollDelayed();
        QTest::qWait(AutoScroller::kStopDelayMs / 2);
        // (A machine too busy to wake up in time has nothing to show here.)
        if (sinceStop.elapsed() < AutoScroller::kStopDelayMs - 50)
            QVERIFY(a.scroller->isScrolling());
        QTRY_VERIFY_WITH_TIMEOUT(!a.scroller->isScrolling(), 2000);
        // Allows 50 ms for timers that fire a little early.
        QVERIFY(sinceStop.elapsed() >= AutoScroller::kStopDelayMs - 50);
        const int stopped = a.v()->value();
        QTest::qWait(AutoScroller::kTickMs * 3);
        QCOMPARE(a.v()->value(), stopped);

        // A start before the delay runs out cancels the stop.
        a.scroller->startAutoScroll();
        a.scroller->stopAutoScrollDelayed();
        QTest::qWait(AutoScroller::kStopDelayMs / 2);
        a.scroller->startAutoScroll();
        QTest::qWait(AutoScroller::kStopDelayMs);
        // By now one and a half delays have passed since the stop was asked for, so a stop still
        // pending would have taken effect.
        QVERIFY(a.scroller->isScrolling());
        a.scroller->stopAutoScroll();
        QVERIFY(!a.scroller->isScrolling());
    }
};

LV_TEST_CLASS(TstAutoScroller)
#include "tst_autoscroller.moc"

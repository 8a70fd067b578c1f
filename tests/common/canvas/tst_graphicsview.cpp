/*
 * Drives a GraphicsView with wheel, gesture, mouse, key and resize events and checks its zoom,
 * scroll bars, cursor, fast mode and drop hint. Tests that need a window on screen build a
 * CanvasGraphicsview, whose RecordingListener writes what it hears as lines of text into a log. A
 * test brings the view into a known position, clears the log or starts a signal spy, sends the
 * events and then compares lines, counts and scroll values. The clearing has to come after the
 * positioning, since centring also changes the visible rectangle and would leave entries of its
 * own. No state passes from one test to the next, as each builds its own view.
 */
#include "LvTest.h"

#include "AutoScroller.h"
#include "CanvasTestUtil.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A view over a large scene, shown, with its zoom range set and zoom 1.
struct CanvasGraphicsview {
    GraphicsView view;
    RecordingListener listener;

    // The default size and scene give round numbers: at zoom 1 the view shows 400 x 300 scene
    // units, and centred on (1000, 750) it can scroll in each direction.
    CanvasGraphicsview(QSize size = QSize(400, 300), QRectF scene = QRectF(0, 0, 2000, 1500))
    {
        // Without a frame, and with the scroll bars off, view and viewport coordinates are the
        // same, so tests can use a point such as (60, 50) for either.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(size);
        view.setSceneRect(scene);
        view.graphicsScene()->setSceneRect(scene);
        // The range has to come before the zoom, because a view without a range ignores setZoom()
        // and would stay at zoom 0.
        view.setZoomRange(0.05, 8);
        view.setZoom(1);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Attached after the window is shown, so the log holds nothing from the showing itself.
        view.setEventListener(&listener);
        // Resizing a view turns fast mode on until a timer ends it. Ending it here lets a test
        // count fast mode signals from zero and read isFastMode() as the result of its own events.
        view.leaveFastMode();
    }
    QScrollBar *h() { return view.horizontalScrollBar(); }
    QScrollBar *v() { return view.verticalScrollBar(); }
};

// Tells whether the widget has a cursor of its own. Comparing shapes can't show this, because a
// widget without one reports the cursor it inherits from its parent.
bool cursorSet(QWidget *w)
{
    return w->testAttribute(Qt::WA_SetCursor);
}

// Qt Test runs each private slot as a test, and a slot named like another plus _data supplies that
// test's rows.
class TstGraphicsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction()
    {
        GraphicsView view;
        QVERIFY(view.scene() == view.graphicsScene());
        QCOMPARE(view.scene()->parent(), &view);
        // Zoom 0 stands for "not set yet"; it lasts until a range has been given and a zoom
        // requested.
        QCOMPARE(view.zoom(), 0.0);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!view.isFastMode());
        // The open hand shows that drag scrolling is on from the start, so tests that want plain
        // mouse handling have to switch it off.
        QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(view.findChild<AutoScroller *>());
        view.setDragScrollingEnabled(false);
        QVERIFY(!cursorSet(view.viewport()));
    }

    // Each row: a range (or none), the requested zooms, the zoom after each request.
    void zoomClamping_data()
    {
        QTest::addColumn<bool>("setRange");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QList<double>>("requests");
        QTest::addColumn<QList<double>>("zooms");
        // Counts zoomChanged signals over the whole row, which can be fewer than the requests: a
        // request that ends at the current zoom is silent.
        QTest::addColumn<int>("emitted");
        QTest::newRow("no range: ignored") << false << 0.0 << 0.0 << QList<double>{2, 0.5} << QList<double>{0, 0} << 0;
        QTest::newRow("inside") << true << 0.1 << 4.0 << QList<double>{2, 0.5} << QList<double>{2, 0.5} << 2;
        // 9 becomes 4 and 0.01 becomes 0.1, two changes. -1 also becomes 0.1, which is already the
        // zoom, so the count stays at 2.
        QTest::newRow("clamped both ends") << true << 0.1 << 4.0 << QList<double>{9, 0.01, -1}
                                           << QList<double>{4, 0.1, 0.1} << 2;
        // With a minimum of 3 above a maximum of 1 the minimum wins: 0.5, 2 and 10 end at 3, and
        // just the first of them is a change.
        QTest::newRow("inverted: the minimum") << true << 3.0 << 1.0 << QList<double>{0.5, 2, 10}
                                               << QList<double>{3, 3, 3} << 1;
        QTest::newRow("same value once") << true << 0.1 << 4.0 << QList<double>{1.5, 1.5, 1.5}
                                         << QList<double>{1.5, 1.5, 1.5} << 1;
    }
    void zoomClamping()
    {
        QFETCH(bool, setRange);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QList<double>, requests);
        QFETCH(QList<double>, zooms);
        QFETCH(int, emitted);
        GraphicsView view;
        view.resize(200, 200);
        if (setRange)
            view.setZoomRange(minimum, maximum);
        QSignalSpy spy(&view, &GraphicsView::zoomChanged);
        for (int i = 0; i < requests.size(); ++i) {
            view.setZoom(requests.at(i));
            QCOMPARE(view.zoom(), zooms.at(i));
            // An unset zoom reads 0, but the transform is still the identity with scale 1. A scale
            // of 0 would collapse the scene and could not be inverted for mapping points.
            QCOMPARE(view.transform().m11(), zooms.at(i) == 0 ? 1.0 : zooms.at(i));
        }
        QCOMPARE(spy.count(), emitted);
    }

    // A new range applies from the next request on. The zoom in force stays as it is, even if it
    // now lies outside.
    void newRangeDoesNotReclamp()
    {
        GraphicsView view;
        view.setZoomRange(0.1, 10);
        view.setZoom(8);
        QSignalSpy spy(&view, &GraphicsView::zoomChanged);
        view.setZoomRange(0.1, 4);
        QCOMPARE(view.zoom(), 8.0);
        QCOMPARE(spy.count(), 0);
        // Asks for the very value the view already has. It must be clamped before it is compared
        // with the current zoom: 8 becomes 4, which differs from 8, so the view changes and
        // signals once. Comparing first would leave it stuck outside its range.
        view.setZoom(8);
        QCOMPARE(view.zoom(), 4.0);
        QCOMPARE(spy.count(), 1);
    }

    void zoomKeepsTheCentreAndTellsListenerFirst()
    {
        CanvasGraphicsview c;
        // Far enough from the borders that scrolling isn't cut off: the view shows x from 500 to
        // 900 and y from 350 to 650.
        c.view.centerOn(700, 500);
        const QPointF before = c.view.mapToScene(c.view.viewport()->rect().center());
        QSignalSpy zoomSpy(&c.view, &GraphicsView::zoomChanged);
        QSignalSpy rectSpy(&c.view, &GraphicsView::visualRectChanged);
        // Drops what centerOn() caused, so the comparison below sees the entries of one zoom step.
        c.listener.log.clear();
        // The signal handlers write into the same log, so the order shows.
        connect(&c.view, &GraphicsView::zoomChanged, this, [&](double z) { c.listener.log << QStringLiteral("signalZoom %1").arg(z); });
        connect(&c.view, &GraphicsView::visualRectChanged, this, [&] { c.listener.log << QStringLiteral("signalRect"); });
        c.view.setZoom(2);
        const QPointF after = c.view.mapToScene(c.view.viewport()->rect().center());
        // Scroll bars hold whole pixels, so the centre may shift by a fraction of a scene unit.
        QVERIFY2(QLineF(before, after).length() < 1.0, qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
        // The two pairs run in opposite order: the rectangle's signal comes before its listener
        // call, while the listener hears of the zoom before the signal goes out. The rectangle is
        // already up to date when the zoom is announced.
        QCOMPARE(c.listener.log, (QStringList{"signalRect", "viewRect", "viewZoom 2", "signalZoom 2"}));
        // 400 / 2 by 300 / 2 scene units.
        QCOMPARE(c.view.visualRect().size(), QSizeF(200, 150));
        QVERIFY(QLineF(c.view.visualRect().center(), before).length() < 2.0);
        QVERIFY(!c.view.isSceneFullyVisible());
        // At 0.05 the 2000 x 1500 scene takes 100 x 75 pixels and fits. The visual rectangle is
        // then cut to the scene, though the viewport covers 8000 x 6000 scene units.
        c.view.setZoom(0.05);
        QVERIFY(c.view.isSceneFullyVisible());
        QCOMPARE(c.view.visualRect(), c.view.scene()->sceneRect());
    }

    void zoomUnderMouseKeepsThePointUnderTheCursor()
    {
        CanvasGraphicsview c;
        c.view.centerOn(1000, 750);
        // Lies off the centre on purpose. It shows scene x 860; a zoom to 3 that kept the centre
        // would put 1000 + (60 - 200) / 3, about 953, there instead and fail the test.
        const QPoint at(60, 50);
        // setZoomUnderMouse() is given no position, so the pointer itself has to stand at the
        // point being checked.
        QCursor::setPos(c.view.mapToGlobal(at));
        const QPointF before = c.view.mapToScene(at);
        c.view.setZoomUnderMouse(3);
        QCOMPARE(c.view.zoom(), 3.0);
        QVERIFY(QLineF(before, c.view.mapToScene(at)).length() < 1.0);
    }

    // Factor applied by one wheel event to zoom 1 (0 means "scrolls, zoom unchanged").
    void wheel_data()
    {
        QTest::addColumn<QPoint>("angle");
        // Modifiers, phase and source travel through the table as int and are cast back to their
        // enums in wheel().
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("factor");
        const int ctrl = Qt::ControlModifier;
        const int none = Qt::NoScrollPhase;
        const int mouse = Qt::MouseEventNotSynthesized;
        // An angle delta of 120 is one notch of an ordinary wheel. A mouse zooms in larger steps
        // than a touchpad, so the rows below also pin down how the two are told apart.
        QTest::newRow("ctrl notch up") << QPoint(0, 120) << ctrl << QPoint() << none << mouse << 1.3;
        QTest::newRow("ctrl notch down") << QPoint(0, -120) << ctrl << QPoint() << none << mouse << 0.7;
        // The step doesn't grow in proportion: one notch and the two notches of the shift row give
        // 1.3, and five give 1.5.
        QTest::newRow("five notches") << QPoint(0, 600) << ctrl << QPoint() << none << mouse << 1.5;
        QTest::newRow("shift notch") << QPoint(0, 240) << int(Qt::ShiftModifier) << QPoint() << none << mouse << 1.3;
        // Some platforms swap the wheel's axes while Alt is held, so with Alt the horizontal delta
        // counts as the vertical one. With Ctrl it does not, as the row with no vertical delta
        // shows.
        QTest::newRow("alt notch turned sideways") << QPoint(120, 0) << int(Qt::AltModifier) << QPoint() << none << mouse << 1.3;
        // A delta well below one notch is enough to count as a touchpad, even with no pixel delta
        // and no scroll phase.
        QTest::newRow("touchpad small delta") << QPoint(0, 15) << ctrl << QPoint() << none << mouse << 1.1;
        QTest::newRow("touchpad small delta down") << QPoint(0, -24) << ctrl << QPoint() << none << mouse << 0.9;
        // Here the angle is a full notch, but the pixel delta alone marks a touchpad, so the step
        // is 1.1 and not 1.3. The next two rows do the same with the phase and with the event
        // source.
        QTest::newRow("touchpad pixel delta") << QPoint(0, 120) << ctrl << QPoint(0, 12) << none << mouse << 1.1;
        QTest::newRow("touchpad phase") << QPoint(0, -120) << ctrl << QPoint() << int(Qt::ScrollUpdate) << mouse << 0.9;
        QTest::newRow("synthesized") << QPoint(0, 120) << ctrl << QPoint() << none << int(Qt::MouseEventSynthesizedBySystem) << 1.1;
        // Factor 1.0, not 0: the modifier asks for a zoom but there is nothing to zoom by, so the
        // test checks just that the zoom stays.
        QTest::newRow("modifier, no vertical delta") << QPoint(120, 0) << ctrl << QPoint() << none << mouse << 1.0;
        QTest::newRow("no modifier scrolls") << QPoint(0, -120) << int(Qt::NoModifier) << QPoint() << none << mouse << 0.0;
    }
    void wheel()
    {
        QFETCH(QPoint, angle);
        QFETCH(int, modifiers);
        QFETCH(QPoint, pixel);
        QFETCH(int, phase);
        QFETCH(int, source);
        QFETCH(double, factor);
        CanvasGraphicsview c;
        c.view.centerOn(1000, 750);
        const int v0 = c.v()->value();
        c.listener.log.clear();
        CanvasTest::wheel(&c.view, angle, Qt::KeyboardModifiers(modifiers), pixel, Qt::ScrollPhase(phase),
                          Qt::MouseEventSource(source));
        if (factor == 0) {
            QCOMPARE(c.view.zoom(), 1.0);
            // A negative delta turns the wheel towards the user and moves down the scene, so the
            // value grows.
            QVERIFY(c.v()->value() > v0);
        } else {
            QVERIFY2(qFuzzyCompare(c.view.zoom(), factor), qPrintable(QString::number(c.view.zoom())));
        }
        // The listener never hears of wheel events, only of their zoom.
        QVERIFY(c.listener.filtered("viewMouse|sceneMouse").isEmpty());
    }

    void gestures()
    {
        CanvasGraphicsview c(QSize(400, 300), QRectF(0, 0, 1000, 1000));
        c.view.setZoomRange(0.1, 4);
        QSignalSpy fast(&c.view, &GraphicsView::fastModeChanged);
        CanvasTest::gesture(&c.view, Qt::BeginNativeGesture);
        QVERIFY(c.view.isFastMode());
        // A gesture value is a relative change: 0.5 takes zoom 1 to 1.5.
        CanvasTest::gesture(&c.view, Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(c.view.zoom(), 1.5);
        CanvasTest::gesture(&c.view, Qt::EndNativeGesture);
        QVERIFY(!c.view.isFastMode());
        // One signal for the begin and one for the end; the zoom in between adds none.
        QCOMPARE(fast.count(), 2);

        // Fit: min(400 / 1000, 300 / 1000) * 0.95. Near the fit the smart zoom goes to
        // the maximum; at the maximum it comes back to the fit.
        const double fit = 0.3 * 0.95;
        // 0.3 is near the fit of 0.285 but not equal to it, so the smart zoom has to accept a zoom
        // that is merely close.
        c.view.setZoom(0.3);
        CanvasTest::gesture(&c.view, Qt::SmartZoomNativeGesture);
        QCOMPARE(c.view.zoom(), 4.0);
        CanvasTest::gesture(&c.view, Qt::SmartZoomNativeGesture);
        QVERIFY(qFuzzyCompare(c.view.zoom(), fit));
        CanvasTest::gesture(&c.view, Qt::SmartZoomNativeGesture);
        QCOMPARE(c.view.zoom(), 4.0);
    }

    // Every combination of drag scrolling enabled, the space bar held and mouse
    // events passed on while dragging, for one left-button drag of (-20, -30).
    void dragScrolling_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("passMouse");
        // Each bit of i is one switch: bit 0 enabled, bit 1 space, bit 2 pass. For example, 5 is
        // binary 101, which gives enabled, no space, pass.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("enabled=%d space=%d pass=%d", i & 1, (i >> 1) & 1, (i >> 2) & 1)
                << bool(i & 1) << bool(i & 2) << bool(i & 4);
    }
    void dragScrolling()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, space);
        QFETCH(bool, passMouse);
        CanvasGraphicsview c;
        c.view.setDragScrollingEnabled(enabled);
        c.view.setMouseEventEnabledWhenDragScrolling(passMouse);
        c.view.centerOn(1000, 750);
        const int h0 = c.h()->value();
        const int v0 = c.v()->value();
        QWidget *vp = c.view.viewport();
        if (space) {
            QTest::keyPress(&c.view, Qt::Key_Space);
            // Holding space offers dragging even where drag scrolling is switched off, and the
            // cursor has to say so before any button is pressed.
            QCOMPARE(vp->cursor().shape(), Qt::OpenHandCursor);
        }
        c.listener.log.clear();
        const bool dragging = enabled || space;
        // Without a drag the scene gets the mouse as usual. During one it does so just when drag
        // scrolling is enabled and passing is on; a drag that the space bar alone makes possible
        // stays hidden from the scene even with passing on.
        const bool sceneSees = !dragging || (enabled && passMouse);

        CanvasTest::mouse(vp, QEvent::MouseButtonPress, QPoint(100, 100));
        QCOMPARE(c.view.isFastMode(), dragging);
        if (dragging)
            QCOMPARE(vp->cursor().shape(), Qt::ClosedHandCursor);
        CanvasTest::mouse(vp, QEvent::MouseMove, QPoint(80, 70));
        CanvasTest::mouse(vp, QEvent::MouseButtonRelease, QPoint(80, 70));
        // The content follows the pointer, so the bars move against it: from (100, 100) to (80,
        // 70) the values grow by 20 and 30.
        QCOMPARE(c.h()->value() - h0, dragging ? 20 : 0);
        QCOMPARE(c.v()->value() - v0, dragging ? 30 : 0);
        QVERIFY(!c.view.isFastMode());

        // The view's listener is told with each event whether it belongs to a drag, so it can tell
        // a scroll from a click.
        const QString flag = dragging ? QStringLiteral("drag") : QStringLiteral("-");
        QStringList expected;
        for (const char *kind : {"press", "move", "release"}) {
            // The scene's line comes first, because the scene handles an event before the view
            // reports it.
            if (sceneSees)
                expected << QStringLiteral("sceneMouse %1").arg(kind);
            expected << QStringLiteral("viewMouse %1 %2").arg(kind, flag);
        }
        // Qt's view also replays the pointer to the scene when the content scrolls
        // under it: repeated moves count once.
        QStringList heard = c.listener.filtered("sceneMouse|viewMouse");
        // This drops just neighbouring repeats, so a line in the wrong place, or one the scene
        // should not have heard, still fails the comparison.
        heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
        QCOMPARE(heard, expected);

        if (enabled || space)
            QCOMPARE(vp->cursor().shape(), Qt::OpenHandCursor);
        else
            QVERIFY(!cursorSet(vp));
        // Letting go of space takes back what the key offered: the hand stays if drag scrolling is
        // enabled, otherwise the viewport loses its cursor again.
        if (space) {
            QTest::keyRelease(&c.view, Qt::Key_Space);
            if (enabled)
                QCOMPARE(vp->cursor().shape(), Qt::OpenHandCursor);
            else
                QVERIFY(!cursorSet(vp));
        }
    }

    // Drag scrolling is left at its default, on, so it is the button that keeps the view still. A
    // drag from x 100 to 50 would have moved the bar by 50.
    void otherButtonsNeverDragScroll()
    {
        CanvasGraphicsview c;
        c.view.centerOn(1000, 750);
        const int h0 = c.h()->value();
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            c.listener.log.clear();
            CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonPress, QPoint(100, 100), button);
            CanvasTest::mouse(c.view.viewport(), QEvent::MouseMove, QPoint(50, 100), button);
            CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonRelease, QPoint(50, 100), button);
            QCOMPARE(c.h()->value(), h0);
            QCOMPARE(c.listener.filtered("viewMouse").first(), QStringLiteral("viewMouse press -"));
        }
    }

    void listenerTakesMouseFromTheItems()
    {
        CanvasGraphicsview c;
        // With drag scrolling off, a left press goes to the scene and can reach the item.
        c.view.setDragScrollingEnabled(false);
        // Covers the scene and more, so the click at (50, 50) hits it wherever the view is
        // scrolled.
        auto *item = c.view.scene()->addRect(QRectF(0, 0, 4000, 4000));
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        c.listener.acceptSceneMouse = true;
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonPress, QPoint(50, 50));
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonRelease, QPoint(50, 50));
        // Neither a selection nor a mouse grab may remain: had the item received the press, it
        // would have become the grabber and been selected.
        QVERIFY(!item->isSelected());
        QVERIFY(!c.view.scene()->mouseGrabberItem());
        // The same click with a listener that declines. It proves that the item can be selected,
        // so the result above is the listener's doing.
        c.listener.acceptSceneMouse = false;
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonPress, QPoint(50, 50));
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonRelease, QPoint(50, 50));
        QVERIFY(item->isSelected());
    }

    // A quick second click comes as a double click; the scene's and the view's
    // listeners hear it as a second press, and drag scrolling starts on it as on
    // the first.
    void quickSecondClickIsAPress()
    {
        CanvasGraphicsview c;
        c.view.setDragScrollingEnabled(false);
        c.listener.acceptSceneMouse = true;
        c.listener.log.clear();
        QTest::mousePress(c.view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(c.view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        // Stands for the second press, so the counts below come to 2: one from the press, one from
        // the double click.
        QTest::mouseDClick(c.view.viewport(), Qt::LeftButton, {}, QPoint(60, 50));
        QTest::mouseRelease(c.view.viewport(), Qt::LeftButton, {}, QPoint(60, 50));
        QCOMPARE(c.listener.filtered("sceneMouse press").size(), 2);
        QCOMPARE(c.listener.filtered("viewMouse press").size(), 2);
        QCOMPARE(c.listener.filtered("sceneMouse release").size(), 2);

        c.view.setDragScrollingEnabled(true);
        c.view.centerOn(1000, 750);
        const int h0 = c.h()->value();
        c.listener.log.clear();
        // No ordinary press comes before this one, so the drag can have started just from the
        // double click.
        QTest::mouseDClick(c.view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(c.listener.filtered("viewMouse press"), QStringList{QStringLiteral("viewMouse press drag")});
        QVERIFY(c.view.isFastMode());
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseMove, QPoint(60, 100));
        CanvasTest::mouse(c.view.viewport(), QEvent::MouseButtonRelease, QPoint(60, 100));
        // From x 100 to 60 is 40 pixels to the left, so the bar's value grows by 40.
        QCOMPARE(c.h()->value() - h0, 40);
        QVERIFY(!c.view.isFastMode());
    }

    void keysReachSceneThenView()
    {
        CanvasGraphicsview c;
        c.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.view));
        c.listener.log.clear();
        QTest::keyPress(&c.view, Qt::Key_A);
        QTest::keyRelease(&c.view, Qt::Key_A);
        // The scene's listener comes before the view's for the release as well as for the press.
        QCOMPARE(c.listener.filtered("sceneKey|viewKey"),
                 (QStringList{"sceneKey press", "viewKey press", "sceneKey release", "viewKey release"}));
    }

    void enterAndLeaveReachTheListener()
    {
        CanvasGraphicsview c;
        c.listener.log.clear();
        QEvent enter(QEvent::Enter);
        // Sent straight to the view, so the result doesn't depend on where the pointer happens to
        // be.
        QCoreApplication::sendEvent(&c.view, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&c.view, &leave);
        QCOMPARE(c.listener.filtered("viewEnter|viewLeave"), (QStringList{"viewEnter", "viewLeave"}));
    }

    // Fast mode starts with the first resize and ends once no further resize has come for the
    // settling time.
    void resizeUsesFastModeUntilItSettles()
    {
        CanvasGraphicsview c;
        QSignalSpy fast(&c.view, &GraphicsView::fastModeChanged);
        QSignalSpy sizes(&c.view, &GraphicsView::viewSizeChanged);
        c.view.resize(420, 310);
        QCOMPARE(fast.count(), 1);
        QCOMPARE(fast.at(0).at(0).toBool(), true);
        QCOMPARE(sizes.count(), 1);
        // The signal carries the new size first, then the old one.
        QCOMPARE(sizes.at(0).at(0).toSize(), QSize(420, 310));
        QCOMPARE(sizes.at(0).at(1).toSize(), QSize(400, 300));
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // Long enough to show whether the second resize restarts the timer: if it didn't, fast
        // mode would end about 250 ms too soon, which the elapsed time below would reveal.
        QTest::qWait(250);
        // A second resize within the settling time keeps fast mode on, without a
        // second signal (unless the machine was too busy to get here in time).
        const bool inTime = sinceFirst.elapsed() < GraphicsView::kResizeSettleMs - 50;
        QElapsedTimer sinceLast;
        c.view.resize(440, 320);
        sinceLast.start();
        if (!inTime)
            QSKIP("the event loop woke up too late to resize within the settling time");
        QCOMPARE(fast.count(), 1);
        // Runs the event loop until the signal that ends fast mode arrives, for 2 seconds at most.
        QVERIFY(fast.wait(2000));
        // A coarse timer may fire a little early, never much.
        QVERIFY2(sinceLast.elapsed() >= 450, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(fast.count(), 2);
        QCOMPARE(fast.at(1).at(0).toBool(), false);
        QVERIFY(!c.view.isFastMode());
    }

    // An explicit call takes over from the resize timer, so fast mode that a caller asked for
    // isn't ended by a resize that came earlier.
    void slotsStopTheResizeTimer()
    {
        CanvasGraphicsview c;
        c.view.resize(410, 300);
        QVERIFY(c.view.isFastMode());
        c.view.enterFastMode();
        // Waits past the moment at which the timer from the resize would have fired.
        QTest::qWait(GraphicsView::kResizeSettleMs + 150);
        QVERIFY(c.view.isFastMode());
        c.view.setFastMode(false);
        QVERIFY(!c.view.isFastMode());
    }

    // Follows one drop hint label through its life: created with the first text, kept centred,
    // restyled, hidden, shown again and deleted with an empty text.
    void dropHint()
    {
        CanvasGraphicsview c;
        c.view.setDropHint(QString());
        QVERIFY(!c.view.dropHintLabel());
        c.view.setDropHint(QStringLiteral("Drop photos here or <a href=\"open\">open</a> one"));
        DropHintLabel *label = c.view.dropHintLabel();
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), c.view.viewport());
        QCOMPARE(label->objectName(), QStringLiteral("dropHintLabel"));
        // The link colour is put in front of the text as a style rule, since rich text doesn't
        // take it from the label's style sheet.
        QVERIFY(label->text().startsWith(QStringLiteral("<style>a { color: #00ccff; }</style>Drop photos")));
        QCOMPARE(label->pos(), QPoint((400 - label->width()) / 2, (300 - label->height()) / 2));
        c.view.resize(600, 500);
        QCOMPARE(label->pos(), QPoint((600 - label->width()) / 2, (500 - label->height()) / 2));
        // Scrolling the canvas, which moves the viewport's children, leaves it there.
        c.view.centerOn(1500, 1200);
        QCOMPARE(label->pos(), QPoint((600 - label->width()) / 2, (500 - label->height()) / 2));

        // The style sheet sets the colour through the property, and the label has to rebuild its
        // text to show it. #0a0b0c is 10, 11, 12 in decimal.
        label->setStyleSheet(QStringLiteral("#dropHintLabel { qproperty-anchorColor: #0a0b0c; }"));
        QCOMPARE(label->anchorColor(), QColor(10, 11, 12));
        QVERIFY(label->text().startsWith(QStringLiteral("<style>a { color: #0a0b0c; }</style>")));

        QSignalSpy links(&c.view, &GraphicsView::dropHintLinkActivated);
        // Emitted directly, so the test needn't find where the link lies in the label.
        Q_EMIT label->linkActivated(QStringLiteral("open"));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("open"));

        c.view.hideDropHint();
        QVERIFY(label->isHidden());
        c.view.setDropHintVisible(true);
        QVERIFY(!label->isHidden());
        // The pointer turns null when the label is destroyed. The view forgets the label at once,
        // but the deletion itself may wait for the event loop, hence the QTRY below.
        QPointer<DropHintLabel> gone(label);
        c.view.setDropHint(QString());
        QVERIFY(!c.view.dropHintLabel());
        QTRY_VERIFY(!gone);
        c.view.showDropHint(); // nothing to show
    }

    void visualRectFollowsScrollingAndCentring()
    {
        CanvasGraphicsview c;
        QSignalSpy spy(&c.view, &GraphicsView::visualRectChanged);
        c.view.setVisualRect(QRectF(1000, 800, 100, 100));
        QCOMPARE(c.view.visualRect().center(), QPointF(1050, 850));
        // A move in both directions may be reported once for each scroll bar, so the exact count
        // is left open here.
        QVERIFY(spy.count() >= 1);
        const int before = spy.count();
        c.h()->setValue(c.h()->value() + 10);
        QCOMPARE(spy.count(), before + 1);
        // Ten pixels on the bar are ten scene units, so setVisualRect() has moved the centre and
        // left the zoom at 1, although the rectangle is smaller than the view.
        QCOMPARE(c.view.visualRect().center(), QPointF(1060, 850));
        c.view.setSceneRectWithMargin(QRectF(0, 0, 100, 50));
        // A margin of 20 on each side: 100 + 40 by 50 + 40, starting at -20.
        QCOMPARE(c.view.scene()->sceneRect(), QRectF(-20, -20, 140, 90));
    }

    void autoScrollStartsOnlyNearTheEdge()
    {
        CanvasGraphicsview c;
        c.view.centerOn(1000, 750);
        // The middle of the 400 x 300 view, far from each edge; several ticks pass without
        // scrolling.
        c.view.startAutoScroll(c.view.mapToScene(QPoint(200, 150)));
        QTest::qWait(AutoScroller::kTickMs * 3);
        QVERIFY(!c.view.autoScroller()->isScrolling());
        // Five pixels below the top edge. The pointer is put at the same place as the scene point
        // handed over, so both agree.
        QCursor::setPos(c.view.viewport()->mapToGlobal(QPoint(200, 5)));
        const int v0 = c.v()->value();
        c.view.startAutoScroll(c.view.mapToScene(QPoint(200, 5)));
        // Scrolling runs on a timer, so the value is polled. Near the top edge it has to fall.
        QTRY_VERIFY(c.v()->value() < v0);
        c.view.stopAutoScroll();
        QVERIFY(!c.view.autoScroller()->isScrolling());
    }
};

} // namespace

// The class has Q_OBJECT and lives in a source file, so moc's output has to be included after it.
LV_TEST_CLASS(TstGraphicsView)
#include "tst_graphicsview.moc"

/*
 * Drives a CompareButtonHelper with mouse, synthesized (touch) and key events and checks which of
 * its pressed and released signals follow, and whether the button itself still clicks. Most tests
 * build a Rig, send events to its button and compare the three signal totals as one string. Real
 * mouse events pass through to the button, while a tap is consumed and starts a countdown that
 * ends by time, by a second tap or by a Leave event on the progress widget. The last tests cover a
 * helper without a button and the helper's lifetime.
 */
#include "LvTest.h"

#include "CanvasTestUtil.h"
#include "CompareButtonHelper.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Members are initialised in the order they are declared, so window has to come before button,
// button before helper, and both before the spies that connect to them. The window owns the
// button, and the helper goes with the button, as diesWithItsButton shows.
struct Rig {
    QWidget window;
    QPushButton *button;
    CompareButtonHelper *helper;
    QSignalSpy pressed;
    QSignalSpy released;
    QSignalSpy clicked;

    Rig()
        : button(new QPushButton(QStringLiteral("Compare"), &window))
        , helper(new CompareButtonHelper(button))
        , pressed(helper, &CompareButtonHelper::pressed)
        , released(helper, &CompareButtonHelper::released)
        , clicked(button, &QAbstractButton::clicked)
    {
        button->setGeometry(10, 10, 100, 40);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The source decides the path: a synthesized one makes this a tap,
    // Qt::MouseEventNotSynthesized an ordinary click.
    void click(Qt::MouseEventSource source)
    {
        CanvasTest::mouse(button, QEvent::MouseButtonPress, QPoint(50, 20), Qt::LeftButton, source);
        CanvasTest::mouse(button, QEvent::MouseButtonRelease, QPoint(50, 20), Qt::LeftButton, source);
    }
    // Reads as pressed/released/clicked, so "1/1/0" is a finished hold that produced no click.
    QString counts() const { return QStringLiteral("%1/%2/%3").arg(pressed.count()).arg(released.count()).arg(clicked.count()); }
};

// Sends the event straight to the widget, whether or not it has focus, and returns after it is
// handled, so the totals can be compared at once.
void space(QWidget *widget, QEvent::Type type)
{
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TstCompareButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // pressed / released / the button's own clicked.
    void mouse()
    {
        Rig rig;
        CanvasTest::mouse(rig.button, QEvent::MouseButtonPress, QPoint(50, 20));
        QCOMPARE(rig.counts(), QStringLiteral("1/0/0"));
        QVERIFY(rig.button->isDown()); // the button still sees the press
        CanvasTest::mouse(rig.button, QEvent::MouseMove, QPoint(52, 20));
        CanvasTest::mouse(rig.button, QEvent::MouseButtonRelease, QPoint(52, 20));
        QCOMPARE(rig.counts(), QStringLiteral("1/1/1"));

        rig.button->setEnabled(false);
        rig.click(Qt::MouseEventNotSynthesized);
        QCOMPARE(rig.counts(), QStringLiteral("1/1/1"));
    }

    void tapShowsForAWhile()
    {
        Rig rig;
        QElapsedTimer timer;
        // Started before the tap, so the elapsed time cannot come out shorter than the countdown;
        // the 50 ms allowed below covers coarse timers.
        timer.start();
        rig.click(Qt::MouseEventSynthesizedByQt);
        QCOMPARE(rig.counts(), QStringLiteral("1/0/0")); // consumed: no click
        QVERIFY(!rig.button->isDown());
        auto *progress = rig.helper->progressWidget();
        QVERIFY(progress->isVisible());
        // Centred in the 100 x 40 button: left (100 - 24) / 2 = 38, top (40 - 24) / 2 = 8.
        QCOMPARE(progress->geometry(), QRect((100 - 24) / 2, (40 - 24) / 2, 24, 24));
        QVERIFY(progress->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(rig.released.count(), 1, 3000);
        QVERIFY(timer.elapsed() >= CompareButtonHelper::kTapMs - 50);
        QVERIFY(!progress->isVisible());
        QVERIFY(!progress->isPlaying());
    }

    void secondTapEndsEarly()
    {
        Rig rig;
        rig.click(Qt::MouseEventSynthesizedBySystem);
        QCoreApplication::processEvents();
        rig.click(Qt::MouseEventSynthesizedBySystem);
        QCOMPARE(rig.counts(), QStringLiteral("1/1/0"));
        QVERIFY(!rig.helper->isTapRunning());
        QVERIFY(!rig.helper->progressWidget()->isVisible());
        // Waits a full countdown longer, so a timer left running from the first tap would show up
        // as a second release.
        QTest::qWait(CompareButtonHelper::kTapMs);
        QCOMPARE(rig.counts(), QStringLiteral("1/1/0"));
    }

    void leavingTheCountdownEndsTheTap()
    {
        Rig rig;
        rig.click(Qt::MouseEventSynthesizedByQt);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(rig.helper->progressWidget(), &leave);
        QCOMPARE(rig.counts(), QStringLiteral("1/1/0"));
        QVERIFY(!rig.helper->isTapRunning());
        // With no tap running, a further Leave must not release again.
        QCoreApplication::sendEvent(rig.helper->progressWidget(), &leave);
        QCOMPARE(rig.released.count(), 1);
    }

    void touchOff()
    {
        Rig rig;
        rig.helper->setTouchEnabled(false);
        rig.click(Qt::MouseEventSynthesizedByQt);
        // The clicked total is 0 too: with touch off a tap is still kept from the button, not
        // turned into an ordinary click.
        QCOMPARE(rig.counts(), QStringLiteral("0/0/0"));
        QVERIFY(!rig.helper->isTapRunning());
        // A disabled button ignores taps too.
        rig.helper->setTouchEnabled(true);
        rig.button->setEnabled(false);
        rig.click(Qt::MouseEventSynthesizedByQt);
        QCOMPARE(rig.counts(), QStringLiteral("0/0/0"));
    }

    void countdownFillsClockwiseFromTheTop()
    {
        // The widget is never shown; grab() paints it into a pixmap on request.
        CompareButtonHelper_ProgressWidget progress;
        progress.startPlay();
        QImage start = progress.grab().toImage();
        // Nothing of the pie yet at nine o'clock; the disc is black.
        QCOMPARE(QColor(start.pixel(4, 12)).name(), QStringLiteral("#000000"));
        QTest::qWait(350);
        const QImage later = progress.grab().toImage();
        // Three o'clock is a quarter of the way round, so it is already coloured here; a pie
        // running the other way would reach nine o'clock first.
        QCOMPARE(QColor(later.pixel(19, 12)).name(), QStringLiteral("#00ccff"));
        progress.stopPlay();
        QVERIFY(!progress.isPlaying());
    }

    void spaceBarHolds()
    {
        Rig rig;
        auto *canvas = new QWidget(&rig.window);
        QCOMPARE(canvas->focusPolicy(), Qt::NoFocus);
        rig.helper->addWidgetForKeyEvent(canvas);
        rig.helper->addWidgetForKeyEvent(nullptr);
        // Only a widget that takes no focus gets its policy changed, as it could not receive keys
        // otherwise; the StrongFocus of the next one is kept.
        QCOMPARE(canvas->focusPolicy(), Qt::ClickFocus);
        auto *field = new QWidget(&rig.window);
        field->setFocusPolicy(Qt::StrongFocus);
        rig.helper->addWidgetForKeyEvent(field);
        QCOMPARE(field->focusPolicy(), Qt::StrongFocus);

        space(canvas, QEvent::KeyPress);
        QVERIFY(rig.button->isDown());
        QCOMPARE(rig.counts(), QStringLiteral("1/0/0"));
        space(canvas, QEvent::KeyRelease);
        QVERIFY(!rig.button->isDown());
        QCOMPARE(rig.counts(), QStringLiteral("1/1/0"));

        // Other keys and a disabled button do nothing.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(field, &other);
        rig.button->setEnabled(false);
        space(field, QEvent::KeyPress);
        QCOMPARE(rig.counts(), QStringLiteral("1/1/0"));

        // The null pointer passed earlier was not stored, and a deleted widget drops out of the
        // list by itself.
        QCOMPARE(rig.helper->keyWidgets().size(), 2);
        delete canvas;
        QCOMPARE(rig.helper->keyWidgets(), QList<QWidget *>{field});
    }

    void withoutAButton()
    {
        CompareButtonHelper helper(nullptr);
        QSignalSpy pressed(&helper, &CompareButtonHelper::pressed);
        QSignalSpy released(&helper, &CompareButtonHelper::released);
        QVERIFY(!helper.progressWidget());
        QWidget canvas;
        helper.addWidgetForKeyEvent(&canvas);
        space(&canvas, QEvent::KeyPress);
        space(&canvas, QEvent::KeyRelease);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
        // A tap without a button still counts down.
        QMouseEvent tap(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier, Qt::MouseEventSynthesizedByQt);
        // Only the press is sent, directly to processEvent. The second release therefore comes
        // from the countdown, which runs without a progress widget.
        QVERIFY(helper.processEvent(&tap));
        QCOMPARE(pressed.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(released.count(), 2, 3000);
    }

    void diesWithItsButton()
    {
        auto *button = new QPushButton;
        QPointer<CompareButtonHelper> helper = new CompareButtonHelper(button);
        delete button;
        QVERIFY(!helper);
    }
};

LV_TEST_CLASS(TstCompareButton)
#include "tst_comparebutton.moc"

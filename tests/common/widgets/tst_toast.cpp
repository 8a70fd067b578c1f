/*
 * Tests toast messages at two levels: CoToast, which may be called from another thread and shows
 * its messages in one shared bubble, and CoToastWidget, created directly to examine its queue,
 * timer and size. The first two tests use the shared bubble and depend on their order, as the
 * second needs the bubble the first brought up. In showMessage() the flag after the text decides
 * whether a message replaces the current one or waits, and the last argument is the time in
 * milliseconds.
 */
#include "LvTest.h"

#include "CoToast.h"

#include <QScreen>

namespace {

// Finds the shared bubble by searching the top-level windows, since the tests hold no pointer to
// it. Null until the first toast has created it, so it is looked up afresh each time.
CoToastWidget *bubble()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (auto *toast = qobject_cast<CoToastWidget *>(w))
            return toast;
    }
    return nullptr;
}

// Halves the size rather than using QRect::center(), which gives a different pixel for even sizes:
// a width of 100 yields 50 here, but 49 there.
QPoint centreOf(const QWidget *w)
{
    return w->geometry().topLeft() + QPoint(w->width() / 2, w->height() / 2);
}

} // namespace

class TstToast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first (tests run in declaration order): the process's first toast.
    void postedFromWorkerThreadShowsOnGuiThread()
    {
        const QPoint centre(300, 200);
        bool returned = false;
        // The lambda refers to local variables, so the thread has to finish before this function
        // ends.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            CoToast::showMessage(centre, QStringLiteral("Saved && done"), true, 0);
            returned = true;
        }));
        worker->start();
        // Waiting here blocks the GUI thread, so showMessage() has to return without its help. For
        // the same reason the bubble cannot have appeared by the next check.
        QVERIFY(worker->wait(5000));
        QVERIFY(returned);
        // The first toast is held back briefly; it is never shown synchronously.
        QVERIFY(!bubble() || !bubble()->isVisible());
        QVERIFY(LvTest::waitFor([] { return bubble() && bubble()->isVisible(); }));
        CoToastWidget *toast = bubble();
        QCOMPARE(toast->thread(), qApp->thread());
        // The doubled ampersand, as written for labels and buttons, is reduced to a single one.
        QCOMPARE(toast->currentText(), QStringLiteral("Saved & done"));
        QCOMPARE(centreOf(toast), centre);
        QVERIFY(toast->windowFlags() & Qt::ToolTip);
        // Shown for the default second, then hidden.
        QVERIFY(LvTest::waitFor([&] { return !toast->isVisible(); }, 5000));
    }

    void requestsDuringTheHoldAreAllShown()
    {
        // Later toasts go straight to the bubble, in order.
        CoToast::showMessage(QPoint(100, 100), QStringLiteral("one"), true, 60000);
        // Queued behind "one", whose 60 seconds outlast the test; so it is the urgent "three" that
        // ends "one", not the timer.
        CoToast::showMessage(QPoint(100, 100), QStringLiteral("two"), false, 50);
        QVERIFY(LvTest::waitFor([] { return bubble()->currentText() == QLatin1String("one"); }));
        QCOMPARE(bubble()->pendingCount(), 1);
        CoToast::showMessage(QPoint(100, 100), QStringLiteral("three"), true, 50);
        QVERIFY(LvTest::waitFor([] { return bubble()->currentText() == QLatin1String("three"); }));
        QCOMPARE(bubble()->pendingCount(), 0); // "two" was dropped
        QVERIFY(LvTest::waitFor([] { return !bubble()->isVisible(); }));
    }

    void queueAndDurations()
    {
        CoToastWidget toast;
        // The timer's interval tells the chosen duration without waiting for it to run out.
        auto *timer = toast.findChild<QTimer *>();
        QVERIFY(timer);
        toast.showMessage(QPoint(50, 60), QStringLiteral("first"), false, 0);
        // Shown at once: the short delay of the first toast belongs to CoToast, not to the widget.
        QVERIFY(toast.isVisible());
        QCOMPARE(timer->interval(), 1000); // 0 means the default
        QCOMPARE(centreOf(&toast), QPoint(50, 60));
        toast.showMessage(QPoint(400, 300), QStringLiteral("second"), false, -5);
        QCOMPARE(toast.currentText(), QStringLiteral("first")); // waits its turn
        QCOMPARE(toast.pendingCount(), 1);

        // An urgent message takes over text, place and time together and empties the queue, so
        // "second" never appears.
        toast.showMessage(QPoint(400, 300), QStringLiteral("A && B"), true, 30);
        QCOMPARE(toast.currentText(), QStringLiteral("A & B")); // replaces at once
        QCOMPARE(toast.pendingCount(), 0);
        QCOMPARE(timer->interval(), 30);
        QCOMPARE(centreOf(&toast), QPoint(400, 300));

        toast.showMessage(QPoint(400, 300), QStringLiteral("after"), false, 30);
        QCOMPARE(toast.pendingCount(), 1);
        // When the 30 milliseconds of "A & B" are over, the waiting message follows by itself;
        // after that the queue is empty and the bubble hides.
        QVERIFY(LvTest::waitFor([&] { return toast.currentText() == QLatin1String("after"); }));
        QVERIFY(LvTest::waitFor([&] { return !toast.isVisible(); }));
        // False tells that nothing was waiting.
        QVERIFY(!toast.showNextMessage());
    }

    void bubbleFitsItsText()
    {
        CoToastWidget toast;
        toast.showMessage(QPoint(0, 0), QStringLiteral("short"), true, 1000);
        const int shortWidth = toast.width();
        toast.showMessage(QPoint(0, 0), QStringLiteral("a much longer message"), true, 1000);
        QVERIFY(toast.width() > shortWidth);
        // One and a half times the font height, cut to a whole number. A font 15 high gives 22:
        // the bubble is 22 high and its text width plus 44 wide.
        const int margin = int(toast.fontMetrics().height() * 1.5);
        QCOMPARE(toast.height(), margin);
        QCOMPARE(toast.width(), toast.fontMetrics().horizontalAdvance("a much longer message") + 2 * margin);
    }

    // A message of several lines, as a tab's load report is: every line inside the
    // bubble, which is as wide as the widest line.
    void bubbleHoldsEveryLine()
    {
        CoToastWidget toast;
        const QStringList lines{QStringLiteral("2 files were left out:"),
                                QStringLiteral("empty.jpg: The file is empty."),
                                QStringLiteral("notes.jpg: The file is not an image.")};
        toast.showMessage(QPoint(300, 300), lines.join(QLatin1Char('\n')), true, 1000);
        const QFontMetrics metrics = toast.fontMetrics();
        const int margin = int(metrics.height() * 1.5);
        // The third line is the widest and alone sets the width.
        QCOMPARE(toast.width(), metrics.horizontalAdvance(lines.at(2)) + 2 * margin);
        // Each line after the first adds one line spacing: with a margin of 22 and a spacing of
        // 15, three lines need 22 + 30 = 52.
        QCOMPARE(toast.height(), margin + 2 * metrics.lineSpacing());
        // Dark text pixels in the bubble's top and bottom thirds: no line is cut off.
        const QImage shot = toast.grab().toImage();
        // Covers rows from top up to, but not including, bottom. The alpha test is needed because
        // fully transparent pixels, such as those outside a rounded shape, read as black and would
        // pass for text.
        const auto hasText = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 120 && qAlpha(shot.pixel(x, y)) > 200)
                        return true;
            return false;
        };
        QVERIFY(hasText(0, shot.height() / 3));
        QVERIFY(hasText(2 * shot.height() / 3, shot.height()));
        toast.hide();
    }

    void centerOfWidget()
    {
        QWidget hidden;
        // It has a geometry but is never shown, so its own centre must not be used; like a null
        // widget it yields the centre of the desktop.
        hidden.setGeometry(10, 10, 100, 80);
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const QPoint desktopCentre((desktop.left() + desktop.right()) / 2, (desktop.top() + desktop.bottom()) / 2);
        QCOMPARE(CoToast::centerOfWidget(&hidden), desktopCentre);
        QCOMPARE(CoToast::centerOfWidget(nullptr), desktopCentre);

        QWidget shown;
        // Odd sizes have a true middle pixel: 101 by 81 gives (50, 40) whichever way the halves
        // are rounded.
        shown.setGeometry(20, 30, 101, 81);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QCOMPARE(CoToast::centerOfWidget(&shown), shown.mapToGlobal(QPoint(50, 40)));
    }
};

LV_TEST_CLASS(TstToast)
#include "tst_toast.moc"

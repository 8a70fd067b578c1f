/*
 * Tests the dock strip together with real property dialogs in a shown window. Each test builds a
 * DockHost, enables docking on its dialog, shows it, and then reads three things: where the dialog
 * sits on screen, whether the strip is visible or docked, and what was saved under
 * "Editor/Docking". The strip moves its dialog with a delay, so positions are mostly polled
 * through dialogOnStrip, while waits of fixed length prove that no move happens. init clears the
 * saved settings before each test, because a new strip takes its docked state from them.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorDockFrame.h"
#include "PropertyDialogDoubles.h"

#include <QHBoxLayout>

using namespace DialogTest;

namespace {

// A window with a canvas stand-in and the dock strip on its right, and a dialog
// anchored 20, 30 inside the canvas's top-left corner.
struct DockHost
{
    // Owns the canvas, the strip and the dialog as Qt children, so destroying the host destroys
    // them all.
    QWidget window;
    QWidget *canvas = nullptr;
    EditorDockFrame *dock = nullptr;
    Dialog *dialog = nullptr;

    DockHost()
    {
        window.setGeometry(60, 50, 640, 420);
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        canvas = new QWidget;
        layout->addWidget(canvas, 1);
        dock = new EditorDockFrame;
        // A child hidden explicitly stays hidden when its parent is shown. The strip must
        // therefore be shown by the docked dialog, which is what the tests check.
        dock->hide();
        layout->addWidget(dock);
        window.show();
        // The positions below come from mapToGlobal, which needs the window in its final place on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dialog = new Dialog(&window);
        dialog->setDockFrame(dock);
        dialog->setAnchor(canvas, Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(20, 30));
    }

    QPoint stripTop() const { return dock->mapToGlobal(QPoint(0, 0)); }
    QPoint anchorPlace() const { return canvas->mapToGlobal(QPoint(20, 30)); }
    // Polls, since the dialog follows the strip only after a delay. The offset is the distance
    // down the strip: after a drag of 25 pixels, dialogOnStrip(25) holds.
    bool dialogOnStrip(int offset = 0) const
    {
        return LvTest::waitFor([&] { return dialog->pos() == stripTop() + QPoint(0, offset); });
    }
};

// Gives an invalid QVariant while nothing is saved, so isValid() tells "never saved" from a saved
// false.
QVariant savedDocking()
{
    return CoConfig::value(QStringLiteral("Editor/Docking"));
}

// Counts the moves of a widget.
class MoveCounter : public QObject
{
public:
    explicit MoveCounter(QWidget *widget) { widget->installEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            ++moves;
        // False passes the event on; the widget still handles its own move.
        return false;
    }
};

class TstDockFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before every test function. Without it, the undocked state that one test
    // saves would be the starting state of the next.
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void startsDockedAndTogglesBack()
    {
        DockHost host;
        QVERIFY(host.dock->isDocked());
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dock->isVisible());
        QVERIFY(host.dialog->isPositioned());
        QVERIFY(host.dialogOnStrip());
        // The strip must be at least as wide as the dialog lying over it.
        QVERIFY(host.dock->minimumWidth() >= host.dialog->sizeHint().width());
        auto *dockButton = LvTest::child<CoIconButton>(host.dialog, "dockButton");
        QVERIFY(!dockButton->isHidden());
        QVERIFY(dockButton->isChecked());

        // An offset other than 0 is planted before each toggle, so the 0 read afterwards proves
        // that both undocking and docking reset it.
        host.dialog->setProperty(EditorDockFrame::OffsetProperty, 40);
        host.dock->toggle();
        QVERIFY(!host.dock->isDocked());
        QVERIFY(host.dock->isHidden());
        QVERIFY(!dockButton->isChecked());
        QCOMPARE(savedDocking().toBool(), false);
        QCOMPARE(host.dialog->property(EditorDockFrame::OffsetProperty).toInt(), 0);

        host.dialog->setProperty(EditorDockFrame::OffsetProperty, 40);
        host.dock->toggle();
        QVERIFY(host.dock->isDocked());
        QCOMPARE(savedDocking().toBool(), true);
        QCOMPARE(host.dialog->property(EditorDockFrame::OffsetProperty).toInt(), 0);
        QVERIFY(host.dialogOnStrip());

        // The saved state is where the next editor starts.
        host.dock->setDocked(false);
        // A second frame reads the saved state as it is built, without any call to setDocked.
        EditorDockFrame next;
        QVERIFY(!next.isDocked());
    }

    void sidewaysDrag_data()
    {
        // The limit is 50 pixels sideways in either direction; the rows lie on both sides of it.
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("docked");
        QTest::newRow("49 pixels keeps it docked") << 49 << true;
        QTest::newRow("50 pixels undock") << 50 << false;
        QTest::newRow("50 pixels to the left undock") << -50 << false;
    }
    void sidewaysDrag()
    {
        QFETCH(int, dx);
        QFETCH(bool, docked);
        DockHost host;
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dialogOnStrip());
        const QPoint start = host.dialog->pos();
        TitleDrag drag(host.dialog);
        // moveBy counts from the start of the drag, not from the last move: the later call with 60
        // leads to start + 60, not to start + 90.
        drag.moveBy(dx, 30);
        // The move that decides slides only up or down the strip.
        QCOMPARE(host.dialog->pos(), start + QPoint(0, 30));
        QCOMPARE(host.dock->isDocked(), docked);
        QCOMPARE(host.dock->isVisible(), docked);
        if (docked) {
            QCOMPARE(host.dialog->property(EditorDockFrame::OffsetProperty).toInt(), 30);
            // Dragging along the strip changes the dialog's offset but saves no docking state.
            QVERIFY(!savedDocking().isValid());
            // With dx 49 this is 39 pixels sideways, still under the limit, so only the 60 pixels
            // down take effect.
            drag.moveBy(dx - 10, 60);
            QVERIFY(host.dock->isDocked());
            QCOMPARE(host.dialog->pos(), start + QPoint(0, 60));
        } else {
            QCOMPARE(host.dialog->property(EditorDockFrame::OffsetProperty).toInt(), 0);
            QCOMPARE(savedDocking().toBool(), false);
            // It follows the mouse freely from the next move on, and stays there.
            drag.moveBy(dx + 10, 50);
            QCOMPARE(host.dialog->pos(), start + QPoint(dx + 10, 50));
            drag.release();
            // Gives a delayed repositioning time to happen; the dialog must still be where the
            // mouse left it.
            QTest::qWait(50);
            QCOMPARE(host.dialog->pos(), start + QPoint(dx + 10, 50));
            QVERIFY(host.dialog->pos() != host.anchorPlace());
        }
    }

    // A dialog that turns to a wider page and back: the strip takes each width, so
    // the dialog never runs over the window's right edge.
    void stripFollowsTheDialogsPages()
    {
        DockHost host;
        auto *widePage = new QWidget;
        widePage->setFixedSize(380, 120);
        // A hidden widget takes no room in a layout, so the dialog starts at its narrow width.
        widePage->hide();
        host.dialog->contentLayout()->addWidget(widePage);
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dialogOnStrip());
        const int narrow = host.dialog->width();
        QCOMPARE(host.dock->width(), narrow);

        widePage->show();
        // The page is 380 wide and the dialog's margins may add to that, hence at least 380 and
        // not exactly 380.
        QVERIFY(LvTest::waitFor([&] { return host.dialog->width() >= 380; }));
        QVERIFY(LvTest::waitFor([&] { return host.dock->width() == host.dialog->width(); }));
        const QRect inside(host.window.mapToGlobal(QPoint(0, 0)), host.window.size());
        QVERIFY(LvTest::waitFor([&] { return inside.contains(host.dialog->geometry()); }));
        QVERIFY(host.dialogOnStrip());

        widePage->hide();
        QVERIFY(LvTest::waitFor([&] { return host.dialog->width() == narrow; }));
        QVERIFY(LvTest::waitFor([&] { return host.dock->width() == narrow; }));
    }

    void undockByButtonReturnsToTheAnchor()
    {
        DockHost host;
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dialogOnStrip());
        // Unlike undocking by a drag, the button sends the dialog back to its anchor, 20, 30
        // inside the canvas.
        LvTest::child<CoIconButton>(host.dialog, "dockButton")->click();
        QVERIFY(!host.dock->isDocked());
        QCOMPARE(host.dialog->pos(), host.anchorPlace());

        // Docked again, dragged down the strip, the place is kept per dialog.
        host.dock->setDocked(true);
        QVERIFY(host.dialogOnStrip());
        TitleDrag drag(host.dialog);
        drag.moveBy(0, 25);
        drag.release();
        // Hiding and showing places the dialog anew, so it can only come back 25 pixels down if
        // the offset was kept.
        host.dialog->hide();
        host.dialog->show();
        QVERIFY(host.dialogOnStrip(25));
    }

    void stripAndCollapseButton()
    {
        DockHost host;
        auto *collapse = LvTest::child<CoIconButton>(host.dock, "collapseButton");
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dock->isVisible());
        QVERIFY(collapse->isHidden());
        // Closed by the user: the strip stays with its collapse button.
        host.dialog->close();
        QVERIFY(host.dock->isVisible());
        QVERIFY(!collapse->isHidden());
        collapse->click();
        QVERIFY(host.dock->isHidden());
        // Collapsing hides the strip but leaves it docked, so showing the dialog brings the strip
        // back.
        QVERIFY(host.dock->isDocked());
        host.dialog->show();
        QVERIFY(host.dock->isVisible());

        // Another dialog's show and hide leave the button alone.
        Dialog other(&host.window);
        // This dialog knows the strip but never enables docking, so its show and hide must not
        // count as the docked dialog's.
        other.setDockFrame(host.dock);
        other.show();
        other.hide();
        QVERIFY(collapse->isHidden());
    }

    void releasingTheDialogHidesTheStripWithoutSaving()
    {
        DockHost host;
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dock->isVisible());
        host.dialog->setDockEnabled(false);
        QVERIFY(host.dock->isHidden());
        QVERIFY(host.dock->isDocked());
        QVERIFY(!host.dock->widget());
        // Releasing a dialog is not the user's choice to undock, so nothing may be saved.
        QVERIFY(!savedDocking().isValid());
        // Without a docked dialog a drag moves the dialog freely.
        const QPoint start = host.dialog->pos();
        TitleDrag drag(host.dialog);
        // 80 pixels would undock a docked dialog; here the move is simply followed in full.
        drag.moveBy(80, 10);
        QCOMPARE(host.dialog->pos(), start + QPoint(80, 10));
    }

    void burstOfWindowMovesRepositionsOnce()
    {
        DockHost host;
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dialogOnStrip());
        // Lets the moves caused by showing the dialog finish before counting starts.
        QTest::qWait(150);
        MoveCounter counter(host.dialog);
        // Five moves 10 ms apart, the last to 95, 65. Each must restart the delay, so the dialog
        // does not move until the burst is over.
        for (int i = 1; i <= 5; ++i) {
            host.window.move(60 + 7 * i, 50 + 3 * i);
            QTest::qWait(10);
        }
        QCOMPARE(counter.moves, 0);
        QVERIFY(host.dialogOnStrip());
        QCOMPARE(host.stripTop(), host.window.mapToGlobal(host.dock->pos()));
        // Time for a second, unwanted move to show up in the count.
        QTest::qWait(150);
        QCOMPARE(counter.moves, 1);
    }

    void followsTheNewWindowAfterAParentChange()
    {
        DockHost host;
        host.dialog->setDockEnabled(true);
        host.dialog->show();
        QVERIFY(host.dialogOnStrip());

        // Lives on the stack and would delete the strip as its child, hence the return to the
        // first window at the end.
        QWidget second;
        second.setGeometry(300, 200, 400, 300);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        host.dock->setParent(&second);
        // setParent hides a widget and this window has no layout, so the strip is placed and shown
        // by hand.
        host.dock->setGeometry(200, 0, 200, 300);
        host.dock->show();
        QVERIFY(host.dialogOnStrip());

        MoveCounter counter(host.dialog);
        // The window left behind must no longer move the dialog.
        host.window.move(10, 10);
        QTest::qWait(200);
        QCOMPARE(counter.moves, 0);
        second.move(320, 240);
        QVERIFY(host.dialogOnStrip());
        QCOMPARE(host.stripTop(), second.mapToGlobal(QPoint(200, 0)));
        // Back in the first window before it goes.
        host.dock->setParent(&host.window);
    }
};

} // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file.
LV_TEST_CLASS(TstDockFrame)
#include "tst_dockframe.moc"

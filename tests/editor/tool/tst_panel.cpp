/*
 * Drives an EditorPanel subclass through layout, tasks, closing, keys, presses and the lookup of
 * shown panels, inside a real window. The subclass records its hook calls in public counters and
 * lists, and the tests compare those with the finished signal and the panel's state. Its task hook
 * only counts, so a started task stays running until the test calls taskFinished(), which lets a
 * test hold a close open and look at the panel meanwhile.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>

namespace {

// A panel with a cancel and an apply button that counts its hooks; apply sets the
// result "Test".
class HookCountingPanel : public EditorPanel
{
public:
    // Type 0 makes the panel report "float" and type 1 "widget". With withApply false no apply
    // button is added, which is how the Return key is tested without one.
    HookCountingPanel(QWidget *parent, const QMargins &margins, int type, bool withApply = true)
        : EditorPanel(parent, margins, type)
    {
        setTitle(QStringLiteral("Test panel"));
        connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
        if (withApply) {
            connect(addApplyButton(), &CoIconButton::clicked, this, [this] {
                // The property is set before accept(), because with no task or overlay in the way
                // accept() emits finished before it returns, and a listener reading
                // actionProperty() then would miss "Test".
                setActionProperty(ActionProperty(QStringLiteral("Test"), QVariantMap{{"value", 7}}));
                accept();
            });
        }
        combo = new QComboBox;
        combo->addItems({"one", "two", "three"});
        controlLayout()->addWidget(combo);
    }

    int shown = 0;
    int runs = 0;
    // Holds one answer per onDone() call, so comparing the whole list finds a wrong answer as well
    // as a second call.
    QList<bool> doneCalls;
    QList<QSize> contentSizes;
    QComboBox *combo = nullptr;

protected:
    void onShow() override { ++shown; }
    void onDone(bool accepted) override { doneCalls << accepted; }
    void onContentResize(const QSize &size) override { contentSizes << size; }
    // Does not call taskFinished(), so isTaskRunning() stays true until the test ends the task
    // itself.
    void runTask() override { ++runs; }
    void onProcessFinished(QImage, ActionProperty, int) override {}
};

// A shown window with a focused field, used as parent for panels that live on the stack. Declare
// it before its panels: locals are destroyed in reverse order, so a panel leaves the window before
// the window deletes its remaining children.
struct HostPanel {
    QWidget window;
    QLineEdit *field;
    explicit HostPanel(QSize size = QSize(1000, 800))
    {
        window.resize(size);
        field = new QLineEdit(&window);
        window.show();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

void press(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// Slots build their own windows and panels, but activePanel() and closingPanel() are static, so a
// panel left behind by one slot would show up in panelList(), which starts by expecting none.
class TstPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementAndContentSize()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(0, 50, 0, 0), 0);
        QVERIFY(!panel.isVisible());
        // A 1000 x 800 parent less the top margin of 50 leaves 1000 x 750, starting at y 50.
        QCOMPARE(panel.geometry(), QRect(0, 50, 1000, 750));
        QCOMPARE(panel.property("_panelType").toString(), QStringLiteral("float"));
        panel.showPanel();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.shown, 1);
        const int titleHeight = LvTest::child<QFrame>(&panel, "top")->sizeHint().height();
        QVERIFY(titleHeight > 0);
        QVERIFY(!panel.contentSizes.isEmpty());
        // The content gets nine tenths of the panel less the title bar: 1000 * 0.9 = 900 wide and
        // 750 * 0.9 = 675 high before the title is taken off.
        QCOMPARE(panel.contentSizes.last(), QSize(900, int(675 - titleHeight)));
        const QRect box = LvTest::child<QFrame>(&panel, "box")->geometry();
        // The box is centred in panel coordinates. QRect::center() rounds down, for example (50 +
        // 949) / 2 = 499, hence the tolerance of one pixel.
        QVERIFY(qAbs(box.center().x() - 500) <= 1);
        QVERIFY(qAbs(box.center().y() - 375) <= 1);

        // The panel follows its parent.
        host.window.resize(600, 400);
        QCOMPARE(panel.geometry(), QRect(0, 50, 600, 350));
        QCOMPARE(panel.contentSizes.last(), QSize(540, int(315 - titleHeight)));

        // A parent smaller than the margins gives an empty panel whose content is not sized.
        HostPanel small(QSize(300, 40));
        HookCountingPanel empty(&small.window, QMargins(0, 50, 0, 0), 0);
        QCOMPARE(empty.height(), 0);
        empty.showPanel();
        QVERIFY(empty.contentSizes.isEmpty());

        // A widget panel has no title bar and its box fills it; its content is not sized.
        HookCountingPanel widget(&host.window, QMargins(10, 10, 10, 10), 1);
        QCOMPARE(widget.property("_panelType").toString(), QStringLiteral("widget"));
        widget.showPanel();
        QVERIFY(!LvTest::child<QFrame>(&widget, "top")->isVisible());
        QCOMPARE(LvTest::child<QFrame>(&widget, "box")->geometry(), widget.rect());
        QVERIFY(widget.contentSizes.isEmpty());
    }

    void closeWaitsForRunningTask()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        QSignalSpy finished(&panel, &EditorPanel::finished);
        panel.showPanel();
        // In fast mode requestTask() runs the task before it returns; without it the run waits for
        // a timer, as in taskTimerCoalesces().
        panel.setTaskFastMode(true);
        panel.requestTask();
        QCOMPARE(panel.runs, 1);
        QVERIFY(panel.isTaskRunning());
        panel.reject();
        QVERIFY(panel.isVisible());
        QVERIFY(panel.isClosing());
        QCOMPARE(EditorPanel::closingPanel(), &panel);
        QVERIFY(panel.waitingWidget()->isActive());
        panel.accept(); // a second done does not change the answer
        panel.requestTask(); // dropped while closing
        QCOMPARE(panel.runs, 1);
        panel.showPanel(); // ignored while closing
        QCOMPARE(panel.shown, 1);
        QVERIFY(finished.isEmpty());
        // Ending the task completes the held close within this call, with the answer of the first
        // reject() and not of the later accept().
        panel.taskFinished();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(panel.doneCalls, QList<bool>{false});
        QVERIFY(!panel.isVisible());
        QVERIFY(!panel.isClosing());
        QVERIFY(!panel.waitingWidget()->isActive());
        QCOMPARE(EditorPanel::closingPanel(), nullptr);
    }

    void closeWaitsForOverlay()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        QSignalSpy finished(&panel, &EditorPanel::finished);
        panel.showPanel();
        panel.showWaiting(false);
        panel.accept();
        QVERIFY(panel.isClosing());
        QVERIFY(finished.isEmpty());
        // Hiding the overlay lets the close go on, but not necessarily within this call, so the
        // test waits for the signal.
        panel.hideWaiting();
        QVERIFY(LvTest::waitFor([&] { return !finished.isEmpty(); }, 2000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!panel.isVisible());
    }

    void taskTimerCoalesces()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        panel.showPanel();
        panel.requestTask();
        panel.requestTask();
        // Both requests are still pending in the timer; they then give a single run.
        QCOMPARE(panel.runs, 0);
        QVERIFY(LvTest::waitFor([&] { return panel.runs == 1; }, 1000));
        // While a task runs a timeout waits for it.
        panel.requestTask();
        QTest::qWait(250);
        QCOMPARE(panel.runs, 1);
        panel.taskFinished();
        QVERIFY(LvTest::waitFor([&] { return panel.runs == 2; }, 1000));
        panel.taskFinished();
        // A request after the panel began closing runs nothing.
        panel.requestTask();
        // The request is still pending when the close begins, and the count staying at 2 shows
        // that it was dropped.
        panel.reject();
        QTest::qWait(250);
        QCOMPARE(panel.runs, 2);
    }

    void escapeClosesPopupFirst()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        QSignalSpy finished(&panel, &EditorPanel::finished);
        panel.showPanel();
        panel.combo->showPopup();
        QVERIFY(LvTest::waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
        QShortcut *escape = panel.findChild<QShortcut *>();
        QVERIFY(escape);
        QCOMPARE(escape->key(), QKeySequence(Qt::Key_Escape));
        // Emitting the signal reaches the shortcut's handler whichever widget would get the key
        // while the popup is open. The handler closes the popup and leaves the panel alone.
        Q_EMIT escape->activated();
        QVERIFY(LvTest::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
        QVERIFY(panel.isVisible());
        QVERIFY(finished.isEmpty());
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void returnApplies()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        QSignalSpy finished(&panel, &EditorPanel::finished);
        panel.showPanel();
        QCOMPARE(QApplication::focusWidget(), &panel);
        QTest::keyClick(&panel, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(panel.actionProperty().action(), QStringLiteral("Test"));
        // The focus goes back where it was before the panel showed.
        QCOMPARE(QApplication::focusWidget(), host.field);

        // Without an apply button the key is left alone.
        HookCountingPanel plain(&host.window, QMargins(), 0, false);
        QSignalSpy plainFinished(&plain, &EditorPanel::finished);
        plain.showPanel();
        // Qt sends ShortcutOverride before a key press to ask whether a widget wants the key. Key
        // events start out accepted, so it is ignored first, and acceptance could then only come
        // from the panel.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        override.ignore();
        QCoreApplication::sendEvent(&plain, &override);
        QVERIFY(!override.isAccepted());
        QVERIFY(plainFinished.isEmpty());
        QVERIFY(plain.isVisible());
    }

    void pressOutsideTheBoxRejects()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        QSignalSpy finished(&panel, &EditorPanel::finished);
        panel.showPanel();
        const QRect box = LvTest::child<QFrame>(&panel, "box")->geometry();
        QVERIFY(box.left() > 5);
        // A press on the box itself (its border, not a control) keeps the panel.
        press(LvTest::child<QFrame>(&panel, "box"), QPoint(2, box.height() - 2));
        QVERIFY(finished.isEmpty());
        press(&panel, QPoint(box.left() - 3, box.center().y()));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void panelList()
    {
        HostPanel host;
        QCOMPARE(EditorPanel::activePanel(), nullptr);
        EditorPanel::hideActivePanel(); // nothing to do
        HookCountingPanel first(&host.window, QMargins(), 0);
        HookCountingPanel second(&host.window, QMargins(), 1);
        QSignalSpy firstFinished(&first, &EditorPanel::finished);
        QSignalSpy secondFinished(&second, &EditorPanel::finished);
        QCOMPARE(EditorPanel::activePanel(), nullptr);
        second.showPanel();
        QCOMPARE(EditorPanel::activePanel(), &second);
        first.showPanel();
        QCOMPARE(EditorPanel::activePanel(), &first); // order of construction
        // One call finishes both visible panels, not only the one activePanel() returned.
        EditorPanel::hideActivePanel();
        QCOMPARE(firstFinished.count(), 1);
        QCOMPARE(secondFinished.count(), 1);
        QCOMPARE(EditorPanel::activePanel(), nullptr);
        {
            // This panel is destroyed while shown, without accept() or reject(); it must still
            // leave the static list, or activePanel() would return a dangling pointer.
            HookCountingPanel third(&host.window, QMargins(), 0);
            third.showPanel();
            QCOMPARE(EditorPanel::activePanel(), &third);
        }
        QCOMPARE(EditorPanel::activePanel(), nullptr);
    }

    void compareLabel()
    {
        HostPanel host;
        HookCountingPanel panel(&host.window, QMargins(), 0);
        auto *preview = new QWidget;
        preview->setMinimumSize(300, 200);
        panel.leftLayout()->addWidget(preview);
        panel.showPanel();
        panel.showCompareLabel(preview);
        QLabel *label = nullptr;
        for (QLabel *l : panel.findChildren<QLabel *>()) {
            if (l->isVisible())
                label = l;
        }
        QVERIFY(label);
        // Mapped into the label's parent so that both rectangles share one coordinate system.
        const QRect area(preview->mapTo(label->parentWidget(), QPoint(0, 0)), preview->size());
        QCOMPARE(label->y(), area.top() + 1);
        QVERIFY(qAbs(label->geometry().center().x() - area.center().x()) <= 1);
        panel.hideCompareLabel();
        QVERIFY(!label->isVisible());
    }
};

} // namespace

LV_TEST_CLASS(TstPanel)
#include "tst_panel.moc"

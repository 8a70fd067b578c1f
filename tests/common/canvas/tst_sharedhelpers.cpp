/*
 * Tests small helpers shared by the application: the wheel guard for controls inside scroll areas,
 * the notice dialog with its "do not show again" setting, the manager that settles objects when it
 * is deleted, shortcut texts for tooltips and the list of sort orders. The wheel tests send a turn
 * through the application and look at two results, the control's value and the area's scroll
 * position. The singletons, the stored setting and the modifier query outlive a single test, so
 * cleanup() puts the last two back after each run.
 */
#include "LvTest.h"

#include "CleanUpManager.h"
#include "CoConfig.h"
#include "CoTrackingComboBox.h"
#include "Constant.h"
#include "Shortcut.h"
#include "ShowInFinderDialog.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A real wheel turn: delivered as the window system would, so that an ignored
// event travels on to the parents.
void turnWheel(QWidget *target, int delta)
{
    // The event carries an angle delta and no pixel delta, like an ordinary mouse wheel; 120 is
    // one notch. A negative delta turns towards the user, which moves a vertical scroll bar down.
    const QPoint pos = target->rect().center();
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QEvent offers no public way to mark an event as coming from the window system, so Qt Test's
    // own helper class does it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// The value a control shows, whatever kind it is.
int valueOf(QWidget *w)
{
    // Sliders and dials share the QAbstractSlider branch, and a button gives 1 when checked and 0
    // otherwise. The -1 at the end means an unknown kind, but a combo box or tab bar without a
    // current entry returns -1 as well.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentIndex();
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        return spin->value();
    if (auto *slider = qobject_cast<QAbstractSlider *>(w))
        return slider->value();
    if (auto *tabs = qobject_cast<QTabBar *>(w))
        return tabs->currentIndex();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isChecked();
    return -1;
}

// Only sleeps, long enough to be still running when cleanUpManager() deletes the manager right
// after starting it.
class RecordingThread : public QThread
{
protected:
    void run() override { QThread::msleep(300); }
};

// A type of its own below CoComboBoxDelegate, used to show that a derived delegate is recognised
// and not replaced.
class DerivedDelegate : public CoComboBoxDelegate
{
public:
    using CoComboBoxDelegate::CoComboBoxDelegate;
};

} // namespace

class TstSharedHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. Without it a notice switched
    // off by one row would stay hidden in the next test, and the modifier query would still answer
    // for a finished row.
    void cleanup()
    {
        ShowInFinderDialog::setModifierQuery({});
        CoConfig::setValue(QString::fromLatin1(ShowInFinderDialog::kSettingKey), false);
    }

    void guardsLiveOnTheApplication()
    {
        // Being a child of the application object ties each singleton's lifetime to it. The
        // repeated calls must return the same object.
        QCOMPARE(WheelEventEater::instance()->parent(), QCoreApplication::instance());
        QCOMPARE(WheelEventEater::instance(), WheelEventEater::instance());
        QCOMPARE(CleanUpManager::instance()->parent(), QCoreApplication::instance());
        QCOMPARE(CleanUpManager::instance(), CleanUpManager::instance());
    }

    void guardedControlsLetTheAreaScroll_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("guarded");
        for (const char *kind : {"combo", "spin", "slider", "dial", "tabs", "button"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
        // The unguarded rows are the counter-check: they show that the simulated turn really
        // changes a control, so an unchanged value in the guarded rows means something.
        QTest::newRow("spin, not guarded") << QStringLiteral("spin") << false;
        QTest::newRow("combo, not guarded") << QStringLiteral("combo") << false;
    }
    void guardedControlsLetTheAreaScroll()
    {
        QFETCH(QString, kind);
        QFETCH(bool, guarded);
        QScrollArea area;
        area.resize(300, 200);
        auto *page = new QWidget;
        // The page is ten times as high as the area, which gives the scroll bar room to move.
        page->setMinimumSize(280, 2000);
        auto *layout = new QVBoxLayout(page);
        WheelEventEater *eater = WheelEventEater::instance();
        QWidget *control = nullptr;
        if (kind == "combo") {
            auto *combo = new QComboBox;
            combo->addItems({"a", "b", "c"});
            // The start values lie away from the ends of their ranges, so a turn in either
            // direction could change them and a limit cannot pass for a working guard.
            combo->setCurrentIndex(1);
            if (guarded)
                eater->addComboBox(combo);
            control = combo;
        } else if (kind == "spin") {
            auto *spin = new QSpinBox;
            spin->setValue(50);
            if (guarded)
                eater->addSpinBox(spin);
            control = spin;
        } else if (kind == "slider") {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setValue(50);
            eater->addSlider(slider);
            control = slider;
        } else if (kind == "dial") {
            auto *dial = new QDial;
            dial->setValue(50);
            eater->addDial(dial);
            QCOMPARE(dial->focusPolicy(), Qt::StrongFocus);
            control = dial;
        } else if (kind == "tabs") {
            auto *tabs = new QTabBar;
            tabs->addTab("one");
            tabs->addTab("two");
            tabs->addTab("three");
            tabs->setCurrentIndex(1);
            eater->addTabBar(tabs);
            control = tabs;
        } else {
            auto *button = new QPushButton("toggle");
            button->setCheckable(true);
            eater->addButton(button);
            control = button;
        }
        // The layout makes the control a child of the page, and setWidget() hands the page to the
        // area, so the area on the stack frees everything. The layout has to be on the page before
        // setWidget(), or the page would not show.
        layout->addWidget(control);
        layout->addStretch();
        area.setWidget(page);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // A guarded spin box is left alone even with the keyboard focus.
        control->setFocus();
        const int before = valueOf(control);
        // Starting at 100 leaves room both ways. The event goes straight to the control, so it
        // does not matter where scrolling has put it.
        area.verticalScrollBar()->setValue(100);
        turnWheel(control, -120);
        if (guarded) {
            QCOMPARE(valueOf(control), before);
            QVERIFY(area.verticalScrollBar()->value() > 100);
        } else {
            // An unguarded control takes the turn for itself, so the event goes no further and the
            // area stays exactly where it was.
            QVERIFY(valueOf(control) != before);
            QCOMPARE(area.verticalScrollBar()->value(), 100);
        }
    }

    void guardedControlAloneIgnoresTheWheel()
    {
        QSpinBox spin;
        spin.setValue(5);
        WheelEventEater::instance()->addSpinBox(&spin);
        // A spin box normally accepts focus from the wheel; StrongFocus keeps clicking and tabbing
        // but leaves the wheel out.
        QCOMPARE(spin.focusPolicy(), Qt::StrongFocus);
        QVERIFY(!spin.testAttribute(Qt::WA_MacShowFocusRect));
        spin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spin));
        turnWheel(&spin, 120);
        // 5 is well inside the default range of 0 to 99, so the turn upwards could have changed
        // it.
        QCOMPARE(spin.value(), 5);
    }

    void comboRegisteredTwice()
    {
        QComboBox combo;
        WheelEventEater *eater = WheelEventEater::instance();
        eater->addComboBox(&combo);
        QAbstractItemDelegate *first = combo.itemDelegate();
        QVERIFY(qobject_cast<CoComboBoxDelegate *>(first));
        eater->addComboBox(&combo);
        // A second registration must keep the first delegate. The child count also shows that no
        // spare one was created and left on the combo box.
        QCOMPARE(combo.itemDelegate(), first);
        QCOMPARE(combo.findChildren<CoComboBoxDelegate *>().size(), 1);

        // A delegate that already is a themed one stays.
        QComboBox custom;
        auto *own = new DerivedDelegate(&custom);
        custom.setItemDelegate(own);
        eater->addComboBox(&custom);
        QCOMPARE(custom.itemDelegate(), own);
    }

    // Setting before, modifier held, box checked in the notice ->
    // shown, exec() result, setting after.
    void noticeMatrix_data()
    {
        QTest::addColumn<bool>("off");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("offAfter");
        // The setting follows the box when the notice closes: unchecked writes false, even if it
        // was true before, as in the row where the modifier brings the notice back. A skipped
        // notice returns 1, the same as an accepted one, and leaves the setting alone.
        QTest::newRow("on, closed") << false << false << false << false << true << 0 << false;
        QTest::newRow("on, box checked") << false << false << true << false << true << 0 << true;
        QTest::newRow("on, accepted") << false << false << false << true << true << 1 << false;
        QTest::newRow("off, skipped") << true << false << false << false << false << 1 << true;
        QTest::newRow("off, modifier brings it back") << true << true << false << false << true << 0 << false;
        QTest::newRow("off, modifier, checked again") << true << true << true << false << true << 0 << true;
        QTest::newRow("on, modifier plays no part") << false << true << false << false << true << 0 << false;
    }
    void noticeMatrix()
    {
        QFETCH(bool, off);
        QFETCH(bool, modifier);
        QFETCH(bool, check);
        QFETCH(bool, accept);
        QFETCH(bool, shown);
        QFETCH(int, result);
        QFETCH(bool, offAfter);
        const QString key = QString::fromLatin1(ShowInFinderDialog::kSettingKey);
        CoConfig::setValue(key, off);
        // The lambda holds the flag by value because the query stays installed after this function
        // returns, until cleanup() replaces it.
        ShowInFinderDialog::setModifierQuery(
            [modifier] { return modifier ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier; });
        ShowInFinderDialog notice(QStringLiteral("/tmp/result.jpg"));
        bool wasShown = false;
        // exec() blocks, so the steps are queued beforehand and run inside the dialog's own event
        // loop. If exec() returns without starting a loop, wasShown simply stays false, and the
        // pending call is dropped with the notice, which is its context object.
        QTimer::singleShot(0, &notice, [&] {
            wasShown = notice.isVisible();
            notice.checkBox()->setChecked(check);
            if (accept)
                notice.accept();
            else
                notice.findChild<QAbstractButton *>(QStringLiteral("closeButton"))->click();
        });
        QCOMPARE(notice.exec(), result);
        QCOMPARE(wasShown, shown);
        QCOMPARE(CoConfig::value(key, false).toBool(), offAfter);
    }

    void escapeClosesTheNotice()
    {
        ShowInFinderDialog notice(QStringLiteral("/tmp/result.jpg"));
        QTimer::singleShot(0, &notice, [&] { QTest::keyClick(&notice, Qt::Key_Escape); });
        // Escape must give the same result as the close button. The notice appears here because
        // the setting is false after cleanup().
        QCOMPARE(notice.exec(), 0);
    }

    // Objects come off the list before they are settled: a deleted object does not
    // take its neighbour's turn, and a running thread is waited for.
    void cleanUpManager()
    {
        // On the heap, so that the test decides when the manager is destroyed; its destructor does
        // the work being checked.
        auto *manager = new CleanUpManager;
        QPointer<QObject> early = new QObject;
        auto *thread = new RecordingThread;
        QPointer<QObject> a = new QObject;
        QPointer<QObject> b = new QObject;
        manager->add(early);
        manager->add(thread);
        manager->add(a);
        manager->add(a); // listed twice
        manager->add(b);
        manager->add(nullptr);
        // Six calls leave five entries: the null pointer is not listed, while the object added
        // twice is listed twice.
        QCOMPARE(manager->objects().size(), 5);
        delete early.data();
        // Deleting a listed object takes its entry out and keeps the order of the others.
        QCOMPARE(manager->objects(), (QList<QObject *>{thread, a, a, b}));
        thread->start();
        // Both entries for "a" lead to one object, which may be deleted only once. The QPointers
        // turn null when their objects go. The thread is waited for but not deleted, so the test
        // still owns it and deletes it at the end.
        delete manager;
        QVERIFY(!a);
        QVERIFY(!b);
        QVERIFY(thread->isFinished());
        delete thread;
    }

    void tooltips_data()
    {
        QTest::addColumn<QKeySequence>("first");
        QTest::addColumn<QKeySequence>("second");
        QTest::addColumn<QString>("text");
        // The expected text begins with a space, so it can be appended directly to a tooltip. Two
        // sequences share one pair of brackets and are joined by a comma without a space.
        QTest::newRow("command") << QKeySequence(Qt::CTRL | Qt::Key_Slash) << QKeySequence() << " (Ctrl+/)";
        QTest::newRow("with shift") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << QKeySequence()
                                    << " (Ctrl+Shift+Z)";
        QTest::newRow("return") << QKeySequence(Qt::Key_Return) << QKeySequence() << " (Return)";
        QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << QKeySequence() << " (Esc)";
        QTest::newRow("two") << QKeySequence(Qt::CTRL | Qt::Key_Plus) << QKeySequence(Qt::CTRL | Qt::Key_Equal)
                             << " (Ctrl++,Ctrl+=)";
        QTest::newRow("two, escape first") << QKeySequence(Qt::Key_Escape) << QKeySequence(Qt::Key_Return)
                                           << " (Esc,Return)";
    }
    void tooltips()
    {
        QFETCH(QKeySequence, first);
        QFETCH(QKeySequence, second);
        QFETCH(QString, text);
        // An empty second sequence stands for a row with one shortcut, which goes through the call
        // with a single argument.
        QCOMPARE(second.isEmpty() ? Shortcut::tooltip(first) : Shortcut::tooltip(first, second), text);
    }

    void imageSortList()
    {
        const QStringList list = Constant::imageSortList();
        QCOMPARE(list.size(), 12);
        QCOMPARE(list.at(Constant::imageSortDefaultIndex()), QStringLiteral("name.asc"));
        QCOMPARE(list.at(11), QStringLiteral("takentime.desc"));
        // Sort orders come in pairs, ascending at an even index and descending right after it:
        // "name.asc" without its last four characters plus ".desc" must be the next entry. The
        // size check above keeps i + 1 inside the list.
        for (int i = 0; i < list.size(); i += 2) {
            QVERIFY(list.at(i).endsWith(".asc"));
            QCOMPARE(list.at(i + 1), list.at(i).chopped(4) + ".desc");
        }
    }
};

LV_TEST_CLASS(TstSharedHelpers)
#include "tst_sharedhelpers.moc"

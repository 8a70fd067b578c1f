/*
 * Checks a container that shows one page at a time and slides from one to the next. Each test gets
 * a fresh, visible stack of 200 by 100 without pages from init, and cleanup deletes it. An
 * animated setCurrentIndex returns while the pages are still moving, and currentChanged follows at
 * the end, so tests either wait for that signal or set the duration to 0 to switch at once.
 */
#include "LvTest.h"

#include "CoStackedWidget.h"
#include "WidgetTestUtil.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Reduces the recorded signals to a list of indices, so that one comparison covers their number,
// order and values.
QList<int> intsStackedwidget(const QSignalSpy &spy)
{
    return WidgetTestUtil::firstArgs<int>(spy);
}

} // namespace

class TstStackedWidget : public QObject
{
    Q_OBJECT

    CoStackedWidget *mStack = nullptr;
    QList<QWidget *> mPages;

private Q_SLOTS:
    void init()
    {
        mStack = new CoStackedWidget;
        mStack->resize(200, 100);
        mPages.clear();
        // A page counts as visible only if its parent is shown, so the stack has to be on screen
        // before pages are checked.
        mStack->show();
        QVERIFY(QTest::qWaitForWindowExposed(mStack));
    }
    void cleanup()
    {
        delete mStack;
    }

    void firstPageBecomesCurrent()
    {
        QSignalSpy changed(mStack, &CoStackedWidget::currentChanged);
        auto *first = new QWidget;
        auto *second = new QWidget;
        QCOMPARE(mStack->addWidget(first), 0);
        QCOMPARE(intsStackedwidget(changed), QList<int>{0});
        QVERIFY(first->isVisible());
        QCOMPARE(mStack->addWidget(second), 1);
        QVERIFY(second->isHidden());
        QCOMPARE(mStack->currentWidget(), first);
        QCOMPARE(first->parentWidget(), mStack);
        // Inserting before the current page moves the current index up.
        auto *zero = new QWidget;
        QCOMPARE(mStack->insertWidget(0, zero), 0);
        QCOMPARE(mStack->currentIndex(), 1);
        // An index past the end appends. Three pages are present by now, so the new one gets index
        // 3.
        QCOMPARE(mStack->insertWidget(99, new QWidget), 3);
    }

    void refusedSwitches()
    {
        mStack->addWidget(new QWidget);
        mStack->addWidget(new QWidget);
        // Page 0 is already current, 2 is one past the last page and -1 is below the first. None
        // of them starts a switch.
        QVERIFY(!mStack->setCurrentIndex(0));
        QVERIFY(!mStack->setCurrentIndex(2));
        QVERIFY(!mStack->setCurrentIndex(-1));
        // Must be registered before the call that warns. The pattern allows for an address that
        // differs in each run, and the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CoStackedWidget::setCurrentWidget: Widget 0x[0-9a-f]+ "
                                                              "not contained in stack"));
        QWidget stranger;
        mStack->setCurrentWidget(&stranger);
        QCOMPARE(mStack->currentIndex(), 0);
    }

    void slides_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("direction");
        // Where the outgoing page ends up, one stack size away from the origin. The incoming page
        // starts at the opposite point: for a switch from 0 to 2 the old page goes to (-200, 0)
        // and the new one comes from (200, 0).
        QTest::addColumn<QPoint>("outgoingEnd");
        QTest::newRow("to a higher page slides left") << 0 << 2 << int(CoStackedWidget::directionAuto) << QPoint(-200, 0);
        QTest::newRow("back slides right") << 2 << 0 << int(CoStackedWidget::directionAuto) << QPoint(200, 0);
        QTest::newRow("down") << 0 << 1 << int(CoStackedWidget::directionDown) << QPoint(0, 100);
        QTest::newRow("up") << 0 << 1 << int(CoStackedWidget::directionUp) << QPoint(0, -100);
    }
    void slides()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, direction);
        QFETCH(QPoint, outgoingEnd);
        for (int i = 0; i < 3; ++i)
            mStack->addWidget(new QWidget);
        // Goes to the starting page without an animation. When that is page 0 the call is refused,
        // which does no harm since it is already current.
        mStack->setDuration(0);
        mStack->setCurrentIndex(from);
        mStack->setDuration(150);
        mStack->setDirection(CoStackedWidget::Direction(direction));
        // Created after the setup switch, so that only the animated one is recorded.
        QSignalSpy changed(mStack, &CoStackedWidget::currentChanged);
        QWidget *old = mStack->widget(from);
        QWidget *page = mStack->widget(to);
        QVERIFY(mStack->setCurrentIndex(to));
        QVERIFY(mStack->isAnimating());
        QCOMPARE(page->pos(), -outgoingEnd);
        QVERIFY(page->isVisible() && old->isVisible());
        QVERIFY(changed.isEmpty());
        // Part way, both pages have moved the same way.
        QVERIFY(LvTest::waitFor([&] { return old->pos() != QPoint(0, 0); }));
        const QPoint moved = old->pos();
        // A positive dot product means the same direction on either axis: (-30, 0) with (-200, 0)
        // gives 6000.
        QVERIFY(QPoint::dotProduct(moved, outgoingEnd) > 0);
        QVERIFY(changed.wait(2000));
        QCOMPARE(intsStackedwidget(changed), QList<int>{to});
        QVERIFY(old->isHidden());
        // The hidden page is put back at the origin, so it does not stay outside the stack.
        QCOMPARE(old->pos(), QPoint(0, 0));
        QCOMPARE(page->pos(), QPoint(0, 0));
        QCOMPARE(mStack->currentIndex(), to);
    }

    void immediateSwitches()
    {
        mStack->addWidget(new QWidget);
        mStack->addWidget(new QWidget);
        QSignalSpy changed(mStack, &CoStackedWidget::currentChanged);
        mStack->setDuration(0);
        QVERIFY(mStack->setCurrentIndex(1));
        QCOMPARE(intsStackedwidget(changed), QList<int>{1});
        QVERIFY(!mStack->isAnimating());
        // The long duration shows that directionNone alone is enough for an immediate switch.
        mStack->setDuration(500);
        mStack->setDirection(CoStackedWidget::directionNone);
        QVERIFY(mStack->setCurrentIndex(0));
        QCOMPARE(intsStackedwidget(changed), (QList<int>{1, 0}));
        QVERIFY(mStack->widget(1)->isHidden());
    }

    void secondSwitchFinishesTheFirst()
    {
        for (int i = 0; i < 3; ++i)
            mStack->addWidget(new QWidget);
        QSignalSpy changed(mStack, &CoStackedWidget::currentChanged);
        QVERIFY(mStack->setCurrentIndex(1));
        QVERIFY(mStack->isAnimating());
        QVERIFY(mStack->setCurrentIndex(2));
        // The second call completes the first switch before it starts its own: 1 is reported, page
        // 0 is hidden and page 1 stands at the origin, ready to leave. Page 2 waits at (200, 0),
        // as no time has passed for the animation.
        QCOMPARE(intsStackedwidget(changed), QList<int>{1});
        QVERIFY(mStack->widget(0)->isHidden());
        QCOMPARE(mStack->widget(1)->pos(), QPoint(0, 0));
        QCOMPARE(mStack->widget(2)->pos(), QPoint(-200, 0) * -1);
        QVERIFY(changed.wait(2000));
        QCOMPARE(intsStackedwidget(changed), (QList<int>{1, 2}));
    }

    void removing()
    {
        QSignalSpy changed(mStack, &CoStackedWidget::currentChanged);
        QSignalSpy removed(mStack, &CoStackedWidget::widgetRemoved);
        mStack->setDuration(0);
        for (int i = 0; i < 3; ++i)
            mStack->addWidget(new QWidget);
        mStack->setCurrentIndex(2);
        QPointer<QWidget> last = mStack->widget(2);
        mStack->removeWidget(last);
        // The QPointer turns null when its widget is destroyed, so this shows that removeWidget
        // deletes the page before it returns.
        QVERIFY(!last);
        QCOMPARE(mStack->currentIndex(), 1);
        QCOMPARE(intsStackedwidget(removed), QList<int>{2});
        QVERIFY(mStack->currentWidget()->isVisible());
        // Removing a page before the current one keeps showing the same page.
        QWidget *current = mStack->currentWidget();
        mStack->removeWidget(mStack->widget(0));
        QCOMPARE(mStack->currentWidget(), current);
        QCOMPARE(mStack->currentIndex(), 0);
        // A local widget that was never added. Removing it must leave it alone, since it is
        // destroyed at the end of this scope.
        QWidget stranger;
        mStack->removeWidget(&stranger);
        changed.clear();
        removed.clear();
        mStack->addWidget(new QWidget);
        mStack->removeAllWidgets();
        QCOMPARE(mStack->count(), 0);
        // Two pages are left and go from the last to the first. The current index is reported
        // once, as -1, with no step in between.
        QCOMPARE(intsStackedwidget(removed), (QList<int>{1, 0}));
        QCOMPARE(intsStackedwidget(changed), QList<int>{-1});
        QCOMPARE(mStack->currentIndex(), -1);
    }

    void sizesAndFocus()
    {
        auto *small = new QLabel(QStringLiteral("A small page"));
        small->setMinimumSize(30, 40);
        auto *ignored = new QLineEdit;
        // Ignored across keeps this page's width out of the stack's hints. Fixed in height makes
        // its hinted height count as its minimum too.
        ignored->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        mStack->addWidget(small);
        mStack->addWidget(ignored);
        QCOMPARE(mStack->sizeHint().width(), small->sizeHint().width());
        QCOMPARE(mStack->sizeHint().height(), qMax(small->sizeHint().height(), ignored->sizeHint().height()));
        QCOMPARE(mStack->minimumSizeHint(), QSize(30, qMax(40, ignored->sizeHint().height())));
        mStack->resize(240, 120);
        // Only the current page is checked here. The hidden one is compared after it has become
        // current.
        QCOMPARE(small->size(), QSize(240, 120));

        auto *edit = new QLineEdit(small);
        edit->show();
        mStack->activateWindow();
        edit->setFocus();
        // Window activation is asynchronous, so focus may arrive some time after setFocus.
        QVERIFY(LvTest::waitFor([&] { return edit->hasFocus(); }));
        mStack->setDuration(0);
        mStack->setCurrentIndex(1);
        // Focus must not remain in a page that is no longer shown.
        QVERIFY(!edit->hasFocus());
        QCOMPARE(ignored->size(), QSize(240, 120));
    }

    void destructorDeletesPages()
    {
        QPointer<QWidget> page = new QWidget;
        mStack->addWidget(page);
        delete mStack;
        // cleanup deletes mStack again after this test. Deleting a null pointer does nothing,
        // whereas the old address would be freed twice.
        mStack = nullptr;
        QVERIFY(!page);
    }
};

LV_TEST_CLASS(TstStackedWidget)
#include "tst_stackedwidget.moc"

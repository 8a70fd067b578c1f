// The property box: one widget per tool id made on first use, showing, toggling
// and hiding with exactly one enter and leave, sub-property widgets, the routing of
// Escape, cancel and the task signal, its place and height in the editing context.
#include "PropertyDoubles.h"

#include "EditorBottomFrame.h"
#include "EditorTopFrame.h"
#include "CoScrollArea.h"
#include "GraphicsView.h"

#include <QLabel>
#include <QSignalSpy>

using namespace EditorTest;
using namespace PropertyTest;

namespace {

struct Fixture : Editor
{
    explicit Fixture(const WidgetOptions &options = WidgetOptions())
        : Editor(options, {EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode})
    {
        open();
    }
};

} // namespace

class TstPropertyBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void oneWidgetPerIdAndUnknownIdsRemembered()
    {
        Fixture f;
        QSignalSpy visibility(f.box(), &EditorPropertyBox::propertyWidgetVisibilityChanged);
        InvertWidget *a = f.show(QStringLiteral("Invert"));
        a->level = 5;
        f.show(QStringLiteral("InvertB"));
        QCOMPARE(f.hooks.makerCalls, 2);
        QCOMPARE(f.show(QStringLiteral("Invert")), a);
        QCOMPARE(a->level, 5);
        QCOMPARE(f.hooks.makerCalls, 2);
        QCOMPARE(visibility.count(), 5);
        QCOMPARE(visibility.at(1), (QList<QVariant>{QStringLiteral("Invert"), false}));
        QCOMPARE(visibility.at(2), (QList<QVariant>{QStringLiteral("InvertB"), true}));

        // An id the maker does not know hides the box and is asked for once only.
        f.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(!f.box()->isVisible());
        QCOMPARE(f.box()->currentWidget(), a);
        QVERIFY(!f.box()->propertyWidget(QStringLiteral("Sharpen")));
        f.box()->togglePropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(!f.box()->showSubPropertyWidget(QStringLiteral("Sharpen"), QImage(), ActionProperty(), QVariant()));
        QCOMPARE(f.hooks.makerCalls, 3);
        QCOMPARE(f.box()->count(), 3);
        // Every widget lives in the box until the editor goes.
        QCOMPARE(f.hooks.widgets.size(), 2);
        QCOMPARE(a->parentWidget()->parentWidget(), static_cast<QWidget *>(f.box()));
    }

    void noMakerMeansNoTool()
    {
        ModeSlots modes;
        Window window;
        window.open(picture(10));
        window.area()->propertyBox()->showPropertyWidget(QStringLiteral("Invert"));
        QVERIFY(!window.area()->propertyBox()->isVisible());
        QCOMPARE(window.area()->propertyBox()->count(), 1);
    }

    void toggleEntersAndLeavesOnce()
    {
        Fixture f;
        f.box()->togglePropertyWidget(QStringLiteral("Invert"));
        InvertWidget *w = f.widget(QStringLiteral("Invert"));
        QVERIFY(f.box()->isVisible());
        QVERIFY(w->isActive());
        f.box()->togglePropertyWidget(QStringLiteral("Invert"));
        QVERIFY(!f.box()->isVisible());
        QVERIFY(!w->isActive());
        QCOMPARE(w->calls.count(QStringLiteral("enter")), 1);
        QCOMPARE(w->calls.count(QStringLiteral("leave")), 1);
        // Hiding with nothing shown leaves nothing.
        f.box()->hidePropertyWidget();
        QCOMPARE(w->calls.count(QStringLiteral("leave")), 1);
    }

    // Switching away from a widget whose task runs reports the task ended; that
    // widget's own late report is not passed on.
    void taskSignalFollowsTheCurrentWidget()
    {
        Fixture f;
        QList<bool> tasks;
        connect(f.box(), &EditorPropertyBox::propertyWidgetTaskChanged, this, [&](bool on) { tasks << on; });
        InvertWidget *a = f.show(QStringLiteral("Invert"));
        Gate gate(a->worker);
        a->requestTask();
        QVERIFY(LvTest::waitFor([&] { return a->isTaskRunning(); }));
        QCOMPARE(tasks, QList<bool>{true});
        QLabel *indicator = LvTest::child<QLabel>(f.area()->graphicsView(), "taskIndicator");
        QVERIFY(indicator->isVisible());
        f.show(QStringLiteral("InvertB"));
        QCOMPARE(tasks, (QList<bool>{true, false}));
        gate.release();
        QVERIFY(LvTest::waitFor([&] { return !a->isTaskRunning(); }));
        QCOMPARE(tasks, (QList<bool>{true, false}));
        QVERIFY(LvTest::waitFor([&] { return !indicator->isVisible(); }));
    }

    void escapeClosesTheSubWidgetFirst()
    {
        Fixture f;
        InvertWidget *parent = f.show(QStringLiteral("Invert"));
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), ActionProperty(), 1));
        InvertWidget *sub = f.widget(QStringLiteral("InvertSub"));
        // A widget is not its own sub widget, and a second sub widget replaces the first.
        QVERIFY(!f.box()->showSubPropertyWidget(QStringLiteral("Invert"), QImage(), ActionProperty(), 0));
        QCOMPARE(parent->subCloses.size(), 1);
        QVERIFY(!sub->isActive());
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), ActionProperty(), 2));

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(f.area()->processKeyEvent(&escape));
        QCOMPARE(parent->subCloses.size(), 2);
        QVERIFY(!parent->subCloses.last().accepted);
        QCOMPARE(parent->subCloses.last().data, QVariant(2));
        QVERIFY(parent->isActive());
        QVERIFY(f.area()->processKeyEvent(&escape));
        QVERIFY(!parent->isActive());
        QVERIFY(!f.box()->isVisible());
        // Then Escape goes on to the top frame: from the object mode back to the basic mode.
        f.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        QVERIFY(f.area()->processKeyEvent(&escape));
        QCOMPARE(f.area()->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
        QVERIFY(!f.area()->processKeyEvent(&escape));
        QVERIFY(!f.box()->showSubPropertyWidget(QStringLiteral("InvertSub"), QImage(), ActionProperty(), 0));
    }

    // Cancel reaches the sub widget when there is one; the compare key always the
    // widget underneath.
    void cancelAndCompareRouting()
    {
        Fixture f;
        InvertWidget *parent = f.show(QStringLiteral("Invert"));
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), ActionProperty(), 1));
        InvertWidget *sub = f.widget(QStringLiteral("InvertSub"));
        QVERIFY(LvTest::waitFor([&] { return !sub->results.isEmpty(); }));
        sub->cancelablePreviews = true;
        parent->cancelablePreviews = true;
        Gate gate(sub->worker);
        sub->changeControl();
        QVERIFY(LvTest::waitFor([&] { return sub->worker->runs == 2; }));
        f.area()->processWaitingCancelRequested();
        gate.release();
        QVERIFY(LvTest::waitFor([&] { return sub->results.size() == 2; }));
        QCOMPARE(sub->results.last(), 1);

        QVERIFY(f.box()->processCompareKey(true));
        QVERIFY(parent->compareButton()->isDown());
        QVERIFY(!sub->compareButton()->isDown());
        QVERIFY(f.box()->processCompareKey(false));
    }

    void hidingClosesBothWithoutTellingTheOpener()
    {
        Fixture f;
        InvertWidget *parent = f.show(QStringLiteral("Invert"));
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), ActionProperty(), 1));
        f.box()->hidePropertyWidget();
        QVERIFY(parent->subCloses.isEmpty());
        QVERIFY(!f.widget(QStringLiteral("InvertSub"))->isActive());
        QVERIFY(!parent->isActive());
        QVERIFY(!f.box()->subWidget());
    }

    // The box stands at the context's right edge under the top frame; its height is
    // the widget's, its budget the height left under the top frame.
    void placeAndHeight()
    {
        Fixture f;
        InvertWidget *w = f.show(QStringLiteral("Invert"));
        QCoreApplication::processEvents();
        EditorArea *area = f.area();
        const int top = area->topFrame()->height();
        QCOMPARE(f.box()->topMargin(), top);
        QCOMPARE(f.box()->availableHeight(), area->height() - top);
        QCOMPARE(w->maxWidgetHeight(), area->height() - top);
        QCOMPARE(f.box()->geometry().right(), area->width() - 1);
        QCOMPARE(f.box()->y(), top);
        QCOMPARE(f.box()->height(), w->height());
        QVERIFY(f.box()->width() >= w->sizeHint().width());

        f.box()->setMargin(20, top);
        QCOMPARE(f.box()->geometry().right(), area->width() - 21);
        f.box()->setMargin(0, top);

        // With the context no taller than the top margin the budget is one pixel.
        f.box()->setMargin(0, area->height());
        QCOMPARE(f.box()->availableHeight(), 1);
        QCOMPARE(w->scrollArea()->maximumHeight(), 1);
    }

    void modeChangesAndNewPicturesCloseTheWidget()
    {
        Fixture f;
        InvertWidget *w = f.show(QStringLiteral("Invert"));
        f.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        QVERIFY(!w->isActive());
        QVERIFY(!f.box()->isVisible());
        f.area()->topFrame()->setMode(EditorTopFrame::BasicMode);
        f.show(QStringLiteral("Invert"));
        f.window.open(picture(30));
        QVERIFY(!w->isActive());
        QVERIFY(!f.box()->isVisible());
        QCOMPARE(w->calls.count(QStringLiteral("leave")), 2);
    }

    void readOutsReachTheBottomBar()
    {
        Fixture f;
        InvertWidget *w = f.show(QStringLiteral("Invert"));
        QLabel *info = LvTest::child<QLabel>(f.area()->bottomFrame(), "infoLabel");
        Q_EMIT w->infoUpdated(QStringLiteral("pos"), QPoint(12, 34));
        QVERIFY(info->text().endsWith(QStringLiteral("(12,34)")));
    }
};

LV_TEST_CLASS(TstPropertyBox)
#include "tst_propertybox.moc"

/*
 * Runs MainPanel in a real window with ExplorerDouble in the explorer's place and checks the left
 * pane in its two homes: docked in the splitter, or floating in an overlay that slides in over the
 * page. Each tab id has its own record of two visibility flags and a width, so the tests move
 * between setTabId(), the visibility calls and the buttons and compare splitter sizes with
 * state(). The records travel through one map in CoConfig, which is emptied before each test.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "ExplorerDouble.h"
#include "MainPanel.h"

#include <QAbstractButton>
#include <QSplitter>

namespace {
struct Panel
{
    explicit Panel(int explorerMinimum = 200)
        : explorer(new ExplorerDouble(explorerMinimum))
    {
        panel.setWidgets(explorer, new QWidget);
        panel.resize(1200, 700);
        panel.show();
        exposed = QTest::qWaitForWindowExposed(&panel);
    }
    int leftSize() const { return panel.splitter()->sizes().value(0); }

    MainPanel panel;
    ExplorerDouble *explorer;
    bool exposed = false;
};

class TstMainPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CoConfig::setValue(QStringLiteral("MainWindow/MainPanel"), QVariantMap()); }

    void firstShownTabIsDockedAtItsDefaultWidth_data()
    {
        QTest::addColumn<int>("explorerMinimum");
        QTest::addColumn<int>("expected");
        // The default of 300 wins over a minimum of 200, while a minimum of 420 wins over the
        // default: the larger of the two is used.
        QTest::newRow("narrow explorer") << 200 << 300;
        QTest::newRow("wide explorer") << 420 << 420;
    }
    void firstShownTabIsDockedAtItsDefaultWidth()
    {
        QFETCH(int, explorerMinimum);
        QFETCH(int, expected);
        Panel p(explorerMinimum);
        p.panel.setTabId("viewer");
        QCOMPARE(p.leftSize(), expected);
        QVERIFY(p.panel.isLeftVisible());
        QVERIFY(p.panel.hideButton()->isVisible());
        QVERIFY(!p.panel.showButton()->isVisible());
        QCOMPARE(p.panel.leftPanel()->property("float").toBool(), false);
    }

    void hidingFloatsThePaneAndTabsKeepTheirOwnState()
    {
        Panel p;
        p.panel.setTabId("viewer");
        // Docking may already have been recorded, so the list is emptied to leave just the pair
        // that one hide produces.
        p.explorer->calls.clear();
        p.panel.hideButton()->click();
        QCOMPARE(p.leftSize(), 0);
        QVERIFY(!p.panel.isLeftVisible());
        QVERIFY(p.panel.showButton()->isVisible());
        QCOMPARE(p.panel.leftPanel()->property("float").toBool(), true);
        QCOMPARE(p.panel.leftPanel()->parentWidget(), p.panel.overlay());
        QCOMPARE(p.explorer->calls, QStringList({"started", "finished"}));

        // Another tab has its own record; coming back restores the hidden state.
        p.panel.setTabId("batch");
        QVERIFY(p.panel.isLeftVisible());
        QCOMPARE(p.leftSize(), 300);
        p.panel.setTabId("viewer");
        QVERIFY(!p.panel.isLeftVisible());
        QCOMPARE(p.leftSize(), 0);
        p.panel.showButton()->click();
        QVERIFY(p.panel.isLeftVisible());
        // The splitter reported 0 while the pane was hidden, yet the width of 300 returns: the
        // zero must not get into the tab's record.
        QCOMPARE(p.leftSize(), 300);
    }

    // Normal and editor mode keep separate flags in one record, and state().mode tells which one
    // is in use.
    void editorModeHasItsOwnFlag()
    {
        Panel p;
        p.panel.setTabId("editor");
        // Hidden in normal mode, then into editor mode: hidden by default there.
        p.panel.setLeftWidgetVisibility(false);
        p.panel.setLeftWidgetVisibilityMode(true);
        QVERIFY(!p.panel.isLeftVisible());
        QCOMPARE(p.panel.state("editor").mode, 1);
        p.panel.setLeftWidgetVisibility(true);
        // Leaving normal mode stored "shown": back in normal mode the pane shows.
        p.panel.setLeftWidgetVisibilityMode(false);
        QVERIFY(p.panel.isLeftVisible());
        QVERIFY(p.panel.state("editor").visibleEditor);
        // The flag set during the first stay in editor mode is still there, so the pane shows now
        // although the first entry hid it.
        p.panel.setLeftWidgetVisibilityMode(true);
        QVERIFY(p.panel.isLeftVisible());
    }

    void savedMapAndReadBack()
    {
        {
            Panel p;
            p.panel.setTabId("viewer");
            p.panel.setLeftWidgetVisibility(false);
            p.panel.setTabId("editor");
            p.panel.setLeftWidgetVisibility(false);
            p.panel.setTabId("batch");
            p.panel.saveConfig();
        }
        const QVariantMap map = CoConfig::mapValue("MainWindow/MainPanel");
        // The fields are normal flag, editor flag and width: hidden in both modes, 300 wide.
        QCOMPARE(map.value("viewer").toString(), QStringLiteral("0,0,300"));
        // The editor always starts with the explorer shown in normal mode.
        QCOMPARE(map.value("editor").toString(), QStringLiteral("1,0,300"));
        QCOMPARE(map.value("batch").toString(), QStringLiteral("1,0,300"));

        // Written before the second panel is built, so that it can read the map. "1,1" lacks a
        // field and gives no record; in "x,1,y" the unreadable parts count as 0, so the pane is
        // hidden with width 0; 99999999 is cut to at most 16384.
        CoConfig::setValue(QStringLiteral("MainWindow/MainPanel"),
                           QVariantMap{{"viewer", "0,1,350"}, {"print", "1,1"}, {"collage", "x,1,y"},
                                       {"combine", "1,0,99999999"}});
        Panel p;
        QVERIFY(p.panel.hasState("viewer"));
        QCOMPARE(p.panel.state("viewer").width, 350);
        QVERIFY(!p.panel.state("viewer").visibleNormal);
        QVERIFY(p.panel.state("viewer").visibleEditor);
        QVERIFY(!p.panel.hasState("print"));
        QVERIFY(!p.panel.state("collage").visibleNormal);
        QCOMPARE(p.panel.state("collage").width, 0);
        QVERIFY(p.panel.state("combine").width <= 16384);
        // Width 0 grows to the explorer's minimum when shown.
        p.panel.setTabId("collage");
        p.panel.setLeftWidgetVisibility(true);
        QCOMPARE(p.leftSize(), 200);
    }

    void collapsingTheSplitterHidesThePane()
    {
        Panel p;
        p.panel.setTabId("viewer");
        // Has the effect of dragging the handle to the edge. The end state must match that of the
        // hide button but may come later, hence the wait.
        p.panel.splitter()->setSizes({0, 1200});
        QVERIFY(LvTest::waitFor([&] { return !p.panel.isLeftVisible(); }));
        QVERIFY(p.panel.showButton()->isVisible());
        QCOMPARE(p.panel.leftPanel()->property("float").toBool(), true);
    }

    void hoverSlidesTheOverlayInAndLockHoldsIt()
    {
        Panel p;
        p.panel.setTabId("viewer");
        p.panel.setLeftWidgetVisibility(false);
        QVERIFY(p.panel.overlay()->x() < 0);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(p.panel.showButton(), &enter);
        QVERIFY(p.panel.isOverlayShown());
        // isOverlayShown() turns true at once, while the slide takes time and stops just right of
        // the show button.
        QVERIFY(LvTest::waitFor([&] { return p.panel.overlay()->x() == p.panel.showButton()->width(); }));

        p.panel.lockLeftWidgetFloating(true);
        QVERIFY(p.panel.isFloatingLocked());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(p.panel.overlay(), &leave);
        QVERIFY(p.panel.isOverlayShown());
        // Hiding is ignored while locked; showing unlocks and docks.
        p.panel.setLeftWidgetVisibility(false);
        QVERIFY(p.panel.isFloatingLocked());
        p.panel.setLeftWidgetVisibility(true);
        QVERIFY(!p.panel.isFloatingLocked());
        QVERIFY(p.panel.isLeftVisible());
        QCOMPARE(p.panel.leftPanel()->property("float").toBool(), false);

        // Unlocked, leaving the overlay slides it out.
        p.panel.setLeftWidgetVisibility(false);
        QApplication::sendEvent(p.panel.showButton(), &enter);
        QApplication::sendEvent(p.panel.overlay(), &leave);
        QVERIFY(!p.panel.isOverlayShown());
        // QRect::right() is x + width - 1, so -2 means x = -width - 1, one pixel beyond just
        // hidden: an overlay 300 wide rests at x = -301.
        QVERIFY(LvTest::waitFor([&] { return p.panel.overlay()->geometry().right() == -2; }));
        // A lock asked for while the overlay is out holds nothing.
        p.panel.lockLeftWidgetFloating(true);
        QVERIFY(!p.panel.isFloatingLocked());
    }

    void withoutExplorerThereIsNoLeftPane()
    {
        MainPanel panel;
        panel.setWidgets(nullptr, new QWidget);
        panel.resize(1000, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setTabId("viewer");
        // Both calls run without a pane to move; they must neither use the null explorer nor bring
        // up a button that would have nothing to show.
        panel.setLeftWidgetVisibility(false);
        panel.setLeftWidgetVisibility(true);
        QVERIFY(!panel.showButton()->isVisible());
        QVERIFY(!panel.hideButton()->isVisible());
        QVERIFY(!panel.overlay()->isVisible());
        // The page is still widget 1, so the pane's place at index 0 stays in the splitter but
        // takes no width.
        QCOMPARE(panel.splitter()->widget(1)->width(), panel.splitter()->width());
    }
};

} // namespace

LV_TEST_CLASS(TstMainPanel)
#include "tst_mainpanel.moc"

/*
 * Builds MainWindow on test tabs and follows it from start to close: which tab opens first, where
 * files and requests go, who is asked before quitting and what is then stored. Settings for the
 * first tab, theme and geometry go in before the window is built, since its start depends on them.
 * Page 0 is the start screen and page 1 the main panel with the explorer and the current tab; a
 * tab is created when first shown and then kept in tabs(). The extension window is a second mode
 * with one editor and no tab row.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoWaitingWidget.h"
#include "ExplorerWidget.h"
#include "MainPanel.h"
#include "MainWindow.h"
#include "TestTabs.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QScreen>
#include <QMimeData>
#include <QStackedWidget>

namespace {
// Stored as the last build, this makes a start look like an ordinary one; 292 makes it look like
// the first after an update.
const QString kBuild = QStringLiteral("293");

// RememberLastTab holds text: "viewer" leaves remembering on, and "false", used in firstTab(),
// turns it off.
void setStartState(bool updated, const QString &lastTab)
{
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), updated ? QStringLiteral("292") : kBuild);
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), lastTab);
    CoConfig::setValue(QStringLiteral("MainWindow/RememberLastTab"), QStringLiteral("viewer"));
}
} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    void init()
    {
        setStartState(false, QString());
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QString());
        // A geometry stored by an earlier test would otherwise be restored here, and the quit
        // tests read an empty value as nothing saved.
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    }

    // Without a module tab the window opens on the explorer with its grid.
    void nothingRegisteredShowsRowAndExplorer()
    {
        // No TestTabs here, so no module is registered and the explorer is all the main page can
        // offer.
        MainWindow window(false);
        QFrame *top = window.findChild<QFrame *>(QStringLiteral("topFrame"));
        QVERIFY(top);
        // Only the start screen's logo button, which leads back to the start screen.
        const auto buttons = window.findChildren<QAbstractButton *>(QStringLiteral("tabButton"));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->property("_tab").toString(), QStringLiteral("intro"));
        QVERIFY(!buttons.first()->isChecked());
        QCOMPARE(window.currentPage(), 1);
        QVERIFY(window.explorerWidget());
        QVERIFY(LvTest::waitFor([&] { return window.explorerWidget()->viewMode() == ExplorerWidget::ListMode; }));
        QVERIFY(window.tabs().isEmpty());
        // Requests for tabs that are not built change nothing.
        QMimeData data;
        window.processTabRequest(QStringLiteral("viewer"), data, QStringLiteral("open"));
        window.processFileOpen(QStringLiteral("/tmp/a.jpg"));
        QCOMPARE(window.currentPage(), 1);
        QVERIFY(window.tabs().isEmpty());
        buttons.first()->click();
        QCOMPARE(window.currentPage(), 0);
    }

    // One explorer for every tab: the viewer shows its preview pane, every other
    // tab its grid; its requests reach the main panel; quitting stores its layout.
    void explorerLentToEveryTab()
    {
        // Cleared so that the valid value at the end can only come from the close below.
        CoConfig::setValue(QStringLiteral("ExplorerWidget/Splitter0"), QVariant());
        TestTabs tabs({"viewer", "editor"});
        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ExplorerWidget *explorer = window.explorerWidget();
        QVERIFY(explorer);
        // The explorer lives in the main panel and tabs get a pointer to it; switching tabs must
        // not create another.
        QCOMPARE(window.mainPanel()->findChild<ExplorerWidget *>(), explorer);
        window.showTab("editor");
        // QCOMPARE needs the same type on both sides, hence the cast to the base class.
        QCOMPARE(tabs.last("editor")->explorerWidget(), static_cast<CommExplorerWidget *>(explorer));
        QVERIFY(LvTest::waitFor([&] { return explorer->viewMode() == ExplorerWidget::ListMode; }));
        window.showTab("viewer");
        QCOMPARE(tabs.last("viewer")->explorerWidget(), static_cast<CommExplorerWidget *>(explorer));
        QVERIFY(LvTest::waitFor([&] { return explorer->viewMode() == ExplorerWidget::PreviewMode; }));
        // Going back to a tab that already exists must set the grid again; setting it only on
        // creation would leave the preview pane.
        window.showTab("editor");
        QVERIFY(LvTest::waitFor([&] { return explorer->viewMode() == ExplorerWidget::ListMode; }));

        // The editor's visibility state hides the docked panel; leaving it shows it.
        QVERIFY(window.mainPanel()->isLeftVisible());
        // This puts the panel into editor mode, whose own flag starts as hidden; the normal flag
        // brings the pane back afterwards.
        tabs.last("editor")->setExplorerVisibilityMode(true);
        QVERIFY(!window.mainPanel()->isLeftVisible());
        tabs.last("editor")->setExplorerVisibilityMode(false);
        QVERIFY(window.mainPanel()->isLeftVisible());

        // Sent straight to the window so the answer can be read from the event, which starts out
        // accepted and is refused with ignore().
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        QVERIFY(close.isAccepted());
        QVERIFY(CoConfig::value("ExplorerWidget/Splitter0").isValid());
    }

    void buttonsOnlyForRegisteredTabsInRowOrder()
    {
        // Registered in another order than the row shows them, so the comparison proves that the
        // row has an order of its own.
        TestTabs tabs({"print", "viewer", "editor"});
        MainWindow window(false);
        QStringList ids;
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>(QStringLiteral("tabButton")))
            ids << button->property("_tab").toString();
        QCOMPARE(ids, QStringList({"intro", "viewer", "editor", "print"}));
        QCOMPARE(window.tabButton("editor")->text(), QStringLiteral("Editor"));
        // Tabs are created on first use only.
        QVERIFY(tabs.made.isEmpty());
        window.tabButton("editor")->click();
        QCOMPARE(tabs.made.size(), 1);
        TestTab *editor = tabs.last("editor");
        QCOMPARE(editor->objectName(), QStringLiteral("editor"));
        QCOMPARE(editor->calls, QStringList({"created"}));
        QCOMPARE(window.currentPage(), 1);
        QVERIFY(window.tabButton("editor")->isChecked());
        QCOMPARE(CoConfig::stringValue("MainWindow/LastTab", QString()), QStringLiteral("editor"));
        QCOMPARE(window.mainPanel()->tabId(), QStringLiteral("editor"));
        // Showing it again reuses the tab.
        window.showTab("viewer");
        window.showTab("editor");
        QCOMPARE(tabs.made.size(), 2);
        // An unknown id changes nothing.
        window.showTab("cutout");
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        QCOMPARE(CoConfig::stringValue("MainWindow/LastTab", QString()), QStringLiteral("editor"));
    }

    void firstTab_data()
    {
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QString>("lastTab");
        QTest::addColumn<QString>("remember");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last tab restored") << false << "editor" << "viewer" << "editor";
        // The stored tab and the setting would both allow the editor here; the differing build
        // number alone sends the window to the start screen.
        QTest::newRow("first run after an update") << true << "editor" << "viewer" << "intro";
        QTest::newRow("remembering off") << false << "editor" << "false" << "intro";
        // This row and the next end on the start screen: a stored id is used only when a tab can
        // be created for it.
        QTest::newRow("unknown stored id") << false << "nosuchtab" << "viewer" << "intro";
        QTest::newRow("unregistered module") << false << "cutout" << "viewer" << "intro";
    }
    void firstTab()
    {
        QFETCH(bool, updated);
        QFETCH(QString, lastTab);
        QFETCH(QString, remember);
        QFETCH(QString, expected);
        TestTabs tabs({"viewer", "editor"});
        setStartState(updated, lastTab);
        CoConfig::setValue(QStringLiteral("MainWindow/RememberLastTab"), remember);
        MainWindow window(false);
        QCOMPARE(window.currentTab(), expected);
        QCOMPARE(window.currentPage(), expected == "intro" ? 0 : 1);
    }

    void fileOpenFollowsSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("call");
        const QStringList both{"viewer", "editor"};
        QTest::newRow("default") << "" << both << "viewer" << "openFile:/p/a.jpg:loupe";
        QTest::newRow("viewer.loupe") << "viewer.loupe" << both << "viewer" << "openFile:/p/a.jpg:loupe";
        QTest::newRow("viewer") << "viewer" << both << "viewer" << "openFile:/p/a.jpg:loupe";
        // The part after the dot picks the mode; without one, or with loupe, the file opens in
        // loupe mode.
        QTest::newRow("viewer.full") << "viewer.full" << both << "viewer" << "openFile:/p/a.jpg:full";
        // The editor gets the file as mime data with the request "open", while the viewer is given
        // the path and a mode.
        QTest::newRow("editor") << "editor" << both << "editor" << "mime:open:/p/a.jpg";
        QTest::newRow("anything else") << "print" << both << "viewer" << "openFile:/p/a.jpg:loupe";
        // Without a viewer, the editor takes what was meant for it.
        QTest::newRow("default without viewer") << "" << QStringList{"editor"} << "editor" << "mime:open:/p/a.jpg";
        QTest::newRow("viewer.full without viewer")
            << "viewer.full" << QStringList{"editor"} << "editor" << "mime:open:/p/a.jpg";
        QTest::newRow("editor without editor")
            << "editor" << QStringList{"viewer"} << "viewer" << "openFile:/p/a.jpg:loupe";
    }
    void fileOpenFollowsSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, registered);
        QFETCH(QString, tab);
        QFETCH(QString, call);
        TestTabs tabs(registered);
        if (!setting.isEmpty())
            CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), setting);
        MainWindow window(false);
        window.processFileOpen(QStringLiteral("/p/a.jpg"));
        QCOMPARE(window.currentTab(), tab);
        // The window began on the start screen without creating a tab, so this one was made for
        // the file, and before it was handed over: created comes first in the record.
        QCOMPARE(tabs.made.size(), 1);
        QCOMPARE(tabs.last(tab)->calls, QStringList({"created", call}));
    }

    void tabRequestReachesTab()
    {
        TestTabs tabs({"viewer", "editor"});
        MainWindow window(false);
        window.showTab("viewer");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/p/b.png")});
        // The editor does not exist yet, so the request has to create it before handing over the
        // data. The result is compared right after, so all this must happen inside the emit.
        Q_EMIT tabs.last("viewer")->tabRequested("editor", data, "open");
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        QCOMPARE(tabs.last("editor")->calls, QStringList({"created", "mime:open:/p/b.png"}));
    }

    void quitRefusalStopsAndSavesNothing()
    {
        TestTabs tabs({"viewer", "editor", "batch"});
        MainWindow window(false);
        window.showTab("viewer");
        window.showTab("editor");
        window.showTab("batch");
        const QList<TestTab *> created{tabs.last("viewer"), tabs.last("editor"), tabs.last("batch")};
        for (TestTab *tab : created)
            tab->calls.clear();
        // The second tab asked refuses: the third is not asked, nothing is saved.
        TestTab *second = qobject_cast<TestTab *>(window.tabs().values().at(1));
        second->allowQuit = false;
        // A text in place of the map: a save would replace it and be noticed.
        CoConfig::setValue(QStringLiteral("MainWindow/MainPanel"), QStringLiteral("untouched"));
        QCloseEvent refused;
        QApplication::sendEvent(&window, &refused);
        QVERIFY(!refused.isAccepted());
        const QList<CommWidget *> order = window.tabs().values();
        QCOMPARE(qobject_cast<TestTab *>(order.at(0))->calls, QStringList({"confirmQuit"}));
        QCOMPARE(qobject_cast<TestTab *>(order.at(1))->calls, QStringList({"confirmQuit"}));
        // Asking stops at the first refusal, and saving starts only after all have agreed, so a
        // refused quit leaves nothing half stored.
        QVERIFY(qobject_cast<TestTab *>(order.at(2))->calls.isEmpty());
        QVERIFY(CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());
        QCOMPARE(CoConfig::stringValue("MainWindow/MainPanel", QString()), QStringLiteral("untouched"));

        // Once every tab agrees, each saves and the window state is written.
        second->allowQuit = true;
        for (TestTab *tab : created)
            tab->calls.clear();
        QCloseEvent accepted;
        QApplication::sendEvent(&window, &accepted);
        QVERIFY(accepted.isAccepted());
        for (TestTab *tab : created)
            QCOMPARE(tab->calls, QStringList({"confirmQuit", "saveConfig"}));
        QVERIFY(!CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());
        QVERIFY(CoConfig::mapValue("MainWindow/MainPanel").contains("batch"));
        // A later close does not ask again.
        for (TestTab *tab : created)
            tab->calls.clear();
        QCloseEvent again;
        QApplication::sendEvent(&window, &again);
        QVERIFY(again.isAccepted());
        QVERIFY(created.at(0)->calls.isEmpty());
    }

    void busyWindowDoesNotQuit()
    {
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showTab("viewer");
        TestTab *viewer = tabs.last("viewer");
        // The tab uses the window's own waiting widget, so work begun by a tab shows on the window
        // that has to refuse the close.
        QCOMPARE(viewer->waitingWidget(), window.waitingWidget());
        viewer->calls.clear();
        viewer->showWaiting(false, 0);
        QVERIFY(window.waitingWidget()->isVisible());
        QCloseEvent busy;
        QApplication::sendEvent(&window, &busy);
        QVERIFY(!busy.isAccepted());
        QVERIFY(viewer->calls.isEmpty());
        QVERIFY(CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());
        // Once the work is done the tabs are asked as usual.
        viewer->hideWaiting();
        QCloseEvent done;
        QApplication::sendEvent(&window, &done);
        QVERIFY(done.isAccepted());
        QCOMPARE(viewer->calls, QStringList({"confirmQuit", "saveConfig"}));
    }

    // A window saved on a larger screen, or at another scale, comes back on the
    // screen it opens on: no larger than the screen (its least size allowing) and
    // moved in from the edges it reached past.
    void restoredWindowStaysOnTheScreen_data()
    {
        // The saved window's size and top left, in widths and heights of the screen's
        // free area from its top left.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("at");
        // 3200 x 2000 on a screen of 2560 x 1440.
        QTest::newRow("larger than the screen") << QSizeF(1.25, 1.39) << QPointF(0.0, 0.0);
        QTest::newRow("larger, from above and left") << QSizeF(1.25, 1.39) << QPointF(-0.3, -0.2);
        // Small enough for the screen, but 0.5 + 0.9 = 1.4 widths reaches 0.4 past the right edge,
        // so it is the position that has to change.
        QTest::newRow("past the right and bottom edges") << QSizeF(0.9, 0.9) << QPointF(0.5, 0.4);
        // Ends at 0.1 + 0.8 = 0.9 both ways and, unless the minimum size stretches it, has to come
        // back as saved.
        QTest::newRow("inside") << QSizeF(0.8, 0.8) << QPointF(0.1, 0.1);
    }
    void restoredWindowStaysOnTheScreen()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, at);
        TestTabs tabs({"viewer"});
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect saved(area.left() + qRound(at.x() * area.width()), area.top() + qRound(at.y() * area.height()),
                    qRound(size.width() * area.width()), qRound(size.height() * area.height()));
        {
            MainWindow first(false);
            // The window cannot be made smaller than its minimum, so on a small screen the saved
            // size is raised first; otherwise the comparison below could never succeed.
            saved.setSize(saved.size().expandedTo(first.minimumSize()));
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.setGeometry(saved);
            // The window system may apply the geometry later, and closing before that would store
            // a different one.
            QTRY_COMPARE(first.geometry(), saved);
            QVERIFY(first.close());
        }
        QVERIFY(!CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());

        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QRect frame = window.frameGeometry();
        // The window's size and minimum leave out the title bar and borders, but the screen has to
        // hold them too.
        const QSize margins = frame.size() - window.size();
        // The order matters: capped to the screen first, then raised to the minimum, so the
        // minimum wins. With 2560 x 1440 free and margins of 0 x 30, a saved 3200 x 2000 becomes
        // 2560 x 1410 if the minimum is no larger.
        const QSize expected = saved.size().boundedTo(area.size() - margins).expandedTo(window.minimumSize());
        QCOMPARE(window.size(), expected);
        const QString where =
            QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        QVERIFY2(area.contains(frame.topLeft()), qPrintable(where));
        // A window that already fitted must come back to the pixel. Otherwise the whole frame has
        // to be on the screen, but only where the minimum size fits there.
        if (expected == saved.size() && area.contains(saved))
            QCOMPARE(window.geometry(), saved);
        else if (window.minimumSize().boundedTo(area.size()) == window.minimumSize())
            QVERIFY2(area.contains(frame), qPrintable(where));
    }

    void restartRequests()
    {
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        window.showTab("viewer");
        TestTab *viewer = tabs.last("viewer");
        QSignalSpy restart(&window, &MainWindow::restart);
        viewer->calls.clear();
        viewer->allowQuit = false;
        Q_EMIT viewer->restartRequested(false);
        // A restart inside the process asks like a quit does, and the refusal keeps the signal
        // from being sent.
        QCOMPARE(restart.count(), 0);
        // Restarting the process asks no one.
        Q_EMIT viewer->restartRequested(true);
        QCOMPARE(restart.count(), 1);
        QCOMPARE(restart.at(0).at(0).toBool(), true);
        // Still the single question from the refused attempt: the process restart added none.
        QCOMPARE(viewer->calls, QStringList({"confirmQuit"}));
        viewer->allowQuit = true;
        Q_EMIT viewer->restartRequested(false);
        QCOMPARE(restart.count(), 2);
        QCOMPARE(restart.at(1).at(0).toBool(), false);
    }

    void minimisingTellsCreatedTabs()
    {
        TestTabs tabs({"viewer", "editor"});
        MainWindow window(false);
        window.showTab("viewer");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMinimized);
        QVERIFY(LvTest::waitFor([&] { return tabs.last("viewer")->calls.contains("windowMinimized"); }));
        QVERIFY(!tabs.last("editor"));
    }

    void extensionWindowHoldsOnlyTheEditor()
    {
        TestTabs tabs({"viewer", "editor"});
        QVERIFY(MainWindow::canRunExtensionMode());
        MainWindow window(true);
        QVERIFY(!window.findChild<QFrame *>(QStringLiteral("topFrame")));
        QVERIFY(window.findChild<QFrame *>(QStringLiteral("mainExtensionFrame")));
        TestTab *editor = qobject_cast<TestTab *>(window.extensionEditor());
        QVERIFY(editor);
        // The editor is told its mode before created is recorded, so its setup can already depend
        // on it.
        QCOMPARE(editor->calls, QStringList({"extensionMode:1", "created"}));
        QVERIFY(window.tabs().isEmpty());
        // Whatever the setting, the file goes to the one editor.
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.full"));
        window.setExtensionOverwrite(true);
        window.processFileOpen(QStringLiteral("/p/c.lvqext"));
        window.showTab("viewer");
        QCOMPARE(tabs.made.size(), 1);
        // An editor that could not write the result keeps the window open.
        editor->allowExtensionClose = false;
        // Here consent depends on writing the image instead of on the tab's confirmQuit().
        QVERIFY(!window.confirmQuit());
        editor->allowExtensionClose = true;
        QVERIFY(window.confirmQuit());
        // Two attempts to save the image, one failed and one done, but a single saveConfig:
        // settings are stored only after the successful one. The overwrite flag comes before
        // loadImage, so the editor knows it when the file arrives.
        QCOMPARE(editor->calls, QStringList({"extensionMode:1", "created", "overwrite:1", "loadImage:/p/c.lvqext",
                                             "saveImageOnExtensionClose", "saveImageOnExtensionClose", "saveConfig"}));
        // The editor's close request closes the window.
        window.show();
        Q_EMIT editor->extensionCloseRequested();
        QVERIFY(!window.isVisible());
    }

    void themeOfANewInstallIsDarkgray()
    {
        // No theme and no build number together make this a new installation. The constructor then
        // stores the theme as well as applying it.
        CoConfig::setValue(QStringLiteral("System/Theme"), QString());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QString());
        {
            MainWindow window(false);
            QCOMPARE(CoConfig::stringValue("System/Theme", QString()), QStringLiteral("darkgray"));
            QVERIFY(!window.styleSheet().isEmpty());
        }
        // An existing installation keeps what it stored.
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), kBuild);
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("basic"));
        MainWindow window(false);
        QCOMPARE(CoConfig::stringValue("System/Theme", QString()), QStringLiteral("basic"));
    }
};

LV_TEST_CLASS(TstMainWindow)
#include "tst_mainwindow.moc"

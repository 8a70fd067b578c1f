// The tools menu: registered tool windows, kept for reuse, and captures that open
// in the editor.
#include "LvTest.h"

#include "CoConfig.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "TestTools.h"
#include "ToolMenuManager.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTimer>

namespace {
// Drives the tools menu through its actions, which are found by their "_cmd" property, and counts
// the tool windows through the list TestTools keeps of those made. The registry and
// ToolMenuManager are first tried on their own; after that a MainWindow carries a captured picture
// into the editor tab and pops the menu from its tools button. Tools are registered before the
// menus or windows that show them are made.
QAction *entry(const QMenu &menu, const QString &command)
{
    for (QAction *action : menu.actions())
        if (action->property("_cmd").toString() == command)
            return action;
    // Null when the menu has no such command; the callers ask only for tools they have registered.
    return nullptr;
}

// Keeps the menu's own order, so comparing two lists also compares the order. An action without
// the property adds an empty string and would make the comparison fail.
QStringList commands(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list << action->property("_cmd").toString();
    return list;
}
} // namespace

class TstToolMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    void registryRefusesWhatIsNotATool_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<bool>("withFactory");
        // Each row breaks one condition and keeps the other two good, so a refusal can have only
        // that one cause.
        QTest::newRow("unknown command") << "screenrecorder" << "screencapture/title" << true;
        QTest::newRow("no title") << "colorpicker" << "" << true;
        QTest::newRow("no factory") << "colorpicker" << "colorpicker/title" << false;
    }
    void registryRefusesWhatIsNotATool()
    {
        QFETCH(QString, command);
        QFETCH(QString, titleKey);
        QFETCH(bool, withFactory);
        // Stays empty unless the row asks for a factory.
        ToolWindowRegistry::Factory factory;
        if (withFactory)
            factory = [](QWidget *parent, const ToolWindowRegistry::CaptureHandler &) { return new QWidget(parent); };
        QVERIFY(!ToolWindowRegistry::registerTool(command, titleKey, factory));
        QVERIFY(!ToolWindowRegistry::hasTool(command));
        // The whole registry is empty here, so no other tool may be registered while this test
        // runs.
        QVERIFY(ToolWindowRegistry::tools().isEmpty());
    }

    void oneWindowPerCommandSharedByMenus()
    {
        // Registered out of order; the menus list them in their fixed order.
        TestTools tools({"rename", "colorpicker", "screencapture"});
        // Declared before the manager and so destroyed after it.
        QWidget owner;
        ToolMenuManager manager(&owner);
        QMenu bar;
        QMenu popup;
        manager.createMenu(&bar);
        manager.createMenu(&popup);
        QCOMPARE(commands(bar), QStringList({"screencapture", "colorpicker", "rename"}));
        QCOMPARE(commands(popup), commands(bar));
        QCOMPARE(entry(bar, "rename")->text(), QStringLiteral("Rename"));
        QCOMPARE(entry(bar, "screencapture")->text(), QStringLiteral("Screen Capture"));

        entry(bar, "colorpicker")->trigger();
        // createMenu() made no window; the first trigger makes exactly one.
        QCOMPARE(tools.made.size(), 1);
        QWidget *picker = manager.window("colorpicker");
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->parentWidget(), &owner);
        // The other menu's entry and a second choice raise the same window, which
        // keeps its state between uses.
        picker->setWindowTitle(QStringLiteral("kept"));
        // Hidden, so that the visible check further down proves a later choice showed it again.
        picker->hide();
        entry(popup, "colorpicker")->trigger();
        entry(bar, "colorpicker")->trigger();
        QCOMPARE(tools.made.size(), 1);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->windowTitle(), QStringLiteral("kept"));

        entry(popup, "screencapture")->trigger();
        QCOMPARE(tools.made.size(), 2);
        QVERIFY(manager.window("screencapture") != picker);
        // "rename" is in both menus but was never chosen, so asking for its window gives null and
        // does not make one.
        QVERIFY(!manager.window("rename"));
    }

    void captureOpensInTheEditor()
    {
        TestTabs tabs({"viewer", "editor"});
        TestTools tools({"screencapture"});
        MainWindow window(false);
        // Starts on another tab, so that the switch to the editor can only come from the capture.
        window.showTab("viewer");
        entry(*window.toolsMenu(), "screencapture")->trigger();
        QCOMPARE(tools.made.size(), 1);

        QImage shot(40, 30, QImage::Format_ARGB32);
        shot.fill(qRgb(10, 200, 30));
        // Plays the part of the user finishing a capture: the picture and its name leave the tool
        // the way a real one would hand them on.
        tools.made.first()->capture(shot, QStringLiteral("capture-20240102-030405.png"));
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        TestTab *editor = tabs.last("editor");
        // The whole log is compared: the editor tab is created and then opens the picture, with no
        // other recorded call.
        QCOMPARE(editor->calls, QStringList({"created", "mime:open:"}));
        QCOMPARE(editor->imageName, QStringLiteral("capture-20240102-030405.png"));
        QCOMPARE(editor->image.size(), shot.size());
        // The picture has one colour throughout, so a single pixel stands for all of them.
        QCOMPARE(editor->image.pixel(5, 5), shot.pixel(5, 5));
    }

    void toolsButtonPopsTheMenuWithoutSwitching()
    {
        TestTabs tabs({"viewer", "editor"});
        TestTools tools({"colorpicker", "rename"});
        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showTab("editor");
        // Written after showTab(), so that anything the tools button stored as the last tab would
        // replace this marker.
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("unchanged"));
        const int page = window.currentPage();

        QStringList shown;
        QTimer closer;
        closer.setInterval(20);
        // The list has to be filled before click() returns, so the timer does its work while
        // click() is still running. It looks every 20 ms, notes the commands of the open menu and
        // closes it; ticks without an open menu do nothing.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = commands(*menu);
                menu->close();
            }
        });
        closer.start();
        QAbstractButton *button = window.tabButton("tools");
        button->click();
        closer.stop();

        // An empty list here would mean that no menu came up during the click.
        QCOMPARE(shown, QStringList({"colorpicker", "rename"}));
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        QCOMPARE(window.currentPage(), page);
        QVERIFY(window.tabButton("editor")->isChecked());
        // The button acts as a menu opener and must not stay checked as a tab would.
        QVERIFY(!button->isChecked());
        QCOMPARE(CoConfig::stringValue("MainWindow/LastTab", QString()), QStringLiteral("unchanged"));
        // Opening and closing the menu makes no tool window; only choosing an entry does.
        QVERIFY(tools.made.isEmpty());
    }
};

LV_TEST_CLASS(TstToolMenu)
#include "tst_toolmenu.moc"

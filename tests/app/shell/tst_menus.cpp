// The main window's menu bar, its keyboard shortcuts, drops on its tab buttons and
// closing it again after it was shown anew.
#include "FakeDesktop.h"
#include "LvTest.h"

#include "AboutDialog.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "TestTools.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>

namespace {
// Separators carry no text worth comparing and are skipped, while the rest keep the menu's own
// order. A comparison with the result therefore checks the labels and their sequence together.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// The titles from left to right. The list is empty when the window has no menu widget or one that
// is not a QMenuBar, since the cast then gives null.
QStringList menuTitles(const MainWindow &window)
{
    QStringList titles;
    if (auto *bar = qobject_cast<QMenuBar *>(window.menuWidget()))
        for (const QAction *action : bar->actions())
            titles << action->text();
    return titles;
}

QAction *helpAction(const MainWindow &window, const char *name)
{
    return LvTest::child<QAction>(&window, name);
}

// Shortcuts fire only in the active window, so a test that sends keys calls this first. The result
// is false when activation does not come within QTest's default wait.
bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The colour of the button's middle as drawn now.
QRgb centreColour(QWidget *button)
{
    const QImage image = button->grab().toImage();
    // Half the width, in the third row from the top: a grab 80 pixels wide is read at (40, 2).
    return image.pixel(image.width() / 2, 2);
}
} // namespace

// Each test registers its tabs or tools in locals declared before the window, so the window is
// destroyed while they still exist. Settings are the state that passes from one test to the next,
// through CoConfig.
class TstMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(loadShellBundle()); }

    // Runs before each test function and each data row. Accepted closes save a geometry and tab
    // switches save the last tab, so both are emptied here; the tests that check whether a
    // geometry was saved rely on starting from none.
    void init()
    {
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QString());
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    }

    // Help → Web Site where the desktop has no browser that starts, or one that
    // fails: a message says that the page could not be shown, over the window.
    void webSiteWithoutABrowserSaysSo_data()
    {
        // The enum travels as an int, which QTest stores without a registered metatype, and the
        // test casts it back.
        QTest::addColumn<int>("client");
        QTest::newRow("browser fails") << int(FakeDesktop::Failing);
        QTest::newRow("no browser") << int(FakeDesktop::None);
    }
    void webSiteWithoutABrowserSaysSo()
    {
        QFETCH(int, client);
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        QVERIFY(showActive(window));
        FakeDesktop desktop{FakeDesktop::Client(client)};
        QString text;
        QWidget *over = nullptr;
        // Set up before the trigger, so that a box which blocks inside trigger() in its own event
        // loop is still answered. The lambda writes to locals of the test, which has to stay in
        // scope until the box has come.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            over = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        }, 15000);
        helpAction(window, "websiteAction")->trigger();
        // The text doubles as the sign that the box was seen. Waiting also covers a failure that
        // is noticed only after trigger() has returned.
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }, 15000));
        QVERIFY2(text.startsWith("The page could not be shown: no web browser could be started."), qPrintable(text));
        QCOMPARE(over, &window);
    }

    void helpMenuWithoutTools()
    {
        TestTabs tabs({"viewer"});
        // init() does not reset this key, so the tests that run after this one find the same host.
        CoConfig::setValue(QStringLiteral("Web/Host"), QStringLiteral("https://photos.example.test"));
        MainWindow window(false);
        // Without registered tools there is neither a tools menu nor a tools button.
        QCOMPARE(menuTitles(window), QStringList({"Help"}));
        QVERIFY(!window.toolsMenu());
        QVERIFY(!window.tabButton("tools"));
        QCOMPARE(entryTexts(window.helpMenu()), QStringList({"About Lumivandra X", "Preferences…", "Web Site", "Quit"}));
        QCOMPARE(helpAction(window, "quitAction")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Q));

        // The web site is the configured host, in the desktop's browser.
        {
            FakeDesktop desktop(FakeDesktop::Generic);
            helpAction(window, "websiteAction")->trigger();
            QCOMPARE(desktop.runs(), QStringList{"https://photos.example.test/"});
        }

        // About opens without blocking and goes away when closed.
        helpAction(window, "aboutAction")->trigger();
        // A QPointer turns null when the dialog is deleted, which tells a deleted dialog from one
        // that is merely hidden. A plain pointer would dangle after the close.
        QPointer<AboutDialog> about = window.findChild<AboutDialog *>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        about->close();
        // Deletion may wait for the event loop, so the check is repeated while events are
        // processed.
        QTRY_VERIFY(about.isNull());
    }

    void quitGoesThroughTheQuitConfirmation()
    {
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        QVERIFY(showActive(window));
        window.showTab("viewer");
        TestTab *viewer = tabs.last("viewer");
        // Drops what creating and showing the tab recorded, so that the comparisons below see the
        // quit alone.
        viewer->calls.clear();
        viewer->allowQuit = false;
        helpAction(window, "quitAction")->trigger();
        QVERIFY(window.isVisible());
        // The tab's refusal ends the quit before anything is saved: there is no "saveConfig", and
        // the geometry is still the empty one from init().
        QCOMPARE(viewer->calls, QStringList({"confirmQuit"}));
        QVERIFY(CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());

        viewer->allowQuit = true;
        viewer->calls.clear();
        // The first attempt triggered the action directly; this one takes the key, so the shortcut
        // is checked along with the accepted quit.
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window.isVisible());
        QCOMPARE(viewer->calls, QStringList({"confirmQuit", "saveConfig"}));
        QVERIFY(!CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());
    }

    void toolsMenuBeforeHelpWithRegisteredTools()
    {
        TestTools tools({"colorpicker"});
        MainWindow window(false);
        QCOMPARE(menuTitles(window), QStringList({"Tools", "Help"}));
        QCOMPARE(entryTexts(window.toolsMenu()), QStringList({"Colour Picker"}));
        QAbstractButton *button = window.tabButton("tools");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Tools"));
        QCOMPARE(button->property("_position").toString(), QStringLiteral("last"));
    }

    void tabShortcutsOnlyForRegisteredTabs()
    {
        TestTabs tabs({"viewer", "editor", "print"});
        MainWindow window(false);
        // Other shortcuts of the window, such as those without a tab id, are left out by the
        // "_tab" property.
        QList<QKeySequence> keys;
        for (const QShortcut *shortcut : window.findChildren<QShortcut *>())
            if (!shortcut->property("_tab").toString().isEmpty())
                keys << shortcut->key();
        // findChildren follows the object tree, not the key order, so both sides are compared
        // sorted.
        std::sort(keys.begin(), keys.end());
        // The digit belongs to the tab and not to its place in the row: print is the third tab
        // registered here, yet its key is 8.
        QCOMPARE(keys, QList<QKeySequence>({QKeySequence("Ctrl+Alt+1"), QKeySequence("Ctrl+Alt+2"),
                                            QKeySequence("Ctrl+Alt+8")}));

        QVERIFY(showActive(window));
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        QVERIFY(window.tabButton("editor")->isChecked());
        QTest::keyClick(&window, Qt::Key_8, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(window.currentTab(), QStringLiteral("print"));
        // The cutout tab is not registered: its key does nothing.
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(window.currentTab(), QStringLiteral("print"));
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(window.currentTab(), QStringLiteral("viewer"));
        // init() stored an empty name, so this value comes from the switches above and names the
        // last of them.
        QCOMPARE(CoConfig::stringValue("MainWindow/LastTab", QString()), QStringLiteral("viewer"));
    }

    void ctrlMMinimisesInBothModes_data()
    {
        QTest::addColumn<bool>("extension");
        QTest::newRow("normal") << false;
        QTest::newRow("extension") << true;
    }
    void ctrlMMinimisesInBothModes()
    {
        QFETCH(bool, extension);
        TestTabs tabs({"viewer", "editor"});
        MainWindow window(extension);
        if (extension) {
            // No menus and no tab shortcuts in the editor-only window.
            QVERIFY(!window.menuWidget());
            QVERIFY(!window.helpMenu());
            for (const QShortcut *shortcut : window.findChildren<QShortcut *>())
                QVERIFY(shortcut->property("_tab").toString().isEmpty());
        }
        QVERIFY(showActive(window));
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        // The window system may carry out the minimising later, so the state is polled.
        QVERIFY(LvTest::waitFor([&] { return window.isMinimized(); }));
    }

    void dropsOnTabButtons()
    {
        TestTabs tabs({"viewer", "editor"});
        TestTools tools({"screencapture"});
        MainWindow window(false);
        QVERIFY(showActive(window));
        window.showTab("viewer");
        // The drag events keep only a pointer to this data, so it must outlive all of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/p/x.jpg")});

        // The start screen (its button, as it carries its id), the viewer and the
        // tools take nothing and do not light up.
        CoIconButton intro(&window);
        intro.setProperty("_tab", QStringLiteral("intro"));
        // As an event filter, the window sees the events sent to this button before the button
        // does.
        intro.installEventFilter(&window);
        for (QWidget *button : {static_cast<QWidget *>(&intro), static_cast<QWidget *>(window.tabButton("viewer")),
                                static_cast<QWidget *>(window.tabButton("tools"))}) {
            // A new event for each button, so that an acceptance by one cannot carry over to the
            // next.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(button, &enter);
            QVERIFY2(!enter.isAccepted(), qPrintable(button->property("_tab").toString()));
            QVERIFY(!button->property("_dropover").toBool());
        }

        // The editor's button lights up while files are over it.
        QAbstractButton *editor = window.tabButton("editor");
        // Taken before any drag, as the reference for both the lit and the restored look.
        const QRgb plain = centreColour(editor);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QVERIFY(enter.isAccepted());
        // Move is offered too, but copy must be chosen: after a move the source could remove its
        // files.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QVERIFY(editor->property("_dropover").toBool());
        // The property alone does not prove a repaint; the changed pixel does.
        QVERIFY(centreColour(editor) != plain);
        QDragLeaveEvent leave;
        QApplication::sendEvent(editor, &leave);
        QVERIFY(!editor->property("_dropover").toBool());
        QCOMPARE(centreColour(editor), plain);
        // Hovering has not created the editor tab.
        QVERIFY(!tabs.last("editor"));

        // A drop switches to the editor, which receives the data with no mode.
        QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &again);
        QVERIFY(editor->property("_dropover").toBool());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // A drop is not followed by a leave event, so the drop itself has to end the highlight.
        QVERIFY(!editor->property("_dropover").toBool());
        QCOMPARE(window.currentTab(), QStringLiteral("editor"));
        // The tab is made by the drop and exists before the data reaches it.
        QCOMPARE(tabs.last("editor")->calls, QStringList({"created", "mime::/p/x.jpg"}));
    }

    void windowShownAgainAsksAndSavesAgain()
    {
        TestTabs tabs({"viewer", "editor"});
        MainWindow extension(true);
        extension.show();
        MainWindow window(false);
        QVERIFY(showActive(window));
        window.showTab("viewer");
        TestTab *viewer = tabs.last("viewer");
        viewer->calls.clear();
        // close() is true when the window accepted the event. The window lives on the stack and is
        // only hidden, so the viewer tab stays usable for the second round.
        QVERIFY(window.close());
        QCOMPARE(viewer->calls, QStringList({"confirmQuit", "saveConfig"}));

        // The editor-only window keeps the process alive; a file handed over shows
        // the normal window again, and closing it later asks and saves as before.
        QVERIFY(extension.isVisible());
        // The first close saved a geometry. Without emptying it, the last check would pass on that
        // old value even if the second close saved nothing.
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
        window.show();
        viewer->calls.clear();
        viewer->allowQuit = false;
        // A refused close returns false, and the list below shows that it stopped before saving.
        QVERIFY(!window.close());
        QCOMPARE(viewer->calls, QStringList({"confirmQuit"}));
        viewer->allowQuit = true;
        viewer->calls.clear();
        QVERIFY(window.close());
        QCOMPARE(viewer->calls, QStringList({"confirmQuit", "saveConfig"}));
        QVERIFY(!CoConfig::value("MainWindow/Geometry").toByteArray().isEmpty());
    }

    void pauseAndResumeReachEveryCreatedTab()
    {
        TestTabs tabs({"viewer", "editor", "print"});
        MainWindow window(false);
        window.showTab("viewer");
        window.showTab("editor");
        for (const auto &made : tabs.made)
            made.second->calls.clear();
        window.onPauseThumbnail();
        window.onResumeThumbnail();
        // Three tabs are registered but only two were shown. The count is taken after both calls,
        // so it also shows that pausing and resuming do not create the print tab.
        QCOMPARE(tabs.made.size(), 2);
        for (const auto &made : tabs.made)
            QCOMPARE(made.second->calls, QStringList({"pauseThumbnail", "resumeThumbnail"}));
    }

private:
};

LV_TEST_CLASS(TstMenus)
#include "tst_menus.moc"

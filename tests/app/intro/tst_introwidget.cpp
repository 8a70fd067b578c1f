// The start screen: its group lists beside the tutorial column, the logo button
// that opens it, and the hidden maintenance menu.
#include "IntroFixture.h"

#include "TestModal.h"
#include "../shell/TestTabs.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoResourcePathDialog.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "IntroWidget.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TutorialContentFrame.h"
#include "TutorialContentItem.h"
#include "TutorialFrame.h"
#include "TutorialListWidget.h"
#include "UpdateChecker.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using IntroFixture::group;

namespace {
// The extra QVariant keeps each row a single element: streaming a bare QVariantList into another
// would append its cells one by one. rows("b", 2) gives {{"b0", "thumb"}, {"b1", "thumb"}}, and
// those first cells are the keys that entries() makes for the same prefix.
QVariantList rows(const QString &prefix, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariant(QVariantList{QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("thumb")});
    return list;
}

QVariantMap entries(const QString &prefix, int count)
{
    QVariantMap map;
    for (int i = 0; i < count; ++i)
        map.insert(QStringLiteral("%1%2").arg(prefix).arg(i),
                   QVariantMap{{"name", "Entry"}, {"frames", QVariantList{QVariantMap{}, QVariantMap{}}}});
    return map;
}

// Looks a button up by its "_cmd" property, so a changed caption does not matter here. The result
// is null for an unknown command, and the tests click it unchecked, so they may pass only commands
// listed in hiddenMenuToggles().
QPushButton *menuButton(IntroWidget &intro, const QString &command)
{
    for (QPushButton *button : intro.hiddenMenu()->findChildren<QPushButton *>())
        if (button->property("_cmd").toString() == command)
            return button;
    return nullptr;
}

// All three modifiers matter: hiddenMenuToggles() also sends the key without Shift and expects no
// effect.
void pressChord(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}
} // namespace

// Each test writes its tutorial data before it builds a widget, since the widgets take their lists
// and entries from whatever folder is in use by then. Settings, resource state and the hidden
// menu's flag outlive a single test, so they are either reset in init() or put back by the test
// that changed them.
class TstIntroWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Parent folder for the tutorial data of the tests. mHolder is a member because a
    // QTemporaryDir by default deletes its folder when it is destroyed.
    QString mRoot;

    void useTutorial(const QVariantList &display, const QVariantMap &list)
    {
        // A failing QVERIFY returns from this helper only; the calling test is marked as failed
        // but still runs on.
        QVERIFY(!IntroFixture::useTutorial(mRoot, display, list).isEmpty());
    }
    // Gives 5 + 3 + 4 = 12 entries, so the groups start at 0, 5 and 8 in the column. Other tests
    // use these numbers; change them together.
    void useThreeGroups()
    {
        QVariantMap list = entries("a", 5);
        list.insert(entries("b", 3));
        list.insert(entries("c", 4));
        useTutorial({group("a", rows("a", 5), "First"), group("b", rows("b", 3), "Second"),
                     group("c", rows("c", 4), "Third")},
                    list);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(loadShellBundle());
    }

    // Qt Test calls this before every test function and data row. Without the reset, the LastTab
    // written by logoButtonOpensTheStartScreen() would choose the first tab of a later window.
    void init()
    {
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QString());
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    }

    // A group without a platform is kept, one for "mac" is kept and one for "windows" is dropped,
    // with the order unchanged. The definitions are empty on purpose: the lists appear even when
    // no row has an entry.
    void groupsForThisPlatformOnly()
    {
        QVariantMap windows = group("w", rows("w", 2), "Windows only");
        windows.insert("platform", "windows");
        QVariantMap mac = group("m", rows("m", 2), "Here too");
        mac.insert("platform", "mac");
        useTutorial({windows, group("p", rows("p", 3), "Everywhere"), mac}, {});
        TutorialFrame frame;
        QStringList names;
        for (const auto &entry : frame.lists())
            names << entry.first->name();
        QCOMPARE(names, QStringList({"p", "m"}));
        QStringList titles;
        // Collects every label in the frame, so a label added for another purpose would fail the
        // comparison too.
        for (QLabel *label : frame.findChildren<QLabel *>())
            titles << label->text();
        QCOMPARE(titles, QStringList({"Everywhere", "Here too"}));
    }

    // The lists need 606 for the column plus their own 264, which makes 870. The 8 extra pixels of
    // the scroll area do not count towards that limit, so 869 hides the lists and 870 shows them.
    void listsGiveWayWhenNarrow()
    {
        useThreeGroups();
        // A page of the window, which gives it its width.
        QWidget page;
        auto *frame = new TutorialFrame(&page);
        QCOMPARE(frame->contentFrame()->width(), 606);
        QCOMPARE(frame->lists().first().first->width(), 264);
        QCOMPARE(frame->listArea()->width(), 264 + 8);
        page.resize(1000, 600);
        // isVisible() is true only when the ancestors are shown as well, so the page must be shown
        // before the checks below.
        page.show();
        frame->resize(869, 600);
        QVERIFY(frame->listArea()->isHidden());
        frame->resize(870, 600);
        QVERIFY(frame->listArea()->isVisible());
    }

    void thumbnailSelectsItsTutorial()
    {
        useThreeGroups();
        TutorialFrame frame;
        frame.resize(1200, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto lists = frame.lists();
        QCOMPARE(lists.size(), 3);
        // The second member of each pair is the column index of the list's first entry: 0 + 5 = 5,
        // then 5 + 3 = 8.
        QCOMPARE(lists.at(1).second, 5);
        QCOMPARE(lists.at(2).second, 8);
        QCOMPARE(frame.contentFrame()->items().size(), 12);
        // The third thumbnail of the second list, then the first of the third.
        IntroFixture::click(lists.at(1).first, QPoint(2 * 66 + 30, 30));
        // Thumbnails are 66 apart, so x = 162 falls in the third one, at offset 2. Added to the
        // list's start of 5, that gives entry 7.
        QCOMPARE(frame.contentFrame()->hoverIndex(), 7);
        IntroFixture::click(lists.at(2).first, QPoint(30, 30));
        QCOMPARE(frame.contentFrame()->hoverIndex(), 8);
        QVERIFY(frame.contentFrame()->items().at(8)->isHovered());
        QVERIFY(!frame.contentFrame()->items().at(7)->isHovered());
    }

    void hiddenMenuToggles()
    {
        useThreeGroups();
        // The flag is static and so shared by all start screens. The test relies on finding it
        // off, and switches it off again at the end for the tests that follow.
        QVERIFY(!IntroWidget::isHiddenMenuEnabled());
        IntroWidget intro;
        intro.resize(1200, 700);
        intro.show();
        intro.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&intro));
        QWidget *menu = intro.hiddenMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("HiddenWidget"));
        QVERIFY(!menu->isVisible());
        // The system and its version, as the update report names them.
        QCOMPARE(LvTest::child<QLabel>(menu, "systemLabel")->text(), UpdateChecker::osText());
        QStringList commands;
        for (QPushButton *button : menu->findChildren<QPushButton *>())
            commands << button->text() + ":" + button->property("_cmd").toString();
        // Compares captions, commands and order at once, so adding or moving a button means
        // changing this list.
        QCOMPARE(commands, QStringList({"Resource:resource", "Testing:testing", "Refresh:refresh", "Retina:retina",
                                        "Crash:crash"}));

        pressChord(&intro);
        QVERIFY(menu->isVisible());
        // QRect::topRight() lies at left + width - 1, hence 1199 for a width of 1200 and 999 after
        // the resize. The second check shows that the menu follows the right edge while open.
        QCOMPARE(menu->geometry().topRight(), QPoint(intro.width() - 1, 0));
        intro.resize(1000, 700);
        QCOMPARE(menu->geometry().topRight(), QPoint(999, 0));
        pressChord(&intro);
        QVERIFY(!menu->isVisible());
        QVERIFY(!IntroWidget::isHiddenMenuEnabled());
        // Other chords do nothing.
        QTest::keyClick(&intro, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!menu->isVisible());
    }

    // Opens the menu in one window, has "refresh" replace that window, and expects the menu to be
    // open in the new one.
    void hiddenMenuSurvivesRebuild()
    {
        useThreeGroups();
        TestTabs tabs({"viewer"});
        MainApplicationPrivate app;
        app.onInit();
        // A QPointer turns null when its object is destroyed, which is how the wait below notices
        // that the old window is gone.
        QPointer<MainWindow> before = app.mainWindow();
        QVERIFY(before);
        before->showTab(QStringLiteral("intro"));
        before->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(before));
        pressChord(before->introWidget());
        QVERIFY(before->introWidget()->hiddenMenu()->isVisible());

        menuButton(*before->introWidget(), "refresh")->click();
        QVERIFY(LvTest::waitFor([&] {
            // Ordinary event processing does not deliver a deleteLater() posted at the same loop
            // level, so deferred deletions are sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return before.isNull();
        }));
        MainWindow *after = app.mainWindow();
        QVERIFY(after);
        // Asks whether the menu would show if its start screen did, because the start screen need
        // not be the current tab of the new window yet.
        QVERIFY(after->introWidget()->hiddenMenu()->isVisibleTo(after->introWidget()));
        after->showTab(QStringLiteral("intro"));
        after->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(after));
        // Switches the shared flag off again, so that the next test does not start with the menu
        // open.
        pressChord(after->introWidget());
        QVERIFY(!IntroWidget::isHiddenMenuEnabled());
        after->close();
    }

    void retinaAndTestingSwitchWithToastAndRebuild_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::newRow("retina") << "retina" << "Retina on" << "Retina off";
        QTest::newRow("testing") << "testing" << "Testing on" << "Testing off";
    }
    void retinaAndTestingSwitchWithToastAndRebuild()
    {
        QFETCH(QString, command);
        QFETCH(QString, on);
        QFETCH(QString, off);
        useThreeGroups();
        auto state = [&] { return command == "retina" ? CoResource::getHdpiUsage() : CoSettings::isTesting(); };
        IntroWidget intro;
        intro.resize(1000, 600);
        intro.show();
        QVERIFY(QTest::qWaitForWindowExposed(&intro));
        QSignalSpy restart(&intro, &IntroWidget::restartRequested);
        // Two clicks switch away from the initial state and back, which leaves the process-wide
        // setting as it was found. Starting from off, round 0 expects "Retina on" and round 1
        // "Retina off".
        const bool initial = state();
        for (int round = 0; round < 2; ++round) {
            const bool expected = round == 0 ? !initial : initial;
            menuButton(intro, command)->click();
            QCOMPARE(state(), expected);
            QCOMPARE(restart.count(), round + 1);
            QCOMPARE(restart.last().at(0).toBool(), false);
            const QString text = expected ? on : off;
            // Waits for the text and not just for a toast, since the one from the previous round
            // may still be showing.
            QVERIFY(LvTest::waitFor([&] { return toast() && toast()->currentText() == text; }));
        }
    }

    void resourceThenCancelChangesNothing()
    {
        useThreeGroups();
        IntroWidget intro;
        intro.show();
        QSignalSpy restart(&intro, &IntroWidget::restartRequested);
        bool seen = false;
        // Must be set up before the click: the dialog runs inside click(), and nothing else would
        // close it.
        whenModal<CoResourcePathDialog>([&](CoResourcePathDialog *dialog) {
            seen = true;
            dialog->reject();
        });
        menuButton(intro, "resource")->click();
        // Without this check, a dialog that never opened would also leave the restart count at 0.
        QVERIFY(seen);
        QCOMPARE(restart.count(), 0);
        // The counterpart: the same spy does see a request when a command really makes one.
        menuButton(intro, "refresh")->click();
        QCOMPARE(restart.count(), 1);
    }

    void logoButtonOpensTheStartScreen()
    {
        useThreeGroups();
        TestTabs tabs({"viewer"});
        // The window picks its first tab while it is constructed, so the setting has to be written
        // before that.
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        MainWindow window(false);
        QCOMPARE(window.currentTab(), QStringLiteral("viewer"));
        auto *logo = qobject_cast<CoIconButton *>(window.tabButton("intro"));
        QVERIFY(logo);
        QCOMPARE(logo->iconName(), QStringLiteral("common_logo"));
        QVERIFY(logo->text().isEmpty());
        QCOMPARE(logo->property("_position").toString(), QStringLiteral("first"));
        logo->click();
        QCOMPARE(window.currentPage(), 0);
        QVERIFY(logo->isChecked());
        QCOMPARE(CoConfig::stringValue("MainWindow/LastTab", QString()), QStringLiteral("intro"));
        QVERIFY(window.introWidget());
        QCOMPARE(window.introWidget()->tutorialFrame()->contentFrame()->items().size(), 12);
        // Its rebuild requests reach the window, which asks before rebuilding.
        QSignalSpy restart(&window, &MainWindow::restart);
        // Emits the signal directly, so only the forwarding from the start screen to the window is
        // tested, not a menu button.
        Q_EMIT window.introWidget()->restartRequested(false);
        QCOMPARE(restart.count(), 1);
    }
};

LV_TEST_CLASS(TstIntroWidget)
#include "tst_introwidget.moc"

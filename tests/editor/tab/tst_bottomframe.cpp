// The editor's bottom bar: the info label, the width rule of the zoom control,
// the button states that follow the history and a pending stroke, and commands
// that wait while the editor is busy.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorBottomFrame.h"
#include "EditorPanel.h"
#include "GraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QMenu>

using namespace EditorTest;

namespace {
CoIconButton *button(EditorBottomFrame *frame, const char *name)
{
    return LvTest::child<CoIconButton>(frame, name);
}

// The tests set the bar's width as this sum plus an extra, so their limits do not depend on the
// font or style in use. It is worked out anew before each resize because size hints can change.
int baseWidth(EditorBottomFrame *frame)
{
    return frame->findChild<QFrame *>("menuFrame")->sizeHint().width()
           + frame->findChild<QWidget *>("gridButton")->sizeHint().width()
           + frame->findChild<QWidget *>("backgroundButton")->sizeHint().width();
}

// The overrides are empty, so the panel does nothing of its own when shown; it serves to make the
// editor count a panel as open.
struct Panel : EditorPanel
{
    using EditorPanel::EditorPanel;
    void onShow() override {}
    void onProcessFinished(QImage, ActionProperty, int) override {}
};
} // namespace

class TstBottomFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void infoLabelJoinsSizeAndPosition()
    {
        ModeSlots modes;
        Window w;
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        QLabel *label = bottom->infoLabel();
        bottom->updateInfo("size", QSize(640, 480));
        QCOMPARE(label->text(), QStringLiteral("640 x 480 "));
        bottom->updateInfo("pos", QPoint(12, -3));
        QCOMPARE(label->text(), QStringLiteral("640 x 480  (12,-3)"));
        // A size without area drops out of the text while the position stays, with its leading
        // blank. Below, -1 by 5 shows that one negative side has the same effect.
        bottom->updateInfo("size", QSize(0, 0));
        QCOMPARE(label->text(), QStringLiteral(" (12,-3)"));
        bottom->updateInfo("size", QSize(-1, 5));
        QCOMPARE(label->text(), QStringLiteral(" (12,-3)"));
        // An invalid value clears the position. The blanks around it remain, so the text is not an
        // empty string.
        bottom->updateInfo("pos", QVariant());
        QCOMPARE(label->text(), QStringLiteral("  "));
        // A key that is neither the size nor the position leaves the text as it was.
        bottom->updateInfo("zoom", 2.0);
        QCOMPARE(label->text(), QStringLiteral("  "));
    }

    // The read-out of the pointer belongs to the photo it was read over: the next
    // photo shows only its size until the pointer moves over it.
    void pointerPositionGoesWithThePhoto()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(1800, 1200)), "a.png");
        QWidget *viewport = w.area()->graphicsView()->viewport();
        QLabel *label = w.area()->bottomFrame()->infoLabel();
        const auto moveTo = [viewport](const QPoint &pos) {
            // Sent straight to the viewport and handled before sendEvent() returns, so the label
            // can be read at once and the real cursor stays where it is.
            QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        moveTo(viewport->rect().center());
        QVERIFY2(label->text().startsWith("1800 x 1200  (") && label->text().endsWith(")"), qPrintable(label->text()));

        // Keeps the position from its bracket on, to recognise it should it turn up beside the
        // next photo's size.
        const QString before = label->text().mid(label->text().indexOf('('));

        // Either no position yet, or one read over the new photo (the view may replay
        // the pointer's last move), never the one read over the old photo.
        w.open(picture(2, QSize(600, 400)), "b.png");
        // The bracketed group may be absent, and its numbers take no minus sign. For "600 x 400
        // (299,200)" the captures are the whole bracket, 299 and 200.
        const QRegularExpression shape(QStringLiteral("^600 x 400  (\\((\\d+),(\\d+)\\))?$"));
        QRegularExpressionMatch match = shape.match(label->text());
        QVERIFY2(match.hasMatch(), qPrintable(label->text()));
        QVERIFY2(!label->text().endsWith(before), qPrintable(label->text()));
        moveTo(viewport->rect().center() + QPoint(1, 1));
        match = shape.match(label->text());
        QVERIFY2(match.hasMatch() && !match.captured(1).isEmpty(), qPrintable(label->text()));
        // The position must lie inside the new photo. One kept from the middle of the 1800 x 1200
        // photo, about (900,600), would be outside it.
        QVERIFY(match.captured(2).toInt() < 600 && match.captured(3).toInt() < 400);
    }

    void labelThatDoesNotFitIsHiddenNotCut()
    {
        ModeSlots modes;
        Window w;
        // A second bar without a parent, so no layout interferes with the widths set below.
        EditorBottomFrame frame(w.area(), nullptr);
        frame.updateInfo("size", QSize(12345, 67890));
        frame.updateInfo("pos", QPoint(12345, 67890));
        frame.resize(baseWidth(&frame) + 800, 34);
        frame.show();
        QVERIFY(LvTest::waitFor([&] { return frame.infoLabel()->isVisible(); }));
        // 40 pixels beyond the fixed parts are too few for two such long texts. The label has to
        // vanish whole and come back once the bar is wide again.
        frame.resize(baseWidth(&frame) + 40, 34);
        QVERIFY(LvTest::waitFor([&] { return !frame.infoLabel()->isVisible(); }));
        frame.resize(baseWidth(&frame) + 800, 34);
        QVERIFY(LvTest::waitFor([&] { return frame.infoLabel()->isVisible(); }));
    }

    void zoomControlShrinksWithTheBar_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("slider");
        QTest::addColumn<bool>("plusMinus");
        // The rows stand in pairs around the two limits: 250 is the last width with the slider and
        // 249 the first without it, and 150 and 149 do the same for the plus and minus buttons.
        QTest::newRow("base + 250") << 250 << true << true;
        QTest::newRow("base + 249") << 249 << false << true;
        QTest::newRow("base + 150") << 150 << false << true;
        QTest::newRow("base + 149") << 149 << false << false;
    }
    void zoomControlShrinksWithTheBar()
    {
        QFETCH(int, extra);
        QFETCH(bool, slider);
        QFETCH(bool, plusMinus);
        ModeSlots modes;
        Window w;
        EditorBottomFrame frame(w.area(), nullptr);
        // No photo is opened in this test, so the controls are switched on by hand.
        frame.setSourceEnabled(true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // A visible widget gets its resize event during resize(), which is why the checks can
        // follow at once. A hidden one would get it on being shown.
        frame.resize(baseWidth(&frame) + extra, 34);
        QCOMPARE(!frame.zoomSlider()->slider()->isHidden(), slider);
        QCOMPARE(!frame.zoomSlider()->plusButton()->isHidden(), plusMinus);
        QCOMPARE(!frame.zoomSlider()->minusButton()->isHidden(), plusMinus);
    }

    void buttonsFollowTheHistoryAndAPendingStroke()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        // One digit per button in the order of the list, so "11011" means that redo alone is off.
        auto states = [&] {
            QString s;
            for (const char *name :
                 {"revertButton", "undoButton", "redoButton", "compareOriginalButton", "comparePreviousButton"})
                s += button(bottom, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        QCOMPARE(states(), QStringLiteral("00000"));
        layers.brush->setPending(true);
        // Comparing with the state before the stroke works before any history.
        QCOMPARE(states(), QStringLiteral("00001"));
        layers.brush->setPending(false);
        // One finished step turns on revert, undo and both comparisons. Undoing it leaves redo
        // alone, as nothing is left to go back to or compare with.
        w.mode(0)->run(5, 0);
        QCOMPARE(states(), QStringLiteral("11011"));
        w.area()->historyManager()->undo();
        QCOMPARE(states(), QStringLiteral("00100"));
        // A pending stroke keeps redo off, whatever the history holds.
        layers.brush->setPending(true);
        QCOMPARE(states(), QStringLiteral("00001"));
        layers.brush->setPending(false);
        QCOMPARE(states(), QStringLiteral("00100"));
    }

    void clicksWaitWhileBusyOrWhileAPanelIsOpen()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        // Puts one step in the history, so that a click that wrongly got through would show as an
        // undo count of 0.
        w.mode(0)->run(5, 0);
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        w.area()->showWaiting(false, -1);
        button(bottom, "undoButton")->click();
        button(bottom, "revertButton")->click();
        QCOMPARE(w.area()->historyManager()->undoCount(), 1);
        // The zoom control holds still too.
        const double zoom = w.area()->graphicsView()->zoom();
        bottom->zoomSlider()->plusButton()->click();
        QCOMPARE(w.area()->graphicsView()->zoom(), zoom);
        w.area()->hideWaiting();

        auto *panel = new Panel(w.area(), QMargins(), 1);
        panel->showPanel();
        button(bottom, "undoButton")->click();
        QCOMPARE(w.area()->historyManager()->undoCount(), 1);
        panel->reject();
        // The panel still counts as active for a while after reject(), and an undo clicked in that
        // time would be refused.
        QVERIFY(LvTest::waitFor([] { return !EditorPanel::activePanel(); }));
        button(bottom, "undoButton")->click();
        QCOMPARE(w.area()->historyManager()->undoCount(), 0);
        // The undo sweeps from one picture to the other, busy meanwhile.
        QVERIFY(w.waiting->isActive());
        QVERIFY(LvTest::waitFor([&] { return !w.waiting->isActive(); }));
        bottom->zoomSlider()->plusButton()->click();
        // The zoom can still grow, so the click that had no effect earlier was held back by the
        // busy state and not by the end of the range.
        QVERIFY(w.area()->graphicsView()->zoom() > zoom);
    }

    void compareButtonsHoldAndCommitObjectsFirst()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        w.mode(0)->run(5, 0);
        // Each run adds 5 to the red value, giving 1, 6 and 11. With two steps the original (1)
        // and the previous state (6) can be told apart.
        w.mode(0)->run(5, 0);
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        // Pressed and released separately because the comparison lasts as long as the button is
        // held. The objects are committed once on the press.
        QTest::mousePress(button(bottom, "compareOriginalButton"), Qt::LeftButton);
        QCOMPARE(layers.objects->commits, 1);
        QCOMPARE(red(shownItem(w.area())->qImage()), 1);
        QTest::mouseRelease(button(bottom, "compareOriginalButton"), Qt::LeftButton);
        QCOMPARE(red(shownItem(w.area())->qImage()), 11);
        QTest::mousePress(button(bottom, "comparePreviousButton"), Qt::LeftButton);
        QCOMPARE(red(shownItem(w.area())->qImage()), 6);
        QTest::mouseRelease(button(bottom, "comparePreviousButton"), Qt::LeftButton);
        QCOMPARE(red(shownItem(w.area())->qImage()), 11);
    }

    void sourceSwitchAndSavingBlock()
    {
        ModeSlots modes;
        Window w;
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        QAction *close = bottom->findChild<QAction *>("closeAction");
        QVERIFY(!close->isEnabled());
        QVERIFY(!bottom->zoomSlider()->isEnabled());
        QVERIFY(!bottom->findChild<QWidget *>("historyFrame")->isEnabled());
        QVERIFY(button(bottom, "openButton")->isEnabled());
        w.open(picture(1));
        QVERIFY(close->isEnabled());
        QVERIFY(bottom->zoomSlider()->isEnabled());
        // blockSave() returns the state before the call, so the calls give false, true and true.
        // They change the bar from inside the checks, and their order matters.
        QVERIFY(!bottom->blockSave(true));
        QVERIFY(bottom->blockSave(true));
        QVERIFY(!bottom->findChild<QWidget *>("menuFrame")->isEnabled());
        QVERIFY(!bottom->moreMenu()->isEnabled());
        QVERIFY(bottom->blockSave(false));
        QVERIFY(bottom->moreMenu()->isEnabled());
    }

    void previousAndNextAskTheExplorer()
    {
        ModeSlots modes;
        Window w;
        ExplorerDouble explorer;
        w.tab->setExplorerWidget(&explorer);
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        // An unsaved new picture has no path to start from.
        w.area()->loadImage(QString(), "noname.png", IMG::Image(picture(1)));
        bottom->findChild<QAction *>("nextAction")->trigger();
        w.open(picture(1), "b.jpg");
        bottom->findChild<QAction *>("previousAction")->trigger();
        QCOMPARE(explorer.calls.filter("selectPrevNextImage"), QStringList({"selectPrevNextImage::1", "selectPrevNextImage:/photos/b.jpg:-1"}));
        // The opened file is selected in the explorer.
        QVERIFY(explorer.calls.contains("setSelectedImagePath:/photos/b.jpg"));
        // Not while busy.
        w.area()->showWaiting(false, -1);
        bottom->findChild<QAction *>("nextAction")->trigger();
        QCOMPARE(explorer.calls.filter("selectPrevNextImage").size(), 2);
        w.area()->hideWaiting();
        // The explorer is a local declared after the window and is destroyed before it, so it has
        // to be taken out of the tab first.
        w.tab->setExplorerWidget(nullptr);
    }

    void moreMenuOpensAboveItsButtonAndKeepsItsShortcuts()
    {
        ModeSlots modes;
        // Inside the screen, so that the menu is not moved back into it.
        Window w(QSize(760, 560));
        EditorBottomFrame *bottom = w.area()->bottomFrame();
        QMenu *menu = bottom->moreMenu();
        QStringList names;
        // Separators are written as "-", so a single comparison covers the order and the grouping
        // of the menu.
        for (QAction *action : menu->actions())
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(names, QStringList({"newAction", "openAction", "newFromClipboardAction", "previousAction",
                                     "nextAction", "closeAction", "-", "saveAction", "saveAsAction",
                                     "saveProjectAction"}));
        // New, new-from-clipboard, save-as and save-project work while the menu is closed;
        // Ctrl+S belongs to the save button.
        for (const char *name : {"newAction", "newFromClipboardAction", "saveAsAction", "saveProjectAction"})
            QVERIFY2(bottom->actions().contains(bottom->findChild<QAction *>(name)), name);
        // Qt treats a key that two active holders claim as ambiguous and runs neither normally, so
        // the bar must not list the save action as well.
        QVERIFY(!bottom->actions().contains(bottom->findChild<QAction *>("saveAction")));
        CoIconButton *more = button(bottom, "moreButton");
        QPoint shownAt;
        // Set up before the click because the click does not return until the menu closes. The
        // timer fires while the menu is open, notes its place and closes it.
        QTimer::singleShot(50, menu, [&] {
            shownAt = menu->pos();
            menu->close();
        });
        more->click();
        const QPoint corner = more->mapToGlobal(QPoint(more->width(), 0));
        // The right edges must meet: with the button ending at 700 and a menu 200 wide, the menu
        // starts at 500, give or take 2 pixels.
        QVERIFY2(qAbs(shownAt.x() + menu->sizeHint().width() - corner.x()) <= 2,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(shownAt.x()).arg(menu->sizeHint().width()).arg(corner.x())));
        QVERIFY(shownAt.y() < corner.y());
        // In the editor-only window the menu stays shut.
        bottom->setExtensionMode(true);
        QVERIFY(!more->isVisible());
        bool opened = false;
        QTimer::singleShot(50, menu, [&] {
            opened = menu->isVisible();
            menu->close();
        });
        // Called directly, as the hidden button cannot be clicked by a user. The wait after it
        // outlasts the 50 ms timer, which writes to a local variable and must run before the test
        // ends.
        bottom->triggerMoreMenu(QPoint(10, 10));
        QTest::qWait(80);
        QVERIFY(!opened);
    }
};

LV_TEST_CLASS(TstBottomFrame)
#include "tst_bottomframe.moc"

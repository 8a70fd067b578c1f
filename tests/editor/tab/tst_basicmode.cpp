// The basic mode's bar and gestures: the catalogue's visibility and the edit,
// colour and film buttons, the name label, navigation, the rotate shortcuts, and
// the canvas click and context-menu gestures.
#include "BasicModeDoubles.h"

#include "ExplorerDouble.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QSignalSpy>

using namespace BasicTest;

namespace {

// Calls the mode's handler directly, so neither the real cursor nor the view's own event delivery
// takes part and the result can be checked on the next line.
void viewMouse(EditorBasicMode *mode, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A move names no button as its cause but still reports one held, and a release names its
    // button with none held any more. A left click is thus sent as Left/Left, NoButton/Left,
    // Left/NoButton (cause/held).
    QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    mode->viewMouseEvent(&event, false);
}

} // namespace

// Every test builds its own window. The guards that add or take out tools and panels are declared
// before it, so they are in place while it is built and outlive it.
class TstBasicMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions.
    void initTestCase() { QVERIFY(loadTexts()); }

    void theCatalogueShowsOnlyWithAPhoto()
    {
        Basic b;
        QCOMPARE(b.area()->topFrame()->currentModeFrame(), b.mode());
        // The request comes before there is a photo, so it must change nothing yet. After open()
        // the catalogue and the checked button appear without a second request.
        b.mode()->setSideFrameVisible(true);
        QVERIFY(!b.side()->isVisible());
        QVERIFY(!b.mode()->editButton()->isChecked());
        b.open();
        QVERIFY(b.side()->isVisible());
        QVERIFY(b.mode()->editButton()->isChecked());
        // The edit button folds it away and back.
        b.mode()->editButton()->click();
        QVERIFY(!b.side()->isVisible());
        QVERIFY(!b.mode()->editButton()->isChecked());
        b.mode()->editButton()->click();
        QVERIFY(b.side()->isVisible());
        QVERIFY(b.mode()->editButton()->isChecked());
    }

    void theEditButtonFirstClosesTheColourWidget()
    {
        Tools tools({QStringLiteral("Color")});
        Basic b;
        b.open();
        QVERIFY(b.mode()->colorButton()->isVisible());
        b.mode()->colorButton()->click();
        QVERIFY(b.area()->propertyBox()->isVisible());
        QVERIFY(b.mode()->colorButton()->isChecked());
        QVERIFY(!b.mode()->editButton()->isChecked());
        // One click has to do both: close the colour widget and bring the catalogue back. If it
        // merely toggled the catalogue, the property box would still be open here.
        b.mode()->editButton()->click();
        QVERIFY(!b.area()->propertyBox()->isVisible());
        QVERIFY(b.side()->isVisible());
        QVERIFY(b.mode()->editButton()->isChecked());
        QVERIFY(!b.mode()->colorButton()->isChecked());
    }

    void barButtonsAppearWithTheirTools()
    {
        {
            // The inner block ends the life of these guards and their window before the second
            // half enters its own panels.
            WithoutTools without({QStringLiteral("Color")});
            WithoutPanels withoutPanels({QStringLiteral("Film"), QStringLiteral("Light"),
                                         QStringLiteral("Decoration")});
            Basic b;
            // isHidden() reads the button's own state. isVisible() would also be false because of
            // a hidden parent and would prove nothing about the button.
            for (CoIconButton *button : {b.mode()->colorButton(), b.mode()->filmButton(), b.mode()->lightButton(),
                                         b.mode()->frameButton()})
                QVERIFY(button->isHidden());
            QVERIFY(!b.mode()->editButton()->isHidden());
        }
        // The tree's own light panel out, so that only the entered panels show.
        WithoutPanels withoutLight({QStringLiteral("Light")});
        Panels panels({QStringLiteral("Film"), QStringLiteral("Decoration")});
        Basic b;
        QVERIFY(!b.mode()->filmButton()->isHidden());
        QVERIFY(!b.mode()->frameButton()->isHidden());
        QVERIFY(b.mode()->lightButton()->isHidden());
    }

    void aSecondClickOnTheFilmButtonClosesItsPanel()
    {
        Panels panels({QStringLiteral("Film")});
        Basic b;
        b.addWorker(QStringLiteral("Film"));
        b.open();
        b.mode()->filmButton()->click();
        QCOMPARE(panels.made.size(), 1);
        QVERIFY(panels.last()->isVisible());
        QVERIFY(b.mode()->filmButton()->isChecked());
        QVERIFY(!b.side()->isVisible());
        b.mode()->filmButton()->click();
        QVERIFY(!panels.last()->isVisible());
        QVERIFY(!b.mode()->filmButton()->isChecked());
        // Still one panel made: the second click closed the existing panel instead of creating
        // another.
        QCOMPARE(panels.made.size(), 1);
        QVERIFY(b.side()->isVisible());
    }

    void theNameIsElidedInTheMiddle()
    {
        Basic b;
        // The run of 200 letters puts the surplus in the middle, so both the start and the file
        // extension have to survive the cut.
        const QString name = QStringLiteral("a-very-long-name-of-a-photo-") + QString(200, QLatin1Char('x'))
                             + QStringLiteral("-end.jpg");
        b.window->open(picture(10), name);
        QLabel *label = b.mode()->nameLabel();
        QVERIFY(label->text().startsWith(QStringLiteral("a-very")));
        QVERIFY(label->text().endsWith(QStringLiteral("-end.jpg")));
        QVERIFY(label->text().contains(QChar(0x2026)));
        // With 10000 pixels to fill, the whole name must return, which works only if the cut
        // starts from the full name and not from the shortened label text.
        b.mode()->updateImageName(10000);
        QCOMPARE(label->text(), name);
    }

    void navigationAsksTheExplorer()
    {
        Basic b;
        auto *explorer = new ExplorerDouble;
        b.window->tab->setExplorerWidget(explorer);
        b.open();
        QShortcut *previous = b.shortcut("_navDir", -1);
        QShortcut *next = b.shortcut("_navDir", 1);
        QVERIFY(previous && next);
        // Emitting the signal needs no key press or focus and ignores whether the shortcut is
        // enabled, so the refusals further down must come from the connected code.
        Q_EMIT previous->activated();
        Q_EMIT next->activated();
        QCOMPARE(explorer->calls.filter(QStringLiteral("selectPrevNextImage")),
                 QStringList({"selectPrevNextImage:/photos/photo.png:-1", "selectPrevNextImage:/photos/photo.png:1"}));
        explorer->calls.clear();

        // Not with the property box open, nor while busy, nor in extension mode.
        b.select(QStringLiteral("Sharpen"));
        Q_EMIT next->activated();
        b.area()->propertyBox()->hidePropertyWidget();
        // Waits until the box is gone and the editor is idle, so that the next refusal has a
        // single cause, the waiting state set below.
        QVERIFY(LvTest::waitFor(
            [&] { return !b.area()->propertyBox()->isVisible() && !b.area()->isWaiting(); }));
        b.area()->showWaiting();
        Q_EMIT next->activated();
        b.area()->hideWaiting();
        b.mode()->setExtensionMode(true);
        Q_EMIT next->activated();
        QVERIFY(explorer->calls.filter(QStringLiteral("selectPrevNextImage")).isEmpty());
        b.mode()->setExtensionMode(false);
        Q_EMIT next->activated();
        // The same shortcut works again after the three refused presses, so the states blocked it
        // and not a lost connection.
        QCOMPARE(explorer->calls.filter(QStringLiteral("selectPrevNextImage")).size(), 1);
    }

    void rotateShortcutsWaitForAQuietEditor()
    {
        Panels panels({QStringLiteral("Rotate")});
        Basic b;
        // The sides differ so that a quarter turn shows in the size: 40 x 30 becomes 30 x 40.
        b.open(picture(10, QSize(40, 30)));
        QShortcut *left = b.shortcut("_cmd", QStringLiteral("RotateLeft"));
        QVERIFY(left);

        b.area()->showWaiting();
        Q_EMIT left->activated();
        b.area()->hideWaiting();
        b.select(QStringLiteral("Sharpen"));
        Q_EMIT left->activated();
        b.area()->propertyBox()->hidePropertyWidget();
        b.select(QStringLiteral("Rotate"));
        Q_EMIT left->activated();
        panels.last()->reject();
        // Gives a rotation that was started by mistake time to reach the history. The one entry
        // expected is the opened photo itself.
        QTest::qWait(50);
        QCOMPARE(b.history()->entryCount(), 1);
        // The rejected panel stays the active one until it has hidden, which takes
        // longer on a busy machine; the next press must meet a quiet editor.
        QVERIFY(LvTest::waitFor([] { return !EditorPanel::activePanel(); }));
        QVERIFY(b.settle());

        Q_EMIT left->activated();
        // A second press while the first runs or animates is ignored.
        Q_EMIT left->activated();
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == 2; }));
        QVERIFY(b.settle());
        QTest::qWait(50);
        // Counted again after the wait, since a second rotation that was merely delayed would
        // arrive late as a third entry.
        QCOMPARE(b.history()->entryCount(), 2);
        const ActionProperty property = b.history()->entry(1).property;
        // A turn to the left is stored as 270 degrees, not as -90.
        QCOMPARE(property.value(QStringLiteral("angle")).toInt(), 270);
        QCOMPARE(property.actionName(), QObject::tr("rotate/left"));
        QCOMPARE(b.area()->imageSize(), QSize(30, 40));
    }

    void aCanvasPressClicksUnlessItMoved_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("still") << QPoint(0, 0) << true;
        // The limit holds for each axis by itself: (1,-1) still clicks although its two steps add
        // up to 2, while (2,0) does not.
        QTest::newRow("one pixel") << QPoint(1, -1) << true;
        QTest::newRow("two pixels across") << QPoint(2, 0) << false;
        QTest::newRow("two pixels down") << QPoint(0, 2) << false;
    }
    void aCanvasPressClicksUnlessItMoved()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, clicks);
        Basic b;
        b.open();
        QSignalSpy clicked(b.mode(), &EditorModeFrame::mouseClicked);
        const QPoint press(100, 80);
        viewMouse(b.mode(), QEvent::MouseButtonPress, press);
        // Sent for the "still" row too, so a move event that covers no distance must not cancel
        // the click.
        viewMouse(b.mode(), QEvent::MouseMove, press + move);
        viewMouse(b.mode(), QEvent::MouseButtonRelease, press + move);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
        if (clicks)
            QCOMPARE(clicked.first().first().toPointF(), b.area()->graphicsView()->mapToScene(press));
        // A release without a press clicks nothing.
        viewMouse(b.mode(), QEvent::MouseButtonRelease, press);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
    }

    void aRightPressOpensTheMoreMenuAndIsKeptFromTheItems()
    {
        Basic b;
        b.open();
        QSignalSpy menu(b.mode(), &EditorModeFrame::contextMenuRequested);
        GraphicsView *view = b.area()->graphicsView();
        const QPointF scenePos = view->mapToScene(QPoint(120, 90));
        // The more menu of the bottom bar opens; close it.
        bool moreMenu = false;
        whenPopup([&moreMenu](QMenu *) { moreMenu = true; });
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
            event.setButton(button);
            event.setScenePos(scenePos);
            // Events start out accepted, so the flag is cleared first; otherwise the check below
            // could not tell whether the mode took the press.
            event.setAccepted(false);
            b.mode()->sceneMouseEvent(&event);
            QCOMPARE(event.isAccepted(), button == Qt::RightButton);
        }
        // Two presses gave one request, so the left one asked for no menu.
        QCOMPARE(menu.count(), 1);
        QVERIFY(moreMenu);
        QCOMPARE(menu.first().first().toPoint(), view->mapToGlobal(view->mapFromScene(scenePos)));
    }
};

LV_TEST_CLASS(TstBasicMode)
#include "tst_basicmode.moc"

// The base of the editor's modes: the enter and leave protocol, the position
// read-out, the object layer switch and the geometry of tool panels.
#include "EditorTabDoubles.h"

#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>

using namespace EditorTest;

namespace {
// Runs the behaviour that modes inherit from EditorModeFrame through a TestMode in slot 0 of a
// Window built anew for the case. Pointer events go straight into the mode through moveTo, and
// what it reports by infoUpdated is gathered in a Readout. The other cases compare the view, the
// object layer, the panel geometry, the waiting overlay and the history entry before and after a
// call on the mode. ModeSlots, and Layers where a case needs it, are declared ahead of the Window
// that uses them and so outlive it.
struct Readout
{
    QString type;
    // Invalid when the mode reports that there is no position to show.
    QVariant value;
    // The lambdas replace the whole struct for each signal, so they carry the former count over
    // plus one; a test can then tell one signal from two.
    int count = 0;
};

// Calls the handler directly, without scene or view, so only the type and the scene position are
// set. The signal has arrived by the time this returns, and no test has to wait for it.
void moveTo(EditorModeFrame *mode, const QPointF &scenePos, QEvent::Type type = QEvent::GraphicsSceneMouseMove)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    mode->sceneMouseEvent(&event);
}

class TstModeFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void positionReadOut_data()
    {
        QTest::addColumn<QPointF>("scenePos");
        // A QVariant rather than a QPoint, so that an invalid one can stand for no position at
        // all.
        QTest::addColumn<QVariant>("expected");
        // A 400 x 300 picture spans (-200, -150) to (200, 150); a 10 px margin surrounds it.
        QTest::newRow("top-left pixel") << QPointF(-200, -150) << QVariant(QPoint(0, 0));
        // -99.6 rounds to -100 and 0.4 to 0; adding half the size gives 100 and 150.
        QTest::newRow("inside, rounded") << QPointF(-99.6, 0.4) << QVariant(QPoint(100, 150));
        // -0.5 becomes -1 and 0.5 becomes 1, hence 199 and 151. Rounding after the shift would
        // turn 199.5 into 200, so this row fixes the order of the two steps.
        QTest::newRow("half away from zero") << QPointF(-0.5, 0.5) << QVariant(QPoint(199, 151));
        // Positions in the margin are counted on from the picture's corner, not clamped: -205 +
        // 200 is -5.
        QTest::newRow("left margin") << QPointF(-205, 0) << QVariant(QPoint(-5, 150));
        QTest::newRow("bottom-right margin") << QPointF(208, 157) << QVariant(QPoint(408, 307));
        // The margin ends at 210, so 215 still sends a signal, but with an invalid value.
        QTest::newRow("outside") << QPointF(215, 0) << QVariant();
    }
    void positionReadOut()
    {
        QFETCH(QPointF, scenePos);
        QFETCH(QVariant, expected);
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        EditorImageItem *item = w.area()->imageItem();
        item->setDecorationMode(1);
        item->setMargins(QMargins(10, 10, 10, 10), QStringLiteral("px"));
        Readout readout;
        TestMode *mode = w.mode(0);
        connect(mode, &EditorModeFrame::infoUpdated, this, [&](const QString &type, const QVariant &value) {
            readout = {type, value, readout.count + 1};
        });
        moveTo(mode, scenePos);
        QCOMPARE(readout.count, 1);
        QCOMPARE(readout.type, QStringLiteral("pos"));
        QCOMPARE(readout.value, expected);
        // Presses and releases are not read out.
        moveTo(mode, scenePos, QEvent::GraphicsSceneMousePress);
        moveTo(mode, scenePos, QEvent::GraphicsSceneMouseRelease);
        QCOMPARE(readout.count, 1);
    }

    void enterTakesTheViewAndLeaveGivesItBack()
    {
        ModeSlots modes;
        Window w;
        TestMode *mode = w.mode(0);
        GraphicsView *view = w.area()->graphicsView();
        QVERIFY(mode->isActiveMode());
        QCOMPARE(view->eventListener(), static_cast<GraphicsEvent *>(mode));
        // The window starts with this mode entered. Leaving it first allows the view to be given
        // settings of its own, which the next enter has to remember.
        mode->leave();
        view->setDragScrollingEnabled(false);
        view->setCursor(Qt::CrossCursor);
        mode->enter();
        // Both settings now differ from those made before enter, so a leave that restored nothing
        // would show below.
        mode->setDragScrollingEnabled(true);
        mode->setGraphicsViewCursor(Qt::PointingHandCursor);
        Readout readout;
        // Connected only after enter, so that the count covers leave alone.
        connect(mode, &EditorModeFrame::infoUpdated, this,
                [&](const QString &type, const QVariant &value) { readout = {type, value, readout.count + 1}; });
        mode->leave();
        QVERIFY(!mode->isActiveMode());
        QVERIFY(!view->dragScrollingEnabled());
        QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
        // The read-out is cleared even when the pointer never moved.
        QCOMPARE(readout.count, 1);
        QVERIFY(!readout.value.isValid());
    }

    void objectLayerSwitchAnswersItsFormerState()
    {
        ModeSlots modes;
        {
            // Without an object layer there is nothing to switch.
            const EditorLayerRegistry::ObjectLayerFactory objectsArea
                = EditorLayerRegistry::setObjectLayerFactory(nullptr);
            // Built while no factory is registered, so this window's modes find no object layer.
            Window w;
            QVERIFY(!w.mode(0)->objectEnabled());
            QVERIFY(!w.mode(0)->setObjectEnabled(true));
            // Put back before the second half, which needs a window with an object layer.
            EditorLayerRegistry::setObjectLayerFactory(objectsArea);
        }
        Layers layers;
        Window w;
        TestMode *mode = w.mode(0);
        QVERIFY(mode->objectEnabled());
        // The answer is the state before the call: true the first time, false when repeated, and
        // false again when switching back on.
        QVERIFY(mode->setObjectEnabled(false));
        QVERIFY(!mode->setObjectEnabled(false));
        QVERIFY(!layers.objects->isVisible());
        QVERIFY(!mode->setObjectEnabled(true));
        QVERIFY(mode->objectEnabled());
    }

    void panelsStartBelowTheModeRowOrCoverTheTab()
    {
        ModeSlots modes;
        Window w;
        // Declared after the window and so destroyed before it; a parent that had taken it as a
        // child never gets to delete a stack object.
        QWidget content;
        w.tab->setMainContentWidget(&content);
        TestMode *mode = w.mode(0);
        QCOMPARE(mode->panelParentWidget(true), &content);
        QCOMPARE(mode->panelParentWidget(false), static_cast<QWidget *>(w.area()));
        QCOMPARE(mode->panelMargins(true), QMargins());
        const int height = w.area()->topFrame()->topFrameHeight();
        // With a row of no height the margins below would equal the empty ones, and the comparison
        // would prove nothing.
        QVERIFY(height > 0);
        QCOMPARE(mode->panelMargins(false), QMargins(0, height, 0, 0));
        // The margin follows the row as it is now.
        mode->setFixedHeight(height + 17);
        QVERIFY(LvTest::waitFor([&] { return w.area()->topFrame()->topFrameHeight() == height + 17; }));
        QCOMPARE(mode->panelMargins(false), QMargins(0, height + 17, 0, 0));
    }

    void defaultsOfTheBase()
    {
        ModeSlots modes;
        Window w;
        TestMode *mode = w.mode(0);
        // A mode that does not compare says so, so that the key goes elsewhere.
        QVERIFY(!mode->EditorModeFrame::compareImage(true, false));
        // The qualified name bypasses any override in TestMode, so it is the base's own answer
        // that is checked.
        QVERIFY(!mode->EditorModeFrame::processShortcut(QKeySequence(Qt::Key_M)));
        // Without arguments the overlay comes in its progress form after 500 ms.
        mode->showWaiting();
        QVERIFY(w.waiting->isActive());
        w.area()->setWaitingProgress(40);
        // The overlay is active at once, but a value sent before the delay has passed must not
        // bring up the progress form.
        QVERIFY(!w.waiting->isProgressVisible());
        // Leaves 150 ms beyond the delay for a slow timer.
        QTest::qWait(650);
        w.area()->setWaitingProgress(41);
        QVERIFY(w.waiting->isProgressVisible());
        mode->hideWaiting();
        QVERIFY(!w.waiting->isActive());
    }

    void historyClientShowsAndRecordsThroughTheContext()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        TestMode *mode = w.mode(0);
        // Equal addresses, not just equal pixels: the mode hands out the image the area holds,
        // without a deep copy.
        QCOMPARE(mode->historyCurrentImage().constBits(), w.area()->qImage().constBits());
        // A value the test can recognise in the entry that run records.
        layers.objects->state = 4;
        mode->run(2, 0);
        const HistoryManager::HistoryEntry &entry = w.area()->historyManager()->entry(1);
        QCOMPARE(entry.action, static_cast<HistoryAction *>(mode));
        QCOMPARE(entry.properties.value("objectStateIndex").toInt(), 4);
        QVERIFY(entry.properties.contains("imageItemState"));
        QCOMPARE(entry.keepImage, 0);
        // Run left a red of 1 + 2 = 3, so 70 can only come from this call.
        mode->historyImageChanged(picture(70), ActionProperty(), QVariantMap(), 0);
        QCOMPARE(red(w.area()->qImage()), 70);
    }
};

} // namespace

LV_TEST_CLASS(TstModeFrame)
#include "tst_modeframe.moc"

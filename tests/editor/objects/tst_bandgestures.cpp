// The selection frame driven as the canvas drives it, by scene mouse and key events
// through the layer: clicks, click-through, dragging, resizing through zero,
// turning one object or several, Shift and Control, the marquee, the delete grip,
// right clicks, nudges and when they become a state, the event handler, and the
// guides a drag consults. The picture is (0, 0, 400, 300) at zoom 1.
#include "LvTest.h"

#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectEventHandler.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectRubberBandItems.h"
#include "EditorObjectSizeGuideItem.h"
#include "EditorObjectTextItem.h"
#include "ObjectLayerFixture.h"

#include <QKeyEvent>

#include <cmath>

using namespace ObjectLayerTest;

namespace
{

using GestureBand = EditorObjectRubberBand;

// One scene mouse event through the layer; moves carry the button while dragging.
bool gesture(EditorObjectControlItem *layer, QEvent::Type type, const QPointF &p, bool held = true,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(p);
    // In Qt, button() names the button that caused an event, so a move carries none here; a button
    // held during the drag shows up in buttons() instead.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    // The held argument counts for moves alone: a press reports its button as down whatever was
    // passed, and a release reports none.
    const bool down = type == QEvent::GraphicsSceneMousePress || (type == QEvent::GraphicsSceneMouseMove && held);
    event.setButtons(down ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton));
    event.setModifiers(modifiers);
    return layer->mouseEvent(&event);
}

// Press at from, drag through the midpoint to to, release there.
void dragFromTo(EditorObjectControlItem *layer, const QPointF &from, const QPointF &to,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    gesture(layer, QEvent::GraphicsSceneMousePress, from, true, modifiers);
    // The stop halfway makes the drag two moves, so the layer also passes through a state between
    // start and end. When from equals to, both moves repeat the press point and the call amounts
    // to a click.
    gesture(layer, QEvent::GraphicsSceneMouseMove, (from + to) / 2, true, modifiers);
    gesture(layer, QEvent::GraphicsSceneMouseMove, to, true, modifiers);
    gesture(layer, QEvent::GraphicsSceneMouseRelease, to, false, modifiers);
}

bool sendKey(EditorObjectControlItem *layer, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {})
{
    // The result is the layer's own answer to the key, which the tests read as whether the key was
    // used.
    QKeyEvent event(type, key, modifiers);
    return layer->keyEvent(&event);
}

// Records what the band tells it and what it hands on.
class GestureHandlerLog : public EditorObjectEventHandler
{
public:
    bool keyEvent(QKeyEvent *event, bool consumed) override
    {
        // The flag is stored as the layer passed it. Since this method returns false, a key the
        // layer reports as used was not claimed here.
        keys.append({ event->key(), consumed });
        return false;
    }
    bool mouseEvent(QGraphicsSceneMouseEvent *event, bool consumed) override
    {
        mice.append({ int(event->type()), consumed });
        // The answer is switchable so that a test can let the handler claim a gesture the band has
        // no use for.
        return takeMouse;
    }
    // Each entry pairs the key, or below it the event type, with the consumed flag, in the order
    // of arrival, so one comparison checks both what came and who used it.
    QList<QPair<int, bool>> keys;
    QList<QPair<int, bool>> mice;
    bool takeMouse = false;
};

QPointF gesturePointAt(const QPointF &centre, double degrees, double distance)
{
    // Degrees count clockwise from straight up, as an object's rotation does, while cos and sin
    // start at the right; hence the 90 taken off. Scene y grows downward, so 90 gives a = 0 and a
    // point to the right, and 180 gives (0, distance), a point below.
    const double a = (degrees - 90) * M_PI / 180;
    return centre + QPointF(std::cos(a), std::sin(a)) * distance;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row with a fresh Layer. As the class has Q_OBJECT inside
// a .cpp file, the moc include at the end is needed for it to link.
class TstBandGestures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the others, and if it fails none of the tests in the class
    // run.
    void initTestCase() { QVERIFY(loadBundle()); }

    void clickOnTheSelectedBodyMovesNothing()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        // The spy is made after addItem, so a state announced by the adding itself would not be
        // counted; the expected 0 is about the click alone.
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(210, 155)));
        // A move that stays on the press point is still taken while the body is held, unlike the
        // repeated marquee move further down, which returns false.
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(210, 155)));
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(210, 155), false));
        QCOMPARE(item->pos(), QPointF(200, 150));
        QCOMPARE(states.count(), 0);
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ item }));
    }

    // The point (210, 155) lies in lower (150 to 250 by 125 to 175) and in upper (170 to 270 by
    // 135 to 185), but not in aside.
    void clicksStepThroughStackedObjects()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *lower = object(QPointF(200, 150));
        RectObjectItem *upper = object(QPointF(220, 160));
        RectObjectItem *aside = object(QPointF(100, 60), QRectF(-10, -10, 20, 20));
        layer->addItem(lower);
        // Added between the two others, aside sits between them in the stacking order, so the
        // clicks must step over an object that is not under the pointer.
        layer->addItem(aside);
        layer->addItem(upper);
        const QPointF both(210, 155);
        // Upper was added last and starts out selected, which is why the first click goes to
        // lower. The third click shows the steps wrapping round.
        const QList<EditorObjectItem *> expected { lower, upper, lower };
        for (EditorObjectItem *next : expected) {
            gesture(layer, QEvent::GraphicsSceneMousePress, both);
            gesture(layer, QEvent::GraphicsSceneMouseRelease, both, false);
            QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ next }));
        }
    }

    void pressOnAnUnselectedObjectDragsIt()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        // Adding leaves an object selected, so the selection has to be emptied for the press to
        // meet an unselected one.
        layer->clearSelection();
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);
        dragFromTo(layer, QPointF(210, 160), QPointF(240, 180));
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ item }));
        // The pointer travels (30, 20), and so does the object. The nearest guide at the end is
        // the centre line y = 150, 5 units from the top edge at 145, which is beyond the snapping
        // reach of 3 view pixels.
        QCOMPARE(item->pos(), QPointF(230, 170));
        // Selecting by the press and moving by the drag end up as a single state.
        QCOMPARE(states.count(), 1);
    }

    void cornerDraggedThroughTheOppositeOneFlips()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        // Bottom-right corner (250, 175) past the top-left (150, 125).
        dragFromTo(layer, QPointF(250, 175), QPointF(120, 100));
        // A flip is kept as a negative size: the stored top-left stays at (150, 125) and the
        // stored bottom-right follows the pointer to (120, 100), giving -30 by -25.
        QVERIFY(item->rect().width() < 0);
        QVERIFY(item->rect().height() < 0);
        // The box has to be normalized before the comparison, because the stored width and height
        // are negative.
        QCOMPARE(item->mapRectToScene(item->rect()).normalized(), QRectF(120, 100, 30, 25));
        // The corner now at the visual bottom-right is the stored top-left.
        gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(150, 125));
        // Handles are named after the stored corners, not after where they appear, so a flipped
        // object answers with the opposite name.
        QCOMPARE(layer->rubberBand()->activeHandle(), int(GestureBand::TopLeftHandle));
        gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(150, 125), false);
    }

    void turningFollowsThePointer_data()
    {
        QTest::addColumn<double>("direction");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("label");
        QTest::newRow("right") << 90.0 << 90 << QStringLiteral("90\u00B0");
        QTest::newRow("below") << 180.0 << 180 << QStringLiteral("180\u00B0");
        // The label runs to the left as negative degrees while the rotation itself stays at 270,
        // so the two must be checked separately.
        QTest::newRow("left") << 270.0 << 270 << QStringLiteral("-90\u00B0");
        // The odd fraction shows that the angle is rounded to whole degrees, here 30.4 to 30.
        QTest::newRow("up and right") << 30.4 << 30 << QStringLiteral("30\u00B0");
    }
    void turningFollowsThePointer()
    {
        QFETCH(double, direction);
        QFETCH(int, angle);
        QFETCH(QString, label);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        GestureBand *band = layer->rubberBand();
        // Both spies are made after addItem, so they record the turn and not the set-up.
        QSignalSpy angles(layer, &EditorObjectControlItem::angleChanged);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);
        const QPointF grip = band->rotateHandleItem()->scenePos();
        gesture(layer, QEvent::GraphicsSceneMousePress, grip);
        QCOMPARE(band->activeHandle(), int(GestureBand::RotateHandle));
        QVERIFY(band->angleItem()->isVisible());
        // The direction from the centre decides the angle. The 80 units merely keep the pointer
        // well away from the centre.
        gesture(layer, QEvent::GraphicsSceneMouseMove, gesturePointAt(QPointF(200, 150), direction, 80));
        QCOMPARE(item->rotation(), double(angle));
        // The last signal is read because the number of announcements during a turn is not fixed
        // by this test.
        QCOMPARE(angles.last().first().toDouble(), double(angle));
        QCOMPARE(band->angleItem()->text(), label);
        gesture(layer, QEvent::GraphicsSceneMouseRelease, gesturePointAt(QPointF(200, 150), direction, 80), false);
        QVERIFY(!band->angleItem()->isVisible());
        // The count is taken after the release: the whole turn is one state.
        QCOMPARE(states.count(), 1);
    }

    // A text object turned by a small drag of its grip: the angle is the pointer's
    // around the object's centre, whatever the zoom.
    void textTurnsByThePointersAngle_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 0.25") << 0.25;
        QTest::newRow("zoom 3") << 3.0;
    }
    void textTurnsByThePointersAngle()
    {
        QFETCH(double, zoom);
        Layer fixture;
        fixture.view.setZoom(zoom);
        // The view and the layer each hold a zoom and both are set here, so that the grip on
        // screen and the frame in the layer agree.
        fixture.layer->setZoom(zoom);
        EditorObjectControlItem *layer = fixture.layer;
        auto *text = new EditorObjectTextItem(nullptr);
        text->setText(QStringLiteral("Summer"));
        text->setTextHeight(30);
        text->setPos(200, 150);
        layer->addItem(text);
        layer->rubberBand()->selectItems({ text });
        GestureBand *band = layer->rubberBand();
        const QPointF centre = text->pos();
        // The press goes to the middle of the grip's own shape, mapped to the scene, so it does
        // not depend on where the grip's origin lies.
        const QPointF grip = band->rotateHandleItem()->mapToScene(band->rotateHandleItem()->boundingRect().center());
        gesture(layer, QEvent::GraphicsSceneMousePress, grip);
        QCOMPARE(band->activeHandle(), int(GestureBand::RotateHandle));
        // Dividing by the zoom keeps the drag at 12 view pixels: 12 scene units at zoom 1, 48 at
        // 0.25 and 4 at 3.
        const QPointF to = grip + QPointF(12 / zoom, 0);
        gesture(layer, QEvent::GraphicsSceneMouseMove, to);
        const QLineF arm(centre, to);
        // QLineF measures counterclockwise from the right, the rotation clockwise from straight
        // up. An arm pointing right has angle 0 and gives 90; one pointing up has 90 and gives 0.
        const double expected = std::round(90.0 - arm.angle());
        // One degree of tolerance leaves room for rounding to whole degrees on either side.
        QVERIFY2(std::abs(text->rotation() - expected) <= 1.0,
            qPrintable(QStringLiteral("%1 against %2").arg(text->rotation()).arg(expected)));
        gesture(layer, QEvent::GraphicsSceneMouseRelease, to, false);
    }

    void severalTurnTogetherAndLinesKeepTheirTurnInTheirEnds()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *box = object(QPointF(150, 150), QRectF(-30, -20, 60, 40));
        // The starting angle shows that a common turn is added to an object's own: 10 and 45 make
        // the 55 expected below.
        box->setAngle(10);
        RectObjectItem *line = object(QPointF(250, 150), QRectF(-30, -20, 60, 40), Qt::black, true);
        layer->addItem(box);
        layer->addItem(line);
        GestureBand *band = layer->rubberBand();
        band->selectItems({ box, line });
        // The centre and the expected places are worked out before the gesture, since the turn
        // changes the objects they are read from.
        const QPointF centre = band->pos();
        QTransform turn;
        // QTransform applies the latest call first: a point is moved so that the centre is at the
        // origin, turned by 45 degrees and moved back.
        turn.translate(centre.x(), centre.y());
        turn.rotate(45);
        turn.translate(-centre.x(), -centre.y());
        const QPointF boxCentre = turn.map(box->pos());
        // A line-like object runs from its rectangle's top-left to its bottom-right, so these two
        // points describe it completely.
        const QPointF lineStart = turn.map(line->mapToScene(line->rect().topLeft()));
        const QPointF lineEnd = turn.map(line->mapToScene(line->rect().bottomRight()));

        QSignalSpy angles(layer, &EditorObjectControlItem::angleChanged);
        const QPointF grip = band->rotateHandleItem()->scenePos();
        gesture(layer, QEvent::GraphicsSceneMousePress, grip);
        gesture(layer, QEvent::GraphicsSceneMouseMove, gesturePointAt(centre, 45, 100));
        gesture(layer, QEvent::GraphicsSceneMouseRelease, gesturePointAt(centre, 45, 100), false);

        QCOMPARE(box->rotation(), 55.0);
        QVERIFY(QLineF(box->pos(), boxCentre).length() < 1e-6);
        // The line keeps rotation 0, as its turn is written into its end points. Start and end are
        // compared separately, which would also catch swapped ends.
        QCOMPARE(line->rotation(), 0.0);
        QVERIFY(QLineF(line->mapToScene(line->rect().topLeft()), lineStart).length() < 1e-6);
        QVERIFY(QLineF(line->mapToScene(line->rect().bottomRight()), lineEnd).length() < 1e-6);
        // With several objects there is no single angle to report, so the signal stays silent even
        // though the box did turn.
        QCOMPARE(angles.count(), 0);
        QCOMPARE(layer->selectedItemList().size(), 2);
    }

    void severalMoveTogetherAndAreNeverResized()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(120, 100), QRectF(-20, -20, 40, 40));
        RectObjectItem *b = object(QPointF(260, 200), QRectF(-20, -20, 40, 40));
        layer->addItem(a);
        layer->addItem(b);
        GestureBand *band = layer->rubberBand();
        band->selectItems({ a, b });
        // The frame's bottom-right corner resizes nothing.
        const QPointF corner = band->mapToScene(band->bandRect().bottomRight());
        // The outward pull of 40 units would enlarge the objects if the corner acted as a grip, as
        // it does for a single object. What this drag does to the selection is left open, which is
        // why both are selected again before the next one.
        dragFromTo(layer, corner, corner + QPointF(40, 40));
        QCOMPARE(a->rect(), QRectF(-20, -20, 40, 40));
        QCOMPARE(b->rect(), QRectF(-20, -20, 40, 40));
        QCOMPARE(b->pos(), QPointF(260, 200));
        // Inside either moves both, with no guide consulted.
        band->selectItems({ a, b });
        // The step is (13, -9) for both: a goes from (120, 100) to (133, 91) and b from (260, 200)
        // to (273, 191), keeping their distance.
        dragFromTo(layer, QPointF(120, 100), QPointF(133, 91));
        QCOMPARE(a->pos(), QPointF(133, 91));
        QCOMPARE(b->pos(), QPointF(273, 191));
        QVERIFY(!band->alignGuide()->isVisible());
    }

    void modifiersAddAndRemoveWithoutMarquee_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onObject");
        QTest::addColumn<int>("selected");
        QTest::newRow("Shift on a selected object") << int(Qt::ShiftModifier) << true << 2;
        // Control takes the pressed object out of the selection, leaving b. Shift does not toggle,
        // so the row above keeps both.
        QTest::newRow("Control on a selected object") << int(Qt::ControlModifier) << true << 1;
        QTest::newRow("Shift on empty space") << int(Qt::ShiftModifier) << false << 2;
        // With a modifier, a press on empty space leaves the selection as it is instead of
        // clearing it.
        QTest::newRow("Control on empty space") << int(Qt::ControlModifier) << false << 2;
    }
    void modifiersAddAndRemoveWithoutMarquee()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, onObject);
        QFETCH(int, selected);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(120, 100), QRectF(-20, -20, 40, 40));
        RectObjectItem *b = object(QPointF(260, 200), QRectF(-20, -20, 40, 40));
        layer->addItem(a);
        layer->addItem(b);
        GestureBand *band = layer->rubberBand();
        band->selectItems({ a, b });
        const auto held = Qt::KeyboardModifiers(modifiers);
        // The point (20, 250) is outside both objects: a covers 100 to 140 by 80 to 120 and b
        // covers 240 to 280 by 180 to 220.
        const QPointF from = onObject ? QPointF(120, 100) : QPointF(20, 250);
        gesture(layer, QEvent::GraphicsSceneMousePress, from, true, held);
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(300, 280), true, held);
        // This must be checked during the drag, because the release hides the marquee in any case.
        QVERIFY(!band->marqueeItem()->isVisible());
        gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(300, 280), false, held);
        QCOMPARE(layer->selectedItemList().size(), selected);
        QVERIFY(layer->selectedItemList().contains(b));
        // The long move with the modifier held drags nothing, although in two rows it started on a
        // selected object.
        QCOMPARE(a->pos(), QPointF(120, 100));
        QCOMPARE(b->pos(), QPointF(260, 200));
    }

    void shiftAddsAnUnselectedObject()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(120, 100), QRectF(-20, -20, 40, 40));
        RectObjectItem *b = object(QPointF(260, 200), QRectF(-20, -20, 40, 40));
        layer->addItem(a);
        layer->addItem(b);
        layer->rubberBand()->selectItems({ b });
        // Start and end are the same, so this is a plain click with Shift.
        dragFromTo(layer, QPointF(120, 100), QPointF(120, 100), Qt::ShiftModifier);
        // The list follows the stacking order and not the order of selection: a comes first
        // although b was selected before it.
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ a, b }));
    }

    void marqueeSelectsTheSameEitherWay_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("down and right") << QPointF(60, 40) << QPointF(330, 245);
        QTest::newRow("up and left") << QPointF(330, 245) << QPointF(60, 40);
        QTest::newRow("down and left") << QPointF(330, 40) << QPointF(60, 245);
    }
    void marqueeSelectsTheSameEitherWay()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(100, 80), QRectF(-20, -20, 40, 40));
        RectObjectItem *b = object(QPointF(280, 200), QRectF(-30, -30, 60, 60));
        RectObjectItem *outside = object(QPointF(360, 270), QRectF(-10, -10, 20, 20));
        layer->addItem(a);
        // Placed between a and b in the stacking order, outside must be left out from the middle
        // of the list. It spans 350 to 370 by 260 to 280, clear of the marquee, which ends at
        // (330, 245).
        layer->addItem(outside);
        layer->addItem(b);
        // The object added last would otherwise start out selected, with its frame in the way of a
        // press meant for empty space.
        layer->clearSelection();
        GestureBand *band = layer->rubberBand();
        gesture(layer, QEvent::GraphicsSceneMousePress, from);
        // The marquee appears with the press, before the first move.
        QVERIFY(band->marqueeItem()->isVisible());
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMouseMove, to));
        // The pointer did not move: nothing to do.
        QVERIFY(!gesture(layer, QEvent::GraphicsSceneMouseMove, to));
        gesture(layer, QEvent::GraphicsSceneMouseRelease, to, false);
        QVERIFY(!band->marqueeItem()->isVisible());
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ a, b }));
    }

    void pressOnTheDeleteGripDeletesWhereverReleased()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        const QPointF grip = layer->rubberBand()->deleteHandleItem()->scenePos();
        // The drag goes on for two moves and a release after the press on the grip, so the layer
        // has to cope with the rest of a gesture whose object is being deleted.
        dragFromTo(layer, grip, QPointF(20, 280));
        // From here the test asks the layer alone and no longer touches the object's pointer.
        QVERIFY(!layer->hasItem());
        QVERIFY(layer->selectedItemList().isEmpty());
    }

    void rightClickAsksForTheMenu_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("objectMenu");
        // A right click on empty space clears the selection, since the object added last was
        // selected before it, and asks for the layer's menu instead of the object's.
        QTest::newRow("empty space") << QPointF(20, 280) << 0 << false;
        QTest::newRow("the selected object") << QPointF(200, 150) << 1 << true;
        QTest::newRow("another object") << QPointF(330, 60) << 1 << true;
    }
    void rightClickAsksForTheMenu()
    {
        QFETCH(QPointF, at);
        QFETCH(int, selected);
        QFETCH(bool, objectMenu);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *other = object(QPointF(330, 60), QRectF(-20, -20, 40, 40));
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(other);
        layer->addItem(item);
        QSignalSpy menu(layer, &EditorObjectLayer::contextMenuRequested);
        QSignalSpy objectMenus(layer, &EditorObjectControlItem::objectContextMenuRequested);
        // The press is not claimed and, as checked below, leaves the band unpressed, so no drag
        // can start from it.
        QVERIFY(!gesture(layer, QEvent::GraphicsSceneMousePress, at, true, Qt::NoModifier, Qt::RightButton));
        QCOMPARE(layer->selectedItemList().size(), selected);
        QCOMPARE(menu.count(), objectMenu ? 0 : 1);
        QCOMPARE(objectMenus.count(), objectMenu ? 1 : 0);
        QVERIFY(!layer->rubberBand()->isPressed());
        // The position tells which object is selected, as both object rows click exactly on a
        // centre. The guard is needed because first() must not be called on an empty list.
        if (selected)
            QCOMPARE(layer->selectedItemList().first()->pos(), at);
    }

    void arrowKeysNudgeByOneViewPixel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("left") << int(Qt::Key_Left) << QPointF(-2, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << QPointF(2, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << QPointF(0, -2);
        QTest::newRow("down") << int(Qt::Key_Down) << QPointF(0, 2);
    }
    void arrowKeysNudgeByOneViewPixel()
    {
        QFETCH(int, key);
        QFETCH(QPointF, moved);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // One view pixel is 1 / 0.5 = 2 scene units, hence the 2 in the table. Setting the view's
        // zoom is enough; the layer's setZoom is not called here.
        fixture.view.setZoom(0.5);
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        // No modifier changes the step.
        QVERIFY(sendKey(layer, QEvent::KeyPress, key, Qt::ShiftModifier));
        QCOMPARE(item->pos(), QPointF(200, 150) + moved);
        // The frame has to move along with the object, or its grips would stay behind.
        QCOMPARE(layer->rubberBand()->pos(), item->pos());
    }

    void nudgesBecomeOneState_data()
    {
        QTest::addColumn<bool>("pressAfter");
        QTest::newRow("after a pause") << false;
        QTest::newRow("at the next press") << true;
    }
    void nudgesBecomeOneState()
    {
        QFETCH(bool, pressAfter);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);
        for (int i = 0; i < 10; ++i)
            QVERIFY(sendKey(layer, QEvent::KeyPress, Qt::Key_Right));
        QCOMPARE(item->pos(), QPointF(210, 150));
        // Ten nudges have moved the object 10 units but are still pending, so undo would not gain
        // ten steps.
        QCOMPARE(states.count(), 0);
        if (pressAfter) {
            // A press closes the pending nudges at once, so that they do not run together with the
            // gesture it begins. The release then adds nothing, as the object was not moved.
            gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(210, 150));
            QCOMPARE(states.count(), 1);
            gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(210, 150), false);
        } else {
            // qWait keeps the event loop running, so timers can fire. Together with the wait below
            // it brackets the delay: no state 4 seconds after the last nudge, but one within the 3
            // seconds that follow.
            QTest::qWait(4000);
            QCOMPARE(states.count(), 0);
            QVERIFY(states.wait(3000));
        }
        QCOMPARE(states.count(), 1);
    }

    void escapeAndDeleteKeys()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        GestureHandlerLog handler;
        layer->setEventHandler(&handler);
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        // A key the band does not use goes to the handler.
        QVERIFY(!sendKey(layer, QEvent::KeyPress, Qt::Key_A));
        QVERIFY(sendKey(layer, QEvent::KeyPress, Qt::Key_Escape));
        QVERIFY(layer->selectedItemList().isEmpty());
        // The handler hears of used keys as well; the flag tells it that Escape was already taken
        // by the band.
        QCOMPARE(handler.keys, (QList<QPair<int, bool>>({ { Qt::Key_A, false }, { Qt::Key_Escape, true } })));
        // With nothing selected the keys are the handler's.
        QVERIFY(!sendKey(layer, QEvent::KeyPress, Qt::Key_Delete));
        // Without a selection Delete removes nothing, although the object is still there.
        QVERIFY(layer->hasItem());
        // Escape has emptied the selection, so the object must be selected again before Backspace
        // can act on it.
        layer->selectItem(item, true);
        QVERIFY(sendKey(layer, QEvent::KeyPress, Qt::Key_Backspace));
        QVERIFY(!layer->hasItem());
        // The handler is declared after the fixture and therefore destroyed before it. Taking it
        // out first keeps the layer from holding a pointer to a destroyed object.
        layer->setEventHandler(nullptr);
    }

    void pressOnEmptySpaceGoesToTheHandler()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        GestureHandlerLog handler;
        // With this set the handler claims the press, and the moves and the release follow it
        // there; otherwise the band would answer with its marquee.
        handler.takeMouse = true;
        layer->setEventHandler(&handler);
        QSignalSpy fast(layer->rubberBand(), &GestureBand::requestEnterFastMode);
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(50, 50)));
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(80, 90)));
        QVERIFY(gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(80, 90), false));
        // The whole gesture was handed on, none of it consumed by the band.
        QCOMPARE(handler.mice.size(), 3);
        for (const auto &call : handler.mice)
            QVERIFY(!call.second);
        QVERIFY(!layer->rubberBand()->marqueeItem()->isVisible());
        // A gesture owned by the handler does not make the band ask for fast mode either.
        QCOMPARE(fast.count(), 0);
        layer->setEventHandler(nullptr);
    }

    void edgeSnapsToThePictureUnlessAltIsDown_data()
    {
        QTest::addColumn<bool>("alt");
        QTest::addColumn<double>("right");
        QTest::newRow("snapping") << false << 400.0;
        QTest::newRow("Alt pressed during the drag") << true << 398.5;
    }
    void edgeSnapsToThePictureUnlessAltIsDown()
    {
        QFETCH(bool, alt);
        QFETCH(double, right);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150));
        layer->addItem(item);
        EditorObjectAlignGuideItem *guide = layer->rubberBand()->alignGuide();
        // The right-middle grip, 1.5 units short of the picture's right edge.
        gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(250, 150));
        QCOMPARE(layer->rubberBand()->activeHandle(), int(GestureBand::RightHandle));
        // The first move ends far from the picture's edge, so in the Alt row the key goes down in
        // a drag already under way.
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(320, 150));
        if (alt) {
            sendKey(layer, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            QVERIFY(!layer->rubberBand()->sizeGuide()->isGuideEnabled());
        }
        // The modifier is set on the move too, as it would be with the key really held; the guides
        // thus see the same state from both events.
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(398.5, 150), true, alt ? Qt::AltModifier : Qt::NoModifier);
        // The pointer stops at 398.5, within the reach of 3 view pixels, so the edge goes to 400;
        // with Alt it stays under the pointer.
        QCOMPARE(item->mapToScene(item->rect().bottomRight()).x(), right);
        QCOMPARE(guide->isVisible(), !alt);
        if (!alt)
            QVERIFY(guide->lineList().contains(EditorObjectAlignGuideItem::Line(QPoint(400, 0), QPoint(400, 300))));
        if (alt) {
            // Alt comes up before the mouse button. The guide is on again, yet the release at the
            // same point must not snap the edge after all, which the last comparison checks with
            // 398.5.
            sendKey(layer, QEvent::KeyRelease, Qt::Key_Alt);
            QVERIFY(layer->rubberBand()->sizeGuide()->isGuideEnabled());
        }
        gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(398.5, 150), false);
        QVERIFY(!guide->isVisible());
        QCOMPARE(item->mapRectToScene(item->rect()).right(), right);
    }

    void cornerNearSquareBecomesSquare()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(200, 150), QRectF(-40, -40, 80, 80));
        layer->addItem(item);
        // The bottom-right corner from (240, 190) to 100 x 102.
        gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(240, 190));
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(250, 200));
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(260, 212));
        QVERIFY(layer->rubberBand()->sizeGuide()->isVisible());
        gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(260, 212), false);
        // The top-left corner stays at (160, 110) and both sides take the mean of the dragged
        // size, (100 + 102) / 2 = 101.
        QCOMPARE(item->mapRectToScene(item->rect()), QRectF(160, 110, 101, 101));
    }

    void severalSelectedShowNoGuide()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(120, 100), QRectF(-20, -20, 40, 40));
        RectObjectItem *b = object(QPointF(260, 200), QRectF(-20, -20, 40, 40));
        layer->addItem(a);
        layer->addItem(b);
        layer->rubberBand()->selectItems({ a, b });
        // a's left edge 1 unit from the picture's.
        gesture(layer, QEvent::GraphicsSceneMousePress, QPointF(120, 100));
        gesture(layer, QEvent::GraphicsSceneMouseMove, QPointF(21, 100));
        // The check comes before the release, while a guide for a single object would still be
        // showing.
        QVERIFY(!layer->rubberBand()->alignGuide()->isVisible());
        gesture(layer, QEvent::GraphicsSceneMouseRelease, QPointF(21, 100), false);
        // A single object would have been pulled to x = 20, its left edge on the picture's;
        // staying at 21 shows that the guide did not act.
        QCOMPARE(a->pos(), QPointF(21, 100));
    }
};

LV_TEST_CLASS(TstBandGestures)
#include "tst_bandgestures.moc"

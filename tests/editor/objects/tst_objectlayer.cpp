// The object layer as the editor's modes drive it: adding (signal order, anchored
// objects pulled back onto the picture, an object added twice refused), cloning at
// a zoom, deleting, the stacking order operations, alignment of rotated objects,
// following a resized picture, the marquee query, and drawing a new shape by
// dragging in draw mode.
#include "LvTest.h"

#include "EditorObjectRubberBand.h"
#include "ObjectLayerFixture.h"

#include <QKeyEvent>

using namespace ObjectLayerTest;

namespace
{

// Records the layer's signals by name, in the order they come.
class LayerSignalLog
{
public:
    // Only the five signals connected here are logged, so a test that needs itemDeleted uses a
    // QSignalSpy beside the log. Tests create the log after their setup steps, because signals
    // sent before construction are not seen.
    explicit LayerSignalLog(EditorObjectControlItem *layer)
    {
        // The clone flag gets its own text, so a test can tell a copied object from one that was
        // added directly.
        QObject::connect(layer, &EditorObjectControlItem::itemAdded, &mContext,
            [this](EditorObjectItem *, bool clone) { names << (clone ? "itemAdded(clone)" : "itemAdded"); });
        QObject::connect(layer, &EditorObjectLayer::selectionChanged, &mContext,
            [this] { names << QStringLiteral("selectionChanged"); });
        QObject::connect(layer, &EditorObjectLayer::stateChanged, &mContext,
            [this] { names << QStringLiteral("stateChanged"); });
        QObject::connect(layer, &EditorObjectLayer::countChanged, &mContext,
            [this](int count) { names << QStringLiteral("countChanged(%1)").arg(count); });
        QObject::connect(layer, &EditorObjectLayer::layerChanged, &mContext,
            [this] { names << QStringLiteral("layerChanged"); });
        QObject::connect(layer, &EditorObjectLayer::touchModeChanged, &mContext,
            [this](int mode) { names << QStringLiteral("touchModeChanged(%1)").arg(mode); });
    }
    QStringList names;

private:
    // Receiver object for all the connections. It is declared after names and is therefore
    // destroyed first, which cuts the connections before the list that the lambdas write to goes
    // away.
    QObject mContext;
};

// Joins the labels from the bottom of the stack to the top, so "WXYZ" means W is lowest. Passing
// false keeps hidden objects in the string; deleted ones are not in the active list at all. The
// cast requires every object on the layer to be a RectObjectItem.
QString stackNames(EditorObjectControlItem *layer)
{
    QString names;
    for (EditorObjectItem *item : layer->activeItemList(false))
        names += static_cast<RectObjectItem *>(item)->label;
    return names;
}

} // namespace

// Each slot builds its own Layer fixture, so no state passes from one test to the next. A slot
// whose name ends in _data feeds rows to the slot of the same name without that ending, which Qt
// Test runs once per row.
class TstObjectLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addingSelectsAndReportsInOrder()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *first = object(QPointF(100, 100));
        QVERIFY(layer->addItem(first));

        // The log starts after the first object is in place, so it holds the signals of the second
        // addItem alone and the count it reports is 2.
        LayerSignalLog log(layer);
        RectObjectItem *second = object(QPointF(200, 100));
        QVERIFY(layer->addItem(second));
        QCOMPARE(log.names,
            QStringList(
                { "itemAdded", "selectionChanged", "stateChanged", "countChanged(2)", "layerChanged" }));
        // The new object replaces the earlier selection; the first object does not stay selected
        // beside it.
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ second }));
        QCOMPARE(layer->lastActiveItem(false), second);
        QVERIFY(layer->rubberBand()->isVisible());

        // An object the layer already holds would be destroyed twice by clear().
        log.names.clear();
        QVERIFY(!layer->addItem(second));
        // Both the newest and an older object are tried, so the check for duplicates has to cover
        // the whole list and not just its last entry.
        QVERIFY(!layer->addItem(first));
        QVERIFY(log.names.isEmpty());
        QCOMPARE(layer->allItemList().size(), 2);
        layer->clear();
        QVERIFY(layer->allItemList().isEmpty());
    }

    void addingPullsAnchoredObjectsOntoThePicture()
    {
        Layer fixture;
        // Far outside the scene (-100, -100, 600, 500): the anchored one lands on its
        // anchor point, the free one stays.
        RectObjectItem *anchored = object(QPointF(0, 0));
        anchored->setAnchorAndOffset(EditorObjectItem::BottomRight, QPointF(5000, 5000));
        RectObjectItem *free = object(QPointF(5000, 5000));
        fixture.layer->addItem(anchored);
        fixture.layer->addItem(free);
        // The offset of 5000 is reduced to zero, which leaves the object in the bottom right
        // corner: its position is that corner less half its own width and height, the same rule
        // that followsThePicture computes.
        QCOMPARE(anchored->pos(), QPointF(350, 275));
        QCOMPARE(anchored->anchorOffset(), QPointF(0, 0));
        QCOMPARE(free->pos(), QPointF(5000, 5000));

        // Without a picture there is nothing to pull it onto.
        Layer empty { QRectF() };
        // With a null picture rectangle the offset must survive unchanged; clamping against an
        // empty area would lose it.
        RectObjectItem *away = object(QPointF(0, 0));
        away->setAnchorAndOffset(EditorObjectItem::TopLeft, QPointF(5000, 5000));
        empty.layer->addItem(away);
        QCOMPARE(away->anchorOffset(), QPointF(5000, 5000));
    }

    void clonesLandTenViewPixelsAwayOnTop()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        QList<EditorObjectItem *> sources;
        for (const QString &name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }) {
            RectObjectItem *item = object(QPointF(100 + 50 * sources.size(), 150));
            item->label = name;
            layer->addItem(item);
            sources << item;
        }
        // The clone distance is fixed on screen, so in scene units it is 10 divided by the zoom: 5
        // at zoom 2 and 20 at zoom 0.5.
        fixture.view.setZoom(2);
        QCOMPARE(fixture.view.zoom(), 2.0);
        EditorObjectItem *copy = layer->cloneItem(sources.at(0));
        QCOMPARE(copy->pos(), QPointF(105, 155));
        fixture.view.setZoom(0.5);
        QCOMPARE(fixture.view.zoom(), 0.5);
        copy = layer->cloneItem(sources.at(0));
        // The distance is measured from the source at (100, 150), not from the previous copy, so
        // the result is (120, 170).
        QCOMPARE(copy->pos(), QPointF(120, 170));
        QCOMPARE(stackNames(layer), QStringLiteral("ABCAA"));

        LayerSignalLog log(layer);
        // The sources are passed as C, A, B on purpose: the copies stack in the order of the
        // argument, not in the stacking order of their sources, and end as "CAB" above the five
        // objects already there.
        const QList<EditorObjectItem *> copies
            = layer->cloneItems({ sources.at(2), sources.at(0), sources.at(1) });
        QCOMPARE(stackNames(layer), QStringLiteral("ABCAACAB"));
        QCOMPARE(layer->selectedItemList(), copies);
        // Cloning several objects reports each copy, but selection, state, count and layer order
        // are signalled once, after the last copy. The count is 3 originals, 2 single clones and
        // these 3.
        QCOMPARE(log.names,
            QStringList({ "itemAdded(clone)", "itemAdded(clone)", "itemAdded(clone)", "selectionChanged",
                "stateChanged", "countChanged(8)", "layerChanged" }));
    }

    // Deleting takes an object out of the active list and hides it, but the layer keeps it in
    // allItemList. Code that walks allItemList must therefore expect deleted objects.
    void deletedObjectsStayOwned()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *item = object(QPointF(100, 100));
        layer->addItem(item);
        LayerSignalLog log(layer);
        QSignalSpy deleted(layer, &EditorObjectLayer::itemDeleted);
        layer->deleteItem(item);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(log.names.contains(QStringLiteral("countChanged(0)")));
        QVERIFY(!layer->hasItem());
        QVERIFY(layer->activeItemList(false).isEmpty());
        QCOMPARE(layer->allItemList(), QList<EditorObjectItem *>({ item }));
        QVERIFY(!item->isVisible());
        QVERIFY(layer->selectedItemList().isEmpty());

        // Removing without notice, as a merge does: only the layer list hears of it.
        RectObjectItem *other = object(QPointF(150, 100));
        // Adding selects the object, which is why the silent removal below still reports
        // selectionChanged.
        layer->addItem(other);
        log.names.clear();
        layer->deleteAllItems(false);
        // With false there is no itemDeleted, countChanged or stateChanged; the spy stays at the 1
        // from the first deletion.
        QCOMPARE(log.names, QStringList({ "selectionChanged", "layerChanged" }));
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!layer->hasItem());
    }

    // A direction of -1 or 1 moves the selection one step down or up, -2 or 2 moves it to the
    // bottom or the top, and 0 does nothing. The columns hidden and selected hold one letter per
    // object, and every row starts from "WXYZ".
    void stackingOrder_data()
    {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");

        // A step counts visible neighbours only. Z passes the hidden Y and also X, the next
        // visible object below, giving "WZXY"; stopping just under Y would look like no change on
        // screen.
        QTest::newRow("backward over a hidden one") << "Y"
                                                    << "Z" << -1 << "WZXY";
        QTest::newRow("to the back over a hidden one") << "Y"
                                                       << "Z" << -2 << "ZWXY";
        // Selected objects move as a group and keep their order: Y and Z both pass X, giving
        // "WYZX", and do not swap with each other.
        QTest::newRow("two backward") << ""
                                      << "YZ" << -1 << "WYZX";
        QTest::newRow("two forward") << ""
                                     << "WX" << 1 << "YWXZ";
        QTest::newRow("two to the front") << ""
                                          << "WX" << 2 << "YZWX";
        // An object already at the end of the stack stays there, and the test then expects no
        // change signals either.
        QTest::newRow("bottom-most backward") << ""
                                              << "W" << -1 << "WXYZ";
        QTest::newRow("top-most forward") << ""
                                          << "Z" << 1 << "WXYZ";
        QTest::newRow("no direction") << ""
                                      << "X" << 0 << "WXYZ";
    }

    void stackingOrder()
    {
        QFETCH(QString, hidden);
        QFETCH(QString, selected);
        QFETCH(int, direction);
        QFETCH(QString, expected);

        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        QList<EditorObjectItem *> chosen;
        // Adding from W to Z makes the stacking order equal to the string, and chosen is filled
        // from the bottom up.
        for (const QChar name : QStringLiteral("WXYZ")) {
            RectObjectItem *item = object(QPointF(100, 100));
            item->label = name;
            layer->addItem(item);
            if (hidden.contains(name))
                layer->setVisibilityOfItem(item, false);
            if (selected.contains(name))
                chosen << item;
        }
        layer->rubberBand()->selectItems(chosen);
        // Created after the selection is set, so the log covers only changeOrderItems.
        LayerSignalLog log(layer);
        layer->changeOrderItems(direction);
        QCOMPARE(stackNames(layer), expected);
        // A row whose expected order equals the starting order is a move without effect. It must
        // send neither stateChanged nor layerChanged, otherwise listeners would see an edit that
        // did not happen.
        const bool moved = expected != QLatin1String("WXYZ");
        QCOMPARE(log.names.contains(QStringLiteral("stateChanged")), moved);
        QCOMPARE(log.names.contains(QStringLiteral("layerChanged")), moved);
        // The selection follows the new order.
        QCOMPARE(layer->selectedItemList().size(), selected.size());
    }

    void orderOfOneObjectAndVisibility()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        QList<RectObjectItem *> items;
        for (const QChar name : QStringLiteral("WXYZ")) {
            items << object(QPointF(100, 100));
            items.last()->label = name;
            layer->addItem(items.last());
        }
        LayerSignalLog log(layer);
        // The target index is clamped to the stack: 99 becomes 3, the top, so X moves from index 1
        // to the end.
        layer->changeItemOrder(items.at(1), 99);
        QCOMPARE(stackNames(layer), QStringLiteral("WYZX"));
        QCOMPARE(log.names, QStringList({ "selectionChanged", "stateChanged", "layerChanged" }));
        log.names.clear();
        // X is already at index 3, and W at index 0 cannot go lower after clamping. Neither call
        // may send a signal.
        layer->changeItemOrder(items.at(1), 3);
        layer->changeItemOrderBy(items.at(0), -99);
        QVERIFY(log.names.isEmpty());
        // This variant takes a relative step, also clamped. Z goes from index 2 to 0, and the step
        // of 2 below puts it back at index 2.
        layer->changeItemOrderBy(items.at(3), -99);
        QCOMPARE(stackNames(layer), QStringLiteral("ZWYX"));
        layer->changeItemOrderBy(items.at(3), 2);
        QCOMPARE(stackNames(layer), QStringLiteral("WYZX"));

        // Objects that are not on the layer change nothing.
        layer->deleteItem(items.at(0));
        log.names.clear();
        layer->changeItemOrder(items.at(0), 0);
        QVERIFY(log.names.isEmpty());

        // Both objects are visible already, so asking for the state they have is silent.
        layer->setVisibilityOfItems({ items.at(1), items.at(2) }, true);
        QVERIFY(log.names.isEmpty());
        layer->rubberBand()->selectItems({ items.at(2) });
        // Hiding X and Y sends a single stateChanged for the whole call, and Y loses its selection
        // because it is no longer visible.
        layer->setVisibilityOfItems({ items.at(1), items.at(2) }, false);
        QVERIFY(!items.at(2)->isVisible());
        QVERIFY(layer->selectedItemList().isEmpty());
        QCOMPARE(log.names.count(QStringLiteral("stateChanged")), 1);
        QVERIFY(layer->hasItem());
        // W is deleted and X and Y are hidden, so Z is the only object left when hidden ones are
        // skipped.
        QCOMPARE(layer->firstActiveItem(true), items.at(3));
        QCOMPARE(layer->activeItemList(true).size(), 1);
    }

    // Alignment works on the box that the rotated rectangle covers in the scene, not on the
    // position or the unrotated rectangle. The two objects differ in size so that these give
    // different results.
    void alignsRotatedBoxes()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *a = object(QPointF(120, 100), QRectF(-60, -20, 120, 40));
        RectObjectItem *b = object(QPointF(260, 200), QRectF(-30, -40, 60, 80));
        layer->addItem(a);
        layer->addItem(b);
        a->setRotation(30);
        b->setRotation(30);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);

        layer->rubberBand()->selectItems({ a });
        // One selected object has nothing to align with and stays where it is.
        layer->alignItems(Qt::AlignLeft);
        QCOMPARE(a->pos(), QPointF(120, 100));
        layer->rubberBand()->selectItems({ a, b });
        // Two alignment flags in one call are ignored as a whole: nothing moves and no
        // stateChanged is sent.
        layer->alignItems(Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(a->pos(), QPointF(120, 100));
        QCOMPARE(b->pos(), QPointF(260, 200));
        QCOMPARE(states.count(), 0);

        // Taken before the call, because aligning changes it. For a the half width after turning
        // is 60 cos 30 + 20 sin 30, about 62, so its left edge is near 58; for b it is about 46,
        // giving 214. The target is therefore a's edge, and b moves.
        const double left
            = std::min(a->mapRectToScene(a->rect()).left(), b->mapRectToScene(b->rect()).left());
        layer->alignItems(Qt::AlignLeft);
        QCOMPARE(states.count(), 1);
        QVERIFY(qAbs(a->mapRectToScene(a->rect()).left() - left) < 1e-9);
        QVERIFY(qAbs(b->mapRectToScene(b->rect()).left() - left) < 1e-9);
        // Aligning left must not touch the vertical position.
        QCOMPARE(a->pos().y(), 100.0);

        // Checks only that the lower edges agree, within rounding from the rotation, not which
        // object supplied the edge.
        layer->alignItems(Qt::AlignBottom);
        QVERIFY(qAbs(a->mapRectToScene(a->rect()).bottom() - b->mapRectToScene(b->rect()).bottom()) < 1e-9);
    }

    void followsThePicture()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        RectObjectItem *shown = object(QPointF(100, 50), QRectF(-20, -10, 40, 20));
        RectObjectItem *hidden = object(QPointF(100, 50), QRectF(-20, -10, 40, 20));
        RectObjectItem *anchored = object(QPointF(0, 0), QRectF(-20, -10, 40, 20));
        layer->addItem(shown);
        layer->addItem(hidden);
        layer->addItem(anchored);
        // Anchoring happens after adding here, so the offset is set directly and is not the result
        // of the pull that addItem makes.
        anchored->setAnchorAndOffset(EditorObjectItem::BottomRight, QPointF(0, 0));
        layer->setVisibilityOfItem(hidden, false);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);

        // Scaling multiplies both position and rectangle of a visible object, and leaves a hidden
        // one as it was.
        layer->scaleTo(2);
        QCOMPARE(shown->pos(), QPointF(200, 100));
        QCOMPARE(shown->rect(), QRectF(-40, -20, 80, 40));
        QCOMPARE(hidden->pos(), QPointF(100, 50));
        QCOMPARE(hidden->rect(), QRectF(-20, -10, 40, 20));

        // Unlike scaling, the shift reaches hidden objects too: (100, 50) becomes (90, 55).
        // Neither call counts as an edit, so stateChanged stays at 0.
        layer->translateCenterRef(QPointF(-10, 5));
        QCOMPARE(shown->pos(), QPointF(190, 105));
        QCOMPARE(hidden->pos(), QPointF(90, 55));
        QCOMPARE(states.count(), 0);

        // A deleted anchored object follows a new picture too.
        layer->deleteItem(anchored);
        layer->setImageRect(QRectF(0, 0, 800, 600));
        QCOMPARE(anchored->anchorRefRect(), QRectF(0, 0, 800, 600));
        // The expected position is built from the object's current size and offset, because the
        // earlier scaling and shift may have changed them.
        QCOMPARE(anchored->pos(),
            QPointF(800 - anchored->rect().width() / 2, 600 - anchored->rect().height() / 2)
                + anchored->anchorOffset());

        // Fast mode reaches every object, deleted ones included.
        layer->setFastMode(true);
        QVERIFY(shown->fastMode() && hidden->fastMode() && anchored->fastMode());
        layer->setFastMode(false);
        QVERIFY(!anchored->fastMode());
    }

    void marqueeCatchesRotatedObjectsAndLines()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // A 120 x 20 box turned by 45 degrees lies along the diagonal through (100, 100), with its
        // long axis ending near (142, 142).
        RectObjectItem *turned = object(QPointF(100, 100), QRectF(-60, -10, 120, 20));
        turned->setRotation(45);
        // The rectangle has no height. QRectF::intersects reports no overlap for such a rectangle,
        // so the query needs another way to catch lines.
        RectObjectItem *line = object(QPointF(300, 100), QRectF(-50, 0, 100, 0), Qt::black, true);
        layer->addItem(turned);
        layer->addItem(line);
        // The unrotated box would reach this corner; the turned one does not.
        QVERIFY(layer->activeItemListInRect(QRectF(145, 85, 10, 10), true).isEmpty());
        // The square from (130, 125) to (140, 135) contains points of the diagonal such as (132,
        // 132). The unrotated box ends at y = 110 and would miss it.
        QCOMPARE(layer->activeItemListInRect(QRectF(130, 125, 10, 10), true),
            QList<EditorObjectItem *>({ turned }));
        QCOMPARE(
            layer->activeItemListInRect(QRectF(290, 95, 10, 10), true), QList<EditorObjectItem *>({ line }));
        layer->setVisibilityOfItem(line, false);
        QVERIFY(layer->activeItemListInRect(QRectF(290, 95, 10, 10), true).isEmpty());
        // The last argument restricts the query to visible objects; with false the hidden line is
        // found again.
        QCOMPARE(layer->activeItemListInRect(QRectF(290, 95, 10, 10), false).size(), 1);
    }

    void drawsShapesByDragging_data()
    {
        QTest::addColumn<bool>("lineLike");
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QPointF>("end"); // where the drawn object ends
        // The last column is empty where the object is not kept, since the end point is then not
        // compared.
        QTest::newRow("press and release in place") << false << QPointF(100, 100) << false << QPointF();
        // Within three screen pixels of horizontal the guides straighten a line.
        QTest::newRow("40 x 2 line") << true << QPointF(140, 102) << true << QPointF(140, 100);
        // The same drag is kept for a line but dropped for a box, which is too flat at 2 units
        // high.
        QTest::newRow("40 x 2 box") << false << QPointF(140, 102) << false << QPointF();
        // Dragging towards smaller coordinates must work as well: the result covers (40, 60) to
        // (100, 100).
        QTest::newRow("box dragged up and left") << false << QPointF(40, 60) << true << QPointF(40, 60);
    }

    void drawsShapesByDragging()
    {
        QFETCH(bool, lineLike);
        QFETCH(QPointF, release);
        QFETCH(bool, kept);
        QFETCH(QPointF, end);

        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // The test owns the reference and the layer gets a plain pointer, so the reference has to
        // live through the whole drag. Being declared after the fixture, it is destroyed before
        // the layer.
        std::unique_ptr<RectObjectItem> reference(
            object(QPointF(0, 0), QRectF(-5, -5, 10, 10), Qt::blue, lineLike));
        layer->setRefItem(QStringLiteral("shape"), reference.get());
        // Mode 0 is drawing. The rubber band stops reacting to the mouse, and the layer leaves the
        // Delete key unhandled.
        layer->setTouchMode(0);
        QVERIFY(!layer->rubberBand()->isInteractive());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QVERIFY(!layer->keyEvent(&key));

        LayerSignalLog log(layer);
        bool consumed = false;
        sendMouse(layer, QEvent::GraphicsSceneMousePress, QPointF(100, 100), Qt::LeftButton, &consumed);
        QVERIFY(consumed);
        // A move that has not left the press point is not consumed, so a click in place does not
        // start a shape.
        sendMouse(layer, QEvent::GraphicsSceneMouseMove, QPointF(100, 100), Qt::LeftButton, &consumed);
        QVERIFY(!consumed);
        // A move without the left button is ignored even though a press came before it.
        sendMouse(layer, QEvent::GraphicsSceneMouseMove, QPointF(120, 101), Qt::NoButton, &consumed);
        QVERIFY(!consumed);
        if (release != QPointF(100, 100)) {
            // The move goes only halfway, for example to (70, 80) for a release at (40, 60). The
            // final size must therefore come from the release event itself.
            sendMouse(layer, QEvent::GraphicsSceneMouseMove, (QPointF(100, 100) + release) / 2,
                Qt::LeftButton, &consumed);
            QVERIFY(consumed);
        }
        sendMouse(layer, QEvent::GraphicsSceneMouseRelease, release, Qt::NoButton, &consumed);
        QVERIFY(consumed);

        // Drawing ends after one gesture: the layer returns to mode 1 whether or not an object was
        // kept.
        QCOMPARE(layer->touchMode(), 1);
        QVERIFY(log.names.contains(QStringLiteral("touchModeChanged(1)")));
        QCOMPARE(layer->hasItem(), kept);
        // A dropped shape leaves no trace in allItemList, unlike an object removed with
        // deleteItem, which stays there.
        QCOMPARE(layer->allItemList().size(), kept ? 1 : 0);
        QCOMPARE(log.names.contains(QStringLiteral("stateChanged")), kept);
        if (kept) {
            EditorObjectItem *drawn = layer->lastActiveItem(false);
            QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ drawn }));
            // It spans from the press to the release.
            const QRectF spanned = drawn->mapRectToScene(drawn->rect()).normalized();
            QCOMPARE(spanned, QRectF(QPointF(100, 100), end).normalized());
            // Fast mode must not remain set on the finished object.
            QVERIFY(!drawn->fastMode());
        }
    }

    void drawModeWithoutReferenceCreatesNothing()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        std::unique_ptr<RectObjectItem> reference(object(QPointF(0, 0)));
        // A reference is registered, but only under "text" and not under the "shape" name that the
        // drawing test uses. The drag of 80 x 80 is well beyond the sizes dropped as too small, so
        // the missing reference is what prevents the object.
        layer->setRefItem(QStringLiteral("text"), reference.get());
        layer->setTouchMode(0);
        sendMouse(layer, QEvent::GraphicsSceneMousePress, QPointF(10, 10), Qt::LeftButton);
        sendMouse(layer, QEvent::GraphicsSceneMouseMove, QPointF(90, 90), Qt::LeftButton);
        sendMouse(layer, QEvent::GraphicsSceneMouseRelease, QPointF(90, 90), Qt::NoButton);
        QVERIFY(!layer->hasItem());
        // The mode still switches back, so a drag that could create nothing does not leave the
        // layer stuck in drawing.
        QCOMPARE(layer->touchMode(), 1);
    }
};

LV_TEST_CLASS(TstObjectLayer)
#include "tst_objectlayer.moc"

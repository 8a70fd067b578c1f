// The selection frame's decoration: the angle read-out, the image grips, the inner
// handles of the selected object, the anchor line's pen and the grips the frame
// places around one object or several.
#include "LvTest.h"

#include "EditorObjectGlassItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectRubberBandItems.h"
#include "HandleDrawer.h"
#include "IMGHolder.h"
#include "ObjectLayerFixture.h"

using namespace ObjectLayerTest;

namespace
{

// A magnifier on a small picture: an object with inner handle 0 only.
struct BandItemsGlass {
    // Items made here share this one holder, so the struct has to stay in scope while a test works
    // with them.
    BandItemsGlass()
    {
        QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 140, 210));
        holder.setImage(picture);
    }
    // The rectangle is centred on the item's own origin, so pos is also the middle of the object:
    // made at (150, 120), it covers 120 to 180 across and 90 to 150 down. The item has no parent;
    // the tests hand it to the layer with addItem.
    EditorObjectGlassItem *make(const QPointF &pos)
    {
        auto *glass = new EditorObjectGlassItem(&holder, nullptr);
        glass->setRect(QRectF(-30, -30, 60, 60));
        glass->setPos(pos);
        return glass;
    }
    IMG::Holder holder;
};

} // namespace

// A slot ending in _data fills the rows that the slot of the same name reads through QFETCH. Tests
// that need a layer build their own fixture, so no selection or zoom carries over from one to the
// next.
class TstBandItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others and runs none of them if it fails, so later tests
    // can rely on the bundle being loaded.
    void initTestCase() { QVERIFY(loadBundle()); }

    // Angles past either end move by a whole turn: 300 - 360 gives -60 and 270 - 360 gives -90,
    // while 269 is still shown as it is. The rows 269, 270 and -90 pin both ends of the range.
    void angleLabelReadsWithinMinus90To269_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("text");
        QTest::newRow("-30") << -30 << QStringLiteral("-30\u00B0");
        QTest::newRow("300") << 300 << QStringLiteral("-60\u00B0");
        QTest::newRow("270") << 270 << QStringLiteral("-90\u00B0");
        QTest::newRow("269") << 269 << QStringLiteral("269\u00B0");
        QTest::newRow("-90") << -90 << QStringLiteral("-90\u00B0");
    }
    void angleLabelReadsWithinMinus90To269()
    {
        QFETCH(int, angle);
        QFETCH(QString, text);
        EditorObjectRubberBandAngleItem label(nullptr);
        label.setAngle(angle);
        QCOMPARE(label.text(), text);
        QVERIFY(!label.labelRect().isEmpty());
    }

    // Angle 0 points up, 90 right and 180 down, with y growing downwards. The side of the box
    // nearest the origin stays kDistance away from it, and the box is centred on the other axis.
    void angleLabelStandsBeyondThePointer()
    {
        EditorObjectRubberBandAngleItem label(nullptr);
        // A fresh label has no box until an angle other than 0 arrives.
        label.setAngle(0);
        QVERIFY(label.labelRect().isEmpty());

        label.setAngle(90);
        const QRectF right = label.labelRect();
        QCOMPARE(right.left(), EditorObjectRubberBandAngleItem::kDistance);
        // QCOMPARE compares doubles relative to their size, so a tiny rounding residue would fail
        // against 0. An absolute tolerance is used where the expected value is 0 or the edge is
        // worked out by a sum.
        QVERIFY(qAbs(right.center().y()) < 1e-9);
        label.setAngle(180);
        const QRectF below = label.labelRect();
        QVERIFY(qAbs(below.top() - EditorObjectRubberBandAngleItem::kDistance) < 1e-9);
        QVERIFY(qAbs(below.center().x()) < 1e-9);
        // This time 0 is a change, coming from 180, so the box stays and moves above the origin,
        // its bottom edge at -kDistance.
        label.setAngle(0);
        QVERIFY(qAbs(label.labelRect().bottom() + EditorObjectRubberBandAngleItem::kDistance) < 1e-9);
    }

    // Half the width is taken in whole pixels: 21 / 2 gives 10, so an odd grip reaches from -10 to
    // 11 and its corner stays on a whole pixel.
    void handleItemCentresOnItsOrigin_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("20") << 20 << QRectF(-10, -10, 20, 20);
        QTest::newRow("21") << 21 << QRectF(-10, -10, 21, 21);
    }
    void handleItemCentresOnItsOrigin()
    {
        QFETCH(int, width);
        QFETCH(QRectF, bounds);
        // The path names no picture, so the bounds have to come from the width and height passed
        // in.
        EditorObjectRubberBandHandleItem handle(QStringLiteral(":/no/such.png"), width, width, nullptr);
        QCOMPARE(handle.boundingRect(), bounds);
    }

    // The width is 1 / zoom cut to a whole number: 4 at zoom 0.25, and 0.5 becomes 0 at zoom 2. Qt
    // draws a pen of width 0 as a cosmetic line, one pixel wide whatever the scale, so 0 still
    // gives a visible line.
    void anchorLinePenIsOneViewPixel_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("pen");
        QTest::newRow("zoom 0.25") << 0.25 << 4;
        QTest::newRow("zoom 1") << 1.0 << 1;
        QTest::newRow("zoom 2") << 2.0 << 0;
    }
    void anchorLinePenIsOneViewPixel()
    {
        QFETCH(double, zoom);
        QFETCH(int, pen);
        EditorObjectRubberBandAnchorGuideItem guide(nullptr);
        guide.setZoom(zoom);
        QCOMPARE(guide.penWidth(), pen);
    }

    void anchorGuideCoversPictureAndObject()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // Beyond the picture's right edge, anchored to the middle of its left edge.
        RectObjectItem *item = object(QPointF(450, 150), QRectF(-20, -20, 40, 40));
        layer->addItem(item);
        item->setAnchor(EditorObjectItem::MiddleLeft);
        item->setPos(450, 150);
        item->updateAnchorOffset();
        // The anchor and position were changed on the item directly, so the band is refreshed by
        // hand before its guide is read.
        layer->rubberBand()->updateRect();
        EditorObjectRubberBandAnchorGuideItem *guide = layer->rubberBand()->anchorGuideItem();
        QVERIFY(guide->isVisible());
        // Qt may leave out whatever an item paints outside its bounding rectangle. The object
        // spans 430 to 470 across and the picture ends at 400, so the rectangle has to join the
        // two.
        const QRectF covered = guide->boundingRect();
        QVERIFY(covered.contains(QRectF(0, 0, 400, 300)));
        QVERIFY(covered.contains(item->mapRectToScene(item->rect())));

        item->setAnchor(EditorObjectItem::NoAnchor);
        layer->rubberBand()->updateRect();
        QVERIFY(!guide->isVisible());
    }

    void innerHandleItemsFollowTheObjectsHandles()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        BandItemsGlass glasses;
        EditorObjectGlassItem *glass = glasses.make(QPointF(150, 120));
        layer->addItem(glass);
        EditorObjectRubberBand *band = layer->rubberBand();
        // Both pointers are taken once and read again after another object is added. The band must
        // therefore keep its two handle items and only show, hide or move them.
        EditorObjectRubberBandItemHandleItem *first = band->innerHandleItem(0);
        EditorObjectRubberBandItemHandleItem *second = band->innerHandleItem(1);

        // The magnifier's one handle is its source point, at its centre until moved.
        QVERIFY(first->isVisible());
        QCOMPARE(first->item(), glass);
        QCOMPARE(first->scenePos(), QPointF(150, 120));
        QVERIFY(!second->isVisible());
        QVERIFY(!second->item());
        const double r = glass->innerHandleDrawer(0)->radius();
        // The first two points are ones the visible handle accepts; (0, 0) is where an item that
        // was never positioned would lie. A handle without an object must answer no at all three.
        for (const QPointF &p : { QPointF(150, 120), QPointF(150 + r, 120 - r), QPointF(0, 0) })
            QVERIFY(!second->inHandle(p));
        // The point lies r away on both axes, farther than r in a straight line, and still counts:
        // the hit area is a square of half side r, not a circle. One unit past r on x misses.
        QVERIFY(first->inHandle(QPointF(150 + r, 120 - r)));
        QVERIFY(!first->inHandle(QPointF(150 + r + 1, 120)));
        QCOMPARE(band->findExtraHandle(glass, QPointF(150, 120)), int(EditorObjectRubberBand::InnerHandle0));

        // Dragging it fixes the source point where the object put it.
        first->startMovePosition();
        // The offset counts from the position held at startMovePosition: (150 + 30, 120 - 10)
        // gives (180, 110).
        first->movePosition(30, -10);
        QVERIFY(glass->isPositionChanged());
        QCOMPARE(first->scenePos(), glass->innerHandlePos(0));
        QCOMPARE(first->scenePos(), QPointF(180, 110));

        // A plain object has no inner handle: both hide.
        layer->addItem(object(QPointF(300, 200)));
        // Adding an object also selects it, which is why no call to selectItems is needed here.
        // The place where the handle last stood must stop reacting too.
        QVERIFY(!first->isVisible() && !second->isVisible());
        QVERIFY(!first->inHandle(QPointF(180, 110)));
    }

    void gripsSitBesideTheFrame_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
    }
    void gripsSitBesideTheFrame()
    {
        QFETCH(double, zoom);
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // The view and the layer each hold a zoom, and the test sets both to the same value.
        fixture.view.setZoom(zoom);
        layer->setZoom(zoom);
        RectObjectItem *item = object(QPointF(200, 150), QRectF(-50, -25, 100, 50));
        layer->addItem(item);
        EditorObjectRubberBand *band = layer->rubberBand();
        // The distance is fixed in view pixels, so in scene units it shrinks as the zoom grows: at
        // zoom 2 it is half of what it is at zoom 1.
        const double gap = (HandleDrawer(HandleDrawer::Small).radius() + 14) / zoom;
        EditorObjectRubberBandHandleItem *rotate = band->rotateHandleItem();
        EditorObjectRubberBandHandleItem *remove = band->deleteHandleItem();
        QVERIFY(rotate->isVisible() && remove->isVisible());
        // The object covers 150 to 250 across and 125 to 175 down. The rotate grip stands above
        // the middle of the top edge, the delete grip to the right of the top right corner.
        QCOMPARE(rotate->scenePos(), QPointF(200, 125 - gap));
        QCOMPARE(remove->scenePos(), QPointF(250 + gap, 125));
        // 20 view pixels at any zoom.
        QCOMPARE(rotate->sceneBoundingRect().width() * zoom, 20.0);
        QCOMPARE(band->findExtraHandle(item, QPointF(200, 125 - gap)), int(EditorObjectRubberBand::RotateHandle));
        QCOMPARE(band->findExtraHandle(item, QPointF(250 + gap, 125)), int(EditorObjectRubberBand::DeleteHandle));
        QCOMPARE(band->findExtraHandle(item, QPointF(200, 150)), int(EditorObjectRubberBand::NoHandle));
    }

    void lineHasNoRotateGripAndDeletesBesideItsRightEnd()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // From (240, 170) back to (160, 130): the end further right is the start.
        RectObjectItem *line = object(QPointF(200, 150), QRectF(40, 20, -80, -40), Qt::black, true);
        layer->addItem(line);
        EditorObjectRubberBand *band = layer->rubberBand();
        const double gap = HandleDrawer(HandleDrawer::Small).radius() + 14;
        QVERIFY(!band->rotateHandleItem()->isVisible());
        // A hidden item still reports a position, so the search has to skip the rotate grip
        // because it is hidden, not because it is elsewhere.
        QCOMPARE(band->findExtraHandle(line, band->rotateHandleItem()->scenePos()), int(EditorObjectRubberBand::NoHandle));
        // The negative width and height put the start at (200 + 40, 150 + 20) and the end at (160,
        // 130). The grip takes the height of the end further right, 170, and not the frame's top
        // at 130.
        QCOMPARE(band->deleteHandleItem()->scenePos(), QPointF(240 + gap, 170));
    }

    void severalObjectsDetachTheObjectItems()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        BandItemsGlass glasses;
        EditorObjectGlassItem *glass = glasses.make(QPointF(100, 100));
        layer->addItem(glass);
        // With an anchor set, the guide would show for this object alone, so its absence further
        // down can only come from selecting two.
        glass->setAnchor(EditorObjectItem::TopLeft);
        RectObjectItem *other = object(QPointF(300, 200));
        layer->addItem(other);
        EditorObjectRubberBand *band = layer->rubberBand();
        band->selectItems({ glass, other });
        QVERIFY(band->rotateHandleItem()->isVisible());
        QVERIFY(!band->innerHandleItem(0)->isVisible());
        QVERIFY(!band->anchorGuideItem()->isVisible());
        // Rotate and delete grips only; the frame's corners resize nothing.
        QCOMPARE(band->findExtraHandle(nullptr, band->rotateHandleItem()->scenePos()),
            int(EditorObjectRubberBand::RotateHandle));

        // Going back to one object must attach the handle and the guide again, with no other call
        // in between.
        band->selectItems({ glass });
        QVERIFY(band->innerHandleItem(0)->isVisible());
        QVERIFY(band->anchorGuideItem()->isVisible());
        band->selectItems({});
        QVERIFY(!band->innerHandleItem(0)->isVisible());
        QVERIFY(!band->anchorGuideItem()->isVisible());
        QVERIFY(!band->isVisible());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it, or the code
// Q_OBJECT declares would have no definition.
LV_TEST_CLASS(TstBandItems)
#include "tst_banditems.moc"

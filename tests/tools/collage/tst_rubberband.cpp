// The collage rubber band driven through the view and the object layer: zoom,
// snapping and the handle margin, the signals of a press and release, node and
// line drags with a refused step, clicks against drags, scrolling a photo, the
// swap handle, photo drags onto a region, back home and off the collage, Escape,
// objects that take the pointer, double clicks and fast mode.
#include "CollageCanvasDriver.h"

#include "CollageControlFrame.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "HandleDrawer.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

using namespace CollageTabFixture;

namespace {

// The T junction of the template tests at its design size: base and scene
// coordinates agree, the junction (node 6) at the origin.
std::unique_ptr<CollageTemplate> junctionTemplate()
{
    // A text that fails to load yields a null pointer here, and the rig passes that straight on to
    // setTemplate(). The tests therefore rely on the fixture text being valid.
    bool ok = false;
    auto t = CollageFixture::loadText(CollageFixture::tJunction(), &ok, QStringLiteral("3-junction"));
    return ok ? std::move(t) : nullptr;
}

struct JunctionRig : CanvasRig
{
    // The base rig is built first, then this member, then the constructor body, so the item
    // already exists when it gets the template. The rig owns the template and hands out only the
    // raw pointer.
    std::unique_ptr<CollageTemplate> junction = junctionTemplate();
    JunctionRig()
        : CanvasRig(QSize(600, 400))
    {
        // Spacing and margin are cleared before the template is set. With the 600 x 400 canvas
        // this gives a scale of 1, so a test can press at (150, 0) and mean the same point in base
        // coordinates.
        item()->setSpacing(0, QStringLiteral("px"));
        item()->setMargin(0, QStringLiteral("px"));
        item()->setTemplate(junction.get(), false);
    }
};

// Records the rubber band's signals in the order they come.
struct SignalLog
{
    // The connections capture this log but use the band as context, so they end with the band and
    // not with the log. Declare a log after its rig and do not copy it, because the lambdas keep
    // writing to the original.
    QStringList entries;
    explicit SignalLog(CollageRubberBand *band)
    {
        QObject::connect(band, &CollageRubberBand::frameMovementStarted, band, [this] { entries << "moveStarted"; });
        QObject::connect(band, &CollageRubberBand::frameMovementFinished, band,
                         [this] { entries << "moveFinished"; });
        QObject::connect(band, &CollageRubberBand::controlStarted, band, [this] { entries << "controlStarted"; });
        // The index goes into the entry because it is what tells a click from a drag: a click on
        // region 1 logs controlFinished(1), a drag logs controlFinished(-1).
        QObject::connect(band, &CollageRubberBand::controlFinished, band,
                         [this](int index) { entries << QStringLiteral("controlFinished(%1)").arg(index); });
        QObject::connect(band, &CollageRubberBand::controlHideRequested, band, [this] { entries << "hide"; });
    }
};

// Counts strongly red pixels. The white background fails on green and blue, and so does a
// half-covered edge such as (255, 127, 127), so only the solid part of a marker counts.
int reddishPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return n;
}

// Draws the square of 2 * half scene units around the point into an image with as many pixels, so
// one unit is one pixel whatever the view's zoom. Half = 12 around (0, 170) covers y from 158 to
// 182 in 24 rows. The white fill keeps unpainted places from counting as red.
QImage renderAround(CanvasRig &rig, const QPointF &scene, int half)
{
    QImage image(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    rig.view()->scene()->render(&painter, QRectF(), QRectF(scene - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    // Painting has to end before the image is returned and read.
    painter.end();
    return image;
}

} // namespace

// Each test builds its own rig, so hover, selection and photos do not carry over from one test to
// the next. What they share is the bundle, loaded once, and the settings.
class TstRubberBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCollageBundle()); }
    // Runs before each test and also before each data row, so a setting changed by one row cannot
    // reach the next.
    void init() { resetCollageSettings(); }

    void theZoomSetsSnappingAndTheMargin_data()
    {
        // The expected snapping is 8 / zoom in layout units: 8 / 0.5 = 16 and 8 / 2 = 4. On the
        // screen the reach stays at 8 pixels.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("snap");
        QTest::newRow("half") << 0.5 << 16;
        QTest::newRow("one") << 1.0 << 8;
        QTest::newRow("double") << 2.0 << 4;
    }

    void theZoomSetsSnappingAndTheMargin()
    {
        QFETCH(double, zoom);
        QFETCH(int, snap);
        CanvasRig rig(QSize(600, 600), zoom);
        QCOMPARE(rig.view()->zoom(), zoom);
        QCOMPARE(rig.layout()->snapAmount(), snap);
        const int radius = HandleDrawer(HandleDrawer::SmallGray).radius();
        QVERIFY(radius > 0);
        // The margin is cut down to a whole number. A radius of 6, for example, would give int(7 /
        // 2) = 3 at zoom 2 and 14 at zoom 0.5, where the division is exact.
        QCOMPARE(rig.band()->handleMargin(), int((radius + 1) / zoom));
        if (zoom == 0.5)
            QCOMPARE(rig.band()->handleMargin(), 2 * (radius + 1));
        const double m = rig.band()->handleMargin();
        // The band has to claim the margin on all four sides, so that handles on the collage's
        // outer edge still lie within its bounds.
        QCOMPARE(rig.band()->boundingRect(), rig.layout()->boundingRect().adjusted(-m, -m, m, m));
        // Snapping survives a change of layout.
        auto four = fourSquares();
        rig.item()->setTemplate(four.get(), false);
        QCOMPARE(rig.layout()->snapAmount(), snap);
    }

    void aPressOnANodeSignalsInOrder()
    {
        JunctionRig rig;
        // The log starts before the hover, so the exact list at the end also shows that hovering
        // alone emits none of these signals.
        SignalLog log(rig.band());
        rig.hover(QPointF(0, 0));
        // Several regions meet at this point, yet no region is reported: a node under the pointer
        // wins over them.
        QCOMPARE(rig.band()->nodeIndex(), 6);
        QCOMPARE(rig.band()->regionIndex(), -1);
        rig.press(QPointF(0, 0));
        QVERIFY(rig.view()->isFastMode());
        rig.release(QPointF(0, 0));
        QVERIFY(!rig.view()->isFastMode());
        // The movement signals enclose the control signals. The index is -1 because a press on a
        // node is not a click on a region.
        QCOMPARE(log.entries,
                 (QStringList{"moveStarted", "controlStarted", "controlFinished(-1)", "moveFinished"}));
    }

    void draggingANodeStopsAtItsLimitAndShowsTheBlockingNode()
    {
        JunctionRig rig;
        // A scale of 1 is the precondition for comparing pointer positions directly with node
        // positions below.
        QCOMPARE(rig.layout()->scaleX(), 1.0);
        QCOMPARE(rig.layout()->scaleY(), 1.0);
        QSignalSpy moved(rig.band(), &CollageRubberBand::frameMoved);
        rig.hover(QPointF(0, 0));
        rig.press(QPointF(0, 0));
        rig.moveTo(QPointF(0, 100));
        QCOMPARE(rig.layout()->nodeAt(6)->point(), QPointF(0, 100));
        // frameMoved comes once for a step that moves something. The limited step to 300 is the
        // second one, and the refused step to 380 adds none, which is why the count stays at 2
        // further down.
        QCOMPARE(moved.count(), 1);
        // The junction stops 30 before the divider's end (y = 200) ...
        rig.moveTo(QPointF(0, 300));
        QCOMPARE(rig.layout()->nodeAt(6)->point(), QPointF(0, 170));
        QCOMPARE(rig.band()->errorNodeIndex(), -1);
        // ... and a step that cannot move it is refused and marks it red.
        rig.moveTo(QPointF(0, 380));
        QCOMPARE(moved.count(), 2);
        QCOMPARE(rig.band()->errorNodeIndex(), 6);
        QVERIFY(reddishPixels(renderAround(rig, QPointF(0, 170), 12)) > 4);
        // The target is measured from where the drag began, so the node goes from 170 back to 60
        // at once. A step that succeeds also clears the error node.
        rig.moveTo(QPointF(0, 60));
        QCOMPARE(rig.band()->errorNodeIndex(), -1);
        QCOMPARE(rig.layout()->nodeAt(6)->point(), QPointF(0, 60));
        // Looks at the place where the marker was, not at the node's new position, so leftover red
        // there would be noticed.
        QCOMPARE(reddishPixels(renderAround(rig, QPointF(0, 170), 12)), 0);
        rig.release(QPointF(0, 60));
        // The line from the junction turned about its other end.
        QCOMPARE(rig.layout()->nodeAt(7)->point(), QPointF(300, 0));
    }

    void draggingALineMovesItsNodes()
    {
        JunctionRig rig;
        SignalLog log(rig.band());
        // Halfway between nodes 6 at (0, 0) and 7 at (300, 0) the pointer is too far from both, so
        // the line is hit instead.
        rig.hover(QPointF(150, 0));
        QCOMPARE(rig.band()->nodeIndex(), -1);
        QCOMPARE(rig.band()->lineIndex(), 5);
        rig.press(QPointF(150, 0));
        rig.moveTo(QPointF(150, 25));
        // The steps lie 25 and then 50 below the press, and the nodes end at y = 50. Offsets count
        // from the press and are not added up to 75.
        rig.moveTo(QPointF(150, 50));
        rig.release(QPointF(150, 50));
        QCOMPARE(rig.layout()->nodeAt(6)->point(), QPointF(0, 50));
        QCOMPARE(rig.layout()->nodeAt(7)->point(), QPointF(300, 50));
        QCOMPARE(log.entries,
                 (QStringList{"moveStarted", "controlStarted", "controlFinished(-1)", "moveFinished"}));
    }

    void aClickIsAPressWithoutThreePixels_data()
    {
        QTest::addColumn<int>("jitter");
        QTest::addColumn<int>("finished");
        // The last column is the region index reported on release: 1 for a click on region 1, -1
        // once the pointer has gone three pixels.
        QTest::newRow("still") << 0 << 1;
        QTest::newRow("two pixels") << 2 << 1;
        QTest::newRow("three pixels") << 3 << -1;
    }

    void aClickIsAPressWithoutThreePixels()
    {
        QFETCH(int, jitter);
        QFETCH(int, finished);
        CanvasRig rig;
        rig.fill(4);
        SignalLog log(rig.band());
        // Pressing 20 right and 20 below the centre reaches the photo itself instead of the swap
        // handle.
        const QPointF c = rig.regionCentre(1) + QPointF(20, 20);
        const double before = rig.layout()->regionAt(1)->imageHolder()->sourceRect().x();
        QList<QPointF> moves;
        // Two pixels still count as a click, yet the photo must scroll by then. The three-pixel
        // limit decides only the index reported on release, not whether the photo moves.
        if (jitter)
            moves << c + QPointF(jitter, 0);
        rig.drag(c, moves);
        // No movement signals are expected: those belong to nodes and lines, not to a press on a
        // photo.
        QCOMPARE(log.entries, (QStringList{"controlStarted", QStringLiteral("controlFinished(%1)").arg(finished)}));
        const double after = rig.layout()->regionAt(1)->imageHolder()->sourceRect().x();
        // The photo follows the pointer: dragged right, it shows more of its left.
        if (jitter)
            QVERIFY2(after < before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        else
            QCOMPARE(after, before);
    }

    void theSwapHandleShowsOverPhotosOnly()
    {
        CanvasRig rig;
        // Only region 0 gets a photo; the other three stay empty and show up as -1 in
        // photoIndexes().
        rig.item()->loadRegionImage(0, solidPhoto(photoColor(0)));
        CollageRubberBand_SwapHandleItem *handle = rig.band()->swapHandle();
        rig.hover(rig.regionCentre(0) + QPointF(30, 30));
        QCOMPARE(rig.band()->regionIndex(), 0);
        QVERIFY(handle->isVisible());
        const double s = handle->handleSize();
        // The handle's place comes from the region and depends on the handle's own size, passed
        // here as both width and height.
        QCOMPARE(handle->pos(), rig.layout()->regionAt(0)->handlePoint(s, s));
        rig.hover(rig.regionCentre(1));
        QCOMPARE(rig.band()->regionIndex(), 1);
        QVERIFY(!handle->isVisible());
        // A press on the photo-less region starts nothing and scrolls nothing.
        QSignalSpy changed(rig.item(), &CollageGraphicsItem::imageChanged);
        // The path ends over the region that has a photo, so a drag wrongly started from the empty
        // region would show up in the photo list.
        rig.drag(rig.regionCentre(1), {rig.regionCentre(1) + QPointF(30, 0), rig.regionCentre(0)});
        QVERIFY(!rig.item()->isAnimating());
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, -1, -1, -1}));
        QCOMPARE(changed.count(), 0);
        // Beside the handle a press scrolls the photo instead of dragging it.
        rig.drag(rig.regionCentre(0) + QPointF(40, 40), {rig.regionCentre(3)});
        QVERIFY(!rig.item()->isAnimating());
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, -1, -1, -1}));
    }

    void aDraggedPhotoSwapsReturnsOrLeaves_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QList<int>>("photos");
        // In the list the position is the region and the value is the photo. Region 4 has index 3,
        // so a swap with region 0 turns {0, 1, 2, 3} into {3, 1, 2, 0}. Only the swap is animated;
        // a photo dropped off the collage leaves -1 at once.
        QTest::newRow("onto region 4") << "region" << true << QList<int>{3, 1, 2, 0};
        QTest::newRow("back home") << "home" << false << QList<int>{0, 1, 2, 3};
        QTest::newRow("off the collage") << "margin" << false << QList<int>{-1, 1, 2, 3};
    }

    void aDraggedPhotoSwapsReturnsOrLeaves()
    {
        QFETCH(QString, target);
        QFETCH(bool, animated);
        QFETCH(QList<int>, photos);
        CanvasRig rig;
        rig.fill(4);
        CollageRubberBand_SwapHandleItem *handle = rig.band()->swapHandle();
        // The region must be hovered first, since that shows the handle and puts it in place. Its
        // position is read only afterwards.
        rig.hover(rig.regionCentre(0) + QPointF(30, 30));
        const QPointF h = handle->pos();
        QPointF end = rig.regionCentre(3);
        if (target == QLatin1String("home"))
            end = rig.regionCentre(0) + QPointF(20, 0);
        else if (target == QLatin1String("margin"))
            end = QPointF(0, rig.layout()->boundingRect().bottom() + 25);
        // The target in the margin lies 25 below the collage, so the view must be large enough to
        // show it for the pointer to get there.
        QVERIFY(rig.visible(end));
        QSignalSpy changed(rig.item(), &CollageGraphicsItem::imageChanged);
        rig.hover(h);
        QVERIFY(handle->isHovered());
        rig.press(h);
        // The handle carries a picture only while a photo is being dragged; the release must clear
        // it again.
        QVERIFY(!handle->image().isNull());
        rig.moveTo((h + end) / 2);
        rig.moveTo(end);
        // The picture keeps its distance to the pointer (to the rounding of a pixel).
        QVERIFY((handle->pos() - end).manhattanLength() <= 1.5);
        rig.release(end);
        QVERIFY(handle->image().isNull());
        QCOMPARE(rig.item()->isAnimating(), animated);
        if (animated) {
            // During the animation the change is not announced yet and fast mode outlasts the
            // release. Both are settled when the animation ends.
            QCOMPARE(changed.count(), 0);
            QVERIFY(rig.view()->isFastMode());
            QVERIFY(LvTest::waitFor([&rig] { return !rig.item()->isAnimating(); }, 5000));
            QVERIFY(!rig.view()->isFastMode());
        }
        // All three cases announce exactly one change, even the photo that returns home and leaves
        // the list as it was.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(photoIndexes(*rig.item()), photos);
    }

    void escapeAsksToHideTheControlsUnlessAnObjectTookIt()
    {
        CanvasRig rig;
        SignalLog log(rig.band());
        QTest::keyClick(rig.view(), Qt::Key_Escape);
        QCOMPARE(log.entries, QStringList{"hide"});
        // The new text item comes up selected, so the next Escape goes to the object layer. It
        // clears the selection and the log keeps its single entry.
        rig.panel()->propertyDialog()->createNewTextItem();
        QCOMPARE(rig.tab.objectControlItem()->selectedItemList().size(), 1);
        QTest::keyClick(rig.view(), Qt::Key_Escape);
        QCOMPARE(log.entries, QStringList{"hide"});
        QVERIFY(rig.tab.objectControlItem()->selectedItemList().isEmpty());
        // Other keys are not the rubber band's.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // The second argument says whether an object has already taken the event, and false as the
        // result means the band leaves the key to others.
        QVERIFY(!rig.band()->keyEvent(&other, false));
    }

    void anObjectUnderThePointerTakesIt()
    {
        CanvasRig rig;
        rig.fill(4);
        rig.panel()->propertyDialog()->createNewTextItem();
        EditorObjectItem *text = rig.tab.objectControlItem()->allItemList().value(0);
        QVERIFY(text);
        // The new item is deselected first, so that the one selected item at the end can only come
        // from the press on it.
        rig.tab.objectControlItem()->clearSelection();
        const QPointF onText = text->mapToScene(text->boundingRect().center());
        const QPointF offText = rig.regionCentre(3) + QPointF(40, 40);
        QVERIFY(!text->sceneBoundingRect().contains(offText));
        // Hovering a photo first gives the band a region and a visible handle to lose when the
        // pointer moves onto the text.
        rig.hover(offText);
        QCOMPARE(rig.band()->regionIndex(), 3);
        QVERIFY(rig.band()->swapHandle()->isVisible());
        SignalLog log(rig.band());
        rig.hover(onText);
        QCOMPARE(rig.band()->regionIndex(), -1);
        QVERIFY(!rig.band()->swapHandle()->isVisible());
        rig.press(onText);
        rig.release(onText);
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(rig.tab.objectControlItem()->selectedItemList().size(), 1);
    }

    void doubleClicksAreNotConsumed()
    {
        CanvasRig rig;
        rig.fill(1);
        rig.hover(rig.regionCentre(0));
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        // The event goes straight to the band without passing through a view, so its scene
        // position has to be filled in by hand.
        event.setScenePos(rig.regionCentre(0));
        event.setButton(Qt::LeftButton);
        QVERIFY(!rig.band()->mouseEvent(&event, false));
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(rig.regionCentre(0));
        // A plain move at the same point is consumed, which shows that the refusal above is due to
        // the double click and not to the position.
        QVERIFY(rig.band()->mouseEvent(&move, false));
        // Told that an object took it, the rubber band lets go of its hover.
        QVERIFY(!rig.band()->mouseEvent(&move, true));
        QCOMPARE(rig.band()->regionIndex(), -1);
    }

    void hoverShowsTheOutlinesUntilThePointerLeaves()
    {
        CanvasRig rig;
        QVERIFY(!rig.band()->isHovered());
        rig.hover(QPointF(10, 10));
        QVERIFY(rig.band()->isHovered());
        QEvent leave(QEvent::Leave);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the state can be checked on the next line.
        QApplication::sendEvent(rig.view(), &leave);
        QVERIFY(!rig.band()->isHovered());
    }
};

LV_TEST_CLASS(TstRubberBand)
#include "tst_rubberband.moc"

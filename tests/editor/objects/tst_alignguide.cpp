// Snapping a moved or resized object to the picture's edges and centre lines and to
// the other objects of a real layer, the lines shown where it is aligned, the snap
// modifier, straightening of line-like objects and resizing turned objects. The
// picture is (-50, -50, 100, 100); the guide is a child of the layer, as the
// selection frame makes it.
#include "LvTest.h"

#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectSizeGuideItem.h"
#include "ObjectLayerFixture.h"

#include <QKeyEvent>

using namespace ObjectLayerTest;

namespace
{

using AlignLine = EditorObjectAlignGuideItem::Line;

const QRectF kAlignPicture(-50, -50, 100, 100);
const QRectF kAlignSquare(-10, -10, 20, 20);

AlignLine alignLine(int x1, int y1, int x2, int y2)
{
    return AlignLine(QPoint(x1, y1), QPoint(x2, y2));
}

struct AlignFixture {
    AlignFixture()
        : fixture(kAlignPicture)
        , guide(new EditorObjectAlignGuideItem(fixture.layer, fixture.layer))
    {
    }
    RectObjectItem *add(const QPointF &pos, const QRectF &rect = kAlignSquare, bool lineLike = false)
    {
        RectObjectItem *item = object(pos, rect, QColor(230, 90, 40), lineLike);
        fixture.layer->addItem(item);
        return item;
    }
    Layer fixture;
    EditorObjectAlignGuideItem *guide;
};

// A mouse event of a drag with the left button, with the keyboard modifiers held.
void alignDragEvent(EditorObjectControlItem *layer, QEvent::Type type, const QPointF &scenePos,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setModifiers(modifiers);
    layer->mouseEvent(&event);
}

} // namespace

class TstAlignGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapsWithinThreeScreenPixels_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("zoom 2, 1.5 units") << 2.0 << 1.5 << true;
        QTest::newRow("zoom 2, 1.6 units") << 2.0 << 1.6 << false;
        QTest::newRow("zoom 0.5, 6 units") << 0.5 << 6.0 << true;
        QTest::newRow("zoom 0.5, 6.1 units") << 0.5 << 6.1 << false;
    }
    void snapsWithinThreeScreenPixels()
    {
        QFETCH(double, zoom);
        QFETCH(double, gap);
        QFETCH(bool, snaps);
        AlignFixture f;
        RectObjectItem *moving = f.add(QPointF(0, 25));
        f.guide->setZoom(zoom);
        f.guide->start(moving, true);
        // The left edge gap units right of the picture's left edge; every other
        // guide far away.
        QPointF pos(-40 + gap, 25);
        QCOMPARE(f.guide->adjustPosition(pos), snaps);
        QCOMPARE(pos, QPointF(snaps ? -40 : -40 + gap, 25));
    }

    void centreSnapsWithALineOverPictureAndObject()
    {
        AlignFixture f;
        RectObjectItem *moving = f.add(QPointF(30, 70));
        f.guide->start(moving, true);
        QPointF pos(2, 70);
        QVERIFY(f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(0, 70));
        moving->setPos(pos);
        f.guide->updateLines(false);
        QVERIFY(f.guide->isVisible());
        // From the picture's top to the object's bottom.
        QCOMPARE(f.guide->lineList(), QList<AlignLine>({ alignLine(0, -50, 0, 80) }));
        QVERIFY(f.guide->boundingRect().contains(QPointF(0, 80)));
    }

    void equalDistancesTakeTheEarlierGuide_data()
    {
        QTest::addColumn<QList<QPointF>>("others");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("proposed");
        QTest::addColumn<double>("x");
        // Left edge 2 right of x = 0, right edge 2 left of the picture's right edge.
        QTest::newRow("origin line before the right edge")
            << QList<QPointF>() << QRectF(-23, -10, 46, 20) << QPointF(25, 20) << 23.0;
        // Left edge 2 right of the picture's, right edge 2 left of an object's left.
        QTest::newRow("picture before an object")
            << QList<QPointF>({ QPointF(-16, -30) }) << kAlignSquare << QPointF(-38, 20) << -40.0;
        // An object's right edge 2 left of ours, another's left edge 2 right of ours:
        // the lower one in the stacking order wins.
        QTest::newRow("lower object first")
            << QList<QPointF>({ QPointF(-2, -30), QPointF(42, -30) }) << kAlignSquare << QPointF(20, 20) << 18.0;
        QTest::newRow("lower object first, swapped")
            << QList<QPointF>({ QPointF(42, -30), QPointF(-2, -30) }) << kAlignSquare << QPointF(20, 20) << 22.0;
    }
    void equalDistancesTakeTheEarlierGuide()
    {
        QFETCH(QList<QPointF>, others);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, proposed);
        QFETCH(double, x);
        AlignFixture f;
        for (const QPointF &p : others)
            f.add(p);
        RectObjectItem *moving = f.add(QPointF(0, 100), rect);
        f.guide->start(moving, true);
        QPointF pos = proposed;
        QVERIFY(f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(x, proposed.y()));
    }

    void alignedWithTwoObjectsShowsBothLines()
    {
        AlignFixture f;
        f.add(QPointF(-30, -30)); // A: (-40, -40) to (-20, -20)
        f.add(QPointF(30, 30)); // B: (20, 20) to (40, 40)
        RectObjectItem *moving = f.add(QPointF(0, 100));
        f.guide->start(moving, true);
        // One unit off B's column and A's row.
        QPointF pos(31, -29);
        QVERIFY(f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(30, -30));
        moving->setPos(pos);
        f.guide->updateLines(false);
        QVERIFY(f.guide->isVisible());
        const QList<AlignLine> expected = {
            // Vertical: B's centre down to ours, B's left and right edges over both.
            alignLine(30, 30, 30, -30),
            alignLine(20, -40, 20, 40),
            alignLine(40, -40, 40, 40),
            // Horizontal: A's centre across to ours, A's top and bottom over both.
            alignLine(-30, -30, 30, -30),
            alignLine(-40, -40, 40, -40),
            alignLine(-40, -20, 40, -20),
        };
        QCOMPARE(f.guide->lineList(), expected);
        // A hidden object guides nothing.
        f.fixture.layer->setVisibilityOfItem(f.fixture.layer->activeItemList(false).at(0), false);
        f.guide->updateLines(false);
        QCOMPARE(f.guide->lineList(), expected.mid(0, 3));
    }

    void snapModifierSwitchesGuidesOffAndOn()
    {
        AlignFixture f;
        RectObjectItem *moving = f.add(QPointF(30, 70));
        f.guide->start(moving, true);
        QPointF pos(2, 70);
        QVERIFY(f.guide->adjustPosition(pos));
        moving->setPos(pos);
        f.guide->updateLines(false);
        QVERIFY(f.guide->isVisible());

        f.guide->setGuideEnabled(false);
        QVERIFY(!f.guide->isVisible());
        QVERIFY(f.guide->lineList().isEmpty());
        pos = QPointF(2, 70);
        QVERIFY(!f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(2, 70));
        moving->setPos(pos);
        f.guide->updateLines(false);
        QVERIFY(!f.guide->isVisible());

        // Back on: nothing shows until the next move.
        f.guide->setGuideEnabled(true);
        QVERIFY(!f.guide->isVisible());
        QVERIFY(f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(0, 70));
        moving->setPos(pos);
        f.guide->updateLines(false);
        QVERIFY(f.guide->isVisible());

        // Several objects dragged together: no object, nothing snaps or shows.
        f.guide->start(nullptr, false);
        pos = QPointF(2, 70);
        QVERIFY(!f.guide->adjustPosition(pos));
        QCOMPARE(pos, QPointF(2, 70));
        f.guide->updateLines(false);
        QVERIFY(!f.guide->isVisible());
        QVERIFY(!f.guide->adjustPosition(pos));
        f.guide->finish();
        QVERIFY(f.guide->isGuideEnabled());
        QVERIFY(!f.guide->item());
    }

    void lineObjectsStraighten_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QList<AlignLine>>("lines");
        const int end = int(Qt::AlignBottom | Qt::AlignRight);
        const int start = int(Qt::AlignTop | Qt::AlignLeft);
        // The object lies at (5, -20): far from every guide of the picture.
        QTest::newRow("end point, 2.9 off vertical") << end << QRectF(0, 0, 2.9, 60) << QRectF(0, 0, 0, 60)
                                                     << QList<AlignLine>({ alignLine(5, -20, 5, 40) });
        QTest::newRow("start point, 2.9 off vertical") << start << QRectF(0, 0, 2.9, 60)
                                                       << QRectF(2.9, 0, 0, 60)
                                                       << QList<AlignLine>({ alignLine(8, -20, 8, 40) });
        QTest::newRow("3 off stays") << end << QRectF(0, 0, 3, 60) << QRectF(0, 0, 3, 60) << QList<AlignLine>();
        QTest::newRow("start point, 2 off horizontal") << start << QRectF(0, 0, 60, -2)
                                                       << QRectF(0, -2, 60, 0)
                                                       << QList<AlignLine>({ alignLine(5, -22, 65, -22) });
    }
    void lineObjectsStraighten()
    {
        QFETCH(int, handle);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QFETCH(QList<AlignLine>, lines);
        AlignFixture f;
        RectObjectItem *line = f.add(QPointF(5, -20), QRectF(-20, -20, 40, 40), true);
        f.guide->start(line, true);
        QRectF r = rect;
        f.guide->adjustRect(r, Qt::Alignment(handle));
        QCOMPARE(r, expected);
        line->setRect(r);
        f.guide->updateLines(true);
        QCOMPARE(f.guide->lineList(), lines);
        QCOMPARE(f.guide->isVisible(), !lines.isEmpty());
        // Other objects are not straightened.
        RectObjectItem *box = f.add(QPointF(5, -20), QRectF(-20, -20, 40, 40));
        f.guide->start(box, true);
        r = rect;
        QVERIFY(!f.guide->adjustDiagonalShape(r, Qt::Alignment(handle)));
        QCOMPARE(r, rect);
    }

    void resizingTurnedObjects_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("edges"); // 0: no snap
        const QRectF wide(-20, -10, 40, 20);
        const int corner = int(Qt::AlignBottom | Qt::AlignRight);
        const int bottom = int(Qt::AlignBottom);
        // Each object's scene box ends 1.3 to 2 units short of the picture's bottom
        // (or right) edge, and only that edge is near a guide.
        QTest::newRow("upright corner") << 0.0 << QPointF(0, 38) << wide << corner
                                        << int(Qt::AlignRight | Qt::AlignBottom);
        QTest::newRow("upright side") << 0.0 << QPointF(0, 38) << wide << bottom << bottom;
        // Stored left edge of a mirrored object: the right one on the canvas.
        QTest::newRow("mirrored, upright side") << 0.0 << QPointF(28, 0) << QRectF(20, -10, -40, 20)
                                                << int(Qt::AlignLeft) << int(Qt::AlignRight);
        QTest::newRow("30 degrees, side") << 30.0 << QPointF(0, 30) << wide << bottom << 0;
        QTest::newRow("30 degrees, corner") << 30.0 << QPointF(0, 30) << wide << corner << bottom;
        QTest::newRow("-330 degrees, corner") << -330.0 << QPointF(0, 30) << wide << corner << bottom;
        // A quarter turn counts as turned: sides do not snap, a corner snaps one edge.
        QTest::newRow("quarter turn, side") << 90.0 << QPointF(0, 28) << wide << int(Qt::AlignRight) << 0;
        QTest::newRow("quarter turn, corner") << 90.0 << QPointF(0, 28) << wide << corner << bottom;
    }
    void resizingTurnedObjects()
    {
        QFETCH(double, rotation);
        QFETCH(QPointF, pos);
        QFETCH(QRectF, rect);
        QFETCH(int, handle);
        QFETCH(int, edges);
        AlignFixture f;
        RectObjectItem *item = f.add(pos, rect);
        item->setRotation(rotation);
        f.guide->start(item, true);
        QRectF r = item->rect();
        QCOMPARE(f.guide->adjustRect(r, Qt::Alignment(handle)), edges != 0);
        if (edges == 0) {
            QCOMPARE(r, item->rect());
            return;
        }
        QCOMPARE(int(f.guide->snappedEdges()), edges);
        item->setRect(r);
        const QRectF box = item->sceneRectForGuide(item->rect());
        const bool alongX = edges == int(Qt::AlignRight);
        QVERIFY2(qAbs((alongX ? box.right() : box.bottom()) - 50) < 1e-9, qPrintable(QString::number(box.bottom())));
        f.guide->updateLines(true);
        QVERIFY(f.guide->isVisible());
        QVERIFY(f.guide->lineList().contains(alongX ? alignLine(50, -50, 50, 50) : alignLine(-50, 50, 50, 50)));
    }

    // Drawing a new object by dragging in draw mode goes through both guides of the
    // layer's selection frame: squared first, else snapped; Alt stops both.
    void drawingUsesTheGuides_data()
    {
        QTest::addColumn<bool>("lineLike");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("release");
        // Alt: 0 never, 1 held from the press, 2 pressed after a first move, 3 pressed
        // and released again before the last move.
        QTest::addColumn<int>("alt");
        QTest::addColumn<QRectF>("drawn");
        QTest::newRow("squared") << false << QPointF(-40, -40) << QPointF(0, 1.5) << 0
                                 << QRectF(-40, -40, 40.75, 40.75);
        QTest::newRow("right edge on the picture's")
            << false << QPointF(10, -40) << QPointF(48.5, 20) << 0 << QRectF(10, -40, 40, 60);
        QTest::newRow("Alt held") << false << QPointF(10, -40) << QPointF(48.5, 20) << 1
                                  << QRectF(10, -40, 38.5, 60);
        QTest::newRow("Alt pressed while dragging")
            << false << QPointF(10, -40) << QPointF(48.5, 20) << 2 << QRectF(10, -40, 38.5, 60);
        QTest::newRow("Alt pressed and released")
            << false << QPointF(10, -40) << QPointF(48.5, 20) << 3 << QRectF(10, -40, 40, 60);
        QTest::newRow("line straightened") << true << QPointF(-30, -30) << QPointF(10, -28) << 0
                                           << QRectF(-30, -30, 40, 0);
    }
    void drawingUsesTheGuides()
    {
        QFETCH(bool, lineLike);
        QFETCH(QPointF, press);
        QFETCH(QPointF, release);
        QFETCH(int, alt);
        QFETCH(QRectF, drawn);
        Layer fixture(kAlignPicture);
        EditorObjectControlItem *layer = fixture.layer;
        std::unique_ptr<RectObjectItem> reference(
            object(QPointF(0, 0), QRectF(-5, -5, 10, 10), Qt::blue, lineLike));
        layer->setRefItem(QStringLiteral("shape"), reference.get());
        layer->setTouchMode(0);
        EditorObjectAlignGuideItem *align = layer->rubberBand()->alignGuide();
        EditorObjectSizeGuideItem *size = layer->rubberBand()->sizeGuide();
        QVERIFY(!align->isVisible() && !size->isVisible());

        const Qt::KeyboardModifiers held = alt == 1 ? Qt::AltModifier : Qt::NoModifier;
        alignDragEvent(layer, QEvent::GraphicsSceneMousePress, press, held);
        alignDragEvent(layer, QEvent::GraphicsSceneMouseMove, (press + release) / 2, held);
        if (alt >= 2) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            QVERIFY(!layer->keyEvent(&down));
            QVERIFY(!size->isVisible() && !align->isVisible());
        }
        if (alt == 3) {
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            QVERIFY(!layer->keyEvent(&up));
        }
        alignDragEvent(layer, QEvent::GraphicsSceneMouseMove, release, held);
        // The size guide stays up for a box until Alt goes down; the lines show where
        // the alignment guide holds the object.
        const bool squared = drawn.width() == drawn.height();
        QCOMPARE(size->isVisible(), !lineLike && alt != 2);
        QCOMPARE(align->isVisible(), !squared && (alt == 0 || alt == 3));
        alignDragEvent(layer, QEvent::GraphicsSceneMouseRelease, release, held);

        QVERIFY(!align->isVisible() && !size->isVisible());
        QVERIFY(!align->item() && !size->item());
        QCOMPARE(layer->activeItemList(false).size(), 1);
        EditorObjectItem *item = layer->lastActiveItem(false);
        QCOMPARE(item->mapRectToScene(item->rect()).normalized(), drawn);
    }
};

LV_TEST_CLASS(TstAlignGuide)
#include "tst_alignguide.moc"

// The shape object's geometry and its caches: straight and bent lines, handles that
// snap straight, mirrored bends, arrow widths, heads and tapers, rounded corners,
// the pen's limits, arrows without pen or length; one outline build per change,
// hit paths of thin dashed lines, mirrored bounds, outline widths, the outer shadow
// padding, and vector figures that keep or lose their proportions.
#include "LvTest.h"

#include "EditorObjectShapeItem.h"
#include "GraphicsScene.h"
#include "ObjectLayerFixture.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace
{

using Shape = std::unique_ptr<EditorObjectShapeItem>;

// A shape of a picture of refW x refH over rect.
Shape geometryShape(const QString &type, const QRectF &rect, const QSizeF &ref = QSizeF(1000, 1000))
{
    // The caller owns the shape through the unique_ptr. Nothing places it in a scene or moves it,
    // so unless a test calls setPos() or setAngle(), item and scene coordinates are the same
    // numbers.
    Shape item(new EditorObjectShapeItem(type));
    // The reference size sets the scale of the pen: a tenth of its shorter side at stroke width
    // 100. With the default 1000 x 1000 that is 100, so a stroke width of 10 draws a pen of 10.
    item->setReferenceSize(ref);
    item->setRect(rect);
    return item;
}

// Dashes are given as "4:2" and, as always with QPen, count in pen widths: at width 10 that is 40
// on and 20 off, before the round caps lengthen each dash by 5 at both ends. An empty string
// leaves the pen solid.
QPen geometryPen(double width, const QString &dashes = QString())
{
    QPen pen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (!dashes.isEmpty()) {
        QVector<qreal> pattern;
        for (const QString &part : dashes.split(QLatin1Char(':')))
            pattern << part.toDouble();
        pen.setDashPattern(pattern);
    }
    return pen;
}

// The height of what the path covers between x0 and x1.
double geometryHeightBetween(const QPainterPath &path, double x0, double x1)
{
    // The path is cut as a filled area with a strip from -1000 to 1000, so shapes have to stay
    // within that height. Where the path has nothing in the strip the result is 0.
    QPainterPath band;
    band.addRect(QRectF(x0, -1000, x1 - x0, 2000));
    return path.intersected(band).boundingRect().height();
}

void geometryPaint(EditorObjectShapeItem *item)
{
    // Only the effect of painting on the item's caches counts here. The image is never read, which
    // is why it is not cleared first.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    item->paint(&painter, item->boundingRect());
}

bool geometryWriteCircle(const QString &path, double w, double h)
{
    // The ellipse touches all four sides of the page: 200 x 100 gives centre and radii of 100 and
    // 50. The figure's own bounds therefore equal w x h, which the tests on proportions rely on.
    // The result is false when the file can't be written.
    return LvTest::writeFile(path,
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                       "<ellipse cx=\"%3\" cy=\"%4\" rx=\"%3\" ry=\"%4\"/></svg>")
            .arg(w)
            .arg(h)
            .arg(w / 2)
            .arg(h / 2)
            .toUtf8());
}

} // namespace

// One scene mouse event through the layer, the left button held while dragging.
void geometryGesture(EditorObjectControlItem *layer, QEvent::Type type, const QPointF &p)
{
    // The event is handed straight to the layer, without a view in between, so only the scene
    // position and the buttons are filled in.
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(p);
    // Follows Qt's convention: button() names the button that caused the event, so it is empty for
    // a move, while buttons() holds those still down, so it is empty after the release.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    layer->mouseEvent(&event);
}

// Most tests come as a table in a _data slot and a body that runs once per row. Outlines are
// checked directly on makeLinePath(), makeArrowPath() and makePath(), whose out parameters are
// preset to values the test does not expect where that matters; cached results are read through
// paint(), boundingPath() and paintCache().
class TstShapeGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before all other slots. If the bundle fails to load, Qt Test skips the rest of the
    // class.
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    // The user drags the inner handle of a selected line on the object layer: the
    // line bends, or snaps straight within three screen pixels across.
    void bendByDraggingTheHandle_data()
    {
        // The snap distance is fixed on the screen, so in scene units it is 3 / zoom: 3 at zoom 1
        // and 1.5 at zoom 2. The same 2 units across therefore snap in the second row and stay in
        // the third.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("expectedAcross");

        QTest::newRow("bent") << 1.0 << 40.0 << 40.0;
        QTest::newRow("snapped straight") << 1.0 << 2.0 << 0.0;
        QTest::newRow("zoomed in: 2 units is 4 pixels") << 2.0 << 2.0 << 2.0;
    }

    void bendByDraggingTheHandle()
    {
        QFETCH(double, zoom);
        QFETCH(double, across);
        QFETCH(double, expectedAcross);
        ObjectLayerTest::Layer fixture;
        // View and layer get the same zoom, so that both agree on how many pixels a scene unit
        // takes.
        fixture.view.setZoom(zoom);
        fixture.layer->setZoom(zoom);
        auto *line = new EditorObjectShapeItem(QStringLiteral("line"));
        line->setReferenceSize(QSizeF(400, 300));
        // The rectangle is centred on the item's origin, so the middle of the line, where its
        // single inner handle starts, lies at the item's position (200, 150).
        line->setRect(QRectF(-100, 0, 200, 0));
        line->setPos(200, 150);
        fixture.layer->addItem(line);
        // Adding the item also selects it. The gesture depends on that, since it is the handle of
        // a selected line that gets dragged.
        QCOMPARE(fixture.layer->selectedItemList(), QList<EditorObjectItem *>({ line }));
        // Created after addItem(), so it counts only what the drag itself reports.
        QSignalSpy states(fixture.layer, &EditorObjectLayer::stateChanged);
        const QPointF handle = line->innerHandlePos(0);
        QCOMPARE(handle, QPointF(200, 150));
        geometryGesture(fixture.layer, QEvent::GraphicsSceneMousePress, handle);
        // Two moves show that the offset is taken from where the drag began and not summed up: the
        // handle ends 30 along, not 15 + 30 = 45.
        geometryGesture(fixture.layer, QEvent::GraphicsSceneMouseMove, handle + QPointF(15, across / 2));
        geometryGesture(fixture.layer, QEvent::GraphicsSceneMouseMove, handle + QPointF(30, across));
        geometryGesture(fixture.layer, QEvent::GraphicsSceneMouseRelease, handle + QPointF(30, across));
        // Offsets are fractions of the line's length, x along it and y across it. 30 along a line
        // of 200 is 0.15, and 40 across is 0.2. Snapping clears only the part across.
        const QPointF o = line->innerHandleOffset(0);
        QVERIFY2(std::abs(o.x() - 30.0 / 200) < 1e-9 && std::abs(o.y() - expectedAcross / 200) < 1e-9,
            qPrintable(QStringLiteral("%1 %2").arg(o.x()).arg(o.y())));
        // Dragging the handle bends the line but must not move the item, and the press, both moves
        // and the release together make one state.
        QCOMPARE(line->pos(), QPointF(200, 150));
        QCOMPARE(states.count(), 1);
        // The painted line runs through the handle.
        QVERIFY(line->boundingPath(QSizeF(1, 1)).contains(line->mapFromScene(line->innerHandlePos(0))));
    }

    void straightLines_data()
    {
        // Only the part of a bend across the line decides whether it counts, with a limit of 0.01
        // of the length. The diagonal of 200 x 100 is about 223.6 long, so 0.0099 is some 2.2
        // units across and still straight, while 0.2 along the line does not matter at all.
        QTest::addColumn<int>("segments");
        QTest::addColumn<QPointF>("bend");

        QTest::newRow("one segment, bend ignored") << 1 << QPointF(0.1, 0.3);
        QTest::newRow("two segments, no bend") << 2 << QPointF(0, 0);
        QTest::newRow("two segments, bend below 0.01 across") << 2 << QPointF(0.2, 0.0099);
        QTest::newRow("three segments, bends below 0.01 across") << 3 << QPointF(-0.1, -0.009);
    }

    void straightLines()
    {
        QFETCH(int, segments);
        QFETCH(QPointF, bend);
        Shape item = geometryShape(QStringLiteral("line"), QRectF(-100, -50, 200, 100));
        item->setLineSegmentCount(segments);
        // A bend is set by dragging its handle to where the offset puts it.
        const QRectF r = item->rect();
        // Length and direction of the diagonal, needed to turn a bend given as fractions along and
        // across the line into a point in the item's coordinates.
        const double len = std::hypot(r.width(), r.height());
        const double t = std::atan2(r.height(), r.width());
        // Both handles are set whatever the segment count. With one or two segments, the surplus
        // index must not disturb the line.
        for (int i = 0; i < 2; ++i) {
            // The resting place of handle i: halfway for two segments, at one and two thirds for
            // three. The 1.0 keeps the division from being done in integers.
            const QPointF base = r.topLeft() + (i + 1.0) / segments * QPointF(r.width(), r.height());
            // Rotates the bend by the line's angle and scales it by the length, the reverse of how
            // innerHandleOffset() reports it.
            const QPointF moved = base
                + len * QPointF(bend.x() * std::cos(t) - bend.y() * std::sin(t), bend.x() * std::sin(t) + bend.y() * std::cos(t));
            // Snap distance 0, so that a small bend reaches the shape as given and it is
            // makeLinePath() that has to ignore it.
            item->setInnerHandlePos(i, moved, 0, false);
        }
        QPointF end;
        // Both start with values that are wrong for a straight line, so the checks below prove
        // that makeLinePath() writes them.
        double angle = -1;
        bool bent = true;
        // a and b are the ends the line is laid out on, p and q the ends it is drawn between. A
        // straight line has to run from p to q and take nothing from a and b, not even its
        // direction: the angle stays 0.
        const QPointF a(0, 0), b(200, 100), p(5, 3), q(190, 95);
        const QPainterPath path = item->makeLinePath(a, b, p, q, &end, &angle, &bent);
        QCOMPARE(path.elementCount(), 2);
        QCOMPARE(QPointF(path.elementAt(0)), p);
        QCOMPARE(QPointF(path.elementAt(1)), q);
        QCOMPARE(end, q);
        QCOMPARE(angle, 0.0);
        QVERIFY(!bent);
    }

    void bentLinePassesItsKnots_data()
    {
        QTest::addColumn<bool>("curve");
        QTest::newRow("straight pieces") << false;
        QTest::newRow("spline") << true;
    }

    void bentLinePassesItsKnots()
    {
        QFETCH(bool, curve);
        Shape item = geometryShape(QStringLiteral("line"), QRectF(-100, 0, 200, 0));
        item->setLineSegmentCurve(curve);
        // A new line already has two segments, so handle 0 is the knot in the middle. Y grows
        // downwards, so -40 lies above the line, and 40 / 200 = 0.2 is well over the limit for a
        // bend.
        item->setInnerHandlePos(0, QPointF(0, -40), 0, false);
        QPointF end;
        double angle = 0;
        bool bent = false;
        const QPainterPath path
            = item->makeLinePath(QPointF(-100, 0), QPointF(100, 0), QPointF(-100, 0), QPointF(100, 0), &end, &angle, &bent);
        QVERIFY(bent);
        QCOMPARE(end, QPointF(100, 0));
        // Through the knot at the middle, 40 above the line (within a flattening step).
        QPainterPath probe;
        // A small disc in place of the exact point, because a flattened curve may pass slightly
        // beside the knot.
        probe.addEllipse(QPointF(0, -40), 0.5, 0.5);
        QVERIFY(path.intersects(probe) || path.contains(QPointF(0, -40)));
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(-100, 0));
        // Straight pieces arrive from the knot, rising 40 over 100; the spline that
        // does not bend at its ends arrives rising 40 + 120 / 6 over 100 (its second
        // derivative at the knot is 6 (0 - 2 (-40) + 0) / 4).
        const double arrived = std::remainder(angle, 360);
        // In degrees: about 21.8 for straight pieces and 30.96 for the spline, positive because y
        // grows downwards. The remainder above brings the reported angle into -180 to 180 first,
        // so a full turn more or less makes no difference.
        const double expected = std::atan2(curve ? 60.0 : 40.0, 100.0) * 180 / M_PI;
        QVERIFY2(std::abs(arrived - expected) < 1e-6, qPrintable(QString::number(arrived)));
    }

    void handlesSnapStraight_data()
    {
        // The snap distance itself still snaps, and the side does not matter: -3 with a snap of 3
        // becomes 0. A snap of 0 turns snapping off, so even half a unit is kept.
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("snap");
        QTest::addColumn<double>("expectedAcross");

        QTest::newRow("within the snap") << 2.5 << 3.0 << 0.0;
        QTest::newRow("on the snap distance") << -3.0 << 3.0 << 0.0;
        QTest::newRow("beyond the snap") << 4.0 << 3.0 << 4.0;
        QTest::newRow("no snap") << 0.5 << 0.0 << 0.5;
    }

    void handlesSnapStraight()
    {
        QFETCH(double, across);
        QFETCH(double, snap);
        QFETCH(double, expectedAcross);
        // A horizontal line 200 long, turned and placed in the scene.
        Shape item = geometryShape(QStringLiteral("arrow"), QRectF(-100, 0, 200, 0));
        // The turn makes sure that along and across are measured in the line's own frame. In a
        // snap done on scene axes, the 30 degrees would mix the two.
        item->setPos(300, 200);
        item->setAngle(30);
        const QPointF scene = item->mapToScene(QPointF(30, across));
        item->setInnerHandlePos(0, scene, snap, false);
        // The part along the line survives the snap: 30 / 200 = 0.15 in every row.
        const QPointF o = item->innerHandleOffset(0);
        QVERIFY(std::abs(o.x() - 30.0 / 200) < 1e-12);
        QCOMPARE(o.y(), expectedAcross / 200);
        // The handle shows where it was put (snapped across).
        const QPointF shown = item->mapFromScene(item->innerHandlePos(0));
        QVERIFY(std::abs(shown.x() - 30) < 1e-9 && std::abs(shown.y() - expectedAcross) < 1e-9);
    }

    void handleIndexes_data()
    {
        // Lines and arrows have one handle fewer than segments. Other shapes have none, even when
        // a segment count is set on them.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("handles");

        QTest::newRow("line of one") << "line" << 1 << 0;
        QTest::newRow("line of two") << "line" << 2 << 1;
        QTest::newRow("arrow of three") << "arrow" << 3 << 2;
        QTest::newRow("rectangle") << "rect" << 3 << 0;
    }

    void handleIndexes()
    {
        QFETCH(QString, type);
        QFETCH(int, segments);
        QFETCH(int, handles);
        Shape item = geometryShape(type, QRectF(-100, -50, 200, 100));
        item->setLineSegmentCount(segments);
        // Runs from one below the first index to one past the last possible one. An index without
        // a handle gives a null drawer and a null point, so callers can probe without knowing the
        // count.
        for (int i = -1; i <= 2; ++i) {
            const bool valid = i >= 0 && i < handles;
            QCOMPARE(item->innerHandleDrawer(i) != nullptr, valid);
            if (!valid)
                QCOMPARE(item->innerHandlePos(i), QPointF());
        }
    }

    void mirroredBendStaysOnItsHandle_data()
    {
        // A negative width or height means the shape is mirrored that way. All four rectangles
        // cover the same area, from (-100, -50) to (100, 50).
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("plain") << QRectF(-100, -50, 200, 100);
        QTest::newRow("mirrored left to right") << QRectF(100, -50, -200, 100);
        QTest::newRow("mirrored top to bottom") << QRectF(-100, 50, 200, -100);
        QTest::newRow("mirrored both ways") << QRectF(100, 50, -200, -100);
    }

    void mirroredBendStaysOnItsHandle()
    {
        QFETCH(QRectF, rect);
        Shape item = geometryShape(QStringLiteral("line"), QRectF(-100, -50, 200, 100));
        // The bend is set on the plain rectangle and only then mirrored by setRect(), so the
        // stored offset has to be carried over to the mirrored line. The area is centred on the
        // origin, so -handle is the matching point on the other side: (20, -30) for (-20, 30) in
        // the plain row.
        item->setInnerHandlePos(0, QPointF(-20, 30), 0, false);
        item->setRect(rect);
        const QPointF handle = item->mapFromScene(item->innerHandlePos(0));
        // What the hit test covers (the painted line, mirrored as painted) holds the
        // handle, and not the point across the straight line from it.
        const QPainterPath hit = item->boundingPath(QSizeF(4, 4));
        QVERIFY(hit.contains(handle));
        QVERIFY(!hit.contains(-handle));
    }

    void arrowWidthShrinksOnShortArrows_data()
    {
        // An arrow needs seven pen widths to show its full head. Below that the pen is scaled by
        // length / (7 * pen): 50 / 70 is about 0.714, while 70 is exactly enough and gives 1.
        // Longer arrows are not scaled up.
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("scale");

        QTest::newRow("50 long") << 50.0 << 50.0 / 7 / 10;
        QTest::newRow("70 long, just fits") << 70.0 << 1.0;
        QTest::newRow("200 long") << 200.0 << 1.0;
    }

    void arrowWidthShrinksOnShortArrows()
    {
        QFETCH(double, length);
        QFETCH(double, scale);
        // The arrow is horizontal, so the height of its path is the spread of the head alone: 40
        // for pen 10 at full scale, about 28.6 at 0.714.
        Shape item = geometryShape(QStringLiteral("arrow"), QRectF(0, 0, length, 0));
        double reported = 0;
        QPainterPath guide;
        const QPainterPath path
            = item->makeArrowPath(QString(), QRectF(0, 0, length, 0), geometryPen(10), 0, &reported, &guide);
        QVERIFY(std::abs(reported - scale) < 1e-12);
        // The head's barbs lie 2 widths off the axis.
        QVERIFY(std::abs(path.boundingRect().height() - 4 * 10 * scale) < 1e-6);
        // Pins the number itself: the 50 long row has to give it and the others must not.
        QCOMPARE(std::abs(reported - 0.714) < 0.001, length == 50.0);
    }

    void arrowHeads_data()
    {
        // Each point is tested against the filled area of stem and head together. Points come in
        // pairs on either side of an edge, so a head that shifts by a unit or two fails. Some use
        // negative y and some positive, as the heads are symmetric about the axis.
        QTest::addColumn<QString>("head");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");

        // A straight arrow from 0 to 200 along y = 0, pen 10; the tip at 200.
        QTest::newRow("plain: the tip") << "" << QPointF(199, 0) << true;
        QTest::newRow("plain: beyond the tip") << "" << QPointF(201, 0) << false;
        QTest::newRow("plain: by the barb, 45 back and 19 off") << "" << QPointF(156, -19) << true;
        QTest::newRow("plain: beyond the barb, 21 off") << "" << QPointF(156, 21) << false;
        QTest::newRow("plain: before the barb") << "" << QPointF(154, 19) << false;
        // 8 off the axis is outside the stem, which reaches 5 at most with pen 10, so this row and
        // the next tell where the head itself begins.
        QTest::newRow("plain: in the notch, 40 back") << "" << QPointF(160, 8) << false;
        QTest::newRow("plain: past the notch, 30 back") << "" << QPointF(170, 8) << true;
        QTest::newRow("stealth_big: round join at its tip 11.5 back") << "stealth_big" << QPointF(193, 0) << true;
        QTest::newRow("stealth_big: past that join") << "stealth_big" << QPointF(194, 0) << false;
        QTest::newRow("stealth_big: by its barb, v = 48.6") << "stealth_big" << QPointF(134.5, -22) << true;
        QTest::newRow("stealth_big: beyond its barb") << "stealth_big" << QPointF(133.5, -22) << false;
        // Half the pen, 5, comes off the tip before the distance to the circle is counted: the
        // hollow one is probed at x = 183.3, the filled one at 188.5.
        QTest::newRow("o_open_big: hollow") << "o_open_big" << QPointF(200 - 5 - 11.7, 0) << false;
        QTest::newRow("o: filled") << "o" << QPointF(200 - 5 - 6.5, 0) << true;
        QTest::newRow("angle60_big: an open chevron") << "angle60_big" << QPointF(150, -11) << false;
        QTest::newRow("angle60_big: its arm") << "angle60_big" << QPointF(150, -24) << true;
        // Head names are case sensitive. "Stealth" is not "stealth" and falls back to the plain
        // head, so the point by the plain barb is inside.
        QTest::newRow("unknown name: the plain head") << "Stealth" << QPointF(156, -19) << true;
    }

    void arrowHeads()
    {
        QFETCH(QString, head);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        Shape item = geometryShape(QStringLiteral("arrow"), QRectF(0, 0, 200, 0));
        // Scale and guide are out parameters that this test does not look at.
        double scale = 0;
        QPainterPath guide;
        const QPainterPath path = item->makeArrowPath(head, QRectF(0, 0, 200, 0), geometryPen(10), 0, &scale, &guide);
        QCOMPARE(path.contains(point), inside);
    }

    void stemTapers_data()
    {
        // A stem narrows towards the tail only if it is solid, straight and has a head that allows
        // it. Each of the last four rows breaks one of these conditions and must keep the full pen
        // width.
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("dashes");
        QTest::addColumn<bool>("bent");
        QTest::addColumn<bool>("tapered");

        QTest::newRow("plain, straight, solid") << "" << "" << false << true;
        QTest::newRow("stealth") << "stealth" << "" << false << true;
        QTest::newRow("triangle60_big") << "triangle60_big" << "" << false << true;
        QTest::newRow("dashed") << "" << "4:2" << false << false;
        QTest::newRow("bent") << "" << "" << true << false;
        QTest::newRow("square head") << "square" << "" << false << false;
        QTest::newRow("angle60 head") << "angle60" << "" << false << false;
    }

    void stemTapers()
    {
        QFETCH(QString, head);
        QFETCH(QString, dashes);
        QFETCH(bool, bent);
        QFETCH(bool, tapered);
        Shape item = geometryShape(QStringLiteral("arrow"), QRectF(0, 0, 300, 0));
        // 6 across on a length of 300 is 0.02, just enough over the 0.01 limit to count as a bend
        // and yet too little to change the heights measured below by much.
        if (bent)
            item->setInnerHandlePos(0, QPointF(150, 6), 0, false);
        // The 3 passed to makeArrowPath() is the least stem width. Other tests pass 0 because they
        // do not measure the tail.
        double scale = 0;
        QPainterPath guide;
        const QPainterPath path
            = item->makeArrowPath(head, QRectF(0, 0, 300, 0), geometryPen(10, dashes), 3, &scale, &guide);
        // At the tail the stem is the pen wide, or narrowed to the stem minimum.
        const double tail = geometryHeightBetween(path, 0, 3);
        // The limits leave room on both sides: a tapered tail is near the minimum of 3, an even
        // one near the pen of 10.
        QVERIFY2(tapered ? tail < 4 : tail > 8, qPrintable(QString::number(tail)));
        // A third of the way along, the tapered stem has to be wider than at its tail, so a stem
        // that is merely thin all over fails. An even stem is still about the pen wide here.
        QVERIFY(geometryHeightBetween(path, 100, 101) > (tapered ? 4 : 9));
    }

    void roundedCorners_data()
    {
        // The radius is the shorter side times round / 200, cut to a whole number: 40 * 30 / 200 =
        // 6, 45 * 30 / 200 = 6.75 and also 6, 60 * 50 / 200 = 15.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("round");
        QTest::addColumn<double>("radius");

        QTest::newRow("100 x 40, round 30") << QSizeF(100, 40) << 30 << 6.0;
        QTest::newRow("100 x 45, truncated") << QSizeF(100, 45) << 30 << 6.0;
        QTest::newRow("60 x 100, round 50") << QSizeF(60, 100) << 50 << 15.0;
    }

    void roundedCorners()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, round);
        QFETCH(double, radius);
        const QRectF r(QPointF(0, 0), size);
        Shape item = geometryShape(QStringLiteral("roundedrect-fill"), r);
        item->setRound(round);
        double scale = 0;
        QPainterPath expected;
        expected.addRoundedRect(r, radius, radius);
        // A filled shape's path is its bare outline, so it can be compared with Qt's own rounded
        // rectangle element by element. No guide path is asked for, hence the nullptr.
        QCOMPARE(item->makePath(r, item->pen(), &scale, nullptr), expected);
    }

    void penWidthLimits_data()
    {
        // The limits, 1 to 100, apply when the pen is made and not when the setting is stored.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("drawnAs");

        QTest::newRow("-5 as 1") << -5 << 1;
        QTest::newRow("0 as 1") << 0 << 1;
        QTest::newRow("37") << 37 << 37;
        QTest::newRow("150 as 100") << 150 << 100;
    }

    void penWidthLimits()
    {
        QFETCH(int, setting);
        QFETCH(int, drawnAs);
        Shape item = geometryShape(QStringLiteral("rect"), QRectF(-50, -50, 100, 100), QSizeF(1000, 800));
        // The expected width is read from the shape at the permitted setting first, then compared
        // with the one the tested setting gives.
        item->setStrokeWidth(drawnAs);
        const double expected = item->pen().widthF();
        item->setStrokeWidth(setting);
        // The getter returns the setting as it was given, even when the pen is drawn with another
        // one: 150 stays 150.
        QCOMPARE(item->strokeWidth(), setting);
        QCOMPARE(item->pen().widthF(), expected);
        // A tenth of the shorter side at 100.
        QCOMPARE(expected, 80.0 * drawnAs / 100);
    }

    void arrowsWithoutPenOrLength_data()
    {
        // Both rows would make the ratio of length to pen widths meaningless, one with a zero
        // divisor and one with a zero length. The agreed answer is an empty path at scale 1.
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("pen");

        QTest::newRow("pen 0") << QRectF(0, 0, 200, 0) << 0.0;
        QTest::newRow("length 0") << QRectF(10, 10, 0, 0) << 10.0;
    }

    void arrowsWithoutPenOrLength()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, pen);
        Shape item = geometryShape(QStringLiteral("arrow"), rect);
        // Starts at 0, so the 1 checked below must have been written by makeArrowPath().
        double scale = 0;
        QPainterPath guide;
        const QPainterPath path = item->makeArrowPath(QStringLiteral("stealth"), rect, geometryPen(pen), 0, &scale, &guide);
        QVERIFY(path.isEmpty());
        QCOMPARE(scale, 1.0);
        // An arrow of a picture without size: bounds and shadows stay finite.
        Shape bare(new EditorObjectShapeItem(QStringLiteral("arrow")));
        bare->setRect(rect);
        // The outer shadow is switched on before the bounds are asked for, so that they are taken
        // with it. Without a reference size its length has to be 0.
        bare->setShadowMode(EditorObjectItem::OuterShadow);
        const QRectF b = bare->boundingRect();
        QVERIFY(std::isfinite(b.width()) && std::isfinite(b.height()));
        QCOMPARE(bare->shadowLength(EditorObjectItem::OuterShadow), 0.0);
    }

    void outlineIsBuiltOncePerChange()
    {
        Shape item = geometryShape(QStringLiteral("ellipse"), QRectF(-40, -30, 80, 60));
        geometryPaint(item.get());
        // The count is taken after the first paint and used as a base, so the test does not depend
        // on how many builds setting up the shape has caused.
        const int built = item->pathBuildCount();
        geometryPaint(item.get());
        QCOMPARE(item->pathBuildCount(), built);
        // The dash pattern is part of the key: no explicit invalidation needed.
        item->setStrokePattern(QStringLiteral("4:2"));
        geometryPaint(item.get());
        QCOMPARE(item->pathBuildCount(), built + 1);
        geometryPaint(item.get());
        QCOMPARE(item->pathBuildCount(), built + 1);
        // The corner rounding is part of the key too, and for every type: even an ellipse, which
        // has no corners, is built once more.
        item->setRound(10);
        geometryPaint(item.get());
        QCOMPARE(item->pathBuildCount(), built + 2);
    }

    void thinDashedLineHitsAcrossGrabSize()
    {
        // Pen 2 (a hundredth of 200), dashed.
        Shape item = geometryShape(QStringLiteral("line"), QRectF(-100, 0, 200, 0), QSizeF(2000, 2000));
        // The shorter side of 2000 gives 200 at full setting, so a setting of 1 gives 2.
        item->setStrokeWidth(1);
        QCOMPARE(item->pen().widthF(), 2.0);
        item->setStrokePattern(QStringLiteral("4:2"));
        const QPainterPath hit = item->boundingPath(QSizeF(10, 10));
        // Dashes of 4:2 at pen 2 are 8 on and 4 off, so steps of 1.5 land in the gaps as well, and
        // those must be hit like the dashes. The grab size of 10 reaches 5 to each side: 4.5 is
        // in, 5.5 is out. Stopping at 95 keeps the ends of the line out of it.
        for (double x = -95; x <= 95; x += 1.5) {
            QVERIFY2(hit.contains(QPointF(x, 4.5)) && hit.contains(QPointF(x, -4.5)), qPrintable(QString::number(x)));
            QVERIFY(!hit.contains(QPointF(x, 5.5)));
        }
    }

    void mirroredBounds_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("plain") << QRectF(-100, -50, 200, 100);
        QTest::newRow("mirrored left to right") << QRectF(100, -50, -200, 100);
        QTest::newRow("mirrored top to bottom") << QRectF(-100, 50, 200, -100);
    }

    void mirroredBounds()
    {
        QFETCH(QRectF, rect);
        // A line bent far out to one side: lopsided bounds, on the side the mirror
        // puts the bend.
        Shape item = geometryShape(QStringLiteral("line"), QRectF(-100, -50, 200, 100));
        // Set before the rectangle is mirrored, so the bounds must follow the bend to its new
        // side.
        item->setInnerHandlePos(0, QPointF(-150, 60), 0, false);
        item->setRect(rect);
        const QRectF m = item->boundingRect();
        // Left plus right is twice the distance of the middle from the origin. Unless the bounds
        // are clearly off centre, a mirror applied to the wrong side would go unnoticed below.
        QVERIFY(std::abs(m.left() + m.right()) > 20 || std::abs(m.top() + m.bottom()) > 20);
        // One unit beyond what is painted on every side.
        QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        GraphicsScene scene;
        // The scene takes ownership while the shape's unique_ptr still holds it. Until
        // removeItem() gives it back nothing may leave the function early, or the item would be
        // deleted twice; keep checks that can return out of this stretch.
        scene.addItem(item.get());
        QPainter painter(&image);
        // Drawn one to one, with the item's origin at pixel (300, 250).
        scene.render(&painter, QRectF(0, 0, 600, 500), QRectF(-300, -250, 600, 500));
        painter.end();
        scene.removeItem(item.get());
        QRect painted;
        // Collects the smallest rectangle around all pixels with any alpha, including faint
        // antialiased edges.
        for (int y = 0; y < 500; ++y) {
            for (int x = 0; x < 600; ++x) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    painted |= QRect(x, y, 1, 1);
            }
        }
        // Takes off the one unit of margin and moves the bounds to image coordinates.
        const QRectF inner = m.adjusted(1, 1, -1, -1).translated(300, 250);
        // QRect::right() and bottom() name the last pixel, so 1 is added to compare with the far
        // edges of a QRectF. One pixel of difference is allowed, as antialiasing spreads over
        // pixel borders.
        QVERIFY2(std::abs(painted.left() - inner.left()) <= 1 && std::abs(painted.right() + 1 - inner.right()) <= 1
                && std::abs(painted.top() - inner.top()) <= 1 && std::abs(painted.bottom() + 1 - inner.bottom()) <= 1,
            qPrintable(QStringLiteral("%1 %2 %3 %4 / %5 %6 %7 %8")
                           .arg(painted.left())
                           .arg(painted.right() + 1)
                           .arg(painted.top())
                           .arg(painted.bottom() + 1)
                           .arg(inner.left())
                           .arg(inner.right())
                           .arg(inner.top())
                           .arg(inner.bottom())));
    }

    void outlineWidths_data()
    {
        // The reference of 1000 x 800 makes 80 the full pen width, so stroke widths 10 and 20 are
        // pens of 8 and 16. Outlines of stroked shapes do not follow that same scale: 50 and 25
        // would be 40 and 20, but 6 is expected for both.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("strokeWidth");
        QTest::addColumn<int>("outline");
        QTest::addColumn<double>("width");

        QTest::newRow("filled, outline 5") << "rect-fill" << 10 << 5 << 4.0;
        QTest::newRow("stroked, pen 8, outline 50") << "rect" << 10 << 50 << 6.0;
        QTest::newRow("stroked, pen 16, outline 25") << "ellipse" << 20 << 25 << 6.0;
    }

    void outlineWidths()
    {
        QFETCH(QString, type);
        QFETCH(int, strokeWidth);
        QFETCH(int, outline);
        QFETCH(double, width);
        Shape item = geometryShape(type, QRectF(-100, -50, 200, 100), QSizeF(1000, 800));
        item->setStrokeWidth(strokeWidth);
        // The outline width has an effect only together with setOutlineEnabled(); the cache is
        // read after both are set.
        item->setOutlineWidth(outline);
        item->setOutlineEnabled(true);
        QVERIFY(std::abs(item->paintCache().outlineStrokeWidth - width) < 1e-9);
        // Half of it lies outside the shape's outline.
        const QRectF path = item->paintCache().pathRect;
        // The outline is centred on the edge of the shape, so its rectangle reaches half a width
        // further out: 2 on the left for an outline of 4.
        const QRectF all = item->paintCache().outlineRect;
        QVERIFY(std::abs((path.left() - all.left()) - width / 2) < 0.01);
    }

    void outerShadowPadding_data()
    {
        // Only square caps on a stroked shape need extra room, two pen widths each way: 20 for the
        // pen of 10. A filled shape has no stroke for the cap to apply to.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<double>("padding");

        QTest::newRow("square caps, pen 10") << "rect" << "square" << 20.0;
        QTest::newRow("round caps") << "rect" << "round" << 0.0;
        QTest::newRow("filled, square caps") << "rect-fill" << "square" << 0.0;
    }

    void outerShadowPadding()
    {
        QFETCH(QString, type);
        QFETCH(QString, cap);
        QFETCH(double, padding);
        Shape item = geometryShape(type, QRectF(-50, -50, 100, 100));
        item->setStrokeCap(cap);
        QCOMPARE(item->outerShadowPadding(), QPointF(padding, padding));
    }

    void figureProportions_data()
    {
        // Leaving distortion mode decides whether the proportions are locked again. A stretch of 5
        // percent either way counts as unintended and is undone, one of 20 percent is kept.
        QTest::addColumn<double>("stretch");
        QTest::addColumn<bool>("locked");

        QTest::newRow("stretched 1.2 times") << 1.2 << false;
        QTest::newRow("stretched 1.05 times") << 1.05 << true;
        QTest::newRow("squeezed to 0.95") << 0.95 << true;
    }

    void figureProportions()
    {
        QFETCH(double, stretch);
        QFETCH(bool, locked);
        // Declared before the shape, so the folder and the figure in it outlive the shape that
        // uses them.
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/circle.svg");
        QVERIFY(geometryWriteCircle(figure, 100, 100));
        Shape item(new EditorObjectShapeItem(QStringLiteral("vector-fill")));
        item->setReferenceSize(QSizeF(1000, 1000));
        item->setShapeVectorFile(figure);
        // A figure starts with its proportions locked.
        QVERIFY(item->keepAspectRatio());
        // Distortion lifts the lock for the time being. Without it, setRect() would fit the
        // rectangle to the circle's ratio of 1 and the 120 x 100 of the first row would never be
        // stored.
        item->setDistortionEnabled(true);
        item->setRect(QRectF(-50 * stretch, -50, 100 * stretch, 100));
        QCOMPARE(item->rect().width(), 100 * stretch);
        item->setDistortionEnabled(false);
        QCOMPARE(item->keepAspectRatio(), locked);
        // When locked, the rectangle is fitted back to the square figure at once, without another
        // setRect(); otherwise the stretched width stays.
        const QRectF r = item->rect();
        if (locked)
            QVERIFY(std::abs(r.width() - r.height()) < 1e-9);
        else
            QCOMPARE(r.width(), 100 * stretch);
    }

    void figuresKeepTheirAspect()
    {
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/wide.svg");
        QVERIFY(geometryWriteCircle(figure, 200, 100));
        Shape item(new EditorObjectShapeItem(QStringLiteral("vector-fill")));
        item->setReferenceSize(QSizeF(1000, 1000));
        item->setShapeVectorFile(figure);
        QCOMPARE(item->shapeVectorSize(), QSizeF(200, 100));
        // The figure is twice as wide as high, so a square of 120 is cut down to 120 x 60.
        item->setRect(QRectF(-60, -60, 120, 120));
        QCOMPARE(item->rect().size(), QSizeF(120, 60));
        // The figure fills its rectangle.
        QCOMPARE(item->paintCache().pathRect, item->rect());
        // With the lock off, the rectangle is taken as given and the figure is stretched to fill
        // it.
        item->setKeepAspectRatio(false);
        item->setRect(QRectF(-60, -60, 120, 120));
        QCOMPARE(item->rect().size(), QSizeF(120, 120));
        QCOMPARE(item->paintCache().pathRect, item->rect());
        // Locked again: the rectangle is refitted at once.
        item->setKeepAspectRatio(true);
        QCOMPARE(item->rect().size(), QSizeF(120, 60));
        // No lock on other shapes.
        Shape box = geometryShape(QStringLiteral("rect"), QRectF(-60, -60, 120, 120));
        // The call is accepted and has no effect.
        box->setKeepAspectRatio(true);
        QVERIFY(!box->keepAspectRatio());
    }

    void flatFiguresKeepTheGivenRectangle()
    {
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/flat.svg");
        QVERIFY(LvTest::writeFile(figure,
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 10 L100 10\"/></svg>"));
        Shape item(new EditorObjectShapeItem(QStringLiteral("vector")));
        item->setReferenceSize(QSizeF(1000, 1000));
        item->setShapeVectorFile(figure);
        // A horizontal stroke has no height, so there is no usable ratio of width to height to fit
        // a rectangle to.
        QCOMPARE(item->shapeVectorSize().height(), 0.0);
        item->setRect(QRectF(-50, -20, 100, 40));
        QCOMPARE(item->rect(), QRectF(-50, -20, 100, 40));
        // Locking again and leaving distortion mode are the two steps that refit a rectangle at
        // once. Neither may touch it here.
        item->setKeepAspectRatio(false);
        item->setKeepAspectRatio(true);
        item->setDistortionEnabled(true);
        item->setDistortionEnabled(false);
        QCOMPARE(item->rect(), QRectF(-50, -20, 100, 40));
    }

    void flipsOnlyFigures()
    {
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/wedge.svg");
        QVERIFY(LvTest::writeFile(figure,
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L100 50 L0 100 Z\"/></svg>"));
        Shape item(new EditorObjectShapeItem(QStringLiteral("vector-fill")));
        item->setReferenceSize(QSizeF(1000, 1000));
        item->setShapeVectorFile(figure);
        item->setRect(QRectF(-50, -50, 100, 100));
        // The wedge points right: its right end is thin.
        QVERIFY(item->paintCache().path.contains(QPointF(-45, 40)));
        // At 5 from the thick end the wedge reaches 47.5 to either side of the axis, and 5 from
        // the point only 2.5. A point 40 off the axis therefore tells which end is which: it is
        // inside on the left before the flip and inside on the right after it.
        item->flipContent(true);
        QVERIFY(!item->paintCache().path.contains(QPointF(-45, 40)));
        QVERIFY(item->paintCache().path.contains(QPointF(45, 40)));
        // A second flip with the other argument comes before the reset, which has to undo both
        // together.
        item->flipContent(false);
        item->resetFlipContent();
        QVERIFY(item->paintCache().path.contains(QPointF(-45, 40)));

        Shape box = geometryShape(QStringLiteral("rect-fill"), QRectF(-50, -50, 100, 100));
        QVERIFY(!box->isFlipContentSupported());
        const QPainterPath before = box->paintCache().path;
        // On a shape that does not support it, flipping is a call without effect, so the cached
        // outline stays equal.
        box->flipContent(true);
        QCOMPARE(box->paintCache().path, before);
    }
};

// The class with Q_OBJECT is defined in a source file, not in a header, so the moc output has to
// be included here, after the full definition.
LV_TEST_CLASS(TstShapeGeometry)
#include "tst_shapegeometry.moc"

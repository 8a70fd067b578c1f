// Nodes and lines of a collage template (equations, distances, projections,
// crossings, ordering), the regions (orientation, area, centroid, containment,
// spacing inset, outlines, handle point, the empty-region pattern) and the fitting,
// zooming, scrolling and sliding of a region's photo.
#include "CollageTemplateFixture.h"

#include "CollageTemplateHelper.h"
#include "CoResource.h"

#include <QPainter>

using namespace CollageFixture;

namespace {

// Nodes owned by a test, with a region over them in ring order.
struct GeometryRing
{
    // The region is given plain pointers to the nodes. Holding each node by unique_ptr keeps its
    // address when the vector grows, and as the region is declared after the nodes it is destroyed
    // before them.
    std::vector<std::unique_ptr<CollageTemplateNode>> nodes;
    CollageTemplateRegion region;

    explicit GeometryRing(const QList<QPointF> &points)
    {
        for (const QPointF &p : points) {
            nodes.push_back(std::make_unique<CollageTemplateNode>(p.x(), p.y(), false));
            region.addNode(nodes.back().get());
        }
    }
    // Corners as the vertex list (no scale: scaled equals base), spacing 0, sharp.
    void layOut(double radius = 0, bool noisy = false)
    {
        // The outline is built from the vertices, so updateVertices() has to come first. Moving a
        // node changes neither until this runs again.
        region.updateVertices(1000, 1000, 0, 0);
        region.updatePath(1000, 1000, radius, noisy);
    }
};

// Returns the raw path elements in drawing order. For straight outlines these are the corners,
// with a closing point that may repeat the first; for curves they would include the control
// points.
QList<QPointF> geometryPathPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return points;
}

// A 398 x 398 square about the origin: bounds after a turn of 0 degrees are 400 x 400.
GeometryRing *geometryPlacementSquare()
{
    // The caller owns the ring; the tests hand it straight to a unique_ptr. It is laid out here
    // because the placement of a photo is measured on the region's bounds.
    auto *ring = new GeometryRing({{-199, -199}, {199, -199}, {199, 199}, {-199, 199}});
    ring->layOut();
    return ring;
}

// One opaque colour all over: the placement tests read only sizes and rectangles, and
// captureAndFrame() can tell photo from transparency by this colour.
QImage geometryPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// The tests build their own rings and photos. The background pattern is a setting shared beyond
// one test, so patternKeepsPixelSize() sets it back to false at its end.
class TstTemplateGeometry : public QObject
{
    Q_OBJECT

private slots:
    void lineEdgeCases_data();
    void lineEdgeCases();
    void regionShape();
    void insetOfTriangleAndParallelEdges();
    void sharpCornersAreIntegers();
    void irregularEdgesDiffer();
    void handlePointCache();
    void darkeningTable();
    void patternKeepsPixelSize();
    void placementFit_data();
    void placementFit();
    void zoomIsClamped();
    void scrollingStopsAtEdge();
    void slideDirectionAndFilterResult();
    void captureAndFrame();
};

// The kind decides how a row is read. p1 and p2 are the ends of the line, or p1 is the single
// node; p3 is the point to measure, the middle node, or with p4 a second line or the source
// rectangle. The value is c, a distance, or for "intersect" a flag above 0 when a crossing exists.
void TstTemplateGeometry::lineEdgeCases_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<QPointF>("p3");
    QTest::addColumn<QPointF>("p4");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("value");

    // Vertical line x = 5: (1, 0, -5); distance of (12, 3) is 7, its foot (5, 3).
    QTest::newRow("vertical equation") << "equation" << QPointF(5, 1) << QPointF(5, 9) << QPointF() << QPointF()
                                       << QPointF(1, 0) << -5.0;
    QTest::newRow("vertical distance") << "distance" << QPointF(5, 1) << QPointF(5, 9) << QPointF(12, 3) << QPointF()
                                       << QPointF() << 7.0;
    QTest::newRow("vertical projection") << "project" << QPointF(5, 1) << QPointF(5, 9) << QPointF(12, 3) << QPointF()
                                         << QPointF(5, 3) << 0.0;
    // y = x: a = 4, b = -4, c = 0; distance of (0, 2) is sqrt(2), its foot (1, 1).
    QTest::newRow("diagonal equation") << "equation" << QPointF(0, 0) << QPointF(4, 4) << QPointF() << QPointF()
                                       << QPointF(4, -4) << 0.0;
    // |4 * 0 - 4 * 2| / sqrt(4 * 4 + 4 * 4) = 8 / 5.657 = 1.414.
    QTest::newRow("diagonal distance") << "distance" << QPointF(0, 0) << QPointF(4, 4) << QPointF(0, 2) << QPointF()
                                       << QPointF() << std::sqrt(2.0);
    QTest::newRow("diagonal projection") << "project" << QPointF(0, 0) << QPointF(4, 4) << QPointF(0, 2) << QPointF()
                                         << QPointF(1, 1) << 0.0;
    QTest::newRow("crossing") << "intersect" << QPointF(0, 0) << QPointF(4, 4) << QPointF(0, 4) << QPointF(4, 0)
                              << QPointF(2, 2) << 1.0;
    // The second line is y = x + 1. No crossing is reported, and the output point is set to (0,
    // 0).
    QTest::newRow("parallel") << "intersect" << QPointF(0, 0) << QPointF(4, 4) << QPointF(0, 1) << QPointF(4, 5)
                              << QPointF(0, 0) << 0.0;
    // Lines that coincide count as parallel, although they share every point.
    QTest::newRow("identical") << "intersect" << QPointF(0, 0) << QPointF(4, 4) << QPointF(1, 1) << QPointF(3, 3)
                               << QPointF(0, 0) << 0.0;
    // Source rectangle without width: the base position.
    QTest::newRow("unscaled node") << "scaled" << QPointF(7, 8) << QPointF() << QPointF(0, 0) << QPointF(0, 10)
                                   << QPointF(7, 8) << 0.0;
    // Halfway through the 10 x 10 source is halfway through the target: x = -100 + 0.5 * 200 = 0
    // and y = 100 + 0.5 * 100 = 150.
    QTest::newRow("scaled node") << "scaled" << QPointF(5, 5) << QPointF() << QPointF(0, 0) << QPointF(10, 10)
                                 << QPointF(0, 150) << 0.0;
    QTest::newRow("single node box") << "box" << QPointF(3, 4) << QPointF() << QPointF() << QPointF()
                                     << QPointF(3, 4) << 1.0;
    // |dx| equal to |dy|: decreasing y.
    QTest::newRow("tie sorts by y") << "sort" << QPointF(0, 0) << QPointF(5, 5) << QPointF(2, 2) << QPointF()
                                    << QPointF(5, 5) << 0.0;
    // |dx| = 10 is larger than |dy| = 9, so x decides, in decreasing order: the node at x = 10
    // comes first.
    QTest::newRow("wide sorts by x") << "sort" << QPointF(0, 9) << QPointF(10, 0) << QPointF(4, 5) << QPointF()
                                     << QPointF(10, 0) << 0.0;
    QTest::newRow("index outside") << "index" << QPointF(0, 0) << QPointF(1, 1) << QPointF() << QPointF()
                                   << QPointF() << 0.0;
}

void TstTemplateGeometry::lineEdgeCases()
{
    QFETCH(QString, kind);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(QPointF, p3);
    QFETCH(QPointF, p4);
    QFETCH(QPointF, expected);
    QFETCH(double, value);

    if (kind == "equation") {
        double a, b, c;
        // A vertical line comes out reduced, with a = 1 and c = -5 for x = 5, while the diagonal
        // keeps the unreduced 4 and -4. Code that compares coefficients has to allow for that.
        CollageTemplateLine::equation(p1, p2, a, b, c);
        QCOMPARE(a, expected.x());
        QCOMPARE(b, expected.y());
        // QCOMPARE compares doubles by relative difference, which is useless around zero. Adding 1
        // to both sides lets an expected c of 0 pass with a rounding error.
        QCOMPARE(c + 1, value + 1);
    } else if (kind == "distance") {
        QVERIFY(std::abs(CollageTemplateLine::distance(p1, p2, p3) - value) < 1e-12);
    } else if (kind == "project") {
        QVERIFY(samePoint(CollageTemplateLine::project(p1, p2, p3), expected));
    } else if (kind == "intersect") {
        // Starts away from every expected point, so the (0, 0) of the parallel rows can only come
        // from the call itself.
        QPointF out(-1, -1);
        QCOMPARE(CollageTemplateLine::intersected(p1, p2, p3, p4, out), value > 0);
        QVERIFY(samePoint(out, expected));
    } else if (kind == "scaled") {
        CollageTemplateNode node(p1.x(), p1.y(), false);
        // Before setScale() is called, the scaled position equals the base position.
        QVERIFY(samePoint(node.scaledPoint(), p1));
        // Source (0, 0, w, h) from p3/p4, target (-100, 100, 200, 100).
        node.setScale(QRectF(p3, p4), QRectF(-100, 100, 200, 100));
        QVERIFY2(samePoint(node.scaledPoint(), expected), qPrintable(QStringLiteral("%1,%2").arg(node.scaledPoint().x()).arg(node.scaledPoint().y())));
    } else if (kind == "box") {
        CollageTemplateNode node(p1.x(), p1.y(), false);
        CollageTemplateLine line;
        // Boxes are one larger than the span of their points, so a single node gives 1 x 1. A line
        // without nodes gives that same size at the origin.
        QCOMPARE(line.boundingRect(), QRectF(0, 0, 1, 1));
        line.addNode(&node);
        QCOMPARE(line.boundingRect(), QRectF(expected, QSizeF(1, 1)));
    } else if (kind == "sort") {
        CollageTemplateNode a(p1.x(), p1.y(), false);
        CollageTemplateNode b(p2.x(), p2.y(), false);
        CollageTemplateNode m(p3.x(), p3.y(), false);
        CollageTemplateLine line;
        line.addNode(&a);
        line.addNode(&m);
        line.addNode(&b);
        line.sortNodes();
        QCOMPARE(line.firstNode()->point(), expected);
        // The middle node has to stay in the middle whichever way round the ends are put.
        QCOMPARE(line.nodeAt(1), &m);
    } else if (kind == "index") {
        CollageTemplateNode a(p1.x(), p1.y(), false);
        CollageTemplateNode b(p2.x(), p2.y(), false);
        // Has a position of its own and was never added, so indexOf() has to answer -1 and
        // contains() false.
        CollageTemplateNode stranger(9, 9, false);
        CollageTemplateLine line;
        line.addNode(&a);
        line.addNode(&b);
        QVERIFY(!line.nodeAt(-1));
        QVERIFY(!line.nodeAt(line.nodeCount()));
        QCOMPARE(line.indexOf(&stranger), -1);
        QVERIFY(!line.contains(&stranger));
        QVERIFY(line.movable());
    } else {
        QFAIL("unknown case");
    }
}

void TstTemplateGeometry::regionShape()
{
    // Screen-clockwise square (y down): the orientation sum is -200, so "anticlockwise".
    GeometryRing square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The names follow a y axis that points up. On screen, where y points down, this ring runs
    // clockwise and still counts as anticlockwise.
    QVERIFY(!square.region.isClockwiseOrder());
    QCOMPARE(square.region.area(false), 100.0);
    GeometryRing reversed({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    QVERIFY(reversed.region.isClockwiseOrder());
    // The area is signed: positive for a ring that is not clockwise, negative for the same square
    // walked the other way. Callers that need a plain size have to drop the sign.
    QCOMPARE(reversed.region.area(false), -100.0);
    CollageTemplateRegion empty;
    // Without corners the orientation sum is zero, and zero counts as clockwise.
    QVERIFY(empty.isClockwiseOrder());
    QVERIFY(!empty.contains(QPointF(0, 0), false));
    QCOMPARE(empty.boundingRect(), QRectF(0, 0, 1, 1));

    // An L: a 20 x 10 bar (centroid (10, 5)) over a 10 x 10 foot (centroid (5, 15)).
    GeometryRing concave({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    QCOMPARE(concave.region.area(false), 300.0);
    // Weighted by area: x = (200 * 10 + 100 * 5) / 300 and y = (200 * 5 + 100 * 15) / 300, both
    // 8.33.
    QVERIFY(samePoint(concave.region.centroid(false), QPointF(2500.0 / 300, 2500.0 / 300), 1e-9));
    QVERIFY(concave.region.contains(QPointF(5, 15), false));
    QVERIFY(concave.region.contains(QPointF(15, 5), false));
    // (15, 15) lies in the notch of the L, inside the bounding box but outside the outline, so a
    // test of the box alone would get it wrong.
    QVERIFY(!concave.region.contains(QPointF(15, 15), false));
    QVERIFY(!concave.region.contains(QPointF(25, 5), false));
    QCOMPARE(concave.region.boundingRect(), QRectF(0, 0, 21, 21));

    // Scaled coordinates follow the nodes' scale: doubled, the area is four times.
    for (auto &node : concave.nodes)
        node->setScale(QRectF(0, 0, 10, 10), QRectF(0, 0, 20, 20));
    QCOMPARE(concave.region.area(true), 1200.0);
    // The same point was outside in base coordinates. Doubled, the bar reaches from (0, 0) to (40,
    // 20) and takes it in.
    QVERIFY(concave.region.contains(QPointF(25, 5), true));
}

void TstTemplateGeometry::insetOfTriangleAndParallelEdges()
{
    // Right triangle with legs 30: inradius (30 + 30 - 42.43) / 2 = 8.8. Spacing 20
    // moves the edges past each other: the legs cross at (20, 20), outside the
    // triangle, and three corners remain.
    QList<QPointF> triangle = {{0, 0}, {30, 0}, {0, 30}};
    // The turn is measured on the untouched ring and passed in, because it tells insetPoints()
    // which side of an edge is the inside.
    const bool clockwise = CollageTemplateRegion::isClockwise(triangle);
    QList<QPointF> crossed = triangle;
    // The list is changed in place. Spacing 20 moves the slanted side from x + y = 30 to x + y =
    // 30 - 28.28 = 1.72, past the new corner (20, 20). The call still returns true, so true means
    // that enough corners remain and not that they lie inside the old ring.
    QVERIFY(CollageTemplateRegion::insetPoints(crossed, 20, clockwise));
    QCOMPARE(crossed.size(), 3);
    QVERIFY(samePoint(crossed.at(0), QPointF(20, 20), 1e-9));
    // Below the inradius the ring keeps its turn and shrinks: legs of 30 - 2 - 2·1.414.
    QList<QPointF> small = triangle;
    QVERIFY(CollageTemplateRegion::insetPoints(small, 2, clockwise));
    QVERIFY(samePoint(small.at(0), QPointF(2, 2), 1e-9));
    QVERIFY(CollageTemplateRegion::isClockwise(small) == clockwise);

    // A corner in the middle of a straight side has parallel edges: it is dropped.
    QList<QPointF> square = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    QVERIFY(CollageTemplateRegion::insetPoints(square, 1, CollageTemplateRegion::isClockwise(square)));
    QCOMPARE(square.size(), 4);
    // The four corners are looked up by position, since the test does not fix which of them comes
    // first.
    for (const QPointF &expected : {QPointF(1, 1), QPointF(9, 1), QPointF(9, 9), QPointF(1, 9)}) {
        bool found = false;
        for (const QPointF &p : square)
            found = found || samePoint(p, expected, 1e-9);
        QVERIFY(found);
    }
    QList<QPointF> two = {{0, 0}, {1, 1}};
    // Fewer than three points cannot enclose anything: the call fails and leaves the list as it
    // was.
    QVERIFY(!CollageTemplateRegion::insetPoints(two, 1, true));
    QCOMPARE(two.size(), 2);

    // A region whose inset fails has no vertices, no outline and is not measured.
    GeometryRing flat({{0, 0}, {5, 0}, {10, 0}});
    // All three corners lie on one line, so the edges are parallel and no corner survives, even
    // with spacing 0.
    flat.layOut();
    QVERIFY(flat.region.vertices().isEmpty());
    QVERIFY(flat.region.path().isEmpty());
    // Running minimum and maximum, seeded so that a first measured length would replace both. The
    // maximum still being 0 shows that the region added nothing.
    double lo = 1e9, hi = 0;
    flat.region.updateMinMaxLength(lo, hi);
    QCOMPARE(hi, 0.0);
}

void TstTemplateGeometry::sharpCornersAreIntegers()
{
    // Each coordinate is rounded to the nearest integer: (10.6, 0.2) becomes (11, 0), and (-0.4,
    // 10.49) becomes (0, 10).
    GeometryRing ring({{0.4, 0.6}, {10.6, 0.2}, {10.2, 9.7}, {-0.4, 10.49}});
    ring.layOut(0);
    const QList<QPointF> points = geometryPathPoints(ring.region.path());
    QVERIFY(!points.isEmpty());
    const QList<QPointF> corners = {{0, 1}, {11, 0}, {10, 10}, {0, 10}};
    // The path may repeat its first corner to close, so each point is matched against the whole
    // set of corners and not against one by position.
    for (const QPointF &p : points) {
        QCOMPARE(p.x(), std::floor(p.x()));
        QCOMPARE(p.y(), std::floor(p.y()));
        bool isCorner = false;
        for (const QPointF &c : corners)
            isCorner = isCorner || p == c;
        QVERIFY2(isCorner, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    QCOMPARE(ring.region.pathBoundingRect(), QRectF(0, 0, 11, 10));

    // A radius beyond half an edge rounds from the edge's middle: the path starts
    // at the middle of the closing edge.
    GeometryRing square({{0, 0}, {100, 0}, {100, 40}, {0, 40}});
    // The closing edge runs from (0, 40) to (0, 0). Half of its 40 is 20, so the radius of 1000 is
    // cut down and the path starts at (0, 20).
    square.layOut(1000);
    QCOMPARE(square.region.path().elementAt(0).x, 0.0);
    QCOMPARE(square.region.path().elementAt(0).y, 20.0);
}

void TstTemplateGeometry::irregularEdgesDiffer()
{
    GeometryRing ring({{-300, -200}, {300, -200}, {300, 200}, {-300, 200}});
    ring.layOut(0, true);
    // The points are copied out, because the second layOut() replaces the path they were taken
    // from.
    const QList<QPointF> first = geometryPathPoints(ring.region.path());
    ring.layOut(0, true);
    const QList<QPointF> second = geometryPathPoints(ring.region.path());
    // The four edges are broken into many short pieces. The same corners give another outline on
    // each layout, so an irregular path cannot be compared with an earlier one.
    QVERIFY(first.size() > 100);
    QVERIFY(first != second);
    // The edge strays a few pixels from the outline at most (k = 11 for 1000 px).
    const QRectF bounds = ring.region.pathBoundingRect();
    QVERIFY(bounds.left() > -306 && bounds.right() < 306);
    QVERIFY(bounds.top() > -206 && bounds.bottom() < 206);
}

void TstTemplateGeometry::handlePointCache()
{
    GeometryRing ring({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
    ring.layOut();
    QVERIFY(samePoint(ring.region.handlePoint(40, 40), QPointF(100, 50)));
    // Stretches the rectangle to a width of 400 through the nodes alone, with vertices and outline
    // left as they were.
    ring.nodes[1]->setX(400);
    ring.nodes[2]->setX(400);
    // Same box, outline not rebuilt: the cached point.
    QVERIFY(samePoint(ring.region.handlePoint(40, 40), QPointF(100, 50)));
    ring.layOut();
    // Rebuilding the outline drops the cached point, and the new centroid is at x = 200.
    QVERIFY(samePoint(ring.region.handlePoint(40, 40), QPointF(200, 50)));

    // A box that does not fit about the centroid sits in the corner nearest to it,
    // moved in by half the box from both edges.
    GeometryRing thin({{0, 0}, {100, 0}, {100, 10}, {0, 10}});
    // The strip is 10 high and the box 20, so it cannot fit. All four corners are equally far from
    // the centroid (50, 5), and the first one, (0, 0), is taken: moved in by 10 both ways it gives
    // (10, 10).
    thin.layOut();
    const QPointF corner = thin.region.handlePoint(20, 20);
    QVERIFY2(samePoint(corner, QPointF(10, 10)), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
}

void TstTemplateGeometry::darkeningTable()
{
    // Pairs of input and result, chosen around the steps. Up to 54 the channel loses 3 and stops
    // at 0, from 55 to 154 it loses 2, and from 155 on it loses 1.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {54, 51}, {55, 53},
                            {154, 152}, {155, 154}, {200, 199}, {255, 254}};
    for (const auto &c : cases)
        QCOMPARE(CollageTemplateRegion::darkenedChannel(c[0]), c[1]);
}

void TstTemplateGeometry::patternKeepsPixelSize()
{
    // The pattern images come from the bundle, so it has to be loaded before themePath() can lead
    // to them.
    QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    for (bool alternative : {false, true}) {
        CollageTemplateHelper::setBackgroundPattern(alternative);
        const QString name = alternative ? "css_bg_pattern0_20.png" : "css_bg_pattern0.png";
        const QImage tile = QImage(CoResource::themePath(name)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!tile.isNull());
        GeometryRing ring({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        ring.layOut();
        QImage canvas(150, 150, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // The 40 x 40 region covers 120 x 120 pixels of the canvas. The pattern must not grow with
        // it, which is why the canvas is compared below with the tile pixel for pixel.
        painter.scale(3, 3);
        ring.region.paint(&painter, true);
        painter.end();
        int differing = 0;
        // The samples stay between 10 and 110, clear of the region's edges at 0 and 120, where
        // smoothing could mix in the background.
        for (int y = 10; y < 110; y += 3) {
            for (int x = 10; x < 110; x += 5) {
                // The pattern is anchored at the canvas origin, so the remainder by the tile's
                // size gives the matching tile pixel.
                const QRgb t = tile.pixel(x % tile.width(), y % tile.height());
                const QRgb c = canvas.pixel(x, y);
                const QRgb expected = qRgba(CollageTemplateRegion::darkenedChannel(qRed(t)),
                                            CollageTemplateRegion::darkenedChannel(qGreen(t)),
                                            CollageTemplateRegion::darkenedChannel(qBlue(t)), qAlpha(t));
                // One level of difference is allowed for the rounding of blended, partly
                // transparent pixels.
                const bool same = qAbs(qRed(c) - qRed(expected)) <= 1 && qAbs(qAlpha(c) - qAlpha(expected)) <= 1;
                differing += same ? 0 : 1;
            }
        }
        QCOMPARE(differing, 0);
        // Nothing outside the region, and no pattern in an export.
        QCOMPARE(qAlpha(canvas.pixel(130, 130)), 0);
        // This painter is not scaled, so the region covers 0 to 40 and the pixel (20, 20) read
        // below lies inside it. It is transparent only because the pattern was switched off.
        QImage export_(150, 150, QImage::Format_ARGB32);
        export_.fill(Qt::transparent);
        QPainter exportPainter(&export_);
        ring.region.paint(&exportPainter, false);
        exportPainter.end();
        QCOMPARE(qAlpha(export_.pixel(20, 20)), 0);
    }
    CollageTemplateHelper::setBackgroundPattern(false);
}

// The scale is photo pixels per collage pixel, and the source is the shown part of the photo. At
// 100 the shown square is 400 * 7.5 = 3000 wide and starts at (4000 - 3000) / 2 = 500.
void TstTemplateGeometry::placementFit_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("source");

    // Region bounds 400 x 400: f = min(4000, 3000) / 400 = 7.5; at 200, 7.5 / 7.5.
    QTest::newRow("large at 100") << QSize(4000, 3000) << 100 << 7.5 << QRectF(500, 0, 3000, 3000);
    QTest::newRow("large at 200") << QSize(4000, 3000) << 200 << 1.0 << QRectF(1800, 1300, 400, 400);
    // Zoom 150 divides by the value halfway between 1 and 7.5, which is 4.25, so the scale is
    // about 1.76. The null rectangle means that the source is not compared.
    QTest::newRow("large at 150") << QSize(4000, 3000) << 150 << 7.5 / 4.25 << QRectF();
    QTest::newRow("small at 100") << QSize(300, 300) << 100 << 0.75 << QRectF(0, 0, 300, 300);
    // For a photo smaller than the region the divisor at 200 is 2: 0.75 / 2 = 0.375, and 400 *
    // 0.375 = 150 photo pixels are shown.
    QTest::newRow("small at 200") << QSize(300, 300) << 200 << 0.375 << QRectF(75, 75, 150, 150);
}

void TstTemplateGeometry::placementFit()
{
    QFETCH(QSize, photo);
    QFETCH(int, zoom);
    QFETCH(double, scale);
    QFETCH(QRectF, source);

    std::unique_ptr<GeometryRing> ring(geometryPlacementSquare());
    CollageTemplateRegion &region = ring->region;
    CollageTemplateImageHolder holder;
    holder.loadImage(geometryPhoto(photo.width(), photo.height()));
    region.setImageHolder(holder);
    // The 398 wide outline gains one pixel on each side, which gives the round 400 that the
    // expected scales are based on.
    QCOMPARE(region.imageHolder()->rotatedBounds().size(), QSizeF(400, 400));
    region.setZoom(zoom);
    QVERIFY(std::abs(region.imageHolder()->scale() - scale) < 1e-9);
    if (!source.isNull())
        QCOMPARE(region.imageHolder()->sourceRect(), source);
    // The shown part stays centred on the photo whatever the zoom.
    QVERIFY(samePoint(region.imageHolder()->sourceRect().center(), QPointF(photo.width() / 2.0, photo.height() / 2.0)));

    // A turned photo keeps the centre of its shown part.
    region.setZoom(200);
    // Moves the shown part off the photo's middle first. Without this the check would also pass if
    // turning simply centred the photo again.
    region.scroll(-50, -30);
    const QPointF centre = region.imageHolder()->sourceRect().center();
    QVERIFY(region.setAngle(30));
    QVERIFY(samePoint(region.imageHolder()->sourceRect().center(), centre, 1e-6));
}

void TstTemplateGeometry::zoomIsClamped()
{
    std::unique_ptr<GeometryRing> ring(geometryPlacementSquare());
    CollageTemplateRegion &region = ring->region;
    region.imageHolder()->loadImage(geometryPhoto(4000, 3000));
    QVERIFY(region.setZoom(150));
    // The result tells whether the zoom changed, not whether the value was accepted: 50 is raised
    // to 100, which differs from 150.
    QVERIFY(region.setZoom(50));
    QCOMPARE(region.zoom(), 100);
    QVERIFY(region.setZoom(250));
    QCOMPARE(region.zoom(), 200);
    QVERIFY(!region.setZoom(200));
    // 999 is cut to 200, which is the current zoom already, so nothing changes and the answer is
    // false.
    QVERIFY(!region.setZoom(999));
    QVERIFY(region.setAngle(-725));
    // Angles are kept as given and not brought into one turn: -725 does not become -5.
    QCOMPARE(region.angle(), -725);
    QVERIFY(!region.setAngle(-725));
}

void TstTemplateGeometry::scrollingStopsAtEdge()
{
    std::unique_ptr<GeometryRing> ring(geometryPlacementSquare());
    CollageTemplateRegion &region = ring->region;
    // Without a photo there is nothing to move, so the call reports no change.
    QVERIFY(!region.scroll(10, 0));
    CollageTemplateImageHolder holder;
    holder.loadImage(geometryPhoto(4000, 3000));
    region.setImageHolder(holder);
    // 100 collage pixels are 750 photo pixels; the part (500, 0, 3000, 3000) stops at x = 1000.
    QVERIFY(region.scroll(100, 0));
    // 500 + 750 would be 1250, but a part 3000 wide in a photo 4000 wide can start at 1000 at
    // most.
    QCOMPARE(region.imageHolder()->sourceRect(), QRectF(1000, 0, 3000, 3000));
    QVERIFY(!region.scroll(100, 0));
    // The shown part is as high as the photo, 3000, so there is no room to move up or down.
    QVERIFY(!region.scroll(0, 40));
    QVERIFY(region.scroll(-20, 0));
    // 20 collage pixels back are 20 * 7.5 = 150 photo pixels: 1000 - 150 = 850.
    QCOMPARE(region.imageHolder()->sourceRect().x(), 850.0);
    // Turned by 90 degrees, a move to the right is a move down in the photo.
    region.setZoom(200);
    region.setAngle(90);
    const QRectF before = region.imageHolder()->sourceRect();
    QVERIFY(region.scroll(10, 0));
    const QRectF after = region.imageHolder()->sourceRect();
    // The turn goes through sines and cosines, so x may be off by a rounding error and is not
    // compared exactly.
    QVERIFY(std::abs(after.x() - before.x()) < 1e-4);
    QVERIFY(after.y() < before.y());
}

void TstTemplateGeometry::slideDirectionAndFilterResult()
{
    std::unique_ptr<GeometryRing> ring(geometryPlacementSquare());
    CollageTemplateRegion &region = ring->region;
    CollageTemplateImageHolder current;
    current.loadImage(geometryPhoto(800, 600));
    region.setImageHolder(current);
    CollageTemplateImageHolder incoming;
    incoming.loadImage(geometryPhoto(600, 600));
    region.startChangeImageHolder(incoming, QPointF(3, 1));
    // The direction is divided by its larger part: (3, 1) becomes (1, 1/3). Both photos get the
    // same one, so they move together.
    QVERIFY(samePoint(region.changeImageHolder()->slideDirection(), QPointF(1, 1.0 / 3)));
    QVERIFY(samePoint(region.imageHolder()->slideDirection(), QPointF(1, 1.0 / 3)));
    QCOMPARE(region.changeImageHolder()->slideAmount(), 1.0);
    // The amount is that of the photo going out. The one coming in gets the rest, 1 - 0.25 = 0.75,
    // down from the 1 it started with.
    region.setChangeImageHolderAmount(0.25);
    QCOMPARE(region.imageHolder()->slideAmount(), 0.25);
    QCOMPARE(region.changeImageHolder()->slideAmount(), 0.75);
    region.finishChangeImageHolder();
    // The incoming photo has become the region's own, its slide is cleared and the second holder
    // is emptied, ready for another change.
    QCOMPARE(region.imageHolder()->image().size(), QSize(600, 600));
    QCOMPARE(region.imageHolder()->slideDirection(), QPointF(0, 0));
    QVERIFY(!region.changeImageHolder()->hasImage());

    // A filter result of the same size keeps the placement; another size starts afresh
    // but keeps the original photo and the filter parameters.
    CollageTemplateImageHolder *h = region.imageHolder();
    // Zoom, angle and flip are set away from their defaults, so the checks below can tell a kept
    // placement from a reset one.
    region.setZoom(170);
    region.setAngle(15);
    h->setFlip(true, true);
    h->setParameter("filter", 3);
    const QImage original = h->originalImage();
    const QRectF shown = h->sourceRect();
    h->setImage(geometryPhoto(600, 600));
    QCOMPARE(h->zoom(), 170);
    QCOMPARE(h->sourceRect(), shown);
    // A display scale of 0 after setImage() stands for no scaled copy that matches the new
    // picture.
    QCOMPARE(h->displayScale(), 0.0);
    h->setImage(geometryPhoto(300, 200));
    QCOMPARE(h->zoom(), 100);
    QCOMPARE(h->angle(), 0);
    QVERIFY(!h->flip(true));
    QCOMPARE(h->parameter("filter").toInt(), 3);
    // Copies of a QImage that share their data have equal cache keys, so this shows the same photo
    // and not just one that looks alike.
    QCOMPARE(h->originalImage().cacheKey(), original.cacheKey());
    // The picture of another size has reset the placement, and the holder does not know the
    // region's bounds. The region has to work out the scale again before the source rectangle is
    // valid: the middle of 300 x 200 is (150, 100).
    region.updateScale(*h);
    QVERIFY(samePoint(h->sourceRect().center(), QPointF(150, 100)));
}

void TstTemplateGeometry::captureAndFrame()
{
    // A triangle whose outline bounds are (10, 20, 100, 50).
    GeometryRing ring({{10, 20}, {110, 20}, {10, 70}});
    ring.layOut();
    QCOMPARE(ring.region.pathBoundingRect(), QRectF(10, 20, 100, 50));
    const QPainterPath frame = ring.region.framePath();
    // One move to the first corner, two lines and the line that closes the triangle.
    QCOMPARE(frame.elementCount(), 4);
    QCOMPARE(QPointF(frame.elementAt(1).x, frame.elementAt(1).y), QPointF(110, 20));
    QVERIFY(CollageTemplateRegion().framePath().isEmpty());

    CollageTemplateImageHolder holder;
    holder.loadImage(geometryPhoto(300, 150));
    ring.region.setImageHolder(holder);
    QPointF point(30, 30);
    const QImage captured = ring.region.capture(point);
    QCOMPARE(captured.size(), QSize(100, 50));
    // The point is passed by reference and changed from collage to picture coordinates: (30, 30) -
    // (10, 20) = (20, 10).
    QCOMPARE(point, QPointF(20, 10));
    QCOMPARE(captured.pixel(5, 5), QColor(Qt::darkCyan).rgba());
    // Beyond the slanted side: 95 / 100 + 45 / 50 = 1.85 is more than 1, while (5, 5) gives 0.15
    // and shows the photo. Outside the outline the picture stays transparent.
    QCOMPARE(qAlpha(captured.pixel(95, 45)), 0);
    // The source of a swap shows no photo; the pattern only on screen.
    ring.region.imageHolder()->setIsSource(true);
    // capture() writes to its argument, so it needs a variable even where the point does not
    // matter.
    QPointF again(0, 0);
    QCOMPARE(qAlpha(ring.region.capture(again).pixel(5, 5)), 0);

    // A copy takes the outline and the photo, not the corners.
    CollageTemplateRegion copy;
    copy.copyData(&ring.region);
    // With no nodes taken over, the copy holds no pointers to the nodes of the ring and can be
    // kept after they are gone.
    QCOMPARE(copy.nodeCount(), 0);
    QCOMPARE(copy.path(), ring.region.path());
    QCOMPARE(copy.imageHolder()->image().cacheKey(), ring.region.imageHolder()->image().cacheKey());
}

LV_TEST_CLASS(TstTemplateGeometry)
#include "tst_templategeometry.moc"

// The plane geometry of the low-poly filter: signed areas, centroids, half-plane and
// convex clipping, and circumcentres, against values worked out by hand.
#include "LvTest.h"

#include "OGFGeom.h"

#include <QTest>

#include <cmath>

using OGF::Polygon2d;

// Lets a polygon travel in a QVariant, which addColumn and QFETCH rely on for the table columns
// below. The macro specialises a Qt template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(OGF::Polygon2d)

namespace {

// Names the type for the table rows: a bare braced list cannot stand as the right operand of <<.
Polygon2d planePoly(std::initializer_list<QPointF> points)
{
    return Polygon2d(points);
}

// Listed (0,0), (0,2), (2,2), (2,0), so its signed area is -4: the cross products are 0, -4, -4
// and 0, and half their sum counts.
const Polygon2d kSquare2 = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};

} // namespace

// QTest pairs the slots by name: signedArea_data() fills the table, then signedArea() runs once
// for each row. A renamed slot has to keep its partner's name plus _data.
class TstPlaneGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedArea_data()
    {
        QTest::addColumn<Polygon2d>("polygon");
        QTest::addColumn<double>("area");
        QTest::newRow("empty") << Polygon2d{} << 0.0;
        QTest::newRow("one vertex") << planePoly({{3, 4}}) << 0.0;
        QTest::newRow("two vertices") << planePoly({{3, 4}, {7, -1}}) << 0.0;
        QTest::newRow("triangle") << planePoly({{0, 0}, {1, 0}, {0, 1}}) << 0.5;
        // The order of the corners sets the sign: the cross products here are 0, -1, -1 and 0,
        // half of which is -1. The triangle above runs the other way round and gives +0.5.
        QTest::newRow("unit square") << planePoly({{0, 0}, {0, 1}, {1, 1}, {1, 0}}) << -1.0;
        QTest::newRow("3 x 2 rectangle") << planePoly({{1, 1}, {4, 1}, {4, 3}, {1, 3}}) << 6.0;
    }
    void signedArea()
    {
        QFETCH(Polygon2d, polygon);
        QFETCH(double, area);
        QCOMPARE(OGF::Geom::signed_area(polygon), area);
    }

    void barycenter_data()
    {
        QTest::addColumn<Polygon2d>("polygon");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("triangle") << planePoly({{0, 0}, {3, 0}, {0, 3}}) << QPointF(1, 1);
        // With zero area the centroid formula has nothing to divide by, so the first vertex is
        // expected, (2, 5), and not the mean (3, 6).
        QTest::newRow("collinear") << planePoly({{2, 5}, {3, 6}, {4, 7}}) << QPointF(2, 5);
        QTest::newRow("one vertex") << planePoly({{7, 8}}) << QPointF(7, 8);
        QTest::newRow("clockwise rectangle") << planePoly({{1, 1}, {1, 3}, {4, 3}, {4, 1}}) << QPointF(2.5, 2);
    }
    void barycenter()
    {
        QFETCH(Polygon2d, polygon);
        QFETCH(QPointF, centre);
        QCOMPARE(OGF::Geom::barycenter(polygon), centre);
    }

    void halfPlaneClip_data()
    {
        QTest::addColumn<Polygon2d>("polygon");
        QTest::addColumn<QPointF>("q1");
        QTest::addColumn<QPointF>("q2");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<Polygon2d>("expected");
        // The line x = 1 runs from (1, 0) up to (1, 2), and without invert the part with x < 1 is
        // retained. The output starts at (1, 0), where the closing edge from (2, 0) to (0, 0)
        // crosses the line.
        QTest::newRow("square, left half") << kSquare2 << QPointF(1, 0) << QPointF(1, 2) << false
                                           << planePoly({{1, 0}, {0, 0}, {0, 2}, {1, 2}});
        QTest::newRow("square, right half") << kSquare2 << QPointF(1, 0) << QPointF(1, 2) << true
                                            << planePoly({{1, 0}, {1, 2}, {2, 2}, {2, 0}});
        QTest::newRow("wholly retained") << kSquare2 << QPointF(3, 0) << QPointF(3, 2) << false << kSquare2;
        QTest::newRow("wholly dropped") << kSquare2 << QPointF(3, 0) << QPointF(3, 2) << true << Polygon2d{};
        const Polygon2d onLine = planePoly({{1, 0}, {1, 1}, {1, 2}});
        // The vertices have y from 0 to 2 while q1 and q2 have 5 and 9: the two points define an
        // endless line, not a segment. Vertices on it are retained with either value of invert.
        QTest::newRow("on the line") << onLine << QPointF(1, 5) << QPointF(1, 9) << false << onLine;
        QTest::newRow("on the line, inverted") << onLine << QPointF(1, 5) << QPointF(1, 9) << true << onLine;
        QTest::newRow("point retained") << planePoly({{0, 1}}) << QPointF(1, 0) << QPointF(1, 2) << false
                                        << planePoly({{0, 1}});
        QTest::newRow("point dropped") << planePoly({{0, 1}}) << QPointF(1, 0) << QPointF(1, 2) << true
                                       << Polygon2d{};
        QTest::newRow("point on the line") << planePoly({{1, 1}}) << QPointF(1, 0) << QPointF(1, 2) << true
                                           << planePoly({{1, 1}});
        QTest::newRow("empty") << Polygon2d{} << QPointF(1, 0) << QPointF(1, 2) << false << Polygon2d{};
    }
    void halfPlaneClip()
    {
        QFETCH(Polygon2d, polygon);
        QFETCH(QPointF, q1);
        QFETCH(QPointF, q2);
        QFETCH(bool, invert);
        QFETCH(Polygon2d, expected);
        // Starts with a stray point, so a call that appends to the result without emptying it
        // fails, also in the rows that expect no vertices.
        Polygon2d result{{99, 99}};
        OGF::Geom::clip_polygon_by_half_plane(polygon, q1, q2, result, invert);
        QCOMPARE(result, expected);
    }

    void convexClip()
    {
        Polygon2d result{{5, 5}};
        const Polygon2d triangle = planePoly({{0, 0}, {1, 0}, {0, 1}});
        OGF::Geom::convex_clip_polygon(triangle, Polygon2d{}, result);
        QCOMPARE(result, triangle);
        OGF::Geom::convex_clip_polygon(Polygon2d{}, kSquare2, result);
        QVERIFY(result.empty());
        // On the square's edges: unchanged and in order.
        OGF::Geom::convex_clip_polygon(triangle, kSquare2, result);
        QCOMPARE(result, triangle);

        // A square of side 2 at (1, 1) inside the clip square: its quarter in it,
        // also when result is the polygon itself.
        Polygon2d shifted = planePoly({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
        // Input and output are the same object here, so the clip may not overwrite the result
        // while it still reads the polygon.
        OGF::Geom::convex_clip_polygon(shifted, kSquare2, shifted);
        // The overlap runs from 1 to 2 on both axes: area 1, centre (1.5, 1.5). The absolute value
        // leaves the direction of the corners open.
        QCOMPARE(std::fabs(OGF::Geom::signed_area(shifted)), 1.0);
        QCOMPARE(OGF::Geom::barycenter(shifted), QPointF(1.5, 1.5));
    }

    void circumCentre()
    {
        QCOMPARE(OGF::Geom::triangle_circum_center({0, 0}, {2, 0}, {0, 2}), QPointF(1, 1));
        // Equidistant from the three corners of a scalene triangle.
        const QPointF a(1, 2), b(7, 3), c(2, 9);
        const QPointF o = OGF::Geom::triangle_circum_center(a, b, c);
        const double ra = std::hypot(o.x() - a.x(), o.y() - a.y());
        QVERIFY(std::fabs(std::hypot(o.x() - b.x(), o.y() - b.y()) - ra) < 1e-4);
        QVERIFY(std::fabs(std::hypot(o.x() - c.x(), o.y() - c.y()) - ra) < 1e-4);
        // Three points on a line have no circumcentre. The result is then infinite or NaN in at
        // least one coordinate, which a caller can test with isfinite.
        const QPointF collinear = OGF::Geom::triangle_circum_center({0, 0}, {1, 1}, {3, 3});
        QVERIFY(!std::isfinite(collinear.x()) || !std::isfinite(collinear.y()));
    }
};

LV_TEST_CLASS(TstPlaneGeometry)
#include "tst_planegeometry.moc"

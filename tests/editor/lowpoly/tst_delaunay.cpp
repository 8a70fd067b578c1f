// The low-poly mesh and its Delaunay builder: the facets and links of small point
// sets, the walks around interior and border vertices, rebuilding, duplicates,
// degenerate input, and on random points the orientation, symmetric links, Euler's
// count and the empty-circumcircle property checked exactly.
#include "LvTest.h"

#include "OGFTriangulatedSurface.h"

#include <QTest>

#include <random>
#include <set>

namespace {

using OGF::Facet;
using OGF::Vertex;

// The sign of twice the signed area of (a, b, c), exact for the same coordinates.
int delaunayOrient(const QPointF &a, const QPointF &b, const QPointF &c)
{
    auto scaled = [](double v) { return qRound64(v * 256); };
    const qint64 abx = scaled(b.x()) - scaled(a.x()), aby = scaled(b.y()) - scaled(a.y());
    const qint64 acx = scaled(c.x()) - scaled(a.x()), acy = scaled(c.y()) - scaled(a.y());
    const qint64 cross = abx * acy - aby * acx;
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// The sign of the in-circle determinant: positive when d lies strictly inside the
// circumcircle of the counter-clockwise triangle (a, b, c). Exact for coordinates
// that are multiples of 1/256 below 1024 (whole numbers below 2^18 once scaled).
int delaunayInCircle(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    using Wide = __int128;
    auto scaled = [](double v) { return Wide(qRound64(v * 256)); };
    const Wide adx = scaled(a.x()) - scaled(d.x()), ady = scaled(a.y()) - scaled(d.y());
    const Wide bdx = scaled(b.x()) - scaled(d.x()), bdy = scaled(b.y()) - scaled(d.y());
    const Wide cdx = scaled(c.x()) - scaled(d.x()), cdy = scaled(c.y()) - scaled(d.y());
    const Wide ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    const Wide det = adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

int nonNullNeighbours(const Facet *f)
{
    return (f->adjacent[0] != nullptr) + (f->adjacent[1] != nullptr) + (f->adjacent[2] != nullptr);
}

bool hasCorner(const Facet *f, const Vertex *v)
{
    return f->vertex[0] == v || f->vertex[1] == v || f->vertex[2] == v;
}

void buildMesh(OGF::TriangulatedSurface &surface, const std::vector<QPointF> &points)
{
    OGF::DelaunayDorvask builder(&surface);
    builder.begin();
    for (const QPointF &p : points)
        builder.add_vertex(p);
    QVERIFY(builder.end());
}

} // namespace

class TstDelaunay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectangle()
    {
        OGF::TriangulatedSurface surface;
        buildMesh(surface, {{0, 0}, {10, 0}, {10, 6}, {0, 6}});
        QCOMPARE(surface.vertices.size(), size_t(4));
        QCOMPARE(surface.facets.size(), size_t(2));
        Facet *f = surface.facets[0];
        Facet *g = surface.facets[1];
        QCOMPARE(nonNullNeighbours(f), 1);
        QCOMPARE(nonNullNeighbours(g), 1);
        QVERIFY(f->adjacent[0] == g || f->adjacent[1] == g || f->adjacent[2] == g);
        QVERIFY(g->adjacent[0] == f || g->adjacent[1] == f || g->adjacent[2] == f);
        for (const Facet *facet : surface.facets)
            QVERIFY(delaunayOrient(facet->vertex[0]->point, facet->vertex[1]->point, facet->vertex[2]->point) > 0);
        for (const Vertex *v : surface.vertices) {
            QVERIFY(v->facet);
            QVERIFY(hasCorner(v->facet, v));
            QVERIFY(v->is_on_border());
        }
    }

    void walksAroundVertices()
    {
        // A centre ringed by six points.
        std::vector<QPointF> points{{50, 50}};
        const QPointF ring[] = {{80, 50}, {65, 76}, {35, 76}, {20, 50}, {35, 24}, {65, 24}};
        for (const QPointF &p : ring)
            points.push_back(p);
        OGF::TriangulatedSurface surface;
        buildMesh(surface, points);
        QCOMPARE(surface.facets.size(), size_t(6));
        Vertex *centre = surface.vertices[0];
        QVERIFY(!centre->is_on_border());
        QCOMPARE(centre->first_facet(), centre->facet);
        Facet *f = centre->facet;
        std::set<Facet *> seen;
        for (int k = 0; k < 6; ++k) {
            QVERIFY(f);
            QVERIFY(hasCorner(f, centre));
            seen.insert(f);
            Facet *next = centre->next_facet_around_vertex(f);
            QCOMPARE(centre->prev_facet_around_vertex(next), f);
            f = next;
        }
        QCOMPARE(f, centre->facet);
        QCOMPARE(seen.size(), size_t(6));

        // A ring vertex lies on the border: two facets from its first one, then null.
        for (size_t i = 1; i < surface.vertices.size(); ++i) {
            Vertex *v = surface.vertices[i];
            QVERIFY(v->is_on_border());
            std::set<Facet *> fan;
            for (Facet *g = v->first_facet(); g; g = v->next_facet_around_vertex(g)) {
                QVERIFY(hasCorner(g, v));
                QVERIFY(fan.insert(g).second);
            }
            QCOMPARE(fan.size(), size_t(2));
        }
    }

    void rebuildAndDuplicates()
    {
        OGF::TriangulatedSurface surface;
        buildMesh(surface, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {4, 5}});
        // The second (10, 0) lies in no facet.
        QVERIFY(!surface.vertices[4]->facet);
        QVERIFY(surface.vertices[4]->is_on_border());
        QCOMPARE(surface.facets.size(), size_t(4));
        for (const Facet *facet : surface.facets)
            for (const Vertex *v : facet->vertex)
                QVERIFY(v != surface.vertices[4]);

        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        QVERIFY(surface.facets.empty());
        QCOMPARE(surface.vertices.size(), size_t(6));
        QCOMPARE(builder.vertex_list, surface.vertices);
        const QPointF expected[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {4, 5}};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(surface.vertices[size_t(i)]->point, expected[i]);
            QVERIFY(!surface.vertices[size_t(i)]->facet);
        }
        QVERIFY(builder.end());
        QCOMPARE(surface.facets.size(), size_t(4));
        QCOMPARE(builder.facet_list, surface.facets);
    }

    void degenerateInputGivesNoFacets()
    {
        OGF::TriangulatedSurface surface;
        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        for (const QPointF &p : {QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(5, 5)})
            builder.add_vertex(p);
        QVERIFY(!builder.end());
        QVERIFY(surface.facets.empty());
        builder.begin();
        surface.clear();
        builder.begin();
        builder.add_vertex({1, 1});
        builder.add_vertex({2, 1});
        QVERIFY(!builder.end());
        QVERIFY(surface.facets.empty());
    }

    void randomPointsAreDelaunay()
    {
        // Points of the working image 1000 x 666 in 1/256 pixel steps: the in-circle
        // test on them is exact.
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> xs(0, 999 * 256);
        std::uniform_int_distribution<int> ys(0, 665 * 256);
        std::vector<QPointF> points{{0, 0}, {999, 0}, {999, 665}, {0, 665}};
        while (points.size() < 2000)
            points.push_back(QPointF(xs(random) / 256.0, ys(random) / 256.0));
        OGF::TriangulatedSurface surface;
        buildMesh(surface, points);

        std::set<std::pair<double, double>> distinct;
        int used = 0;
        int border = 0;
        for (const Vertex *v : surface.vertices) {
            if (!distinct.insert({v->point.x(), v->point.y()}).second) {
                QVERIFY(!v->facet);
                continue;
            }
            QVERIFY(v->facet);
            QVERIFY(hasCorner(v->facet, v));
            ++used;
            border += v->is_on_border();
        }
        // Euler: a triangulation of n points with h on the hull has 2n - h - 2 facets
        // (points on the hull's sides count as hull points here).
        QCOMPARE(int(surface.facets.size()), 2 * used - border - 2);

        for (const Facet *f : surface.facets) {
            QVERIFY(delaunayOrient(f->vertex[0]->point, f->vertex[1]->point, f->vertex[2]->point) > 0);
            for (int j = 0; j < 3; ++j) {
                const Facet *g = f->adjacent[j];
                if (!g)
                    continue;
                QVERIFY(g->adjacent[0] == f || g->adjacent[1] == f || g->adjacent[2] == f);
                // g lies across the edge opposite corner j: it shares the two other corners.
                QVERIFY(hasCorner(g, f->vertex[(j + 1) % 3]) && hasCorner(g, f->vertex[(j + 2) % 3]));
                QVERIFY(!hasCorner(g, f->vertex[j]));
            }
        }
        for (const Facet *f : surface.facets) {
            for (const Vertex *v : surface.vertices) {
                if (!v->facet || hasCorner(f, v))
                    continue;
                if (delaunayInCircle(f->vertex[0]->point, f->vertex[1]->point, f->vertex[2]->point, v->point) > 0)
                    QFAIL("a vertex lies inside a facet's circumcircle");
            }
        }
    }
};

LV_TEST_CLASS(TstDelaunay)
#include "tst_delaunay.moc"

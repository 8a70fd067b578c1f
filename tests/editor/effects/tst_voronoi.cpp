/*
 * Runs the generator on small hand-made site sets and on random ones, then checks the clipped
 * edges it lists. The edge list is flattened into sorted arrays of eight floats, the two end
 * points followed by the two sites, so runs can be compared whatever order the edges came out in.
 * Hand-made sets are held against known lines, random ones against the definition of a Voronoi
 * edge by measuring distances to the sites. Several tests reuse one generator for a further run,
 * so they rely on the copied segments, not on the generator's own list.
 */
#include "LvTest.h"

#include "VoronoiDiagramGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

using VoronoiSegment = std::array<float, 8>;

// Copies the linked list into values, so a result outlives the next run of gen. Sorting hides only
// the order of the edges: the end points and the sites within a segment keep the generator's
// order, so comparing two results also compares that order.
std::vector<VoronoiSegment> voronoiSegments(const VoronoiDiagramGenerator &gen)
{
    std::vector<VoronoiSegment> out;
    for (const ClippedEdge *e = gen.edges(); e; e = e->next)
        out.push_back({e->x1, e->y1, e->x2, e->y2, e->site0x, e->site0y, e->site1x, e->site1y});
    std::sort(out.begin(), out.end());
    return out;
}

double voronoiDistance(double x, double y, double sx, double sy)
{
    return std::hypot(x - sx, y - sy);
}

// Tests the two end points, at indices 0 and 2. That is enough for the whole segment, because a
// rectangle is convex.
bool voronoiInside(const VoronoiSegment &s, float minX, float maxX, float minY, float maxY, float tolerance)
{
    for (int i = 0; i < 4; i += 2) {
        if (s[i] < minX - tolerance || s[i] > maxX + tolerance || s[i + 1] < minY - tolerance
            || s[i + 1] > maxY + tolerance)
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs a slot whose name ends in _data first, then the slot of the same name once for each
// row it added.
class TstVoronoi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two sites give their bisector, clipped to the rectangle, with both sites on it.
    void twoSitesGiveOneClippedBisector_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QLineF>("expected");
        QTest::newRow("side by side") << QPointF(2, 5) << QPointF(8, 5) << QLineF(5, 0, 5, 10);
        QTest::newRow("one above the other") << QPointF(3, 1) << QPointF(3, 7) << QLineF(0, 4, 10, 4);
        QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(10, 10) << QLineF(0, 10, 10, 0);
        // The midpoint is (5, 5) and the sites differ by (2, 6), so the bisector is y = 5 - (x -
        // 5) / 3, which gives 5 + 5/3 at x = 0 and 5 - 5/3 at x = 10.
        QTest::newRow("steep") << QPointF(4, 2) << QPointF(6, 8) << QLineF(0, 5 + 5.0 / 3, 10, 5 - 5.0 / 3);
    }
    void twoSitesGiveOneClippedBisector()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(QLineF, expected);
        const float xs[] = {float(a.x()), float(b.x())};
        const float ys[] = {float(a.y()), float(b.y())};
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(xs, ys, 2, 0, 10, 0, 10, 0));
        const auto segs = voronoiSegments(gen);
        QCOMPARE(int(segs.size()), 1);
        const VoronoiSegment &s = segs.front();
        const QPointF p1(s[0], s[1]), p2(s[2], s[3]);
        // Either end may come first, so both directions are accepted, and so are both orders of
        // the sites below.
        const bool forward = QLineF(p1, expected.p1()).length() < 1e-4 && QLineF(p2, expected.p2()).length() < 1e-4;
        const bool backward = QLineF(p1, expected.p2()).length() < 1e-4 && QLineF(p2, expected.p1()).length() < 1e-4;
        QVERIFY2(forward || backward, qPrintable(QString("%1,%2 - %3,%4").arg(s[0]).arg(s[1]).arg(s[2]).arg(s[3])));
        const QPointF s0(s[4], s[5]), s1(s[6], s[7]);
        QVERIFY((s0 == a && s1 == b) || (s0 == b && s1 == a));
    }

    // A rectangle given in reverse order clips as the one in order; a second run on
    // the same generator replaces the first run's output.
    void reversedBoundsClipToTheSameRectangle()
    {
        const float xs[] = {1, 9, 5, 2, 8};
        const float ys[] = {1, 2, 9, 6, 7};
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(xs, ys, 5, 0, 10, 0, 10, 0));
        const auto inOrder = voronoiSegments(gen);
        QVERIFY(!inOrder.empty());
        // Here both axes are reversed, further down only y. The equality would also fail if edges
        // of the earlier run were still listed.
        QVERIFY(gen.generateVoronoi(xs, ys, 5, 10, 0, 10, 0, 0));
        QCOMPARE(voronoiSegments(gen), inOrder);
        QVERIFY(gen.generateVoronoi(xs, ys, 5, 0, 10, 10, 0, 0));
        QCOMPARE(voronoiSegments(gen), inOrder);
    }

    // Sites on the border give edges inside the rectangle and none along its sides.
    void sitesOnTheBorderGiveNoEdgeAlongIt()
    {
        const float xs[] = {0, 5, 10, 0, 10, 0, 5};
        const float ys[] = {0, 0, 0, 10, 10, 5, 10};
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(xs, ys, 7, 0, 10, 0, 10, 0));
        const auto segs = voronoiSegments(gen);
        QVERIFY(segs.size() >= 6);
        for (const VoronoiSegment &s : segs) {
            QVERIFY(voronoiInside(s, 0, 10, 0, 10, 1e-4f));
            for (float side : {0.f, 10.f}) {
                // One end on the border is normal for a clipped edge; only both ends on the same
                // side mean that it runs along it.
                QVERIFY(!(s[0] == side && s[2] == side));
                QVERIFY(!(s[1] == side && s[3] == side));
            }
        }
    }

    // Edges between sites closer than the minimum distance are dropped; 0 keeps all.
    void minimumDistanceDropsCloseSites_data()
    {
        QTest::addColumn<float>("minDistance");
        QTest::addColumn<QList<float>>("edgeXs");
        // The sites at x = 4, 5 and 9 lie 1 and 4 apart, with bisectors at 4.5 and 7. A minimum of
        // 2 drops the first, and 5 drops both, which still counts as a successful run.
        QTest::newRow("zero keeps every edge") << 0.f << QList<float>{4.5f, 7.f};
        QTest::newRow("two drops the close pair") << 2.f << QList<float>{7.f};
        QTest::newRow("five drops both") << 5.f << QList<float>{};
    }
    void minimumDistanceDropsCloseSites()
    {
        QFETCH(float, minDistance);
        QFETCH(QList<float>, edgeXs);
        const float xs[] = {4, 5, 9};
        const float ys[] = {5, 5, 5};
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(xs, ys, 3, 0, 10, 0, 10, minDistance));
        QList<float> got;
        for (const VoronoiSegment &s : voronoiSegments(gen)) {
            // Sites at the same height have vertical bisectors, so one x stands for the whole
            // edge.
            QCOMPARE(s[0], s[2]);
            got << s[0];
        }
        std::sort(got.begin(), got.end());
        QCOMPARE(got, edgeXs);
    }

    // Random sites: every segment lies in the rectangle, each of its points is as far
    // from its two sites, and no other site is nearer to them.
    void randomSitesGiveTrueVoronoiEdges()
    {
        std::mt19937 rng(128);
        std::uniform_real_distribution<float> ux(0.f, 640.f), uy(0.f, 480.f);
        const int n = 1000;
        std::vector<float> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = ux(rng);
            ys[i] = uy(rng);
        }
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(xs.data(), ys.data(), n, 0, 640, 0, 480, 0));
        const auto segs = voronoiSegments(gen);
        // A planar diagram of n sites has between n - 1 and 3n - 6 edges.
        QVERIFY(int(segs.size()) >= n - 1);
        QVERIFY(int(segs.size()) <= 3 * n);
        for (const VoronoiSegment &s : segs) {
            QVERIFY(voronoiInside(s, 0, 640, 0, 480, 1e-3f * 640));
            for (double t : {0.0, 0.5, 1.0}) {
                const double x = s[0] + t * (s[2] - s[0]);
                const double y = s[1] + t * (s[3] - s[1]);
                const double d0 = voronoiDistance(x, y, s[4], s[5]);
                const double d1 = voronoiDistance(x, y, s[6], s[7]);
                // The tolerance is relative for distances above 1 and absolute below: 0.02 at
                // distance 20, but 0.001 at 0.3.
                QVERIFY2(std::fabs(d0 - d1) <= 1e-3 * std::max(1.0, std::max(d0, d1)),
                         qPrintable(QString("%1 vs %2").arg(d0).arg(d1)));
                // Starting from d0 keeps the difference below from being negative. The tolerance
                // is needed because the segment's second site is in the loop too and may come out
                // nearer by rounding.
                double nearest = d0;
                for (int i = 0; i < n; ++i)
                    nearest = std::min(nearest, voronoiDistance(x, y, xs[i], ys[i]));
                QVERIFY(d0 - nearest <= 1e-3 * std::max(1.0, d0));
            }
        }
    }

    // Repeated sites (also in a row, and sites in a line) neither crash nor change
    // the diagram of the set without them.
    void duplicatedSitesGiveTheSameEdges()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.f, 100.f);
        std::vector<float> xs, ys;
        for (int i = 0; i < 200; ++i) {
            // Whole coordinates make shared rows, shared columns and repeated sites likely.
            xs.push_back(std::round(u(rng)));
            ys.push_back(std::round(u(rng)));
        }
        for (int i = 0; i < 10; ++i) {
            xs.push_back(50);
            ys.push_back(float(i * 10 + 5));
        }
        // Sites made unique by their coordinates.
        std::vector<std::pair<float, float>> unique;
        for (size_t i = 0; i < xs.size(); ++i)
            unique.emplace_back(xs[i], ys[i]);
        // std::unique removes only neighbouring equals, so the pairs must be sorted first.
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        std::vector<float> ux, uy;
        for (const auto &p : unique) {
            ux.push_back(p.first);
            uy.push_back(p.second);
        }
        std::vector<float> dx = xs, dy = ys;
        for (size_t i = 0; i < xs.size(); i += 3) {
            // Each copy goes in at index i of the growing list, so it drifts away from its twin:
            // the copy of site 0 lands right beside it, that of site 3 between sites 1 and 2. Both
            // arrays must change at the same index to keep x and y paired.
            dx.insert(dx.begin() + long(i), xs[i]);
            dy.insert(dy.begin() + long(i), ys[i]);
            dx.push_back(xs[i]);
            dy.push_back(ys[i]);
        }
        VoronoiDiagramGenerator gen;
        QVERIFY(gen.generateVoronoi(ux.data(), uy.data(), int(ux.size()), 0, 100, 0, 100, 0));
        const auto expected = voronoiSegments(gen);
        QVERIFY(!expected.empty());
        QVERIFY(gen.generateVoronoi(dx.data(), dy.data(), int(dx.size()), 0, 100, 0, 100, 0));
        // The unique sites went in sorted and these did not, so the match also shows that input
        // order has no effect on the edges.
        QCOMPARE(voronoiSegments(gen), expected);

        // One array serves as both x and y, giving the site (3, 3) four times. That leaves a
        // single distinct site, hence success with an empty list.
        const float same[] = {3, 3, 3, 3};
        QVERIFY(gen.generateVoronoi(same, same, 4, 0, 10, 0, 10, 0));
        QVERIFY(!gen.edges());
    }
};

LV_TEST_CLASS(TstVoronoi)
#include "tst_voronoi.moc"

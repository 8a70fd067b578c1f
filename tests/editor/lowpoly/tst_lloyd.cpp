// The Lloyd relaxation of the low-poly filter: the final ordered rebuild without
// iterations, the split budgets per iteration, the progress it reports, unweighted
// runs, vertices at and near the rectangle's sides, the symmetric splits, the
// zero-mass cell, a run cancelled before it starts, and banded runs beside one thread.
#include "LvTest.h"

#include "../adjust/WorkerHarness.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "OGFLloydRelax.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

// Runs a function on the controller thread as a worker, for progress and cancels.
class LloydProbeWorker : public FilterWorker
{
public:
    std::function<void(FilterWorker *)> body;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        body(this);
        return image;
    }
};

// Remembers the budget of every iteration.
class LloydBudgetWatch : public OGF::LloydRelax
{
public:
    using OGF::LloydRelax::LloydRelax;
    void one_iteration(unsigned int budget) override
    {
        budgets.push_back(int(budget));
        counts.push_back(int(target->vertices.size()));
        OGF::LloydRelax::one_iteration(budget);
    }
    std::vector<int> budgets;
    std::vector<int> counts;
};

// The four corners of w x h and count - 4 random points, triangulated.
void lloydSurface(OGF::TriangulatedSurface &surface, int w, int h, int count, unsigned seed = 5)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> xs(1, w - 2);
    std::uniform_real_distribution<double> ys(1, h - 2);
    OGF::DelaunayDorvask builder(&surface);
    builder.begin();
    builder.add_vertex(QPointF(0, 0));
    builder.add_vertex(QPointF(0, h - 1));
    builder.add_vertex(QPointF(w - 1, 0));
    builder.add_vertex(QPointF(w - 1, h - 1));
    for (int i = 4; i < count; ++i)
        builder.add_vertex(QPointF(xs(random), ys(random)));
    QVERIFY(builder.end());
}

OGF::Image *lloydWeights(int w, int h, float value)
{
    auto *image = new OGF::Image(OGF::Image::FLOAT32, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<float *>(image->data + y * image->step[1])[x] = value;
    return image;
}

bool lexSorted(const OGF::TriangulatedSurface &surface)
{
    for (size_t i = 1; i < surface.vertices.size(); ++i) {
        const QPointF a = surface.vertices[i - 1]->point;
        const QPointF b = surface.vertices[i]->point;
        if (a.x() > b.x() || (a.x() == b.x() && a.y() > b.y()))
            return false;
    }
    return true;
}

bool hasVertexAt(const OGF::TriangulatedSurface &surface, const QPointF &p)
{
    for (const OGF::Vertex *v : surface.vertices)
        if (v->point == p)
            return true;
    return false;
}

QList<int> lloydProgress(int iterations, int from, int to)
{
    OGF::TriangulatedSurface surface;
    lloydSurface(surface, 60, 40, 30);
    std::unique_ptr<OGF::Image> weights(lloydWeights(60, 40, 1));
    LloydProbeWorker worker;
    worker.body = [&](FilterWorker *w) {
        OGF::lloyd_relaxation(&surface, w, from, to, iterations, weights.get(), 1e30, 10000);
    };
    FilterWorkerControllerHolder holder(2);
    return WorkerHarness::process(holder, &worker, WorkerHarness::grey(4, 4, 0), {}).progress;
}

} // namespace

class TstLloyd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No loop iteration: one step without splits, the ordered rebuild, progress "to".
    void zeroIterations()
    {
        for (int iterations : {0, -3}) {
            OGF::TriangulatedSurface surface;
            lloydSurface(surface, 80, 60, 50);
            std::unique_ptr<OGF::Image> weights(lloydWeights(80, 60, 100));
            LloydBudgetWatch relax(&surface);
            relax.set_weight_image(weights.get());
            relax.split_threshold = 1;
            relax.max_vertices = 1000;
            relax.relax(iterations, nullptr, 0, 100);
            QCOMPARE(relax.budgets, std::vector<int>({0}));
            QCOMPARE(int(surface.vertices.size()), 50);
            QVERIFY(lexSorted(surface));
            QVERIFY(!surface.facets.empty());
        }
        QCOMPARE(lloydProgress(0, 30, 70), QList<int>({70}));
    }

    // quota = (max - count) / (n / 4) in iterations 0, 4, 8, ...; the last one the rest.
    void splitBudgets()
    {
        OGF::TriangulatedSurface surface;
        lloydSurface(surface, 200, 150, 600);
        std::unique_ptr<OGF::Image> weights(lloydWeights(200, 150, 0.5f));
        LloydBudgetWatch relax(&surface);
        relax.set_weight_image(weights.get());
        relax.split_threshold = 1e30;
        relax.max_vertices = 3000;
        relax.relax(20, nullptr, 0, 100);
        QCOMPARE(int(relax.budgets.size()), 21);
        for (int i = 0; i < 19; ++i)
            QCOMPARE(relax.budgets[size_t(i)], i % 4 == 0 ? 480 : 0);
        QCOMPARE(relax.budgets[19], 3000 - relax.counts[19]);
        QCOMPARE(relax.budgets[20], 0);
        // A threshold never reached splits nothing.
        QCOMPARE(int(surface.vertices.size()), 600);

        // One iteration gets the whole rest; splits stop at the budget.
        OGF::TriangulatedSurface small;
        lloydSurface(small, 200, 150, 100);
        LloydBudgetWatch one(&small);
        one.set_weight_image(weights.get());
        one.split_threshold = 1;
        one.max_vertices = 103;
        one.relax(1, nullptr, 0, 100);
        QCOMPARE(one.budgets, std::vector<int>({3, 0}));
        QCOMPARE(int(small.vertices.size()), 103);
    }

    void progress()
    {
        QList<int> expected;
        for (int i = 0; i < 20; ++i)
            expected << 30 + 2 * i;
        expected << 70;
        QCOMPARE(lloydProgress(20, 30, 70), expected);
    }

    // Cells relaxed in bands on the filter threads give the vertices of one thread,
    // from a mesh too small for bands to one of many bands, with splits, on an
    // odd-sized image of uneven weights.
    void bandsMatchOneThread()
    {
        const int w = 301;
        const int h = 203;
        std::unique_ptr<OGF::Image> weights(lloydWeights(w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<float *>(weights->data + y * weights->step[1])[x] =
                    float((x * 7 + y * 13) % 251) + 0.1f;
        for (int count : {150, 700, 2100}) {
            const auto relaxed = [&](int threads) {
                OGF::TriangulatedSurface surface;
                lloydSurface(surface, w, h, count, 11);
                const auto body = [&](FilterWorker *worker) {
                    OGF::lloyd_relaxation(&surface, worker, 0, 100, 6, weights.get(), 2000, count * 3 / 2);
                };
                if (threads <= 1) {
                    body(nullptr);
                } else {
                    LloydProbeWorker worker;
                    worker.body = body;
                    FilterWorkerControllerHolder holder(threads);
                    WorkerHarness::process(holder, &worker, WorkerHarness::grey(4, 4, 0), {});
                }
                std::vector<QPointF> points;
                for (const OGF::Vertex *v : surface.vertices)
                    points.push_back(v->point);
                return points;
            };
            const std::vector<QPointF> serial = relaxed(1);
            QVERIFY2(int(serial.size()) > count, qPrintable(QString::number(count)));
            for (int threads : {3, 8}) {
                const std::vector<QPointF> banded = relaxed(threads);
                QCOMPARE(int(banded.size()), int(serial.size()));
                for (size_t i = 0; i < serial.size(); ++i)
                    QVERIFY2(banded[i].x() == serial[i].x() && banded[i].y() == serial[i].y(),
                             qPrintable(QStringLiteral("%1 cells, %2 threads, vertex %3")
                                            .arg(count)
                                            .arg(threads)
                                            .arg(i)));
            }
        }
    }

    // Without weights nothing is split and the corners stay.
    void unweighted()
    {
        OGF::TriangulatedSurface surface;
        lloydSurface(surface, 100, 80, 120);
        OGF::LloydRelax relax(&surface);
        relax.split_threshold = -1;
        relax.max_vertices = 100000;
        relax.relax(8, nullptr, 0, 100);
        QCOMPARE(int(surface.vertices.size()), 120);
        for (const QPointF &corner : {QPointF(0, 0), QPointF(0, 79), QPointF(99, 0), QPointF(99, 79)})
            QVERIFY2(hasVertexAt(surface, corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        for (const OGF::Vertex *v : surface.vertices)
            QVERIFY(v->point.x() >= 0 && v->point.x() <= 99 && v->point.y() >= 0 && v->point.y() <= 79);
        QVERIFY(lexSorted(surface));

        // Evenly spread points stay where their cells' barycentres are: a regular
        // grid of square cells does not move.
        OGF::TriangulatedSurface grid;
        {
            OGF::DelaunayDorvask builder(&grid);
            builder.begin();
            for (int x = 0; x <= 40; x += 10)
                for (int y = 0; y <= 40; y += 10)
                    builder.add_vertex(QPointF(x, y));
            QVERIFY(builder.end());
        }
        OGF::LloydRelax still(&grid);
        still.one_iteration(0);
        for (int x = 0; x <= 40; x += 10)
            for (int y = 0; y <= 40; y += 10) {
                bool near = false;
                for (const OGF::Vertex *v : grid.vertices)
                    near = near || std::hypot(v->point.x() - x, v->point.y() - y) < 1e-4;
                QVERIFY2(near, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }

    // A cell that crosses the left side only takes x = 0 and the centroid's y.
    void snapsToTheLeftSide()
    {
        OGF::TriangulatedSurface surface;
        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 100), QPointF(100, 0), QPointF(100, 100), QPointF(8, 50),
                                 QPointF(50, 50), QPointF(50, 25), QPointF(50, 75), QPointF(80, 50)})
            builder.add_vertex(p);
        QVERIFY(builder.end());
        std::unique_ptr<OGF::Image> weights(lloydWeights(101, 101, 1));
        OGF::LloydRelax relax(&surface);
        relax.set_weight_image(weights.get());
        OGF::LloydRelax::LloydRelaxVertex record;
        relax.compute_circum_centers();
        relax.get_relaxed_vertex(surface.vertices[4], record);
        QCOMPARE(record.relaxed.x(), 0.0);
        QVERIFY(std::fabs(record.relaxed.y() - 50) < 0.5);
        QVERIFY(!(record.flags & OGF::LloydRelax::LloydRelaxVertex::splittable));
        // A corner vertex stays at its corner.
        record = OGF::LloydRelax::LloydRelaxVertex();
        relax.get_relaxed_vertex(surface.vertices[3], record);
        QCOMPARE(record.relaxed, QPointF(100, 100));
        // An inner cell stays splittable and weighs its area.
        record = OGF::LloydRelax::LloydRelaxVertex();
        relax.get_relaxed_vertex(surface.vertices[5], record);
        QVERIFY(record.flags & OGF::LloydRelax::LloydRelaxVertex::splittable);
        QVERIFY(record.mass > 100 && record.radius > 0);
    }

    // The heaviest cell becomes two points symmetric about its relaxed position, at
    // its radius, in a direction 0 to 1 radian from the x axis.
    void symmetricSplit()
    {
        OGF::TriangulatedSurface surface;
        lloydSurface(surface, 120, 100, 40, 11);
        std::unique_ptr<OGF::Image> weights(lloydWeights(120, 100, 1));
        // One heavy spot in the middle.
        for (int y = 45; y < 55; ++y)
            for (int x = 55; x < 65; ++x)
                reinterpret_cast<float *>(weights->data + y * weights->step[1])[x] = 50;
        OGF::LloydRelax relax(&surface);
        relax.set_weight_image(weights.get());
        relax.split_threshold = 1;
        relax.compute_circum_centers();
        OGF::LloydRelax::LloydRelaxVertex heaviest;
        for (OGF::Vertex *v : surface.vertices) {
            OGF::LloydRelax::LloydRelaxVertex record;
            relax.get_relaxed_vertex(v, record);
            if ((record.flags & OGF::LloydRelax::LloydRelaxVertex::splittable) && record.mass > heaviest.mass)
                heaviest = record;
        }
        QVERIFY(heaviest.mass > 0 && heaviest.radius > 0);
        relax.one_iteration(1);
        QCOMPARE(int(surface.vertices.size()), 41);
        // The split pair comes first: the records are in mass order.
        const QPointF a = surface.vertices[0]->point;
        const QPointF b = surface.vertices[1]->point;
        const QPointF middle = (a + b) / 2;
        QVERIFY(std::hypot(middle.x() - heaviest.relaxed.x(), middle.y() - heaviest.relaxed.y()) < 1e-6);
        QVERIFY(std::fabs(std::hypot(a.x() - b.x(), a.y() - b.y()) / 2 - heaviest.radius) < 1e-5);
        const double angle = std::atan2(a.y() - b.y(), a.x() - b.x());
        QVERIFY2(angle >= 0 && angle <= 1.0, qPrintable(QString::number(angle)));
    }

    // A cell that collapses under one pixel once truncated has mass 0: it takes its
    // area barycentre, not the origin.
    void zeroMassCell()
    {
        OGF::TriangulatedSurface surface;
        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        // A tight cluster: the middle point's cell lies inside one pixel.
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 20), QPointF(20, 0), QPointF(20, 20),
                                 QPointF(10.3, 10.3), QPointF(10.1, 10.3), QPointF(10.5, 10.3), QPointF(10.3, 10.1),
                                 QPointF(10.3, 10.5)})
            builder.add_vertex(p);
        QVERIFY(builder.end());
        std::unique_ptr<OGF::Image> weights(lloydWeights(21, 21, 1));
        OGF::LloydRelax relax(&surface);
        relax.set_weight_image(weights.get());
        relax.compute_circum_centers();
        OGF::LloydRelax::LloydRelaxVertex record;
        relax.get_relaxed_vertex(surface.vertices[4], record);
        QCOMPARE(record.mass, 0.0);
        QVERIFY2(std::hypot(record.relaxed.x() - 10.3, record.relaxed.y() - 10.3) < 0.2,
                 qPrintable(QStringLiteral("%1,%2").arg(record.relaxed.x()).arg(record.relaxed.y())));
    }

    // Cancelled before the call: the first iteration ends, then std::exception.
    void cancelledBefore()
    {
        OGF::TriangulatedSurface surface;
        lloydSurface(surface, 80, 60, 60);
        std::unique_ptr<OGF::Image> weights(lloydWeights(80, 60, 1));
        std::vector<int> budgets;
        bool threw = false;
        LloydProbeWorker worker;
        worker.body = [&](FilterWorker *w) {
            w->controller()->abortRequest(QStringLiteral("cancelled by the test"));
            LloydBudgetWatch relax(&surface);
            relax.set_weight_image(weights.get());
            try {
                relax.relax(5, w, 0, 100);
            } catch (const std::exception &) {
                threw = true;
            }
            budgets = relax.budgets;
        };
        FilterWorkerControllerHolder holder(2);
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, WorkerHarness::grey(4, 4, 0), {});
        QVERIFY(threw);
        QCOMPARE(int(budgets.size()), 1);
        QCOMPARE(f.progress, QList<int>({0}));
        QCOMPARE(int(surface.vertices.size()), 60);
        QVERIFY(!surface.facets.empty());

        // Without a controller nothing is ever cancelled.
        LloydProbeWorker alone;
        OGF::lloyd_relaxation(&surface, &alone, 0, 100, 3, weights.get(), 1e30, 100);
        QVERIFY(lexSorted(surface));
    }

    // A threshold of 0 makes every cell a candidate, a duplicate point's (no facet,
    // mass 0) too: it is never chosen, and the others split.
    void splitThresholdZero()
    {
        OGF::TriangulatedSurface surface;
        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 60), QPointF(80, 0), QPointF(80, 60)})
            builder.add_vertex(p);
        for (double x = 10; x <= 70; x += 15)
            for (double y = 10; y <= 50; y += 13.3)
                builder.add_vertex(QPointF(x, y + x / 100));
        OGF::Vertex *original = surface.vertices[10];
        OGF::Vertex *duplicate = builder.add_vertex(original->point);
        QVERIFY(builder.end());
        // One of the two lies in no facet.
        QVERIFY(!duplicate->facet != !original->facet);
        const int before = int(surface.vertices.size());
        std::unique_ptr<OGF::Image> weights(lloydWeights(81, 61, 1));
        OGF::LloydRelax relax(&surface);
        relax.set_weight_image(weights.get());
        relax.split_threshold = 0;
        relax.one_iteration(100);
        // The inner vertices split (those at the sides are snapped); the duplicate
        // stays one vertex.
        QVERIFY(int(surface.vertices.size()) > before);
        QVERIFY(!surface.facets.empty());
    }

    void lexOrderingPredicate()
    {
        const double nan = std::nan("");
        struct Case
        {
            OGF::LockedPoint2d a, b;
            bool less;
        };
        const Case cases[] = {
            {{1, 5}, {2, 0}, true}, {{2, 0}, {1, 5}, false}, {{1, 1}, {1, 2}, true},
            {{1, 2}, {1, 1}, false}, {{1, 1}, {1, 1}, false}, {{nan, 0}, {1, 0}, false}, {{1, 0}, {nan, 0}, false},
        };
        for (const Case &c : cases)
            QCOMPARE(OGF::locked_point2d_lex_ordering_predicate(c.a, c.b), c.less);
    }
};

LV_TEST_CLASS(TstLloyd)
#include "tst_lloyd.moc"

// The low-poly mesh:
//   BM_LowPolyDelaunay3000 and BM_LowPolyDelaunay15000: the Delaunay triangulation with neighbour
//     links of that many points in the 1000 x 666 working image (the four corners
//     and random points), from adding the points to the linked facets. The points
//     are written once to LV_BENCH_DIR/points-N.txt ("x y" lines) for the peer.
// lowpoly_peers.sh runs it beside scipy.spatial.Delaunay on the same points.
#include "LvBench.h"

#include "OGFTriangulatedSurface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>
#include <vector>

namespace {

QString gLowPolyBenchDir;

std::vector<QPointF> lowPolyBenchPoints(int count)
{
    std::mt19937 random(9999);
    std::uniform_real_distribution<double> xs(0, 999);
    std::uniform_real_distribution<double> ys(0, 665);
    std::vector<QPointF> points{{0, 0}, {999, 0}, {999, 665}, {0, 665}};
    while (int(points.size()) < count)
        points.push_back(QPointF(xs(random), ys(random)));
    QFile file(QStringLiteral("%1/points-%2.txt").arg(gLowPolyBenchDir).arg(count));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        out.setRealNumberPrecision(17);
        for (const QPointF &p : points)
            out << p.x() << ' ' << p.y() << '\n';
    }
    return points;
}

void lowPolyDelaunay(benchmark::State &state, int count)
{
    const std::vector<QPointF> points = lowPolyBenchPoints(count);
    OGF::TriangulatedSurface surface;
    OGF::DelaunayDorvask builder(&surface);
    size_t facets = 0;
    for (auto _ : state) {
        surface.clear();
        builder.begin();
        for (const QPointF &p : points)
            builder.add_vertex(p);
        if (!builder.end()) {
            state.SkipWithError("no triangulation");
            return;
        }
        facets = surface.facets.size();
    }
    state.counters["facets"] = double(facets);
}
void BM_LowPolyDelaunay3000(benchmark::State &state)
{
    lowPolyDelaunay(state, 3000);
}
BENCHMARK(BM_LowPolyDelaunay3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LowPolyDelaunay15000(benchmark::State &state)
{
    lowPolyDelaunay(state, 15000);
}
BENCHMARK(BM_LowPolyDelaunay15000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gLowPolyBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    QDir().mkpath(gLowPolyBenchDir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The stipple effect at the thread count of LV_BENCH_THREADS (default: the
// controller's): the Voronoi diagram of 40,000 random points in 1024 x 768, a
// mid-detail stipple of the generated 6000 x 4000 photo from nothing (scaling,
// placing and relaxing the dots, painting them at full size), a radius change
// that only repaints the kept dots, and the peak memory of a run above its
// source. "bench_stipple --points FILE" writes the points as qvoronoi reads them
// for stipple_qhull.sh; "--dump FILE" writes the photo as raw BGRA bytes.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterStippleWorker.h"
#include "VoronoiDiagramGenerator.h"

#include <QFile>

#include <random>
#include <vector>

using namespace BenchKernels;

namespace {

constexpr int kStippleBenchPoints = 40000;

struct StippleBenchPoints
{
    std::vector<float> x, y;
};

const StippleBenchPoints &stippleBenchPoints()
{
    static const StippleBenchPoints points = [] {
        StippleBenchPoints p;
        std::mt19937 rng(40000);
        std::uniform_real_distribution<float> ux(0.f, 1023.f), uy(0.f, 767.f);
        for (int i = 0; i < kStippleBenchPoints; ++i) {
            p.x.push_back(ux(rng));
            p.y.push_back(uy(rng));
        }
        return p;
    }();
    return points;
}

int writeStippleBenchPoints(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    const StippleBenchPoints &p = stippleBenchPoints();
    QByteArray text = "2\n" + QByteArray::number(kStippleBenchPoints) + "\n";
    for (size_t i = 0; i < p.x.size(); ++i)
        text += QByteArray::number(double(p.x[i]), 'g', 9) + ' ' + QByteArray::number(double(p.y[i]), 'g', 9) + '\n';
    return f.write(text) == text.size() ? 0 : 1;
}

const QVariantMap kStippleMid{{"detail", 1}, {"radius", 50.0}, {"usecolor", true}};

void BM_Voronoi40k(benchmark::State &state)
{
    const StippleBenchPoints &p = stippleBenchPoints();
    size_t edges = 0;
    for (auto _ : state) {
        VoronoiDiagramGenerator generator;
        if (!generator.generateVoronoi(p.x.data(), p.y.data(), kStippleBenchPoints, 0, 1023, 0, 767, 0))
            state.SkipWithError("no diagram");
        edges = 0;
        for (const ClippedEdge *e = generator.edges(); e; e = e->next)
            ++edges;
    }
    state.counters["edges"] = double(edges);
}

// From nothing: a fresh worker every run.
void BM_StippleMid(benchmark::State &state)
{
    const ActionProperty action(QStringLiteral("filter/stipple"), kStippleMid);
    for (auto _ : state) {
        FilterStippleWorker worker;
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, image24(), action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

// The kept dots repainted at another radius.
void BM_StippleRepaint(benchmark::State &state)
{
    FilterStippleWorker worker;
    Runner first(&worker);
    controller().processImage(nullptr, &first, image24(), ActionProperty(QStringLiteral("filter/stipple"), kStippleMid),
                              0, 0, 100);
    int radius = 60;
    for (auto _ : state) {
        QVariantMap parameters = kStippleMid;
        parameters.insert(QStringLiteral("radius"), double(radius));
        radius = radius == 60 ? 70 : 60;
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, image24(), ActionProperty(QStringLiteral("filter/stipple"), parameters),
                                  0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
}

void BM_PeakStipple(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterStippleWorker; }, kStippleMid);
}

} // namespace

BENCHMARK(BM_Voronoi40k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StippleMid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StippleRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakStipple)->Unit(benchmark::kMillisecond)->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--points") == 0)
        return writeStippleBenchPoints(argv[2]);
    return BenchKernels::main(argc, argv);
}

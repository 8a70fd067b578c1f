// The 3D effects' mesh builds: every solid and sheet operation of the engine as
// the render worker asks for it, each judged against a bound of 2 ms (median of
// repeated builds on one core; no peer builds these meshes).
#include "LvBench.h"

#include "Filter3dEngine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Render3dEngine = Filter3dEngine::GeometryEngine;

struct MeshBuild
{
    const char *name;
    std::function<void(Render3dEngine &)> build;
};

const std::vector<MeshBuild> &meshBuilds()
{
    static const std::vector<MeshBuild> builds{
        {"cube", [](Render3dEngine &e) { e.initCubeGeometry(1, 1, 1, 0.05f); }},
        {"quarter cube", [](Render3dEngine &e) { e.initCubequadGeometry(1, 1, 1, 0.05f); }},
        {"gallery wrap", [](Render3dEngine &e) { e.initGWGeometry(1.5f, 1, 0.1f, 0.1f, 0.01f, QRectF(0, 0, 1, 1)); }},
        {"mitred cube", [](Render3dEngine &e) { e.initCubemapGeometry(1, 1, 1, 0.33333334f, 0.05f, QRectF(0, 0, 1, 1)); }},
        {"sphere", [](Render3dEngine &e) { e.initSphereGeometry(1, 80, 80); }},
        {"torus", [](Render3dEngine &e) { e.initTorusGeometry(0.9f, 0.3f, 80, 80); }},
        {"badge", [](Render3dEngine &e) { e.initBadgeGeometry(1, 80, 80, 1, 1, QPointF()); }},
        {"cone", [](Render3dEngine &e) { e.initConeGeometry(0, 0.6f, 80, 80, 1.2f, false, false); }},
        {"disc", [](Render3dEngine &e) { e.initDiscGeometry(0.6f, 80, 80, 1.2f); }},
        {"superellipsoid", [](Render3dEngine &e) { e.initSuperellipsoid(50, 50, 0.5f, 2); }},
        {"cone curl", [](Render3dEngine &e) { e.initCurlingGeometry(1, 0.7f, 0.2f); }},
        {"corner curl", [](Render3dEngine &e) { e.initCurling1Geometry(1, 0.7f, 0, {{"curlpostl", 60}, {"curlposbr", 60}}, 1); }},
        {"side curl", [](Render3dEngine &e) { e.initCurling2Geometry(1, 0.7f, 0, {{"curlheight", 50}}, 1.43f, 1); }},
        {"wave", [](Render3dEngine &e) { e.initWaveGeometry(1, 0.7f, 0.05f, 3); }},
        {"bend", [](Render3dEngine &e) { e.initBendGeometry(1, 0.7f, 0.4f); }},
        {"dome", [](Render3dEngine &e) { e.initDomeGeometry(1, 0.7f, 0.4f); }},
        {"fold", [](Render3dEngine &e) { e.initFoldGeometry(0.8f, 0.7f, 0.15f, 4); }},
        {"flaps", [](Render3dEngine &e) { e.initFold1Geometry(1, 0.7f, 0.8f); }},
    };
    return builds;
}

void BM_MeshBuild(benchmark::State &state)
{
    const MeshBuild &mesh = meshBuilds()[size_t(state.range(0))];
    state.SetLabel(mesh.name);
    Render3dEngine engine(nullptr);
    for (auto _ : state) {
        mesh.build(engine);
        benchmark::DoNotOptimize(engine.vertices().constData());
    }
}
BENCHMARK(BM_MeshBuild)->DenseRange(0, 17)->Unit(benchmark::kMillisecond);

double medianBuildMs(const MeshBuild &mesh)
{
    Render3dEngine engine(nullptr);
    std::vector<double> times;
    for (int run = 0; run < 25; ++run) {
        QElapsedTimer timer;
        timer.start();
        mesh.build(engine);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + 12, times.end());
    return times[12];
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const MeshBuild &mesh : meshBuilds())
        LvBench::boundRow((std::string("mesh build: ") + mesh.name).c_str(), medianBuildMs(mesh), "ms", 2.0);
    return 0;
}

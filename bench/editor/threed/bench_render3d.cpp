// The 3D effects' mesh builds: every solid and sheet operation of the engine as
// the render worker asks for it, each judged against a bound of 2 ms (median of
// repeated builds on one core; no peer builds these meshes).
//
// Then the renders, which need an OpenGL context (xvfb-run -a bench/bench_render3d,
// llvmpipe on all cores; offscreen they are left out): a preview of a 1360 x 1000
// photo with "display" in the modes the panels open with, under 100 ms each
// (median of 5), and the final render of a 6000 x 4000 photo in modes 0 and 1,
// under 3 s, with its peak memory above the source at most three copies of the
// render size. No tool of the system renders these scenes, so there is no peer.
#include "../../ProcessMemory.h"
#include "Bench3dPhoto.h"
#include "LvBench.h"

#include "CoResource.h"
#include "Filter3DWorker.h"
#include "Filter3dEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QOffscreenSurface>
#include <QPainter>

#include <memory>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Render3dEngine = Filter3dEngine::GeometryEngine;

// One mesh to time. The same entry serves the benchmark loop of BM_MeshBuild and the bounded row
// that main reports through medianBuildMs, so both time the same call with the same arguments.
struct MeshBuild
{
    const char *name;
    std::function<void(Render3dEngine &)> build;
};

// The list is built on the first call and lives until the program ends, so references into it stay
// valid. An entry's position is its benchmark argument, which ties the order and the length to the
// registration of BM_MeshBuild.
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
    // Made once outside the loop, so its construction is not timed; the iterations all rebuild
    // into this one engine.
    Render3dEngine engine(nullptr);
    for (auto _ : state) {
        mesh.build(engine);
        // Makes the vertex data count as used, so the optimizer cannot drop the build as dead
        // work.
        benchmark::DoNotOptimize(engine.vertices().constData());
    }
}
// Both ends of the range are included: 0 to 17 covers the 18 entries. An added entry stays
// unmeasured until the upper end is raised, and a removed one would leave the last argument
// indexing past the list.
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
    // Only the middle place needs its sorted value: of 25 times, index 12 has 12 values no larger
    // before it and 12 no smaller after it. One slow run therefore hardly moves the result.
    std::nth_element(times.begin(), times.begin() + 12, times.end());
    return times[12];
}

// The map carries the surface as a bare pointer and does not own it, so the surface must outlive
// each render that uses the map. As it travels as void*, it has to be read back as a
// QOffscreenSurface pointer.
QVariantMap renderBenchParameters(int mode, QOffscreenSurface *surface, bool display)
{
    QVariantMap parameters{{"mode", mode}, {"rotateX", 15}, {"rotateY", 20}, {"display", display},
        {"lights", QVariantMap{{"brightness", 45}, {"intensity", 70}, {"shininess", 40}}},
        {"surface", QVariant::fromValue(static_cast<void *>(surface))}};
    if (mode == 10)
        parameters.insert("curlpostl", 60);
    if (mode == 12) {
        parameters.insert("amount", 30);
        parameters.insert("amplitude", 50);
    }
    return parameters;
}

// Needs at least one run, since the median is read at index runs / 2. A null result counts as 1e9
// ms and sorts last: with 5 runs the median is index 2, so three failed runs push the row over its
// bound, while one or two do not.
double medianRenderMs(Filter3DWorker &worker, const QImage &photo, const QVariantMap &parameters, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QImage result = worker.processImage(photo, parameters, 0, 100);
        times.push_back(result.isNull() ? 1e9 : timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

void renderRows()
{
    // Declared before the worker, so it is destroyed after it.
    std::unique_ptr<QOffscreenSurface> surface(Filter3dEngine::getOpenglSurface());
    if (!Filter3dEngine::isValidOpengl(surface.get())) {
        std::fprintf(stderr, "bench_render3d: no OpenGL context; run under an X server for the render rows\n");
        return;
    }
    Filter3DWorker worker;
    const QImage preview = bench3dPhoto(QSize(1360, 1000));
    for (int mode : {0, 1, 2, 6, 10, 12}) {
        const QVariantMap parameters = renderBenchParameters(mode, surface.get(), true);
        // An untimed run first, so that whatever only the first render of a mode costs stays out
        // of the five timed ones.
        worker.processImage(preview, parameters, 0, 100);
        LvBench::boundRow(("preview render 1360x1000: mode " + std::to_string(mode)).c_str(),
            medianRenderMs(worker, preview, parameters, 5), "ms", 100);
    }
    const QImage photo = bench3dPhoto(QSize(6000, 4000));
    for (int mode : {0, 1}) {
        const QVariantMap parameters = renderBenchParameters(mode, surface.get(), false);
        ProcessMemory::resetPeak();
        // The photo is already painted and resident here, so the difference taken after the render
        // leaves it out.
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const QImage result = worker.processImage(photo, parameters, 0, 100);
        const double ms = timer.nsecsElapsed() / 1e6;
        const double peakMb = (ProcessMemory::statusKb("VmHWM:") - before) / 1024.0;
        const QSize render = Filter3DWorker::renderSize(photo.size(), mode, 16384);
        // Four bytes a pixel, in MB: a render size of 6000 x 4000 would give about 91.6 MB a copy
        // and a bound of about 275 MB.
        const double copyMb = double(render.width()) * render.height() * 4 / (1024.0 * 1024.0);
        const std::string name = "final render 6000x4000: mode " + std::to_string(mode);
        LvBench::boundRow(name.c_str(), result.isNull() ? 1e9 : ms, "ms", 3000);
        LvBench::boundRow((name + " peak memory above the source").c_str(), peakMb, "MB", 3 * copyMb);
    }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed. A platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const MeshBuild &mesh : meshBuilds())
        LvBench::boundRow((std::string("mesh build: ") + mesh.name).c_str(), medianBuildMs(mesh), "ms", 2.0);
    // Last, because it returns early without an OpenGL context; the mesh rows are reported by
    // then, and the exit code is still 0.
    renderRows();
    return 0;
}

// Smart-object pictures of the bundle's descriptions: the rounded polygon and the
// rainbow ring at 4000 x 3000 (target under 150 ms each), the teapot at 1024 x 1024
// (under 300 ms) and at 4000 x 3000 in twelve tiles (under 1.5 s on llvmpipe with
// all cores). A mesh render of a new worker makes its GL context, program and
// tile buffers ("first"); a worker's later renders, as when a slider moves, reuse
// them ("again"). The mesh renders need an OpenGL context: run under an X server
// (xvfb-run -a bench/bench_smartrender); offscreen they are skipped. Each reports
// its peak memory above the process beside the result's size: the result and one
// tile at most. No tool of the system renders these pictures, so there is no peer.
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "CoResource.h"
#include "EditorObjectSmartEngine.h"
#include "FilterObjectSmartWorker.h"

#include <QGuiApplication>

namespace
{

// The parameters of a bundle description as the engine loads them.
QVariantMap smartBenchParameters(const char *description)
{
    EditorObjectSmartEngine engine;
    engine.load({ { QStringLiteral("path"),
        CoResource::path(QStringLiteral(":/res/object/smart/")) + QLatin1String(description) } });
    return engine.parameters();
}

void BM_SmartRender(benchmark::State &state, const char *description, QSize size, bool mesh, bool again)
{
    if (mesh && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("no OpenGL offscreen: run under an X server");
        return;
    }
    const QVariantMap parameters = smartBenchParameters(description);
    if (parameters.isEmpty()) {
        state.SkipWithError("the resource bundle has no such description");
        return;
    }
    const QVariantMap request { { QStringLiteral("rect"), QRectF(QPointF(0, 0), QSizeF(size)) },
        { QStringLiteral("parameters"), parameters } };
    const QImage placeholder(1, 1, QImage::Format_ARGB32_Premultiplied);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    FilterObjectSmartWorker kept;
    if (again)
        kept.processImage(placeholder, request, 0, 100);
    ProcessMemory::peakAboveSource(state, result, [&] {
        if (again)
            return kept.processImage(placeholder, request, 0, 100);
        FilterObjectSmartWorker worker;
        return worker.processImage(placeholder, request, 0, 100);
    });
    state.SetLabel(QStringLiteral("%1 %2x%3")
                       .arg(QLatin1String(description))
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
}

} // namespace

BENCHMARK_CAPTURE(BM_SmartRender, polygon, "free/Hexagon-Soft.len", QSize(4000, 3000), false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, rainbow, "free/Rainbow-Arch.len", QSize(4000, 3000), false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_1k_first, "pro/Teapot.len", QSize(1024, 1024), true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_1k_again, "pro/Teapot.len", QSize(1024, 1024), true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_12mp_first, "pro/Teapot.len", QSize(4000, 3000), true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_12mp_again, "pro/Teapot.len", QSize(4000, 3000), true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

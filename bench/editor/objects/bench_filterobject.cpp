// One rendering of a filter object: a 1000 x 1000 object turned by 30 degrees over
// the generated 6000 x 4000 photo, cut out in the object's frame and filtered by
// blur, mosaic or jitter at strength 50, on the controller's threads as the editor
// runs it; filterobject_opencv.sh times OpenCV doing the same beside it (a budget
// of 100 ms per rendering keeps dragging smooth). Then the peak memory of one
// rendering above the photo, against the 4 MB of one tile.
#include "../kernels/BenchKernels.h"

#include "FilterObjectFilterWorker.h"
#include "LvBench.h"

#include <QGuiApplication>

namespace
{

QVariantMap filterObjectBenchRequest(const char *type)
{
    return { { QStringLiteral("rect"), QRectF(2500, 1500, 1000, 1000) }, { QStringLiteral("angle"), 30 },
             { QStringLiteral("filter"), QString::fromLatin1(type) }, { QStringLiteral("strength"), 50 } };
}

void BM_FilterObject(benchmark::State &state, const char *type)
{
    FilterObjectFilterWorker worker;
    BenchKernels::timeWorker(state, &worker, ActionProperty(QString(), filterObjectBenchRequest(type)));
    state.counters["threads"] = BenchKernels::threads();
}

void BM_FilterObjectPeak(benchmark::State &state, const char *type)
{
    BenchKernels::peakWorker(state, [] { return new FilterObjectFilterWorker; }, filterObjectBenchRequest(type));
    state.counters["tile_mb"] = 1000.0 * 1000.0 * 4 / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK_CAPTURE(BM_FilterObject, blur, "blur")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterObject, mosaic, "mosaic")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterObject, jitter, "jitter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterObjectPeak, blur, "blur")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_FilterObjectPeak, mosaic, "mosaic")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_FilterObjectPeak, jitter, "jitter")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

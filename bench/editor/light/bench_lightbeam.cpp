// The light beam worker on the generated 6000 x 4000 photo: the full render (the
// pool with its soft edge, the ambient Multiply fill, specular 50 and shininess
// 30, on layers reduced for the long ellipse), a preview step on the 2560 x 1707
// working copy, and the peak memory of the reduced path above the photo. The
// worker runs on the controller's filter threads (LV_BENCH_THREADS), as in the
// editor. lightbeam_magick.sh draws the same layers with ImageMagick
// ("--ellipse" prints the photo's ellipse for it) and prints ours / peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterLightbeamEngine.h"
#include "FilterLightbeamWorker.h"
#include "ProcessMemory.h"

#include <QtMath>

namespace {

QVariantMap lightbeamBenchParams()
{
    return {{QStringLiteral("pad"), 75},
            {QStringLiteral("diffuse"), 100},
            {QStringLiteral("specular"), 50},
            {QStringLiteral("shininess"), 30},
            {QStringLiteral("ambient"), 20},
            {QStringLiteral("ambientColor"), 0xFFFFE0C0u},
            {QStringLiteral("specularColor"), 0xFFFFFFFFu},
            {QStringLiteral("pointparameters"),
             QVariantMap{{QStringLiteral("centerpos"), QPointF(0.5, 0.5)},
                         {QStringLiteral("headerpos"), QPointF(0.3, 0.3)},
                         {QStringLiteral("radius"), 0.1555}}}};
}

const QImage &lightbeamWorkingCopy()
{
    static const QImage copy =
        BenchKernels::image24().scaled(2560, 1707, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

void runLightbeam(benchmark::State &state, const QImage &photo)
{
    FilterLightbeamWorker worker;
    worker.setController(&BenchKernels::controller());
    for (auto _ : state)
        benchmark::DoNotOptimize(worker.processImage(photo, lightbeamBenchParams(), 0, 100).constBits());
}

void BM_Lightbeam(benchmark::State &state)
{
    runLightbeam(state, BenchKernels::image24());
}

void BM_LightbeamPreview(benchmark::State &state)
{
    runLightbeam(state, lightbeamWorkingCopy());
}

void BM_PeakLightbeam(benchmark::State &state)
{
    FilterLightbeamWorker worker;
    worker.setController(&BenchKernels::controller());
    const QImage &photo = BenchKernels::image24();
    ProcessMemory::peakAboveSource(state, photo, [&] { return worker.processImage(photo, lightbeamBenchParams(), 0, 100); });
}

// "--ellipse": the ellipse of the photo (centre x, y, semi-axes a, b, the major
// axis in degrees, the soft edge's length) and the reduced layer's size in bytes
// for the memory bound.
int lightbeamEllipse()
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap e = FilterLightbeamEngine::getEllipseParam(photo.size(), lightbeamBenchParams());
    const QPointF c = e.value(QStringLiteral("center")).toPointF();
    const double a = e.value(QStringLiteral("a")).toDouble();
    const QSize layer = FilterLightbeamWorker::layerSize(photo.size(), a);
    printf("%.3f %.3f %.3f %.3f %.4f %.3f %lld\n", c.x(), c.y(), a, e.value(QStringLiteral("b")).toDouble(),
           qRadiansToDegrees(e.value(QStringLiteral("angle")).toDouble()), e.value(QStringLiteral("padlength")).toDouble(),
           qint64(layer.width()) * layer.height() * 5);
    return 0;
}

} // namespace

BENCHMARK(BM_Lightbeam)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LightbeamPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakLightbeam)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv, "--ellipse", lightbeamEllipse);
}

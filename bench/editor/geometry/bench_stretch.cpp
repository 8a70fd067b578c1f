// The stretch worker on the generated 6000 x 4000 photo: Apply with the band at the
// thirds, vertical 150 and horizontal 70; a preview on a 2560 x 1440 working copy;
// and the peak memory of Apply beside the photo and its result.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"

#include "FilterStretchWorker.h"

#include <QGuiApplication>

namespace {

// The band at the thirds of an image of size, marked on that image.
QVariantMap stretchThirds(const QSize &size)
{
    const double w = size.width();
    const double h = size.height();
    const QVariantMap band{
        {QStringLiteral("rect"), QRectF(-w / 2, -h / 2, w, h)}, {QStringLiteral("center"), QPointF(w / 2, h / 2)},
        {QStringLiteral("bottomPoint"), h / 6},                  {QStringLiteral("topPoint"), -h / 6},
        {QStringLiteral("rightPoint"), w / 6},                   {QStringLiteral("leftPoint"), -w / 6},
    };
    return {
        {QStringLiteral("verticalScale"), 150.0},
        {QStringLiteral("horizontalScale"), 70.0},
        {QStringLiteral("orgRect"), QRect(QPoint(), size)},
        {QStringLiteral("stretchParameters"), band},
    };
}

void stretchRun(benchmark::State &state, const QImage &image)
{
    FilterStretchWorker worker;
    const QVariantMap parameters = stretchThirds(image.size());
    QSize size;
    for (auto _ : state) {
        const QImage result = worker.processImage(image, parameters, 0, 100);
        size = result.size();
        benchmark::DoNotOptimize(result.constBits());
    }
    state.counters["out_width"] = size.width();
    state.counters["out_height"] = size.height();
}

void BM_ApplyStretch(benchmark::State &state)
{
    stretchRun(state, BenchKernels::image24());
}
BENCHMARK(BM_ApplyStretch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewStretch(benchmark::State &state)
{
    static const QImage copy = BenchKernels::image24().scaled(2160, 1440, Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation);
    stretchRun(state, copy);
}
BENCHMARK(BM_PreviewStretch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakApplyStretch(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    FilterStretchWorker worker;
    const QVariantMap parameters = stretchThirds(photo.size());
    QImage kept;
    ProcessMemory::peakAboveSource(state, photo, [&] {
        kept = worker.processImage(photo, parameters, 0, 100);
        return kept;
    });
    state.counters["result_mb"] = double(kept.sizeInBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PeakApplyStretch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

// The tilt-shift apply on the generated 6000 x 4000 photo at the thread count of
// LV_BENCH_THREADS (default: the controller's): contrast stage, blur on the copy
// reduced to 1500 x 1000 and back, and the blend through the default circular
// focus shape, with the peak memory of one run above the source; then the preview
// latency on a 2560 x 1440 working copy of a contrast change (both stages) and of
// an amount change (the blur alone). "bench_miniature --dump FILE" writes the
// photo as raw BGRA bytes for miniature_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterMiniatureWorker.h"

using namespace BenchKernels;

namespace {

// The focus mask the panel starts with on a photo of size: the circular shape of
// inner radii a tenth, outer radii 95 % of the half sizes, centred.
QVariantMap defaultFocus(const QSize &size)
{
    const double hx = size.width() / 2, hy = size.height() / 2;
    const QVariantMap shape{{"mode", 0},
                            {"inverted", false},
                            {"rect", QRectF(-hx, -hy, size.width(), size.height())},
                            {"innerPoint", QPointF(int(0.1 * hx), int(0.1 * hy))},
                            {"outerPoint", QPointF(int(0.95 * hx), int(0.95 * hy))},
                            {"center", QPointF(hx, hy)},
                            {"angle", 0.0}};
    return {{"mode", "shape"}, {"inverted", false}, {"size", QSizeF(size)}, {"shapeParameters", shape}};
}

QVariantMap chain(const QSize &size, const QString &mode)
{
    return {{"mode", mode}, {"amount", 50}, {"contrast", 0}, {"miniatureParameters", defaultFocus(size)}};
}

QImage runMiniature(FilterMiniatureWorker &worker, const QImage &src, const QVariantMap &parameters)
{
    Runner runner(&worker);
    controller().processImage(nullptr, &runner, src, ActionProperty(QStringLiteral("Miniature"), parameters), 0, 0,
                              100);
    return runner.result;
}

const QImage &previewSource()
{
    static const QImage copy = image24().scaled(2560, 1440, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

void BM_Miniature(benchmark::State &state)
{
    FilterMiniatureWorker worker;
    const QImage &src = image24();
    const QVariantMap parameters = chain(src.size(), QStringLiteral("all"));
    for (auto _ : state) {
        if (runMiniature(worker, src, parameters).isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_PeakMiniature(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterMiniatureWorker worker;
        worker.setController(&controller());
        return worker.processImage(src, chain(src.size(), QStringLiteral("all")), 0, 100);
    });
}

// A contrast change: the contrast stage on the working copy, then the blur on its result.
void BM_LatencyContrast(benchmark::State &state)
{
    FilterMiniatureWorker worker;
    const QImage &src = previewSource();
    for (auto _ : state) {
        const QImage contrast = runMiniature(worker, src, chain(src.size(), QStringLiteral("contrast")));
        QVariantMap blur = chain(src.size(), QStringLiteral("lensblur"));
        blur.insert(QStringLiteral("isPostProcessing"), true);
        if (runMiniature(worker, contrast, blur).isNull())
            state.SkipWithError("no result");
    }
}

// An amount change: the blur alone on the last contrast stage.
void BM_LatencyAmount(benchmark::State &state)
{
    FilterMiniatureWorker worker;
    const QImage contrast = runMiniature(worker, previewSource(), chain(previewSource().size(), QStringLiteral("contrast")));
    const QVariantMap blur = chain(contrast.size(), QStringLiteral("lensblur"));
    for (auto _ : state) {
        if (runMiniature(worker, contrast, blur).isNull())
            state.SkipWithError("no result");
    }
}

} // namespace

BENCHMARK(BM_Miniature)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakMiniature)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LatencyContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LatencyAmount)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

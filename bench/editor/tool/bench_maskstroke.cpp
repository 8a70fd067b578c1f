// One segment of an adjustment-mask stroke on a 6000 x 4000 mask: 200 pixels at
// radius 150 and hardness 0, drawn into the path image, its neighbourhood softened
// by the brushes' blur worker on the filter threads and copied back into the
// stroke image, the work maskstroke_opencv.sh times OpenCV doing beside it; and the
// peak memory of an enabled mask with one segment drawn.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "EditorMaskContext.h"
#include "FilterWorkerRegistry.h"

#include <QPainterPath>

namespace {

constexpr double kRadius = 150;
constexpr int kHardness = 0;

std::unique_ptr<EditorMaskContext> benchMask()
{
    auto context = std::make_unique<EditorMaskContext>();
    context->setBlurWorker(FilterWorkerRegistry::create(QStringLiteral("FilterBrushBlurWorker")));
    context->setImageSize(QSize(6000, 4000));
    context->setBrushRadius(kRadius);
    context->setBrushHardness(kHardness);
    context->startStroke();
    return context;
}

QPainterPath benchSegment(int x)
{
    QPainterPath path(QPointF(x, 2000));
    path.lineTo(x + 200, 2000);
    return path;
}

bool drawSegment(EditorMaskContext &context, int x)
{
    const QRectF changed = context.updatePathImage(benchSegment(x), &BenchKernels::controller(), 0, 100);
    if (changed.isEmpty())
        return false;
    context.updateStrokeImage(changed.toAlignedRect());
    return true;
}

void BM_Segment(benchmark::State &state)
{
    auto context = benchMask();
    if (!context->blurWorker()) {
        state.SkipWithError("no brush blur worker");
        return;
    }
    int x = 1000;
    for (auto _ : state) {
        if (!drawSegment(*context, x))
            state.SkipWithError("the segment changed nothing");
        x = x < 4600 ? x + 200 : 1000;
    }
}

// Four Alpha8 images of the photo's size at most: the bitmap, the stroke, the path
// and the softened path.
void BM_PeakEnabledMask(benchmark::State &state)
{
    ProcessMemory::peakAboveSource(state, BenchKernels::image24(), [] {
        auto context = benchMask();
        drawSegment(*context, 3000);
        context->updateImage(true);
        return context->bitmapImage();
    });
}

} // namespace

BENCHMARK(BM_Segment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakEnabledMask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

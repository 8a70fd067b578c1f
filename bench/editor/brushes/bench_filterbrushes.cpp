// The sharpen, blur (Gaussian), smart blur and bloom brushes at strength 100 over a
// stroke covering 2000 x 2000 of the generated 6000 x 4000 photo: every 512 x 512
// block under the stroke filtered the way a job runs it (bloom: the stroke's area
// in one piece), each with its margin, then blended over the photo through the
// stroke mask by the brush context. filterbrushes_opencv.sh times OpenCV on the
// stroke's area grown by the same margin beside it.
#include "LvBench.h"
#include "BenchKernels.h"
#include "EditorBrush.h"
#include "EditorBrushBloom.h"
#include "EditorBrushBlur.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushSharpen.h"
#include "EditorBrushSmartBlur.h"

#include <cstring>
#include <memory>

namespace {

// The stroked square.
const QRect kFilterBrushStroke(2000, 1000, 2000, 2000);

// Filters the blocks under the stroke (or the stroke's area for a brush without
// blocks) on the controller thread into the context's filter image.
class FilterBrushBlocksWorker : public FilterWorker
{
public:
    EditorBrush *brush = nullptr;
    EditorBrushEngineContext *context = nullptr;
    QVariantMap parameters;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        brush->setWorkerController(controller());
        brush->setMaskImage(context->maskImagePtr());
        if (context->blockCount() > 0) {
            for (int i : context->blockIndexList(kFilterBrushStroke)) {
                const QRect rect = context->blockRect(i);
                context->updateFilterImageBlock(i, brush->processImage(image, rect, parameters, 0, 100), rect);
            }
        } else {
            context->updateFilterImageBlock(
                -1, brush->processImage(image, kFilterBrushStroke, parameters, 0, 100), kFilterBrushStroke);
        }
        brush->setMaskImage(nullptr);
        return image;
    }
};

void runFilterBrush(benchmark::State &state, EditorBrush *brush)
{
    std::unique_ptr<EditorBrush> owned(brush);
    const QImage &photo = BenchKernels::image24();
    EditorBrushEngineContext context;
    context.setSourceImage(photo);
    context.setBrush(brush);
    QImage *mask = context.maskImagePtr();
    mask->fill(0);
    for (int y = kFilterBrushStroke.top(); y <= kFilterBrushStroke.bottom(); ++y)
        std::memset(mask->scanLine(y) + kFilterBrushStroke.left(), 255, size_t(kFilterBrushStroke.width()));
    // The context's own filter and result pictures, as after the first stroke: the
    // copies are made once per photo, not per stroke.
    context.filterImagePtr()->bits();
    context.resultImagePtr()->bits();
    const QVariantMap parameters = brush->parameters();
    FilterBrushBlocksWorker worker;
    worker.brush = brush;
    worker.context = &context;
    worker.parameters = parameters;
    for (auto _ : state) {
        BenchKernels::controller().processImage(nullptr, &worker, photo, ActionProperty(QStringLiteral("Brush"), {}),
                                                0, 0, 100);
        context.updateResultImage(kFilterBrushStroke, parameters.value(QStringLiteral("opacity")).toInt(),
                                  parameters.value(QStringLiteral("opacityAdaptive")).toBool());
        benchmark::DoNotOptimize(context.resultImagePtr()->constBits());
    }
}

void BM_SharpenBrush(benchmark::State &state)
{
    runFilterBrush(state, new EditorBrushSharpen);
}

void BM_BlurBrush(benchmark::State &state)
{
    runFilterBrush(state, new EditorBrushBlur);
}

void BM_SmartBlurBrush(benchmark::State &state)
{
    runFilterBrush(state, new EditorBrushSmartBlur);
}

void BM_BloomBrush(benchmark::State &state)
{
    runFilterBrush(state, new EditorBrushBloom);
}

} // namespace

BENCHMARK(BM_SharpenBrush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurBrush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmartBlurBrush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BloomBrush)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

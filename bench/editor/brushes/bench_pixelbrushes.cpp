// The paint (colour, multiply), colour (brighten), mosaic and eraser brushes over
// every 512 x 512 block of the generated 6000 x 4000 photo, filtered the way a job
// runs them (on the filter threads), then blended over the photo through a full
// stroke mask by the brush context. pixelbrushes_opencv.sh times OpenCV doing the
// same work beside it.
#include "LvBench.h"
#include "BenchKernels.h"
#include "CoBrush.h"
#include "EditorBrush.h"
#include "EditorBrushColor.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushEraser.h"
#include "EditorBrushMosaic.h"
#include "EditorBrushPaint.h"

#include <memory>

namespace {

// Runs the brush over every block on the controller thread and places the blocks
// in the context's filter image.
class PixelBrushBlocksWorker : public FilterWorker
{
public:
    EditorBrush *brush = nullptr;
    EditorBrushEngineContext *context = nullptr;
    QVariantMap parameters;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        brush->setWorkerController(controller());
        brush->setMaskImage(context->maskImagePtr());
        for (int i = 0; i < context->blockCount(); ++i) {
            const QRect rect = context->blockRect(i);
            context->updateFilterImageBlock(i, brush->processImage(image, rect, parameters, 0, 100), rect);
        }
        brush->setMaskImage(nullptr);
        return image;
    }
};

void runPixelBrush(benchmark::State &state, EditorBrush *brush)
{
    std::unique_ptr<EditorBrush> owned(brush);
    const QImage &photo = BenchKernels::image24();
    EditorBrushEngineContext context;
    context.setSourceImage(photo);
    context.setBrush(brush);
    context.maskImagePtr()->fill(255);
    const QVariantMap parameters = brush->parameters();
    PixelBrushBlocksWorker worker;
    worker.brush = brush;
    worker.context = &context;
    worker.parameters = parameters;
    for (auto _ : state) {
        BenchKernels::controller().processImage(nullptr, &worker, photo, ActionProperty(QStringLiteral("Brush"), {}),
                                                0, 0, 100);
        context.updateResultImage(photo.rect(), parameters.value(QStringLiteral("opacity")).toInt(),
                                  parameters.value(QStringLiteral("opacityAdaptive")).toBool());
        benchmark::DoNotOptimize(context.resultImagePtr()->constBits());
    }
}

// A paint brush whose parameters carry the fill and blend given.
class BenchPaintBrush : public EditorBrushPaint
{
public:
    BenchPaintBrush(const CoBrush &fill, int blend) : mFillText(fill.save()), mBlend(blend) {}
    QVariantMap parameters() const override
    {
        QVariantMap map = EditorBrushPaint::parameters();
        map.insert(QStringLiteral("brush"), mFillText);
        map.insert(QStringLiteral("blend"), mBlend);
        return map;
    }

private:
    QString mFillText;
    int mBlend;
};

void BM_PaintColour(benchmark::State &state)
{
    runPixelBrush(state, new BenchPaintBrush(CoBrush(QColor(200, 60, 30), QString(), 255), 0));
}

void BM_PaintMultiply(benchmark::State &state)
{
    runPixelBrush(state, new BenchPaintBrush(CoBrush(QColor(200, 60, 30), QString(), 255), 2));
}

void BM_ColourBrighten(benchmark::State &state)
{
    runPixelBrush(state, new EditorBrushColor);
}

void BM_Mosaic(benchmark::State &state)
{
    runPixelBrush(state, new EditorBrushMosaic);
}

void BM_Eraser(benchmark::State &state)
{
    runPixelBrush(state, new EditorBrushEraser);
}

} // namespace

BENCHMARK(BM_PaintColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintMultiply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourBrighten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Eraser)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

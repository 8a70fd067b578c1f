// The preset tool's chain and the adjustment mask blend on the generated 6000 x
// 4000 photo, at the thread count of LV_BENCH_THREADS (default: the controller's):
// the chain colour balance, channel mixer, colour (contrast, saturation, clarity),
// sharpen and vignette through the chain manager (colour steps baked into one
// table) against the same workers one after another on the photo, the peak memory
// of the manager's run, and the mask blend of a filtered image through a radial
// shape (the mask painted at full size, then the "MaskBlend" kernel), and that
// kernel alone over weights drawn beforehand.
// "bench_preset --dump FILE" writes the photo as raw BGRA bytes for
// preset_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "EditorMaskContext.h"
#include "Filter3DlutWorker.h"
#include "FilterMaskWorker.h"
#include "FilterPresetWorker.h"
#include "FilterWorkerRegistry.h"

#include <QBrush>
#include <QPainter>
#include <QRadialGradient>

#include <cstring>

using namespace BenchKernels;

namespace {

struct Step
{
    QString id;
    QVariantMap parameters;
};

const QList<Step> &steps()
{
    static const QList<Step> list{
        {QStringLiteral("ColorBalance"),
         {{QStringLiteral("red0"), 10}, {QStringLiteral("red1"), 20}, {QStringLiteral("blue2"), -15},
          {QStringLiteral("preserve_luminosity"), true}}},
        {QStringLiteral("ChannelMixer"),
         {{QStringLiteral("rr"), 80}, {QStringLiteral("gr"), 20}, {QStringLiteral("gg"), 100},
          {QStringLiteral("bb"), 100}, {QStringLiteral("mono"), false}}},
        {QStringLiteral("Color"),
         {{QStringLiteral("mode"), QStringLiteral("Color")}, {QStringLiteral("contrast"), 15},
          {QStringLiteral("saturation"), 20}, {QStringLiteral("clarity"), 30}}},
        {QStringLiteral("Sharpen"),
         {{QStringLiteral("radius"), 2.0}, {QStringLiteral("threshold"), 0}, {QStringLiteral("amount"), 120}}},
        {QStringLiteral("Vignette"),
         {{QStringLiteral("amount"), 50}, {QStringLiteral("size"), 0}, {QStringLiteral("blendType"), 0}}},
    };
    return list;
}

const FilterPresetTool *toolOf(const QString &id)
{
    for (const FilterPresetTool &tool : FilterPresetWorker::tools()) {
        if (tool.id == id)
            return &tool;
    }
    return nullptr;
}

QVariantMap chain()
{
    QVariantList list;
    for (const Step &s : steps())
        list << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("parameters"), s.parameters}};
    return {{QStringLiteral("filterList"), list}};
}

void setUpManager(Filter3DlutManagerWorker &manager)
{
    manager.setResetWorkersOnRun(true);
    FilterPresetWorker::addToolWorkers(manager);
}

void BM_ChainManager(benchmark::State &state)
{
    Filter3DlutManagerWorker manager;
    setUpManager(manager);
    const ActionProperty action(QStringLiteral("Preset"), chain());
    for (auto _ : state)
        controller().processImage(nullptr, &manager, image24(), action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

// The same workers one after another on the photo, every step on the real image.
void BM_ChainOneByOne(benchmark::State &state)
{
    std::vector<std::unique_ptr<FilterWorker>> workers;
    for (const Step &s : steps()) {
        workers.emplace_back(FilterWorkerRegistry::create(toolOf(s.id)->workerClass));
        workers.back()->setController(&controller());
    }
    for (auto _ : state) {
        QImage image = image24();
        for (size_t i = 0; i < workers.size(); ++i) {
            workers[i]->reset(QVariant());
            image = workers[i]->processImage(image, steps()[int(i)].parameters, 0, 100);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Memory above what the process held with the photo loaded, for one manager run.
void BM_PeakChain(benchmark::State &state)
{
    Filter3DlutManagerWorker manager;
    setUpManager(manager);
    manager.setController(&controller());
    ProcessMemory::peakAboveSource(state, image24(), [&] { return manager.processImage(image24(), chain(), 0, 100); });
}

// A radial shape: fully filtered inside 20 % of the shorter side around the centre,
// fading out to 45 %. preset_opencv.sh builds the same weights for blendLinear.
void installRadialShape()
{
    EditorMaskContext::setShapeBrushMaker([](const QVariantMap &, const QSizeF &size, QBrush &brush) {
        const double r = qMin(size.width(), size.height()) * 0.45;
        QRadialGradient gradient(size.width() / 2, size.height() / 2, r);
        gradient.setColorAt(0.0, QColor(0, 0, 0, 255));
        gradient.setColorAt(20.0 / 45.0, QColor(0, 0, 0, 255));
        gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
        brush = QBrush(gradient);
        return true;
    });
}

const QImage &filtered24()
{
    static const QImage image = [] {
        QImage out = image24().copy();
        out.invertPixels(QImage::InvertRgb);
        return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return image;
}

void BM_MaskBlend(benchmark::State &state)
{
    installRadialShape();
    const QVariantMap mask{{QStringLiteral("mode"), QStringLiteral("shape")},
                           {QStringLiteral("shapeParameters"), QVariantMap{{QStringLiteral("radial"), true}}}};
    FilterMaskWorker worker;
    worker.setController(&controller());
    const QImage &filtered = filtered24();
    for (auto _ : state) {
        const QImage out = worker.makeImage(image24(), filtered, mask, 0, 100);
        benchmark::DoNotOptimize(out.constBits());
    }
    EditorMaskContext::setShapeBrushMaker(nullptr);
}

// The kernel alone over the same weights, drawn beforehand (as blendLinear's are).
class BlendKernelWorker : public FilterWorker
{
public:
    QImage dst;
    QImage processImage(const QImage &image, const QVariantMap &band, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("MaskBlend");
        req.setImages(image, dst);
        runThreadWorkerY(&req, band, true, progressStart, progressEnd);
        return dst;
    }
};

void BM_MaskBlendKernel(benchmark::State &state)
{
    installRadialShape();
    QImage weights(image24().size(), QImage::Format_ARGB32_Premultiplied);
    weights.fill(0);
    {
        QBrush brush;
        EditorMaskContext::createShapeBrush({{QStringLiteral("radial"), true}}, weights.size(), brush);
        QPainter painter(&weights);
        painter.fillRect(weights.rect(), brush);
    }
    EditorMaskContext::setShapeBrushMaker(nullptr);
    BlendKernelWorker worker;
    worker.dst = weights.copy();
    worker.setController(&controller());
    const QImage &filtered = filtered24();
    const QVariantMap band{{QStringLiteral("inverted"), false},
                           {QStringLiteral("filterImagePtr"),
                            QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&filtered)))}};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(worker.dst.bits(), weights.constBits(), size_t(weights.sizeInBytes()));
        state.ResumeTiming();
        worker.processImage(image24(), band, 0, 100);
    }
}

} // namespace

BENCHMARK(BM_ChainManager)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakChain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MaskBlend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskBlendKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The colour worker on the generated 6000 x 4000 photo, at the thread count of
// LV_BENCH_THREADS (default: the controller's): negative and grey (one table pass,
// a matrix and a table pass), auto level (a histogram, then a table pass), the
// "Color" route with brightness, contrast, saturation and temperature (one matrix
// folded into a 3D table), a four-step colour chain baked into one table against
// the same four steps run one by one, a single thread copying the photo (the floor
// of a table pass), and the peak memory of the real-image pass with its three
// cached stages. "bench_color --dump FILE" writes the photo as raw BGRA bytes for
// color_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "Filter3DlutWorker.h"
#include "FilterColorWorker.h"

using namespace BenchKernels;

namespace {

void run(benchmark::State &state, FilterWorker &worker, const QVariantMap &parameters)
{
    const QImage &src = image24();
    const ActionProperty action(QStringLiteral("Color"), parameters);
    for (auto _ : state)
        controller().processImage(nullptr, &worker, src, action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void mode(benchmark::State &state, const char *name, const QVariantMap &extra = QVariantMap())
{
    FilterColorWorker worker;
    QVariantMap p = extra;
    p.insert(QStringLiteral("mode"), QString::fromLatin1(name));
    run(state, worker, p);
}

void BM_Negative(benchmark::State &state)
{
    mode(state, "Negative");
}
void BM_Gray(benchmark::State &state)
{
    mode(state, "GrayScale");
}
void BM_AutoLevel(benchmark::State &state)
{
    mode(state, "AutoLevel", {{QStringLiteral("threshold"), 0.1}});
}
void BM_ColorRoute(benchmark::State &state)
{
    mode(state, "Color",
         {{QStringLiteral("brightness"), 10},
          {QStringLiteral("contrast"), 20},
          {QStringLiteral("saturation"), 30},
          {QStringLiteral("temperature"), 5000}});
}

// Four colour steps: negative, saturation, a self-blend and black and white.
const QList<QVariantMap> &chainSteps()
{
    static const QList<QVariantMap> steps{
        {{QStringLiteral("mode"), QStringLiteral("Negative")}},
        {{QStringLiteral("mode"), QStringLiteral("Saturation")}, {QStringLiteral("saturation"), 40}},
        {{QStringLiteral("mode"), QStringLiteral("Blend")},
         {QStringLiteral("blendMode"), QStringLiteral("screen")},
         {QStringLiteral("alpha"), 40}},
        {{QStringLiteral("mode"), QStringLiteral("BlackAndWhite")}, {QStringLiteral("contrast"), 20}},
    };
    return steps;
}

void BM_ChainBaked(benchmark::State &state)
{
    Filter3DlutManagerWorker manager;
    QVariantList list;
    for (int i = 0; i < chainSteps().size(); ++i) {
        const QString id = QStringLiteral("Step%1").arg(i);
        manager.addWorker(id, new FilterColorWorker, Filter3DLutWorkerItem::LutOnly);
        list << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("parameters"), chainSteps()[i]}};
    }
    run(state, manager, {{QStringLiteral("filterList"), list}});
}

// The same steps one after another on the photo, as without baking.
void BM_ChainOneByOne(benchmark::State &state)
{
    const QImage &src = image24();
    FilterColorWorker worker;
    worker.setController(&controller());
    for (auto _ : state) {
        QImage image = src;
        for (const QVariantMap &step : chainSteps())
            image = worker.processImage(image, step, 0, 100);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Memcpy(benchmark::State &state)
{
    memcpyImage(state);
}

// Memory above what the process held with the source loaded, for one real-image
// pass that caches its auto level, auto contrast and clarity stages.
void BM_PeakRealStages(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        FilterColorWorker worker;
        worker.setController(&controller());
        return worker.colorReal(src,
                                {{QStringLiteral("autoLevel"), 2},
                                 {QStringLiteral("autoContrast"), 2},
                                 {QStringLiteral("clarity"), 20}},
                                0, 100);
    });
}

} // namespace

BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gray)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorRoute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainBaked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakRealStages)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

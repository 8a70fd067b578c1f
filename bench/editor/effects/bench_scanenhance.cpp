// Scan enhancement and the curves panel's change on the generated 6000 x 4000
// photo at the thread count of LV_BENCH_THREADS (default: the controller's):
// the black-and-white document (radius 50, strength 50, shadow 100) with the paper
// estimate made afresh, the text type, a strength change with the estimate kept,
// the document path's peak memory above the source, and one curve change of the
// curves panel on its 2560 x 1440 preview (the "Curve" run, then the result
// histogram). "bench_scanenhance --dump FILE" writes the photo as raw BGRA bytes
// for scanenhance_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "Curve.h"
#include "FilterCurveWorker.h"
#include "FilterEnhanceScansWorker.h"
#include "FilterHistogramWorker.h"
#include "FilterThreadWorkerReq.h"
#include "Histogram.h"

using namespace BenchKernels;

namespace {

QVariantMap scanBenchParameters(int type, int strength)
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("amount"), 50.0},
            {QStringLiteral("strength"), double(strength)},
            {QStringLiteral("shadow"), 100.0}};
}

void BM_ScanDocument(benchmark::State &state)
{
    FilterEnhanceScansWorker worker;
    timeWorker(state, &worker, ActionProperty(QStringLiteral("EnhanceScans"), scanBenchParameters(1, 50)));
}

void BM_ScanText(benchmark::State &state)
{
    FilterEnhanceScansWorker worker;
    timeWorker(state, &worker, ActionProperty(QStringLiteral("EnhanceScans"), scanBenchParameters(2, 50)));
}

// A strength change as the panel runs it: the estimate of the first run kept.
void BM_ScanStrengthWarm(benchmark::State &state)
{
    FilterEnhanceScansWorker worker;
    FilterEnhanceScansWorker::PreparedImage cache;
    QVariantMap parameters = scanBenchParameters(1, 50);
    parameters.insert(QStringLiteral("preimage"), bandAddress(&cache));
    worker.setController(&controller());
    worker.processImage(image24(), parameters, 0, 100);
    worker.setController(nullptr);
    if (cache.isNull())
        state.SkipWithError("no estimate kept");
    int strength = 40;
    for (auto _ : state) {
        parameters.insert(QStringLiteral("strength"), double(strength));
        strength = strength == 40 ? 60 : 40;
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, image24(), ActionProperty(QString(), parameters), 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_PeakScanDocument(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterEnhanceScansWorker; }, scanBenchParameters(1, 50));
}

const QImage &curveBenchPreview()
{
    static const QImage preview =
        image24().scaled(QSize(2560, 1440), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return preview;
}

// One change of the curves panel: the curve on the preview, then its histogram.
void BM_CurvePanelChange(benchmark::State &state)
{
    FilterCurveWorker curveWorker;
    FilterHistogramWorker histogramWorker;
    Histogram histogram;
    int shift = 0;
    for (auto _ : state) {
        Curve curve;
        curve.channel(0)->points.insert(64, 44 + shift);
        curve.channel(0)->points.insert(192, 212 - shift);
        shift = (shift + 1) % 8;
        Runner curveRunner(&curveWorker);
        controller().processImage(nullptr, &curveRunner, curveBenchPreview(),
                                  ActionProperty(QStringLiteral("Curve"),
                                                 {{QStringLiteral("curve"), QVariant::fromValue(curve)},
                                                  {QStringLiteral("amount"), 100.0}}),
                                  0, 0, 100);
        Runner histogramRunner(&histogramWorker);
        controller().processImage(nullptr, &histogramRunner, curveRunner.result,
                                  ActionProperty(QStringLiteral("HistogramResult"),
                                                 {{QStringLiteral("histogram"), bandAddress(&histogram)}}),
                                  0, 0, 100);
        if (histogramRunner.result.isNull() || histogram.count(0) == 0)
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

} // namespace

BENCHMARK(BM_ScanDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanStrengthWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakScanDocument)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CurvePanelChange)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

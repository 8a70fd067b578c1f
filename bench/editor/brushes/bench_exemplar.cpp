// The exemplar healing request on a 2000 x 1500 opaque photo (the middle of the
// generated 6000 x 4000 one) with a 120 x 80 hole in its middle, at the thread
// count of LV_BENCH_THREADS (default: the controller's): the source maps through
// the "Inpaint" kernel on the filter threads (the scaled level's too when the
// engine works with one), then the fill on the controller thread, at full
// resolution (scale 1) and at the scale the engine chooses (scale 0); and the peak
// memory of a chosen-scale request above the photo. "bench_exemplar --dump FILE"
// writes the photo as raw BGRA bytes for exemplar_opencv.sh, which makes the
// same hole.
#include "LvBench.h"
#include "BenchKernels.h"
#include "BrushInpaintExemplarEngine.h"
#include "FilterThreadWorkerReq.h"

#include <cstring>

namespace {

const QRect kExemplarHole(940, 710, 120, 80);

const QImage &exemplarPhoto()
{
    static const QImage photo = BenchKernels::image24().copy(QRect(2000, 1250, 2000, 1500));
    return photo;
}

const QImage &exemplarMask()
{
    static const QImage mask = [] {
        QImage m(exemplarPhoto().size(), QImage::Format_Grayscale8);
        m.fill(0);
        for (int y = kExemplarHole.top(); y <= kExemplarHole.bottom(); ++y)
            std::memset(m.scanLine(y) + kExemplarHole.left(), 255, size_t(kExemplarHole.width()));
        return m;
    }();
    return mask;
}

// One exemplar request as the inpaint worker makes it: the engine's preparation,
// its source maps through the "Inpaint" kernel on the filter threads (progress 0
// to 5), then the fill.
class ExemplarBenchWorker : public FilterWorker
{
public:
    explicit ExemplarBenchWorker(int scale)
        : mScale(scale)
    {
    }
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        BrushInpaintExemplarEngine engine(mScale);
        engine.setMarginRate(0.5f);
        engine.prePare(image, &exemplarMask());
        engine.drawBoundary(false);
        engine.drawBoundaryMark(false);
        engine.checkScale();
        engine.drawBoundary(true);
        engine.drawBoundaryMark(true);
        QMap<QString, QVariant> keys;
        if (engine.getDrawSourceParam(keys))
            sourceMap(image, keys, 0, engine.scale() > 1 ? 3 : 5);
        keys.clear();
        if (engine.getScaleDrawSourceParam(keys))
            sourceMap(engine.getScaledImage(), keys, 3, 5);
        engine.progressStart = 5;
        QImage result = image.copy();
        engine.run(this, image, result);
        chosenScale = engine.scale();
        return result;
    }
    int chosenScale = 0;

private:
    void sourceMap(const QImage &image, QMap<QString, QVariant> &keys, int progressStart, int progressEnd)
    {
        keys.insert(QStringLiteral("func"), QStringLiteral("drawsource"));
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Inpaint");
        QImage none;
        req.setImages(image, none);
        runThreadWorkerY(&req, keys, true, progressStart, progressEnd);
    }
    int mScale;
};

QImage exemplarRequest(ExemplarBenchWorker &worker)
{
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, exemplarPhoto(), ActionProperty(QString(), {}), 0, 0,
                                            100);
    return runner.result;
}

void timeExemplar(benchmark::State &state, int scale)
{
    ExemplarBenchWorker worker(scale);
    for (auto _ : state) {
        if (exemplarRequest(worker).isNull())
            state.SkipWithError("no result");
    }
    state.counters["scale"] = worker.chosenScale;
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_ExemplarFullResolution(benchmark::State &state) { timeExemplar(state, 1); }
void BM_ExemplarChosenScale(benchmark::State &state) { timeExemplar(state, 0); }

void BM_ExemplarPeak(benchmark::State &state)
{
    ProcessMemory::peakAboveSource(state, exemplarPhoto(), [] {
        ExemplarBenchWorker worker(0);
        return exemplarRequest(worker);
    });
}

} // namespace

BENCHMARK(BM_ExemplarFullResolution)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExemplarChosenScale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExemplarPeak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage(exemplarPhoto(), argv[2]);
    exemplarMask();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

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
#include "FilterInpaintWorker.h"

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

// One exemplar request as the healing brush sends it: the source maps through the
// "Inpaint" kernel on the filter threads, then the fill.
QImage exemplarRequest(int scale)
{
    FilterInpaintWorker worker;
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, exemplarPhoto(),
                                            ActionProperty(QString(), {{QStringLiteral("type"), 0},
                                                                       {QStringLiteral("scale"), scale},
                                                                       {QStringLiteral("maskImage"),
                                                                        bandAddress(&exemplarMask())}}),
                                            0, 0, 100);
    return runner.result;
}

void timeExemplar(benchmark::State &state, int scale)
{
    for (auto _ : state) {
        if (exemplarRequest(scale).isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_ExemplarFullResolution(benchmark::State &state) { timeExemplar(state, 1); }
void BM_ExemplarChosenScale(benchmark::State &state) { timeExemplar(state, 0); }

void BM_ExemplarPeak(benchmark::State &state)
{
    ProcessMemory::peakAboveSource(state, exemplarPhoto(), [] { return exemplarRequest(0); });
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

// The bokeh blur at the thread count of LV_BENCH_THREADS (default: the
// controller's): the convolution alone (circle, no widening or boost) on the
// 1280 x 960 working copy of the generated photo at r 15 and r 50; the whole run
// with the panel's values on the generated 6000 x 4000 photo (reduce, widen, count
// highlights, blur, enlarge); and the peak memory of that run above the source.
// "bench_bokeh --dump FILE" writes the photo as raw BGRA bytes for bokeh_opencv.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterBokehblurWorker.h"

using namespace BenchKernels;

namespace {

const QImage &bokehWorkingCopy()
{
    static const QImage copy = image24().scaled(1280, 960, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

QVariantMap bokehPanelValues()
{
    return {{"bokehtype", "pentagon"}, {"radius", 15.0f}, {"amount", 15.0}, {"viewmask", false},
            {"bloom", 50.0},           {"bloomThreshold", 100.0}, {"angle", 0.0}, {"dilate", 50.0},
            {"usescale", true}};
}

void bokehConvolution(benchmark::State &state, int radius)
{
    FilterBokehblurWorker worker;
    const QVariantMap parameters{{"bokehtype", "circle"}, {"radius", radius}, {"bloom", 0},
                                 {"dilate", 0}, {"usescale", true}};
    for (auto _ : state) {
        Runner runner(&worker);
        controller().processImage(nullptr, &runner, bokehWorkingCopy(), ActionProperty("Bokeh", parameters), 0, 0,
                                  100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_BokehR15(benchmark::State &state)
{
    bokehConvolution(state, 15);
}

void BM_BokehR50(benchmark::State &state)
{
    bokehConvolution(state, 50);
}

void BM_BokehWhole(benchmark::State &state)
{
    FilterBokehblurWorker worker;
    timeWorker(state, &worker, ActionProperty("Bokeh", bokehPanelValues()));
}

void BM_PeakBokeh(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterBokehblurWorker; }, bokehPanelValues());
}

} // namespace

BENCHMARK(BM_BokehR15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BokehR50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BokehWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakBokeh)->Unit(benchmark::kMillisecond)->Iterations(1);

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::guiMain(argc, argv);
}

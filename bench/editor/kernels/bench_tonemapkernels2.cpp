// The bilateral filter, cosine transform, colour-space, luminance-range and 8-bit
// stretch kernels of the tone-mapping operators on float planes of the
// 24-megapixel image through the filter controller, at the thread count of
// LV_BENCH_THREADS (default: the controller's); planes, the prepared bilateral
// body and tables are made once, before the timing, as the operators make them.
// BM_TonemapDct2dBands/N runs the transform on a controller of N threads (bands).
// "bench_tonemapkernels2 --dump FILE" writes the image as raw BGRA bytes for the
// peer script (tonemapkernels2_peers.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "ImageUtil.h"
#include "TonemapBenchWorker.h"
#include "TonemapRuns.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace BenchKernels;
using TonemapRuns::tmPtr;

namespace {

int tm2Width()
{
    return image24().width();
}
int tm2Height()
{
    return image24().height();
}
size_t tm2Count()
{
    return size_t(tm2Width()) * size_t(tm2Height());
}

// The bilateral filter's diameter and deviations, both sides.
constexpr int kTm2Diameter = 9;
constexpr double kTm2SigmaColor = 0.1;
constexpr double kTm2SigmaSpace = 2.0;

// Planes of the photo in memory as the operators take it (huge pages): its grey
// 0 .. 1 (BT.601 weights, as the peer's grey conversion) and its colour channels
// 0 .. 1, with planes to write into.
struct Tm2Planes
{
    ImageUtil::Floats grey, red, green, blue, out1, out2, out3, work;
    TonemapRuns::BilateralPrepared bilateral;
};

Tm2Planes &tm2Planes()
{
    static Tm2Planes p = [] {
        Tm2Planes q;
        for (ImageUtil::Floats *plane : {&q.grey, &q.red, &q.green, &q.blue, &q.out1, &q.out2, &q.out3, &q.work}) {
            *plane = ImageUtil::newFloats(tm2Count());
            std::fill(plane->get(), plane->get() + tm2Count(), 0.0f);
        }
        const QImage &image = image24();
        for (int y = 0; y < tm2Height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < tm2Width(); ++x) {
                const size_t i = size_t(y) * tm2Width() + x;
                const float r = qRed(line[x]) / 255.0f, g = qGreen(line[x]) / 255.0f, b = qBlue(line[x]) / 255.0f;
                q.red.get()[i] = r;
                q.green.get()[i] = g;
                q.blue.get()[i] = b;
                q.grey.get()[i] = 0.299f * r + 0.587f * g + 0.114f * b;
            }
        }
        TonemapRuns::prepareBilateral(q.bilateral, q.grey.get(), q.out1.get(), tm2Width(), tm2Height(), 1, kTm2Diameter,
                                      kTm2SigmaColor, kTm2SigmaSpace);
        return q;
    }();
    return p;
}

void tm2Run(FilterWorkerController &on, const QString &kernel, const QVariantMap &keys, int count,
            uchar *dst = nullptr)
{
    TonemapBenchWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.pixelRows = dst != nullptr;
    worker.count = count;
    worker.dst = dst;
    on.processImage(nullptr, &worker, image24(), ActionProperty(kernel, {}), 0, 0, 100);
}

// Times body with the peak memory above the photo (the DCT's column scratch is
// all the kernels allocate).
template <typename Body>
void tm2Time(benchmark::State &state, FilterWorkerController &on, Body body)
{
    tm2Planes();
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        body();
        return image24();
    });
    state.counters["threads"] = on.threadCount();
}

void BM_TonemapBilateral(benchmark::State &state)
{
    Tm2Planes &p = tm2Planes();
    tm2Time(state, controller(), [&] { tm2Run(controller(), "TonemapBilateral", {{"invoker", tmPtr(&p.bilateral.body)}}, tm2Height()); });
}

// Rows, then columns, in place on a copy of the grey.
void tm2Dct(FilterWorkerController &on)
{
    Tm2Planes &p = tm2Planes();
    std::copy(p.grey.get(), p.grey.get() + tm2Count(), p.work.get());
    QVariantMap keys = {{"width", tm2Width()}, {"height", tm2Height()}, {"src", tmPtr(p.work.get())},
                        {"dst", tmPtr(p.work.get())}, {"pass", 0}};
    tm2Run(on, "TonemapDct2d", keys, tm2Height());
    keys.insert("pass", 1);
    tm2Run(on, "TonemapDct2d", keys, tm2Width());
}

void BM_TonemapDct2d(benchmark::State &state)
{
    tm2Time(state, controller(), [] { tm2Dct(controller()); });
}

void BM_TonemapDct2dBands(benchmark::State &state)
{
    static std::map<int, std::unique_ptr<FilterWorkerController>> controllers;
    std::unique_ptr<FilterWorkerController> &on = controllers[int(state.range(0))];
    if (!on)
        on.reset(new FilterWorkerController(int(state.range(0))));
    tm2Time(state, *on, [&] { tm2Dct(*on); });
}

void BM_TonemapRGB2XYZ(benchmark::State &state)
{
    Tm2Planes &p = tm2Planes();
    const QVariantMap keys = {{"width", tm2Width()},          {"in1", tmPtr(p.red.get())},   {"in2", tmPtr(p.green.get())},
                              {"in3", tmPtr(p.blue.get())},   {"out1", tmPtr(p.out1.get())}, {"out2", tmPtr(p.out2.get())},
                              {"out3", tmPtr(p.out3.get())}};
    tm2Time(state, controller(), [&] { tm2Run(controller(), "TonemapRGB2XYZ", keys, tm2Height()); });
}

void BM_TonemapMinmax(benchmark::State &state)
{
    Tm2Planes &p = tm2Planes();
    tm2Time(state, controller(), [&] {
        float minlum = 1e30f, maxlum = -1e30f;
        tm2Run(controller(), "TonemapMinmax",
               {{"width", tm2Width()}, {"gray", tmPtr(p.grey.get())}, {"minlum", tmPtr(&minlum)},
                {"maxlum", tmPtr(&maxlum)}},
               tm2Height());
        benchmark::DoNotOptimize(minlum + maxlum);
    });
}

// The colour range of the 8-bit photo, then the stretch of a copy of it in place
// (the copy made once: every run does the same work).
void BM_TonemapNormalizeRGB(benchmark::State &state)
{
    static std::unique_ptr<uchar[], ImageUtil::BufferFree> pixels = [] {
        std::unique_ptr<uchar[], ImageUtil::BufferFree> p(
            static_cast<uchar *>(ImageUtil::newBuffer(size_t(image24().sizeInBytes()))));
        std::copy(image24().constBits(), image24().constBits() + image24().sizeInBytes(), p.get());
        return p;
    }();
    tm2Time(state, controller(), [&] {
        int min = 255, max = 0;
        tm2Run(controller(), "TonemapMinmaxRGB", {{"min", tmPtr(&min)}, {"max", tmPtr(&max)}}, 0, pixels.get());
        tm2Run(controller(), "TonemapNormalizeRGB", {{"min", min}, {"max", max}}, 0, pixels.get());
    });
}

BENCHMARK(BM_TonemapBilateral)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapDct2d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapDct2dBands)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapRGB2XYZ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapMinmax)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapNormalizeRGB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

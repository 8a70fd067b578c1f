// The tone-mapping band kernels on float planes of the 24-megapixel image through
// the filter controller, at the thread count of LV_BENCH_THREADS (default: the
// controller's); the planes and tables are made once, before the timing, as the
// operators make them. "bench_tonemapkernels --dump FILE" writes the image as raw
// BGRA bytes for the peer script (tonemapkernels_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "TonemapRuns.h"
#include "ImageUtil.h"
#include "TonemapBenchWorker.h"

#include <algorithm>
#include <cmath>

using namespace BenchKernels;
using TonemapRuns::Plane;
using TonemapRuns::tmPtr;

namespace {

int tmWidth()
{
    return image24().width();
}
int tmHeight()
{
    return image24().height();
}
// Number of floats in one full-size plane. Both sides are widened before the multiplication, so
// the product is formed in size_t and not in int.
size_t tmCount()
{
    return size_t(tmWidth()) * size_t(tmHeight());
}

// The planes of the operators, in memory as they take it (ImageUtil::newFloats,
// huge pages), filled by "TonemapChannels" once.
struct TonemapBenchPlanes
{
    ImageUtil::Floats red, green, blue, gray, level, temp, half, out;
    Plane div255 = TonemapRuns::div255Table(), powbuf = TonemapRuns::powTable(2.2),
          logbuf = TonemapRuns::logTable(1e-4);
    // Released through ImageUtil::BufferFree because the memory comes from ImageUtil::newBuffer,
    // not from new[].
    std::unique_ptr<uchar[], ImageUtil::BufferFree> pixels;
};

// Runs one kernel through a worker made for this call. With pixelRows set the callers pass a count
// of 0; otherwise count is the number of items to share out, such as rows, or columns for a
// vertical pass. Results come back through the addresses in keys or through dst, and the returned
// image is dropped. The worker is on the stack and callers read their results at once, so this
// relies on processImage returning only when the run is over.
void tmRun(const QString &kernel, const QVariantMap &keys, bool pixelRows, int count, uchar *dst = nullptr)
{
    TonemapBenchWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.pixelRows = pixelRows;
    worker.count = count;
    worker.dst = dst;
    controller().processImage(nullptr, &worker, image24(), ActionProperty(kernel, {}), 0, 0, 100);
}

// The map carries bare addresses into p, so p must outlive the run that uses it.
QVariantMap tmChannelKeys(TonemapBenchPlanes &p)
{
    return {{"red", tmPtr(p.red.get())},   {"green", tmPtr(p.green.get())},   {"blue", tmPtr(p.blue.get())},
            {"gray", tmPtr(p.gray.get())}, {"div255", tmPtr(p.div255.data())}, {"powbuf", tmPtr(p.powbuf.data())}};
}

TonemapBenchPlanes &tmPlanes()
{
    static TonemapBenchPlanes p = [] {
        TonemapBenchPlanes q;
        // half is left out here because it has its own, smaller size.
        for (ImageUtil::Floats *plane : {&q.red, &q.green, &q.blue, &q.gray, &q.level, &q.temp, &q.out}) {
            *plane = ImageUtil::newFloats(tmCount());
            // Writing the zeros touches the pages now, so their first-use cost and their resident
            // memory fall outside the measured runs.
            std::fill(plane->get(), plane->get() + tmCount(), 0.0f);
        }
        // Enough for halves rounded down: a 5 x 3 plane gives 2 x 1 = 2 floats, and 15 / 4 = 3.
        q.half = ImageUtil::newFloats(tmCount() / 4);
        std::fill(q.half.get(), q.half.get() + tmCount() / 4, 0.0f);
        q.pixels.reset(static_cast<uchar *>(ImageUtil::newBuffer(size_t(image24().sizeInBytes()))));
        std::fill(q.pixels.get(), q.pixels.get() + image24().sizeInBytes(), uchar(0));
        return q;
    }();
    // A second static, since the run needs p complete. It passes p directly: a call to tmPlanes()
    // from here would enter this initialiser again while it is still running.
    static bool filled = [] {
        tmRun("TonemapChannels", tmChannelKeys(p), true, 0);
        return true;
    }();
    Q_UNUSED(filled);
    return p;
}

// Times body over the iterations with the peak memory above the photo: the
// kernels allocate nothing, so it stays near 0.
template <typename Body>
void tmTime(benchmark::State &state, Body body)
{
    // Makes and fills the planes before the measurement starts, whichever benchmark runs first.
    tmPlanes();
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        body();
        // QImage shares its pixels, so handing back the photo as the result adds no pixel memory.
        return image24();
    });
    state.counters["threads"] = controller().threadCount();
}

void BM_TonemapChannels(benchmark::State &state)
{
    // Writes the same planes as the set-up run, from the same photo and tables, so later
    // benchmarks still read the same input.
    tmTime(state, [] { tmRun("TonemapChannels", tmChannelKeys(tmPlanes()), true, 0); });
}

void BM_TonemapResult(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    tmTime(state, [&] {
        tmRun("TonemapResult",
              {{"red", tmPtr(p.red.get())}, {"green", tmPtr(p.green.get())}, {"blue", tmPtr(p.blue.get())},
               {"amount", 100}},
              true, 0, p.pixels.get());
    });
}

void BM_TonemapLuminance(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    tmTime(state, [&] {
        // The kernel gets these as untyped addresses, so their type must stay float, and they must
        // live until tmRun returns.
        float maxlum = 0.0f, minlum = 0.0f, avlum = 0.0f;
        tmRun("TonemapLuminance",
              {{"gray", tmPtr(p.gray.get())}, {"maxlum", tmPtr(&maxlum)}, {"minlum", tmPtr(&minlum)},
               {"avlum", tmPtr(&avlum)}, {"logbuf", tmPtr(p.logbuf.data())}, {"width", tmWidth()}},
              false, tmHeight());
        benchmark::DoNotOptimize(avlum);
    });
}

void BM_DragoLevel(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    // Fixed figures, so this benchmark does not depend on BM_TonemapLuminance: m = 1 / 0.3 =
    // 3.333, divider = log10(4.333) = 0.637 and logmaxlum = ln(3.333) = 1.204. biasp = -0.1625 /
    // -0.6931 = 0.234, the power to which 0.5 is raised to give 0.85.
    const float avlum = 0.3f, m = 1.0f / avlum;
    tmTime(state, [&] {
        tmRun("DragoLevel",
              {{"width", tmWidth()}, {"gray", tmPtr(p.gray.get())}, {"level", tmPtr(p.level.get())}, {"avlum", avlum},
               {"biasp", std::log(0.85f) / -0.693147f}, {"divider", std::log10(1.0f + m)},
               {"logmaxlum", std::log(m)}},
              false, tmHeight());
    });
}

void BM_FattalGaussblur(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    const QVariantMap keys = {{"width", tmWidth()}, {"height", tmHeight()}, {"input", tmPtr(p.gray.get())},
                              {"temp", tmPtr(p.temp.get())}, {"dest", tmPtr(p.out.get())}};
    tmTime(state, [&] {
        QVariantMap pass = keys;
        pass.insert("pass", 0);
        tmRun("FattalGaussblur", pass, false, tmHeight());
        // Replaces the 0 under the same key. The first pass is shared out by rows, this one by
        // columns, hence the width as count.
        pass.insert("pass", 1);
        tmRun("FattalGaussblur", pass, false, tmWidth());
    });
}

void BM_TonemapDownsample(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    tmTime(state, [&] {
        // width and count describe the halved result, swidth the full-size source.
        tmRun("TonemapDownsample",
              {{"width", tmWidth() / 2}, {"swidth", tmWidth()}, {"dst", tmPtr(p.half.get())}, {"src", tmPtr(p.gray.get())}},
              false, tmHeight() / 2);
    });
}

void BM_TonemapUpsample(benchmark::State &state)
{
    // half holds what BM_TonemapDownsample left, or the set-up zeros when that benchmark was not
    // selected.
    TonemapBenchPlanes &p = tmPlanes();
    tmTime(state, [&] {
        tmRun("TonemapUpsample",
              {{"width", tmWidth()}, {"swidth", tmWidth() / 2}, {"sheight", tmHeight() / 2}, {"dst", tmPtr(p.out.get())},
               {"src", tmPtr(p.half.get())}},
              false, tmHeight());
    });
}

void BM_FattalGradients(benchmark::State &state)
{
    TonemapBenchPlanes &p = tmPlanes();
    tmTime(state, [&] {
        // Must stay a double, as only its address reaches the kernel; it starts from 0 in each
        // iteration.
        double grad = 0.0;
        tmRun("FattalGradients",
              {{"width", tmWidth()}, {"height", tmHeight()}, {"divider", 2.0f}, {"grad", tmPtr(&grad)},
               {"dst", tmPtr(p.out.get())}, {"src", tmPtr(p.gray.get())}},
              false, tmHeight());
        benchmark::DoNotOptimize(grad);
    });
}

// Real time is reported because the work is spread over the controller's threads, which the
// calling thread's CPU time would not cover.
BENCHMARK(BM_TonemapChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapLuminance)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragoLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FattalGaussblur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapDownsample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TonemapUpsample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FattalGradients)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

// The geometric distortion, colour replacement and chroma-key kernels on the
// 24-megapixel image through the filter controller, at the thread count of
// LV_BENCH_THREADS (default: the controller's). "bench_geometry --dump FILE" writes
// the image as raw BGRA bytes for the peer tools (geometry_vs_opencv.sh).
#include "CoParallel.h"
#include "LvBench.h"
#include "BenchKernels.h"
#include "ColorUtil.h"
#include "FilterPerspectiveEngine.h"

#include <thread>

using namespace BenchKernels;

namespace {

// Times perspective, fisheye, chroma-key and hue-replacement kernels, with a plain memory copy
// beside them. Each kernel benchmark prepares its inputs first and then calls runKernel once per
// iteration, so the engine set-up and the Lab table stay outside the timed loop. Large inputs
// travel in the key map as untyped addresses, with const removed because the variant holds a plain
// void pointer; their owners must stay alive, and kernels must treat them as read-only. The Lab
// table is static and shared by the four chroma-key variants.
QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// The Lab table of the image (three floats per pixel), made once on all cores.
const std::vector<float> &labTable()
{
    // Only the first caller pays for the conversion. At 6000 x 4000 pixels the table holds 72
    // million floats, or 288 MB, until the program ends.
    static const std::vector<float> table = [] {
        const QImage &img = image24();
        std::vector<float> t(size_t(img.width()) * img.height() * 3);
        const int n = CoParallel::usableCores();
        std::vector<std::thread> workers;
        for (int i = 0; i < n; ++i) {
            // The index is captured by value because the loop goes on changing it while the thread
            // starts; everything else is shared by reference.
            workers.emplace_back([&, i] {
                // Interleaves the rows: with 8 workers, worker 3 takes rows 3, 11, 19 and so on.
                // No two workers write the same row, so no lock is needed.
                for (int y = i; y < img.height(); y += n) {
                    const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                    float *out = t.data() + size_t(y) * img.width() * 3;
                    for (int x = 0; x < img.width(); ++x)
                        ColorUtil::RgbToLab(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), out[x * 3],
                                            out[x * 3 + 1], out[x * 3 + 2]);
                }
            });
        }
        // The workers write into t through a reference, so all of them must finish before it is
        // returned.
        for (std::thread &w : workers)
            w.join();
        return t;
    }();
    return table;
}

// A colour that the image holds around its middle.
uint referenceColour()
{
    // Taking the key colour from the image itself guarantees at least one exact match, here row
    // 2000, column 3000 of a 6000 x 4000 image.
    const QImage &img = image24();
    return reinterpret_cast<const QRgb *>(img.constScanLine(img.height() / 2))[img.width() / 2];
}

// Keystone: the top corners pulled in by 10 % of the width each, as
// geometry_vs_opencv.sh gives cv2.warpPerspective.
void BM_TransformPerspective(benchmark::State &state)
{
    const QImage &src = image24();
    const double w = src.width(), h = src.height();
    // Configured once and passed by address, so it must outlive the loop below.
    FilterPerspectiveEngine engine;
    engine.setRect(QRect(0, 0, src.width(), src.height()));
    engine.setOverflowMethod(ImageMath::OverflowNone);
    // Corners go clockwise from the top left. For 6000 x 4000 they are (600, 0), (5400, 0), (6000,
    // 4000) and (0, 4000).
    engine.setCorners(QPointF(0.1 * w, 0), QPointF(0.9 * w, 0), QPointF(w, h), QPointF(0, h), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Transform"), {{QStringLiteral("engine"), pointer(&engine)}}));
    state.counters["threads"] = controller().threadCount();
}

void BM_CircleFisheye(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("Circle"),
                                           {{QStringLiteral("type"), QStringLiteral("fisheye")},
                                            {QStringLiteral("amount"), 50}}));
}

// "type" 1 .. 4: CIE 1976, CIE94, CIEDE2000, CMC.
template <int type>
void BM_ChromakeyDistance(benchmark::State &state)
{
    const QImage &src = image24();
    // Fetched before the loop; otherwise the first iteration would include building the table.
    const std::vector<float> &lab = labTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("ChromakeyDistance"),
                                           {{QStringLiteral("color"), referenceColour()},
                                            {QStringLiteral("type"), type},
                                            {QStringLiteral("tolerance"), 60},
                                            {QStringLiteral("feathering"), 50},
                                            {QStringLiteral("labTable"), pointer(lab.data())}}));
}

// Works from the image's pixels and the keys alone, with no Lab table, unlike the chroma-key runs.
void BM_HueReplacement(benchmark::State &state)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QStringLiteral("HueReplacement"),
                                           {{QStringLiteral("color"), referenceColour()},
                                            {QStringLiteral("tolerance"), 40},
                                            {QStringLiteral("newHue"), 200},
                                            {QStringLiteral("saturation"), 20},
                                            {QStringLiteral("lightness"), 10}}));
}

// A yardstick for the kernels' times: 6000 x 4000 pixels of 4 bytes make the 96 MB of its name.
void BM_Memcpy96MB(benchmark::State &state)
{
    memcpyImage(state);
}

BENCHMARK(BM_TransformPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CircleFisheye)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each distance formula is registered as its own benchmark, so it can be filtered and compared
// separately.
BENCHMARK_TEMPLATE(BM_ChromakeyDistance, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ChromakeyDistance, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ChromakeyDistance, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ChromakeyDistance, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueReplacement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy96MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

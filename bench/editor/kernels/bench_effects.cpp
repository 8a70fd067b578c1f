// The artistic effect kernels on the 24-megapixel image through the filter
// controller at the thread count of LV_BENCH_THREADS: glass, under water,
// kaleidoscope, mosaic (both passes), dither, Gaussian noise, despeckle, crayon,
// texture and opacity, each with the peak memory of its run above the source.
// "bench_effects --dump FILE" writes the image for the peer tools
// (effects_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"

using namespace BenchKernels;

namespace {

void effectBench(benchmark::State &state, const std::function<QImage(const QImage &)> &run)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] { return run(src); });
    state.counters["threads"] = controller().threadCount();
}

void rowsBench(benchmark::State &state, const char *kernel, const QVariantMap &keys,
               const std::function<void(const QImage &, QVariantMap &)> &extraKeys = {})
{
    effectBench(state, [&](const QImage &src) {
        return runKernel(src, QString::fromLatin1(kernel), keys, false, extraKeys);
    });
}

// The mosaic worker's two passes: the cells into the table, then the rows.
class MosaicBenchWorker : public FilterWorker
{
public:
    int cell = 32;
    QImage result;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        QImage table(image.width() / cell + 1, image.height() / cell + 1, QImage::Format_ARGB32_Premultiplied);
        table.fill(0);
        // The result is made once, as runKernel's is.
        static QImage dst(image.size(), image.format());
        QVariantMap keys{{"cellwidth", cell}, {"tilewidth", table.width()}, {"offsetX", 0},
                         {"tileimage", QVariant::fromValue(static_cast<void *>(&table))}, {"type", 0}};
        FilterThreadWorkerReq cells;
        cells.name = QStringLiteral("Mosaic");
        cells.setImages(image, dst);
        runThreadWorkerN(&cells, keys, table.width() * table.height(), 0, 50);
        keys.insert("type", 1);
        FilterThreadWorkerReq rows;
        rows.name = QStringLiteral("Mosaic");
        rows.setImages(image, dst);
        runThreadWorkerY(&rows, keys, true, 50, 100);
        result = dst;
        return dst;
    }
};

// A 256 x 256 grey texture around 128, tiled over the image.
const QImage &textureTile()
{
    static const QImage tile = [] {
        QImage t(256, 256, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(7);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const int v = 96 + int(rng.bounded(64u));
                reinterpret_cast<QRgb *>(t.scanLine(y))[x] = qRgb(v, v, v);
            }
        }
        return t;
    }();
    return tile;
}

// The callers' keys on this image: "factor" = short side / 960, radius 10 of the
// panel; "rate" = long side / 960.
void BM_Glass(benchmark::State &state)
{
    const double factor = 4000 / 960.0;
    rowsBench(state, "Glass", {{"factor", factor}, {"radius", factor * 10}});
}
void BM_Underwater(benchmark::State &state)
{
    rowsBench(state, "Underwater", {{"amount", 50}, {"turbulence", 50.0}, {"rate", 6000 / 960.0}});
}
void BM_Kaleidoscope(benchmark::State &state)
{
    rowsBench(state, "Kaleidoscope",
              {{"amount", 20}, {"angle", 30}, {"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}});
}
void BM_Mosaic32(benchmark::State &state)
{
    effectBench(state, [](const QImage &src) {
        MosaicBenchWorker worker;
        controller().processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("Mosaic"), {}), 0, 0, 100);
        return worker.result;
    });
}
void BM_Dither0(benchmark::State &state)
{
    rowsBench(state, "Dither", {{"ditherType", 0}, {"threshold", 128}});
}
// With a recorded seed, as the noise panel records one for every run.
void BM_NoiseGaussian(benchmark::State &state)
{
    rowsBench(state, "Noise", {{"amount", 100}, {"type", 1}, {"mono", false}, {"seed", 24}});
}
void BM_Despeckle2(benchmark::State &state)
{
    // With a seed, as the panel records one with every step.
    rowsBench(state, "Despeckle",
              {{"radius", 2}, {"black", 0}, {"white", 255}, {"adaptive", false}, {"seed", 1234}});
}
void BM_Crayon(benchmark::State &state)
{
    rowsBench(state, "Crayon", {{"amount", 50}});
}
void BM_Texture(benchmark::State &state)
{
    rowsBench(state, "Texture", {{"amount", 50}, {"base", 128}},
              [](const QImage &, QVariantMap &keys) {
                  keys.insert("image", QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&textureTile()))));
              });
}
void BM_Opacity(benchmark::State &state)
{
    rowsBench(state, "Opacity", {{"opacity", 60}});
}

BENCHMARK(BM_Glass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Underwater)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kaleidoscope)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mosaic32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseGaussian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Despeckle2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crayon)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Texture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Opacity)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}

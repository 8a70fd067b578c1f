// The coherence-transport, fast-marching and texture-synthesis fills of a 120 x 80
// hole in the middle of a 2000 x 1500 photo (the middle of the generated 6000 x
// 4000 one), each a single-threaded call as its engine is. "bench_moreinpaint --dump
// FILE" writes the photo as raw BGRA bytes for moreinpaint_opencv.sh, which makes
// the same hole.
#include "LvBench.h"
#include "BenchKernels.h"
#include "BrushInpaintBCTEngine.h"
#include "BrushInpaintEngine.h"
#include "BrushInpaintFMMEngine.h"

#include <cstring>
#include <vector>

namespace {

// Centred in the 2000 x 1500 photo: (2000 - 120) / 2 = 940 and (1500 - 80) / 2 = 710. The mask and
// the rectangle given to the engines both come from this constant, so they agree.
const QRect kMoreInpaintHole(940, 710, 120, 80);

const QImage &moreInpaintPhoto()
{
    // Built on the first call and shared afterwards. The crop is centred too: (6000 - 2000) / 2 =
    // 2000 and (4000 - 1500) / 2 = 1250.
    static const QImage photo =
        BenchKernels::image24().copy(QRect(2000, 1250, 2000, 1500)).convertToFormat(QImage::Format_ARGB32);
    return photo;
}

const QImage &moreInpaintMask()
{
    static const QImage mask = [] {
        QImage m(moreInpaintPhoto().size(), QImage::Format_Grayscale8);
        // A new QImage holds undefined bytes, so the area outside the hole has to be cleared.
        m.fill(0);
        // bottom() is inclusive, 710 + 80 - 1 = 789, hence <= to cover all 80 rows.
        for (int y = kMoreInpaintHole.top(); y <= kMoreInpaintHole.bottom(); ++y)
            std::memset(m.scanLine(y) + kMoreInpaintHole.left(), 255, size_t(kMoreInpaintHole.width()));
        return m;
    }();
    return mask;
}

void BM_MoreInpaintFMM(benchmark::State &state)
{
    BrushInpaintFMMEngine engine;
    for (auto _ : state) {
        // A deep copy gives each pass an unfilled destination; copying its 12 MB is part of the
        // measured time.
        QImage dst = moreInpaintPhoto().copy();
        engine.run(moreInpaintPhoto(), dst, &moreInpaintMask(), kMoreInpaintHole, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
}

void BM_MoreInpaintBCT(benchmark::State &state)
{
    BrushInpaintBCTEngine engine;
    for (auto _ : state) {
        QImage dst = moreInpaintPhoto().copy();
        engine.run(moreInpaintPhoto(), dst, &moreInpaintMask(), kMoreInpaintHole, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
}

void BM_MoreInpaintSynthesis(benchmark::State &state)
{
    const QImage &photo = moreInpaintPhoto();
    // This engine takes a bare array of width x height bytes, while QImage aligns rows to 4 bytes,
    // so the mask is copied row by row before timing starts.
    std::vector<uchar> mask(size_t(photo.width()) * size_t(photo.height()));
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(mask.data() + size_t(y) * size_t(photo.width()), moreInpaintMask().constScanLine(y),
                    size_t(photo.width()));
    BrushInpaintEngine engine;
    for (auto _ : state) {
        QImage result;
        engine.run(photo, result, mask.data(), kMoreInpaintHole, 0);
        benchmark::DoNotOptimize(result.constBits());
    }
}

} // namespace

BENCHMARK(BM_MoreInpaintFMM)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoreInpaintBCT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoreInpaintSynthesis)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage(moreInpaintPhoto(), argv[2]);
    // Builds the mask, and through it the photo, up front; otherwise the first benchmark would
    // build both inside its timed loop.
    moreInpaintMask();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

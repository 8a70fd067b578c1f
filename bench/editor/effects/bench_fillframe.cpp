// The pattern fill, offset, margin and border line workers on the generated
// 6000 x 4000 photo at the thread count of LV_BENCH_THREADS (default: the
// controller's): the shipped default pattern multiplied in at 50 %, a shift by
// (1500, 1000), a 200-pixel white outside margin and an 8-pixel white border line
// with corners rounded by 10 % (a radius of 200), each with the peak memory of one
// run above the source. "bench_fillframe --dump FILE" writes the photo as raw BGRA
// bytes and "--tile FILE" the pattern's tile at the photo's size as PNG, for
// fillframe_peers.sh.
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "CoBrush.h"
#include "CoBrushCache.h"
#include "CoResource.h"
#include "FilterBorderLineWorker.h"
#include "FilterFillPatternWorker.h"
#include "FilterMarginWorker.h"
#include "FilterOffsetWorker.h"
#include "LvBench.h"

#include <QBrush>
#include <QGuiApplication>

using namespace BenchKernels;

namespace {

QString fillFrameWhite()
{
    return CoBrush(QColor(Qt::white), QString(), 255).save();
}

QString fillFramePattern()
{
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    CoBrush::useShippedLibraries();
    CoBrush pattern;
    pattern.setType(CoBrush::Pattern);
    pattern.setPattern(CoBrush::defaultPattern());
    return pattern.save();
}

struct FillFrameCase
{
    const char *name;
    std::function<FilterWorker *()> make;
    std::function<QVariantMap()> parameters;
};

const FillFrameCase kFillFrameCases[] = {
    {"PatternFill", [] { return new FilterFillPatternWorker; },
     [] {
         return QVariantMap{{"pattern", fillFramePattern()}, {"blend", "multiply"}, {"alpha", 50.0}};
     }},
    {"Offset", [] { return new FilterOffsetWorker; }, [] { return QVariantMap{{"X", 1500}, {"Y", 1000}}; }},
    {"Margin", [] { return new FilterMarginWorker; },
     [] {
         return QVariantMap{{"marginTop", 200}, {"marginBottom", 200}, {"marginLeft", 200}, {"marginRight", 200},
                            {"backgroundBrush", fillFrameWhite()}};
     }},
    {"BorderLine", [] { return new FilterBorderLineWorker; },
     [] {
         return QVariantMap{{"thickness", 8}, {"inside", 0},        {"round", 10},  {"opacity", 100},
                            {"pattern", QString()}, {"cap", "square"}, {"brush", fillFrameWhite()}};
     }},
};

void fillFrameTime(benchmark::State &state, int index)
{
    const FillFrameCase &c = kFillFrameCases[index];
    std::unique_ptr<FilterWorker> worker(c.make());
    timeWorker(state, worker.get(), ActionProperty(QString::fromLatin1(c.name), c.parameters()));
}

void fillFramePeak(benchmark::State &state, int index)
{
    const FillFrameCase &c = kFillFrameCases[index];
    peakWorker(state, c.make, c.parameters());
}

// The tile the pattern fill lays over the photo, for the peer's tiling.
int writeFillFrameTile(const char *path)
{
    CoBrush pattern;
    pattern.restore(fillFramePattern());
    const QImage &photo = image24();
    const QImage tile = pattern.qBrush(QSizeF(photo.size()), QSizeF(-1, -1)).textureImage();
    return !tile.isNull() && tile.save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
}

} // namespace

#define LV_FILLFRAME_BENCH(Name, index)                                                                              \
    void BM_##Name(benchmark::State &state) { fillFrameTime(state, index); }                                        \
    void BM_Peak##Name(benchmark::State &state) { fillFramePeak(state, index); }                                    \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                                              \
    BENCHMARK(BM_Peak##Name)->Unit(benchmark::kMillisecond)->Iterations(1)

LV_FILLFRAME_BENCH(PatternFill, 0);
LV_FILLFRAME_BENCH(Offset, 1);
LV_FILLFRAME_BENCH(Margin, 2);
LV_FILLFRAME_BENCH(BorderLine, 3);

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--tile") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return writeFillFrameTile(argv[2]);
    }
    return BenchKernels::guiMain(argc, argv);
}

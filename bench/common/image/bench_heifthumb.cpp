// 256-pixel thumbnails of a 45-megapixel HEIF file, as the thumbnail engine takes
// them (IMG::Raw::readThumbnail with a budget of 256 x 256), from a file without a
// stored thumbnail (LV_BENCH_HEIF) and from one with a 320-pixel stored thumbnail
// (LV_BENCH_HEIF_THUMB). bench/common/image/heifthumb.sh makes both files with
// heif-enc and times vipsthumbnail on them.
#include "IMGRaw.h"
#include "LvBench.h"

#include <QGuiApplication>

namespace {

void readThumbnail(benchmark::State &state, const char *variable)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) {
        state.SkipWithError("set LV_BENCH_HEIF and LV_BENCH_HEIF_THUMB (see heifthumb.sh)");
        return;
    }
    for (auto _ : state) {
        QSize size;
        const QImage thumb = IMG::Raw::readThumbnail(path, 256 * 256, nullptr, &size);
        if (qMax(thumb.width(), thumb.height()) != 256)
            state.SkipWithError("unexpected thumbnail size");
        benchmark::DoNotOptimize(thumb.constBits());
    }
}

void BM_HeifNoThumb256(benchmark::State &state)
{
    readThumbnail(state, "LV_BENCH_HEIF");
}
BENCHMARK(BM_HeifNoThumb256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HeifThumb256(benchmark::State &state)
{
    readThumbnail(state, "LV_BENCH_HEIF_THUMB");
}
BENCHMARK(BM_HeifThumb256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

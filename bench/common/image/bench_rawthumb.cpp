// A 256-pixel picture of a camera raw file with a stored JPEG preview, through the
// image layer (IMG::Image::readFile fitted to a 256 box, as every caller that asks
// for a size reads) and through the browser's embedded reader (ThumbnailImage with
// a budget of 256 x 256: the stored preview and the file's own fields), from the
// file LV_BENCH_RAW.
// bench/common/image/rawthumb.sh makes a 24-megapixel DNG and times simple_dcraw -e
// on it.
#include "IMGImage.h"
#include "LvBench.h"
#include "ThumbnailImage.h"

#include <QGuiApplication>

namespace {

QString rawPath(benchmark::State &state)
{
    const QString path = qEnvironmentVariable("LV_BENCH_RAW");
    if (path.isEmpty())
        state.SkipWithError("set LV_BENCH_RAW (see rawthumb.sh)");
    return path;
}

void BM_RawImageLayer256(benchmark::State &state)
{
    const QString path = rawPath(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        IMG::Image image;
        image.readFile(path, QSize(256, 256), 0);
        if (qMax(image.size().width(), image.size().height()) != 256)
            state.SkipWithError("unexpected picture size");
        benchmark::DoNotOptimize(image.qImage().constBits());
    }
}
BENCHMARK(BM_RawImageLayer256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawEmbeddedReader256(benchmark::State &state)
{
    const QString path = rawPath(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        ThumbnailImage reader;
        reader.load(path, 256 * 256);
        if (reader.image().isNull())
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(reader.image().constBits());
    }
}
BENCHMARK(BM_RawEmbeddedReader256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

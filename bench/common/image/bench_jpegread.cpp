// Reading a 24-megapixel JPEG: into a 256-pixel box (the decoder's DCT scaling does
// most of the work) against a full decode. The file is made once and kept in the
// temporary folder (or given by LV_BENCH_JPEG) so that bench/common/image/
// vipsthumbnail.sh can time its peer tool on the same file.
#include "IMGImage.h"
#include "PhotoFixture.h"
#include "LvBench.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

namespace {

QString fixturePath()
{
    const QString given = qEnvironmentVariable("LV_BENCH_JPEG");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-24mp.jpg") : given;
}

void BM_Jpeg24MpBox256(benchmark::State &state)
{
    const QString path = fixturePath();
    for (auto _ : state) {
        IMG::Image image;
        image.readFile(path, QSize(256, 256), 0);
        if (image.size().width() != 256 || image.size().height() > 256)
            state.SkipWithError("unexpected size");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Jpeg24MpBox256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Jpeg24MpFull(benchmark::State &state)
{
    const QString path = fixturePath();
    for (auto _ : state) {
        IMG::Image image(path);
        if (image.size() != QSize(6000, 4000))
            state.SkipWithError("unexpected size");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Jpeg24MpFull)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!PhotoFixture::makeJpeg(fixturePath())) {
        fprintf(stderr, "cannot write %s\n", qPrintable(fixturePath()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

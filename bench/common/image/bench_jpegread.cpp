// Reading a 24-megapixel JPEG: into a 256-pixel box (the decoder's DCT scaling does
// most of the work) against a full decode. The file is made once and kept in the
// temporary folder (or given by LV_BENCH_JPEG) so that bench/common/image/
// vipsthumbnail.sh can time its peer tool on the same file.
#include "IMGImage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

QString fixturePath()
{
    const QString given = qEnvironmentVariable("LV_BENCH_JPEG");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-24mp.jpg") : given;
}

// A photo-like 6000 x 4000 picture: smooth gradients with fine noise, so that the
// entropy-coded data is as dense as a real photo's.
bool makeFixture(const QString &path)
{
    if (QFileInfo(path).size() > 0)
        return true;
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator rng(24);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb(qBound(0, x / 24 + n, 255), qBound(0, y / 16 + n, 255), qBound(0, (x + y) / 40 + n, 255));
        }
    }
    return img.save(path, "jpg", 90);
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!makeFixture(fixturePath())) {
        fprintf(stderr, "cannot write %s\n", qPrintable(fixturePath()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

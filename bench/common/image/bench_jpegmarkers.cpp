// Reading a JPEG of 240 x 160 behind 300,000 empty APP2 markers (1.2 MB; the kind
// that carry ICC profiles): into a 64-pixel box and whole, held to a bound, since a
// reader that keeps each such marker on libjpeg's list, which libjpeg walks to its end
// for each it adds, takes minutes for such a file.
#include "HostileProject.h"
#include "IMGImage.h"
#include "LvBench.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>

namespace {

constexpr int kMarkers = 300000;
// A read of the picture alone takes a millisecond or so.
constexpr double kBoundMs = 500;

QByteArray markedJpeg()
{
    QImage smooth(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < smooth.height(); ++y)
        for (int x = 0; x < smooth.width(); ++x)
            smooth.setPixel(x, y, qRgb(x, y, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    smooth.save(&buffer, "JPEG", 90);
    return LvTest::withEmptyApp2Markers(jpeg, kMarkers);
}

// The fastest of a few reads, in ms.
double fastestRead(const QByteArray &bytes, const QSize &box)
{
    double best = 1e12;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        IMG::Image image;
        image.readMem(bytes, box, 0);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (image.originalSize() != QSize(240, 160))
            return 1e12;
    }
    return best;
}

void BM_JpegMarkersBox64(benchmark::State &state)
{
    const QByteArray bytes = markedJpeg();
    for (auto _ : state) {
        IMG::Image image;
        image.readMem(bytes, QSize(64, 64), 0);
        if (image.originalSize() != QSize(240, 160))
            state.SkipWithError("unexpected size");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_JpegMarkersBox64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const QByteArray bytes = markedJpeg();
    const double box = fastestRead(bytes, QSize(64, 64));
    const double whole = fastestRead(bytes, QSize(-1, -1));
    LvBench::boundRow("JPEG behind 300,000 markers, into a 64-pixel box", box, "ms", kBoundMs);
    LvBench::boundRow("JPEG behind 300,000 markers, whole", whole, "ms", kBoundMs);
    return box <= kBoundMs && whole <= kBoundMs ? 0 : 2;
}

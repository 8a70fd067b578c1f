// A JPEG of 240 x 160 behind many empty APP2 markers (the kind that carry ICC
// profiles), held to bounds: read into a 64-pixel box and whole behind 300,000 of
// them (1.2 MB), and turned losslessly behind 40,000 (the markers copied) and behind
// 300,000 (past what the turn keeps, refused). Code that keeps each such marker on
// libjpeg's list, which libjpeg walks to its end for each it adds, takes seconds for
// the first turn and minutes for the rest.
#include "FS.h"
#include "HostileProject.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGTransform.h"
#include "LvBench.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

constexpr int kReadMarkers = 300000;
constexpr int kKeptMarkers = 40000;
// A read or a turn of the picture alone takes a millisecond or so; the turn behind
// 40,000 markers copies them all, and the whole file through the metadata library.
constexpr double kBoundMs = 500;

const QSize kSize(240, 160);

QByteArray markedJpeg(int markers)
{
    QImage smooth(kSize, QImage::Format_RGB32);
    for (int y = 0; y < smooth.height(); ++y)
        for (int x = 0; x < smooth.width(); ++x)
            smooth.setPixel(x, y, qRgb(x, y, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    smooth.save(&buffer, "JPEG", 90);
    return LvTest::withEmptyApp2Markers(jpeg, markers);
}

// The fastest of a few runs of work, in ms; infinite when one of them fails.
double fastest(const std::function<bool()> &work)
{
    double best = 1e12;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (!ok)
            return 1e12;
    }
    return best;
}

bool readsAt(const QByteArray &bytes, const QSize &box)
{
    IMG::Image image;
    image.readMem(bytes, box, 0);
    return image.originalSize() == kSize;
}

// The quarter turn of the stream; whether it gave (turned) a picture of the sides swapped.
bool turnsStream(const QByteArray &bytes, bool turned)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    int width = 0;
    int height = 0;
    const bool done = IMG::Jpeg::losslessTransform(4, &in, &target, &width, &height);
    return turned ? done && QSize(width, height) == kSize.transposed() : !done;
}

void BM_JpegMarkersBox64(benchmark::State &state)
{
    const QByteArray bytes = markedJpeg(kReadMarkers);
    for (auto _ : state) {
        IMG::Image image;
        image.readMem(bytes, QSize(64, 64), 0);
        if (image.originalSize() != kSize)
            state.SkipWithError("unexpected size");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_JpegMarkersBox64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegMarkersTurn(benchmark::State &state)
{
    const QByteArray bytes = markedJpeg(kKeptMarkers);
    for (auto _ : state) {
        if (!turnsStream(bytes, true))
            state.SkipWithError("the turn failed");
    }
}
BENCHMARK(BM_JpegMarkersTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const QByteArray many = markedJpeg(kReadMarkers);
    const QByteArray kept = markedJpeg(kKeptMarkers);
    const double box = fastest([&] { return readsAt(many, QSize(64, 64)); });
    const double whole = fastest([&] { return readsAt(many, QSize(-1, -1)); });
    const double turn = fastest([&] { return turnsStream(kept, true); });
    QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/marked.jpg");
    const double file = fastest([&] {
        const QString temporary = FS::temporaryNameBeside(path);
        return FS::replaceFile(path, kept) && IMG::Transform::lossless(4, path, temporary, false) == 1;
    });
    const double refused = fastest([&] { return turnsStream(many, false); });
    LvBench::boundRow("JPEG behind 300,000 markers, into a 64-pixel box", box, "ms", kBoundMs);
    LvBench::boundRow("JPEG behind 300,000 markers, whole", whole, "ms", kBoundMs);
    LvBench::boundRow("JPEG behind 40,000 markers, turned on its coefficients", turn, "ms", kBoundMs);
    LvBench::boundRow("JPEG file behind 40,000 markers, turned in place", file, "ms", kBoundMs);
    LvBench::boundRow("JPEG behind 300,000 markers, refused by the turn", refused, "ms", kBoundMs);
    const bool met =
        box <= kBoundMs && whole <= kBoundMs && turn <= kBoundMs && file <= kBoundMs && refused <= kBoundMs;
    return met ? 0 : 2;
}

// The animated GIF writer on 60 generated photographic frames of 1280 x 720
// (gradients, texture and noise). The frames are PNG files in the folder named by
// LV_BENCH_FRAMES (f00.png ... f59.png, and q00.gif ... for the palettised runs),
// written first with --frames FOLDER, which keeps those already there.
// BM_GifPipeline reads the PNGs and writes the GIF with 1, 4 and all workers (at
// most 16); BM_GifPalettised does the same from the palettised frames; BM_GifPeak
// reports the most memory above what the process held before a run. --psnr
// FOLDER FILE prints the mean PSNR (dB) of the GIF's frames against the folder's
// f*.png; --save FOLDER f|q FILE writes the GIF of the PNG (f) or palettised (q)
// frames with all workers.
#include "LvBench.h"
#include "CoParallel.h"
#include "ProcessMemory.h"

#include "AniGifSaver.h"
#include "GifPsnr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kFrames = 60;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

QString framesDir()
{
    return QString::fromLocal8Bit(qgetenv("LV_BENCH_FRAMES"));
}

QString outPath()
{
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return dir + QStringLiteral("/lv-bench-gifwriter-%1.gif").arg(QCoreApplication::applicationPid());
}

int allThreads()
{
    return qBound(1, CoParallel::usableCores(), 16);
}

// A frame of a slow pan over a lit scene: two gradients, a woven texture, a
// moving disc and noise.
QImage makeFrame(int k)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    quint32 seed = 0x9e3779b9u * quint32(k + 1);
    const double cx = 300 + 12.0 * k, cy = 360;
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int((seed >> 24) % 17) - 8;
            const double sx = (x + 4.0 * k) / kWidth;
            const double sy = double(y) / kHeight;
            const double weave = 18.0 * std::sin(x * 0.11) * std::sin(y * 0.13 + k * 0.2);
            const double d = std::hypot(x - cx, y - cy);
            const double disc = d < 140 ? 60.0 * (1.0 - d / 140) : 0.0;
            const int r = qBound(0, int(40 + 170 * sx + weave + disc) + noise, 255);
            const int g = qBound(0, int(70 + 120 * sy + 40 * sx - weave * 0.5 + disc * 0.6) + noise, 255);
            const int b = qBound(0, int(180 - 130 * sy + weave * 0.3) + noise, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QString frameName(const QString &prefix, int k, const QString &suffix)
{
    return prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + suffix;
}

bool writeFrames(const QString &dir)
{
    QDir().mkpath(dir);
    for (int k = 0; k < kFrames; ++k) {
        const QString path = dir + QLatin1Char('/') + frameName(QStringLiteral("f"), k, QStringLiteral(".png"));
        if (QFileInfo(path).size() <= 0 && !makeFrame(k).save(path))
            return false;
    }
    return true;
}

// Reads the frames named prefix00 ... and writes them as one GIF with the given
// workers; the GIF's size in bytes, or -1.
qint64 saveGif(const QString &prefix, const QString &suffix, int threads, const QString &path)
{
    AniGifSaver saver(kWidth, kHeight);
    saver.setThreadCount(threads);
    if (!saver.open(path, 0, kFrames))
        return -1;
    for (int k = 0; k < kFrames; ++k) {
        const QImage frame(framesDir() + QLatin1Char('/') + frameName(prefix, k, suffix));
        if (frame.isNull() || !saver.addFrame(frame, 10))
            return -1;
    }
    if (!saver.close())
        return -1;
    return QFileInfo(path).size();
}

void runSave(benchmark::State &state, const QString &prefix, const QString &suffix)
{
    const int threads = state.range(0) > 0 ? int(state.range(0)) : allThreads();
    const QString path = outPath();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = saveGif(prefix, suffix, threads, path);
        if (bytes < 0) {
            state.SkipWithError("cannot write the GIF");
            break;
        }
    }
    QFile::remove(path);
    state.counters["threads"] = threads;
    state.counters["bytes"] = double(bytes);
}

void BM_GifPipeline(benchmark::State &state)
{
    runSave(state, QStringLiteral("f"), QStringLiteral(".png"));
}
BENCHMARK(BM_GifPipeline)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GifPalettised(benchmark::State &state)
{
    runSave(state, QStringLiteral("q"), QStringLiteral(".gif"));
}
BENCHMARK(BM_GifPalettised)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Peak memory of a run with all workers, against the bound of one frame and its
// index array per worker.
void BM_GifPeak(benchmark::State &state)
{
    const int threads = allThreads();
    const QString path = outPath();
    const QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    ProcessMemory::peakAboveSource(state, frame, [&] {
        return saveGif(QStringLiteral("f"), QStringLiteral(".png"), threads, path) > 0 ? frame : QImage();
    });
    QFile::remove(path);
    state.counters["threads"] = threads;
    state.counters["bound_mb"] = threads * double(frame.sizeInBytes() + qint64(kWidth) * kHeight) / (1024.0 * 1024.0) + 64;
}
BENCHMARK(BM_GifPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Mean PSNR of the GIF's frames against the source PNGs.
int printPsnr(const QString &dir, const QString &gif)
{
    int frames = 0;
    const double psnr = GifPsnr::meanPsnr(
        gif,
        [&](int k) {
            return QImage(dir + QLatin1Char('/') + frameName(QStringLiteral("f"), k, QStringLiteral(".png")));
        },
        &frames);
    if (psnr < 0 || frames != kFrames)
        return 1;
    std::printf("%.3f\n", psnr);
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--frames")
        return writeFrames(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 5 && QByteArray(argv[1]) == "--save") {
        qputenv("LV_BENCH_FRAMES", argv[2]);
        const bool palettised = QByteArray(argv[3]) == "q";
        return saveGif(palettised ? QStringLiteral("q") : QStringLiteral("f"),
                       palettised ? QStringLiteral(".gif") : QStringLiteral(".png"), allThreads(),
                       QString::fromLocal8Bit(argv[4])) > 0
                   ? 0
                   : 1;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--psnr")
        return printPsnr(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (framesDir().isEmpty()) {
        std::fprintf(stderr, "set LV_BENCH_FRAMES to a folder written with --frames (see gifwriter_peers.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

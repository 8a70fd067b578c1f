// Saving an animated GIF from photos: the first LV_BENCH_FILES (2 to 20, all 20
// when unset) of 20 generated photos of 2048 x 1536 (JPEG, in the folder named by
// LV_BENCH_PHOTOS, p00.jpg ... p19.jpg, written first with --photos FOLDER, which
// keeps those already there), each shown for 0.1 s and faded into the next in
// nine steps of 0.1 s (the last without a transition: 191 frames for 20 photos),
// rendered at 800 x 600 and written through AniGifSaveWorker with all cores; the
// photos are decoded inside the timed run. BM_AniGifSavePeak saves all 20 and
// reports the most memory above what the process held before the run, beside the
// bound of the decoded photos, one frame and its index array per writer thread,
// and 64 MB. --save FOLDER FILE writes the GIF of the LV_BENCH_FILES photos;
// --render FOLDER OUT writes their frames unquantised (r000.png ...); --psnr
// REFS PREFIX FILE prints the mean PSNR (dB) of the GIF's frames against REFS's
// PREFIX000.png ....
#include "LvBench.h"
#include "CoParallel.h"
#include "ProcessMemory.h"

#include "AniGifListItem.h"
#include "AniGifSaveWorker.h"
#include "AniGifSaver.h"
#include "GifPsnr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kPhotos = 20;
const QSize kPhotoSize(2048, 1536);
const QSize kGifSize(800, 600);

QString photosDir()
{
    return QString::fromLocal8Bit(qgetenv("LV_BENCH_PHOTOS"));
}

// The photos the GIF is made of: LV_BENCH_FILES of them, at least 2, at most all.
int photoCount()
{
    const int given = qEnvironmentVariableIntValue("LV_BENCH_FILES");
    return given > 0 ? qBound(2, given, kPhotos) : kPhotos;
}

QString photoPath(const QString &dir, int k)
{
    return dir + QStringLiteral("/p%1.jpg").arg(k, 2, 10, QLatin1Char('0'));
}

QString gifOutPath()
{
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return dir + QStringLiteral("/lv-bench-anigifsave-%1.gif").arg(QCoreApplication::applicationPid());
}

// A lit landscape with a sun that moves from photo to photo, and grain.
QImage makePhoto(int k)
{
    QImage image(kPhotoSize, QImage::Format_RGB32);
    quint32 seed = 0x85ebca6bu * quint32(k + 3);
    const int w = kPhotoSize.width(), h = kPhotoSize.height();
    const double sunX = w * (0.2 + 0.03 * k), sunY = h * 0.3;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double sy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int((seed >> 25) % 13) - 6;
            const double hill = h * (0.62 + 0.06 * std::sin(x * 0.004 + k * 0.5));
            const double d = std::hypot(x - sunX, y - sunY) / (h * 0.12);
            const double sun = d < 1 ? 90 * (1 - d) : 0;
            int r, g, b;
            if (y > hill) {
                r = int(30 + 40 * sy + 8 * k % 40);
                g = int(90 + 50 * (1 - sy) + 20 * std::sin(x * 0.02));
                b = int(40 + 10 * sy);
            } else {
                r = int(60 + 170 * sy + sun);
                g = int(90 + 90 * sy + sun * 0.8);
                b = int(200 - 80 * sy + sun * 0.3);
            }
            line[x] = qRgb(qBound(0, r + grain, 255), qBound(0, g + grain, 255), qBound(0, b + grain, 255));
        }
    }
    return image;
}

bool writePhotos(const QString &dir)
{
    QDir().mkpath(dir);
    for (int k = 0; k < kPhotos; ++k)
        if (QFileInfo(photoPath(dir, k)).size() <= 0 && !makePhoto(k).save(photoPath(dir, k), "jpg", 90))
            return false;
    return true;
}

// The rows of the animation of the first count photos: every photo for 0.1 s,
// fading into the next but the last.
AniGifSaveFrames loadFrames(const QString &dir, int count)
{
    AniGifSaveFrames frames;
    frames.transitionFrames = 10;
    for (int k = 0; k < count; ++k) {
        AniGifListItem item;
        item.image = QImage(photoPath(dir, k));
        if (item.image.isNull())
            return AniGifSaveFrames();
        item.time = 100;
        item.effect = k + 1 < count ? AniGifListItem::Fade : AniGifListItem::None;
        frames.totalFrames += item.hasEffect() ? frames.transitionFrames : 1;
        frames.items << item;
    }
    return frames;
}

// Decodes the first count photos and writes their GIF; its size in bytes, or -1.
qint64 saveGif(const QString &dir, const QString &path, int count)
{
    const AniGifSaveFrames frames = loadFrames(dir, count);
    if (frames.items.size() != count)
        return -1;
    AniGifSaveWorker worker;
    bool ok = false;
    QObject::connect(&worker, &AniGifSaveWorker::success, [&] { ok = true; });
    worker.process(frames, path, kGifSize, 0, QVariantMap());
    return ok ? QFileInfo(path).size() : -1;
}

void BM_AniGifSave(benchmark::State &state)
{
    const QString path = gifOutPath();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = saveGif(photosDir(), path, photoCount());
        if (bytes < 0) {
            state.SkipWithError("cannot write the GIF");
            break;
        }
    }
    QFile::remove(path);
    state.counters["threads"] = qBound(1, CoParallel::usableCores(), 16);
    state.counters["bytes"] = double(bytes);
    state.counters["photos"] = photoCount();
}
BENCHMARK(BM_AniGifSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_AniGifSavePeak(benchmark::State &state)
{
    const QString path = gifOutPath();
    const QImage frame(kGifSize, QImage::Format_ARGB32);
    ProcessMemory::peakAboveSource(state, frame, [&] { return saveGif(photosDir(), path, kPhotos) > 0 ? frame : QImage(); });
    QFile::remove(path);
    const int threads = qBound(1, CoParallel::usableCores(), 16);
    const double photos = kPhotos * double(kPhotoSize.width()) * kPhotoSize.height() * 4;
    const double writer = threads * double(frame.sizeInBytes() + qint64(kGifSize.width()) * kGifSize.height());
    state.counters["bound_mb"] = (photos + writer) / (1024.0 * 1024.0) + 64;
}
BENCHMARK(BM_AniGifSavePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The frames as the worker paints them, before quantising.
int renderFrames(const QString &dir, const QString &out)
{
    const int count = photoCount();
    const AniGifSaveFrames frames = loadFrames(dir, count);
    if (frames.items.size() != count || !QDir().mkpath(out))
        return 1;
    QImage image(kGifSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRect rect(QPoint(0, 0), kGifSize);
    int n = 0;
    auto save = [&] { return image.save(out + QStringLiteral("/r%1.png").arg(n++, 3, 10, QLatin1Char('0'))); };
    for (int row = 0; row < count; ++row) {
        const AniGifListItem &item = frames.items.at(row);
        if (!item.hasEffect()) {
            AniGifListItem::drawFrame(&painter, rect, item.qImage(), QImage(), AniGifListItem::None, 0, QVariantMap());
            if (!save())
                return 1;
            continue;
        }
        const QImage next = frames.items.at(row + 1).qImage();
        for (int k = 0; k < 10; ++k) {
            AniGifListItem::drawFrame(&painter, rect, item.qImage(), next, AniGifListItem::Fade, k / 10.0f,
                                      QVariantMap());
            if (!save())
                return 1;
        }
    }
    return n == frames.totalFrames ? 0 : 1;
}

// Mean PSNR of the GIF's frames against refs/prefix000.png ..., and the frame count.
int printPsnr(const QString &refs, const QString &prefix, const QString &gif)
{
    int frames = 0;
    const double psnr = GifPsnr::meanPsnr(
        gif,
        [&](int k) {
            return QImage(refs + QLatin1Char('/') + prefix + QStringLiteral("%1.png").arg(k, 3, 10, QLatin1Char('0')));
        },
        &frames);
    if (psnr < 0)
        return 1;
    std::printf("%.3f %d\n", psnr, frames);
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--photos")
        return writePhotos(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 4 && QByteArray(argv[1]) == "--save")
        return saveGif(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), photoCount()) > 0 ? 0 : 1;
    if (argc == 4 && QByteArray(argv[1]) == "--render")
        return renderFrames(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 5 && QByteArray(argv[1]) == "--psnr")
        return printPsnr(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    if (photosDir().isEmpty()) {
        std::fprintf(stderr, "set LV_BENCH_PHOTOS to a folder written with --photos (see anigifsave_peers.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// How long the explorer's preview pane takes from being handed a file to its
// picture, by kind: a 24-megapixel camera JPEG, a DNG with a JPEG preview, a frame
// 9.5 s into a 20 s 1080p clip and an MP3's cover. The media database holds no row
// for these files, so every load extracts its picture, as the peer tools do. The
// files are made on first use in LV_BENCH_FOLDER and kept, so that
// bench/explorer/thumbnail/mediapreview.sh can time its peer tools on the same files.
#include "CameraFixture.h"
#include "ThumbnailView.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-preview") : given;
}

QString fixture(const char *name)
{
    return folder() + QLatin1Char('/') + QLatin1String(name);
}

// An MP3 of 30 s with a 1000 x 1000 cover picture.
bool makeCoveredAudio(const QString &path)
{
    if (CameraFixture::exists(path))
        return true;
    const QString art = path + QStringLiteral(".cover.jpg");
    QImage cover(1000, 1000, QImage::Format_RGB32);
    QPainter painter(&cover);
    painter.fillRect(cover.rect(), QColor(40, 70, 140));
    painter.setBrush(QColor(240, 200, 80));
    painter.drawEllipse(cover.rect().adjusted(200, 200, -200, -200));
    painter.end();
    if (!cover.save(art, "JPEG", 90))
        return false;
    const bool made = MediaFixture::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=30", "-i", art, "-map",
                                            "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "copy",
                                            "-disposition:v", "attached_pic", "-id3v2_version", "3", path});
    QFile::remove(art);
    return made;
}

void preview(benchmark::State &state, const char *name)
{
    const QString path = fixture(name);
    ThumbnailView view;
    view.setDelay(0);
    view.resize(300, 200);
    QString loadedPath;
    IMG::Image loaded;
    QEventLoop loop;
    QObject::connect(&view, &ThumbnailView::loaded, &loop, [&](const QString &p, const IMG::Image &image) {
        loadedPath = p;
        loaded = image;
        loop.quit();
    });
    for (auto _ : state) {
        loaded = IMG::Image();
        view.setImagePath(path);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        if (loadedPath != path || loaded.isNull()) {
            state.SkipWithError("no picture");
            break;
        }
        state.PauseTiming();
        view.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_PreviewJpeg(benchmark::State &state)
{
    preview(state, "camera.jpg");
}
BENCHMARK(BM_PreviewJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewDng(benchmark::State &state)
{
    preview(state, "preview.dng");
}
BENCHMARK(BM_PreviewDng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewVideo(benchmark::State &state)
{
    preview(state, "clip20.mp4");
}
BENCHMARK(BM_PreviewVideo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewAudioCover(benchmark::State &state)
{
    preview(state, "cover.mp3");
}
BENCHMARK(BM_PreviewAudioCover)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A media database of its own, away from the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    QDir().mkpath(folder());
    const QString jpeg = fixture("camera.jpg");
    const bool made = CameraFixture::makeCameraJpeg(jpeg) && CameraFixture::makeDng(fixture("preview.dng"), jpeg)
                      && CameraFixture::makeClip(fixture("clip20.mp4"), 20) && makeCoveredAudio(fixture("cover.mp3"));
    if (!made) {
        std::fprintf(stderr, "cannot make the fixtures in %s\n", qPrintable(folder()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

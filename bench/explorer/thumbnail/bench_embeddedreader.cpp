// The embedded reader's time per file, by kind, on one thread: a 24-megapixel
// camera-like JPEG (Exif with a 160 x 120 thumbnail, XMP), a 24-megapixel PNG, a
// DNG with a JPEG preview, a HEIC with a stored thumbnail and a video clip; and the
// peak memory that one JPEG read adds. The files are made on first use in
// LV_BENCH_FOLDER and kept, so that bench/explorer/thumbnail/embeddedreader.sh can
// time its peer tools on the same files; that script also makes the HEIC file
// (photo.heic) from the JPEG with heif-enc.
#include "../../ProcessMemory.h"
#include "CameraFixture.h"
#include "ThumbnailImage.h"
#include "LvBench.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {

QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-embedded") : given;
}

QString fixture(const char *name)
{
    return folder() + QLatin1Char('/') + QLatin1String(name);
}

using CameraFixture::exists;

void readOne(benchmark::State &state, const char *name, int fileType)
{
    const QString path = fixture(name);
    if (!exists(path)) {
        state.SkipWithError("missing fixture (bench/explorer/thumbnail/embeddedreader.sh makes it)");
        return;
    }
    for (auto _ : state) {
        const ThumbnailImage reader(path);
        if (reader.imageState() != 0 || reader.fileType() != fileType
            || quint64(reader.image().width()) * quint64(reader.image().height()) > ThumbnailImage::maxPixels())
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(reader.image());
    }
}

void BM_CameraJpeg(benchmark::State &state)
{
    readOne(state, "camera.jpg", 0);
}
BENCHMARK(BM_CameraJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Png(benchmark::State &state)
{
    readOne(state, "photo.png", 0);
}
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DngPreview(benchmark::State &state)
{
    readOne(state, "preview.dng", 1);
}
BENCHMARK(BM_DngPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeicThumbnail(benchmark::State &state)
{
    readOne(state, "photo.heic", 1);
}
BENCHMARK(BM_HeicThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Video(benchmark::State &state)
{
    readOne(state, "clip.mp4", 2);
}
BENCHMARK(BM_Video)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak memory of one JPEG read above what the process held before it.
void BM_CameraJpegPeakMemory(benchmark::State &state)
{
    const QString path = fixture("camera.jpg");
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const ThumbnailImage warm(path); // libraries and caches loaded
        }
        // Freed heap goes back to the system, so that the read has to fault in
        // whatever it uses; the high-water mark starts again from here.
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        const ThumbnailImage reader(path);
        benchmark::DoNotOptimize(reader.image());
        state.PauseTiming();
        const qint64 peak = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peak < 0)
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peak - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_mb_above_baseline"] = peakMb;
}
BENCHMARK(BM_CameraJpegPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir().mkpath(folder());
    const QString jpeg = fixture("camera.jpg");
    const bool made = CameraFixture::makeCameraJpeg(jpeg) && CameraFixture::makePng(fixture("photo.png"), jpeg)
                      && CameraFixture::makeDng(fixture("preview.dng"), jpeg)
                      && CameraFixture::makeClip(fixture("clip.mp4"));
    if (!made) {
        fprintf(stderr, "cannot make the fixtures in %s\n", qPrintable(folder()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

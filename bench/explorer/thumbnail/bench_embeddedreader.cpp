// The embedded reader's time per file, by kind, on one thread: a 24-megapixel
// camera-like JPEG (Exif with a 160 x 120 thumbnail, XMP), a 24-megapixel PNG, a
// DNG with a JPEG preview, a HEIC with a stored thumbnail and a video clip; and the
// peak memory that one JPEG read adds. The files are made on first use in
// LV_BENCH_FOLDER and kept, so that bench/explorer/thumbnail/embeddedreader.sh can
// time its peer tools on the same files; that script also makes the HEIC file
// (photo.heic) from the JPEG with heif-enc.
#include "../../ProcessMemory.h"
#include "MediaFixture.h"
#include "PhotoFixture.h"
#include "ThumbnailImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <exiv2/exiv2.hpp>
#include <malloc.h>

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

bool exists(const QString &path)
{
    return QFileInfo(path).size() > 0;
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// The camera-like JPEG: the photo fixture with the metadata a camera writes.
bool makeCameraJpeg(const QString &path)
{
    if (exists(path))
        return true;
    const QString plain = path + QStringLiteral(".plain.jpg");
    if (!PhotoFixture::makeJpeg(plain, 77))
        return false;
    const QImage thumbnail = QImage(plain).scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(plain).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = "Lumivandra";
        exif["Exif.Image.Model"] = "Bench Camera";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"] = "2021:08:09 10:11:12";
        exif["Exif.Photo.SubSecTimeOriginal"] = "345";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "46/1 12/1 3000/100";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "6/1 8/1 1500/100";
        const QByteArray thumb = jpegBytes(thumbnail, 80);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        image->xmpData()["Xmp.xmp.Rating"] = "4";
        image->xmpData()["Xmp.dc.subject"] = "lake";
        image->writeMetadata();
    } catch (...) {
        return false;
    }
    return QFile::rename(plain, path);
}

bool makePng(const QString &path, const QString &jpeg)
{
    return exists(path) || QImage(jpeg).save(path, "PNG", 50);
}

// A DNG whose first directory holds a 1620 x 1080 JPEG preview.
bool makeDng(const QString &path, const QString &jpeg)
{
    if (exists(path))
        return true;
    MediaFixture::DngOptions options;
    options.size = QSize(6000, 4000);
    options.previewSize = QSize(1620, 1080);
    options.previewJpeg = jpegBytes(QImage(jpeg).scaled(options.previewSize), 85);
    options.dateTime = QStringLiteral("2021:08:09 10:11:12");
    return MediaFixture::writeDng(path, options);
}

bool makeClip(const QString &path)
{
    return exists(path)
           || MediaFixture::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v",
                                    "libx264", "-pix_fmt", "yuv420p", path});
}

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
        malloc_trim(0);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        const bool resettable = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir().mkpath(folder());
    const QString jpeg = fixture("camera.jpg");
    const bool made = makeCameraJpeg(jpeg) && makePng(fixture("photo.png"), jpeg)
                      && makeDng(fixture("preview.dng"), jpeg) && makeClip(fixture("clip.mp4"));
    if (!made) {
        fprintf(stderr, "cannot make the fixtures in %s\n", qPrintable(folder()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The viewer's Rotate Right of a camera's 24-megapixel photo, with the tags, the
// maker note, the position and the thumbnail a camera writes: one whose turn goes
// into its orientation tag, 6001 x 4001 (its block groups at the right and bottom
// are partial, so no coefficient moves), and one whose coefficients turn, 6000 x
// 4000 (its block groups whole), its metadata changed as a new save's. Timed:
// IMG::Transform::lossless, which reads the photo, checks its picture data or turns
// its coefficients, changes its metadata and replaces the file. The photo is put
// back untimed before each turn, so that every turn starts from the camera's file.
// bench/common/image/turntag.sh holds both against the tree before.
#include "IMGTransform.h"
#include "LvBench.h"
#include "PhotoFixture.h"

#include "FS.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The camera's metadata written into the photo of size at path by the metadata
// library.
bool addCameraMetadata(const QString &path, QSize size)
{
    QByteArray thumbnail;
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    PhotoFixture::makeImage(24, QSize(160, 107)).save(&buffer, "JPEG", 80);
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = std::string("LV CAMERA");
        exif["Exif.Image.Model"] = std::string("LV 24");
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        exif["Exif.Image.DateTime"] = std::string("2021:06:14 05:42:10");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:06:14 05:42:10");
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
        Exiv2::DataValue note(Exiv2::undefined);
        std::vector<Exiv2::byte> blob(4096);
        for (size_t i = 0; i < blob.size(); ++i)
            blob[i] = Exiv2::byte(i * 7);
        note.read(blob.data(), long(blob.size()));
        exif["Exif.Photo.MakerNote"] = note;
        exif["Exif.GPSInfo.GPSVersionID"] = std::string("2 3 0 0");
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
        exif["Exif.GPSInfo.GPSLatitude"] = std::string("59/1 54/1 3012/100");
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string("E");
        exif["Exif.GPSInfo.GPSLongitude"] = std::string("10/1 44/1 1517/100");
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.constData()),
                                                long(thumbnail.size()));
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// Rotate Right of the camera's photo of size, put back before each turn.
void turnCameraPhoto(benchmark::State &state, QSize size)
{
    QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/photos/DSC_0042.jpg");
    QDir().mkpath(work.path() + QStringLiteral("/photos"));
    if (!PhotoFixture::makeJpeg(path, 24, size) || !addCameraMetadata(path, size)) {
        state.SkipWithError("the photo could not be made");
        return;
    }
    const QByteArray camera = readAll(path);
    state.counters["MB"] = double(camera.size()) / 1e6;
    for (auto _ : state) {
        if (!FS::replaceFile(path, camera)) {
            state.SkipWithError("the photo could not be put back");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const int turned = IMG::Transform::lossless(4, path, FS::temporaryNameBeside(path), true);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (turned != 1) {
            state.SkipWithError("the turn failed");
            return;
        }
    }
}

void BM_TurnByTagOf24MpPhoto(benchmark::State &state)
{
    turnCameraPhoto(state, QSize(6001, 4001));
}
BENCHMARK(BM_TurnByTagOf24MpPhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TurnByCoefficientsOf24MpPhoto(benchmark::State &state)
{
    turnCameraPhoto(state, QSize(6000, 4000));
}
BENCHMARK(BM_TurnByCoefficientsOf24MpPhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

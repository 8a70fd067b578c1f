// A selection change in the viewer tab up to the filled information pane: the
// metadata read, the summary and the pane, for a 24-megapixel JPEG with a camera's
// full Exif and for a DNG, beside the exiv2 tool printing every tag of the same
// file ("exiv2 -pa"), run in the same process one after the other. Prints the
// median of each step and the ratios: what the pane adds to the read, and the whole
// step against the tool's run.
#include "LvBench.h"
#include "IMGExif.h"
#include "IMGInfoHolder.h"
#include "ImageInfoView.h"
#include "MediaFixture.h"
#include "PhotoFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 25;

double medianMs(const std::function<void()> &step)
{
    QVector<double> times;
    step(); // warm the page cache and the first-use paths
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

const QMap<QString, QString> &cameraFields()
{
    static const QMap<QString, QString> fields{
        {"Exif.Image.Make", "Canon"},
        {"Exif.Image.Model", "Canon EOS R5"},
        {"Exif.Image.Software", "Firmware 1.8.1"},
        {"Exif.Image.Artist", "A. Photographer"},
        {"Exif.Image.Copyright", "All rights reserved"},
        {"Exif.Photo.DateTimeOriginal", "2024:06:14 18:22:05"},
        {"Exif.Photo.DateTimeDigitized", "2024:06:14 18:22:05"},
        {"Exif.Photo.ExposureTime", "1/250"},
        {"Exif.Photo.FNumber", "28/10"},
        {"Exif.Photo.ISOSpeedRatings", "400"},
        {"Exif.Photo.FocalLength", "500/10"},
        {"Exif.Photo.ExposureBiasValue", "-1/3"},
        {"Exif.Photo.ExposureProgram", "3"},
        {"Exif.Photo.MeteringMode", "5"},
        {"Exif.Photo.Flash", "16"},
        {"Exif.Photo.WhiteBalance", "0"},
        {"Exif.Photo.LensModel", "RF24-105mm F4 L IS USM"},
        {"Exif.Photo.LensSerialNumber", "1234567890"},
        {"Exif.Photo.BodySerialNumber", "0987654321"},
        {"Exif.Photo.ColorSpace", "1"},
        {"Exif.Photo.PixelXDimension", "6000"},
        {"Exif.Photo.PixelYDimension", "4000"},
        {"Exif.GPSInfo.GPSLatitudeRef", "N"},
        {"Exif.GPSInfo.GPSLatitude", "37/1 33/1 1234/100"},
        {"Exif.GPSInfo.GPSLongitudeRef", "E"},
        {"Exif.GPSInfo.GPSLongitude", "126/1 58/1 4321/100"},
        {"Exif.GPSInfo.GPSAltitude", "35/1"}};
    return fields;
}

void measure(const QString &label, const QString &path, const QString &tool)
{
    ImageInfoView pane;
    pane.resize(1200, 60);
    pane.show();
    const qint64 size = QFileInfo(path).size();
    const double read = medianMs([&] {
        const IMG::Exif exif(path);
        Q_UNUSED(exif.model());
    });
    const double step = medianMs([&] {
        const IMG::InfoHolder info(path, QSize(6000, 4000), QPoint(0, 0), 0, IMG::Exif(path));
        pane.setFile(info);
        QCoreApplication::sendPostedEvents();
    });
    double peer = -1;
    if (!tool.isEmpty()) {
        peer = medianMs([&] {
            QProcess process;
            process.start(tool, {"-pa", path});
            process.waitForFinished(30000);
            process.readAll();
        });
    }
    std::printf("%-5s %6.1f MB  read %7.2f ms  read+summary+pane %7.2f ms  (pane adds %5.2f ms)",
                qPrintable(label), size / 1e6, read, step, step - read);
    if (peer > 0)
        std::printf("  exiv2 -pa %7.2f ms  ratio ours/exiv2 %.2f\n", peer, step / peer);
    else
        std::printf("  exiv2 tool not found\n");
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString jpeg = folder.filePath("photo.jpg");
    const QString dng = folder.filePath("raw.dng");
    MediaFixture::DngOptions options;
    options.size = QSize(6000, 4000);
    if (!PhotoFixture::makeJpeg(jpeg) || !MediaFixture::setExif(jpeg, cameraFields())
        || !MediaFixture::writeDng(dng, options) || !MediaFixture::setExif(dng, cameraFields())) {
        std::fprintf(stderr, "bench_viewerinfo: the fixtures could not be written\n");
        return 1;
    }
    const QString tool = QStandardPaths::findExecutable("exiv2");
    std::printf("Selection change to the filled information pane, median of %d runs\n", kRuns);
    measure("JPEG", jpeg, tool);
    measure("DNG", dng, tool);
    return 0;
}

// Metadata reads of 500 small JPEGs shared out among 1 to 16 threads. Every read
// holds the one lock around the metadata library, so more threads cannot make the
// whole set faster; the figures show what the lock costs against a single thread.
#include "IMGExif.h"
#include "LvBench.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

constexpr int fileCount = 500;

QTemporaryDir *folder = nullptr;
QStringList paths;

// Photos of 64 x 48 pixels with the tags a camera writes, a rating, keywords and
// a position, written through the metadata layer itself.
void makeFiles()
{
    folder = new QTemporaryDir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(120, 140, 160));
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    for (int i = 0; i < fileCount; ++i) {
        IMG::Exif exif;
        exif.readMem(plain);
        exif.setValue(IMG::Exif::TagMake, QStringLiteral("Canon"));
        exif.setValue(IMG::Exif::TagModel, QStringLiteral("Canon EOS %1D").arg(i % 9));
        exif.setValue(IMG::Exif::TagDateTimeOriginal, QStringLiteral("2020:05:%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        exif.setValue(IMG::Exif::TagFStop, QStringLiteral("28/10"));
        exif.setValue(IMG::Exif::TagExposureTime, QStringLiteral("1/250"));
        exif.setValue(IMG::Exif::TagRating, 1 + i % 5);
        exif.setValue(IMG::Exif::TagKeywords, QStringLiteral("sea,sky,trip %1").arg(i));
        IMG::ExifGpsTag gps;
        gps.valid = true;
        gps.latitude = 37.5f + i * 0.001f;
        gps.longitude = 127.0f;
        exif.setValue(IMG::Exif::TagGps, QVariant::fromValue(gps));
        QByteArray bytes = plain;
        exif.writeMem(bytes);
        const QString path = folder->filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        paths << path;
    }
}

void BM_ReadMetadata500Jpegs(benchmark::State &state)
{
    const int threads = state.threads();
    const int first = state.thread_index();
    for (auto _ : state) {
        for (int i = first; i < paths.size(); i += threads) {
            const IMG::Exif exif(paths.at(i));
            benchmark::DoNotOptimize(exif.hasTag(IMG::Exif::TagGps));
        }
    }
    // One iteration of every thread together reads the 500 files once.
    if (first == 0)
        state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_ReadMetadata500Jpegs)->ThreadRange(1, 16)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    makeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete folder;
    return 0;
}

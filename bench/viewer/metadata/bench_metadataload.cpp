// What the metadata dialogs read before they open: the edit dialog's seven fields,
// the paste dialog's 36 display values and the capture-time dialog's times of 500
// photos of 6000 x 4000 pixels with Exif, IPTC and XMP blocks, on one thread
// (metadataload.sh sets them beside the exiv2 tool asking the same of the same
// files), the whole wait of the edit and paste dialogs from exec until they can be
// used, and the capture-time list's recomputation.
//
// The photos are made once into LV_BENCH_FOLDER (metadataload.sh keeps them in the
// build tree); without it, into a temporary folder.
#include "CoWaitingWidget.h"
#include "IMGExif.h"
#include "IMGInfoHolder.h"
#include "MetaDataEditDialog.h"
#include "MetaDataPasteDialog.h"
#include "MetaTimeEditDialog.h"
#include "MetaTimeEditItemModel.h"
#include "MimeUtils.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

constexpr int kFileCount = 500;

std::unique_ptr<QTemporaryDir> temporary;
QList<QString> paths;

const QList<QString> kEditIds{"artist", "copyright", "rating", "keywords", "imagedescription", "usercomment", "gps"};

// A smooth 6000 x 4000 picture: the JPEG stays small on disk, and a metadata read
// never goes past the headers anyway.
QByteArray photoWithMetadata()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, 128);
    }
    const QString plainPath = QDir::temp().filePath(QStringLiteral("lv-bench-metaload-%1.jpg").arg(qApp->applicationPid()));
    image.save(plainPath, "jpg", 90);
    QFile plainFile(plainPath);
    plainFile.open(QIODevice::ReadOnly);
    QByteArray bytes = plainFile.readAll();
    plainFile.close();
    QFile::remove(plainPath);

    IMG::Exif exif;
    exif.readMem(bytes);
    exif.setValue(IMG::Exif::TagMake, QStringLiteral("Canon"));
    exif.setValue(IMG::Exif::TagModel, QStringLiteral("Canon EOS R5"));
    exif.setValue(IMG::Exif::TagDateTimeOriginal, QStringLiteral("2023:08:14 17:42:05"));
    exif.setValue(IMG::Exif::TagArtist, QStringLiteral("Ann Example"));
    exif.setValue(IMG::Exif::TagCopyright, QStringLiteral("(c) 2023 Ann Example"));
    exif.setValue(IMG::Exif::TagImageDescription, QStringLiteral("Evening over the harbour"));
    exif.setValue(IMG::Exif::TagUserComment, QStringLiteral("Second roll of the day"));
    exif.setValue(IMG::Exif::TagRating, 4);
    exif.setValue(IMG::Exif::TagKeywords, QStringLiteral("sea,harbour,evening"));
    IMG::ExifGpsTag gps;
    gps.valid = true;
    gps.latitude = 43.2965f;
    gps.longitude = 5.3698f;
    exif.setValue(IMG::Exif::TagGps, QVariant::fromValue(gps));
    exif.writeMem(bytes);
    return bytes;
}

bool makeFiles()
{
    QString folder = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    QByteArray bytes;
    for (int i = 0; i < kFileCount; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        paths << path;
        if (QFileInfo(path).size() > 0)
            continue;
        if (bytes.isEmpty())
            bytes = photoWithMetadata();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

void BM_EditDialogLoad(benchmark::State &state)
{
    MetaDataLoadWorker worker;
    int fields = 0;
    QObject::connect(&worker, &MetaDataLoadWorker::loadFinished, [&fields](const QVariantMap &map) { fields = map.size(); });
    for (auto _ : state)
        worker.load(paths, kEditIds);
    if (fields != kEditIds.size())
        state.SkipWithError("the load missed fields");
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_EditDialogLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds from exec until the dialog's busy overlay goes: what the user waits for.
// The dialog is closed then.
template<typename Dialog> double secondsUntilLoaded(Dialog &dialog)
{
    QElapsedTimer clock;
    qint64 loaded = -1;
    auto *poll = new QTimer(&dialog);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (dialog.isVisible() && !dialog.isLoading()) {
            loaded = clock.nsecsElapsed();
            poll->stop();
            dialog.reject();
        }
    });
    poll->start();
    clock.start();
    dialog.exec(paths);
    return double(loaded) / 1e9;
}

void BM_EditDialogEditable(benchmark::State &state)
{
    for (auto _ : state) {
        MetaDataEditDialog dialog;
        state.SetIterationTime(secondsUntilLoaded(dialog));
    }
}
BENCHMARK(BM_EditDialogEditable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The paste dialog from exec until its table shows the first file: the 36 display
// values of every file read on the dialog's worker thread, the metadata of the first
// photo on the clipboard.
void BM_PasteDialogLoad(benchmark::State &state)
{
    {
        QWidget owner;
        MimeUtils::copyExifToClipboard(
            &owner, IMG::InfoHolder(paths.first(), QSize(6000, 4000), QPoint(72, 72), 0, IMG::Exif(paths.first())));
    }
    int fileCount = 0;
    for (auto _ : state) {
        MetaDataPasteDialog dialog;
        state.SetIterationTime(secondsUntilLoaded(dialog));
        fileCount = dialog.findChild<QLabel *>(QStringLiteral("counter"))->text().section(QLatin1Char('/'), 1).toInt();
    }
    if (fileCount != paths.size())
        state.SkipWithError("the load missed files");
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_PasteDialogLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CaptureTimeLoad(benchmark::State &state)
{
    MetadataLoadWorker worker;
    int count = 0;
    QObject::connect(&worker, &MetadataLoadWorker::loadFinished, [&count](const QVariantList &list) { count = list.size(); });
    for (auto _ : state)
        worker.load(paths);
    if (count != paths.size())
        state.SkipWithError("the load missed files");
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_CaptureTimeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every change of a setting recomputes the whole list: 100,000 rows, shifted and
// set with a step (target: below 20 ms).
void BM_UpdateDateTime100k(benchmark::State &state)
{
    MetaTimeEditItemModel model;
    QList<QVariant> items;
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < 100000; ++i)
        items << QVariant::fromValue(qMakePair(QStringLiteral("/photos/%1.jpg").arg(i), start.addSecs(i * 7)));
    model.setItems(items);
    const QDateTime target = start.addSecs(5400);
    const bool shift = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.updateDateTime(target, shift, 60000));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_UpdateDateTime100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!makeFiles()) {
        fprintf(stderr, "bench_metadataload: cannot write the photos\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

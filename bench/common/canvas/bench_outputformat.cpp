// The output format option's costs: the JPEG encode behind the quality frame's size
// estimate of a 12-megapixel picture at quality 90, and the backup of 100 24-megapixel
// JPEGs into the day's backup folder. With LV_BENCH_PPM set, the 12-megapixel
// picture is also written there as a binary PPM, so that outputformat.sh can time
// cjpeg on the same pixels; LV_BENCH_FOLDER holds the 100 JPEGs (made when missing).
// Run with "--preview-peak", it reports instead the peak memory of the JPEG preview
// dialog opened on a 24-megapixel photo, until both of its sizes have arrived.
#include "../../ProcessMemory.h"
#include "../image/PhotoFixture.h"
#include "CoIconButton.h"
#include "IMGImage.h"
#include "JpegPreviewDialog.h"
#include "JpegQualityFrame.h"
#include "SaveOptionConfig.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int BackupCount = 100;

const QImage &picture12Mp()
{
    static const QImage img = PhotoFixture::makeImage().copy(0, 0, 4000, 3000);
    return img;
}

QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-outputformat") : given;
}

QString photoPath(int i)
{
    return folder() + QStringLiteral("/photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
}

bool writePpm(const QString &path, const QImage &img)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(img.width()).arg(img.height()).toLatin1());
    QByteArray row(img.width() * 3, Qt::Uninitialized);
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            row[3 * x] = char(qRed(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qBlue(line[x]));
        }
        if (file.write(row) != row.size())
            return false;
    }
    return true;
}

void BM_EstimateEncode12Mp_Q90(benchmark::State &state)
{
    const QImage &img = picture12Mp();
    qint64 size = 0;
    for (auto _ : state) {
        size = JpegQualityFrame::encode(img, QStringLiteral("jpeg"), 90).size();
        benchmark::DoNotOptimize(size);
    }
    if (size <= 0)
        state.SkipWithError("nothing encoded");
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EstimateEncode12Mp_Q90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Backup100x24Mp(benchmark::State &state)
{
    const QString day = SaveOptionConfig::backupPath() + QLatin1Char('/')
                        + SaveOptionConfig::backupFolderName(SaveOptionConfig::currentDateTime().date());
    // One untimed pass first, as the peer gets one warm-up run.
    for (int i = 0; i < BackupCount; ++i)
        SaveOptionConfig::backup(photoPath(i));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(day).removeRecursively();
        ::sync(); // each run starts without dirty pages of the last
        state.ResumeTiming();
        for (int i = 0; i < BackupCount; ++i)
            if (!SaveOptionConfig::backup(photoPath(i)))
                state.SkipWithError("a backup failed");
    }
    if (QDir(day).entryList(QDir::Files).size() != BackupCount + 1) // and the list
        state.SkipWithError("not every file was copied");
    QDir(day).removeRecursively();
}
BENCHMARK(BM_Backup100x24Mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int previewPeak()
{
    const IMG::Image photo(photoPath(0));
    if (photo.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(photoPath(0)));
        return 1;
    }
    const qint64 loaded = ProcessMemory::statusKb("VmRSS:");
    auto *dialog = new JpegPreviewDialog(photo.qImage(), 90);
    dialog->show();
    auto *jpeg = dialog->findChild<CoIconButton *>(QStringLiteral("jpegSizeButton"));
    auto *png = dialog->findChild<CoIconButton *>(QStringLiteral("pngSizeButton"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000 && !(dialog->resultSize() > 0 && png->text().endsWith(QLatin1Char('B'))))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    const qint64 peak = ProcessMemory::statusKb("VmHWM:");
    const bool done = dialog->resultSize() > 0;
    std::printf("{\"photo\": \"%dx%d\", \"jpeg\": \"%s\", \"png\": \"%s\", \"rss_after_load_mb\": %.1f, \"peak_mb\": %.1f}\n",
                photo.size().width(), photo.size().height(), qPrintable(jpeg->text()), qPrintable(png->text()),
                loaded / 1024.0, peak / 1024.0);
    delete dialog;
    return done ? 0 : 1;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(folder()) || !PhotoFixture::makeJpeg(photoPath(0))) {
        std::fprintf(stderr, "cannot make the photos in %s\n", qPrintable(folder()));
        return 1;
    }
    for (int i = 1; i < BackupCount; ++i)
        if (!QFileInfo::exists(photoPath(i)) && !QFile::copy(photoPath(0), photoPath(i)))
            return 1;
    if (argc > 1 && qstrcmp(argv[1], "--preview-peak") == 0)
        return previewPeak();
    const QString ppm = qEnvironmentVariable("LV_BENCH_PPM");
    if (!ppm.isEmpty() && !writePpm(ppm, picture12Mp())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ppm));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Renaming many files as the rename dialog does it, headless: LV_BENCH_FILES (2000)
// small generated JPEGs, each with its own capture time, are added to the rename
// list (which reads every capture time) and renamed by a date, time and serial
// rule through the progress dialog with its worker thread (BM_AddAndRename). Before
// each run the folder is restored from the generated originals (untimed). The
// photos are made once into LV_BENCH_DIR (default: a temporary folder).
// BM_RuleChange recomputes the new names of 10,000 listed files after the rule
// changes (target under 50 ms). rename_peers.sh runs the first beside exiv2.
#include "../../app/AppBench.h"
#include "BatchProcessor.h"
#include "BatchRenameListModel.h"
#include "BatchRenameWorker.h"
#include "LvBench.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

namespace {

QString gDir;
int gCount = 2000;

QString originals() { return gDir + QStringLiteral("/originals"); }
QString work() { return gDir + QStringLiteral("/work"); }

QString originalName(int i)
{
    return QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

// One minute apart, so that every photo gets a name of its own from its time alone.
QByteArray captureTime(int i)
{
    const QDateTime time = QDateTime(QDate(2022, 5, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 61);
    return time.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
}

bool writePhoto(const QString &path, const QByteArray &jpeg, int i)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return false;
    file.close();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = "Bench";
        exif["Exif.Photo.DateTimeOriginal"] = captureTime(i).toStdString();
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// The originals, made once.
bool makeOriginals()
{
    QDir().mkpath(originals());
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "jpg", 85);
    }
    for (int i = 0; i < gCount; ++i) {
        const QString path = originals() + QLatin1Char('/') + originalName(i);
        if (QFileInfo(path).size() > 0)
            continue;
        if (!writePhoto(path, jpeg, i)) {
            QFile::remove(path);
            return false;
        }
    }
    return true;
}

QStringList resetWork()
{
    QDir(work()).removeRecursively();
    QDir().mkpath(work());
    QStringList files;
    for (int i = 0; i < gCount; ++i) {
        const QString name = originalName(i);
        QFile::copy(originals() + QLatin1Char('/') + name, work() + QLatin1Char('/') + name);
        files << work() + QLatin1Char('/') + name;
    }
    return files;
}

SaveNameConfig dateSerialRule()
{
    SaveNameConfig rule;
    rule.mode = SaveNameConfig::Advanced;
    rule.nameFormat = QStringLiteral("DTS");
    rule.separator = QStringLiteral("-");
    rule.dateType = SaveNameConfig::Exif;
    rule.dateFormat = QStringLiteral("YYYYMMDD");
    rule.timeFormat = QStringLiteral("HHMMSS");
    rule.serialNumber = 1;
    rule.serialDigit = 4;
    return rule;
}

// The list as the dialog fills it, then the run as its "convert" starts it.
int addAndRename(const QStringList &files)
{
    BatchRenameListModel model;
    model.setSaveNameConfig(dateSerialRule());
    model.loadFiles(files, -1, nullptr, nullptr);
    if (model.firstConflict() >= 0)
        return -1;
    QPointer<BatchProcessor> dialog = new BatchProcessor;
    dialog->setMinimumDuration(1000);
    dialog->setAutoClose(true);
    int done = 0;
    QObject::connect(dialog.data(), &BatchProcessor::success, [&done] { ++done; });
    dialog->setData(new BatchRenameWorker, model.toList(), {{QStringLiteral("title"), QStringLiteral("Rename")}},
                    SaveOptionConfig());
    QEventLoop loop;
    QObject::connect(dialog.data(), QOverload<>::of(&BatchProcessor::finished), &loop, &QEventLoop::quit);
    dialog->start();
    loop.exec();
    delete dialog;
    return done;
}

void BM_AddAndRename(benchmark::State &state)
{
    if (!makeOriginals()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList files = resetWork();
        state.ResumeTiming();
        done = addAndRename(files);
    }
    const QString expected = work() + QStringLiteral("/20220501-080000-0001.jpg");
    if (done != gCount || !QFileInfo::exists(expected))
        state.SkipWithError("not every file was renamed by its capture time");
    state.counters["files"] = gCount;
}

void BM_RuleChange(benchmark::State &state)
{
    // Empty files: the list reads no capture time from them and takes the file time.
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 10000; ++i) {
        const QString path = folder.filePath(QStringLiteral("DSC_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot make the files");
            return;
        }
        files << path;
    }
    BatchRenameListModel model;
    model.loadFiles(files, -1, nullptr, nullptr);
    SaveNameConfig rule = dateSerialRule();
    int start = 1;
    for (auto _ : state) {
        rule.serialNumber = start++;
        model.setSaveNameConfig(rule);
    }
    if (model.rowCount() != 10000 || model.firstConflict() >= 0)
        state.SkipWithError("the list is not as expected");
    state.counters["rows"] = model.rowCount();
}

BENCHMARK(BM_AddAndRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RuleChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gCount = qEnvironmentVariableIsEmpty("LV_BENCH_FILES") ? 2000
                                                           : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}

// The viewer's batch file operations as the progress dialog runs them: a headless
// BatchProcessor with its worker thread over a folder of LV_BENCH_FILES (200)
// generated 24 MP JPEGs with Exif and GPS: rotate by 90 degrees, set the rating,
// set the capture time, delete the GPS position, duplicate. Before each run the
// folder is restored from the generated originals (untimed). The photos are made
// once into LV_BENCH_DIR (default: a temporary folder). Each benchmark reports the
// growth of the peak resident memory during the run ("peakMB") beside the bound
// of two file sizes plus one decoded image ("boundMB"). fileops_peers.sh runs it
// beside jpegtran, exiv2 and cp on the same files.
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"
#include "BatchDuplicateWorker.h"
#include "BatchExifWorker.h"
#include "BatchProcessor.h"
#include "BatchRotateWorker.h"
#include "LvBench.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

#include <functional>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QString gDir;
int gCount = 200;

QString originals() { return gDir + QStringLiteral("/originals"); }
QString work() { return gDir + QStringLiteral("/work"); }

bool addMetadata(const QString &path)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = "Bench";
        exif["Exif.Image.Model"] = "Camera 24";
        exif["Exif.Photo.DateTimeOriginal"] = "2021:06:01 10:00:00";
        exif["Exif.Photo.DateTimeDigitized"] = "2021:06:01 10:00:00";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"].setValue("52/1 31/1 0/1");
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"].setValue("13/1 24/1 0/1");
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// The originals, made once; the first photo is copied for the others.
bool makeOriginals()
{
    QDir().mkpath(originals());
    const QString first = originals() + QStringLiteral("/photo000.jpg");
    if (!QFileInfo::exists(first) && (!PhotoFixture::makeJpeg(first, 24, QSize(kWidth, kHeight)) || !addMetadata(first))) {
        QFile::remove(first);
        return false;
    }
    for (int i = 1; i < gCount; ++i) {
        const QString name = originals() + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name) && !QFile::copy(first, name))
            return false;
    }
    return true;
}

QStringList resetWork()
{
    QDir(work()).removeRecursively();
    QDir().mkpath(work());
    QStringList files;
    for (int i = 0; i < gCount; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile::copy(originals() + QLatin1Char('/') + name, work() + QLatin1Char('/') + name);
        files << work() + QLatin1Char('/') + name;
    }
    return files;
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One run as the viewer starts it: minimum duration 1000 ms, auto close.
int runProcessor(BatchWorker *worker, const QStringList &files, const QVariantMap &parameters,
                 const QList<QVariant> &values = {})
{
    QPointer<BatchProcessor> dialog = new BatchProcessor;
    dialog->setMinimumDuration(1000);
    dialog->setAutoClose(true);
    int done = 0;
    QObject::connect(dialog.data(), &BatchProcessor::success, [&done] { ++done; });
    dialog->setData(worker, files, values, parameters, SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
    QEventLoop loop;
    QObject::connect(dialog.data(), QOverload<>::of(&BatchProcessor::finished), &loop, &QEventLoop::quit);
    dialog->start();
    loop.exec();
    delete dialog;
    return done;
}

void runBenchmark(benchmark::State &state, const std::function<BatchWorker *()> &make, const QVariantMap &parameters,
                  const QList<QVariant> &values = {})
{
    if (!makeOriginals()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    const qint64 fileBytes = QFileInfo(originals() + QStringLiteral("/photo000.jpg")).size();
    double peakMb = 0;
    int done = 0;
    QStringList files;
    for (auto _ : state) {
        state.PauseTiming();
        files = resetWork();
        const qint64 baseKb = statusKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        done = runProcessor(make(), files, parameters, values.isEmpty() ? values : values.mid(0, files.size()));
        state.PauseTiming();
        peakMb = qMax(peakMb, double(statusKb("VmHWM:") - baseKb) / 1024.0);
        state.ResumeTiming();
    }
    if (done != files.size())
        state.SkipWithError("not every file succeeded");
    state.counters["files"] = files.size();
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = (2.0 * fileBytes + 4.0 * kWidth * kHeight) / (1 << 20);
}

void BM_Rotate90(benchmark::State &state)
{
    runBenchmark(state, [] { return new BatchRotateWorker; }, {{"operation", "rotate90"}});
}
void BM_Rating(benchmark::State &state)
{
    runBenchmark(state, [] { return new BatchExifWorker; }, {{"operation", 5}, {"data", 4}});
}
void BM_CaptureTime(benchmark::State &state)
{
    QList<QVariant> times;
    for (int i = 0; i < gCount; ++i)
        times << QDateTime(QDate(2017, 11, 20), QTime(15, 5, 9), Qt::UTC);
    runBenchmark(state, [] { return new BatchExifWorker; }, {{"operation", 4}}, times);
}
void BM_DeleteGps(benchmark::State &state)
{
    runBenchmark(state, [] { return new BatchExifWorker; }, {{"operation", 2}});
}
void BM_Duplicate(benchmark::State &state)
{
    runBenchmark(state, [] { return new BatchDuplicateWorker; }, {});
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Rating)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CaptureTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DeleteGps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Duplicate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gCount = qEnvironmentVariableIsEmpty("LV_BENCH_FILES") ? 200 : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}

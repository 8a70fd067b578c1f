// Folder scans through the thumbnail engine as the explorer runs them: a
// ThumbnailFolder with its pool of workers on every core, from the request to the
// end of the scan, rows and thumbnail files written. Cold scans start from an
// empty database: LV_BENCH_COUNT (200) camera-like 24-megapixel JPEGs, and
// LV_BENCH_MIX (10) files of each other kind (PNG, DNG with a preview, HEIC,
// video), LV_BENCH_HEICS (20) 24-megapixel HEICs without a stored thumbnail; then the warm rescan of LV_BENCH_MANY (10,000) small JPEGs whose rows
// are current. The peak memory of the JPEG scan is reported as well.
//
// The files are made on first use below LV_BENCH_FOLDER and kept, so that
// bench/explorer/thumbnail/folderscan.sh can time vipsthumbnail on the same files;
// that script also makes the HEIC files (with heif-enc). The database lives below
// XDG_DATA_HOME. LV_BENCH_MAKE_ONLY=1 makes the files and ends.
#include "../../ProcessMemory.h"
#include "CameraFixture.h"
#include "CoParallel.h"
#include "FSPathInfo.h"
#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"
#include "ThumbnailFolder.h"
#include "LvBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSemaphore>

#include <atomic>
#include <thread>

namespace {

int envInt(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

QString root()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-folderscan") : given;
}

QString folder(const char *kind)
{
    return root() + QLatin1Char('/') + QLatin1String(kind);
}

int fileCount(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files).size();
}

// Runs make(i) for i in [0, count) on every core; false when one failed.
bool makeAll(int count, const std::function<bool(int)> &make)
{
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    const int cores = qMax(1, CoParallel::usableCores());
    for (int t = 0; t < cores; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                if (!make(i))
                    ok = false;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return ok;
}

QString numbered(const QString &dir, int i, const char *suffix)
{
    return QStringLiteral("%1/IMG_%2.%3").arg(dir).arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
}

bool makeFixtures()
{
    const int count = envInt("LV_BENCH_COUNT", 200);
    const int mix = envInt("LV_BENCH_MIX", 10);
    const int many = envInt("LV_BENCH_MANY", 10000);
    for (const char *kind : {"jpeg", "png", "dng", "heic", "heicwhole", "video", "many"})
        QDir().mkpath(folder(kind));
    const QString jpeg = folder("jpeg");
    bool ok = makeAll(count, [&](int i) { return CameraFixture::makeCameraJpeg(numbered(jpeg, i, "jpg"), 1000 + i); });
    ok = ok && makeAll(mix, [&](int i) {
             const QString source = numbered(jpeg, i, "jpg");
             return CameraFixture::makePng(numbered(folder("png"), i, "png"), source)
                    && CameraFixture::makeDng(numbered(folder("dng"), i, "dng"), source);
         });
    // The encoder uses several cores of its own: one clip at a time.
    for (int i = 0; ok && i < mix; ++i)
        ok = CameraFixture::makeClip(numbered(folder("video"), i, "mp4"), 3 + i % 4);
    const QString small = folder("many");
    ok = ok && makeAll(many, [&](int i) {
             const QString path = numbered(small, i, "jpg");
             if (CameraFixture::exists(path))
                 return true;
             QImage image(160, 120, QImage::Format_RGB32);
             image.fill(QColor::fromHsv(i % 360, 120 + i % 100, 200));
             QRandomGenerator rng{quint32(i)};
             for (int n = 0; n < 200; ++n)
                 image.setPixel(int(rng.bounded(160)), int(rng.bounded(120)), rng.generate());
             return image.save(path, "JPEG", 80);
         });
    return ok;
}

// One scan of the folder on all cores, from the request to its end; the seconds.
double scan(const QString &dir, int *reported = nullptr)
{
    ThumbnailFolder scanner(nullptr, CoParallel::usableCores());
    QSemaphore done;
    std::atomic<int> items{0};
    QObject::connect(&scanner, &ThumbnailFolder::folderItemUpdated, &scanner, [&] { ++items; },
                     Qt::DirectConnection);
    QObject::connect(&scanner, &ThumbnailFolder::folderFinished, &scanner, [&] { done.release(); },
                     Qt::DirectConnection);
    const FS::PathInfo location = FS::PathInfo::fromPath(dir);
    QElapsedTimer timer;
    timer.start();
    scanner.loadFolder(location, {});
    done.acquire();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (reported)
        *reported = items;
    return seconds;
}

void emptyDatabase()
{
    ThumbnailDatabase *db = ThumbnailDatabase::instance();
    db->resetTables();
    db->deleteThumbnailImages();
}

void coldScan(benchmark::State &state, const char *kind)
{
    const QString dir = folder(kind);
    const int files = fileCount(dir);
    if (files == 0) {
        state.SkipWithError("no files (bench/explorer/thumbnail/folderscan.sh makes them)");
        return;
    }
    // One untimed scan first, as the peer gets one: the files are in the page
    // cache for every timed scan on both sides.
    emptyDatabase();
    scan(dir);
    const bool resettable = ProcessMemory::resetPeak();
    for (auto _ : state) {
        emptyDatabase();
        int reported = 0;
        state.SetIterationTime(scan(dir, &reported));
        if (reported != files)
            state.SkipWithError("not every file was reported");
    }
    state.counters["files"] = files;
    if (resettable)
        state.counters["peak_mb"] = double(ProcessMemory::statusKb("VmHWM:")) / 1024.0;
}

void BM_ColdScanJpeg(benchmark::State &state)
{
    coldScan(state, "jpeg");
}
BENCHMARK(BM_ColdScanJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdScanPng(benchmark::State &state)
{
    coldScan(state, "png");
}
BENCHMARK(BM_ColdScanPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdScanDng(benchmark::State &state)
{
    coldScan(state, "dng");
}
BENCHMARK(BM_ColdScanDng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdScanHeic(benchmark::State &state)
{
    coldScan(state, "heic");
}
BENCHMARK(BM_ColdScanHeic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// HEICs without a stored thumbnail, each decoded whole by libheif before it is fitted.
void BM_ColdScanHeicWhole(benchmark::State &state)
{
    coldScan(state, "heicwhole");
}
BENCHMARK(BM_ColdScanHeicWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdScanVideo(benchmark::State &state)
{
    coldScan(state, "video");
}
BENCHMARK(BM_ColdScanVideo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WarmRescan(benchmark::State &state)
{
    const QString dir = folder("many");
    const int files = fileCount(dir);
    emptyDatabase();
    int reported = 0;
    scan(dir, &reported); // the rows and thumbnails are current from here on
    for (auto _ : state) {
        state.SetIterationTime(scan(dir, &reported));
        if (reported != files)
            state.SkipWithError("not every file was reported");
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_WarmRescan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    if (!makeFixtures()) {
        fprintf(stderr, "cannot make the files in %s\n", qPrintable(root()));
        return 1;
    }
    if (qEnvironmentVariableIntValue("LV_BENCH_MAKE_ONLY") == 1)
        return 0;
    FileItem::registerMetaTypes();
    // No expunger pass runs between the scans: its clock never moves a day on.
    ThumbnailExpunger::instance()->setClock([] { return qint64(0); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// A folder of 24-megapixel JPEGs (LV_BENCH_COUNT, 100 unless set; made once in
// LV_BENCH_FOLDER) in the main window on an empty media database and an empty
// thumbnail memory cache, two ways:
//   OpenedOnFile: the program handed one of the files (as from the command line or
//                 "open with"): the viewer tab lists the folder and the loupe shows
//                 the file;
//   OpenedFromTab: the viewer tab shown on the folder, its grid in sight.
// Each run ends when the viewer's scan has brought every file's thumbnail up to date
// (and, opened on a file, the loupe shows that file decoded). The two alternate over
// three rounds, so that both meet the same load. Each OpenedOnFile run also reports
// when the loupe showed its photo (shown_ms) and when the two photos beside it were
// decoded as well (ahead_ms, untimed), so that nothing the loupe needs is lost.
#include "AppBench.h"
#include "CoParallel.h"
#include "LvBench.h"
#include "PhotoFixture.h"

#include "CoConfig.h"
#include "ExplorerWidget.h"
#include "ImageFileModel.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "ThumbnailHandler.h"
#include "ViewerModule.h"
#include "ViewerBench.h"
#include "ViewerWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

int photoCount()
{
    const int given = qEnvironmentVariableIntValue("LV_BENCH_COUNT");
    return given > 0 ? given : 100;
}

QString folderPath()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../bench-data/jpeg24mp-%1").arg(photoCount());
}

// The photos, named as bench_thumbfolder names them, so that one folder serves both.
QStringList makeFolder()
{
    QDir().mkpath(folderPath());
    // The path as a file manager hands it over: absolute, without "..".
    const QString folder = QFileInfo(folderPath()).canonicalFilePath();
    QStringList paths;
    for (int i = 0; i < photoCount(); ++i)
        paths << QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < unsigned(CoParallel::usableCores()); ++t) {
        workers.emplace_back([&] {
            for (int i = next++; i < paths.size(); i = next++) {
                if (!PhotoFixture::makeJpeg(paths.at(i), quint32(1000 + i)))
                    ok = false;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    return ok ? paths : QStringList();
}

using LvBench::waitFor;

QStringList gPaths;

bool setUp()
{
    gPaths = makeFolder();
    if (gPaths.isEmpty())
        return false;
    ViewerModule::registerModule();
    ImageZoomViewLoader::setThumbnailHandlerFactory([]() -> IMG::ThumbnailHandler * { return new ThumbnailHandler; });
    return true;
}

using ViewerBench::viewerOf;

// The cold start of ViewerBench on the photos' folder, or, opened on a file, where
// the program was left: elsewhere.
void forgetThumbnails(bool onFile)
{
    const QString elsewhere = folderPath() + QStringLiteral("-elsewhere");
    QDir().mkpath(elsewhere);
    ViewerBench::forgetThumbnails(onFile ? QFileInfo(elsewhere).canonicalFilePath()
                                         : QFileInfo(gPaths.first()).absolutePath());
}

void BM_Folder(benchmark::State &state)
{
    static bool ready = setUp();
    if (!ready) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    const bool onFile = state.range(0) == 1;
    const int middle = gPaths.size() / 2;
    const QString opened = gPaths.at(middle);
    double shownMs = 0;
    double aheadMs = 0;
    for (auto _ : state) {
        forgetThumbnails(onFile);
        auto window = std::make_unique<MainWindow>(false);
        window->resize(1600, 1000);
        QElapsedTimer clock;
        clock.start();
        window->show();
        if (onFile)
            window->processFileOpen(opened);
        ViewerWidget *viewer = nullptr;
        if (!waitFor([&] { return (viewer = viewerOf(*window)) != nullptr; }, 30000)) {
            state.SkipWithError("no viewer tab");
            break;
        }
        // The tab's scan of the folder: its end, seen through its signal.
        bool scanned = false;
        bool shown = !onFile;
        const QMetaObject::Connection connection =
            QObject::connect(viewer->fileModel(), &ImageFileModel::finished, [&] {
                scanned = viewer->fileModel()->currentPath().path() == QFileInfo(opened).absolutePath() &&
                          viewer->fileModel()->rowCount() == gPaths.size();
            });
        auto decoded = [&](const QString &path) {
            LoupeView *loupe = viewer->loupeView();
            return loupe && !loupe->loader()->imageData(path).image.isNull();
        };
        const bool ok = waitFor(
            [&] {
                if (!shown && decoded(opened) && viewer->loupeView()->isVisible() &&
                    viewer->loupeView()->currentPath() == opened &&
                    viewer->loupeView()->currentCell()->contentWidth() > 0) {
                    shown = true;
                    shownMs = double(clock.elapsed());
                }
                return scanned && shown;
            },
            120000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QObject::disconnect(connection);
        if (!ok) {
            state.SkipWithError("the scan did not finish within 120 s");
            break;
        }
        if (onFile) {
            const QString before = gPaths.at(middle - 1);
            const QString after = gPaths.at(middle + 1);
            if (!waitFor([&] { return decoded(before) && decoded(after); }, 30000)) {
                state.SkipWithError("the photos beside the shown one were not decoded");
                break;
            }
            aheadMs = double(clock.elapsed());
        }
        window.reset();
        QCoreApplication::processEvents();
    }
    if (onFile) {
        state.counters["shown_ms"] = shownMs;
        state.counters["ahead_ms"] = aheadMs;
    }
}

// Three rounds, the two ways alternating.
void registerAll()
{
    for (int round = 1; round <= 3; ++round) {
        for (int onFile : {1, 0}) {
            benchmark::RegisterBenchmark(onFile ? "BM_OpenedOnFile" : "BM_OpenedFromTab", BM_Folder)
                ->Args({onFile, round})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    registerAll();
    return runAppBenchmarks(argc, argv);
}

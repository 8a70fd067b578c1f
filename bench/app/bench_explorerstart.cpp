// From showing the main window to the first screen of thumbnails of the folder the
// explorer restores, with the media database already holding the folder (a warm
// database: an earlier start scanned it) and the thumbnail memory cache empty, as
// after a restart. The folder holds 300 photos of 1600 x 1200 pixels, made on first
// use in LV_BENCH_FOLDER and kept. A tab stands beside the explorer, so that it
// shows its grid. The target is 1 s; the explorer's own restore waits 100 ms of it.
#include "AppBench.h"
#include "CoConfig.h"
#include "CommTabRegistry.h"
#include "CommWidget.h"
#include "ExplorerWidget.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ThumbnailCache.h"
#include "LvBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>

namespace {

constexpr int kPhotos = 300;

class PlainTab : public CommWidget
{
public:
    explicit PlainTab(QWidget *parent)
        : CommWidget(parent)
    {
    }
    void processMimeData(const QMimeData &, const QString &) override {}
};

QString makeFolder()
{
    QString root = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (root.isEmpty())
        root = QDir::tempPath() + QStringLiteral("/lv-bench-explorerstart");
    QDir().mkpath(root);
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(root).arg(i + 1, 3, 10, QLatin1Char('0'));
        if (QFileInfo(path).size() > 0)
            continue;
        QImage image(1600, 1200, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1600, 1200);
        gradient.setColorAt(0, QColor::fromHsv(i * 7 % 360, 200, 240));
        gradient.setColorAt(1, QColor::fromHsv((i * 7 + 150) % 360, 220, 80));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        if (!image.save(path, "JPEG", 85))
            return QString();
    }
    return root;
}

// The rows in sight of the grid have their thumbnails in the memory cache.
bool firstScreenShown(ExplorerWidget *explorer)
{
    ImageFileModel *model = explorer->fileModel();
    ImageListView *grid = explorer->imageListView();
    if (model->rowCount() < kPhotos)
        return false;
    int seen = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!grid->viewport()->rect().intersects(grid->visualRect(index)))
            break;
        if (index.data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
            return false;
        ++seen;
    }
    return seen > 0;
}

using LvBench::waitFor;

} // namespace

static void BM_WindowToFirstThumbnails(benchmark::State &state)
{
    const QString folder = makeFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    CommTabRegistry::registerTab(QStringLiteral("editor"), [](QWidget *parent) { return new PlainTab(parent); });
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("darkgray"));
    auto restoreFolder = [&] {
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("editor"));
        PathHistory stored;
        stored.changePath(FS::PathInfo::fromPath(folder));
        CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());
    };

    // The first start fills the media database.
    {
        restoreFolder();
        MainWindow window(false);
        window.resize(1400, 900);
        QSignalSpy finished(window.explorerWidget()->fileModel(), &ImageFileModel::finished);
        window.show();
        if (!waitFor([&] { return finished.count() > 0; }, 120000)) {
            state.SkipWithError("the first scan did not finish");
            return;
        }
    }

    for (auto _ : state) {
        state.PauseTiming();
        restoreFolder();
        ThumbnailCache::instance()->reset();
        auto window = std::make_unique<MainWindow>(false);
        window->resize(1400, 900);
        state.ResumeTiming();
        window->show();
        if (!waitFor([&] { return firstScreenShown(window->explorerWidget()); }, 10000)) {
            state.SkipWithError("no thumbnails within 10 s");
            break;
        }
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    CommTabRegistry::unregisterTab(QStringLiteral("editor"));
}
BENCHMARK(BM_WindowToFirstThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

LV_BENCH_MAIN(argc, argv)
{
    return runAppBenchmarks(argc, argv);
}

// The folder file model and the cell painter on one thread, with a folder of
// 10,000 entries as the scan reports it: the listing the user waits for (model
// reset, path hash, counters, natural sort), one scan update, a re-sort by capture
// time, and one screen of 60 cells painted from cached thumbnails. The scan's
// signals are emitted here directly, so that only the model's own work is timed.
// No peer tool does this work; the targets are 30 ms, 10 us, 20 ms and 4 ms.
#include "CoResource.h"
#include "FSPathInfo.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListItemDelegate.h"
#include "ThumbnailCache.h"
#include "ThumbnailFolder.h"
#include "LvBench.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kEntries = 10000;
const QString kFolder = QStringLiteral("/bench/Photos 2023");

// What a scan lists and later reports: camera names in mixed case and numbering,
// sizes, times and ratings spread as in a real folder.
QList<FileItem> folderEntries()
{
    QRandomGenerator random(26);
    QList<FileItem> list;
    list.reserve(kEntries);
    const char *stems[] = {"IMG_", "img", "DSC", "Holiday ", "PXL_2023"};
    for (int i = 0; i < kEntries; ++i) {
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(QLatin1String(stems[i % 5]))
                                 .arg(random.bounded(100000))
                                 .arg(i % 7 == 0 ? QStringLiteral("png") : QStringLiteral("JPG"));
        FileItem item;
        item.dirPath = kFolder;
        item.fileName = name;
        item.filePath = kFolder + QLatin1Char('/') + name + QString::number(i);
        item.baseName = name.section(QLatin1Char('.'), 0, 0) + QString::number(i);
        item.suffix = name.section(QLatin1Char('.'), 1);
        item.formatType = FileItem::formatTypeOfSuffix(item.suffix);
        item.fileSize = 1000000 + random.bounded(9000000);
        item.modifyTime = 1600000000000LL + random.bounded(100000000) * 1000LL;
        list.append(item);
    }
    return list;
}

// The same entries as the scan reports them once read.
QList<FileItem> scannedEntries(const QList<FileItem> &listed)
{
    QRandomGenerator random(62);
    QList<FileItem> list = listed;
    for (int i = 0; i < list.size(); ++i) {
        FileItem &item = list[i];
        item.imageId = i + 1;
        item.width = i % 3 ? 6000 : 4000;
        item.height = i % 3 ? 4000 : 6000;
        item.takenTime = i % 10 ? item.modifyTime - random.bounded(1000000) * 1000LL : 0;
        item.rating = random.bounded(6);
        item.flag = random.bounded(3);
        item.hasGps = i % 4 == 0;
        item.thumbnailTime = item.modifyTime;
    }
    return list;
}

struct Fixture
{
    QTemporaryDir home;
    QList<FileItem> listed = folderEntries();
    QList<FileItem> scanned = scannedEntries(listed);
    FS::PathInfo folder = FS::PathInfo::fromPath(kFolder);
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void list(ImageFileModel &model)
{
    Q_EMIT model.thumbnailFolder()->folderStarted(fixture().folder, fixture().listed);
}

void scanAll(ImageFileModel &model)
{
    const QList<FileItem> &scanned = fixture().scanned;
    for (int i = 0; i < scanned.size(); ++i)
        Q_EMIT model.thumbnailFolder()->folderItemUpdated(scanned.at(i), true, (i + 1) * 100 / scanned.size());
}

void BM_Listing(benchmark::State &state)
{
    ImageFileModel model;
    for (auto _ : state) {
        list(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != kEntries || model.counter(0) != kEntries)
        state.SkipWithError("the listing lost entries");
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanUpdate(benchmark::State &state)
{
    ImageFileModel model;
    list(model);
    const QList<FileItem> &scanned = fixture().scanned;
    int i = 0;
    for (auto _ : state) {
        Q_EMIT model.thumbnailFolder()->folderItemUpdated(scanned.at(i), true, i / 100);
        i = (i + 1) % scanned.size();
    }
}
BENCHMARK(BM_ScanUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kEntries);

void BM_ResortByCaptureTime(benchmark::State &state)
{
    ImageFileModel model;
    list(model);
    scanAll(model);
    for (auto _ : state) {
        state.PauseTiming();
        model.sort(0, Qt::AscendingOrder, true);
        state.ResumeTiming();
        model.sort(5, Qt::AscendingOrder, true);
    }
}
BENCHMARK(BM_ResortByCaptureTime)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintScreen(benchmark::State &state)
{
    ImageFileModel model;
    list(model);
    scanAll(model);
    ImageListItemDelegate delegate;
    StyleResource::IconStyle style; // the explorer's: framed, no numbers
    style.frame = true;
    style.numbering = false;
    delegate.setIconStyle(style);
    // Sixty cells to a screen of 1600 pixels: ten columns of six rows.
    delegate.setScale(60);
    delegate.setItemMenuEnabled(true);
    const int screenWidth = 1600;
    delegate.setRowWidth(screenWidth);
    const QSize cell = delegate.sizeHint(QStyleOptionViewItem(), QModelIndex());
    const int columns = (screenWidth - delegate.cellSpacing()) / (cell.width() + delegate.cellSpacing());
    const int rows = (60 + columns - 1) / columns;
    model.setCellSize(delegate.cellSize(), false);

    // Thumbnails in the cache at the model's cell size, as the cache thread leaves them.
    ThumbnailCache *cache = ThumbnailCache::instance();
    for (int row = 0; row < 60; ++row) {
        const FileItem item = model.index(row, 0).data(ImageFileModel::FileItemRole).value<FileItem>();
        const QSize full(item.width, item.height);
        const QSize size = ThumbnailCache::calculateThumbnailSize(full, delegate.cellSize(), false);
        QImage thumbnail(size, QImage::Format_RGB32);
        thumbnail.fill(QColor::fromHsv(row * 6, 120, 200));
        cache->insertCache(item.imageId, full, delegate.cellSize(), false, thumbnail);
    }
    if (model.index(59, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull()) {
        state.SkipWithError("thumbnails are not in the cache");
        return;
    }

    QImage screen(screenWidth, rows * (cell.height() + delegate.cellSpacing()), QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    for (auto _ : state) {
        // The view's background is not the painter's work.
        state.PauseTiming();
        screen.fill(Qt::white);
        state.ResumeTiming();
        QPainter painter(&screen);
        for (int row = 0; row < 60; ++row) {
            const int x = delegate.cellSpacing() + (row % columns) * (cell.width() + delegate.cellSpacing());
            const int y = delegate.cellSpacing() + (row / columns) * (cell.height() + delegate.cellSpacing());
            option.rect = QRect(QPoint(x, y), cell);
            delegate.paint(&painter, option, model.index(row, 0));
        }
    }
    state.counters["cell_us"] = benchmark::Counter(60.0 * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The media database the model opens goes to a home of its own.
    QTemporaryDir &home = fixture().home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

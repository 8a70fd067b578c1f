// A thumbnail strip of LV_BENCH_COUNT (1,000) generated photos, as the batch tab
// shows one, on a real display (bench/explorer/models/strip.sh runs it under Xvfb):
//   BM_ColdVisible: from showing the strip on an empty media database until every
//     cell in sight shows its thumbnail (the model's file thread reads each file and
//     writes its row and thumbnail, the cache decodes it, the cell repaints); the
//     paths of those cells are written to LV_BENCH_VISIBLE so that the script can
//     time vipsthumbnail on the same files;
//   BM_ScrollPaint: with every thumbnail decoded, the strip scrolled from end to end
//     in wheel steps; each viewport paint is timed and the longest is reported
//     (max_ms; target at most 8 ms) with the 99th percentile and the mean, as the
//     painter reads only the cache then.
// The photos (1920 x 1280 JPEGs) are made on first use in LV_BENCH_FOLDER and
// kept; LV_BENCH_MAKE_ONLY=1 makes them and ends. The database lives below
// XDG_DATA_HOME.
#include "CoParallel.h"
#include "FSPathInfo.h"
#include "HIconListView.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFolder.h"
#include "TnListItemDelegate.h"
#include "TnListModel.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

namespace {

constexpr QSize kPhotoSize(1920, 1280);
constexpr QSize kCell(100, 100);
constexpr int kStripWidth = 1500;

int count()
{
    return qEnvironmentVariableIsSet("LV_BENCH_COUNT") ? qEnvironmentVariableIntValue("LV_BENCH_COUNT") : 1000;
}

QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-strip") : given;
}

QString photoPath(int i)
{
    return QStringLiteral("%1/DSC_%2.jpg").arg(folder()).arg(i, 5, 10, QLatin1Char('0'));
}

// A sky, a sun and hills in a light of its own, with the fine noise of a real
// photo so that the JPEG is as dense as one.
bool makePhoto(int i)
{
    const QString path = photoPath(i);
    if (QFileInfo(path).size() > 0)
        return true;
    QImage image(kPhotoSize, QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, kPhotoSize.height());
        sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 170));
        sky.setColorAt(0.6, QColor::fromHsv((i * 37 + 40) % 360, 90, 250));
        p.fillRect(image.rect(), sky);
        p.setBrush(QColor::fromHsv((i * 53) % 360, 120, 110));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(kPhotoSize.width() * (i % 7) / 7, kPhotoSize.height()), kPhotoSize.width() / 2,
                      kPhotoSize.height() / 3);
    }
    QRandomGenerator rng(quint32(i) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.generate() & 15) - 8;
            const QRgb c = row[x];
            row[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image.save(path + QStringLiteral(".part"), "JPEG", 88) && QFile::rename(path + ".part", path);
}

bool makePhotos()
{
    QDir().mkpath(folder());
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < qMax(1, CoParallel::usableCores()); ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count(); i = next++)
                if (!makePhoto(i))
                    ok = false;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return ok;
}

QList<QString> photoPaths()
{
    QList<QString> paths;
    for (int i = 0; i < count(); ++i)
        paths << photoPath(i);
    return paths;
}

void emptyDatabase()
{
    ThumbnailDatabase::instance()->resetTables();
    ThumbnailDatabase::instance()->deleteThumbnailImages();
    ThumbnailCache::instance()->reset();
}

// The batch tab's strip with the photos.
struct Strip
{
    HIconListView view;
    TnListModel *model;

    Strip()
    {
        view.setSpacing(8);
        view.setSelectionMode(QAbstractItemView::ContiguousSelection);
        view.setDragDropMode(QAbstractItemView::DragDrop);
        view.setListItemDelegate(new TnListItemDelegate(&view, TnListItemDelegate::STYLE_DEFAULT));
        view.setCellSize(kCell.width(), kCell.height());
        model = new TnListModel(&view);
        view.setListModel(model);
        model->loadFiles(photoPaths(), -1, nullptr, nullptr);
        view.resize(kStripWidth, view.sizeHint().height());
    }

    QList<int> visibleRows() const
    {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (view.viewport()->rect().intersects(view.visualRect(model->index(row, 0))))
                rows << row;
        }
        return rows;
    }

    bool shown(const QList<int> &rows) const
    {
        for (int row : rows) {
            if (model->index(row, 0).data(HIconListModel::StripCachedThumbnailRole).value<QImage>().isNull())
                return false;
        }
        return true;
    }
};

void BM_ColdVisible(benchmark::State &state)
{
    int visible = 0;
    for (auto _ : state) {
        emptyDatabase();
        Strip strip;
        QElapsedTimer timer;
        timer.start();
        strip.view.show();
        strip.view.doItemsLayout();
        const QList<int> rows = strip.visibleRows();
        visible = rows.size();
        if (rows.isEmpty()) {
            state.SkipWithError("no cell in sight");
            return;
        }
        while (!strip.shown(rows)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (timer.elapsed() > 120000) {
                state.SkipWithError("the thumbnails did not arrive");
                return;
            }
        }
        // The repaint that shows the last of them.
        strip.view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const QString list = qEnvironmentVariable("LV_BENCH_VISIBLE");
        QFile file(list);
        if (!list.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&file);
            for (int row : rows)
                out << strip.model->index(row, 0).data(HIconListModel::StripPathRole).toString() << '\n';
        }
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_ColdVisible)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Rows and thumbnail files of every photo, as after the explorer showed the folder.
bool scanFolder()
{
    ThumbnailFolder scanner(nullptr, CoParallel::usableCores());
    QSemaphore done;
    QObject::connect(&scanner, &ThumbnailFolder::folderFinished, &scanner, [&] { done.release(); },
                     Qt::DirectConnection);
    scanner.loadFolder(FS::PathInfo::fromPath(folder()), {});
    return done.tryAcquire(1, 600000);
}

void BM_ScrollPaint(benchmark::State &state)
{
    emptyDatabase();
    if (!scanFolder()) {
        state.SkipWithError("the folder scan did not end");
        return;
    }
    Strip strip;
    strip.view.show();
    // Every cell's thumbnail asked for and decoded.
    for (int row = 0; row < strip.model->rowCount(); ++row)
        strip.model->index(row, 0).data(HIconListModel::StripThumbnailRole);
    QElapsedTimer wait;
    wait.start();
    QList<int> all;
    for (int row = 0; row < strip.model->rowCount(); ++row)
        all << row;
    while (!strip.shown(all)) {
        for (int row : all)
            strip.model->index(row, 0).data(HIconListModel::StripThumbnailRole);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (wait.elapsed() > 600000) {
            state.SkipWithError("the thumbnails did not arrive");
            return;
        }
    }
    QScrollBar *bar = strip.view.horizontalScrollBar();
    const int step = qMax(1, bar->singleStep() * QApplication::wheelScrollLines());
    QVector<double> times;
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            QElapsedTimer timer;
            timer.start();
            strip.view.viewport()->repaint();
            times << double(timer.nsecsElapsed()) / 1e6;
        }
        QCoreApplication::processEvents();
    }
    if (times.isEmpty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["max_ms"] = times.last();
    state.counters["p99_ms"] = times.at(times.size() * 99 / 100);
    state.counters["mean_ms"] = std::accumulate(times.begin(), times.end(), 0.0) / times.size();
    state.counters["paints"] = times.size();
}
BENCHMARK(BM_ScrollPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsSet("LV_BENCH_MAKE_ONLY"))
        return makePhotos() ? 0 : 1;
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    if (!makePhotos()) {
        fprintf(stderr, "cannot write the photos into %s\n", qPrintable(folder()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

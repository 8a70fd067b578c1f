// The sticker picker opened on a category of 25 stickers (the bundle's own, copied
// into one folder of an outside resource root): the time from making the picker to
// its first painted grid (target: under 50 ms; thumbnails are not waited for), and
// to every thumbnail decoded and painted (target: under 300 ms).
// stickers_rsvg.sh compares the second with rsvg-convert rasterising the same 25
// files at 64 pixels one after another; `bench_stickerpicker --write-stickers DIR`
// writes them there.
#include "LvBench.h"

#include "CoImageLoader.h"
#include "CoResource.h"
#include "EditorObjectStickerListPopup.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kBenchStickerCount = 25;

// Copies the first 25 stickers of the bundle into folder; their count.
int writeBenchStickers(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    QDirIterator it(QStringLiteral(":/res/stickers"), { QStringLiteral("*.svg") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/icons/")) && !path.contains(QLatin1String("/backgrounds/")))
            files << path;
    }
    files.sort();
    int written = 0;
    for (const QString &path : files.mid(0, kBenchStickerCount)) {
        const QString target = QStringLiteral("%1/s%2.svg").arg(folder).arg(written, 2, 10, QLatin1Char('0'));
        QFile::remove(target);
        if (QFile::copy(path, target))
            ++written;
    }
    return written;
}

// An outside resource root holding one category of the 25 stickers.
struct BenchStickerLibrary {
    QTemporaryDir dir;
    bool ok = false;
    BenchStickerLibrary()
    {
        const QString stickers = dir.path() + QStringLiteral("/res/stickers");
        ok = writeBenchStickers(stickers + QStringLiteral("/all")) == kBenchStickerCount;
        QFile ini(stickers + QStringLiteral("/category.ini"));
        ok = ok && ini.open(QIODevice::WriteOnly) && ini.write("[all]\nfolder = all\n") > 0;
        ini.close();
        CoResource::setResourcePath(dir.path());
    }
    ~BenchStickerLibrary() { CoResource::setResourcePath(QString()); }
};

bool allThumbnailsPainted(EditorObjectStickerListPopup &picker)
{
    using namespace EditorObjectStickerListPopupPrivate;
    ListWidget *list = picker.listWidget();
    const int side = ListWidget::kThumbnailSide;
    for (const StickerCell &cell : list->cells())
        if (list->imageLoader()->image(cell.path, QSize(side, side), Qt::KeepAspectRatio, false).isNull())
            return false;
    return true;
}

void BM_FirstPaint(benchmark::State &state)
{
    BenchStickerLibrary library;
    if (!library.ok) {
        state.SkipWithError("cannot write the stickers");
        return;
    }
    for (auto _ : state) {
        EditorObjectStickerListPopup picker;
        picker.show();
        picker.listWidget()->repaint();
        state.PauseTiming();
        picker.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllThumbnails(benchmark::State &state)
{
    BenchStickerLibrary library;
    if (!library.ok) {
        state.SkipWithError("cannot write the stickers");
        return;
    }
    for (auto _ : state) {
        EditorObjectStickerListPopup picker;
        picker.show();
        picker.listWidget()->repaint();
        QElapsedTimer clock;
        clock.start();
        while (!allThumbnailsPainted(picker) && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        if (!allThumbnailsPainted(picker)) {
            state.SkipWithError("thumbnails did not arrive");
            return;
        }
        state.PauseTiming();
        picker.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AllThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_stickerpicker: the resource bundle is missing; build the tree first\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-stickers") == 0)
        return writeBenchStickers(QString::fromLocal8Bit(argv[2])) == kBenchStickerCount ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

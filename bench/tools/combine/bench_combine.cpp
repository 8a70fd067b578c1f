// Joining photos with the Combine tab's list and canvas item, as its save does:
// the files loaded into the list, the picture rendered at full size (makeImage) and
// written as JPEG quality 90.
//   BM_CombineTiles36: LV_BENCH_DIR's 36 generated 4000 x 3000 JPEGs as a 6-column
//     tile grid at the original size (24000 x 18000).
//   BM_CombineDown20: the first 20 of them joined downwards at the custom width 2048.
//   BM_RelayoutMargin200: a relayout of 200 rows after a margin change.
// The photos are made once into LV_BENCH_DIR (default: a temporary folder). Reports
// the growth of the peak resident memory of a run ("peakMB") beside the decoded
// photos plus one output image ("boundMB"). combine_peers.sh runs it beside vips.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "../../ProcessMemory.h"

#include "CoConfig.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGImage.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {

QString gCombineBenchDir;
constexpr int kCombinePhotoWidth = 4000;
constexpr int kCombinePhotoHeight = 3000;

// p01.jpg ... p36.jpg: gradients with a disc, each in its own colours; made once.
QStringList combineBenchPhotos()
{
    QStringList files;
    for (int i = 1; i <= 36; ++i) {
        const QString path = QStringLiteral("%1/p%2.jpg").arg(gCombineBenchDir).arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path)) {
            QImage image(kCombinePhotoWidth, kCombinePhotoHeight, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, kCombinePhotoWidth, kCombinePhotoHeight);
            gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 230));
            gradient.setColorAt(1, QColor::fromHsv((i * 37 + 150) % 360, 200, 90));
            painter.fillRect(image.rect(), gradient);
            painter.setBrush(QColor::fromHsv((i * 71) % 360, 120, 250));
            painter.drawEllipse(QPoint(1000 + i * 50, 1500), 700, 700);
            painter.end();
            if (!image.save(path, "jpg", 90))
                return {};
        }
        files << path;
    }
    return files;
}

struct CombineBenchCanvas
{
    GraphicsView view;
    CombineListModel model;
    QItemSelectionModel selection{&model};
    CombineGraphicsItem *item;

    CombineBenchCanvas()
    {
        // Every layout setting from its default, whatever an earlier run stored.
        CoConfig::deleteCategory(QStringLiteral("Combine"));
        item = new CombineGraphicsItem(&view);
        item->setListModel(&model);
        item->setSelectionModel(&selection);
        view.graphicsScene()->addItem(item);
    }
};

void combineAndWrite(benchmark::State &state, const QStringList &files, int type, int sizeType, int columns)
{
    if (files.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    const QString out = gCombineBenchDir + QStringLiteral("/out.jpg");
    double peakMb = 0;
    QSize written;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        {
            CombineBenchCanvas canvas;
            canvas.item->setCombineType(type);
            canvas.item->setSizeType(sizeType);
            canvas.item->setColumnCount(columns);
            canvas.item->setVerticalWidth(2048);
            canvas.model.loadFiles(files, -1, nullptr, nullptr);
            const QImage image = canvas.item->renderImage();
            written = image.size();
            if (image.isNull() || !IMG::Image(image).writeFile(out, QStringLiteral("jpeg"), 90)) {
                state.SkipWithError("the picture was not written");
                return;
            }
        }
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0) {
            state.SkipWithError("cannot read the memory figures");
            return;
        }
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    const double photos = 4.0 * kCombinePhotoWidth * kCombinePhotoHeight * files.size();
    const double output = 4.0 * written.width() * written.height();
    state.counters["width"] = written.width();
    state.counters["height"] = written.height();
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = (photos + output) * 1.1 / (1 << 20);
}

void BM_CombineTiles36(benchmark::State &state)
{
    combineAndWrite(state, combineBenchPhotos(), CombineGraphicsItem::Checker, CombineGraphicsItem::OriginalSize, 6);
}
BENCHMARK(BM_CombineTiles36)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CombineDown20(benchmark::State &state)
{
    combineAndWrite(state, combineBenchPhotos().mid(0, 20), CombineGraphicsItem::Vertical,
                    CombineGraphicsItem::CustomSize, 1);
}
BENCHMARK(BM_CombineDown20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RelayoutMargin200(benchmark::State &state)
{
    CombineBenchCanvas canvas;
    canvas.item->setCombineType(CombineGraphicsItem::Checker);
    canvas.item->setColumnCount(10);
    QList<QPair<QImage, QString>> images;
    for (int i = 0; i < 200; ++i)
        images << qMakePair(QImage(64 + i % 7, 48, QImage::Format_RGB32), QStringLiteral("r%1.png").arg(i));
    canvas.model.loadImages(images, -1, nullptr, nullptr);
    int margin = 0;
    for (auto _ : state) {
        margin = margin == 10 ? 11 : 10;
        canvas.item->setMargin(margin);
    }
}
BENCHMARK(BM_RelayoutMargin200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gCombineBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    QDir().mkpath(gCombineBenchDir);
    return runAppBenchmarks(argc, argv);
}

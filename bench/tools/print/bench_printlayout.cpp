// The print page layout item:
//   BM_PrintLayout1000: one layout of 1,000 photos (a spacing change).
//   BM_PrintPreviewPage20: the preview paint of one A4 page of 20 photos (3 MP
//     each) fitted into a 900-pixel-high view.
//   BM_PrintPage20x24MP: one printed page of 20 photos of 24 MP (6000 x 4000) at
//     300 dpi into a PDF file, the photos scaled down on every core; reports the
//     growth of the peak resident memory from before the photos are made
//     ("peakMB") beside the photos plus one scaled copy of each ("boundMB").
// print_peers.sh runs it beside ImageMagick's montage of the same page.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "../../ProcessMemory.h"

#include "CoConfig.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

QString gPrintBenchDir;

// The member order matters: selection is built on model's address, so model must be declared
// before it and is destroyed after it. item is a plain pointer, handed to the view's scene and not
// deleted here.
struct PrintBenchCanvas
{
    GraphicsView view;
    PrintListModel model;
    QItemSelectionModel selection{&model};
    PrintGraphicsItem *item;

    PrintBenchCanvas()
    {
        // Must come before the item is made, so that print settings stored by an earlier run
        // cannot alter the layout being measured.
        CoConfig::deleteCategory(QStringLiteral("Print"));
        item = new PrintGraphicsItem(&view);
        item->setListModel(&model);
        item->setSelectionModel(&selection);
        view.graphicsScene()->addItem(item);
        item->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                        QPageLayout::Millimeter),
                            72);
    }
};

// Hues are taken modulo 360 because fromHsv accepts 0 to 359: i = 10 runs from 370 % 360 = 10 to
// 520 % 360 = 160.
QImage printBenchPhoto(const QSize &size, int i)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 150) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor::fromHsv((i * 71) % 360, 120, 250));
    painter.drawEllipse(QPoint(size.width() / 3 + i * size.width() / 80, size.height() / 2), size.height() / 4,
                        size.height() / 4);
    return image;
}

void BM_PrintLayout1000(benchmark::State &state)
{
    PrintBenchCanvas canvas;
    QList<QPair<QImage, QString>> images;
    // QImage copies share their pixels, so the 1,000 entries cost one tiny buffer and the layout
    // dominates.
    const QImage small(4, 3, QImage::Format_RGB32);
    for (int i = 0; i < 1000; ++i)
        images << qMakePair(small, QStringLiteral("p%1.png").arg(i));
    canvas.model.loadImages(images, -1, nullptr, nullptr);
    int spacing = 1;
    for (auto _ : state) {
        // Alternates 2, 1, 2, ... so that no call repeats the spacing of the one before it.
        spacing = spacing == 1 ? 2 : 1;
        canvas.item->setSpacing(spacing);
    }
    state.counters["pages"] = canvas.item->pageCount();
}
BENCHMARK(BM_PrintLayout1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintPreviewPage20(benchmark::State &state)
{
    PrintBenchCanvas canvas;
    QList<QPair<QImage, QString>> images;
    for (int i = 0; i < 20; ++i)
        images << qMakePair(printBenchPhoto(QSize(2000, 1500), i), QStringLiteral("p%1.jpg").arg(i));
    canvas.model.loadImages(images, -1, nullptr, nullptr);
    canvas.item->setTitleTextEnabled(true);
    const QSize page = canvas.item->pagePixelSize(false);
    // Fits the page's height to 900 pixels: a page of 700 x 1000 would give zoom 0.9 and a target
    // of 630 x 900.
    const double zoom = 900.0 / page.height();
    QImage target(qRound(page.width() * zoom), 900, QImage::Format_ARGB32_Premultiplied);
    const QRectF bounds = canvas.item->boundingRect();
    const QRectF firstPage(canvas.item->boundingRect().left(), bounds.top(), page.width(), page.height());
    for (auto _ : state) {
        // Without the clearing, each paint would blend over the picture of the previous iteration.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        // Scale comes first so that the translation counts in page units: with the page's corner
        // at (-300, -400) and zoom 0.9, the point (-200, -400) moves to (100, 0) and lands on (90,
        // 0).
        painter.scale(zoom, zoom);
        painter.translate(-firstPage.topLeft());
        canvas.item->paint(&painter, firstPage);
    }
    state.counters["cells"] = canvas.item->cellPerPage();
}
BENCHMARK(BM_PrintPreviewPage20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintPage20x24MP(benchmark::State &state)
{
    const QString pdf = gPrintBenchDir + QStringLiteral("/page.pdf");
    double peakMb = 0;
    double boundMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Lowers the high-water mark to the present use, so that VmHWM read later belongs to this
        // run. The baseline is taken before the photos exist, hence they count in the growth.
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        double bytes = 0;
        {
            // The canvas, photos and printer live in this block and are torn down while timing is
            // paused. The peak can still be read afterwards, as the mark does not fall when memory
            // is freed.
            PrintBenchCanvas canvas;
            QList<QPair<QImage, QString>> images;
            for (int i = 0; i < 20; ++i)
                images << qMakePair(printBenchPhoto(QSize(6000, 4000), i), QStringLiteral("p%1.jpg").arg(i));
            canvas.model.loadImages(images, -1, nullptr, nullptr);
            // From here this list keeps no photo alive during the print.
            images.clear();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setResolution(300);
            printer.setPageLayout(canvas.item->pageLayout());
            // Starts at (0, 0) because the printer's painter has its origin at the corner of the
            // printable area, not of the paper. A4 less 5 mm margins is 200 x 287 mm, about 2362 x
            // 3390 pixels.
            const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(300).size());
            // 4 x 5 cells of 40 x 50 mm: 472 x 590 pixels each at 300 dpi.
            bytes = 20.0 * 6000 * 4000 * 4 + 20.0 * 472 * 590 * 4;
            state.ResumeTiming();
            // Resolution and area must match those given to printPage below.
            canvas.item->preparePrint(300, area);
            QPainter painter;
            if (!painter.begin(&printer)) {
                state.SkipWithError("cannot open the PDF printer");
                return;
            }
            canvas.item->printPage(&painter, 1, 300, area);
            // Finishes the PDF inside the timed part, before its size is checked.
            painter.end();
            canvas.item->printFinished();
            state.PauseTiming();
        }
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0 || !QFileInfo(pdf).size()) {
            state.SkipWithError("cannot read the memory figures or no PDF was written");
            return;
        }
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        // 1.92e9 bytes of photos plus 22.3e6 of scaled copies, with a tenth added, come to about
        // 2037.5 MB.
        boundMb = bytes * 1.1 / (1 << 20);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = boundMb;
}
BENCHMARK(BM_PrintPage20x24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Outlives the benchmark run, since it is destroyed only after runAppBenchmarks has returned;
    // its folder goes with it.
    QTemporaryDir data;
    gPrintBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    QDir().mkpath(gPrintBenchDir);
    return runAppBenchmarks(argc, argv);
}

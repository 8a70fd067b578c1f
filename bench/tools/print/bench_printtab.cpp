// The Print tab as a user meets it, over one PDF printer on A4:
//   BM_PrintTabShown: the tab built, shown and painted once.
//   BM_PrintCellSize100: with 100 photos, a change of cell size in the panel's
//     list: the layout, the cell size label and the repaint of the visible page.
//   BM_PrintLoad20x12MP: LV_BENCH_DIR's 20 generated 4000 x 3000 JPEGs
//     (photo-01.jpg ...) added through the tab's loadFiles, each decoded whole
//     with its strip thumbnail, one after another on the GUI thread.
// printtab_peers.sh runs it beside vips copying the same files one by one.
#include "LvBench.h"
#include "../../app/AppBench.h"

#include "CoConfig.h"
#include "GraphicsView.h"
#include "PrintControlFrame.h"
#include "PrintDialog.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "PrintWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

namespace {

QString gPrintTabBenchDir;

class PrintTabBenchSource : public PrintPrinterSource
{
public:
    QList<Printer> printers() override
    {
        return {Printer{QStringLiteral("pdf"), QStringLiteral("PDF"), true, {QPageSize(QPageSize::A4)}}};
    }
    QPrinter *createPrinter(const QString &) override
    {
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    }
};

PrintTabBenchSource gPrintTabSource;

std::unique_ptr<PrintWidget> shownPrintTab()
{
    CoConfig::deleteCategory(QStringLiteral("Print"));
    std::unique_ptr<PrintWidget> tab(new PrintWidget);
    tab->resize(1400, 900);
    tab->show();
    tab->repaint();
    QApplication::processEvents();
    return tab;
}

QImage printTabBenchPhoto(const QSize &size, int i)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 150) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor::fromHsv((i * 71) % 360, 120, 250));
    painter.drawEllipse(QPoint(size.width() / 4 + i * size.width() / 60, size.height() / 2), size.height() / 4,
                        size.height() / 4);
    return image;
}

// photo-01.jpg ... photo-20.jpg of 12 MP, made once.
QStringList printTabBenchFiles()
{
    QStringList files;
    for (int i = 1; i <= 20; ++i) {
        const QString path = QStringLiteral("%1/photo-%2.jpg").arg(gPrintTabBenchDir).arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path) && !printTabBenchPhoto(QSize(4000, 3000), i).save(path, "jpg", 90))
            return {};
        files << path;
    }
    return files;
}

void BM_PrintTabShown(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<PrintWidget> tab = shownPrintTab();
        state.PauseTiming();
        tab.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintTabShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintCellSize100(benchmark::State &state)
{
    std::unique_ptr<PrintWidget> tab = shownPrintTab();
    QList<QPair<QImage, QString>> images;
    for (int i = 0; i < 100; ++i)
        images << qMakePair(printTabBenchPhoto(QSize(1600, 1200), i), QStringLiteral("p%1.jpg").arg(i));
    tab->listModel()->loadImages(images, -1, nullptr, nullptr);
    QApplication::processEvents();
    QComboBox *cells = tab->controlFrame()->cellSizeComboBox();
    if (cells->count() < 3) {
        state.SkipWithError("the paper-photo size list is missing");
        return;
    }
    int entry = 1;
    for (auto _ : state) {
        entry = entry == 1 ? 2 : 1;
        cells->setCurrentIndex(entry);
        tab->controlFrame()->repaint();
        tab->graphicsView()->viewport()->repaint();
    }
    state.counters["pages"] = tab->graphicsItem()->pageCount();
}
BENCHMARK(BM_PrintCellSize100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintLoad20x12MP(benchmark::State &state)
{
    const QStringList files = printTabBenchFiles();
    if (files.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    std::unique_ptr<PrintWidget> tab = shownPrintTab();
    for (auto _ : state) {
        tab->loadFiles(files);
        state.PauseTiming();
        if (tab->listModel()->rowCount() != files.size()) {
            state.SkipWithError("not every photo was added");
            return;
        }
        tab->listModel()->removeRows(0, tab->listModel()->rowCount());
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintLoad20x12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gPrintTabBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    QDir().mkpath(gPrintTabBenchDir);
    PrintDialog::setPrinterSource(&gPrintTabSource);
    // A screen's resolution, whatever the offscreen platform reports.
    PrintControlFrame::setPreviewDpiForTesting(96);
    return runAppBenchmarks(argc, argv);
}

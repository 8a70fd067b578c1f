// The editor tab showing a photo: from EditorArea::loadImage to the first frame
// painted at fit in a 1920 x 1080 view, and from one undo to its frame, for
// generated 24, 60 and 100 megapixel photos, with the memory that opening adds as a
// multiple of the photo's bytes; and the first show of the tab.
// bench/editor/canvas/display.sh times vips resize of the same photo to the fitted
// size beside them.
#include "../../PaintCounter.h"
#include "CanvasBench.h"
#include "InvertMode.h"
#include "CoResource.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorModeFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "LvBench.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

using CanvasBench::statusKb;

// A window whose canvas view is 1920 x 1080, with the bench mode in the basic slot.
struct Tab
{
    CanvasBench::InvertModeSlot mode;
    PaintCounter paints;
    QWidget window;
    EditorWidget *tab = nullptr;

    Tab()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new EditorWidget(&window);
        layout->addWidget(tab);
        window.resize(1920, 1200);
        window.show();
        QCoreApplication::processEvents();
        GraphicsView *view = tab->editorArea()->graphicsView();
        window.resize(window.size() + QSize(1920, 1080) - view->size());
        QCoreApplication::processEvents();
        view->viewport()->installEventFilter(&paints);
    }
    EditorArea *area() const { return tab->editorArea(); }
    GraphicsView *view() const { return area()->graphicsView(); }
    bool sized() const { return view()->size() == QSize(1920, 1080); }
    void paint() const { view()->viewport()->repaint(); }
};

QImage photo(int megapixels)
{
    return CanvasBench::photo(megapixels, QImage::Format_ARGB32_Premultiplied);
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    const QImage image = photo(megapixels);
    Tab tab;
    if (!tab.sized()) {
        state.SkipWithError("the view is not 1920 x 1080");
        return;
    }
    EditorArea *area = tab.area();

    // What opening adds: the photo is in memory already, as the loader hands it over.
    tab.paint();
    const qint64 before = statusKb("VmRSS:");
    const bool peakReset = CanvasBench::resetPeak();
    area->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(image));
    tab.paint();
    const qint64 after = statusKb("VmRSS:");
    const qint64 peak = peakReset ? statusKb("VmHWM:") : -1;
    const double bytes = double(image.sizeInBytes());

    for (auto _ : state) {
        state.PauseTiming();
        area->unloadImage();
        tab.paint();
        state.ResumeTiming();
        area->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(image));
        tab.paint();
    }
    if (!area->bottomFrame()->isFitZoom(tab.view()))
        state.SkipWithError("the photo is not at fit");
    if (tab.paints.count < 2 * int(state.iterations()))
        state.SkipWithError("the view did not paint every frame");
    state.counters["fit_scale"] = tab.view()->zoom();
    state.counters["open_x_photo"] = double(after - before) * 1024 / bytes;
    state.counters["peak_x_photo"] = peak < 0 ? -1.0 : double(peak - before) * 1024 / bytes;
}
BENCHMARK(BM_OpenToFirstFrame)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoToFrame(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    const QImage image = photo(megapixels);
    QImage inverted = image.copy();
    inverted.invertPixels();
    Tab tab;
    EditorArea *area = tab.area();
    area->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(image));
    tab.paint();
    auto *mode = static_cast<EditorModeFrame *>(area->topFrame()->currentModeFrame());
    ActionProperty invert(QStringLiteral("Invert"), QVariantMap());
    invert.setActionName(QStringLiteral("Invert"));

    for (auto _ : state) {
        state.PauseTiming();
        area->setImage(inverted, 0);
        mode->historyAdd(inverted, invert, 100, true);
        tab.paint();
        state.ResumeTiming();
        area->undo();
        tab.paint();
        state.PauseTiming();
        area->_finishAnimation();
        state.ResumeTiming();
    }
    if (area->historyManager()->undoCount() != 0)
        state.SkipWithError("the undo did not happen");
}
BENCHMARK(BM_UndoToFrame)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tab made, shown and painted once, empty.
void BM_FirstShow(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Tab> tab(new Tab);
        tab->paint();
        state.PauseTiming();
        tab.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShow)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The tab's theme images and texts come from the bundle, as in the program.
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

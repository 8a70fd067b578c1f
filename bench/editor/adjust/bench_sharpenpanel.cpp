// The sharpen panel in an editor tab on the generated 6000 x 4000 photo: one slider
// change until its preview is shown (the request handed to the filter thread, the
// full-size run, the result back on the window's thread and the canvas repainted),
// beside the worker alone on the same photo through the panel's controller. The
// radius is the panel's default level for the photo (12.5) or the one given.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../EditorBench.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertySharpen.h"
#include "EditorWidget.h"
#include "FilterSharpenWorker.h"
#include "FilterWorkerControllerHolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using EditorBench::spinUntil;

// An editor tab with the photo loaded and the sharpen panel open on it.
struct Tab
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorPropertySharpen *panel = nullptr;

    Tab()
    {
        EditorPropertyBox::setWidgetMaker(
            [](const QString &, EditorArea *area) { return new EditorPropertySharpen(area); });
        tab = EditorBench::openTab(window, BenchKernels::image24());
        EditorPropertyBox *box = tab->editorArea()->propertyBox();
        box->showPropertyWidget(QStringLiteral("Sharpen"));
        panel = qobject_cast<EditorPropertySharpen *>(box->currentWidget());
    }
    ~Tab() { EditorPropertyBox::setWidgetMaker(nullptr); }

    // Waits for the preview of the run whose parameter key has value.
    bool previewShows(const QString &key, double value) const
    {
        return spinUntil([&] { return panel->lastActionProperty().parameters().value(key).toDouble() == value; });
    }
};

void BM_SliderToPreview(benchmark::State &state)
{
    Tab tab;
    const QString amountKey = QStringLiteral("amount");
    if (!tab.panel || !tab.previewShows(amountKey, tab.panel->amountBox()->value())) {
        state.SkipWithError("the panel did not preview");
        return;
    }
    if (state.range(0) > 0) {
        const float radius = float(state.range(0)) / 10.0f;
        tab.panel->radiusBox()->setValue(radius);
        tab.previewShows(QStringLiteral("radius"), radius);
    }
    int amount = 60;
    QElapsedTimer clock;
    double runMs = 0;
    double paintMs = 0;
    for (auto _ : state) {
        amount = amount == 60 ? 61 : 60;
        clock.start();
        tab.panel->amountBox()->setValue(amount);
        if (!tab.previewShows(amountKey, amount)) {
            state.SkipWithError("no preview");
            return;
        }
        runMs += clock.nsecsElapsed() / 1e6;
        // The canvas repaints with the new preview.
        clock.start();
        EditorBench::paintNow(tab.window);
        paintMs += clock.nsecsElapsed() / 1e6;
    }
    state.counters["run_ms"] = runMs / double(state.iterations());
    state.counters["paint_ms"] = paintMs / double(state.iterations());
    if (tab.panel->isPreviewScaled())
        state.SkipWithError("the preview was reduced");
    state.counters["threads"] = FilterWorkerControllerHolder::instance()->controller()->threadCount();
    state.counters["source_format"] = tab.panel->sourceImage().format();
    state.SetLabel(QStringLiteral("radius %1").arg(tab.panel->radiusBox()->value()).toStdString());
}
BENCHMARK(BM_SliderToPreview)->Arg(0)->Arg(42)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The curves tool in an editor tab on the generated 6000 x 4000 photo: one curve
// change from the curve editor's signal until its preview is shown (the task handed
// to the filter thread, the full-size "Lut" pass, the result and its histogram back
// on the window's thread and the canvas repainted), beside the curve worker alone on
// the same photo through the filter controller, with its peak memory above the
// photo. The panel's task runs at once (no gathering delay), so the figure is the
// work itself.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../EditorBench.h"
#include "../../ProcessMemory.h"

#include "CoResource.h"
#include "Curve.h"
#include "EditorArea.h"
#include "EditorCurveFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyCurve.h"
#include "EditorWidget.h"
#include "FilterCurveWorker.h"
#include "FilterWorkerControllerHolder.h"

#include <QApplication>

namespace {

// The S curve of the peer's tables: shadows down, highlights up.
Curve sCurve(int shift)
{
    Curve curve;
    curve.channel(0)->points.insert(64, 44 + shift);
    curve.channel(0)->points.insert(192, 212 - shift);
    return curve;
}

struct CurvesTab
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorPropertyCurve *panel = nullptr;

    CurvesTab()
    {
        tab = EditorBench::openTab(window, BenchKernels::image24());
        EditorPropertyBox *box = tab->editorArea()->propertyBox();
        box->showPropertyWidget(QStringLiteral("Curve"));
        panel = qobject_cast<EditorPropertyCurve *>(box->currentWidget());
        if (panel)
            panel->setTaskFastMode(true);
    }

    bool previewShows(const Curve &curve) const
    {
        return EditorBench::spinUntil([&] {
            return !panel->isTaskRunning()
                   && panel->lastActionProperty().value(QStringLiteral("curve")).value<Curve>() == curve;
        });
    }
};

void BM_CurveToPreview(benchmark::State &state)
{
    CurvesTab tab;
    if (!tab.panel || !tab.previewShows(Curve())) {
        state.SkipWithError("the panel did not preview");
        return;
    }
    int shift = 0;
    for (auto _ : state) {
        shift = shift == 0 ? 1 : 0;
        const Curve curve = sCurve(shift);
        tab.panel->curveFrame()->setCurve(curve);
        emit tab.panel->curveFrame()->curveChanged();
        if (!tab.previewShows(curve)) {
            state.SkipWithError("no preview");
            return;
        }
        tab.window.repaint();
    }
    if (tab.panel->isPreviewScaled())
        state.SkipWithError("the preview was reduced");
    state.counters["threads"] = FilterWorkerControllerHolder::instance()->controller()->threadCount();
}
BENCHMARK(BM_CurveToPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LutPass(benchmark::State &state)
{
    FilterCurveWorker worker;
    const ActionProperty property(QString(), {{QStringLiteral("curve"), QVariant::fromValue(sCurve(0))},
                                              {QStringLiteral("amount"), 100}});
    const QImage &photo = BenchKernels::image24();
    ProcessMemory::peakAboveSource(state, photo, [&] {
        BenchKernels::Runner runner(&worker);
        BenchKernels::controller().processImage(nullptr, &runner, photo, property, 0, 0, 100);
        return runner.result;
    });
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_LutPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "--dump FILE" writes the photo for the peer.
LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0) {
        QCoreApplication app(argc, argv);
        return BenchKernels::dumpImage24(argv[2]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

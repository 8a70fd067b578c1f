// The batch editor's generated filters on a generated 24 MP photo: a recipe of
// "Color" (saturation 30, contrast 20), "Sharpen" at its second level and
// "Vignette" at its second level, run by the tab's chain from the geometry image
// until the tab shows the result; a vignette change, which the chain runs again
// from the stored input of the curve stage; and the vignette step alone on that
// input through its own processor, the yardstick of the change. The recipe run
// reports the most memory above what the process held before it
// ("peak_mb_above_source") beside the bound of four stage images and one scratch
// image ("boundMB"). filters_peers.sh runs it beside python3-opencv.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"

#include "BatchControlFrame.h"
#include "BatchEditorBench.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoSliderBox.h"
#include "FilterBatchParameter.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <memory>

namespace {

QString gFiltersPhoto;

bool filtersChooseLevel(const BatchControlFrame *panel, const char *filter, int level)
{
    auto *combo = qobject_cast<QComboBox *>(BatchEditorBench::recipeControl(panel, filter, "amount"));
    const int index = combo ? combo->findData(level) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// A tab showing the photo with the recipe applied; null when it cannot be made.
BatchWidget *filtersTab()
{
    if (!PhotoFixture::makeJpeg(gFiltersPhoto))
        return nullptr;
    auto *tab = new BatchWidget;
    tab->loadFiles({gFiltersPhoto});
    BatchControlFrame *panel = tab->controlFrame();
    auto *saturation = qobject_cast<CoSliderBox *>(BatchEditorBench::recipeControl(panel, "Color", "saturation"));
    auto *contrast = qobject_cast<CoSliderBox *>(BatchEditorBench::recipeControl(panel, "Color", "contrast"));
    BatchEditorBench::waitUntil([tab] { return !tab->previewImage().isNull(); });
    if (!BatchEditorBench::waitIdle(tab) || tab->previewImage().isNull() || !saturation || !contrast) {
        delete tab;
        return nullptr;
    }
    saturation->setValue(30);
    contrast->setValue(20);
    if (!filtersChooseLevel(panel, "Sharpen", 2) || !filtersChooseLevel(panel, "Vignette", 2)) {
        delete tab;
        return nullptr;
    }
    tab->processing()->startBatch(BatchWidgetPrivate::State::FilterGroup0, false);
    if (!BatchEditorBench::waitIdle(tab) || panel->filterList(0).size() != 2 || panel->filterList(1).size() != 1) {
        delete tab;
        return nullptr;
    }
    return tab;
}

void BM_RecipeFilters(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(filtersTab());
    if (!tab) {
        state.SkipWithError("no recipe preview");
        return;
    }
    const QImage source = tab->processing()->sourceImage().qImage();
    ProcessMemory::peakAboveSource(state, source, [&tab] {
        tab->processing()->startBatch(BatchWidgetPrivate::State::FilterGroup0, false);
        if (!BatchEditorBench::waitIdle(tab.get()))
            return QImage();
        return tab->previewImage();
    });
    state.counters["boundMB"] = 5.0 * double(source.sizeInBytes()) / (1 << 20);
}
BENCHMARK(BM_RecipeFilters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What a vignette change runs: the curve stage on from its stored input.
void BM_VignetteChange(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(filtersTab());
    if (!tab) {
        state.SkipWithError("no recipe preview");
        return;
    }
    for (auto _ : state) {
        tab->processing()->startBatch(BatchWidgetPrivate::State::Curve, false);
        if (!BatchEditorBench::waitIdle(tab.get()))
            state.SkipWithError("the chain did not finish");
    }
}
BENCHMARK(BM_VignetteChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The vignette step alone on the same input and parameters, through a processor.
void BM_VignetteStepAlone(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(filtersTab());
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterVignetteWorker")));
    if (!tab || !worker) {
        state.SkipWithError("no recipe preview");
        return;
    }
    const QImage input = tab->processing()->curveSourceImage();
    const auto entries = tab->controlFrame()->filterList(1);
    worker->setPresetImageSize(input.size());
    const ActionProperty action = worker->actionPropertyFromBatchParameter(entries.first().second);
    FilterProcessor processor;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::processFinished, [&done](QImage, ActionProperty, int) {
        done = true;
    });
    for (auto _ : state) {
        done = false;
        processor.processImage(worker.get(), input, action, 0, 0, 100);
        BatchEditorBench::waitUntil([&done] { return done; });
    }
}
BENCHMARK(BM_VignetteStepAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    const QString folder = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gFiltersPhoto = folder + QStringLiteral("/filters24mp.jpg");
    return runAppBenchmarks(argc, argv);
}

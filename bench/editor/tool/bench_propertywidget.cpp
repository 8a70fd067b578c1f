// A tool opened in the editor tab on a generated 24, 60 and 100 megapixel photo:
// from EditorPropertyBox::showPropertyWidget to the first preview shown, the source
// reduced to a 2880 x 1800 screen and one light run (an inversion) on it; and an
// apply of that tool, which runs once at full size, with the memory it adds as a
// multiple of the photo's bytes. bench/editor/tool/propertywidget.sh times vips
// resize of the same photo to the same reduced size beside them.
#include "../EditorBench.h"
#include "../canvas/CanvasBench.h"
#include "LvBench.h"

#include "CoResource.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorWidget.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "HistoryManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using CanvasBench::statusKb;

// The screen a preview is reduced to: the offscreen platform's own is smaller, and
// the widget takes the larger of its screen and the size it asks for.
const QSize kScreen(2880, 1800);

class InvertWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        QImage out = image.copy();
        out.invertPixels();
        return out;
    }
};

class BenchTool : public EditorPropertyWidget
{
public:
    explicit BenchTool(EditorArea *area)
        : EditorPropertyWidget(area)
        , mWorker(new InvertWorker)
    {
        adoptWorker(mWorker);
        addCompareButton(CompareSplit);
        addCancelButton();
        addApplyButton();
    }

    bool hasPreview() const { return !mPreview.isNull(); }
    void apply() { finishPropertyWidget(mPreview); }

    void enter() override
    {
        EditorPropertyWidget::enter();
        prepareSourceImage(true, kScreen);
    }
    void leave() override
    {
        mPreview = QImage();
        EditorPropertyWidget::leave();
    }

protected:
    ActionProperty makeProperty(bool) override { return ActionProperty(QStringLiteral("Invert"), QVariantMap()); }
    void onSourceImagePrepared() override { runFilter(sourceImage(), makeProperty(false)); }
    void onFilterStarted(const QImage &image, ActionProperty property, bool) override
    {
        filterProcessor()->processImage(mWorker, image, property, 0, 0, 100);
    }
    void onFilterFinished(const QImage &image, ActionProperty &, int) override
    {
        mPreview = image;
        setPreviewImage(image);
    }

private:
    InvertWorker *mWorker;
    QImage mPreview;
};

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// An editor tab with the photo loaded and the bench tool in its property box.
struct Tab
{
    QWidget window;
    EditorWidget *tab = nullptr;

    explicit Tab(const QImage &photo)
    {
        EditorPropertyBox::setWidgetMaker([](const QString &, EditorArea *area) { return new BenchTool(area); });
        tab = EditorBench::openTab(window, photo);
    }
    ~Tab() { EditorPropertyBox::setWidgetMaker(nullptr); }

    EditorArea *area() const { return tab->editorArea(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    BenchTool *tool() const { return static_cast<BenchTool *>(box()->propertyWidget(QStringLiteral("Bench"))); }
    bool open() const
    {
        box()->showPropertyWidget(QStringLiteral("Bench"));
        BenchTool *t = tool();
        return spinUntil([t] { return t->hasPreview(); });
    }
};

void BM_OpenToFirstPreview(benchmark::State &state)
{
    const QImage photo = CanvasBench::photo(int(state.range(0)), QImage::Format_ARGB32_Premultiplied);
    Tab tab(photo);
    for (auto _ : state) {
        if (!tab.open()) {
            state.SkipWithError("no preview");
            return;
        }
        state.PauseTiming();
        tab.box()->hidePropertyWidget();
        spinUntil([&] { return !tab.area()->isWaiting(); });
        state.ResumeTiming();
    }
    BenchTool *tool = tab.tool();
    tab.open();
    if (!tool->isPreviewScaled())
        state.SkipWithError("the preview was not reduced");
    state.counters["preview_w"] = tool->sourceImageSize().width();
    state.counters["preview_h"] = tool->sourceImageSize().height();
    state.counters["scale"] = tool->imageScaleX();
}
BENCHMARK(BM_OpenToFirstPreview)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One apply from the open tool: the full-size run, the history entry and the new
// picture. Memory: the most it added above what the tab held with the tool open.
void BM_ApplyFullSize(benchmark::State &state)
{
    const QImage photo = CanvasBench::photo(int(state.range(0)), QImage::Format_ARGB32_Premultiplied);
    const double bytes = double(photo.sizeInBytes());
    double worstPeak = 0;
    std::unique_ptr<Tab> tab;
    for (auto _ : state) {
        state.PauseTiming();
        tab.reset();
        tab.reset(new Tab(photo));
        if (!tab->open()) {
            state.SkipWithError("no preview");
            return;
        }
        HistoryManager *history = tab->area()->historyManager();
        const int entries = history->entryCount();
        const qint64 before = statusKb("VmRSS:");
        const bool peakReset = CanvasBench::resetPeak();
        state.ResumeTiming();
        tab->tool()->apply();
        EditorArea *area = tab->area();
        if (!spinUntil([&] { return history->entryCount() == entries + 1 && !area->isWaiting(); })) {
            state.SkipWithError("the apply did not finish");
            return;
        }
        state.PauseTiming();
        const qint64 peak = peakReset ? statusKb("VmHWM:") : -1;
        if (peak >= 0)
            worstPeak = qMax(worstPeak, double(peak - before) * 1024 / bytes);
        if (area->qImage().size() != photo.size())
            state.SkipWithError("the apply changed the size");
        state.ResumeTiming();
    }
    tab.reset();
    state.counters["apply_peak_x_photo"] = worstPeak;
}
BENCHMARK(BM_ApplyFullSize)->Arg(24)->Arg(60)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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

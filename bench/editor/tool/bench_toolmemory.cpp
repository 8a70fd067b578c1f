// What a day of editing leaves held: the editor tab opens a generated 24 megapixel
// photo, twenty tools of the catalogue are applied one after another, each opened
// from its button and applied with its Apply button once its first preview shows,
// and the photo is closed without saving (the save question answered No). The
// resident memory above what the process held before the first photo is read
// after the close, once the workers' image pool has let its idle buffers go; then
// the same session runs a second time and the memory it added is read likewise.
// bench/editor/tool/toolmemory.sh judges both against their bounds.
#include "../EditorBench.h"
#include "../canvas/CanvasBench.h"
#include "LvBench.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "EditorWidget.h"
#include "HistoryManager.h"

#include <QApplication>

namespace {

using CanvasBench::statusKb;
using EditorBench::closeWithoutSaving;
using EditorBench::shownTool;
using EditorBench::spinUntil;

// Adjustments, effects, distortions and the multi-stage tools with caches of their
// own (HDR, dehaze, magic colour, highlights and shadows).
const char *const kTools[] = {"Hdr",        "Dehaze",       "MagicColor", "HighlightShadow", "Bloom",
                              "Miniature",  "Sharpen",      "Blur",       "Vignette",        "FilmGrain",
                              "AutoLevel",  "AutoContrast", "RemoveColorCast", "Colorize",   "GradientMap",
                              "BWAdjust",   "Kaleidoscope", "Swirl",      "TypeMask",        "Lightbeam"};

// Longer than the image pool's idle time, after which its free buffers go.
const int kSettleMs = 4000;

// Opens the tool from its catalogue button and applies it once its first preview
// shows; false when it did not apply.
bool applyTool(EditorArea *area, const QString &id)
{
    CoIconButton *button = area->sideFrame() ? area->sideFrame()->toolButton(id) : nullptr;
    if (!button)
        return false;
    HistoryManager *history = area->historyManager();
    const int entries = history->entryCount();
    button->click();
    EditorPropertyWidget *tool = nullptr;
    if (!spinUntil([&] { return (tool = shownTool(area)) != nullptr; }))
        return false;
    if (!spinUntil([&] {
            return !tool->isTaskRunning() && !tool->isInternalRequestPending() && tool->applyButton()
                   && tool->applyButton()->isEnabled() && !tool->currentImage().isNull();
        }))
        return false;
    tool->applyButton()->click();
    return spinUntil([&] { return history->entryCount() == entries + 1 && !tool->isVisible() && !area->isWaiting(); });
}

void settle()
{
    spinUntil([] { return false; }, kSettleMs);
}

// One session: open, the twenty tools, close. False when a tool did not apply.
bool session(EditorWidget *tab, const QImage &photo, QString *failed)
{
    EditorArea *area = tab->editorArea();
    area->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(photo));
    QCoreApplication::processEvents();
    for (const char *id : kTools) {
        if (!applyTool(area, QString::fromLatin1(id))) {
            *failed = QString::fromLatin1(id);
            return false;
        }
    }
    if (!closeWithoutSaving(tab)) {
        *failed = QStringLiteral("close");
        return false;
    }
    settle();
    return true;
}

void BM_TwentyToolsThenClose(benchmark::State &state)
{
    const QImage photo = CanvasBench::photo(24, QImage::Format_ARGB32_Premultiplied);
    EditorBasicMode::registerModule();
    QWidget window;
    EditorWidget *tab = EditorBench::showTab(window);
    settle();
    const qint64 startKb = statusKb("VmRSS:");
    double afterFirstMb = 0;
    double secondAddedMb = 0;
    for (auto _ : state) {
        QString failed;
        if (!session(tab, photo, &failed)) {
            state.SkipWithError(qPrintable(QStringLiteral("did not apply: ") + failed));
            return;
        }
        const qint64 afterFirstKb = statusKb("VmRSS:");
        if (!session(tab, photo, &failed)) {
            state.SkipWithError(qPrintable(QStringLiteral("did not apply again: ") + failed));
            return;
        }
        const qint64 afterSecondKb = statusKb("VmRSS:");
        if (startKb < 0 || afterFirstKb < 0 || afterSecondKb < 0) {
            state.SkipWithError("cannot read the memory figures");
            return;
        }
        afterFirstMb = double(afterFirstKb - startKb) / 1024.0;
        secondAddedMb = double(afterSecondKb - afterFirstKb) / 1024.0;
    }
    state.counters["tools"] = double(sizeof(kTools) / sizeof(kTools[0]));
    state.counters["start_mb"] = double(startKb) / 1024.0;
    state.counters["above_start_after_close_mb"] = afterFirstMb;
    state.counters["second_round_added_mb"] = secondAddedMb;
    state.counters["photo_mb"] = double(photo.sizeInBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TwentyToolsThenClose)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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

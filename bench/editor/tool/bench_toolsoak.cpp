// Memory over a long session: fifty times over, the editor tab opens a generated
// 24 megapixel JPEG from disk, three tools drawn at random from the whole catalogue
// are opened from their buttons and applied with Apply once their first preview
// shows, two undos and a redo follow, and the photo is closed without saving (the
// save question answered No). The resident memory is read half a second after each
// close, and so is the heap the allocator has handed out, which tells a leak from
// freed memory the process keeps. bench/editor/tool/toolsoak.sh judges the highest
// reading above the start and the trend over the last 25 closes. A tool that applies
// nothing at its starting values has its first number box stepped; one that does
// not apply so either (one that wants a click on the picture, or shows a message
// instead) is left out of the draw once it has been found so. Each tool's work is
// let end before the next tool or the undos, as the busy overlay makes a user wait;
// a tool that has not ended after five minutes stops the run, with what is still
// open or running. LV_BENCH_SOAK_CYCLES and LV_BENCH_SOAK_SEED change the number of
// cycles (50) and the draw (1). The heap has the bounds the
// program's main() gives it (CoSys::initHeap). The workers run at a background
// priority: on a machine busy with other work at the normal one, a replay of a
// 24 MP undo took over two minutes beside a full test run,
// hence the wait of five minutes for an undo or redo to end.
#include "../EditorBench.h"
#include "../canvas/CanvasBench.h"
#include "LvBench.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorPanel.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "EditorWidget.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <malloc.h>
#include <random>

namespace {

using CanvasBench::statusKb;
using EditorBench::closeWithoutSaving;
using EditorBench::shownTool;
using EditorBench::spinUntil;

// A tool whose preview has not shown by then is taken for one that wants more than
// Apply.
const int kToolWaitMs = 60000;

bool idle(EditorArea *area)
{
    return !area->isWaiting() && !shownTool(area);
}

// Steps the first number box (or else the first slider) of a tool that applies
// nothing at its starting values (a neutral balance, a zero angle) once, as a
// user's arrow key in the box does.
void nudgeFirstValue(QWidget *tool)
{
    for (CoSliderBox *box : tool->findChildren<CoSliderBox *>()) {
        QAbstractSpinBox *spin = box->spinBoxWidget();
        if (!box->isVisible() || !box->isEnabled() || !spin)
            continue;
        spin->stepBy(box->value() < box->maximum() ? 1 : -1);
        return;
    }
    for (QAbstractSlider *slider : tool->findChildren<QAbstractSlider *>()) {
        if (!slider->isVisible() || !slider->isEnabled())
            continue;
        const int step = qMax(1, slider->pageStep());
        slider->setValue(slider->value() + step <= slider->maximum() ? slider->value() + step : slider->value() - step);
        return;
    }
}

// Applies an open tool or panel with its Apply button once canApply holds: within
// a short wait, or else after a value has been stepped once nothing runs in it
// (quiet); then waits a while for the step to land. Cancels it otherwise.
void applyOpen(EditorArea *area, QWidget *surface, QAbstractButton *apply, QAbstractButton *cancel,
               const std::function<bool()> &quiet, const std::function<bool()> &ready,
               const std::function<bool()> &applied)
{
    auto canApply = [&] { return quiet() && ready() && apply && apply->isEnabled(); };
    bool can = spinUntil(canApply, 3000);
    if (!can && spinUntil(quiet, kToolWaitMs)) {
        nudgeFirstValue(surface);
        can = spinUntil(canApply, kToolWaitMs);
    }
    if (!can) {
        if (cancel)
            cancel->click();
        spinUntil([&] { return idle(area); }, kToolWaitMs);
        return;
    }
    apply->click();
    spinUntil(applied, 120000);
}

// Nothing runs: no overlay, no tool or panel open, no replay. A tool's work that
// outlasts the waits above (a final render on the 24 MP photo) still lands in the
// history, so the next tool or the undos start only once this holds.
bool settled(EditorArea *area)
{
    return idle(area) && !EditorPanel::activePanel() && !area->historyManager()->isReplaying();
}

// What is open or running when the editor has not settled.
QString busyState(EditorArea *area)
{
    QStringList state;
    if (area->isWaiting())
        state << QStringLiteral("overlay up");
    if (EditorPropertyWidget *tool = shownTool(area))
        state << QStringLiteral("tool open%1").arg(tool->isTaskRunning() ? QStringLiteral(", its task running")
                                                                          : QString());
    if (EditorPanel *panel = EditorPanel::activePanel())
        state << QStringLiteral("%1 open%2%3%4")
                     .arg(QString::fromLatin1(panel->metaObject()->className()),
                          panel->isTaskRunning() ? QStringLiteral(", its task running") : QString(),
                          panel->isClosing() ? QStringLiteral(", closing") : QString(),
                          panel->waitingWidget()->isVisible() ? QStringLiteral(", its overlay up") : QString());
    if (area->historyManager()->isReplaying())
        state << QStringLiteral("replaying");
    return state.join(QStringLiteral("; "));
}

// Opens the tool from its catalogue button and applies it once its first preview
// shows; a tool of one click applies without a panel, a tool of a full-screen panel
// through the panel's Apply. A tool that opens but cannot be applied so is
// cancelled. Whether it applied is for the history to say once the editor has
// settled.
void tryTool(EditorArea *area, const QString &id)
{
    CoIconButton *button = area->sideFrame() ? area->sideFrame()->toolButton(id) : nullptr;
    if (!button || !button->isEnabled())
        return;
    HistoryManager *history = area->historyManager();
    const int entries = history->entryCount();
    auto applied = [&] {
        return history->entryCount() == entries + 1 && settled(area);
    };
    // A tool that answers with a message instead (the 3D tools without OpenGL here)
    // has it closed.
    bool refusedByMessage = false;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            refusedByMessage = true;
            dialog->reject();
        }
    });
    dismiss.start(100);
    button->click();
    if (refusedByMessage)
        return;
    EditorPropertyWidget *tool = nullptr;
    EditorPanel *panel = nullptr;
    if (!spinUntil(
            [&] {
                tool = shownTool(area);
                panel = EditorPanel::activePanel();
                return tool || panel || history->entryCount() > entries;
            },
            3000))
        return;
    if (tool)
        applyOpen(area, tool, tool->applyButton(), tool->cancelButton(),
                  [&] { return !tool->isTaskRunning() && !tool->isInternalRequestPending(); },
                  [&] { return !tool->currentImage().isNull(); }, applied);
    else if (panel)
        applyOpen(area, panel, panel->applyButton(), panel->cancelButton(),
                  [&] { return !panel->isTaskRunning(); }, [] { return true; }, applied);
}

// Deletes what was handed to deleteLater (a closed full-screen panel, a replaced
// tool's parts). The benchmark clicks from outside any event handler, and such a
// deletion asked for there waits for an event loop to return that never does here;
// the program's own loop takes it as soon as the click's handler has ended.
void dropDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

struct Cycle
{
    double residentMb = 0;
    double heapMb = 0;
};

void BM_SoakOpenToolsUndoClose(benchmark::State &state)
{
    const int cycles = qEnvironmentVariableIsSet("LV_BENCH_SOAK_CYCLES")
                           ? qMax(2, qEnvironmentVariableIntValue("LV_BENCH_SOAK_CYCLES"))
                           : 50;
    const unsigned seed = qEnvironmentVariableIsSet("LV_BENCH_SOAK_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("LV_BENCH_SOAK_SEED"))
                              : 1u;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/photo.jpg");
    if (!dir.isValid() || !CanvasBench::photo(24, QImage::Format_RGB32).save(path, "JPEG", 92)) {
        state.SkipWithError("cannot write the photo");
        return;
    }
    EditorBasicMode::registerModule();
    QWidget window;
    EditorWidget *tab = EditorBench::showTab(window);
    spinUntil([] { return false; }, 1000);
    EditorArea *area = tab->editorArea();
    const qint64 startKb = statusKb("VmRSS:");
    const qint64 startHeapKb = heapInUseKb();

    std::mt19937 draw(seed);
    QStringList catalogue;
    QStringList refused;
    QList<Cycle> readings;
    int applied = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            tab->loadImage(path);
            if (!spinUntil([&] { return !area->qImage().isNull() && !area->isWaiting(); })) {
                state.SkipWithError("the photo did not open");
                return;
            }
            if (catalogue.isEmpty())
                catalogue = area->sideFrame()->toolIds();
            HistoryManager *history = area->historyManager();
            int done = 0;
            QStringList drawn;
            while (done < 3) {
                QStringList usable = catalogue;
                for (const QString &id : qAsConst(refused))
                    usable.removeAll(id);
                if (usable.size() < 3) {
                    state.SkipWithError("fewer than three tools apply with Apply alone");
                    return;
                }
                const QString id = usable.at(int(draw() % unsigned(usable.size())));
                const int entries = history->entryCount();
                tryTool(area, id);
                const bool ended = spinUntil([&] { return settled(area); }, 300000);
                dropDeferred();
                if (!ended) {
                    std::fprintf(stderr, "cycle %d, %s: did not end (%s)\n", cycle + 1, qPrintable(id),
                                 qPrintable(busyState(area)));
                    state.SkipWithError("a tool did not end");
                    return;
                }
                if (history->entryCount() == entries + 1) {
                    ++done;
                    drawn << id;
                } else {
                    refused << id;
                    std::fprintf(stderr, "cycle %d, %s: left out of the draw\n", cycle + 1, qPrintable(id));
                }
            }
            applied += done;
            for (int step = 0; step < 3; ++step) {
                const int undoable = history->undoCount();
                if (step < 2)
                    area->undo();
                else
                    area->redo();
                const int want = step < 2 ? undoable - 1 : undoable + 1;
                // An undo that must rebuild the entry before it replays in the
                // background; the next step waits for that, as a user's would be
                // refused until then.
                if (!spinUntil(
                        [&] {
                            return history->undoCount() == want && !history->isReplaying() && !area->isWaiting();
                        },
                        300000)) {
                    std::fprintf(stderr, "cycle %d, %s: %s %d did not end (%d undoable, %d wanted, %s)\n", cycle + 1,
                                 qPrintable(drawn.join(QStringLiteral(", "))), step < 2 ? "undo" : "redo",
                                 step < 2 ? step + 1 : 1, history->undoCount(), want,
                                 history->isReplaying() ? "replaying" : "not replaying");
                    state.SkipWithError("an undo or redo did not end");
                    return;
                }
            }
            if (!closeWithoutSaving(tab)) {
                state.SkipWithError("the photo did not close");
                return;
            }
            dropDeferred();
            spinUntil([] { return false; }, 500);
            readings << Cycle{double(statusKb("VmRSS:") - startKb) / 1024.0,
                              double(heapInUseKb() - startHeapKb) / 1024.0};
            std::fprintf(stderr, "cycle %d, %s: resident %+.0f MB, heap %+.0f MB\n", cycle + 1,
                         qPrintable(drawn.join(QStringLiteral(", "))), readings.last().residentMb,
                         readings.last().heapMb);
        }
    }
    if (startKb < 0 || readings.isEmpty()) {
        state.SkipWithError("cannot read the memory figures");
        return;
    }
    // The highest reading, and the least-squares slope of the last half of the
    // readings (MB a cycle).
    double highest = 0;
    for (const Cycle &c : qAsConst(readings))
        highest = qMax(highest, c.residentMb);
    const int from = readings.size() / 2;
    const int n = readings.size() - from;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, hy = 0, hxy = 0;
    for (int i = from; i < readings.size(); ++i) {
        const double x = i;
        sx += x;
        sy += readings[i].residentMb;
        sxx += x * x;
        sxy += x * readings[i].residentMb;
        hy += readings[i].heapMb;
        hxy += x * readings[i].heapMb;
    }
    const double denominator = n * sxx - sx * sx;
    state.counters["cycles"] = readings.size();
    state.counters["tools_applied"] = applied;
    state.counters["tools_left_out"] = refused.size();
    state.counters["start_mb"] = double(startKb) / 1024.0;
    state.counters["highest_above_start_mb"] = highest;
    state.counters["last_above_start_mb"] = readings.last().residentMb;
    state.counters["heap_last_above_start_mb"] = readings.last().heapMb;
    state.counters["trend_mb_per_cycle"] = denominator > 0 ? (n * sxy - sx * sy) / denominator : 0;
    state.counters["heap_trend_mb_per_cycle"] = denominator > 0 ? (n * hxy - sx * hy) / denominator : 0;
    QStringList after;
    for (const Cycle &c : qAsConst(readings))
        after << QString::number(c.residentMb, 'f', 0);
    std::fprintf(stderr, "resident MB above the start after each close: %s\n", qPrintable(after.join(' ')));
    std::fprintf(stderr, "left out of the draw (not applied with Apply alone): %s\n",
                 qPrintable(refused.join(' ')));
}
BENCHMARK(BM_SoakOpenToolsUndoClose)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // The heap's bounds of the program's own main().
    CoSys::initHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

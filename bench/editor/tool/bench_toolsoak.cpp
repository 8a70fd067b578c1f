// Memory over a long session: fifty times over, the editor tab opens a generated
// 24 megapixel JPEG from disk, three tools are drawn at random and applied, two
// undos and a redo follow, and the photo is closed without saving (the save
// question answered No). The draw takes every tool once, in a shuffled order, before
// any tool comes again, so that the run uses each of them (the some 130 tools take
// 44 of the fifty cycles). The draw holds every tool a user reaches from the editor's
// bars: the catalogue's tools, opened from their buttons and applied with Apply
// once their first preview shows; each brush of the brush mode, chosen from its
// list, drawn with a drag of the mouse over the photo and applied with the brush
// page's Apply; each tab of the film and light panels and of the decoration panel,
// an entry of its list (a border type on the borders tab) chosen with the mouse
// and applied; and each kind of object of the object mode's insert row, added (an
// entry of its picker chosen where it has one, the photo's own file for a
// picture). The resident memory is read half a second after each close, and so is
// the heap the allocator has handed out, which tells a leak from freed memory the
// process keeps. bench/editor/tool/toolsoak.sh judges the highest reading above the
// start, the trend over the last 25 closes and the heap at the close after which
// every tool had been used once (what the tools keep once used, all together). A catalogue tool that applies nothing
// at its starting values has its first number box stepped; a tool that does not
// apply so either (one that wants a click on the picture, or shows a message
// instead, or a brush whose drag leaves nothing to apply) is left out of the draw
// once it has been found so. Each tool's work is let end before the next tool or
// the undos, as the busy overlay makes a user wait; a tool that has not ended after
// five minutes stops the run, with what is still open or running.
// LV_BENCH_SOAK_CYCLES and LV_BENCH_SOAK_SEED change the number of cycles (50) and
// the draw (1); LV_BENCH_SOAK_TOOLS, a comma-separated list of the names the run
// prints ("Blur", "Brush:Liquify", "Light:3", "Decoration:Borders",
// "Object:Filter"), takes its tools in turn instead of the draw, to follow what
// those tools keep. The heap has the bounds the program's main() gives it
// (CoSys::initHeap). The workers run at a background priority: on a machine busy
// with other work at the normal one, a replay of a 24 MP undo took over two minutes
// beside a full test run, hence the wait of five minutes for an undo or redo to end.
#include "../EditorBench.h"
#include "../canvas/CanvasBench.h"
#include "LvBench.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBorderPropWidget.h"
#include "EditorBrush.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationPropWidget.h"
#include "EditorFilmPanel.h"
#include "EditorFilmTabRegistry.h"
#include "EditorFilmWidget.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectShapeVectorListPopup.h"
#include "EditorObjectStickerListPopup.h"
#include "EditorPanel.h"
#include "EditorPropertyWidget.h"
#include "EditorShapePropWidget.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>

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

// What a draw's entry is opened from.
enum class Surface { Catalogue, Brush, Film, Light, Decoration, Object };

struct Tool
{
    QString name;
    Surface surface = Surface::Catalogue;
    // The brush's type, the tab's or the insert button's index.
    int index = 0;
};

EditorBasicMode *basicModeOf(EditorArea *area)
{
    return qobject_cast<EditorBasicMode *>(area->topFrame()->modeFrame(EditorTopFrame::BasicMode));
}

EditorBrushMode *brushModeOf(EditorArea *area)
{
    return qobject_cast<EditorBrushMode *>(area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
}

EditorObjectMode *objectModeOf(EditorArea *area)
{
    return qobject_cast<EditorObjectMode *>(area->topFrame()->modeFrame(EditorTopFrame::ObjectMode));
}

const char *const kDecorationTabs[] = {"Frames", "Shapes", "Borders"};
// The insert row's buttons in the order EditorObjectMode::insertButtons() gives them.
const char *const kObjectKinds[] = {"Sticker", "Image", "Figure", "Text", "Magnifier", "Filter", "Smart"};

// Everything the draw takes from: the catalogue, the brushes, the tabs of the film,
// light and decoration panels and the insert row, where each is offered.
QList<Tool> drawableTools(EditorArea *area)
{
    QList<Tool> tools;
    for (const QString &id : area->sideFrame()->toolIds())
        tools << Tool{id, Surface::Catalogue, 0};
    auto *layer = dynamic_cast<EditorBrushControlItem *>(area->brushControlItem());
    if (layer && brushModeOf(area)) {
        QList<EditorBrush *> brushes = layer->brushEngine()->factory()->brushList();
        std::sort(brushes.begin(), brushes.end(),
                  [](EditorBrush *a, EditorBrush *b) { return a->type() < b->type(); });
        for (EditorBrush *brush : qAsConst(brushes))
            tools << Tool{QStringLiteral("Brush:") + brush->configName(), Surface::Brush, brush->type()};
    }
    if (EditorBasicMode *basic = basicModeOf(area)) {
        // The editor's own panels are made with flags: every tab of theirs shows.
        if (!basic->filmButton()->isHidden())
            for (int i = 0; i < EditorFilmTabRegistry::entries(0, 1).size(); ++i)
                tools << Tool{QStringLiteral("Film:%1").arg(i + 1), Surface::Film, i};
        if (!basic->lightButton()->isHidden())
            for (int i = 0; i < EditorFilmTabRegistry::entries(1, 1).size(); ++i)
                tools << Tool{QStringLiteral("Light:%1").arg(i + 1), Surface::Light, i};
        if (!basic->frameButton()->isHidden())
            for (int i = 0; i < 3; ++i)
                tools << Tool{QStringLiteral("Decoration:") + QLatin1String(kDecorationTabs[i]),
                              Surface::Decoration, i};
    }
    if (EditorObjectMode *objects = objectModeOf(area)) {
        const QList<CoIconButton *> buttons = objects->insertButtons();
        for (int i = 0; i < buttons.size() && i < int(std::size(kObjectKinds)); ++i)
            if (!buttons.at(i)->isHidden())
                tools << Tool{QStringLiteral("Object:") + QLatin1String(kObjectKinds[i]), Surface::Object, i};
    }
    return tools;
}

// A drag of the left button over the photo through points given as fractions of
// its width and height, by the window's own mouse events.
void dragOverPhoto(EditorArea *area, QWidget *window, const QList<QPointF> &fractions)
{
    GraphicsView *view = area->graphicsView();
    const QRectF photo = area->imageItem()->imageRect();
    auto at = [&](const QPointF &f) {
        const QPoint point =
            view->mapFromScene(photo.topLeft() + QPointF(photo.width() * f.x(), photo.height() * f.y()));
        return view->viewport()->mapTo(window, point);
    };
    QWindow *handle = window->windowHandle();
    QTest::mouseMove(handle, at(fractions.first()));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(fractions.first()));
    for (int i = 1; i < fractions.size(); ++i)
        QTest::mouseMove(handle, at(fractions.at(i)));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at(fractions.last()));
}

// Enters the brush mode from its button, chooses the brush from the list, drags over
// the photo (a second time where the first drag left nothing to apply: the clone
// stamp's first press picks its source) and applies with the page's Apply, unless
// the brush applies each stroke itself; then leaves the mode by its button.
void tryBrush(EditorArea *area, QWidget *window, int type, unsigned pick)
{
    EditorBrushMode *mode = brushModeOf(area);
    auto *layer = dynamic_cast<EditorBrushControlItem *>(area->brushControlItem());
    if (!mode || !layer || !mode->modeButton()->isEnabled())
        return;
    EditorBrushEngine *engine = layer->brushEngine();
    HistoryManager *history = area->historyManager();
    const int entries = history->entryCount();
    auto quiet = [&] { return engine->isIdle() && !area->isWaiting() && !history->isReplaying(); };
    QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
    EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
    if (dialog && dialog->brushButton(type)) {
        QTest::mouseClick(dialog->brushButton(type), Qt::LeftButton);
        const double x = 0.3 + 0.05 * double(pick % 5);
        for (int attempt = 0; attempt < 2 && history->entryCount() == entries && !engine->isModified();
             ++attempt) {
            const double y = 0.35 + 0.2 * attempt;
            QList<QPointF> path;
            for (int step = 0; step <= 12; ++step)
                path << QPointF(x + 0.02 * step, y + 0.01 * step);
            dragOverPhoto(area, window, path);
            spinUntil(quiet, 300000);
        }
        CoIconButton *apply = dialog->applyButton();
        if (apply->isVisible() && apply->isEnabled()) {
            QTest::mouseClick(apply, Qt::LeftButton);
            spinUntil([&] { return history->entryCount() > entries && quiet(); }, 300000);
        }
    }
    if (area->topFrame()->currentMode() == EditorTopFrame::BrushMode)
        QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
    spinUntil(quiet, 300000);
}

// Clicks an entry of the first list of page that shows entries (not the first,
// which is often the plain photo); false when none shows within ten seconds.
bool pickFromList(QWidget *page, unsigned pick)
{
    CoImageListWidgetPrivate::ListWidget *cells = nullptr;
    spinUntil(
        [&] {
            for (CoImageListWidget *list : page->findChildren<CoImageListWidget *>()) {
                CoImageListWidgetPrivate::ListWidget *candidate = list->listWidget();
                if (list->isVisible() && candidate && candidate->cells.size() > 1) {
                    cells = candidate;
                    return true;
                }
            }
            return false;
        },
        10000);
    if (!cells)
        return false;
    const int offered = qMin(int(cells->cells.size()) - 1, 8);
    const QPoint at = cells->cells.at(1 + int(pick % unsigned(offered))).hitRect.center();
    QTest::mouseClick(cells, Qt::LeftButton, {}, at);
    return true;
}

// Applies an open panel with its Apply where something was chosen, and waits for
// the step, which the basic mode runs on the whole photo once the panel has gone;
// cancels the panel otherwise.
void finishPanel(EditorArea *area, EditorPanel *panel, bool chosen)
{
    HistoryManager *history = area->historyManager();
    const int entries = history->entryCount();
    if (chosen && panel->applyButton() && panel->applyButton()->isEnabled()) {
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        spinUntil([&] { return history->entryCount() > entries && settled(area); }, 300000);
    } else if (panel->cancelButton()) {
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    } else {
        panel->reject();
    }
}

// Opens the film or light panel from the basic mode's bar, its tab from the tab's
// button, chooses an entry of the tab's list and applies it.
void tryFilmTab(EditorArea *area, bool light, int index, unsigned pick)
{
    EditorBasicMode *basic = basicModeOf(area);
    CoIconButton *button = basic ? (light ? basic->lightButton() : basic->filmButton()) : nullptr;
    if (!button || button->isHidden() || !button->isEnabled())
        return;
    QTest::mouseClick(button, Qt::LeftButton);
    auto *panel = qobject_cast<EditorFilmPanel *>(light ? basic->lightPanel() : basic->filmPanel());
    if (!panel)
        return;
    auto tabIdle = [&] {
        const EditorFilmWidget *tab = panel->currentTab();
        return tab && !tab->isTaskRunning() && !tab->isTaskPending() && !panel->waitingWidget()->isActive();
    };
    auto prepared = [&] { return panel->isVisible() && !panel->previewImage().isNull() && tabIdle(); };
    bool chosen = spinUntil(prepared, kToolWaitMs) && index < panel->tabCount();
    if (chosen && panel->currentIndex() != index) {
        QTest::mouseClick(panel->tabButton(index), Qt::LeftButton);
        chosen = spinUntil([&] { return panel->currentIndex() == index && tabIdle(); }, kToolWaitMs);
    }
    chosen = chosen && pickFromList(panel->currentTab(), pick) && spinUntil(tabIdle, kToolWaitMs);
    finishPanel(area, panel, chosen);
}

// Opens the decoration panel from the basic mode's bar and its tab from the tab's
// button, chooses a frame or shape from the tab's list or a border type from its
// row, and applies it.
void tryDecoration(EditorArea *area, int tab, unsigned pick)
{
    EditorBasicMode *basic = basicModeOf(area);
    CoIconButton *button = basic ? basic->frameButton() : nullptr;
    if (!button || button->isHidden() || !button->isEnabled())
        return;
    QTest::mouseClick(button, Qt::LeftButton);
    auto *panel = qobject_cast<EditorDecorationPanel *>(basic->decorationPanel());
    if (!panel)
        return;
    auto ready = [&] {
        return panel->isVisible() && !panel->waitingWidget()->isActive()
               && !panel->workingItem()->qImage().isNull();
    };
    bool chosen = spinUntil(ready, kToolWaitMs);
    if (chosen) {
        EditorDecorationPropWidget *tabs = panel->propWidget();
        QTest::mouseClick(tabs->tabButton(tab), Qt::LeftButton);
        if (tab == EditorDecorationPropWidget::BordersTab) {
            QList<CoIconButton *> types;
            if (auto *row = tabs->borderPage()->findChild<QFrame *>(QStringLiteral("typeFrame")))
                for (CoIconButton *type : row->findChildren<CoIconButton *>())
                    if (type->isVisible() && type->isEnabled())
                        types << type;
            chosen = !types.isEmpty();
            if (chosen)
                QTest::mouseClick(types.at(int(pick % unsigned(types.size()))), Qt::LeftButton);
        } else {
            chosen = pickFromList(tab == EditorDecorationPropWidget::FramesTab
                                      ? static_cast<QWidget *>(tabs->framePage())
                                      : static_cast<QWidget *>(tabs->shapePage()),
                                  pick);
        }
        chosen = chosen && spinUntil(ready, kToolWaitMs);
    }
    finishPanel(area, panel, chosen);
}

// Chooses an entry of the insert row's picker once it shows: a sticker or a figure
// by a double click, a filter by its button.
void chooseInPicker(unsigned pick, bool *chosen)
{
    if (*chosen)
        return;
    QWidget *popup = QApplication::activePopupWidget();
    if (auto *stickers = qobject_cast<EditorObjectStickerListPopup *>(popup)) {
        const auto cells = stickers->listWidget()->cells();
        if (cells.isEmpty())
            return;
        *chosen = true;
        const QPoint at = cells.at(int(pick % unsigned(qMin(int(cells.size()), 10)))).cellRect.center();
        QTest::mouseDClick(stickers->listWidget(), Qt::LeftButton, {}, at);
    } else if (auto *figures = qobject_cast<EditorObjectShapeVectorListPopup *>(popup)) {
        CoImageListWidgetPrivate::ListWidget *list = figures->list()->listWidget();
        if (!list || list->cells.isEmpty())
            return;
        *chosen = true;
        const int offered = qMin(int(list->cells.size()), 10);
        const QPoint at = list->cells.at(int(pick % unsigned(offered))).hitRect.center();
        QTest::mouseDClick(list, Qt::LeftButton, {}, at);
    } else if (qobject_cast<CoPopup *>(popup)) {
        QList<CoIconButton *> entries;
        for (CoIconButton *entry : popup->findChildren<CoIconButton *>())
            if (entry->property("_cmd").isValid() && entry->isVisible())
                entries << entry;
        if (entries.isEmpty())
            return;
        *chosen = true;
        QTest::mouseClick(entries.at(int(pick % unsigned(entries.size()))), Qt::LeftButton);
    }
}

// Enters the object mode from its insert button and adds an object of one kind from
// the row's button (an entry of its picker chosen), then leaves the mode by its close
// button.
void tryObject(EditorArea *area, int index, unsigned pick)
{
    EditorObjectMode *mode = objectModeOf(area);
    if (!mode || !mode->insertButton()->isEnabled())
        return;
    QTest::mouseClick(mode->insertButton(), Qt::LeftButton);
    CoIconButton *button = mode->insertButtons().value(index);
    if (button && spinUntil([&] { return button->isVisible(); }, 3000)) {
        bool chosen = false;
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] { chooseInPicker(pick, &chosen); });
        picker.start(200);
        HistoryManager *history = area->historyManager();
        const int entries = history->entryCount();
        // A picker's own event loop runs inside the click until an entry is chosen.
        QTest::mouseClick(button, Qt::LeftButton);
        spinUntil([&] { return history->entryCount() > entries && settled(area); }, 30000);
    }
    if (area->topFrame()->currentMode() == EditorTopFrame::ObjectMode)
        QTest::mouseClick(mode->closeButton(), Qt::LeftButton);
}

// picture is the file the object image's file chooser is answered with.
void tryDrawn(EditorArea *area, QWidget *window, const Tool &tool, unsigned pick, const QString &picture)
{
    // The object image's file chooser is answered with the picture as a user picks
    // it; a message in place of the tool is closed.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            chooser->setDirectory(QFileInfo(picture).path());
            chooser->selectFile(QFileInfo(picture).fileName());
            // From the event loop: what the choice opens is answered by this timer.
            QMetaObject::invokeMethod(chooser, &QDialog::accept, Qt::QueuedConnection);
        } else if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    if (tool.surface != Surface::Catalogue)
        dismiss.start(100);
    switch (tool.surface) {
    case Surface::Catalogue:
        tryTool(area, tool.name);
        break;
    case Surface::Brush:
        tryBrush(area, window, tool.index, pick);
        break;
    case Surface::Film:
    case Surface::Light:
        tryFilmTab(area, tool.surface == Surface::Light, tool.index, pick);
        break;
    case Surface::Decoration:
        tryDecoration(area, tool.index, pick);
        break;
    case Surface::Object:
        tryObject(area, tool.index, pick);
        break;
    }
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
    // The modes of the program's own editor.
    EditorBasicMode::registerModule();
    EditorObjectMode::registerModule();
    EditorBrushMode::registerModule();
    QWidget window;
    EditorWidget *tab = EditorBench::showTab(window);
    spinUntil([] { return false; }, 1000);
    EditorArea *area = tab->editorArea();
    const qint64 startKb = statusKb("VmRSS:");
    const qint64 startHeapKb = heapInUseKb();

    std::mt19937 draw(seed);
    const QStringList chosen =
        qEnvironmentVariable("LV_BENCH_SOAK_TOOLS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<Tool> drawable;
    // The tools still to come in this round: every tool once a round, shuffled,
    // or in the order named.
    QList<Tool> round;
    QStringList refused;
    QSet<QString> used;
    QList<Cycle> readings;
    // The close after which every tool had been used once (1 for the first), 0 until then.
    int everyToolUsedAt = 0;
    int applied = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            tab->loadImage(path);
            if (!spinUntil([&] { return !area->qImage().isNull() && !area->isWaiting(); })) {
                state.SkipWithError("the photo did not open");
                return;
            }
            if (drawable.isEmpty()) {
                drawable = drawableTools(area);
                QStringList names;
                for (const Tool &tool : qAsConst(drawable))
                    names << tool.name;
                std::fprintf(stderr, "%d tools offered: %s\n", int(names.size()),
                             qPrintable(names.join(' ')));
                if (!chosen.isEmpty()) {
                    QList<Tool> named;
                    for (const QString &name : chosen)
                        for (const Tool &tool : qAsConst(drawable))
                            if (tool.name == name)
                                named << tool;
                    if (named.size() != chosen.size()) {
                        state.SkipWithError("LV_BENCH_SOAK_TOOLS names a tool that is not offered");
                        return;
                    }
                    drawable = named;
                }
            }
            HistoryManager *history = area->historyManager();
            int done = 0;
            QStringList drawn;
            while (done < 3) {
                if (round.isEmpty()) {
                    for (const Tool &tool : qAsConst(drawable))
                        if (!refused.contains(tool.name))
                            round << tool;
                    if (round.size() < (chosen.isEmpty() ? 3 : 1)) {
                        state.SkipWithError("fewer than three tools apply as a user applies them");
                        return;
                    }
                    if (chosen.isEmpty())
                        std::shuffle(round.begin(), round.end(), draw);
                }
                const Tool tool = round.takeFirst();
                const QString id = tool.name;
                used.insert(id);
                const int entries = history->entryCount();
                tryDrawn(area, &window, tool, unsigned(draw()), path);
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
                    QStringList steps;
                    for (int i = 0; i < history->entryCount(); ++i)
                        steps << history->entry(i).property.action();
                    std::fprintf(stderr,
                                 "cycle %d, %s: %s %d did not end (%d undoable, %d wanted, %s; steps %s)\n",
                                 cycle + 1, qPrintable(drawn.join(QStringLiteral(", "))),
                                 step < 2 ? "undo" : "redo", step < 2 ? step + 1 : 1, history->undoCount(),
                                 want, history->isReplaying() ? "replaying" : "not replaying",
                                 qPrintable(steps.join(QStringLiteral(", "))));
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
            if (!everyToolUsedAt && used.size() == drawable.size())
                everyToolUsedAt = readings.size();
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
    // -1 when the run ended before every tool had been used.
    state.counters["tools_offered"] = drawable.size();
    state.counters["every_tool_used_at_cycle"] = everyToolUsedAt ? everyToolUsedAt : -1;
    state.counters["heap_every_tool_used_mb"] = everyToolUsedAt ? readings[everyToolUsedAt - 1].heapMb : -1;
    QStringList after;
    for (const Cycle &c : qAsConst(readings))
        after << QString::number(c.residentMb, 'f', 0);
    std::fprintf(stderr, "resident MB above the start after each close: %s\n", qPrintable(after.join(' ')));
    std::fprintf(stderr, "left out of the draw (not applied as a user applies them): %s\n",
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



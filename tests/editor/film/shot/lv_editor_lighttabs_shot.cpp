// Shows the light panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from the
// mode's Light button, on the lens-flare tab with the first flare of the bundle
// chosen and placed by dragging its centre and direction handles. Saves one
// screenshot per theme into the folder given as first argument.
//
// With "bokeh" as second argument it shows instead the bokeh tab with the first
// description in a swatch mode (once more with the shape popup open), and the
// lights tab with the first lamps and their generated controls: three screenshots
// per theme.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "EditorFilmBokehWidget.h"
#include "EditorFilmLightsEtcWidget.h"
#include "EditorFilmShapePicker.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorBasicMode.h"
#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorPointSelectItem.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lighttabs_shot";

void dragOnCanvas(GraphicsView *view, const QPointF &from, const QPointF &to)
{
    QWidget *port = view->viewport();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view, &enter);
    const QPoint a = view->mapFromScene(from);
    const QPoint b = view->mapFromScene(to);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = a + (b - a) * i / 6;
        QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        settle(30);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, b);
}

// Opens the light panel from the basic mode's Light button; null when it does not open.
EditorFilmPanel *openLightPanel(EditorShotWindow &editor)
{
    auto *mode = editor.window.findChild<EditorBasicMode *>();
    if (!mode || mode->lightButton()->isHidden()) {
        std::fprintf(stderr, "%s: the basic mode offers no Light button\n", kProgram);
        return nullptr;
    }
    QTest::mouseClick(mode->lightButton(), Qt::LeftButton);
    EditorFilmPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            panel = editor.window.findChild<EditorFilmPanel *>();
            return panel && panel->isVisible() && !panel->previewImage().isNull();
        },
        20000);
    if (!panel || panel->previewImage().isNull()) {
        std::fprintf(stderr, "%s: the light panel did not open\n", kProgram);
        return nullptr;
    }
    return panel;
}

// Clicks the button of the tab of that mode; null when there is none.
EditorFilmLightTab *openTab(EditorFilmPanel *panel, const char *id)
{
    for (int i = 0; i < panel->tabCount(); ++i) {
        auto *candidate = qobject_cast<EditorFilmLightTab *>(panel->tab(i));
        if (candidate && candidate->actionId() == QLatin1String(id)) {
            QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
            return panel->currentTab() == candidate ? candidate : nullptr;
        }
    }
    return nullptr;
}

// Chooses the first description of the tab's list and waits for its preview.
bool chooseFirst(EditorFilmPanel *panel, EditorFilmLightTab *tab)
{
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    if (list->cells.size() < 2)
        return false;
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    return Gallery::waitUntil(
        [&] {
            return !tab->isTaskRunning() && !tab->isTaskPending()
                   && panel->filterNameLabel()->text() == list->cells.at(1).name;
        },
        30000);
}

int shootBokehTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    EditorFilmPanel *panel = openLightPanel(editor);
    if (!panel)
        return 1;
    int failures = 0;
    auto *bokeh = qobject_cast<EditorFilmBokehWidget *>(openTab(panel, "Bokeh"));
    if (!bokeh || !chooseFirst(panel, bokeh)) {
        std::fprintf(stderr, "%s: no bokeh tab with descriptions\n", kProgram);
        return 1;
    }
    // Warm swatches, the discs a little to the right.
    QTest::mouseClick(bokeh->modeButtons()->button(3), Qt::LeftButton);
    const QRectF rect = panel->boundingRect();
    dragOnCanvas(panel->graphicsView(), rect.center(), rect.center() + QPointF(rect.width() * 0.1, 0));
    Gallery::waitUntil([&] { return !bokeh->isTaskRunning() && !bokeh->isTaskPending(); }, 30000);
    settle(600);
    // The mode row as it is, then under the open popup.
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-light-bokeh-modes-%1.png").arg(theme), kProgram))
        ++failures;
    QTest::mouseClick(bokeh->shapeButton(), Qt::LeftButton);
    EditorFilmShapeListPopup *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<EditorFilmShapeListPopup *>(w))
            if (candidate->isVisible())
                popup = candidate;
    if (!popup || bokeh->colorMode() != 3) {
        std::fprintf(stderr, "%s: the shape popup did not open\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-light-bokeh-%1.png").arg(theme), kProgram))
        ++failures;
    if (popup)
        popup->reject();
    settle(200);

    auto *lights = qobject_cast<EditorFilmLightsEtcWidget *>(openTab(panel, "LightsEtc"));
    if (!lights || !chooseFirst(panel, lights) || lights->generatedWidgets().isEmpty()) {
        std::fprintf(stderr, "%s: no lights tab with generated controls\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-light-lightsetc-%1.png").arg(theme), kProgram))
        ++failures;
    panel->reject();
    settle(400);
    return failures;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    EditorFilmPanel *panel = openLightPanel(editor);
    if (!panel)
        return 1;
    EditorFilmLightTab *tab = openTab(panel, "Lensflare");
    if (!tab || tab->list()->listWidget()->cells.size() < 2) {
        std::fprintf(stderr, "%s: no lens-flare tab with flares\n", kProgram);
        return 1;
    }
    int failures = 0;
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    const auto idle = [&] { return !tab->isTaskRunning() && !tab->isTaskPending(); };
    Gallery::waitUntil(idle, 20000);
    // The centre to the upper left, the direction towards the lower right.
    const QRectF rect = panel->boundingRect();
    dragOnCanvas(panel->graphicsView(), rect.center(), rect.topLeft() + QPointF(rect.width() * 0.3, rect.height() * 0.3));
    dragOnCanvas(panel->graphicsView(), rect.center() + QPointF(rect.width() * 0.05, rect.height() * 0.05),
                 rect.topLeft() + QPointF(rect.width() * 0.75, rect.height() * 0.7));
    const QPointF centre = tab->pointItem()->parameters().value(QStringLiteral("centerpos")).toPointF();
    const bool rendered = Gallery::waitUntil(
        [&] { return idle() && panel->filterNameLabel()->text() == list->cells.at(1).name; }, 30000);
    if (!rendered || (centre - QPointF(0.3, 0.3)).manhattanLength() > 0.05) {
        std::fprintf(stderr, "%s: the flare was not placed or rendered\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-light-lensflare-%1.png").arg(theme), kProgram))
        ++failures;
    panel->reject();
    settle(400);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    const bool bokeh = argc > 2 && std::strcmp(argv[2], "bokeh") == 0;
    return Gallery::runThemeShots(argc, argv, kProgram, bokeh ? shootBokehTheme : shootTheme);
}

// Shows the light panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from the
// mode's Light button, on the lens-flare tab with the first flare of the bundle
// chosen and placed by dragging its centre and direction handles. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorBasicMode.h"
#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorPointSelectItem.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>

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

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    auto *mode = editor.window.findChild<EditorBasicMode *>();
    if (!mode || mode->lightButton()->isHidden()) {
        std::fprintf(stderr, "%s: the basic mode offers no Light button\n", kProgram);
        return 1;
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
        return 1;
    }
    EditorFilmLightTab *tab = nullptr;
    for (int i = 0; i < panel->tabCount() && !tab; ++i) {
        auto *candidate = qobject_cast<EditorFilmLightTab *>(panel->tab(i));
        if (candidate && candidate->actionId() == QLatin1String("Lensflare")) {
            tab = candidate;
            QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
        }
    }
    if (!tab || panel->currentTab() != tab || tab->list()->listWidget()->cells.size() < 2) {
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
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

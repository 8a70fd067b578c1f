// Shows the warp panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 4000 x 3000 photo: the handle at the
// first third of the top edge dragged down and the bottom-right corner dragged out,
// the warped preview rendered, the pointer over the canvas so that the handles
// show. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "EditorBasicMode.h"
#include "EditorSideFrame.h"
#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "EditorWarpPanel.h"
#include "GraphicsView.h"

#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_warp_shot";

// Drags on the canvas between two scene points and waits for the new preview.
bool dragWarp(EditorWarpPanel *panel, const QPointF &from, const QPointF &to)
{
    GraphicsView *view = panel->previewWidget()->view();
    QWidget *port = view->viewport();
    const QImage before = panel->resultImage();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    const QPoint at = view->mapFromScene(to);
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    return Gallery::waitUntil(
        [&] { return !panel->isTaskRunning() && panel->resultImage().cacheKey() != before.cacheKey(); }, 20000);
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    Q_EMIT editor.area->sideFrame()->menuSelected(QStringLiteral("Warp"), QString());
    EditorWarpPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (EditorWarpPanel *p : editor.window.findChildren<EditorWarpPanel *>())
                if (p->isVisible() && !p->resultImage().isNull() && !p->isTaskRunning())
                    panel = p;
            return panel != nullptr;
        },
        20000);
    if (!panel) {
        std::fprintf(stderr, "%s: the warp panel did not open\n", kProgram);
        return 1;
    }
    settle(400);
    int failures = 0;

    EditorTransformRubberBand *band = panel->previewWidget()->rubberBand();
    const QRectF rect = band->rect();
    const QPointF third = band->getWarpControlPoint(8);
    if (!dragWarp(panel, third, third + QPointF(0, rect.height() * 0.2))
        || !dragWarp(panel, rect.bottomRight(), rect.bottomRight() + QPointF(rect.width() * 0.08, rect.height() * 0.06))) {
        std::fprintf(stderr, "%s: no warped preview\n", kProgram);
        ++failures;
    }
    if (!panel->resetButton()->isEnabled()) {
        std::fprintf(stderr, "%s: reset stayed off after the drags\n", kProgram);
        ++failures;
    }
    // The pointer over the canvas keeps the handles up.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(panel->previewWidget()->view(), &enter);
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-warp-panel-%1.png").arg(theme), kProgram))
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

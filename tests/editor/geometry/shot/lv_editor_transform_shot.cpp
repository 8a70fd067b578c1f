// Shows the free-transform panel of the editor's basic mode on a real display (the
// test runs it under Xvfb on a 1280 x 860 screen) over a 4000 x 3000 photo: the
// perspective type chosen, the top-left corner dragged to the right, the grid on,
// the pointer over the canvas so that the handles show. Saves one screenshot per
// theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorBasicMode.h"
#include "EditorSideFrame.h"
#include "EditorTransformPanel.h"
#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_transform_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    Q_EMIT editor.area->sideFrame()->menuSelected(QStringLiteral("Transform"), QString());
    EditorTransformPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (EditorTransformPanel *p : editor.window.findChildren<EditorTransformPanel *>())
                if (p->isVisible() && !p->resultImage().isNull() && !p->isTaskRunning())
                    panel = p;
            return panel != nullptr;
        },
        20000);
    if (!panel) {
        std::fprintf(stderr, "%s: the transform panel did not open\n", kProgram);
        return 1;
    }
    settle(400);
    int failures = 0;

    // Clicks on the indicators of the radio button and the check box.
    QAbstractButton *perspective = panel->typeGroup()->button(1);
    QTest::mouseClick(perspective, Qt::LeftButton, Qt::NoModifier, QPoint(6, perspective->height() / 2));
    QTest::mouseClick(panel->gridBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, panel->gridBox()->height() / 2));
    if (!panel->gridBox()->isChecked() || !perspective->isChecked()) {
        std::fprintf(stderr, "%s: the perspective type or the grid was not chosen\n", kProgram);
        ++failures;
    }
    EditorTransformPreviewWidget *preview = panel->previewWidget();
    GraphicsView *view = preview->view();
    QWidget *port = view->viewport();
    const QRectF rect = preview->rubberBand()->rect();
    const QPoint from = view->mapFromScene(rect.topLeft());
    const QPoint to = view->mapFromScene(rect.topLeft() + QPointF(rect.width() * 0.18, 0));
    const QImage before = panel->resultImage();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    const bool rendered = Gallery::waitUntil(
        [&] { return !panel->isTaskRunning() && panel->resultImage().cacheKey() != before.cacheKey(); }, 20000);
    if (!rendered) {
        std::fprintf(stderr, "%s: no transformed preview\n", kProgram);
        ++failures;
    }
    // The pointer over the canvas keeps the lines and handles up.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(view, &enter);
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-transform-panel-%1.png").arg(theme), kProgram))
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

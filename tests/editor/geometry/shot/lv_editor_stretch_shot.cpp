// Shows the stretch panel of the editor's basic mode on a real display (the test
// runs it under Xvfb on a 1280 x 860 screen) over a 4000 x 3000 photo: the band
// dragged down and right, then stretched vertically to 160 %. Saves one screenshot
// per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorSideFrame.h"
#include "EditorStretchPanel.h"
#include "EditorStretchPreviewWidget.h"
#include "GraphicsView.h"

#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_stretch_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    Q_EMIT editor.area->sideFrame()->menuSelected(QStringLiteral("Stretch"), QString());
    EditorStretchPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (EditorStretchPanel *p : editor.window.findChildren<EditorStretchPanel *>())
                if (p->isVisible() && !p->workingImage().isNull())
                    panel = p;
            return panel != nullptr;
        },
        20000);
    if (!panel) {
        std::fprintf(stderr, "%s: the stretch panel did not open\n", kProgram);
        return 1;
    }
    settle(400);
    int failures = 0;

    // The band dragged from its middle down and to the right.
    GraphicsView *view = panel->previewWidget()->view();
    QWidget *port = view->viewport();
    const QPoint from = view->mapFromScene(QPointF(0, 0));
    const QPoint to = from + QPoint(90, 60);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    panel->verticalBox()->setValue(160);

    const QSize working = panel->workingImage().size();
    const bool stretched = Gallery::waitUntil(
        [&] {
            return !panel->isTaskRunning() && panel->previewWidget()->image().height() > working.height();
        },
        20000);
    if (!stretched) {
        std::fprintf(stderr, "%s: no stretched preview\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-stretch-panel-%1.png").arg(theme), kProgram))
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

// Opens the tilt-shift tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), the way the editor's tool list does,
// picks the reflected focus band and turns it by its rotate handle with the mouse,
// held down so that the angle label shows over the previewed photo. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "EditorGradientRubberBand.h"
#include "EditorGradientRubberBandAngleItem.h"
#include "EditorMiniatureItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyMiniature.h"
#include "GraphicsView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_miniature_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Miniature"))) {
        std::fprintf(stderr, "%s: no tool \"Miniature\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Miniature"));
    auto *panel = qobject_cast<EditorPropertyMiniature *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    int failures = 0;
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the tilt-shift tool shows no preview\n", kProgram);
        return 1;
    }
    panel->modeButton(EditorGradientRubberBand::Reflected)->click();
    EditorGradientRubberBand *band = panel->item()->rubberBand();
    panel->item()->enterEvent();

    // Press on the rotate handle right of the centre and turn by 30 degrees.
    GraphicsView *view = editor.area->graphicsView();
    QWidget *port = view->viewport();
    const double reach = 120 / view->zoom();
    const QPoint from = view->mapFromScene(band->mapToScene(QPointF(reach, 0)));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    const double turn = -30 * M_PI / 180;
    for (int step = 1; step <= 6; ++step) {
        const double a = turn * step / 6;
        const QPointF centre = band->mapToScene(QPointF(0, 0));
        const QPoint at = view->mapFromScene(centre + QPointF(std::cos(a), std::sin(a)) * reach * 1.4);
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        settle(30);
    }
    settle(300);
    if (!band->angleItem()->isVisible() || std::abs(band->rotation() + 30) > 1) {
        std::fprintf(stderr, "%s: the band did not turn with its label shown (%g degrees)\n", kProgram,
                     band->rotation());
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-miniature-%1.png").arg(theme), kProgram))
        ++failures;
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from);
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

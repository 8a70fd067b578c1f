// Shows the scatter brush of the editor's brush mode on a real display (the test
// runs it under Xvfb): its page with the tip list, the preview and the controls,
// beside the photo after one painted stroke of the "stars" tip set; saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "BrushShot.h"
#include "EditorShotWindow.h"

#include "BrushDrawEngine.h"
#include "BrushPreviewWidget.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushDraw.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_drawbrushes_shot";

// Returns the number of failed checks. It stops at once with 1 where the later steps need
// something that is not there (dialog, button, page); the other checks add to failures and go on,
// so the screenshot is still taken.
int shootTheme(const QString &out, const QString &theme)
{
    // Both modes are registered before the editor window is made; the basic one is needed too,
    // because the function switches back to it at the end.
    EditorBasicMode::registerModule();
    EditorBrushMode::registerModule();
    EditorShotWindow editor(QSize(2400, 1600));
    QWidget &window = editor.window;
    EditorBrushMode *mode = nullptr;
    EditorBrushPropertyDialog *dialog = BrushShot::openDialog(editor, mode, kProgram);
    if (!dialog)
        return 1;
    int failures = 0;
    CoIconButton *scatterButton = dialog->brushButton(2);
    if (!scatterButton) {
        std::fprintf(stderr, "%s: the scatter brush is not in the brush list\n", kProgram);
        return 1;
    }
    scatterButton->click();
    settle(300);
    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    // Asked only after the click has settled, as the layer hands out its current brush. The cast
    // gives null if that is any other kind of brush, so this also proves that the click took
    // effect.
    auto *scatter = qobject_cast<EditorBrushDraw *>(layer->brush());
    if (!scatter || !scatter->tipList() || !scatter->preview()) {
        std::fprintf(stderr, "%s: the scatter brush's page is missing\n", kProgram);
        return 1;
    }
    const QString stars = EditorBrushDraw::tipRoot(EditorBrushDraw::Scatter) + QStringLiteral("/free/stars.ini");
    scatter->tipList()->setFilePath(CoResource::path(stars));
    // The signal is emitted by hand, with the path read back from the list, so that its listeners
    // hear of the tip set as they would of a picked one.
    emit scatter->tipList()->fileSelected(scatter->tipList()->filePath(), false);
    settle(300);
    const QPoint from(150, 300);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    for (int i = 1; i <= 40; ++i) {
        // One full sine period in steps of 18 pixels: i = 10 gives (330, 390), i = 20 (510, 300),
        // i = 30 (690, 210), and i = 40 ends at (870, 300), the point of the release.
        const QPoint at(150 + i * 18, 300 + int(90 * std::sin(i / 40.0 * 2 * M_PI)));
        BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, at, Qt::LeftButton);
        settle(5);
    }
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, QPoint(870, 300), Qt::NoButton);
    // Two engines have to be finished, the layer's and the scatter brush's own. The result of the
    // wait is not looked at; the checks below judge what is there after at most 20 seconds.
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle() && scatter->engine()->jobCount() == 0; }, 20000);
    // The press, the 40 moves and the release together must make a single undo step.
    if (scatter->engine()->undoCount() != 1) {
        std::fprintf(stderr, "%s: the scatter stroke was not recorded\n", kProgram);
        ++failures;
    }
    if (scatter->preview()->previewImage().isNull()) {
        std::fprintf(stderr, "%s: the preview shows no stroke\n", kProgram);
        ++failures;
    }
    settle(400);
    // The dialog has a frame of its own, so the area is the smallest rectangle around both
    // windows.
    if (!Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()),
                            out + QStringLiteral("/editor-drawbrushes-%1.png").arg(theme), kProgram))
        ++failures;
    editor.area->topFrame()->setMode(EditorTopFrame::BasicMode);
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

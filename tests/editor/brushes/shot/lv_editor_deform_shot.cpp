// Shows the liquify brush of the editor's brush mode on a real display (the test
// runs it under Xvfb): its mode rows and strength beside the photo swirled under
// the cursor by a press held for a second; saves one screenshot per theme into the
// folder given as argument.
#include "WidgetGallery.h"
#include "BrushShot.h"
#include "EditorShotWindow.h"

#include "BrushLiquifyEngine.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushLiquify.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_deform_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorBrushMode::registerModule();
    EditorShotWindow editor(QSize(2400, 1600));
    QWidget &window = editor.window;
    EditorBrushMode *mode = nullptr;
    EditorBrushPropertyDialog *dialog = BrushShot::openDialog(editor, mode, kProgram);
    if (!dialog)
        return 1;
    if (!dialog->brushButton(16)) {
        std::fprintf(stderr, "%s: no brush dialog with the liquify brush\n", kProgram);
        return 1;
    }
    int failures = 0;
    dialog->brushButton(16)->click();
    settle(300);
    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    auto *liquify = qobject_cast<EditorBrushLiquify *>(layer->brushEngine()->factory()->brushOfType(16));
    if (!liquify || !liquify->modeGroup()) {
        std::fprintf(stderr, "%s: the liquify brush shows no controls\n", kProgram);
        return 1;
    }
    dialog->sizeSlider()->setValue(60);
    if (QAbstractButton *swirl = liquify->modeGroup()->button(BrushLiquifyEngine::SwirlCw))
        swirl->click();
    liquify->strengthSlider()->setValue(80);
    // Held over the sun's rim for a second: ten ticks of the swirl.
    const QPoint at(1650, 620);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    settle(1100);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton);
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle(); }, 20000);
    layer->mouseEnter(true);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, at, Qt::NoButton);
    if (liquify->engine()->undoCount() != 1 || !layer->brushEngine()->isModified()) {
        std::fprintf(stderr, "%s: the swirl left no stroke to apply\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()),
                            out + QStringLiteral("/editor-deform-liquify-%1.png").arg(theme), kProgram))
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

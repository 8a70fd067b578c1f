// Shows the filter brushes of the editor's brush mode on a real display (the test
// runs it under Xvfb): the brush list with the sharpen, blur, smart blur and bloom
// brushes (and the healing brush when an inpainting worker is entered), and the
// blur brush's page after a stroke across the photo; saves one screenshot of each
// per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "BrushShot.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_filterbrushes_shot";

bool filterShotWithDialog(QWidget &window, QWidget *dialog, const QString &file)
{
    settle(400);
    return Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()), file, kProgram);
}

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
    int failures = 0;
    for (int type : {7, 8, 9, 10}) {
        if (!dialog->brushButton(type)) {
            std::fprintf(stderr, "%s: brush %d is not in the list\n", kProgram, type);
            ++failures;
        }
    }
    if (!filterShotWithDialog(window, dialog, out + QStringLiteral("/editor-filterbrush-list-%1.png").arg(theme)))
        ++failures;

    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    if (CoIconButton *blur = dialog->brushButton(8))
        blur->click();
    dialog->sizeSlider()->setValue(60);
    dialog->hardnessSlider()->setValue(50);
    // Along the line of the hill, then through the sun's rim.
    const QList<QPoint> points{QPoint(150, 1080), QPoint(600, 1030), QPoint(1000, 1090), QPoint(1400, 1125),
                               QPoint(1700, 1100), QPoint(1750, 800), QPoint(1650, 500)};
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMousePress, points.first(), Qt::LeftButton);
    for (const QPoint &p : points)
        BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, points.last(), Qt::NoButton);
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle(); }, 20000);
    layer->mouseEnter(true);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, QPoint(1700, 1100), Qt::NoButton);
    if (!layer->brushEngine()->isModified()) {
        std::fprintf(stderr, "%s: the blur stroke left nothing to apply\n", kProgram);
        ++failures;
    }
    if (!filterShotWithDialog(window, dialog, out + QStringLiteral("/editor-filterbrush-blur-%1.png").arg(theme)))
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

// Shows the filter brushes of the editor's brush mode on a real display (the test
// runs it under Xvfb): the brush list with the sharpen, blur, smart blur and bloom
// brushes (and the healing brush when an inpainting worker is entered), and the
// blur brush's page after a stroke across the photo; saves one screenshot of each
// per theme into the folder given as argument.
#include "WidgetGallery.h"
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

// One scene mouse event over the picture's pixel, as the canvas hands it on.
void filterShotMouse(EditorArea *area, EditorBrushMode *mode, QEvent::Type type, const QPoint &pixel,
                     Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(area->imageItem()->imageRect().topLeft() + QPointF(pixel));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    event.setAccepted(false);
    mode->sceneMouseEvent(&event);
}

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
    auto *mode = qobject_cast<EditorBrushMode *>(editor.area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no brush mode\n", kProgram);
        return 1;
    }
    int failures = 0;
    mode->modeButton()->click();
    settle(400);
    EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
    if (!dialog || !dialog->isVisible()) {
        std::fprintf(stderr, "%s: the brush dialog did not open\n", kProgram);
        return 1;
    }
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
    filterShotMouse(editor.area, mode, QEvent::GraphicsSceneMousePress, points.first(), Qt::LeftButton);
    for (const QPoint &p : points)
        filterShotMouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton);
    filterShotMouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, points.last(), Qt::NoButton);
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle(); }, 20000);
    layer->mouseEnter(true);
    filterShotMouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, QPoint(1700, 1100), Qt::NoButton);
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

// Shows the brush mode of the editor tab on a real display (the test runs it under
// Xvfb): the brush list, the paint brush's page after a stroke with the cursor over
// the photo, the stroke mask shown, and the clone stamp choosing its source; saves
// one screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushCursorItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"
#include "GraphicsView.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace {

using Gallery::settle;
// Builds one editor window per theme call and drives it in a fixed sequence in which each step
// relies on the state left by the one before. Buttons and sliders are operated through the
// dialog's own widgets, while canvas input goes through BrushShotCanvas, which hands made-up scene
// events straight to the mode. A failed check or shot adds to the returned count and the run goes
// on; a missing mode or dialog ends it at once with 1.
const char kProgram[] = "lv_editor_brushmode_shot";

struct BrushShotCanvas
{
    EditorArea *area;
    EditorBrushMode *mode;

    // One scene mouse event over the picture's pixel, as the canvas hands it on.
    void mouse(QEvent::Type type, const QPoint &pixel, Qt::MouseButtons buttons) const
    {
        // Pixels count from the picture's top-left corner, so with that corner at scene (-1200,
        // -800) pixel (500, 500) becomes (-700, -300).
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(area->imageItem()->imageRect().topLeft() + QPointF(pixel));
        // Qt reports no causing button for a move; the buttons still held travel separately in the
        // buttons argument, which is what tells a drag from a hover.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        event.setAccepted(false);
        mode->sceneMouseEvent(&event);
    }
    // The list must not be empty, since first() and last() are read unchecked. The first point is
    // sent twice, as the press and as the first move.
    void stroke(const QList<QPoint> &pixels) const
    {
        mouse(QEvent::GraphicsSceneMousePress, pixels.first(), Qt::LeftButton);
        for (const QPoint &p : pixels)
            mouse(QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton);
        mouse(QEvent::GraphicsSceneMouseRelease, pixels.last(), Qt::NoButton);
    }
};

bool shootWithDialog(QWidget &window, QWidget *dialog, const QString &file)
{
    // The wait lets pending changes reach the screen; the grabbed area is the smallest rectangle
    // holding both windows, frames included.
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
    if (!shootWithDialog(window, dialog, out + QStringLiteral("/editor-brush-list-%1.png").arg(theme)))
        ++failures;

    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    const BrushShotCanvas canvas{editor.area, mode};
    // The brush is chosen and its sliders set before the stroke, so that the stroke is made with
    // these values.
    dialog->brushButton(3)->click();
    dialog->sizeSlider()->setValue(40);
    dialog->hardnessSlider()->setValue(50);
    canvas.stroke({QPoint(500, 500), QPoint(900, 650), QPoint(1300, 600), QPoint(1700, 800)});
    // The engine may still be working when the release returns, so its result is read only once it
    // is idle or ten seconds have passed.
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle(); }, 10000);
    // The events bypass the scene, so the layer has to be told by hand that the mouse is over it.
    layer->mouseEnter(true);
    canvas.mouse(QEvent::GraphicsSceneMouseMove, QPoint(1500, 1000), Qt::NoButton);
    if (!layer->brushEngine()->isModified()) {
        std::fprintf(stderr, "%s: the stroke left nothing to apply\n", kProgram);
        ++failures;
    }
    if (!shootWithDialog(window, dialog, out + QStringLiteral("/editor-brush-paint-%1.png").arg(theme)))
        ++failures;

    dialog->maskCheckBox()->click();
    if (!shootWithDialog(window, dialog, out + QStringLiteral("/editor-brush-mask-%1.png").arg(theme)))
        ++failures;
    // The second click turns the mask off again, keeping it out of the clone stamp's shot.
    dialog->maskCheckBox()->click();

    dialog->backButton()->click();
    dialog->brushButton(17)->click();
    // A press and release on one pixel sets the source; the move after it, with no button held,
    // must then find the cursor in its target-moving state.
    canvas.mouse(QEvent::GraphicsSceneMousePress, QPoint(600, 700), Qt::LeftButton);
    canvas.mouse(QEvent::GraphicsSceneMouseRelease, QPoint(600, 700), Qt::NoButton);
    canvas.mouse(QEvent::GraphicsSceneMouseMove, QPoint(1400, 900), Qt::NoButton);
    if (layer->cursorItem()->mode() != EditorBrushCursorItem::TargetMovingMode) {
        std::fprintf(stderr, "%s: the clone stamp is not choosing its target\n", kProgram);
        ++failures;
    }
    if (!shootWithDialog(window, dialog, out + QStringLiteral("/editor-brush-clone-%1.png").arg(theme)))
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

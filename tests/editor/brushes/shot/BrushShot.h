#pragma once

// The brush screenshot programs' common start: the editor's brush mode entered with
// its brush dialog shown, and scene mouse events over the picture's pixels.
#include "EditorShotWindow.h"

#include "EditorArea.h"
#include "EditorBrushMode.h"
#include "CoIconButton.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace BrushShot {

// One scene mouse event over the picture's pixel, as the canvas hands it on.
inline void mouse(EditorArea *area, EditorBrushMode *mode, QEvent::Type type, const QPoint &pixel,
                  Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(area->imageItem()->imageRect().topLeft() + QPointF(pixel));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    event.setAccepted(false);
    mode->sceneMouseEvent(&event);
}

// Enters the brush mode of the editor and returns its shown brush dialog (mode set
// to the mode); null, with a message naming program, when either is missing.
inline EditorBrushPropertyDialog *openDialog(EditorShotWindow &editor, EditorBrushMode *&mode, const char *program)
{
    mode = qobject_cast<EditorBrushMode *>(editor.area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no brush mode\n", program);
        return nullptr;
    }
    mode->modeButton()->click();
    Gallery::settle(400);
    EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
    if (!dialog || !dialog->isVisible()) {
        std::fprintf(stderr, "%s: the brush dialog did not open\n", program);
        return nullptr;
    }
    return dialog;
}

} // namespace BrushShot

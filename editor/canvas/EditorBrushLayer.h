#pragma once

#include "GraphicsObject.h"

#include <QImage>
#include <QVariantMap>

class EditorBrush;
class EditorBrushEngine;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

// The layer of brush strokes over the edited picture, as the editing context, its
// modes and its bars use it. The brushes area implements it and registers its
// factory with EditorLayerRegistry; without it the editor has no brush layer and no
// stroke is ever pending.
//
// Strokes stay pending on the layer until they are applied: the result then becomes
// the picture with a history entry (brushChanged).
class EditorBrushLayer : public GraphicsObject
{
    Q_OBJECT

public:
    using GraphicsObject::GraphicsObject;

    // ---- strokes ----
    // Applies the pending strokes.
    virtual void apply() = 0;
    // Discards the pending strokes.
    virtual void clear() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void undoAll() = 0;
    // The engine's source picture; only while the layer is shown.
    virtual void setImage(const QImage &image) = 0;
    // Replays the strokes of state on image; the result arrives through restored().
    virtual void restore(const QImage &image, const QVariantMap &state) = 0;
    // Switches the layer's own before-view; answers whether strokes are pending.
    virtual bool compareImage(bool on) = 0;
    virtual void waitingCancelRequested() = 0;

    // ---- brush ----
    virtual EditorBrushEngine *brushEngine() const = 0;
    // Null while no brush is chosen.
    virtual EditorBrush *brush() const = 0;
    // 0 or an unknown type: none. The pending strokes of the previous brush are applied first.
    virtual void setBrushType(int type) = 0;
    // 0 add, 1 subtract, 2 pick.
    virtual int brushMode() const = 0;
    virtual void setBrushMode(int mode) = 0;
    virtual int brushRadius() const = 0;
    virtual void setBrushRadius(int radius) = 0;
    virtual int brushHardness() const = 0;
    virtual void setBrushHardness(int hardness) = 0;
    virtual void setMaskOn(bool on) = 0;

    // ---- interaction ----
    virtual void enter() = 0;
    // Applies pending strokes, selects no brush and hides the layer (stateChanged(false)).
    virtual void leave() = 0;
    virtual void reset() = 0;
    virtual void setZoom(double zoom) = 0;
    virtual void mouseEnter(bool inside) = 0;
    virtual void showCursorItem() = 0;
    virtual void setCursorEmphasis(bool emphasis) = 0;
    virtual void mouseEvent(QGraphicsSceneMouseEvent *event) = 0;
    virtual bool keyEvent(QKeyEvent *event) = 0;

Q_SIGNALS:
    void stateChanged(bool active);
    void brushTypeChanged();
    // isModified is true while a stroke is pending.
    void strokeChanged(bool isModified, int undoCount, int redoCount);
    void maskOnChanged(bool on);
    void brushSizeChanged(int value);
    // Strokes were applied: the resulting picture and the layer's state.
    void brushChanged(QImage image, QVariantMap state);
    void restored(QImage image);
};

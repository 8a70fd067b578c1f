#pragma once

#include "EditorBrushLayer.h"
#include "EditorLayerRegistry.h"

#include <QPointer>
#include <QRectF>

class CoColorMagnifier;
class EditorArea;
class EditorBrushCursorItem;
class EditorImageItem;
class GraphicsView;

// The brush layer of the editor canvas: it shows the brush engine's picture over
// the edited image, turns scene mouse events into strokes in image pixels, keeps
// the brush radius (view pixels) and hardness in the settings, and moves the
// brush cursor and, in the pick mode, the colour magnifier (gone from the press
// that makes a pick, and while the pointer is off the view). For the clone stamp
// the first left press chooses the source and the next one starts cloning with
// the offset between them.
//
// The layer is hidden until the brush mode enters it. GUI thread only.
class EditorBrushControlItem : public EditorBrushLayer
{
    Q_OBJECT

public:
    // area may be null (no busy overlay); imageItem gives the picture's place.
    EditorBrushControlItem(EditorArea *area, GraphicsView *view, EditorImageItem *imageItem,
                           QGraphicsItem *parent = nullptr);
    ~EditorBrushControlItem() override;

    // Makes this the editor's brush layer; answers the factory that was registered.
    static EditorLayerRegistry::BrushLayerFactory registerLayer();

    // ---- brush ----
    EditorBrushEngine *brushEngine() const override { return mEngine; }
    EditorBrush *brush() const override;
    int brushType() const;
    EditorBrush *brushOfType(int type) const;
    void setBrushType(int type) override;
    int brushMode() const override;
    void setBrushMode(int mode) override;
    int brushRadius() const override { return mBrushRadius; }
    void setBrushRadius(int radius) override;
    int brushHardness() const override { return mBrushHardness; }
    void setBrushHardness(int hardness) override;
    bool maskOn() const;
    void setMaskOn(bool on) override;
    void filterParameterChanged();
    // Back to choosing a clone source, applying the strokes so far; false when the
    // cursor is not choosing or cloning, else whether the cursor's mode changed.
    bool resetCloneStamp();

    EditorBrushCursorItem *cursorItem() const { return mCursor; }
    CoColorMagnifier *magnifier() const;
    bool isPressed() const { return mPressed; }

    // ---- picture and view ----
    void setImage(const QImage &image) override;
    void setZoom(double zoom) override;
    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter *painter, const QRectF &exposedRect) override;

    // ---- events ----
    void mouseEvent(QGraphicsSceneMouseEvent *event) override;
    bool keyEvent(QKeyEvent *event) override;
    void mouseEnter(bool entered) override;

public Q_SLOTS:
    void enter() override;
    void leave() override;
    void reset() override;
    void clear() override;
    void showCursorItem() override;
    void setCursorEmphasis(bool emphasis) override;
    void apply() override;
    void undoAll() override;
    void undo() override;
    void redo() override;
    void restore(const QImage &image, const QVariantMap &state) override;
    bool compareImage(bool on) override;
    void waitingCancelRequested() override;

private Q_SLOTS:
    void onRectUpdated(QRectF rect);

private:
    void updateCursorItem();
    void updateCursor();
    double _zoom() const;
    void _updateMagnifier(QGraphicsSceneMouseEvent *event, const QPoint &point);

    EditorArea *mArea;
    GraphicsView *mView;
    EditorImageItem *mImageItem;
    EditorBrushEngine *mEngine = nullptr;
    EditorBrushCursorItem *mCursor = nullptr;
    QPointer<CoColorMagnifier> mMagnifier;
    int mBrushRadius = 30;
    int mBrushHardness = 0;
    QRectF mRect;
    bool mPressed = false;
    bool mCompare = false;
};

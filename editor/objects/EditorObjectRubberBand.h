#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>

#include <memory>

class EditorObjectAlignGuideItem;
class EditorObjectControlItem;
class EditorObjectEventHandler;
class EditorObjectItem;
class EditorObjectRubberBandAnchorGuideItem;
class EditorObjectRubberBandAngleItem;
class EditorObjectRubberBandHandleItem;
class EditorObjectRubberBandItemHandleItem;
class EditorObjectRubberBandSelectItem;
class EditorObjectSizeGuideItem;
class GraphicsView;
class HandleDrawer;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QTimer;

// The selection frame of one object layer: the selected objects (always in the
// layer's stacking order), a frame with resize handles around them, hit testing of
// those handles, the view's cursor for what lies under the pointer (the resize
// cursors turn with the selected object), the edits other parts of the editor apply
// to the single selected object, and the pending-state timer that decides when a
// change of the selected objects becomes one state change of the layer.
//
// One object: the band takes the object's position, rotation and rectangle as
// stored, so band coordinates are the object's. Several objects: rotation 0, the
// origin at the centre of their union. Sizes on screen are view pixels divided by
// the zoom.
//
// The layer hands it the scene's mouse and key events in select mode: a press
// selects (click, Shift adds, Control toggles, a marquee on empty space), a drag
// moves, resizes or turns the pressed objects or moves an inner handle, a click
// on the selected object steps down through the objects under it, the arrow keys
// nudge by one view pixel. A gesture that changed the pressed object becomes one
// state change at its release; nudges become one after a pause. An event handler
// hears what the band consumed and gets what it did not. GUI thread only.
class EditorObjectRubberBand : public QGraphicsObject
{
    Q_OBJECT

public:
    // Handle ids: bit flags naming the grips. The resize ids name edges of the
    // object's rectangle as stored, so on a mirrored object the grip on the visual
    // left edge carries the right-edge bit.
    enum Handle {
        NoHandle = 0,
        LeftHandle = 1,
        RightHandle = 2,
        TopHandle = 4,
        BottomHandle = 8,
        TopLeftHandle = TopHandle | LeftHandle,
        TopRightHandle = TopHandle | RightHandle,
        BottomLeftHandle = BottomHandle | LeftHandle,
        BottomRightHandle = BottomHandle | RightHandle,
        BodyHandle = 16,
        RotateHandle = 32,
        DeleteHandle = 64,
        InnerHandle0 = 128,
        InnerHandle1 = 256,
    };

    // Interval of the timer after which a burst of small edits becomes one state.
    static constexpr int kPendingStateInterval = 5000;

    explicit EditorObjectRubberBand(EditorObjectControlItem *layer);
    ~EditorObjectRubberBand() override;

    // The guides of a drag on one object: hidden children of the layer, kept at the
    // view's zoom by the band.
    EditorObjectAlignGuideItem *alignGuide() const { return mAlignGuide; }
    EditorObjectSizeGuideItem *sizeGuide() const { return mSizeGuide; }
    // The decoration: rotate and delete grips (children of the band), the marquee,
    // the inner handles and the anchor line (children of the layer) and the angle
    // label shown while turning (a child of the band ignoring its transformations).
    EditorObjectRubberBandHandleItem *rotateHandleItem() const { return mRotateHandle; }
    EditorObjectRubberBandHandleItem *deleteHandleItem() const { return mDeleteHandle; }
    EditorObjectRubberBandSelectItem *marqueeItem() const { return mMarqueeItem; }
    EditorObjectRubberBandAngleItem *angleItem() const { return mAngleItem; }
    // id 0 or 1; null otherwise.
    EditorObjectRubberBandItemHandleItem *innerHandleItem(int id) const;
    EditorObjectRubberBandAnchorGuideItem *anchorGuideItem() const { return mAnchorGuide; }

    void setEventHandler(EditorObjectEventHandler *handler) { mEventHandler = handler; }
    EditorObjectEventHandler *eventHandler() const { return mEventHandler; }
    bool isInteractive() const { return mInteractive; }
    // Switching off clears the selection.
    void setInteractive(bool interactive);
    void setZoom(double zoom);
    double zoom() const;

    // ---- selection ----
    // The layer's visible objects that are in list, in stacking order.
    void selectItems(const QList<EditorObjectItem *> &list);
    // exclusive: the object alone (null clears); else added to the selection.
    void selectItem(EditorObjectItem *item, bool exclusive);
    // The top-most visible object whose hit path holds the point; false when none.
    bool selectItemAt(const QPointF &scenePos, bool exclusive);
    void unselectItem(EditorObjectItem *item);
    // Drops deleted and hidden objects and follows a changed stacking order.
    void syncSelection();
    QList<EditorObjectItem *> selectedItems() const { return mSelection; }

    // ---- layout, painting ----
    void updateBoundingRect();
    void updateHandleItems();
    QRectF bandRect() const { return mBandRect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // ---- hit testing ----
    // A resize handle, the body (16) or none (0) for a point in item's coordinates.
    int findHandle(EditorObjectItem *item, const QPointF &p) const;
    // The rotate, delete and inner handles; item may be null (several selected).
    int findExtraHandle(EditorObjectItem *item, const QPointF &scenePos) const;

    // ---- cursors ----
    void setHandleCursor(int handle, bool pressed);
    void setGraphicsViewCursor(Qt::CursorShape shape);
    void setGraphicsViewCursorShape(Qt::CursorShape shape);
    // Rebuilds the four resize cursors when the band's rotation changed.
    void updateCursors();
    // The image cursors standing in for standard shapes, by shape value.
    QMap<int, QCursor> customCursors() const { return mCustomCursors; }

    // ---- edits of the single selected object (nothing otherwise) ----
    void setAngleItems(double angle);
    void rotateItems(double delta);
    void flipContentItems(bool horizontal);
    void resetRotation();

    // ---- pending state ----
    void saveSelectedItemState();
    // Reports a state change at once when the single selected object differs from
    // its saved state.
    void commitStateChange();
    void clearPendingStateChange();
    // Starts (or restarts) the pending-state timer.
    void startPendingStateChange();
    bool isStateChangePending() const;

    // ---- events ----
    // True when the band used the event (the results follow the gesture: a drag
    // step that moves, resizes or turns answers false, and the handler is not told).
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    bool keyEvent(QKeyEvent *event);
    // One drag step of handle to the pointer; false for handles that move nothing.
    bool adjustRect(int handle, const QPointF &scenePos);
    // A left-button gesture is under way.
    bool isPressed() const { return mPressed; }
    int activeHandle() const { return mActiveHandle; }

public Q_SLOTS:
    void updateRect();
    void notifyStateChange();
    void processAnchorChanged(EditorObjectItem *item);

Q_SIGNALS:
    void stateChanged();
    void anchorChanged();
    void angleChanged(double angle);
    void selectionChanged(QList<EditorObjectItem *> itemList);
    void contextMenuRequested(QPoint globalPos);
    void objectContextMenuRequested(QPoint globalPos);
    void requestEnterFastMode();
    void requestLeaveFastMode();

private:
    // The handle drawer's radius in view pixels.
    int _radius() const;
    void _setViewCursor(const QCursor &cursor);
    // The top-most visible object whose hit path holds the scene point, or null.
    EditorObjectItem *_itemAt(const QPointF &scenePos) const;
    // What lies under the pointer for the current selection (hover and right press).
    int _selectionHandleAt(const QPointF &scenePos) const;
    bool _forwardMouse(QGraphicsSceneMouseEvent *event);
    void _tellMouse(QGraphicsSceneMouseEvent *event);
    bool _mousePress(QGraphicsSceneMouseEvent *event);
    bool _rightPress(QGraphicsSceneMouseEvent *event);
    bool _mouseMove(QGraphicsSceneMouseEvent *event);
    bool _mouseRelease(QGraphicsSceneMouseEvent *event);
    bool _hover(QGraphicsSceneMouseEvent *event);
    void _clickThrough(EditorObjectItem *item, const QPointF &scenePos);
    // Emits stateChanged when the first selected object's full state differs from
    // its state at the press.
    void _commitGesture();
    QPointF _bandPoint(const QPointF &scenePos) const;
    double _pointerAngle(const QPointF &scenePos) const;

    EditorObjectControlItem *mLayer;
    QPointer<GraphicsView> mView;
    EditorObjectRubberBandHandleItem *mRotateHandle;
    EditorObjectRubberBandHandleItem *mDeleteHandle;
    EditorObjectRubberBandSelectItem *mMarqueeItem;
    EditorObjectRubberBandAngleItem *mAngleItem;
    EditorObjectRubberBandItemHandleItem *mInnerHandles[2];
    EditorObjectRubberBandAnchorGuideItem *mAnchorGuide;
    EditorObjectSizeGuideItem *mSizeGuide;
    EditorObjectAlignGuideItem *mAlignGuide;
    std::unique_ptr<HandleDrawer> mHandleDrawer;
    QTimer *mPendingTimer;
    QList<EditorObjectItem *> mSelection;
    QVariantMap mSavedState;
    QRectF mBandRect;
    QRectF mBoundingRect;
    bool mInteractive = false;
    EditorObjectEventHandler *mEventHandler = nullptr;
    Qt::CursorShape mDefaultCursorShape = Qt::ArrowCursor;
    int mLastCustomCursor = 0;
    QMap<int, QCursor> mCustomCursors;
    QPixmap mResizeImage;
    int mCursorAngle = -1;

    // ---- the gesture under way ----
    bool mForwarding = false;
    int mActiveHandle = NoHandle;
    bool mPressed = false;
    QPointF mPressPos;
    QPoint mPressViewPos;
    QPointF mBandPosAtPress;
    bool mShiftAtPress = false;
    bool mControlAtPress = false;
    bool mBodyPress = false;
    bool mMoved = false;
    QRectF mMarqueeRect;
    QList<EditorObjectItem *> mMarqueeItems;
    QVariantMap mPressState;
};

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
class EditorObjectSizeGuideItem;
class GraphicsView;
class HandleDrawer;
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
// the zoom. GUI thread only.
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

    EditorObjectControlItem *mLayer;
    QPointer<GraphicsView> mView;
    EditorObjectAlignGuideItem *mAlignGuide;
    EditorObjectSizeGuideItem *mSizeGuide;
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
};

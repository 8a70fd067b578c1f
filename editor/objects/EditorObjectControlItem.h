#pragma once

#include "EditorObjectLayer.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

class EditorObjectEventHandler;
class EditorObjectItem;
class EditorObjectRubberBand;
class GraphicsScene;
class GraphicsView;
class QGraphicsItemGroup;
class QPainter;

// One numbered state of the objects on a layer, for undo and redo: the objects on
// the layer in stacking order with their full states, and the selection. The
// pointers do not own; the layer keeps every object it ever received.
struct EditorObjectSnapshot {
    QList<EditorObjectItem *> items;
    QList<QVariantMap> states;
    QList<EditorObjectItem *> selectedItems;
};

// The object layer over a picture. The objects on it are the children of one
// container item, whose child order is the stacking order (bottom-most first; no z
// values). Deleting an object only detaches and hides it: the layer owns every
// object it ever received until clear(), so that snapshots can hold plain pointers
// and undo brings deleted objects back as they were. The selection frame is a
// child of the layer above the container.
//
// Touch mode 1 passes input to the selection frame; touch mode 0 draws a copy of
// the reference object registered as "shape" by dragging and returns to mode 1.
//
// Besides editing it takes the objects out of the live scene and back: numbered
// snapshots, the project object list, the object clipboard package, and flattening
// over a base item (saving, merging, printing, masks). GUI thread only.
class EditorObjectControlItem : public EditorObjectLayer
{
    Q_OBJECT

public:
    // Clipboard package (ObjectMimeType): its entry and the one version read back.
    static constexpr char kObjectPackageEntry[] = "lvqobject.json";
    static constexpr int kObjectPackageVersion = 293;
    // Elements of one object list read from a file; the rest are ignored.
    static constexpr int kMaxProjectItems = 10000;
    // Largest side of a flattened picture, in pixels.
    static constexpr int kMaxImageSide = 32767;
    // Pixels of the picture on which isAllItemsInRect tests by pixels.
    static constexpr double kMaxTestPixels = 4194304.0;

    EditorObjectControlItem(GraphicsView *view, QGraphicsItem *parent);
    ~EditorObjectControlItem() override;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QRectF &) override { }

    // ---- context and settings ----
    GraphicsView *graphicsView() const;
    IMG::Holder *baseImageHolder() const { return mBaseImageHolder; }
    void setBaseImageHolder(IMG::Holder *holder) override { mBaseImageHolder = holder; }
    EditorObjectRubberBand *rubberBand() const { return mRubberBand; }
    void setEventHandler(EditorObjectEventHandler *handler);
    QRectF imageRect() const { return mImageRect; }
    void setImageRect(const QRectF &rect) override;
    QMap<QString, QString> exifTagMap() const { return mExifTagMap; }
    void setExifTagMap(const QMap<QString, QString> &map) override;
    void setRefItem(const QString &key, EditorObjectItem *item) override;
    int touchMode() const override { return mTouchMode; }
    void setTouchMode(int mode) override;
    void enter() override;
    void reset() override;
    void leave() override;
    void commitStateChange() override;

    // ---- queries ----
    bool hasItem() const override;
    bool isActiveItem(EditorObjectItem *item) const;
    QList<EditorObjectItem *> allItemList() const;
    QList<EditorObjectItem *> activeItemList(bool visibleOnly) const override;
    EditorObjectItem *firstActiveItem(bool visibleOnly) const;
    EditorObjectItem *lastActiveItem(bool visibleOnly) const;
    QList<EditorObjectItem *> activeItemListInRect(const QRectF &sceneRect, bool visibleOnly) const;
    QList<EditorObjectItem *> selectedItemList() const override;
    int stateIndex() const override { return mStateIndex; }
    int stateCount() const { return mSnapshots.size(); }

    // ---- selection ----
    void selectItem(EditorObjectItem *item, bool exclusive) override;
    bool selectItemAt(const QPointF &scenePos, bool exclusive) override;
    void unselectItem(EditorObjectItem *item) override;
    void syncSelection() override;

    // ---- editing ----
    // Takes ownership of a new object; an object the layer already holds is refused
    // (false).
    bool addItem(EditorObjectItem *item) override;
    EditorObjectItem *cloneItem(const EditorObjectItem *item);
    QList<EditorObjectItem *> cloneItems(const QList<EditorObjectItem *> &list);
    void deleteItem(EditorObjectItem *item) override;
    void deleteItems(const QList<EditorObjectItem *> &list);
    void deleteAllItems(bool notify) override;
    void clear() override;
    void setAngleItems(double angle);
    void rotateItems(double delta);
    void flipContentItems(bool horizontal);
    void resetRotation();
    void alignItems(Qt::Alignment flag);
    void changeOrderItems(int direction);
    void changeItemOrder(EditorObjectItem *item, int index);
    void changeItemOrderBy(EditorObjectItem *item, int delta);
    void setVisibilityOfItem(EditorObjectItem *item, bool visible);
    void setVisibilityOfItems(const QList<EditorObjectItem *> &list, bool visible);
    void translateCenterRef(const QPointF &delta) override;
    void scaleTo(double factor) override;

    // ---- input ----
    bool keyEvent(QKeyEvent *event) override;
    bool mouseEvent(QGraphicsSceneMouseEvent *event) override;

    // ---- snapshots ----
    int saveState() override;
    void restoreState(int index) override;

    // ---- flattening ----
    // A scene of clones over base (which the scene takes): index < 0 the visible
    // objects as they are, else snapshot index. The caller deletes the scene.
    GraphicsScene *cloneScene(int index, QGraphicsItem *base) const;
    QImage toImage(int index, QGraphicsItem *base, bool expand) override;
    // Lays the visible objects out again at scale and paints them into target.
    void paintSceneWithScale(QPainter *painter, double scale, const QRectF &target) const;
    // True unless a pixel of a visible object with alpha above 8 lies outside rect.
    bool isAllItemsInRect(const QRectF &rect) const override;
    // Puts the objects' coverage over the picture on the clipboard as a mask.
    void copyItemsToMask(const QList<EditorObjectItem *> &list) const;

    // ---- projects and the clipboard ----
    QVariant saveProjectItem(const EditorObjectItem *item) const override;
    EditorObjectItem *loadProjectItem(const QVariant &value, int *type) const override;
    QVariant saveProject() const override;
    void loadProject(const QVariant &project) override;
    void copyItemToClipboard(const EditorObjectItem *item) const;
    EditorObjectItem *pasteItemFromClipboard(const QMimeData *mime, int *type) override;

public Q_SLOTS:
    void setZoom(double zoom) override;
    void setFastMode(bool fast) override;
    void clearSelection() override;

Q_SIGNALS:
    void anchorChanged();
    void angleChanged(double angle);
    void objectContextMenuRequested(QPoint globalPos);
    void itemTitleTextChanged(EditorObjectItem *item);
    void itemTitleImageChanged(EditorObjectItem *item);

protected:
    EditorObjectItem *_cloneItem(const EditorObjectItem *item);

private Q_SLOTS:
    void onStateChanged();
    void onAnchorChanged();
    void onDistortionChanged();
    void onTitleTextChanged();
    void onTitleImageChanged();

private:
    void _connectItem(EditorObjectItem *item);
    void _returnToSelectMode();
    // The object being drawn spans extent from the press, through the guides.
    void _sizeDrawingItem(const QPointF &extent);
    // Detaches every object and attaches list in its order.
    void _rebuildContainer(const QList<EditorObjectItem *> &list);
    void _moveInOrder(QList<EditorObjectItem *> &list, EditorObjectItem *item, int index);
    void _reportOrderChange();
    QRectF _editorSceneRect() const;
    // cloneScene, also answering the group that holds the clones.
    GraphicsScene *_cloneScene(int index, QGraphicsItem *base, QGraphicsItemGroup **clones) const;

    QPointer<GraphicsView> mView;
    QGraphicsItemGroup *mContainer;
    EditorObjectRubberBand *mRubberBand;
    IMG::Holder *mBaseImageHolder = nullptr;
    QRectF mImageRect;
    // Cleared by Qt if a scene destroys a detached object before the layer.
    QList<QPointer<EditorObjectItem>> mAllItems;
    int mTouchMode = 1;
    QString mRefKey;
    QPointer<EditorObjectItem> mRefItem;
    QPointF mDragStart;
    QPointF mDragExtent;
    EditorObjectItem *mDrawingItem = nullptr;
    QMap<QString, QString> mExifTagMap;
    QList<EditorObjectSnapshot> mSnapshots;
    int mStateIndex = 0;
};

/*
 * Holds the objects of one layer and adds, copies, deletes, reorders and draws them, while
 * selection, handles and dragging are handed to a single rubber band. An object is active while it
 * is a child of the container, whose child order is the stacking order. Deleting only detaches and
 * hides it: it stays in mAllItems until clear or the destructor destroys it. In touch mode 0 the
 * mouse draws a new object here; in other modes input goes to the rubber band. The editing methods
 * change the container first, then bring the selection up to date and emit the layer's signals,
 * once per batch.
 */
#include "EditorObjectControlItem.h"

#include "EditorLayerRegistry.h"
#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectSizeGuideItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QGraphicsItemGroup>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

// view may be null: the zoom then counts as 1 and requests for fast mode go nowhere.
EditorObjectControlItem::EditorObjectControlItem(GraphicsView *view, QGraphicsItem *parent)
    : EditorObjectLayer(parent)
    , mView(view)
{
    mContainer = new QGraphicsItemGroup(this);
    mContainer->setPos(0, 0);
    // The objects take their own events; the group only orders them.
    mContainer->setHandlesChildEvents(false);
    // Created after the container, so that at equal Z values it is stacked above the objects. Its
    // signals are passed on by the layer, so a host needs to connect to the layer only.
    mRubberBand = new EditorObjectRubberBand(this);
    connect(mRubberBand, &EditorObjectRubberBand::stateChanged, this, &EditorObjectLayer::stateChanged);
    connect(
        mRubberBand, &EditorObjectRubberBand::anchorChanged, this, &EditorObjectControlItem::anchorChanged);
    connect(mRubberBand, &EditorObjectRubberBand::angleChanged, this, &EditorObjectControlItem::angleChanged);
    connect(
        mRubberBand, &EditorObjectRubberBand::selectionChanged, this, &EditorObjectLayer::selectionChanged);
    connect(mRubberBand, &EditorObjectRubberBand::contextMenuRequested, this,
        &EditorObjectLayer::contextMenuRequested);
    connect(mRubberBand, &EditorObjectRubberBand::objectContextMenuRequested, this,
        &EditorObjectControlItem::objectContextMenuRequested);
    if (view) {
        connect(
            mRubberBand, &EditorObjectRubberBand::requestEnterFastMode, view, &GraphicsView::enterFastMode);
        connect(
            mRubberBand, &EditorObjectRubberBand::requestLeaveFastMode, view, &GraphicsView::leaveFastMode);
    }
}

EditorObjectControlItem::~EditorObjectControlItem()
{
    // The objects on the layer go with the container; deleted ones are detached and
    // would otherwise outlive the layer.
    for (const QPointer<EditorObjectItem> &item : qAsConst(mAllItems)) {
        // The pointer is null for an object that was already destroyed elsewhere, for example
        // together with its scene.
        if (item && item->parentItem() != mContainer)
            delete item.data();
    }
}

// ---- context and settings ----

GraphicsView *EditorObjectControlItem::graphicsView() const
{
    return mView.data();
}

void EditorObjectControlItem::setEventHandler(EditorObjectEventHandler *handler)
{
    mRubberBand->setEventHandler(handler);
}

void EditorObjectControlItem::setImageRect(const QRectF &rect)
{
    mImageRect = rect;
    // Deleted objects too: an undo that brings one back finds it placed against the
    // current picture.
    for (EditorObjectItem *item : allItemList())
        item->setAnchorRefRect(rect);
    // Comes after the loop because a new reference rectangle can move the selected objects.
    mRubberBand->syncSelection();
}

void EditorObjectControlItem::setExifTagMap(const QMap<QString, QString> &map)
{
    mExifTagMap = map;
    // Deleted texts get the map when they are added or cloned again.
    for (QGraphicsItem *child : mContainer->childItems()) {
        // The static_cast is unchecked here and in activeItemList, so nothing but an
        // EditorObjectItem may ever become a child of the container.
        if (auto *text = qobject_cast<EditorObjectTextItem *>(static_cast<EditorObjectItem *>(child)))
            text->setExifTagMap(mExifTagMap);
    }
}

void EditorObjectControlItem::setRefItem(const QString &key, EditorObjectItem *item)
{
    mRefKey = key;
    mRefItem = item;
}

// Mode 1 is selecting and mode 0 is drawing. Setting the current mode again emits nothing, so a
// host may call this from its own touchModeChanged handler without a loop.
void EditorObjectControlItem::setTouchMode(int mode)
{
    if (mode == mTouchMode)
        return;
    mTouchMode = mode;
    mRubberBand->setInteractive(mode == 1);
    Q_EMIT touchModeChanged(mode);
}

void EditorObjectControlItem::_returnToSelectMode()
{
    if (mTouchMode != 1) {
        mTouchMode = 1;
        mRubberBand->setInteractive(true);
        Q_EMIT touchModeChanged(1);
    }
}

void EditorObjectControlItem::enter()
{
    mRubberBand->setZoom(mView ? mView->zoom() : 1.0);
    _returnToSelectMode();
    // Needed although _returnToSelectMode can do the same: that method does nothing when the mode
    // is already 1, which is the state leave ends in with the rubber band switched off.
    mRubberBand->setInteractive(true);
}

void EditorObjectControlItem::reset()
{
    enter();
}

void EditorObjectControlItem::leave()
{
    // Comes before the selection is dropped, so that a pending change is committed while its
    // objects are still selected.
    mRubberBand->commitStateChange();
    mRubberBand->selectItem(nullptr, true);
    _returnToSelectMode();
    // Must be last, as _returnToSelectMode may have just switched the rubber band on.
    mRubberBand->setInteractive(false);
}

void EditorObjectControlItem::clearSelection()
{
    mRubberBand->selectItem(nullptr, true);
    _returnToSelectMode();
}

void EditorObjectControlItem::commitStateChange()
{
    mRubberBand->commitStateChange();
}

void EditorObjectControlItem::setZoom(double zoom)
{
    mRubberBand->setZoom(zoom);
}

// Deleted objects are switched too, so one that is brought back is not left in the wrong mode.
// Leaving fast mode asks for a repaint, since what is on screen may still be the fast rendering.
void EditorObjectControlItem::setFastMode(bool fast)
{
    for (EditorObjectItem *item : allItemList()) {
        item->setFastMode(fast);
        if (!fast)
            item->update();
    }
}

// ---- queries ----

bool EditorObjectControlItem::hasItem() const
{
    // Hidden objects count, and so does one that is still being drawn, as it is already a child of
    // the container.
    return !mContainer->childItems().isEmpty();
}

bool EditorObjectControlItem::isActiveItem(EditorObjectItem *item) const
{
    return item && item->parentItem() == mContainer;
}

QList<EditorObjectItem *> EditorObjectControlItem::allItemList() const
{
    // Includes deleted objects. Entries whose object was destroyed elsewhere are skipped, so the
    // list can be shorter than mAllItems.
    QList<EditorObjectItem *> list;
    list.reserve(mAllItems.size());
    for (const QPointer<EditorObjectItem> &item : mAllItems) {
        if (item)
            list.append(item.data());
    }
    return list;
}

// Qt returns child items in stacking order, so the list runs from the bottom object to the top
// one. The reordering methods use its indexes as positions in the stack.
QList<EditorObjectItem *> EditorObjectControlItem::activeItemList(bool visibleOnly) const
{
    QList<EditorObjectItem *> list;
    for (QGraphicsItem *child : mContainer->childItems()) {
        auto *item = static_cast<EditorObjectItem *>(child);
        if (!visibleOnly || item->isVisible())
            list.append(item);
    }
    return list;
}

EditorObjectItem *EditorObjectControlItem::firstActiveItem(bool visibleOnly) const
{
    const QList<EditorObjectItem *> list = activeItemList(visibleOnly);
    return list.isEmpty() ? nullptr : list.first();
}

EditorObjectItem *EditorObjectControlItem::lastActiveItem(bool visibleOnly) const
{
    const QList<EditorObjectItem *> list = activeItemList(visibleOnly);
    return list.isEmpty() ? nullptr : list.last();
}

QList<EditorObjectItem *> EditorObjectControlItem::activeItemListInRect(
    const QRectF &sceneRect, bool visibleOnly) const
{
    QList<EditorObjectItem *> list;
    for (EditorObjectItem *item : activeItemList(visibleOnly)) {
        // The test is made in the object's own coordinates, where its rectangle is upright even if
        // the object is rotated; the scene rectangle becomes the tilted polygon instead.
        const QPolygonF mapped = item->mapFromScene(sceneRect);
        // A rectangle can have negative extents: (0, 0, 40, -20) becomes (0, -20, 40, 20). This
        // must happen before the checks below, which would otherwise take a negative height for a
        // missing one.
        QRectF r = item->rect().normalized();
        // Lines have no extent across; they are hit on a band one unit wide.
        if (r.width() <= 0)
            r.setWidth(1);
        if (r.height() <= 0)
            r.setHeight(1);
        if (!mapped.intersected(QPolygonF(r)).isEmpty())
            list.append(item);
    }
    return list;
}

QList<EditorObjectItem *> EditorObjectControlItem::selectedItemList() const
{
    return mRubberBand->selectedItems();
}

// ---- selection ----

void EditorObjectControlItem::selectItem(EditorObjectItem *item, bool exclusive)
{
    mRubberBand->selectItem(item, exclusive);
}

bool EditorObjectControlItem::selectItemAt(const QPointF &scenePos, bool exclusive)
{
    return mRubberBand->selectItemAt(scenePos, exclusive);
}

void EditorObjectControlItem::unselectItem(EditorObjectItem *item)
{
    mRubberBand->unselectItem(item);
}

void EditorObjectControlItem::syncSelection()
{
    mRubberBand->syncSelection();
}

// ---- editing ----

void EditorObjectControlItem::_connectItem(EditorObjectItem *item)
{
    // Call this once per object: a second call would connect everything again and run each slot
    // twice. The connections stay while an object is deleted, so one that returns to the container
    // needs no new ones.
    connect(item, &EditorObjectItem::rectChanged, mRubberBand, &EditorObjectRubberBand::updateRect);
    connect(item, &EditorObjectItem::stateChanged, this, &EditorObjectControlItem::onStateChanged);
    connect(item, &EditorObjectItem::anchorChanged, this, &EditorObjectControlItem::onAnchorChanged);
    connect(item, &EditorObjectItem::distortionChanged, this, &EditorObjectControlItem::onDistortionChanged);
    connect(item, &EditorObjectItem::titleTextChanged, this, &EditorObjectControlItem::onTitleTextChanged);
    connect(item, &EditorObjectItem::titleImageChanged, this, &EditorObjectControlItem::onTitleImageChanged);
    if (mView) {
        connect(item, &EditorObjectItem::requestEnterFastMode, mView.data(), &GraphicsView::enterFastMode);
        connect(item, &EditorObjectItem::requestLeaveFastMode, mView.data(), &GraphicsView::leaveFastMode);
    }
}

// Takes over the object when it returns true; on false nothing was changed and the caller still
// has it. The object is selected alone afterwards.
bool EditorObjectControlItem::addItem(EditorObjectItem *item)
{
    // An object held twice would be listed twice and destroyed twice by clear().
    if (!item || allItemList().contains(item) || item == mDrawingItem)
        return false;
    mRubberBand->commitStateChange();
    if (auto *text = qobject_cast<EditorObjectTextItem *>(item))
        text->setExifTagMap(mExifTagMap);
    item->setParentItem(mContainer);
    item->adjustCenter();
    item->setAnchorRefRect(mImageRect);
    if (mImageRect.width() > 0 && mImageRect.height() > 0 && item->scene()) {
        // Tests the rectangle as it lies in the scene, rotation included. An object wholly outside
        // the scene could not be reached with the mouse, so its anchor offset is reset to zero.
        const QRectF bounds = item->mapToScene(item->rect()).boundingRect();
        if (!bounds.intersects(item->scene()->sceneRect()))
            item->setAnchorOffset(QPointF(0, 0));
    }
    Q_EMIT itemAdded(item, false);
    mRubberBand->selectItem(item, true);
    // The object is listed and connected only now, so signals it emits while being placed and
    // selected do not come back to the layer as edits.
    mAllItems.append(item);
    _connectItem(item);
    Q_EMIT stateChanged();
    Q_EMIT countChanged(mContainer->childItems().size());
    Q_EMIT layerChanged();
    return true;
}

// Selection first, then the notification, so that listeners already find the frame fitting the
// changed object.
void EditorObjectControlItem::onStateChanged()
{
    mRubberBand->syncSelection();
    mRubberBand->notifyStateChange();
}

// Makes and registers one copy but neither selects it nor emits the summary signals. That is left
// to the callers, so a batch of copies is reported once. Returns null when the object cannot be
// cloned.
EditorObjectItem *EditorObjectControlItem::_cloneItem(const EditorObjectItem *item)
{
    EditorObjectItem *copy = item->clone();
    if (!copy)
        return nullptr;
    if (auto *text = qobject_cast<EditorObjectTextItem *>(copy))
        text->setExifTagMap(mExifTagMap);
    copy->setParentItem(mContainer);
    copy->setAnchorRefRect(mImageRect);
    const double zoom = mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
    // The shift is 10 screen pixels at any zoom: 5 scene units at zoom 2, 20 at zoom 0.5. It keeps
    // the copy from covering its source exactly.
    const double d = 10 / zoom;
    copy->setCenter(item->pos() + QPointF(d, d));
    // Must follow setCenter, so that the offset is worked out from the shifted position.
    copy->updateAnchorOffset();
    Q_EMIT itemAdded(copy, true);
    mAllItems.append(copy);
    _connectItem(copy);
    return copy;
}

EditorObjectItem *EditorObjectControlItem::cloneItem(const EditorObjectItem *item)
{
    if (!item)
        return nullptr;
    EditorObjectItem *copy = _cloneItem(item);
    if (!copy)
        return nullptr;
    mRubberBand->selectItem(copy, true);
    Q_EMIT stateChanged();
    Q_EMIT countChanged(mContainer->childItems().size());
    Q_EMIT layerChanged();
    return copy;
}

// Null entries and objects that cannot be cloned are skipped, so the result may be shorter than
// the input. With no copy at all the selection stays as it was and nothing is emitted.
QList<EditorObjectItem *> EditorObjectControlItem::cloneItems(const QList<EditorObjectItem *> &list)
{
    QList<EditorObjectItem *> copies;
    for (EditorObjectItem *item : list) {
        if (EditorObjectItem *copy = item ? _cloneItem(item) : nullptr)
            copies.append(copy);
    }
    if (copies.isEmpty())
        return copies;
    mRubberBand->selectItems(copies);
    Q_EMIT stateChanged();
    Q_EMIT countChanged(mContainer->childItems().size());
    Q_EMIT layerChanged();
    return copies;
}

void EditorObjectControlItem::deleteItem(EditorObjectItem *item)
{
    if (!isActiveItem(item))
        return;
    deleteItems({ item });
}

void EditorObjectControlItem::deleteItems(const QList<EditorObjectItem *> &list)
{
    bool deleted = false;
    for (EditorObjectItem *item : list) {
        // Skips null, objects already deleted and repeated entries: after the first pass an object
        // is no longer a child of the container.
        if (!isActiveItem(item))
            continue;
        // Detaching does not take the object out of the scene, it becomes a top-level item there;
        // without hide it would still be painted. The object itself lives on, so it can be brought
        // back.
        item->setParentItem(nullptr);
        item->hide();
        Q_EMIT itemDeleted(item);
        deleted = true;
    }
    if (!deleted)
        return;
    mRubberBand->syncSelection();
    Q_EMIT stateChanged();
    Q_EMIT countChanged(mContainer->childItems().size());
    Q_EMIT layerChanged();
}

// With notify false only layerChanged is emitted, so hosts are not told about the single objects,
// the state or the count.
void EditorObjectControlItem::deleteAllItems(bool notify)
{
    for (EditorObjectItem *item : activeItemList(false)) {
        item->setParentItem(nullptr);
        item->hide();
        if (notify)
            Q_EMIT itemDeleted(item);
    }
    mRubberBand->selectItem(nullptr, true);
    if (notify) {
        Q_EMIT stateChanged();
        Q_EMIT countChanged(0);
    }
    Q_EMIT layerChanged();
}

// Unlike deleteAllItems this destroys the objects, the deleted ones included, and the snapshots
// with them. No pointer to an object of this layer may be used afterwards.
void EditorObjectControlItem::clear()
{
    for (EditorObjectItem *item : allItemList()) {
        item->setParentItem(nullptr);
        delete item;
    }
    mAllItems.clear();
    mSnapshots.clear();
    mStateIndex = 0;
    mRubberBand->selectItem(nullptr, true);
    if (mView) {
        if (auto *scene = qobject_cast<GraphicsScene *>(mView->scene()))
            scene->clearOffScreenBuffer();
    }
    Q_EMIT layerChanged();
}

void EditorObjectControlItem::setAngleItems(double angle)
{
    mRubberBand->setAngleItems(angle);
}

void EditorObjectControlItem::rotateItems(double delta)
{
    mRubberBand->rotateItems(delta);
}

void EditorObjectControlItem::flipContentItems(bool horizontal)
{
    mRubberBand->flipContentItems(horizontal);
}

void EditorObjectControlItem::resetRotation()
{
    mRubberBand->resetRotation();
}

// Takes exactly one flag: a combination such as left with top is rejected, and fewer than two
// selected objects leave everything as it is.
void EditorObjectControlItem::alignItems(Qt::Alignment flag)
{
    const QList<EditorObjectItem *> selection = mRubberBand->selectedItems();
    if (selection.size() < 2)
        return;
    if (flag != Qt::AlignLeft && flag != Qt::AlignRight && flag != Qt::AlignHCenter && flag != Qt::AlignTop
        && flag != Qt::AlignBottom && flag != Qt::AlignVCenter)
        return;
    // The common box must be complete before the first object moves, hence two passes. For boxes
    // spanning 10 to 30 and 50 to 90 it spans 10 to 90: AlignRight moves the first by 60 and the
    // second by 0, AlignHCenter moves them by 30 and -20.
    QRectF united;
    for (EditorObjectItem *item : selection) {
        const QRectF r = item->sceneRectForGuide(item->rect());
        united = united.isNull() ? r : united.united(r);
    }
    for (EditorObjectItem *item : selection) {
        const QRectF r = item->sceneRectForGuide(item->rect());
        QPointF move;
        if (flag == Qt::AlignLeft)
            move.setX(united.left() - r.left());
        else if (flag == Qt::AlignRight)
            move.setX(united.right() - r.right());
        else if (flag == Qt::AlignHCenter)
            move.setX(united.center().x() - r.center().x());
        else if (flag == Qt::AlignTop)
            move.setY(united.top() - r.top());
        else if (flag == Qt::AlignBottom)
            move.setY(united.bottom() - r.bottom());
        else
            move.setY(united.center().y() - r.center().y());
        item->setPos(item->pos() + move);
    }
    mRubberBand->syncSelection();
    mRubberBand->notifyStateChange();
}

// Siblings of equal Z are stacked in the order they were added, so putting them back one by one
// sets the order. All must be detached first, because setParentItem does nothing for an unchanged
// parent. Pass every active object, hidden ones too: one left out would end up below the rest.
void EditorObjectControlItem::_rebuildContainer(const QList<EditorObjectItem *> &list)
{
    for (EditorObjectItem *item : list)
        item->setParentItem(nullptr);
    for (EditorObjectItem *item : list)
        item->setParentItem(mContainer);
}

void EditorObjectControlItem::_reportOrderChange()
{
    mRubberBand->syncSelection();
    Q_EMIT stateChanged();
    Q_EMIT layerChanged();
}

// index is the position in the finished list: moving B to 2 in A B C D gives A C B D.
void EditorObjectControlItem::_moveInOrder(QList<EditorObjectItem *> &list, EditorObjectItem *item, int index)
{
    list.removeOne(item);
    list.insert(index, item);
}

// The sign of direction gives the way, negative towards the bottom. A value of 1 or -1 goes past
// the next visible object, a larger one goes to the topmost or bottommost visible object.
void EditorObjectControlItem::changeOrderItems(int direction)
{
    QList<EditorObjectItem *> list = activeItemList(false);
    const QList<EditorObjectItem *> selection = mRubberBand->selectedItems();
    if (direction == 0 || list.isEmpty() || selection.isEmpty())
        return;
    // The selected object that leads the move, the first going back and the last going forward. It
    // decides the distance for the whole selection.
    const int i = list.indexOf(direction < 0 ? selection.first() : selection.last());
    if (i < 0)
        return;
    // Hidden objects are no targets, so a single step always passes something that can be seen:
    // with A, a hidden H and B, moving B back puts it at 0, below A. It stays -1 when no visible
    // object lies that way.
    int target = -1;
    if (direction == -1) {
        for (int k = i - 1; k >= 0 && target < 0; --k)
            target = list.at(k)->isVisible() ? k : -1;
    } else if (direction < -1) {
        for (int k = 0; k < i && target < 0; ++k)
            target = list.at(k)->isVisible() ? k : -1;
    } else if (direction == 1) {
        for (int k = i + 1; k < list.size() && target < 0; ++k)
            target = list.at(k)->isVisible() ? k : -1;
    } else {
        for (int k = list.size() - 1; k > i && target < 0; --k)
            target = list.at(k)->isVisible() ? k : -1;
    }
    if (target < 0)
        return;
    // One shift for all keeps the selected objects' order. In A B C D with B and C selected, one
    // step forward leads with C at 2, target 3, shift 1: C moves first, giving A B D C, then B,
    // giving A D B C.
    const int shift = target - i;
    // Moving back the objects go bottom to top, moving forward top to bottom, so
    // each lands beside the ones already moved.
    QList<EditorObjectItem *> order = selection;
    if (shift > 0)
        std::reverse(order.begin(), order.end());
    bool moved = false;
    for (EditorObjectItem *item : order) {
        const int h = list.indexOf(item);
        const int to = h + shift;
        // Leaves out a selected object that is not in the container and any move that would end
        // outside the list.
        if (h < 0 || to < 0 || to >= list.size())
            continue;
        _moveInOrder(list, item, to);
        moved = true;
    }
    if (!moved)
        return;
    _rebuildContainer(list);
    _reportOrderChange();
}

void EditorObjectControlItem::changeItemOrder(EditorObjectItem *item, int index)
{
    QList<EditorObjectItem *> list = activeItemList(false);
    const int h = list.indexOf(item);
    if (h < 0)
        return;
    // Out-of-range positions mean the bottom or the top. The upper bound cannot be negative, since
    // the object was found and the list is not empty.
    const int to = std::clamp(index, 0, int(list.size()) - 1);
    if (to == h)
        return;
    _moveInOrder(list, item, to);
    _rebuildContainer(list);
    _reportOrderChange();
}

void EditorObjectControlItem::changeItemOrderBy(EditorObjectItem *item, int delta)
{
    const int h = activeItemList(false).indexOf(item);
    if (h < 0)
        return;
    // Clamped before adding, so that a huge delta cannot overflow.
    const int size = activeItemList(false).size();
    // With 5 objects and h at 3, the largest int as delta becomes 5, and changeItemOrder clamps
    // the sum of 8 to 4. Hidden objects count as steps here, unlike in changeOrderItems.
    changeItemOrder(item, h + std::clamp(delta, -size, size));
}

void EditorObjectControlItem::setVisibilityOfItem(EditorObjectItem *item, bool visible)
{
    setVisibilityOfItems({ item }, visible);
}

void EditorObjectControlItem::setVisibilityOfItems(const QList<EditorObjectItem *> &list, bool visible)
{
    bool changed = false;
    for (EditorObjectItem *item : list) {
        if (item && item->isVisible() != visible) {
            item->setVisible(visible);
            changed = true;
        }
    }
    // Hiding or showing needs the same report as a new order: selection, state and layer, but no
    // count, since hidden objects stay in the container.
    if (changed)
        _reportOrderChange();
}

// Hidden objects are moved along, so they are in the right place when shown again.
void EditorObjectControlItem::translateCenterRef(const QPointF &delta)
{
    for (EditorObjectItem *item : activeItemList(false))
        item->setCenter(item->pos() + delta);
}

void EditorObjectControlItem::scaleTo(double factor)
{
    for (EditorObjectItem *item : activeItemList(true))
        item->scaleTo(factor);
    mRubberBand->syncSelection();
}

// ---- input ----

bool EditorObjectControlItem::keyEvent(QKeyEvent *event)
{
    if (!event)
        return false;
    if (mTouchMode != 0)
        return mRubberBand->keyEvent(event);
    // Holding Alt while drawing switches the guides off; the key goes on.
    if (mDrawingItem) {
        // The Alt key itself counts as held while it is down, whatever the platform
        // put into the event's modifiers.
        bool alt = event->modifiers() & Qt::AltModifier;
        if (event->key() == Qt::Key_Alt)
            alt = event->type() == QEvent::KeyPress;
        // Applied on press and release alike, so the guides can be switched in the middle of a
        // drag. The new setting shows in the size with the next pointer move.
        const bool snap = !alt;
        mRubberBand->sizeGuide()->setGuideEnabled(snap);
        mRubberBand->alignGuide()->setGuideEnabled(snap);
    }
    // Draw mode consumes no key.
    return false;
}

// extent is the pointer's distance from the press point and is negative when dragging left or up.
// Call it only while mDrawingItem is set.
void EditorObjectControlItem::_sizeDrawingItem(const QPointF &extent)
{
    // The pointer drags the bottom-right corner: the size guide squares first, the
    // alignment guide snaps only what it left alone.
    QRectF r(0, 0, extent.x(), extent.y());
    const Qt::Alignment corner = Qt::AlignBottom | Qt::AlignRight;
    if (!mRubberBand->sizeGuide()->adjustRect(r, corner))
        mRubberBand->alignGuide()->adjustRect(r, corner);
    mDrawingItem->setRect(r, Qt::AlignLeft | Qt::AlignTop);
    // The guides are refreshed after setRect because they show how the object lies now, not the
    // proposed rectangle.
    mRubberBand->sizeGuide()->updateRect();
    mRubberBand->alignGuide()->updateLines(true);
}

bool EditorObjectControlItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return false;
    if (mTouchMode != 0)
        return mRubberBand->mouseEvent(event);
    const QPointF p = event->scenePos();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        mDragStart = p;
        mDragExtent = QPointF(0, 0);
        mDrawingItem = nullptr;
        // Without a reference object for shapes the press is still consumed, and the release then
        // just returns to select mode.
        if (mRefItem && mRefKey == QLatin1String("shape")) {
            EditorObjectItem *copy = mRefItem->clone();
            if (copy) {
                copy->setReferenceSize(mImageRect.size());
                // The new object is shown in the container from here on but is not yet in
                // mAllItems; only addItem on release registers and announces it.
                copy->setParentItem(mContainer);
                copy->setCenter(p);
                copy->setRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
                copy->setFastMode(true);
                mDrawingItem = copy;
                const bool snap = !(event->modifiers() & Qt::AltModifier);
                mRubberBand->updateHandleItems();
                mRubberBand->sizeGuide()->start(copy, snap);
                mRubberBand->alignGuide()->start(copy, snap);
            }
        }
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton)
            return false;
        // The last pointer position is kept as start plus extent: a press at (100, 50) and a move
        // to (140, 80) store (40, 30). A move that changes nothing is left unhandled.
        const QPointF last = mDragStart + mDragExtent;
        if (std::abs(p.x() - last.x()) <= 1e-12 && std::abs(p.y() - last.y()) <= 1e-12)
            return false;
        mDragExtent = p - mDragStart;
        if (mDrawingItem)
            _sizeDrawingItem(mDragExtent);
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        if (EditorObjectItem *item = mDrawingItem) {
            // The release can come at a point no move event reported, so the size is brought up to
            // date once more.
            if (p != mDragStart + mDragExtent) {
                mDragExtent = p - mDragStart;
                _sizeDrawingItem(mDragExtent);
            }
            // Must be cleared before addItem, which refuses the object that is still being drawn.
            mDrawingItem = nullptr;
            mRubberBand->sizeGuide()->finish();
            mRubberBand->alignGuide()->finish();
            item->setFastMode(false);
            // A press and release that leave no valid size create no object. It was never
            // announced, so it can be destroyed at once instead of being kept like a deleted one.
            if (item->isValidSize()) {
                addItem(item);
            } else {
                item->setParentItem(nullptr);
                delete item;
            }
        }
        mDragStart = QPointF(0, 0);
        mDragExtent = QPointF(0, 0);
        // One gesture ends draw mode, whether or not it produced an object; a host must set mode 0
        // again for the next.
        _returnToSelectMode();
        return true;
    default:
        return false;
    }
}

// ---- slots passing on what single objects report ----

void EditorObjectControlItem::onAnchorChanged()
{
    // sender is set only while a signal is being delivered, so this slot and the title slots below
    // must not be called directly.
    mRubberBand->processAnchorChanged(qobject_cast<EditorObjectItem *>(sender()));
}

void EditorObjectControlItem::onDistortionChanged()
{
    mRubberBand->update();
}

void EditorObjectControlItem::onTitleTextChanged()
{
    Q_EMIT itemTitleTextChanged(qobject_cast<EditorObjectItem *>(sender()));
}

void EditorObjectControlItem::onTitleImageChanged()
{
    Q_EMIT itemTitleImageChanged(qobject_cast<EditorObjectItem *>(sender()));
}

// Runs during static initialisation, so the registry must not depend on other static objects
// having been set up before. The layer made by the factory belongs to its parent item, or to the
// caller if there is none.
[[maybe_unused]] static const bool registeredObjectLayer = [] {
    EditorLayerRegistry::setObjectLayerFactory(
        [](GraphicsView *view, QGraphicsItem *parent) { return new EditorObjectControlItem(view, parent); });
    return true;
}();

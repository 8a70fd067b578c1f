// Snapshots, flattening, the project object list and the object clipboard package
// of the object layer.
#include "EditorObjectControlItem.h"

#include "EditorMaskHistory.h"
#include "EditorObjectItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectKindRegistry.h"
#include "EditorObjectRubberBand.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QGraphicsItemGroup>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

void setFlattenRenderHints(QPainter &painter)
{
    // Hints belong to the painter, so each new painter needs this call before it renders a scene.
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// Where the shown clones of a group paint, in scene coordinates.
QRectF shownClonesRect(const QGraphicsItemGroup *group)
{
    // Starts as a null rectangle, which united() ignores, so a group without shown clones returns
    // a null rectangle and adds nothing to a caller's area. Rotated clones count with their
    // axis-aligned bounds.
    QRectF united;
    for (const QGraphicsItem *child : group->childItems()) {
        if (child->isVisible())
            united = united.united(child->mapRectToScene(child->boundingRect()));
    }
    return united;
}

// A copy of item, made a child of group.
EditorObjectItem *placeObjectClone(const EditorObjectItem *item, QGraphicsItemGroup *group)
{
    EditorObjectItem *copy = item->clone();
    if (!copy)
        return nullptr;
    // A copy is painted once, often at the picture's full size: nothing to keep.
    copy->setDeviceCacheEnabled(false);
    // The group owns the copy from here, and the scene that holds the group deletes both.
    // setParentItem keeps pos() as a position within the group; addToGroup would keep the scene
    // position instead and lose the offset the group was given.
    copy->setParentItem(group);
    return copy;
}

} // namespace

// ---- snapshots ----

int EditorObjectControlItem::saveState()
{
    EditorObjectSnapshot snapshot;
    // Hidden objects are recorded too, since false asks for more than the visible ones. items and
    // states must stay the same length, because restoring pairs them by position.
    for (EditorObjectItem *item : activeItemList(false)) {
        snapshot.items.append(item);
        snapshot.states.append(item->state(EditorObjectItem::StateType::Full));
    }
    snapshot.selectedItems = mRubberBand->selectedItems();
    // A new state after an undo drops the states that were undone.
    while (mStateIndex < mSnapshots.size())
        mSnapshots.removeLast();
    mSnapshots.append(snapshot);
    // State numbers start at 1, and 0 stands for the empty layer. With five snapshots and
    // mStateIndex 3, two are dropped, the new one becomes the fourth and 4 is returned.
    mStateIndex = mSnapshots.size();
    mRubberBand->clearPendingStateChange();
    return mStateIndex;
}

void EditorObjectControlItem::restoreState(int index)
{
    // Asking for the current state reloads nothing, so edits made since that snapshot stay; only
    // the frame is brought in line with the selection.
    if (index == mStateIndex) {
        mRubberBand->syncSelection();
        return;
    }
    // Out-of-range numbers are clamped: with four snapshots, 9 becomes 4 and -1 becomes 0. The
    // snapshots above the index remain, so redo works until saveState() drops them.
    mStateIndex = std::clamp(index, 0, int(mSnapshots.size()));
    const EditorObjectSnapshot snapshot
        = mStateIndex > 0 ? mSnapshots.at(mStateIndex - 1) : EditorObjectSnapshot();
    // Every object is detached, also those that joined after the snapshot. An object without a
    // parent stays in its scene as a top-level item, so it would still be painted if it were not
    // hidden.
    for (EditorObjectItem *item : allItemList()) {
        item->setParentItem(nullptr);
        item->hide();
    }
    for (int i = 0; i < snapshot.items.size(); ++i) {
        EditorObjectItem *item = snapshot.items.at(i);
        // A child attached later stacks above its siblings, so attaching in list order rebuilds
        // the stacking order. Nothing here calls show() after the hide() above; visibility has to
        // come back with the Full state.
        item->setParentItem(mContainer);
        item->restoreState(snapshot.states.at(i), EditorObjectItem::StateType::Full);
    }
    mRubberBand->selectItems(snapshot.selectedItems);
    mRubberBand->clearPendingStateChange();
    // Signals go out last, when container, selection and state index already agree, so a slot that
    // queries the layer sees the restored state.
    Q_EMIT countChanged(mContainer->childItems().size());
    Q_EMIT layerChanged();
}

// ---- flattening ----

QRectF EditorObjectControlItem::_editorSceneRect() const
{
    if (mView && mView->scene())
        return mView->scene()->sceneRect();
    return scene() ? scene()->sceneRect() : QRectF();
}

GraphicsScene *EditorObjectControlItem::cloneScene(int index, QGraphicsItem *base) const
{
    return _cloneScene(index, base, nullptr);
}

// Shared by cloneScene(), toImage() and isAllItemsInRect(). Works on copies, so the live objects,
// their parents and their states stay untouched. The group answered through clones belongs to the
// returned scene and dies with it.
GraphicsScene *EditorObjectControlItem::_cloneScene(
    int index, QGraphicsItem *base, QGraphicsItemGroup **clones) const
{
    auto *scene = new GraphicsScene;
    scene->setSceneRect(_editorSceneRect());
    // Added before the group, so that at equal z values it is painted beneath the objects.
    if (base)
        scene->addItem(base);
    auto *group = new QGraphicsItemGroup;
    // Where the objects lie in the editor's scene.
    group->setPos(mContainer->scenePos());
    scene->addItem(group);
    if (clones)
        *clones = group;
    if (index < 0) {
        for (EditorObjectItem *item : activeItemList(true)) {
            if (EditorObjectItem *copy = placeObjectClone(item, group)) {
                copy->sync();
                copy->setVisible(true);
            }
        }
        return scene;
    }
    // Numbers past the end mean the newest snapshot, and 0 gives the base alone, matching the
    // numbering of restoreState().
    index = std::min(index, int(mSnapshots.size()));
    if (index < 1)
        return scene;
    const EditorObjectSnapshot &snapshot = mSnapshots.at(index - 1);
    for (int i = 0; i < snapshot.items.size(); ++i) {
        // The snapshot may name objects deleted since; their pointers still serve because the
        // layer keeps them. The recorded state goes onto the copy, whatever the original looks
        // like now.
        if (EditorObjectItem *copy = placeObjectClone(snapshot.items.at(i), group)) {
            copy->restoreState(snapshot.states.at(i), EditorObjectItem::StateType::Full);
            copy->sync();
        }
    }
    return scene;
}

QImage EditorObjectControlItem::toImage(int index, QGraphicsItem *base, bool expand)
{
    QGraphicsItemGroup *group = nullptr;
    // The scene takes base and is destroyed on every return, including the failures, so the caller
    // must not use base afterwards.
    const std::unique_ptr<GraphicsScene> scene(_cloneScene(index, base, &group));
    QRectF area = base ? base->sceneBoundingRect() : QRectF();
    // Without expand, whatever reaches beyond the base is cut off; with it, the area grows to take
    // in the shown clones.
    if (expand)
        area = area.united(shownClonesRect(group));
    // Tested before the rounding, where a NaN would come out of std::max as 1 and pass the size
    // limit.
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()))
        return QImage();
    // A stored position can push the objects arbitrarily far out: an area that no
    // picture could hold is a failure, not an allocation of gigabytes.
    const double width = std::max(1.0, std::round(std::max(area.width(), 1.0)));
    const double height = std::max(1.0, std::round(std::max(area.height(), 1.0)));
    // Compared as doubles, because converting a value too large for int is undefined.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(0);
    QPainter painter(&image);
    setFlattenRenderHints(painter);
    // The area is stretched onto whole pixels: a width of 1919.6 fills 1920 columns, leaving no
    // unpainted strip at the edge.
    scene->render(&painter, QRectF(0, 0, width, height), area, Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

void EditorObjectControlItem::paintSceneWithScale(QPainter *painter, double scale, const QRectF &target) const
{
    if (!painter)
        return;
    const QRectF sceneRect = _editorSceneRect();
    GraphicsScene scene;
    scene.setSceneRect(QRectF(
        sceneRect.x() * scale, sceneRect.y() * scale, sceneRect.width() * scale, sceneRect.height() * scale));
    auto *group = new QGraphicsItemGroup;
    // The container's offset is scaled like the objects in it; otherwise they would all be shifted
    // against the scaled scene.
    group->setPos(mContainer->scenePos() * scale);
    scene.addItem(group);
    // Laid out again at the scaled geometry, so that text and vector content stay
    // sharp at print resolution.
    for (EditorObjectItem *item : activeItemList(true)) {
        EditorObjectItem *copy = placeObjectClone(item, group);
        if (!copy)
            continue;
        const QSizeF reference = copy->referenceSize();
        copy->setReferenceSize(QSizeF(reference.width() * scale, reference.height() * scale));
        const QRectF r = copy->rect();
        const QPointF centre = copy->pos();
        // Rectangle and centre grow by the same factor: at scale 2, a rectangle (-50, -20, 100,
        // 40) centred at (100, 50) becomes (-100, -40, 200, 80) centred at (200, 100).
        copy->setRect(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
        copy->setCenter(centre * scale);
        copy->sync();
        copy->setVisible(true);
    }
    painter->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Source and target are the same rectangle, so nothing is resampled here: target has to be
    // given in scaled scene coordinates, and the painter's own transform does any further placing.
    scene.render(painter, target, target, Qt::IgnoreAspectRatio);
}

bool EditorObjectControlItem::isAllItemsInRect(const QRectF &rect) const
{
    bool crossing = false;
    for (EditorObjectItem *item : activeItemList(true)) {
        // The rectangle is brought into the object's coordinates, so a rotated object is tested by
        // its own box and not by the larger upright box around it. Nothing left after the
        // subtraction means the box lies inside.
        const QPolygonF inside = item->mapFromScene(rect);
        if (!QPolygonF(item->boundingRect()).subtracted(inside).isEmpty()) {
            crossing = true;
            break;
        }
    }
    if (!crossing)
        return true;

    // Some bounds cross the rectangle: the painted pixels decide, on a picture of at
    // most about kMaxTestPixels.
    QGraphicsItemGroup *group = nullptr;
    const std::unique_ptr<GraphicsScene> scene(_cloneScene(-1, new QGraphicsItemGroup, &group));
    const QRectF area = rect.united(shownClonesRect(group));
    const double pixels = area.width() * area.height();
    // An area of 4096 by 4096 has 16777216 pixels, four times the limit, so s is 0.5 and the test
    // picture is 2048 by 2048.
    const double s = pixels > kMaxTestPixels ? std::sqrt(kMaxTestPixels / pixels) : 1.0;
    const int width = std::max(1, int(std::ceil(area.width() * s)));
    const int height = std::max(1, int(std::ceil(area.height() * s)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(0);
    {
        QPainter painter(&image);
        setFlattenRenderHints(painter);
        painter.scale(s, s);
        scene->render(&painter, QRectF(0, 0, area.width(), area.height()), area, Qt::IgnoreAspectRatio);
        // Only after rendering, which places the area at the origin by itself; from here rect can
        // be given in scene coordinates.
        painter.translate(-area.x(), -area.y());
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // With antialiasing, pixels on the edge of rect would be erased only in part, and the
        // remainder could count as lying outside.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(rect, Qt::transparent);
    }
    // A faint shadow (alpha 8 or less) outside does not count.
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // Alpha is the top byte of the pixel, so one comparison suffices: alpha 8 gives at most
        // 0x08FFFFFF, while alpha 9 starts at 0x09000000.
        if (std::any_of(line, line + width, [](quint32 pixel) { return pixel > 0x08FFFFFFu; }))
            return false;
    }
    return true;
}

void EditorObjectControlItem::copyItemsToMask(const QList<EditorObjectItem *> &list) const
{
    if (list.isEmpty())
        return;
    GraphicsScene scene;
    scene.setSceneRect(_editorSceneRect());
    auto *group = new QGraphicsItemGroup;
    group->setPos(mContainer->scenePos());
    scene.addItem(group);
    for (EditorObjectItem *item : list) {
        if (EditorObjectItem *copy = item ? placeObjectClone(item, group) : nullptr) {
            copy->sync();
            // The listed objects count even when hidden on the layer, and the order of the list
            // decides how the copies stack.
            copy->setVisible(true);
        }
    }
    const int x = int(std::round(mImageRect.x()));
    const int y = int(std::round(mImageRect.y()));
    const int w = int(std::round(mImageRect.width()));
    const int h = int(std::round(mImageRect.height()));
    if (w < 1 || h < 1)
        return;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(0);
    {
        QPainter painter(&image);
        setFlattenRenderHints(painter);
        // Moves the picture's top-left corner to pixel (0, 0), so the mask has the picture's
        // rounded size and objects beyond its edges are cut off.
        painter.translate(-x, -y);
        const QRectF area(x, y, w, h);
        scene.render(&painter, area, area, Qt::IgnoreAspectRatio);
    }
    EditorMaskHistory::copyBitmap(mView, image, false);
}

// ---- projects and the clipboard ----

QVariant EditorObjectControlItem::saveProjectItem(const EditorObjectItem *item) const
{
    if (!item)
        return QVariant();
    QVariantMap map = item->state(EditorObjectItem::StateType::Project);
    // An item type without a registered kind is saved without the objectType entry.
    if (const EditorObjectKindRegistry::Kind *kind = EditorObjectKindRegistry::kindOfItemType(item->type()))
        map.insert(QStringLiteral("objectType"), QLatin1String(kind->id));
    return map;
}

// The new object is not on the layer yet: the caller owns it until addItem() takes it. Null when
// the registry creates nothing from the map.
EditorObjectItem *EditorObjectControlItem::loadProjectItem(const QVariant &value, int *type) const
{
    const QVariantMap map = value.toMap();
    EditorObjectItem *item = EditorObjectKindRegistry::create(map, mBaseImageHolder, type);
    if (item)
        item->restoreState(map, EditorObjectItem::StateType::Project);
    return item;
}

QVariant EditorObjectControlItem::saveProject() const
{
    QVariantList list;
    for (EditorObjectItem *item : activeItemList(false))
        list.append(saveProjectItem(item));
    return list;
}

void EditorObjectControlItem::loadProject(const QVariant &project)
{
    const QVariantList list = project.toList();
    // Elements that fail to load count towards the limit as well. Objects are added to those
    // already on the layer; nothing is cleared first.
    const int count = std::min(int(list.size()), kMaxProjectItems);
    for (int i = 0; i < count; ++i) {
        if (EditorObjectItem *item = loadProjectItem(list.at(i), nullptr))
            addItem(item);
    }
}

void EditorObjectControlItem::copyItemToClipboard(const EditorObjectItem *item) const
{
    if (!item)
        return;
    QVariantMap package;
    package.insert(QStringLiteral("version"), kObjectPackageVersion);
    package.insert(QStringLiteral("object"), saveProjectItem(item));
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
    writer.add(QLatin1String(kObjectPackageEntry), package);
    const QByteArray bytes = writer.saveToMemory();
    if (bytes.isEmpty())
        return;
    // A picture also goes out as an ordinary image, for other programs.
    const auto *image = qobject_cast<const EditorObjectImageItem *>(item);
    MimeUtils::copyDataToClipboard(
        mView, QLatin1String(ObjectMimeType), bytes, QString(), image ? image->bitmapImage() : QImage());
}

EditorObjectItem *EditorObjectControlItem::pasteItemFromClipboard(const QMimeData *mime, int *type)
{
    if (type)
        *type = 0;
    if (!mime)
        return nullptr;
    const QByteArray bytes = mime->data(QLatin1String(ObjectMimeType));
    if (bytes.isEmpty())
        return nullptr;
    QVariantMap package;
    {
        ProjectReader reader;
        reader.loadFromMemory(bytes);
        if (!reader.get(QLatin1String(kObjectPackageEntry), package))
            return nullptr;
    }
    // A missing version reads as 0 and is refused like any other mismatch.
    if (package.value(QStringLiteral("version")).toInt() != kObjectPackageVersion)
        return nullptr;
    EditorObjectItem *item = loadProjectItem(package.value(QStringLiteral("object")), type);
    if (!item)
        return nullptr;
    item->setAnchor(EditorObjectItem::NoAnchor);
    // An object lying wholly beside the picture on an axis is pulled flush with the
    // picture's near edge; one that overlaps keeps its place on that axis.
    const QRectF bounds = item->rect().normalized().translated(item->pos());
    const QRectF &image = mImageRect;
    double dx = 0;
    double dy = 0;
    // With a picture from 0 to 1000, an object from 1200 to 1300 gets dx = 1000 - 1300 = -300 and
    // ends up at 900 to 1000. One that just touches the edge is not moved.
    if (image.left() > bounds.right())
        dx = image.left() - bounds.left();
    else if (bounds.left() > image.right())
        dx = image.right() - bounds.right();
    if (image.top() > bounds.bottom())
        dy = image.top() - bounds.top();
    else if (bounds.top() > image.bottom())
        dy = image.bottom() - bounds.bottom();
    if (dx != 0 || dy != 0)
        item->setCenter(item->pos() + QPointF(dx, dy));
    // The layer owns the object from here; the returned pointer is only for the caller's use.
    addItem(item);
    return item;
}

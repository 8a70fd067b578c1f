#pragma once

#include "GraphicsObject.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class EditorObjectItem;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QMimeData;

namespace IMG {
class Holder;
}

// The layer of objects (texts, images, shapes) over the edited picture, as the
// editing context, its modes and its bars use it. The objects area implements it
// and registers its factory with EditorLayerRegistry; without it the editor has no
// object layer.
//
// Touch mode 1 selects and edits objects through the layer's rubber band; touch
// mode 0 draws a copy of the reference item registered as "shape" and returns to
// mode 1 once it is drawn. Every committed change is a numbered snapshot of the
// objects that the history keeps with its entries (stateIndex, restoreState).
class EditorObjectLayer : public GraphicsObject
{
    Q_OBJECT

public:
    // The clipboard type of a copied object package.
    static constexpr char ObjectMimeType[] = "application/x-lumivandra-object";

    using GraphicsObject::GraphicsObject;

    // ---- picture ----
    // The holder of the edited picture, which image objects such as the magnifier read.
    virtual void setBaseImageHolder(IMG::Holder *holder) = 0;
    virtual void setImageRect(const QRectF &rect) = 0;
    // Tag texts of the picture's metadata for text objects.
    virtual void setExifTagMap(const QMap<QString, QString> &map) = 0;

    // ---- objects ----
    // Deletes every object.
    virtual void clear() = 0;
    // Scales every object's size and position by factor, as the picture under them
    // is resized.
    virtual void scaleTo(double factor) = 0;
    // Moves every object's centre by offset, as the picture under them is cropped.
    virtual void translateCenterRef(const QPointF &offset) = 0;
    virtual bool hasItem() const = 0;
    // The objects on the layer in stacking order, bottom-most first.
    virtual QList<EditorObjectItem *> activeItemList(bool visibleOnly) const = 0;
    virtual QList<EditorObjectItem *> selectedItemList() const = 0;
    // Takes ownership of a new object and selects it (itemAdded with clone false); an
    // object the layer already holds is refused (false).
    virtual bool addItem(EditorObjectItem *item) = 0;
    // Takes an object off the layer (itemDeleted); the layer keeps it until clear().
    virtual void deleteItem(EditorObjectItem *item) = 0;
    virtual bool isAllItemsInRect(const QRectF &rect) const = 0;
    // Detaches and hides every object and deselects; notify also reports each
    // deletion, the state change and the count.
    virtual void deleteAllItems(bool notify) = 0;
    // The pasted object, or null. type (may be null) receives the graphics item type
    // of the kind the package names, also when no object could be made of it, and 0
    // for a package that names no known kind.
    virtual EditorObjectItem *pasteItemFromClipboard(const QMimeData *data, int *type) = 0;
    // Selects the top-most object whose outline (widened by the handles) holds the
    // scene point; false when none is hit.
    virtual bool selectItemAt(const QPointF &scenePos, bool flag) = 0;
    virtual void selectItem(EditorObjectItem *item, bool exclusive) = 0;
    virtual void unselectItem(EditorObjectItem *item) = 0;
    // Brings the selection frame in line after objects were shown, hidden or moved.
    virtual void syncSelection() = 0;
    virtual void clearSelection() = 0;
    // The reference item that drawing in touch mode 0 copies, registered under name.
    virtual void setRefItem(const QString &name, EditorObjectItem *item) = 0;

    // ---- state ----
    // Commits a pending move or resize at once (stateChanged follows).
    virtual void commitStateChange() = 0;
    // The current snapshot number (0: none yet).
    virtual int stateIndex() const = 0;
    virtual void restoreState(int index) = 0;
    // Drops later snapshots, stores the objects and selection as a new current one
    // and returns its number.
    virtual int saveState() = 0;
    virtual QVariant saveProject() const = 0;
    virtual void loadProject(const QVariant &project) = 0;
    // One object's project entry (its state and "objectType"), and a new object made
    // from such an entry, not yet on the layer (null when it names no known kind;
    // type, may be null, receives the kind's graphics item type).
    virtual QVariant saveProjectItem(const EditorObjectItem *item) const = 0;
    virtual EditorObjectItem *loadProjectItem(const QVariant &value, int *type) const = 0;
    // Renders base (which this call takes and deletes) with the objects of snapshot
    // index (-1: as they are now) into a premultiplied ARGB image of base's bounding
    // rectangle, grown to the objects' bounds when grow; at least 1 x 1. A null image
    // when the area is too large to render (callers report a failure).
    virtual QImage toImage(int index, QGraphicsItem *base, bool grow) = 0;

    // ---- interaction ----
    virtual int touchMode() const = 0;
    virtual void setTouchMode(int mode) = 0;
    virtual void enter() = 0;
    virtual void reset() = 0;
    virtual void leave() = 0;
    virtual void setZoom(double zoom) = 0;
    virtual bool keyEvent(QKeyEvent *event) = 0;
    virtual bool mouseEvent(QGraphicsSceneMouseEvent *event) = 0;

public Q_SLOTS:
    virtual void setFastMode(bool fast) = 0;

Q_SIGNALS:
    void touchModeChanged(int touchMode);
    // A committed change of the objects, which the history records.
    void stateChanged();
    void selectionChanged(QList<EditorObjectItem *> itemList);
    void contextMenuRequested(QPoint globalPos);
    // An object came onto the layer: added (clone false) or made as a duplicate of
    // another one (clone true).
    void itemAdded(EditorObjectItem *item, bool clone);
    void itemDeleted(EditorObjectItem *item);
    void countChanged(int count);
    void layerChanged();
};

/*
 * Keeps a tree of folder nodes that mirrors the disk as far as it has been read. populate fills
 * one node, absoluteId rebuilds a path from the parent links, and checkChild works out what a
 * change means without altering the tree, leaving the caller to carry it out with the insert,
 * update, move and remove methods. Child lookups and these edits do nothing on an unread node,
 * since a later read brings the current state anyway. After each edit a child's row again equals
 * its index in the list.
 */
#include "DirObject.h"

#include "CoSandbox.h"
#include "CoStringUtil.h"
#include "FSPathInfo.h"

#include <algorithm>

DirObject::DirObject(const DirObject &other)
{
    _copyFields(other);
    for (const DirObject *child : other.children) {
        auto *copy = new DirObject(*child);
        // Children of the invisible root get no parent link, so upward walks end at a volume.
        copy->parent = kind != 0 ? this : nullptr;
        children.append(copy);
    }
}

DirObject &DirObject::operator=(const DirObject &other)
{
    if (this == &other)
        return *this;
    // The deep copy is taken before the old children go, so other may even lie in this node's own
    // subtree.
    DirObject copy(other);
    _deleteChildren();
    _copyFields(copy);
    children = copy.children;
    // The children now belong to this node; left in copy, they would be deleted with it.
    copy.children.clear();
    // Their parent links still point at the temporary copy.
    for (DirObject *child : qAsConst(children))
        child->parent = kind != 0 ? this : nullptr;
    return *this;
}

DirObject::~DirObject()
{
    _deleteChildren();
}

void DirObject::_copyFields(const DirObject &other)
{
    kind = other.kind;
    id = other.id;
    displayName = other.displayName;
    icon = other.icon;
    populated = other.populated;
    flags = other.flags;
    level = other.level;
    row = other.row;
    // The parent link travels too: insertChildAt relies on setObject having set it in the node it
    // copies.
    parent = other.parent;
}

void DirObject::_deleteChildren()
{
    qDeleteAll(children);
    children.clear();
}

void DirObject::_renumber(int from, int to)
{
    for (int i = qMax(0, from); i <= to && i < children.size(); ++i)
        children.at(i)->row = i;
}

int DirObject::flagsFromAttributes(const FS::PathIdAttr &attr)
{
    int bits = CanReveal;
    if (attr.removable)
        bits |= Removable;
    if (attr.readOnly)
        bits |= ReadOnly;
    if (attr.canCreate)
        bits |= CanCreate;
    if (attr.canDelete)
        bits |= CanDelete;
    if (attr.canRename)
        bits |= CanRename;
    return bits;
}

bool DirObject::lessThan(const DirObject &a, const DirObject &b)
{
    return CoStringUtil::NatStrcmp(a.displayName, b.displayName, Qt::CaseInsensitive) < 0;
}

DirObject *DirObject::rootObject()
{
    auto *root = new DirObject;
    // The kind must be set before populate, which chooses between volumes and subfolders by it.
    root->kind = 0;
    root->populate();
    return root;
}

DirObject *DirObject::createSinglePathObject(const FS::PathInfo &location, DirObject **top)
{
    if (top)
        *top = nullptr;
    if (location.isEmpty())
        return nullptr;
    const QList<FS::PathId> &ids = location.ids();
    auto *first = new DirObject;
    first->id = ids.first();
    first->displayName = ids.first().displayName();
    FS::PathId absolute = ids.first();
    DirObject *current = first;
    for (int i = 1; i < ids.size(); ++i) {
        // Name, icon and attributes are asked of the path so far, while the node keeps just its
        // own component as id.
        absolute += ids.at(i);
        auto *child = new DirObject;
        current->setObject(*child, ids.at(i), absolute.displayName(), absolute.icon(), absolute.attributes());
        current->children.append(child);
        // Counts as read although it holds a single child: childAt then reaches that child, and
        // populate will not replace it with the real listing.
        current->populated = true;
        current = child;
    }
    if (top)
        *top = first;
    else
        delete first; // nobody would own the chain
    return top ? current : nullptr;
}

FS::PathId DirObject::absoluteId() const
{
    if (kind == 0)
        return FS::PathId();
    QList<const DirObject *> chain;
    for (const DirObject *node = this; node; node = node->parent)
        chain.prepend(node);
    FS::PathId result;
    for (const DirObject *node : qAsConst(chain))
        result += node->id;
    return result;
}

void DirObject::populate()
{
    // A second call changes nothing; reading again takes unpopulate first.
    if (populated)
        return;
    _deleteChildren();
    if (kind == 0)
        _populateRoot();
    else
        _populateFolder();
    // setObject leaves every row at 0, so the rows are numbered once the order is final.
    _renumber(0, children.size() - 1);
    populated = true;
}

void DirObject::_populateRoot()
{
    // Not sorted: "/" first, then the volumes in mount order.
    for (const FS::PathId &volume : FS::PathIdIterator::listVolumes()) {
        auto *child = new DirObject;
        setObject(*child, volume, volume.displayName(), volume.icon(), volume.attributes());
        children.append(child);
    }
}

void DirObject::_populateFolder()
{
    const FS::PathId folder = absoluteId();
    QStringList names;
    // The iterator serves both when the sandbox is off and when its listing fails.
    if (CoSandbox::isEnabled() && CoSandbox::instance()->listDir(folder.path(), names)) {
        for (const QString &name : qAsConst(names)) {
            const FS::PathId path = folder + name;
            auto *child = new DirObject;
            setObject(*child, FS::PathId(name), path.displayName(), path.icon(), path.attributes());
            children.append(child);
        }
    } else {
        FS::PathIdIterator it(folder, 1);
        while (it.next()) {
            auto *child = new DirObject;
            setObject(*child, it.relativeId(), it.displayName(), it.icon(), it.attributes());
            children.append(child);
        }
    }
    // findInsertPosition relies on this same order when it places later changes.
    std::sort(children.begin(), children.end(),
              [](const DirObject *a, const DirObject *b) { return lessThan(*a, *b); });
}

void DirObject::unpopulate()
{
    populated = false;
    _deleteChildren();
}

int DirObject::findChild(const FS::PathId &childId) const
{
    if (!populated)
        return -1;
    const FS::PathIdComparator comparator(absoluteId());
    for (int i = 0; i < children.size(); ++i) {
        if (comparator.compare(children.at(i)->id, childId))
            return i;
    }
    return -1;
}

DirObject *DirObject::childAt(int index) const
{
    if (!populated || index < 0 || index >= children.size())
        return nullptr;
    return children.at(index);
}

void DirObject::insertChildAt(int index, const DirObject &node)
{
    if (!populated)
        return;
    const int at = qBound(0, index, children.size());
    auto *copy = new DirObject(node);
    children.insert(at, copy);
    _renumber(at, children.size() - 1);
}

void DirObject::updateChildAt(int index, const DirObject &node)
{
    DirObject *child = childAt(index);
    if (!child)
        return;
    // The node itself stays, so its subtree and the model indexes that carry its pointer remain
    // valid.
    child->id = node.id;
    child->displayName = node.displayName;
    child->icon = node.icon;
}

void DirObject::moveChildAt(int from, int to)
{
    if (!populated || from < 0 || to < 0 || from == to || from >= children.size() || to >= children.size())
        return;
    children.move(from, to);
    // Only the rows between the two places have shifted.
    _renumber(qMin(from, to), qMax(from, to));
}

void DirObject::removeChildAt(int index)
{
    if (!populated || index < 0 || index >= children.size())
        return;
    delete children.takeAt(index);
    _renumber(index, children.size() - 1);
}

int DirObject::findInsertPosition(const DirObject &node, int current) const
{
    const int n = children.size();
    // A new child goes before the first one that sorts after it, so equal names put it last among
    // them: d goes to 2 in a, c, e, and z to 3.
    if (current < 0) {
        for (int i = 0; i < n; ++i) {
            if (lessThan(node, *children.at(i)))
                return i;
        }
        return n;
    }
    // Both searches skip the child at current, which still has its old name. Upwards: if d in a,
    // b, d, f becomes aa, it passes b and stops at 1.
    int b = qMin(current, n);
    while (b > 0 && lessThan(node, *children.at(b - 1)))
        --b;
    if (b < current)
        return b;
    int k = n;
    for (int i = current + 1; i < n; ++i) {
        if (lessThan(node, *children.at(i))) {
            k = i;
            break;
        }
    }
    // Downwards: if b in a, b, d, f becomes e, the result is 3, counted with b still in place, and
    // the child ends at 2. If it becomes c, the search finds current + 1, which is no move, so
    // current is returned.
    return k > current + 1 ? k : qMin(current, n);
}

int DirObject::setObject(DirObject &child, const FS::PathId &childId, const QString &name, const QPixmap &childIcon,
                         const FS::PathIdAttr &attr) const
{
    // The method is const, but the child needs a link through which the tree can be changed.
    child.parent = kind != 0 ? const_cast<DirObject *>(this) : nullptr;
    child.id = childId;
    child.displayName = name;
    child.icon = childIcon;
    child.flags = flagsFromAttributes(attr);
    child.level = level + 1;
    child.row = 0;
    return child.level;
}

bool DirObject::setObject(DirObject &child, const FS::PathId &childId) const
{
    const FS::PathId path = absoluteId() + childId;
    const FS::PathIdAttr attr = path.attributes();
    if (!attr.exists || !(attr.type & 1))
        return false;
    setObject(child, childId, path.displayName(), path.icon(), attr);
    return true;
}

int DirObject::checkChild(int change, const FS::PathId &oldId, const FS::PathId &newId, DirObject &out, int &from,
                          int &to) const
{
    if (!populated)
        return NoChange;
    from = -1;
    to = -1;
    const int found = findChild(oldId);
    // An appearance of a known child refreshes it instead of adding a second one, so a folder the
    // model has just created may be reported again.
    if (found >= 0) {
        from = found;
        // Only the fields travel: the caller copies id, name and icon back.
        out._copyFields(*children.at(found));
        // A removal is answered without looking at the disk.
        if (change == Disappeared)
            return Remove;
        FS::PathId use;
        if (change == Appeared)
            use = oldId;
        else if (change == Renamed)
            use = newId;
        else
            return NoChange;
        // When the folder is not found on disk, the old row stays until a disappearance is
        // reported.
        if (!setObject(out, use))
            return NoChange;
        // Volumes are not sorted, so a changed one keeps its row and a new one goes to the end.
        to = kind != 0 ? findInsertPosition(out, found) : found;
        return Update;
    }
    // Only an appearance can add a child; a rename or removal of an unknown id has no effect.
    if (change == Appeared && setObject(out, oldId)) {
        to = kind != 0 ? findInsertPosition(out, -1) : children.size();
        return Insert;
    }
    return NoChange;
}

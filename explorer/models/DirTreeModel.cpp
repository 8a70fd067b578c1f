/*
 * Presents the volumes and their subfolders as a tree that is read one folder at a time, when a
 * view or a path lookup first needs it. Index pointers lead to nodes under mRoot, while the
 * invalid index stands for mRoot itself. Edits and watcher events pass through updateDirObject,
 * which alters the tree and notifies the views. Whenever the set of read folders may have changed,
 * _updateWatchedFolders passes the new set to the watcher.
 */
#include "DirTreeModel.h"

#include "DirObject.h"
#include "FS.h"
#include "FSWatcher.h"
#include "MimeUtils.h"

#include <QMimeData>

namespace {

// Lists the read folders below node, parents before their children, but not node itself. Skipping
// an unread child loses nothing, since unpopulate destroys the whole subtree.
void collectPopulated(const DirObject *node, QStringList &folders)
{
    for (const DirObject *child : node->children) {
        if (!child->populated)
            continue;
        folders.append(child->absoluteId().path());
        collectPopulated(child, folders);
    }
}

} // namespace

DirTreeModel::DirTreeModel(QObject *parent)
    : DirObjectModel(parent)
    , mRoot(DirObject::rootObject())
    , mWatcher(new FS::Watcher(this))
{
    connect(mWatcher, &FS::Watcher::itemChanged, this, &DirTreeModel::onFileSystemItemChanged);
    mWatcher->setPath(FS::PathInfo(), QStringList(), 5);
    mWatcher->setEnabled(true);
}

DirTreeModel::~DirTreeModel()
{
    delete mRoot;
}

DirObject *DirTreeModel::_node(const QModelIndex &index) const
{
    // An invalid or foreign index falls back to the root, so methods that must not act on the root
    // test isOwn first.
    return isOwn(index) ? static_cast<DirObject *>(index.internalPointer()) : mRoot;
}

QModelIndex DirTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0)
        return QModelIndex();
    DirObject *child = _node(parent)->childAt(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex DirTreeModel::parent(const QModelIndex &child) const
{
    if (!isOwn(child))
        return QModelIndex();
    DirObject *up = static_cast<DirObject *>(child.internalPointer())->parent;
    // Volumes have no parent link, which makes them top-level rows.
    return up ? createIndex(up->row, 0, up) : QModelIndex();
}

int DirTreeModel::rowCount(const QModelIndex &parent) const
{
    return _node(parent)->childCount();
}

int DirTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool DirTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!isOwn(parent))
        return true;
    const DirObject *node = _node(parent);
    // An unread folder claims to have children, so a view can offer to expand it without a disk
    // read. If it proves empty, the claim ends once it is read.
    return !node->populated || !node->children.isEmpty();
}

bool DirTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // The root is never fetched this way: the constructor and refreshRoot read it at once.
    return isOwn(parent) && !_node(parent)->populated;
}

void DirTreeModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    _populate(parent, _node(parent));
    // The folder just read must now be watched as well.
    _updateWatchedFolders();
}

void DirTreeModel::_populate(const QModelIndex &parent, DirObject *node)
{
    // The rows are counted only once the folder is read; they are held back while
    // the insertion is announced, so that the views see the parent empty before it
    // and filled after it.
    node->populate();
    QList<DirObject *> read;
    read.swap(node->children);
    // An empty folder announces no rows but stays marked as read, so it is not fetched again.
    if (read.isEmpty())
        return;
    beginInsertRows(parent, 0, read.size() - 1);
    node->children.swap(read);
    endInsertRows();
}

QVariant DirTreeModel::data(const QModelIndex &index, int role) const
{
    return isOwn(index) ? nodeData(_node(index), role) : QVariant();
}

Qt::ItemFlags DirTreeModel::flags(const QModelIndex &index) const
{
    if (!isOwn(index))
        return Qt::NoItemFlags;
    // Items are not editable in place; names change through renameDir.
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList DirTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *DirTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // By Qt's convention the caller takes ownership of the result.
    auto *data = new QMimeData;
    QList<FS::PathInfo> locations;
    for (const QModelIndex &index : indexes) {
        if (isOwn(index))
            locations.append(FS::PathInfo::fromId(_node(index)->absoluteId()));
    }
    MimeUtils::setPathInfoList(data, locations);
    return data;
}

// Walks down from the root and reads folders on the way, so it can insert rows. If the third of
// three components is missing, exact gives an invalid index, otherwise the second component's
// index is returned. An empty location gives the invalid index.
QModelIndex DirTreeModel::index(const FS::PathInfo &location, bool exact)
{
    QModelIndex current;
    DirObject *node = mRoot;
    for (const FS::PathId &component : location.ids()) {
        if (canFetchMore(current))
            fetchMore(current);
        const int row = node->findChild(component);
        if (row < 0)
            return exact ? QModelIndex() : current;
        // node and current advance together, so the next fetch and lookup concern the same folder.
        node = node->childAt(row);
        current = index(node->row, 0, current);
    }
    return current;
}

FS::PathInfo DirTreeModel::pathInfo(const QModelIndex &index) const
{
    if (!isOwn(index))
        return FS::PathInfo();
    QList<FS::PathId> ids;
    QList<QString> names;
    // The loop ends after the volume, whose parent index is invalid.
    for (QModelIndex i = index; i.isValid(); i = parent(i)) {
        const DirObject *node = _node(i);
        ids.prepend(node->id);
        names.prepend(node->displayName);
    }
    return FS::PathInfo(ids, names);
}

void DirTreeModel::refresh(const QModelIndex &index)
{
    if (!isOwn(index))
        return;
    DirObject *node = _node(index);
    if (!node->populated)
        return;
    const int n = node->children.size();
    // An empty folder has no row range to announce, as the last row would be -1.
    if (n >= 1) {
        beginRemoveRows(index, 0, n - 1);
        node->unpopulate();
        endRemoveRows();
    } else {
        node->unpopulate();
    }
    // Nothing is read here: the folder counts as unread again, so canFetchMore is true and the
    // next fetch brings its current subfolders.
    Q_EMIT dataChanged(index, index);
    _updateWatchedFolders();
}

void DirTreeModel::refreshRoot()
{
    const int n = mRoot->children.size();
    if (n >= 1) {
        beginRemoveRows(QModelIndex(), 0, n - 1);
        mRoot->unpopulate();
        endRemoveRows();
    } else {
        mRoot->unpopulate();
    }
    // Unlike refresh, this reads at once, because canFetchMore refuses the invalid index and the
    // root would stay empty.
    _populate(QModelIndex(), mRoot);
    const int m = mRoot->children.size();
    if (m >= 1)
        Q_EMIT dataChanged(index(0, 0), index(m - 1, columnCount() - 1));
    // The new volume nodes are all unread, so the watched list becomes empty until folders are
    // opened again.
    _updateWatchedFolders();
}

void DirTreeModel::createDir(const QModelIndex &parent, const QString &name)
{
    if (!isOwn(parent))
        return;
    FS::PathId newId;
    // If the parent has not been read, no row is added; the new folder shows up when the parent is
    // fetched.
    if (FS::makeDir(pathInfo(parent), name, newId))
        updateDirObject(parent, _node(parent), DirObject::Appeared, newId, FS::PathId());
}

void DirTreeModel::renameDir(const QModelIndex &index, const QString &name)
{
    if (!isOwn(index))
        return;
    DirObject *node = _node(index);
    if (!node->parent)
        return; // "/" and the volumes keep their names
    FS::PathId newId;
    // The old id is copied because the update overwrites the one in the node.
    if (FS::renameItem(pathInfo(index), name, newId))
        updateDirObject(parent(index), node->parent, DirObject::Renamed, FS::PathId(node->id), newId);
}

void DirTreeModel::removeDir(const QModelIndex &index, const FS::FileIdentity *chosen)
{
    if (!isOwn(index))
        return;
    DirObject *node = _node(index);
    if (!node->parent)
        return;
    // The node and its subtree are deleted here, after which index is stale.
    if (FS::deleteItem(pathInfo(index), chosen ? *chosen : FS::FileIdentity()))
        updateDirObject(parent(index), node->parent, DirObject::Disappeared, FS::PathId(node->id), FS::PathId());
}

void DirTreeModel::onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo)
{
    if (!(eventFlag & (2 | 4)))
        return;
    // If both 8 and 16 are set, the appearance wins. Renames are never passed on from here; only
    // renameDir does that.
    if (eventFlag & 8)
        updateDirectory(DirObject::Appeared, pathInfo);
    else if (eventFlag & 16)
        updateDirectory(DirObject::Disappeared, pathInfo);
}

void DirTreeModel::updateDirectory(int change, const FS::PathInfo &location)
{
    const QList<FS::PathId> &ids = location.ids();
    const int n = ids.size();
    if (n == 0)
        return;
    // A single component names a volume, a child of the root, whose index is the invalid one.
    if (n == 1) {
        updateDirObject(QModelIndex(), mRoot, change, ids.first(), FS::PathId());
        return;
    }
    // Only folders already read are followed; nothing is read here.
    QModelIndex current;
    DirObject *node = mRoot;
    // Stops one short of the end: with three components, two are followed and the third is the
    // child that changed. An unknown id gives row -1, for which childAt returns null.
    for (int i = 0; i < n - 1; ++i) {
        DirObject *child = node->childAt(node->findChild(ids.at(i)));
        if (!child)
            return;
        node = child;
        current = createIndex(node->row, 0, node);
    }
    if (current.isValid())
        updateDirObject(current, node, change, ids.last(), FS::PathId());
}

void DirTreeModel::updateDirObject(QModelIndex parent, DirObject *parentNode, int change, const FS::PathId &oldId,
                                   const FS::PathId &newId)
{
    // A folder that was read and is now gone or elsewhere changes the watched set.
    if (applyChildChange(parent, parentNode, change, oldId, newId))
        _updateWatchedFolders();
}

void DirTreeModel::_updateWatchedFolders()
{
    QStringList folders;
    collectPopulated(mRoot, folders);
    // The order counts too, so a moved folder with read subfolders can cause an update, while an
    // unchanged list leaves the watcher alone.
    if (folders == mWatchedFolders)
        return;
    mWatchedFolders = folders;
    mWatcher->setFolders(folders);
}

/*
 * Lists the children of one folder by building a chain of nodes down to it and reading only the
 * last node of that chain. setCurrentPath replaces the chain and then points the watcher at the
 * new folder. Indexes carry raw node pointers, so the chain is deleted only inside a model reset.
 * Watcher events and the model's own create, rename and remove calls all end in updateDirObject,
 * which changes the node and tells the views.
 */
#include "DirListModel.h"

#include "DirObject.h"
#include "FS.h"
#include "FSWatcher.h"

DirListModel::DirListModel(QObject *parent)
    : DirObjectModel(parent)
    , mWatcher(new FS::Watcher(this))
{
    connect(mWatcher, &FS::Watcher::pathRemoved, this, &DirListModel::onFileSystemPathRemoved);
    connect(mWatcher, &FS::Watcher::itemChanged, this, &DirListModel::onFileSystemItemChanged);
}

DirListModel::~DirListModel()
{
    delete mTop;
}

QModelIndex DirListModel::_indexOf(DirObject *node) const
{
    // The stored row must equal the node's place among its siblings. Chain nodes keep row 0, which
    // is right because each is an only child.
    return node ? createIndex(node->row, 0, node) : QModelIndex();
}

QModelIndex DirListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || !mFolderNode)
        return QModelIndex();
    // Rows hang under the folder's node; a row itself has none.
    if (isOwn(parent) && parent.internalPointer() != mFolderNode)
        return QModelIndex();
    // childAt gives null for a row out of range, which becomes an invalid index.
    DirObject *child = mFolderNode->childAt(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex DirListModel::parent(const QModelIndex &child) const
{
    if (!isOwn(child))
        return QModelIndex();
    // A row got through the invalid index still reports the folder's node as its parent. The
    // chain's first node has no parent, so walking up ends there.
    return _indexOf(static_cast<DirObject *>(child.internalPointer())->parent);
}

int DirListModel::rowCount(const QModelIndex &parent) const
{
    if (!mFolderNode || (isOwn(parent) && parent.internalPointer() != mFolderNode))
        return 0;
    return mFolderNode->childCount();
}

int DirListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool DirListModel::hasChildren(const QModelIndex &parent) const
{
    if (!mFolderNode || (isOwn(parent) && parent.internalPointer() != mFolderNode))
        return false;
    return !mFolderNode->populated || !mFolderNode->children.isEmpty();
}

QVariant DirListModel::data(const QModelIndex &index, int role) const
{
    return isOwn(index) ? nodeData(static_cast<DirObject *>(index.internalPointer()), role) : QVariant();
}

FS::PathInfo DirListModel::pathInfo(const QModelIndex &index) const
{
    if (!isOwn(index))
        return FS::PathInfo();
    QList<FS::PathId> ids;
    QList<QString> names;
    // The walk does not stop at the listed folder but climbs to the chain's top: a row in a folder
    // of two components yields three.
    for (QModelIndex i = index; i.isValid(); i = parent(i)) {
        const auto *node = static_cast<const DirObject *>(i.internalPointer());
        ids.prepend(node->id);
        names.prepend(node->displayName);
    }
    return FS::PathInfo(ids, names);
}

void DirListModel::setCurrentPath(FS::PathInfo pathInfo)
{
    mCurrentPath = pathInfo;
    beginResetModel();
    delete mTop;
    // mFolderNode points into the chain that mTop owns, so both are cleared together.
    mTop = nullptr;
    mFolderNode = nullptr;
    if (!pathInfo.isEmpty()) {
        mFolderNode = DirObject::createSinglePathObject(pathInfo, &mTop);
        if (mFolderNode)
            mFolderNode->populate();
    }
    endResetModel();
    // The watcher is off while its path changes and stays off when no folder is listed.
    mWatcher->setEnabled(false);
    if (mFolderNode) {
        mWatcher->setPath(pathInfo, QStringList(), 1);
        mWatcher->setEnabled(true);
    }
}

void DirListModel::clear()
{
    beginResetModel();
    delete mTop;
    mTop = nullptr;
    mFolderNode = nullptr;
    mCurrentPath = FS::PathInfo();
    endResetModel();
    mWatcher->setEnabled(false);
}

void DirListModel::onFileSystemPathRemoved()
{
    // Setting the same location again rebuilds the chain, reads the folder anew and restarts the
    // watcher.
    setCurrentPath(mCurrentPath);
}

void DirListModel::onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo)
{
    // Bit 2 or 4 must be set, and 8 is tested before 16: 10 means appeared, 18 disappeared, 26
    // appeared, and 8 alone is ignored.
    if (!(eventFlag & (2 | 4)))
        return;
    if (eventFlag & 8)
        updateDirectory(DirObject::Appeared, pathInfo);
    else if (eventFlag & 16)
        updateDirectory(DirObject::Disappeared, pathInfo);
}

void DirListModel::updateDirectory(int change, const FS::PathInfo &location)
{
    // Only the last component is matched against the rows. A location of one component has no
    // parent folder and cannot name a row.
    if (mFolderNode && location.count() > 1)
        updateDirObject(_indexOf(mFolderNode), mFolderNode, change, location.ids().last(), FS::PathId());
}

void DirListModel::updateDirObject(QModelIndex parent, DirObject *parentNode, int change, const FS::PathId &oldId,
                                   const FS::PathId &newId)
{
    applyChildChange(parent, parentNode, change, oldId, newId);
}

void DirListModel::createDir(const QModelIndex &index, const QString &name)
{
    if (!isOwn(index))
        return;
    FS::PathId newId;
    // Given the listed folder's own index, the new folder becomes a row. Given a row's index,
    // nothing changes here, because rows are never read and checkChild then answers NoChange.
    if (FS::makeDir(pathInfo(index), name, newId))
        updateDirObject(index, static_cast<DirObject *>(index.internalPointer()), DirObject::Appeared, newId,
                        FS::PathId());
}

void DirListModel::renameDir(const QModelIndex &index, const QString &name)
{
    if (!isOwn(index))
        return;
    auto *node = static_cast<DirObject *>(index.internalPointer());
    // The chain's top has no parent whose children could be updated.
    if (!node->parent)
        return;
    FS::PathId newId;
    // The old id is passed as a copy because the update overwrites node->id.
    if (FS::renameItem(pathInfo(index), name, newId))
        updateDirObject(parent(index), node->parent, DirObject::Renamed, FS::PathId(node->id), newId);
}

void DirListModel::removeDir(const QModelIndex &index, const FS::FileIdentity *chosen)
{
    if (!isOwn(index))
        return;
    auto *node = static_cast<DirObject *>(index.internalPointer());
    if (!node->parent)
        return;
    // The update deletes the node, so neither node nor index may be used afterwards.
    if (FS::deleteItem(pathInfo(index), chosen ? *chosen : FS::FileIdentity()))
        updateDirObject(parent(index), node->parent, DirObject::Disappeared, FS::PathId(node->id), FS::PathId());
}

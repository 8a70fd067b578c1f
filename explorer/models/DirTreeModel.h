#pragma once

#include "DirObjectModel.h"
#include "FSPathInfo.h"

#include <QStringList>

class DirObject;

namespace FS {
class Watcher;
}

// The folder tree: an invisible root holding "/" and the mounted volumes, each
// folder read from the disk only when a view expands it or a lookup passes through
// it. Follows folder changes in the folders it has read (the watcher is given
// exactly those) and volume mounts; offers the folder operations of the tree's
// context menu. One column. GUI thread only.
class DirTreeModel : public DirObjectModel
{
    Q_OBJECT

public:
    explicit DirTreeModel(QObject *parent = nullptr);
    ~DirTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The index of a location, reading the folders on the way. Not exact: the
    // deepest listed ancestor when the location itself is not listed.
    QModelIndex index(const FS::PathInfo &location, bool exact);
    FS::PathInfo pathInfo(const QModelIndex &index) const override;

    // The folder is read again the next time it is expanded or looked up.
    void refresh(const QModelIndex &index);
    void refreshRoot();

    // The file-system layer reports failures itself; the model changes only on
    // success.
    void createDir(const QModelIndex &parent, const QString &name);
    void renameDir(const QModelIndex &index, const QString &name) override;
    void removeDir(const QModelIndex &index, const FS::FileIdentity *chosen = nullptr) override;

    // The folders the watcher is given: every populated folder.
    QStringList watchedFolders() const { return mWatchedFolders; }

private Q_SLOTS:
    void onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo);

private:
    DirObject *_node(const QModelIndex &index) const;
    // Reads the node's folders and announces them as rows of parent.
    void _populate(const QModelIndex &parent, DirObject *node);
    void updateDirectory(int change, const FS::PathInfo &location);
    void updateDirObject(QModelIndex parent, DirObject *parentNode, int change, const FS::PathId &oldId,
                         const FS::PathId &newId);
    void _updateWatchedFolders();

    DirObject *mRoot;
    FS::Watcher *mWatcher;
    QStringList mWatchedFolders;
};

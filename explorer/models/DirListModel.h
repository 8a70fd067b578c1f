#pragma once

#include "DirObjectModel.h"
#include "FSPathInfo.h"

class DirObject;

namespace FS {
class Watcher;
}

// The subfolders of one folder as a list, in natural name order, kept current by
// a folder watcher. Built on a single-path chain of folder nodes whose last node
// stands for the listed folder: the rows are its children, listed under the
// invalid index and under the folder's own index (the popup list's root) alike.
// GUI thread only.
class DirListModel : public DirObjectModel
{
    Q_OBJECT

public:
    explicit DirListModel(QObject *parent = nullptr);
    ~DirListModel() override;

    FS::PathInfo currentPath() const { return mCurrentPath; }
    // The listed folder's components plus the subfolder's.
    FS::PathInfo pathInfo(const QModelIndex &index) const override;

    void createDir(const QModelIndex &index, const QString &name);
    void renameDir(const QModelIndex &index, const QString &name) override;
    void removeDir(const QModelIndex &index, const FS::FileIdentity *chosen = nullptr) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    void setCurrentPath(FS::PathInfo pathInfo);
    void clear();

private Q_SLOTS:
    void onFileSystemPathRemoved();
    void onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo);

private:
    QModelIndex _indexOf(DirObject *node) const;
    void updateDirectory(int change, const FS::PathInfo &location);
    void updateDirObject(QModelIndex parent, DirObject *parentNode, int change, const FS::PathId &oldId,
                         const FS::PathId &newId);

    FS::PathInfo mCurrentPath;
    DirObject *mTop = nullptr;
    DirObject *mFolderNode = nullptr;
    FS::Watcher *mWatcher;
};

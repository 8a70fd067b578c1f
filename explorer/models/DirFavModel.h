#pragma once

#include "DirFavManager.h"

#include <QAbstractListModel>
#include <QPixmap>

// The favourites as a list: the name shown, the folder's icon, and the location
// under Qt::UserRole. Follows the store; drops on the favourites pane become
// additions or moves (repositionOrCreateLink). GUI thread only.
class DirFavModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DirFavModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    // The row of the first favourite with that location.
    QModelIndex index(const FS::PathInfo &path) const;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    bool removeLink(const QModelIndex &index);
    bool renameLink(const QModelIndex &index, const QString &name);
    // A dropped folder placed before row: a favourite already is moved there (false),
    // any other folder is added there (true, whatever the store answered).
    bool repositionOrCreateLink(const FS::PathInfo &path, int row);
    // Reads the store's table again.
    void refresh();

Q_SIGNALS:
    void beginUpdate(int reason);
    void endUpdate(int reason);

private Q_SLOTS:
    void onFavLinkUpdated(int reason);

private:
    QList<DirFavManager::Link> mLinks;
    // Folder icons, taken once per favourite while it is listed.
    mutable QList<QPixmap> mIcons;
};

#include "DirFavModel.h"

#include "CoSys.h"
#include "MimeUtils.h"

#include <QMimeData>

DirFavModel::DirFavModel(QObject *parent)
    : QAbstractListModel(parent)
{
    DirFavManager *manager = DirFavManager::instance();
    mLinks = manager->list();
    connect(manager, &DirFavManager::updated, this, &DirFavModel::onFavLinkUpdated);
}

int DirFavModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mLinks.size();
}

QModelIndex DirFavModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= mLinks.size())
        return QModelIndex();
    return createIndex(row, 0);
}

QModelIndex DirFavModel::index(const FS::PathInfo &path) const
{
    for (int row = 0; row < mLinks.size(); ++row) {
        if (mLinks.at(row).path == path)
            return createIndex(row, 0);
    }
    return QModelIndex();
}

QVariant DirFavModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= mLinks.size())
        return QVariant();
    const DirFavManager::Link &link = mLinks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return link.name;
    case Qt::DecorationRole: {
        if (mIcons.size() != mLinks.size())
            mIcons = QVector<QPixmap>(mLinks.size()).toList();
        QPixmap &icon = mIcons[index.row()];
        if (icon.isNull()) {
            const qreal scale = CoSys::scaleFactor(nullptr);
            const int side = int(16 * scale);
            icon = link.path.icon().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            icon.setDevicePixelRatio(scale);
        }
        return icon;
    }
    case Qt::UserRole:
        return QVariant::fromValue(link.path);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DirFavModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags bits = QAbstractListModel::flags(index);
    if (index.isValid())
        bits |= Qt::ItemIsDragEnabled;
    return bits;
}

QStringList DirFavModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *DirFavModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    QList<FS::PathInfo> locations;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.model() == this && index.row() < mLinks.size())
            locations.append(mLinks.at(index.row()).path);
    }
    MimeUtils::setPathInfoList(data, locations);
    return data;
}

bool DirFavModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool DirFavModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

bool DirFavModel::removeLink(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != this || index.row() >= mLinks.size())
        return false;
    return DirFavManager::instance()->removeLink(mLinks.at(index.row()).path);
}

bool DirFavModel::renameLink(const QModelIndex &index, const QString &name)
{
    if (!index.isValid() || index.model() != this || index.row() >= mLinks.size())
        return false;
    return DirFavManager::instance()->renameLink(mLinks.at(index.row()).path, name);
}

bool DirFavModel::repositionOrCreateLink(const FS::PathInfo &path, int row)
{
    DirFavManager *manager = DirFavManager::instance();
    const int n = mLinks.size();
    const int above = qMin(row, n) - 1;
    for (int i = 0; i < n; ++i) {
        if (mLinks.at(i).path != path)
            continue;
        if (row == i)
            return false;
        if (row < 1)
            manager->moveLink(path, DirFavManager::AtFirst, FS::PathInfo());
        else
            manager->moveLink(path, DirFavManager::AfterRef, mLinks.at(above).path);
        return false;
    }
    if (row < 1 || n == 0)
        manager->createLink(path, DirFavManager::AtFirst, FS::PathInfo());
    else
        manager->createLink(path, DirFavManager::AfterRef, mLinks.at(above).path);
    return true;
}

void DirFavModel::refresh()
{
    DirFavManager::instance()->setDirty();
    onFavLinkUpdated(DirFavManager::Refreshed);
}

void DirFavModel::onFavLinkUpdated(int reason)
{
    Q_EMIT beginUpdate(reason);
    // The new list is taken inside the reset, so that views never meet rows they
    // were not told about.
    beginResetModel();
    mIcons.clear();
    mLinks = DirFavManager::instance()->list();
    endResetModel();
    if (!mLinks.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(mLinks.size() - 1, 0));
    Q_EMIT endUpdate(reason);
}

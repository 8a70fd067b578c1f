#include "HIconListModel.h"

#include "MimeUtils.h"

#include <QImage>
#include <QMimeData>

HIconListModel::HIconListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void HIconListModel::setCellSize(const QSize &size, bool fill)
{
    mCellSize = size;
    mCellFill = fill;
}

Qt::ItemFlags HIconListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QMimeData *HIconListModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    if (indexes.size() == 1) {
        const QModelIndex &index = indexes.first();
        const QVariant drag = index.data(StripDragRole);
        if (drag.userType() == QMetaType::QString)
            MimeUtils::setMimeData(data, index.data(StripPathRole).toString());
        else if (drag.userType() == QMetaType::QImage)
            MimeUtils::setMimeData(data, drag.value<QImage>(), index.data(StripNameRole).toString());
        return data;
    }
    QStringList paths;
    for (const QModelIndex &index : indexes)
        paths << index.data(StripPathRole).toString();
    MimeUtils::setMimeData(data, paths);
    return data;
}

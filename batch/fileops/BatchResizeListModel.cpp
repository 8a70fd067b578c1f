/*
 * Keeps a flat list of photos and derives each one's new size from the last parameters handed
 * over. Loading filters the paths, inserts the rest as rows and then runs the same recomputation
 * as a change of parameters, so rows added later follow the rule already set. The source size is
 * read once at loading, and every recomputation starts from it, so results never build on each
 * other.
 */
#include "BatchResizeListModel.h"

#include "BatchResizeWorker.h"
#include "IMGImage.h"

#include <QFileInfo>

BatchResizeListModel::BatchResizeListModel(QObject *parent) : QAbstractItemModel(parent) {}

int BatchResizeListModel::loadFiles(const QStringList &paths, int position, int *first, int *last)
{
    // Set before the early returns, so a caller sees -1 whenever nothing is added.
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (paths.isEmpty())
        return 0;
    QList<Item> items;
    for (const QString &path : paths) {
        if (IMG::Image::isVideoFormat(path) || IMG::Image::isAudioFormat(path))
            continue;
        // The size as shown upright, read from the header alone.
        const QSize size = IMG::Image::imageSizeFromPath(path);
        if (size.width() < 1 || size.height() < 1)
            continue;
        const QFileInfo info(path);
        items.append({info.absolutePath(), info.fileName(), size, size});
    }
    if (items.isEmpty())
        return 0;
    // With 3 rows, positions -1 and 3 both append at row 3, while 1 puts the block before the
    // second row.
    const int row = position >= 0 && position < mItems.size() ? position : mItems.size();
    beginInsertRows(QModelIndex(), row, row + items.size() - 1);
    for (int i = 0; i < items.size(); ++i)
        mItems.insert(row + i, items.at(i));
    endInsertRows();
    if (first)
        *first = row;
    if (last)
        *last = row + items.size() - 1;
    updateSize();
    return items.size();
}

void BatchResizeListModel::setParameters(const QVariantMap &parameters)
{
    mParameters = parameters;
    updateSize();
}

void BatchResizeListModel::updateSize()
{
    // Without parameters the axis is empty and calculateSize gives the source size back. With
    // "ratio" at 50, 4001 x 3000 becomes 2001 x 1500, as halves round up.
    for (Item &item : mItems)
        item.newSize = BatchResizeWorker::calculateSize(mParameters, item.sourceSize, nullptr);
}

QModelIndex BatchResizeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    if (parent.isValid() || row < 0 || row >= mItems.size() || column < 0 || column > 1)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BatchResizeListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BatchResizeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mItems.size();
}

int BatchResizeListModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool BatchResizeListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid();
}

QVariant BatchResizeListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mItems.size())
        return QVariant();
    const Item &item = mItems.at(index.row());
    if (index.column() == 0)
        return item.fileName;
    if (index.column() == 1)
        return QStringLiteral("%1 x %2").arg(item.newSize.width()).arg(item.newSize.height());
    return QVariant();
}

QVariant BatchResizeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("file/filename");
    if (section == 1)
        return tr("file/dimensions");
    return QVariant();
}

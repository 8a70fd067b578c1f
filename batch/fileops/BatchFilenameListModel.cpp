/*
 * Holds a flat list of paths and presents it as a one-column tree model in which only the root has
 * rows. extractFiles turns mime data into paths without touching a model, loadFiles inserts paths,
 * and toList hands them back in row order. A row number is the only link between an index and
 * mItems, so changes to the list are wrapped in the begin and end calls that keep attached views
 * in step.
 */
#include "BatchFilenameListModel.h"

#include "FS.h"
#include "IMGImage.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QUrl>

BatchFilenameListModel::BatchFilenameListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

QList<QString> BatchFilenameListModel::extractFiles(const QMimeData &data)
{
    QList<QString> files;
    if (!data.hasUrls())
        return files;
    const QList<QUrl> urls = data.urls();
    QHash<QString, bool> bundleFolders;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // isFile() is false for folders and for paths that do not exist. One hash serves the
        // bundle checks of the whole call.
        if (QFileInfo(path).isFile() && !FS::isBundlePath(path, bundleFolders))
            files.append(path);
    }
    return files;
}

int BatchFilenameListModel::loadFiles(const QList<QString> &files, int position, int *first, int *last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (files.isEmpty())
        return 0;
    // Filtering comes before the insert because beginInsertRows must be told the exact rows: three
    // paths with one video among them announce two rows.
    QList<Item> added;
    for (const QString &path : files) {
        if (IMG::Image::isVideoFormat(path) || IMG::Image::isAudioFormat(path))
            continue;
        added.append({ path, QFileInfo(path).fileName() });
    }
    if (added.isEmpty())
        return 0;
    // With 3 rows, position 1 and two files, the new rows are 1 and 2 and the old row 1 becomes
    // row 3. Position 3 or -1 appends from row 3 on.
    const int row = position >= 0 && position < mItems.size() ? position : mItems.size();
    if (first)
        *first = row;
    if (last)
        *last = row + added.size() - 1;
    beginInsertRows(QModelIndex(), row, row + added.size() - 1);
    for (int i = 0; i < added.size(); ++i)
        mItems.insert(row + i, added.at(i));
    endInsertRows();
    return added.size();
}

void BatchFilenameListModel::clear()
{
    beginResetModel();
    mItems.clear();
    endResetModel();
}

QList<QString> BatchFilenameListModel::toList() const
{
    QList<QString> paths;
    paths.reserve(mItems.size());
    for (const Item &item : mItems)
        paths.append(item.path);
    return paths;
}

QModelIndex BatchFilenameListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= mItems.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BatchFilenameListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BatchFilenameListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mItems.size();
}

int BatchFilenameListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool BatchFilenameListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid();
}

QVariant BatchFilenameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return mItems.at(index.row()).name;
    if (role == Qt::UserRole)
        return mItems.at(index.row()).path;
    return QVariant();
}

QVariant BatchFilenameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (section == 0 && role == Qt::DisplayRole)
        return tr("file/filename");
    return QVariant();
}

bool BatchFilenameListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || parent.isValid() || count <= 0 || row >= mItems.size())
        return false;
    // A count that runs past the end is cut: with 5 rows, row 3 and count 10, rows 3 and 4 go.
    count = qMin(count, mItems.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    mItems.erase(mItems.begin() + row, mItems.begin() + row + count);
    endRemoveRows();
    return true;
}

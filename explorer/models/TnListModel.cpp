/*
 * Keeps the ordered file entries behind a strip and completes their records as these arrive.
 * Loading adds entries that know just their path; the first thumbnail request in data() sends that
 * path to mThumbnailFile, whose itemUpdated signal brings the record to onThumbnailItemUpdated.
 * The announced row makes the view ask again, and data() now has an image id to look up in
 * mThumbnailCache, whose cached signal announces the row once more. Insertions, removals and moves
 * stand between Qt's begin and end calls, which views need to keep their indexes right.
 */
#include "TnListModel.h"

#include "CoStringUtil.h"
#include "FSPathId.h"
#include "MimeUtils.h"
#include "ThumbnailCache.h"
#include "ThumbnailFile.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSet>

TnListModel::TnListModel(QObject *parent)
    : HIconListModel(parent)
    , mThumbnailFile(new ThumbnailFile(this))
    , mThumbnailCache(ThumbnailCache::instance())
{
    // Signals queued between threads need their argument types registered with Qt.
    FileItem::registerMetaTypes();
    connect(mThumbnailCache, &ThumbnailCache::cached, this, &TnListModel::onThumbnailCached);
    connect(mThumbnailFile, &ThumbnailFile::itemUpdated, this, &TnListModel::onThumbnailItemUpdated);
}

// Left to the QObject base, the child would be deleted only after mEntries and the other members
// are gone.
TnListModel::~TnListModel()
{
    // The thread first, so that nothing it reports reaches a half-gone model.
    delete mThumbnailFile;
}

TnListModel::Entry TnListModel::newEntry(const QString &path)
{
    // Only the path is known; the names come from it without touching the disk,
    // so that a cell can be labelled before its record arrives.
    Entry entry;
    entry.file.filePath = path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    entry.file.fileName = path.mid(slash + 1);
    // "/a/b.jpg" gives folder "/a", "/b.jpg" gives "/", and a bare "b.jpg" gives an empty folder.
    entry.file.dirPath = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    return entry;
}

void TnListModel::setFilenameFilters(const QStringList &filters)
{
    mFilenameFilters = filters;
    // The patterns are compiled here once, so loadFiles need not do it for each load.
    mFilterRegExps = CoStringUtil::wildcardFilters(filters, Qt::CaseInsensitive);
}

bool TnListModel::findPath(const QString &path) const
{
    for (const Entry &entry : mEntries) {
        if (entry.file.filePath == path)
            return true;
    }
    return false;
}

// ------------------------------------------------------------- item model

QModelIndex TnListModel::index(int row, int column, const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    if (column != 0 || row < 0 || row >= mEntries.size())
        return QModelIndex();
    return createIndex(row, 0);
}

QModelIndex TnListModel::parent(const QModelIndex &index) const
{
    Q_UNUSED(index)
    return QModelIndex();
}

int TnListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows hang under the invalid root index, and an entry has none below it.
    return parent.isValid() ? 0 : mEntries.size();
}

int TnListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool TnListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid();
}

QVariant TnListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return QVariant();
    const Entry &entry = mEntries.at(index.row());
    switch (role) {
    case StripFolderRole:
        return entry.file.dirPath;
    case StripNameRole:
        return entry.file.fileName;
    case StripPathRole:
    case StripDragRole:
        return entry.file.filePath;
    case StripThumbnailRole:
        // The record has to come first, since it brings the image id the cache is asked with. The
        // flag keeps repaints from queueing the same file again, and is mutable because data() is
        // const.
        if (!entry.requested) {
            entry.requested = true;
            mThumbnailFile->loadFile(entry.file.filePath, false, false, false);
            return QImage();
        }
        return mThumbnailCache->image(entry.file.imageId, entry.file.filePath, cellSize(), cellFill(), true);
    case StripCachedThumbnailRole:
        // Leaves the requested flag alone, so painting while scrolling starts no file load from
        // here.
        return mThumbnailCache->image(entry.file.imageId, entry.file.filePath, cellSize(), cellFill(), false);
    case StripUserDataRole:
        return entry.userData;
    default:
        return QVariant();
    }
}

bool TnListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return false;
    Entry &entry = mEntries[index.row()];
    switch (role) {
    case StripFolderRole:
        entry.file.dirPath = value.toString();
        return true;
    case StripNameRole:
        entry.file.fileName = value.toString();
        return true;
    case StripPathRole:
        entry.file.filePath = value.toString();
        // The resolved path was worked out from the old path and would match updates of the wrong
        // file.
        entry.resolvedPath.clear();
        return true;
    case StripUserDataRole:
        entry.userData = value;
        return true;
    default:
        return false;
    }
}

void TnListModel::_emitRowChanged(int row)
{
    const QModelIndex at = index(row, 0);
    // In Qt an empty role list means that any role may have changed.
    emit dataChanged(at, at, QVector<int>());
}

// --------------------------------------------------------- loading and drops

int TnListModel::loadFiles(const QList<QString> &paths, int row, int *first, int *last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (paths.isEmpty())
        return 0;
    // A row outside the list, such as -1, appends.
    const int at = row >= 0 && row < mEntries.size() ? row : mEntries.size();
    // Holds the listed paths and, as the loop goes on, the accepted ones, so a path repeated
    // within the call is dropped too. A set spares a search through all entries for each path.
    QSet<QString> listed;
    for (const Entry &entry : qAsConst(mEntries))
        listed.insert(entry.file.filePath);
    QList<QString> kept;
    const CoStringUtil::NameFilters filters(mFilterRegExps);
    for (const QString &path : paths) {
        if (path.isEmpty() || listed.contains(path))
            continue;
        if (!filters.accepts(QFileInfo(path).fileName()))
            continue;
        listed.insert(path);
        kept << path;
    }
    if (kept.isEmpty())
        return 0;
    // The range is inclusive and must be known beforehand, which is why the paths are gathered
    // first: three files at row 2 take rows 2 to 4.
    beginInsertRows(QModelIndex(), at, at + kept.size() - 1);
    for (int i = 0; i < kept.size(); ++i)
        mEntries.insert(at + i, newEntry(kept.at(i)));
    endInsertRows();
    emit rowCountChanged(rowCount());
    if (first)
        *first = at;
    if (last)
        *last = at + kept.size() - 1;
    return kept.size();
}

int TnListModel::_kindOf(const FS::PathInfo &location)
{
    // The link bit is tested before the type, so a link yields 0 whatever it points to.
    const FS::PathIdAttr attributes = location.absoluteId().attributes();
    if (attributes.type & 4)
        return 0;
    return attributes.type == 2 ? 2 : attributes.type == 1 ? 1 : 0;
}

// One usable location is enough, as loadMimeData passes over the others. The name filters are not
// consulted, so an accepted drop may still add nothing.
bool TnListModel::isDropAcceptable(const QMimeData &data)
{
    const QList<FS::PathInfo> locations = MimeUtils::getPathInfoList(&data);
    for (const FS::PathInfo &location : locations) {
        const int kind = _kindOf(location);
        if (kind == 2 || (kind == 1 && mScanSubdirsEnabled))
            return true;
    }
    return false;
}

int TnListModel::loadMimeData(const QMimeData &data, int row, int *first, int *last)
{
    // Cleared here as well, because the early return below does not reach loadFiles.
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    const QList<FS::PathInfo> locations = MimeUtils::getPathInfoList(&data);
    if (locations.isEmpty())
        return 0;
    QList<QString> paths;
    for (const FS::PathInfo &location : locations) {
        const int kind = _kindOf(location);
        if (kind == 2) {
            paths << location.absoluteId().path();
        } else if (kind == 1 && mScanSubdirsEnabled) {
            FS::PathIdIterator it(location.absoluteId(), 2);
            while (it.next()) {
                // Links to files are listed as files too.
                if (!(it.attributes().type & 4))
                    paths << it.absoluteId().path();
            }
        }
    }
    // Dropped files go through the same duplicate check and name filters as loaded ones.
    return loadFiles(paths, row, first, last);
}

// ------------------------------------------------- removal, moves, copies

bool TnListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || parent.isValid() || count < 1 || row >= mEntries.size())
        return false;
    // Cuts the range at the end of the list: with 5 entries, row 3 and count 10 remove rows 3 and
    // 4.
    count = qMin(count, mEntries.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    mEntries.erase(mEntries.begin() + row, mEntries.begin() + row + count);
    endRemoveRows();
    emit rowCountChanged(rowCount());
    return true;
}

void TnListModel::clear()
{
    beginResetModel();
    mEntries.clear();
    endResetModel();
}

// The target counts in rows as they stand before the move, and the block lands in front of it; a
// target equal to the row count means the end.
void TnListModel::moveRows(int first, int last, int to)
{
    const int n = mEntries.size();
    if (to < 0 || to > n || first < 0 || last < first || last >= n)
        return;
    // A target inside the block or right behind it changes nothing, and beginMoveRows would refuse
    // it.
    if (to >= first && to <= last + 1)
        return;
    if (!beginMoveRows(QModelIndex(), first, last, QModelIndex(), to))
        return;
    const int count = last - first + 1;
    if (to < first) {
        // Upwards, each step takes the next row of the block: moving rows 3 and 4 of A B C D E to
        // 1 gives A D B C E, then A D E B C.
        for (int k = 0; k < count; ++k)
            mEntries.move(first + k, to + k);
    } else {
        // Downwards, the block's next entry slides into row first after each step: moving rows 0
        // and 1 of A B C D E to 4 gives B C D A E, then C D A B E.
        for (int k = 0; k < count; ++k)
            mEntries.move(first, to - 1);
    }
    endMoveRows();
    emit orderChanged();
}

int TnListModel::duplicateItems(const QList<QModelIndex> &indexes, int *first, int *last)
{
    if (!mMultipleEntryEnabled)
        return 0;
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    QList<Entry> copies;
    int after = -1;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || index.model() != this || index.row() >= mEntries.size())
            continue;
        // Copied by value before anything is inserted, so shifting rows cannot change what is
        // duplicated. A copy brings along its record, user data and requested flag.
        copies << mEntries.at(index.row());
        // The last usable index in the order given decides the place: rows 4 and then 1 put the
        // copies at row 2.
        after = index.row();
    }
    if (copies.isEmpty())
        return 0;
    const int at = after + 1;
    beginInsertRows(QModelIndex(), at, at + copies.size() - 1);
    for (int i = 0; i < copies.size(); ++i)
        mEntries.insert(at + i, copies.at(i));
    endInsertRows();
    emit rowCountChanged(rowCount());
    if (first)
        *first = at;
    if (last)
        *last = at + copies.size() - 1;
    return copies.size();
}

// ------------------------------------------------------------- refreshing

void TnListModel::reloadFile(const QString &path)
{
    for (const Entry &entry : qAsConst(mEntries)) {
        if (entry.file.filePath == path) {
            mThumbnailFile->loadFile(entry.file.filePath, true, false, false);
            // One request is enough for duplicates, because the update is applied to each row with
            // that path.
            return;
        }
    }
}

void TnListModel::reloadThumbnail(const QString &path)
{
    for (const Entry &entry : qAsConst(mEntries)) {
        if (entry.file.filePath == path) {
            mThumbnailFile->loadFile(entry.file.filePath, false, false, true);
            return;
        }
    }
}

void TnListModel::replaceFile(const QString &oldPath, const QString &newPath)
{
    for (int row = 0; row < mEntries.size(); ++row) {
        Entry &entry = mEntries[row];
        // Goes on after a match, since duplicates of the path have to be renamed too.
        if (entry.file.filePath != oldPath)
            continue;
        entry.file.filePath = newPath;
        entry.resolvedPath.clear();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void TnListModel::onThumbnailItemUpdated(const FileItem &item, bool valid, bool selected)
{
    Q_UNUSED(selected)
    if (!valid)
        return;
    // Rows are collected before any is changed, and there may be several because of duplicates.
    QList<int> rows;
    for (int row = 0; row < mEntries.size(); ++row) {
        if (mEntries.at(row).file.filePath == item.filePath)
            rows << row;
    }
    if (rows.isEmpty()) {
        // The file thread reports paths with their links resolved: an entry listed
        // through a linked folder is found by its resolved path, worked out once.
        for (int row = 0; row < mEntries.size(); ++row) {
            Entry &entry = mEntries[row];
            if (entry.resolvedPath.isEmpty())
                entry.resolvedPath = FS::PathId(entry.file.filePath).canonicalizedId().path();
            if (entry.resolvedPath == item.filePath)
                rows << row;
        }
    }
    for (int row : qAsConst(rows)) {
        Entry &entry = mEntries[row];
        // Saved before the record is overwritten. Paths are compared literally elsewhere, so an
        // entry that took over the resolved path would no longer be found by the path it was
        // loaded with.
        const FileItem own = entry.file;
        entry.file = item;
        if (own.filePath != item.filePath) {
            // The entry keeps the path it was listed by.
            entry.file.filePath = own.filePath;
            entry.file.fileName = own.fileName;
            entry.file.dirPath = own.dirPath;
        }
        _emitRowChanged(row);
    }
}

void TnListModel::onThumbnailCached(qlonglong imageId, const QString &filePath)
{
    Q_UNUSED(imageId)
    for (int row = 0; row < mEntries.size(); ++row) {
        // Compares with the listed path, the same one data() passes to the cache, and repaints
        // duplicates as well.
        if (mEntries.at(row).file.filePath == filePath)
            _emitRowChanged(row);
    }
}

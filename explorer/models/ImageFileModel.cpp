/*
 * Presents the media files of one folder as a flat table that can be sorted and filtered. Each
 * known file has one record owned by mItems and found by path through a hash; mListItems holds
 * those that pass the filter, and each record stores its own row there, or -1 when hidden.
 * loadFiles starts a scan whose signals fill the table, refresh records one by one and at the end
 * filter or sort again. Later changes come from the folder watcher, the thumbnail database and
 * single-file reads. Whatever alters a record has to keep its row, its hash key and the filter
 * counters in step.
 */
#include "ImageFileModel.h"

#include "CoConfig.h"
#include "CoStringUtil.h"
#include "FS.h"
#include "FSWatcher.h"
#include "IMGImage.h"
#include "IMGVideo.h"
#include "ImageFileModelFilter.h"
#include "MimeUtils.h"
#include "SortFileItemLessThan.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFile.h"
#include "ThumbnailFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {

// The item a delete of the record may take: the one the record was made of.
FS::ChosenItem chosenOf(const FileItem &item)
{
    // Device and inode go along with the path, so that the recorded file can be told from another
    // one that has since taken its name.
    FS::ChosenItem chosen{item.filePath, FS::FileIdentity()};
    chosen.identity.device = item.device;
    chosen.identity.inode = item.inode;
    return chosen;
}

// Filters whose outcome depends on what the scan reads from the files.
bool dependsOnScan(int filterType)
{
    // For these types onThumbnailFolderFinished applies the filter again, because the records
    // listed at the start of a scan don't hold the deciding values yet.
    switch (filterType) {
    case 1: case 2: case 3: case 4: case 5: case 6:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20:
        return true;
    default:
        return false;
    }
}

QString dateTimeText(const QDateTime &dateTime)
{
    return QLocale::system().toString(dateTime, QLocale::ShortFormat);
}

} // namespace

ImageFileModel::ImageFileModel(QObject *parent)
    : QAbstractItemModel(parent)
    , mFileFilter(new ImageFileModelFilter(this))
    , mWatcher(new FS::Watcher(this))
    , mRescanTimer(new QTimer(this))
    , mThumbnailFolder(new ThumbnailFolder(this))
    , mThumbnailFile(new ThumbnailFile(this))
    , mThumbnailCache(ThumbnailCache::instance())
{
    // Before the connections: the scan threads send these by value, queued.
    FileItem::registerMetaTypes();
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");

    // The default takes in every image, video and audio extension the program lists;
    // setFilenameFilters can narrow it.
    setFilenameFiltersForFormat(true, true, true);
    mRescanTimer->setSingleShot(true);
    mRescanTimer->setInterval(RescanDelayMs);

    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    connect(database, &ThumbnailDatabase::flagChanged, this, &ImageFileModel::onThumbnailFlagChanged);
    connect(database, &ThumbnailDatabase::videoThumbnailChange, this, &ImageFileModel::onVideoThumbnailChanged);
    connect(database, &ThumbnailDatabase::fileModified, this, &ImageFileModel::onThumbnailFileModified);
    connect(mThumbnailCache, &ThumbnailCache::cached, this, &ImageFileModel::onThumbnailCached);
    connect(mThumbnailFolder, &ThumbnailFolder::folderStarted, this, &ImageFileModel::onThumbnailFolderStarted);
    connect(mThumbnailFolder, &ThumbnailFolder::folderItemUpdated, this,
            &ImageFileModel::onThumbnailFolderItemUpdated);
    connect(mThumbnailFolder, &ThumbnailFolder::folderFinished, this, &ImageFileModel::onThumbnailFolderFinished);
    connect(mThumbnailFile, &ThumbnailFile::itemUpdated, this, &ImageFileModel::onThumbnailFileUpdated);
    connect(mRescanTimer, &QTimer::timeout, this, &ImageFileModel::onRescanRemovedFile);
    connect(mWatcher, &FS::Watcher::pathRemoved, this, &ImageFileModel::onFileSystemPathRemoved);
    connect(mWatcher, &FS::Watcher::rescanRequired, this, &ImageFileModel::onFileSystemRescanRequired);
    connect(mWatcher, &FS::Watcher::itemChanged, this, &ImageFileModel::onFileSystemItemChanged);
}

ImageFileModel::~ImageFileModel()
{
    // The threads first, so that nothing they report can arrive at a half-gone model.
    delete mThumbnailFolder;
    delete mThumbnailFile;
    qDeleteAll(mItems);
}

// ---------------------------------------------------------------- name patterns

void ImageFileModel::setFilenameFiltersForFormat(bool image, bool video, bool audio)
{
    QStringList extensions;
    if (image)
        extensions += IMG::Image::extensionListFromFormatList(IMG::Image::formatList(false));
    if (video)
        extensions += IMG::Video::extensionListFromFormatList(IMG::Video::formatList());
    if (audio)
        extensions += IMG::Audio::extensionListFromFormatList(IMG::Audio::formatList());
    QStringList patterns;
    patterns.reserve(extensions.size());
    // An extension such as jpg becomes the wildcard pattern *.jpg.
    for (const QString &extension : qAsConst(extensions))
        patterns.append(QStringLiteral("*.%1").arg(extension));
    setFilenameFilters(patterns);
}

void ImageFileModel::setFilenameFilters(const QStringList &filters)
{
    // The strings go to the watcher and the folder scan, and the expressions built from them serve
    // matchesFilenameFilters, so both are replaced together. A new set affects a folder only from
    // the next loadFiles on.
    mFilenameFilters = filters;
    mNameFilterRegExps.clear();
    for (const QString &filter : filters)
        mNameFilterRegExps.append(QRegExp(filter, Qt::CaseInsensitive, QRegExp::Wildcard));
}

bool ImageFileModel::matchesFilenameFilters(const QString &fileName) const
{
    return CoStringUtil::checkNameFilters(fileName, mNameFilterRegExps);
}

// ---------------------------------------------------------------- path hash

QString ImageFileModel::_key(const QString &path) const
{
    // Where case doesn't matter, Photo.JPG and photo.jpg have to reach the same record. Insertion,
    // lookup and removal all build their key here, so mCaseSensitive may change only while the
    // hash is empty.
    return mCaseSensitive ? path : path.toLower();
}

FileItem *ImageFileModel::getHash(const QString &path) const
{
    // Null for an unknown path. A record found may still be hidden by the filter, so its row has
    // to be tested before an index is made from it.
    return mItemHash.value(_key(path), nullptr);
}

void ImageFileModel::insertHash(const QString &path, FileItem *item)
{
    mItemHash.insert(_key(path), item);
}

void ImageFileModel::removeHash(const QString &path)
{
    mItemHash.remove(_key(path));
}

void ImageFileModel::clearHash()
{
    mItemHash.clear();
}

// ---------------------------------------------------------------- listing

void ImageFileModel::_clearEntries()
{
    // Only mItems owns the records; the hash and mListItems hold the same pointers and are emptied
    // with it. The callers wrap this in a model reset, so that no view asks for a row in between.
    qDeleteAll(mItems);
    mItems.clear();
    clearHash();
    mListItems.clear();
    mFileFilter->resetCounters();
}

void ImageFileModel::loadFiles(const FS::PathInfo &pathInfo)
{
    beginResetModel();
    _clearEntries();
    endResetModel();
    mCurrentPath = pathInfo;
    // The watcher is off while its path and patterns change.
    mWatcher->setEnabled(false);
    mWatcher->setPath(mCurrentPath, mFilenameFilters, 2);
    mWatcher->setEnabled(true);
    // Set while the hash is empty and before the scan adds keys that depend on it.
    mCaseSensitive = mCurrentPath.absoluteId().isCaseSensitive();
    mThumbnailFolder->loadFolder(pathInfo, mFilenameFilters);
    // sort and setFilter raise these flags when called during the scan, and
    // onThumbnailFolderFinished then repeats the request on the complete data.
    mSortRequested = false;
    mFilterRequested = false;
    Q_EMIT started(mCurrentPath);
}

void ImageFileModel::clear()
{
    beginResetModel();
    _clearEntries();
    endResetModel();
    mCurrentPath = FS::PathInfo();
    mWatcher->setEnabled(false);
    mThumbnailFolder->reset();
}

void ImageFileModel::onThumbnailFolderStarted(const FS::PathInfo &pathInfo, const QList<FileItem> &list)
{
    // The rows are rebuilt inside the reset, so that every client that looks at the
    // model when the reset ends sees the new listing.
    beginResetModel();
    _clearEntries();
    mItems.reserve(list.size());
    mItemHash.reserve(list.size());
    for (const FileItem &item : list) {
        // Skips a path listed twice; where case doesn't matter, that includes names differing only
        // in case.
        if (getHash(item.filePath))
            continue;
        auto *entry = new FileItem(item);
        // The row in the received copy means nothing here; setListItems gives out the real ones.
        entry->row = -1;
        mItems.append(entry);
        insertHash(entry->filePath, entry);
        mFileFilter->updateCounters(*entry, true);
    }
    setListItems();
    endResetModel();
    // Forgets the previous scan's figure, so that an equal one from this scan is still announced.
    mLastProgress = -1;
    _emitAllChanged();
    Q_EMIT listPrepared(pathInfo);
    Q_EMIT counterChanged();
}

void ImageFileModel::onThumbnailFolderItemUpdated(const FileItem &item, bool valid, int progress)
{
    if (!valid) {
        removeItemByPath(item.filePath);
        return;
    }
    FileItem *entry = getHash(item.filePath);
    if (!entry)
        return;
    // Counted out and in again, so that a removal before the scan ends takes away
    // what was added.
    mFileFilter->updateCounters(*entry, false);
    // The record is overwritten in place, which keeps the pointers in the hash and the list good.
    // Its row belongs to this model and is put back after the copy.
    const int row = entry->row;
    *entry = item;
    entry->row = row;
    mFileFilter->updateCounters(*entry, true);
    // The row is neither moved nor filtered here, as that waits for the end of the scan. A hidden
    // record has no row to announce.
    if (row >= 0)
        Q_EMIT rowUpdated(index(row, 0));
    // Many files can share one progress figure, so it is sent only when it changes.
    if (progress != mLastProgress) {
        mLastProgress = progress;
        Q_EMIT progressChanged(progress);
    }
}

void ImageFileModel::onThumbnailFolderFinished()
{
    if (mFilterRequested || dependsOnScan(mFilterType)) {
        // Forced, because the type and data are unchanged and only the records differ.
        // setListItems sorts as well, so this case covers a pending sort too.
        setFilter(mFilterType, mFilterData, true);
        // setFilter raises this flag itself, so it is cleared after the call, as mSortRequested is
        // below.
        mFilterRequested = false;
    } else if (mSortRequested || mSortColumn == 2 || mSortColumn == 5) {
        // Columns 2 and 5 are the dimensions and the taken time, which the scan fills in, so an
        // order by them has to be worked out again.
        sort(mSortColumn, mSortOrder, true);
        mSortRequested = false;
    } else {
        _emitAllChanged();
    }
    // Counts everything afresh from the final records, hidden ones included.
    mFileFilter->resetCounters();
    for (const FileItem *entry : qAsConst(mItems))
        mFileFilter->updateCounters(*entry, true);
    Q_EMIT counterChanged();
    Q_EMIT finished();
}

// ---------------------------------------------------------------- rows

void ImageFileModel::_renumber(int from, int to)
{
    // Both ends are included, and nothing happens when from is above to, as after the last row has
    // been removed.
    for (int i = from; i <= to; ++i)
        mListItems[i]->row = i;
}

void ImageFileModel::sortListItems()
{
    std::sort(mListItems.begin(), mListItems.end(), SortFileItemLessThan(mSortColumn, mSortOrder));
    for (int i = 0; i < mListItems.size(); ++i) {
        FileItem *entry = mListItems[i];
        // sort maps the indexes that views hold through this old row. It is -1 for entries that
        // setListItems has just collected.
        entry->previousRow = entry->row;
        entry->row = i;
    }
}

void ImageFileModel::setListItems()
{
    mListItems.clear();
    mListItems.reserve(mItems.size());
    for (FileItem *entry : qAsConst(mItems)) {
        // Whoever fails the filter keeps -1, which the other methods read as not listed. The list
        // is replaced without row signals, so callers do this inside a model reset.
        entry->row = -1;
        if (ImageFileModelFilter::checkFilter(mFilterType, mFilterData, *entry))
            mListItems.append(entry);
    }
    sortListItems();
}

int ImageFileModel::_insertPosition(const FileItem *item) const
{
    const SortFileItemLessThan less(mSortColumn, mSortOrder);
    int j = 0;
    // Stops at the first row the new item precedes, so it lands after its equals: a 20 added to
    // 10, 20, 20, 30 goes to position 3.
    while (j < mListItems.size() && !less(item, mListItems.at(j)))
        ++j;
    return j;
}

void ImageFileModel::_insertListed(FileItem *item, int row)
{
    beginInsertRows(QModelIndex(), row, row);
    mListItems.insert(row, item);
    // The rows behind the new one move down by one. Their records are corrected before
    // endInsertRows, when listeners may look at them again.
    _renumber(row, mListItems.size() - 1);
    endInsertRows();
}

void ImageFileModel::_removeListed(FileItem *item)
{
    // The item must be listed, since its stored row is used as the position without a check.
    const int row = item->row;
    beginRemoveRows(QModelIndex(), row, row);
    mListItems.remove(row);
    // Marks the record as hidden; it stays in mItems and the hash unless the caller takes it out.
    item->row = -1;
    _renumber(row, mListItems.size() - 1);
    endRemoveRows();
}

void ImageFileModel::_emitAllChanged()
{
    if (!mListItems.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(mListItems.size() - 1, ColumnCount - 1));
}

void ImageFileModel::sort(int column, Qt::SortOrder order)
{
    sort(column, order, false);
}

void ImageFileModel::sort(int column, Qt::SortOrder order, bool force)
{
    // A header without a sort indicator asks for column -1: the order stays.
    if (column < 0 || column >= ColumnCount)
        return;
    // Raised even when the order is already the wanted one, so that a request made during a scan
    // is carried out again on the finished records.
    mSortRequested = true;
    if (column == mSortColumn && order == mSortOrder && !force)
        return;
    // A layout change, unlike a reset, lets views keep their selection and current row, provided
    // the held indexes are moved below.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    mSortColumn = column;
    mSortOrder = order;
    sortListItems();
    // Only the indexes someone holds are moved: old row -> new row.
    const QModelIndexList held = persistentIndexList();
    if (!held.isEmpty()) {
        // Indexed by old row, holding the new one. If rows b, a become a, b, then b has gone from
        // 0 to 1 and a from 1 to 0, so the table is {1, 0} and an index held on row 0 moves to row
        // 1.
        QVector<int> newRow(mListItems.size(), -1);
        for (const FileItem *entry : qAsConst(mListItems)) {
            if (entry->previousRow >= 0 && entry->previousRow < newRow.size())
                newRow[entry->previousRow] = entry->row;
        }
        QModelIndexList to;
        to.reserve(held.size());
        for (const QModelIndex &from : held) {
            // An index whose old row has no entry in the table becomes invalid instead of pointing
            // at another file.
            const int row = from.row() >= 0 && from.row() < newRow.size() ? newRow.at(from.row()) : -1;
            to.append(row >= 0 ? createIndex(row, from.column()) : QModelIndex());
        }
        changePersistentIndexList(held, to);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT sortChanged(column, order);
}

void ImageFileModel::setFilter(int type, const QVariant &data, bool force)
{
    // Raised even if the filter stays the same, so that the end of a scan applies it again.
    mFilterRequested = true;
    if (type == mFilterType && data == mFilterData && !force)
        return;
    const int oldType = mFilterType;
    beginResetModel();
    mFilterType = type;
    mFilterData = data;
    // Rebuilds and sorts the list from all records, so files hidden by the old filter can come
    // back.
    setListItems();
    endResetModel();
    _emitAllChanged();
    // A forced repeat of the same type refreshes the rows without reporting a filter change.
    if (oldType != type)
        Q_EMIT filterChanged(type);
    Q_EMIT counterChanged();
}

int ImageFileModel::counter(int id) const
{
    return mFileFilter->counter(id);
}

QMap<int, int> ImageFileModel::counterMap() const
{
    return mFileFilter->counterMap();
}

QList<FileItem> ImageFileModel::itemList() const
{
    // Copies of all records, hidden ones included, in the order of mItems and not of the rows.
    QList<FileItem> list;
    list.reserve(mItems.size());
    for (const FileItem *entry : mItems)
        list.append(*entry);
    return list;
}

// ---------------------------------------------------------------- single entries

void ImageFileModel::prepareNewItem(const FileItem &item)
{
    // A known path is left untouched, which lets reloadFile call this without checking whether the
    // file is listed yet.
    if (getHash(item.filePath))
        return;
    auto *entry = new FileItem(item);
    entry->row = -1;
    mItems.append(entry);
    insertHash(entry->filePath, entry);
    mFileFilter->updateCounters(*entry, true);
    if (ImageFileModelFilter::checkFilter(mFilterType, mFilterData, *entry))
        _insertListed(entry, _insertPosition(entry));
    Q_EMIT counterChanged();
}

void ImageFileModel::updateFileItem(const FileItem &item, FileItem *entry, bool selected)
{
    // Taken out with the old values and added with the new ones; doing both after the copy would
    // leave the old file's share in the counters.
    mFileFilter->updateCounters(*entry, false);
    const int oldRow = entry->row;
    // Saved before the record is overwritten, to tell below whether the thumbnail changed.
    const qint64 oldThumbnailTime = entry->thumbnailTime;
    *entry = item;
    entry->row = oldRow;
    mFileFilter->updateCounters(*entry, true);
    const bool passes = ImageFileModelFilter::checkFilter(mFilterType, mFilterData, *entry);

    // A hidden entry either stays hidden or, now that it passes the filter, enters at its sorted
    // place.
    if (oldRow < 0) {
        if (!passes)
            return;
        _insertListed(entry, _insertPosition(entry));
        if (selected)
            Q_EMIT selectRequested(index(entry->row, 0));
        return;
    }
    // The row goes but the record stays known, and a request to select it is dropped.
    if (!passes) {
        _removeListed(entry);
        return;
    }

    // The other rows are already in order, so only this one can be out of place. It is walked up
    // past rows it should precede and, if that moves nothing, down past rows it needn't precede.
    const SortFileItemLessThan less(mSortColumn, mSortOrder);
    bool moved = false;
    int r = oldRow;
    while (r > 0 && less(entry, mListItems.at(r - 1)))
        --r;
    if (r < oldRow) {
        // When moving up, the destination is the row the entry will have. From row 4 to 1, rows 1
        // to 4 get new numbers.
        beginMoveRows(QModelIndex(), oldRow, oldRow, QModelIndex(), r);
        mListItems.remove(oldRow);
        mListItems.insert(r, entry);
        _renumber(r, oldRow);
        endMoveRows();
        moved = true;
    } else {
        int k = oldRow + 1;
        while (k < mListItems.size() && !less(entry, mListItems.at(k)))
            ++k;
        if (k > oldRow + 1) {
            // When moving down, beginMoveRows counts the destination with the entry still in
            // place. From row 2 past rows 3 and 4, k is 5, but once the entry is taken out it goes
            // in at 4.
            beginMoveRows(QModelIndex(), oldRow, oldRow, QModelIndex(), k);
            mListItems.remove(oldRow);
            mListItems.insert(k - 1, entry);
            _renumber(oldRow, k - 1);
            endMoveRows();
            moved = true;
        }
    }
    const int row = entry->row;
    // A re-read that changed neither the place nor the thumbnail, and isn't marked as needing an
    // update, stays silent.
    if (moved || entry->thumbnailTime != oldThumbnailTime || item.needsUpdate) {
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
        Q_EMIT fileChanged(index(row, 0));
    }
    if (selected)
        Q_EMIT selectRequested(index(row, 0));
}

void ImageFileModel::onThumbnailFileUpdated(const FileItem &item, bool valid, bool selected)
{
    if (!valid) {
        removeItemByPath(item.filePath);
        return;
    }
    // Results for files without a record are dropped here, which is how a file outside the shown
    // folder can be read and still not appear.
    if (FileItem *entry = getHash(item.filePath)) {
        updateFileItem(item, entry, selected);
        Q_EMIT counterChanged();
    }
}

void ImageFileModel::removeItemByPath(const QString &path)
{
    FileItem *entry = getHash(path);
    if (!entry)
        return;
    // The row leaves while the record still exists, because listeners may ask for data while it is
    // being removed.
    if (entry->row >= 0)
        _removeListed(entry);
    mFileFilter->updateCounters(*entry, false);
    const int at = mItems.lastIndexOf(entry);
    if (at >= 0)
        mItems.removeAt(at);
    // The key comes from the record's own path, so this has to happen before the record is freed.
    removeHash(entry->filePath);
    delete entry;
    Q_EMIT counterChanged();
}

void ImageFileModel::removeFiles(const QList<FileItem> &itemList)
{
    // Only the items the list showed: a name that holds another since is left.
    QList<FS::ChosenItem> chosen;
    chosen.reserve(itemList.size());
    for (const FileItem &item : itemList)
        chosen.append(chosenOf(item));
    // Returns the paths that were really deleted; files that could not be deleted keep their rows.
    const QList<QString> gone = FS::deleteChosenItems(chosen);
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    for (const QString &path : gone) {
        database->setFlag(path, 0, false);
        removeItemByPath(path);
    }
}

void ImageFileModel::onRescanRemovedFile()
{
    bool removed = false;
    // Runs backwards, so that removeAt leaves the positions still to visit unchanged.
    for (int i = mItems.size() - 1; i >= 0; --i) {
        FileItem *entry = mItems.at(i);
        if (QFile::exists(entry->filePath))
            continue;
        if (entry->row >= 0)
            _removeListed(entry);
        mFileFilter->updateCounters(*entry, false);
        mItems.removeAt(i);
        removeHash(entry->filePath);
        delete entry;
        removed = true;
    }
    // Hidden entries count too: the filter menus show their numbers.
    if (removed)
        Q_EMIT counterChanged();
}

void ImageFileModel::renameItemByPath(const QString &oldPath, const QString &newPath)
{
    FileItem *entry = getHash(oldPath);
    if (!entry)
        return;
    // A file that the new name replaced leaves the list.
    if (_key(oldPath) != _key(newPath)) {
        // The test keeps a rename that changes only the case from removing the very entry being
        // renamed: where case doesn't matter, both names have one key.
        removeItemByPath(newPath);
    }
    // The fresh record is counted in place of the old one: the re-read that follows
    // takes away what is added here.
    const FileItem fresh(newPath);
    // Done while the record still holds the old path; it is entered under its new key after the
    // copy.
    removeHash(entry->filePath);
    mFileFilter->updateCounters(*entry, false);
    // The row is kept even if the new name sorts elsewhere. The re-read that callers start leads
    // to updateFileItem, which moves it.
    const int row = entry->row;
    *entry = fresh;
    entry->row = row;
    mFileFilter->updateCounters(*entry, true);
    insertHash(entry->filePath, entry);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT counterChanged();
}

void ImageFileModel::renameFile(const FileItem &item, const QString &newName)
{
    if (!getHash(item.filePath))
        return;
    const FS::PathInfo location = FS::PathInfo::fromPath(item.filePath);
    if (location.isEmpty())
        return;
    FS::PathId newId;
    if (!FS::renameItem(location, newName, newId))
        return;
    FS::PathInfo renamed = location;
    renamed.replaceLastId(newId);
    renameItemByPath(location.path(), renamed.path());
    // The record made from the bare path is filled in by this forced read, and the row then takes
    // its sorted place.
    mThumbnailFile->loadFile(renamed.path(), true, false, false);
}

void ImageFileModel::updateOnRename(const QString &srcFilePath, const QString &dstFilePath)
{
    // Only a rename inside one folder carries the record over. For a move between folders the old
    // row isn't touched here.
    if (QFileInfo(srcFilePath).absolutePath() == QFileInfo(dstFilePath).absolutePath() && getHash(srcFilePath))
        renameItemByPath(srcFilePath, dstFilePath);
    const QFileInfo info(dstFilePath);
    if (info.exists() && info.isFile() && matchesFilenameFilters(info.fileName()))
        mThumbnailFile->loadFile(dstFilePath, true, false, false);
}

void ImageFileModel::reloadFile(const QString &path, bool force, bool selected)
{
    const QFileInfo info(path);
    // A file that has vanished leaves the list instead of being read.
    if (!info.exists()) {
        removeItemByPath(path);
        return;
    }
    if (!info.isFile() || !matchesFilenameFilters(info.fileName()))
        return;
    // Only files of the shown folder join the list; another folder's file (a copy
    // saved elsewhere) is read but not listed.
    if (getHash(path) || _key(info.absolutePath()) == _key(mCurrentPath.path()))
        prepareNewItem(FileItem(path));
    // The record is already in the hash at this point, so the result finds it when it arrives in
    // onThumbnailFileUpdated.
    mThumbnailFile->loadFile(path, force, selected, false);
}

void ImageFileModel::followFileChange(const QString &srcFilePath, const QString &dstFilePath)
{
    // Equal paths mean that the file was changed in place, so a plain re-read is enough.
    if (srcFilePath == dstFilePath) {
        reloadFile(dstFilePath, false, false);
        return;
    }
    // Moved away: the folder watcher would tell only after its latency.
    if (getHash(srcFilePath) && !QFileInfo::exists(srcFilePath))
        removeItemByPath(srcFilePath);
    // cleanPath drops a trailing slash and redundant parts, so that the shown folder compares
    // equal to the file's absolute folder.
    if (_key(QFileInfo(dstFilePath).absolutePath()) == _key(QDir::cleanPath(mCurrentPath.path())))
        reloadFile(dstFilePath, false, false);
}

void ImageFileModel::checkBrokenThumbnail(const QString &path)
{
    const FileItem *entry = getHash(path);
    if (entry && entry->thumbnailFlag == 2)
        reloadFile(path, true, false);
}

void ImageFileModel::setCellSize(const QSize &cellSize, bool cellFill)
{
    // Used by the next thumbnail request in data; no row is announced as changed.
    mCellSize = cellSize;
    mCellFill = cellFill;
}

void ImageFileModel::onThumbnailCached(qlonglong imageId, const QString &filePath)
{
    Q_UNUSED(imageId)
    const FileItem *entry = getHash(filePath);
    // A picture that became ready for a hidden file concerns no row.
    if (entry && entry->row >= 0)
        Q_EMIT rowUpdated(index(entry->row, 0));
}

void ImageFileModel::onThumbnailFlagChanged(const QList<QString> &pathList, int flag)
{
    for (const QString &path : pathList) {
        FileItem *entry = getHash(path);
        if (!entry)
            continue;
        // Edited as a copy, because updateFileItem needs the old flag in the record to count it
        // out.
        FileItem copy = *entry;
        copy.flag = flag;
        // Keeps updateFileItem from signalling each path by itself; one signal for the whole table
        // follows the loop.
        copy.needsUpdate = false;
        updateFileItem(copy, entry, false);
    }
    _emitAllChanged();
    Q_EMIT counterChanged();
    Q_EMIT fileFlagChanged(pathList, flag);
}

void ImageFileModel::onThumbnailFileModified(const QString &filePath)
{
    // Rewritten by this program (the editor saving over it): read at once, whatever
    // the folder watcher makes of the write, so that the row's size and thumbnail
    // follow a new shape.
    if (getHash(filePath))
        reloadFile(filePath, true, false);
}

void ImageFileModel::onVideoThumbnailChanged(const QString &filePath)
{
    const FileItem *entry = getHash(filePath);
    // The row's present data stays until the read reports back through onThumbnailFileUpdated.
    if (entry && entry->row >= 0)
        mThumbnailFile->loadFile(filePath, false, false, true);
}

// ---------------------------------------------------------------- folder watcher

void ImageFileModel::onFileSystemPathRemoved()
{
    // Each notice restarts the delay, so a burst of deletions leads to one pass of
    // onRescanRemovedFile after the last of them.
    mRescanTimer->start();
}

void ImageFileModel::onFileSystemRescanRequired()
{
    mRescanTimer->start();
}

void ImageFileModel::onFileSystemItemChanged(int eventFlag, const FS::PathInfo &pathInfo)
{
    // The flag is a set of bits: 9 (8 + 1) adds and reads the file, 17 (16 + 1) removes it, and 8
    // alone is skipped here. If both 8 and 16 are set, the file is read.
    if (!(eventFlag & 1))
        return;
    const QString path = pathInfo.path();
    if (eventFlag & 8) {
        if (QFileInfo(path).isFile())
            prepareNewItem(FileItem(path));
        mThumbnailFile->loadFile(path, false, false, false);
    } else if (eventFlag & 16) {
        removeItemByPath(path);
    }
}

// ---------------------------------------------------------------- item model

QModelIndex ImageFileModel::index(const QString &path) const
{
    // A file that is known but filtered out gives an invalid index, just like an unknown one.
    const FileItem *entry = getHash(path);
    return entry && entry->row >= 0 ? index(entry->row, 0) : QModelIndex();
}

QModelIndex ImageFileModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= mListItems.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    // The index carries no pointer to the record, only row and column, so it can't dangle after a
    // removal. data looks the record up by row each time.
    return createIndex(row, column);
}

QModelIndex ImageFileModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ImageFileModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no rows below them (tree views ask).
    return parent.isValid() ? 0 : mListItems.size();
}

int ImageFileModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool ImageFileModel::hasChildren(const QModelIndex &parent) const
{
    // True for the root even while the list is empty, and false for every row.
    return !parent.isValid();
}

QVariant ImageFileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mListItems.size() || index.column() >= ColumnCount)
        return QVariant();
    const FileItem *entry = mListItems.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return FS::displayText(entry->fileName);
        case 1:
            return entry->suffix.toUpper();
        case 2:
            return QStringLiteral("%1 x %2").arg(entry->width).arg(entry->height);
        case 3:
            return CoStringUtil::sizeToString(entry->fileSize);
        case 4:
            return dateTimeText(entry->lastModifiedDateTime());
        case 5:
            return dateTimeText(entry->takenDateTime());
        default:
            return QVariant();
        }
    }
    // The roles below exist for column 0 only; other columns offer nothing but display text.
    if (index.column() != 0)
        return QVariant();
    switch (role) {
    case FileNameRole:
        return entry->fileName;
    case FilePathRole:
        return entry->filePath;
    case ThumbnailRole:
    case CachedThumbnailRole:
        // A file the scan is working on gives an empty image for now; rowUpdated tells the view
        // when its record has arrived.
        if (mThumbnailFolder->inProcessing(*entry))
            return QImage();
        // The two roles differ only in the last argument, true for ThumbnailRole and false for
        // CachedThumbnailRole. When the cache later reports an image, onThumbnailCached announces
        // the row.
        return mThumbnailCache->image(entry->imageId, entry->filePath, mCellSize, mCellFill,
                                      role == ThumbnailRole);
    case FileItemRole:
        return QVariant::fromValue(*entry);
    default:
        return QVariant();
    }
}

QVariant ImageFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("file/name");
    case 1:
        return tr("file/type");
    case 2:
        return tr("file/dimensions");
    case 3:
        return tr("file/size");
    case 4:
        return tr("file/mtime");
    case 5:
        return tr("file/takentime");
    default:
        return QVariant();
    }
}

Qt::ItemFlags ImageFileModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty area of a view, which takes drops too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QMimeData *ImageFileModel::mimeData(const QModelIndexList &indexes) const
{
    // The caller owns the returned object, also when no path was added.
    auto *data = new QMimeData;
    QStringList paths;
    paths.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        // Skips indexes of other models, whose rows would name the wrong files here.
        if (index.isValid() && index.model() == this && index.row() < mListItems.size())
            paths.append(mListItems.at(index.row())->filePath);
    }
    MimeUtils::setMimeData(data, paths);
    return data;
}

bool ImageFileModel::insertRows(int, int, const QModelIndex &)
{
    // The rows mirror the files of a folder, so a view can neither add nor remove them through the
    // generic calls; prepareNewItem and removeItemByPath do that.
    return false;
}

bool ImageFileModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

QItemSelection ImageFileModel::selectionOf(const QList<QString> &paths, QModelIndex *lowest) const
{
    QItemSelection selection;
    QModelIndex first;
    for (const QString &path : paths) {
        const QModelIndex row = index(path);
        if (!row.isValid())
            continue;
        selection.select(row, row);
        // The paths may come in any order, so the lowest row is found by comparison and not taken
        // from the first path.
        if (!first.isValid() || row.row() < first.row())
            first = row;
    }
    // Written even when no path is listed, and then with an invalid index.
    if (lowest)
        *lowest = first;
    return selection;
}

bool ImageFileModel::confirmRemoval(const QList<FileItem> &items)
{
    // With nothing to remove, the answer is no and no question appears.
    if (items.isEmpty())
        return false;
    // A missing setting counts as true, so the user is asked unless the confirmation was switched
    // off; then consent is given without a dialog.
    if (!CoConfig::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool())
        return true;
    // A single file is named in the question, while several are only counted.
    const QString text = items.size() == 1 ? tr("fileop/querydelete").arg(items.first().fileName)
                                           : tr("fileop/querydeletefiles").arg(items.size());
    FS::Prompt question{FS::Prompt::Question, text, QMessageBox::Yes | QMessageBox::No};
    question.defaultButton = QMessageBox::Yes;
    return FS::ask(question) == QMessageBox::Yes;
}

bool ImageFileModel::trashFile(const FileItem &item)
{
    if (item.filePath.isEmpty() || !confirmRemoval({item}))
        return false;
    // The identity goes along with the path, so the request is tied to the recorded file and not
    // just to its name.
    if (!FS::deleteItem(FS::PathInfo::fromPath(item.filePath), chosenOf(item).identity))
        return false;
    ThumbnailDatabase::instance()->setFlag(item.filePath, 0, false);
    // No row is removed here. If the file is listed, its row goes when the folder watcher's notice
    // leads to a rescan.
    return true;
}

#pragma once

#include "FSPathInfo.h"
#include "FileItem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QRegExp>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>

class ImageFileModelFilter;
class QTimer;
class ThumbnailCache;
class ThumbnailFile;
class ThumbnailFolder;

namespace FS {
class Watcher;
}

// The files of one folder as a flat item model of six columns (name, type,
// dimensions, size, modification time, capture time). Every file of the folder is
// held as one entry; the entries that pass the current filter are the rows, in the
// current sort order. A folder scan lists the whole folder at once and then brings
// every entry up to date one by one; a single-file thread re-reads files that were
// added, renamed or reloaded; a folder watcher follows changes on disk; thumbnails
// come from the memory cache and are never decoded here. GUI thread only.
class ImageFileModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        FileNameRole = Qt::UserRole + 1,
        FilePathRole,
        // The thumbnail at the model's cell size; a miss queues a decode.
        ThumbnailRole,
        // The thumbnail when it is cached; nothing is queued.
        CachedThumbnailRole,
        FileItemRole,
    };
    static constexpr int ColumnCount = 6;
    static constexpr int RescanDelayMs = 500;

    explicit ImageFileModel(QObject *parent = nullptr);
    ~ImageFileModel() override;

    // Patterns "*.ext" of the formats of the chosen kinds, in the order images,
    // videos, audio.
    void setFilenameFiltersForFormat(bool image, bool video, bool audio);
    void setFilenameFilters(const QStringList &filters);
    QStringList filenameFilters() const { return mFilenameFilters; }
    bool matchesFilenameFilters(const QString &fileName) const;

    // Empties the model and starts a scan of the folder.
    void loadFiles(const FS::PathInfo &pathInfo);
    // Empties the model and stops the scan; the watcher stays off until loadFiles.
    void clear();
    FS::PathInfo currentPath() const { return mCurrentPath; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort(int column, Qt::SortOrder order, bool force);
    int sortColumn() const { return mSortColumn; }
    Qt::SortOrder sortOrder() const { return mSortOrder; }

    void setFilter(int type, const QVariant &data, bool force);
    int filter() const { return mFilterType; }
    QVariant filterData() const { return mFilterData; }
    int counter(int id) const;
    QMap<int, int> counterMap() const;

    // Copies of every entry, listed or not, in listing order.
    QList<FileItem> itemList() const;
    // The listed rows of the paths (others are skipped); lowest, when given,
    // receives the row nearest the top (invalid when none is listed).
    QItemSelection selectionOf(const QList<QString> &paths, QModelIndex *lowest) const;
    // Whether the files may go to the Trash: true at once while the setting
    // "Common/DeleteConfirmation" is off, else the user's answer to the question.
    static bool confirmRemoval(const QList<FileItem> &items);
    // One file of a view that shows files one at a time: asked as above, moved to the
    // Trash and its pick/reject flag cleared; false when the user declined or the
    // move failed (the failure is reported by the move). item is the view's record
    // of the file: only the item it names (FileItem::device and inode) goes.
    static bool trashFile(const FileItem &item);
    // The row of the file (column 0); invalid when it has no entry or is not listed.
    QModelIndex index(const QString &path) const;
    QSize cellSize() const { return mCellSize; }
    bool cellFill() const { return mCellFill; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The scan threads, for tests and for views that watch the scan.
    ThumbnailFolder *thumbnailFolder() const { return mThumbnailFolder; }
    ThumbnailFile *thumbnailFile() const { return mThumbnailFile; }

public Q_SLOTS:
    void renameFile(const FileItem &item, const QString &newName);
    void updateOnRename(const QString &srcFilePath, const QString &dstFilePath);
    void removeFiles(const QList<FileItem> &itemList);
    void reloadFile(const QString &path, bool force, bool selected);
    // A file this program wrote or moved: a source that is gone leaves the list at
    // once; the destination is read again when it was rewritten in place or landed
    // in the shown folder (a file written elsewhere is not listed).
    void followFileChange(const QString &srcFilePath, const QString &dstFilePath);
    void checkBrokenThumbnail(const QString &path);
    // Stored for the thumbnail requests that follow; nothing is refreshed.
    void setCellSize(const QSize &cellSize, bool cellFill);

Q_SIGNALS:
    void started(FS::PathInfo pathInfo);
    void listPrepared(FS::PathInfo pathInfo);
    void progressChanged(int progress);
    void finished();
    void rowUpdated(QModelIndex index);
    void fileChanged(QModelIndex index);
    void fileFlagChanged(QList<QString> pathList, int flag);
    void sortChanged(int column, Qt::SortOrder order);
    void filterChanged(int filter);
    void counterChanged();
    void clearSelectionRequested();
    void selectRequested(QModelIndex index);

private Q_SLOTS:
    void onThumbnailFolderStarted(const FS::PathInfo &pathInfo, const QList<FileItem> &list);
    void onThumbnailFolderItemUpdated(const FileItem &item, bool valid, int progress);
    void onThumbnailFolderFinished();
    void onThumbnailFileUpdated(const FileItem &item, bool valid, bool selected);
    void onThumbnailCached(qlonglong imageId, const QString &filePath);
    void onThumbnailFlagChanged(const QList<QString> &pathList, int flag);
    void onVideoThumbnailChanged(const QString &filePath);
    void onThumbnailFileModified(const QString &filePath);
    void onRescanRemovedFile();
    void onFileSystemPathRemoved();
    void onFileSystemRescanRequired();
    void onFileSystemItemChanged(int eventFlag, const FS::PathInfo &pathInfo);

private:
    // The hash key of a path under the volume's case rule.
    QString _key(const QString &path) const;
    FileItem *getHash(const QString &path) const;
    void insertHash(const QString &path, FileItem *item);
    void removeHash(const QString &path);
    void clearHash();

    // Deletes every entry and the counters (inside a model reset run by the caller).
    void _clearEntries();
    // Rebuilds the rows from the entries through the filter, then sorts them.
    void setListItems();
    void sortListItems();
    // Renumbers the rows from..to (inclusive) after an insertion, removal or move.
    void _renumber(int from, int to);
    // The row the entry would take among the rows, after the entries equal to it.
    int _insertPosition(const FileItem *item) const;
    void _insertListed(FileItem *item, int row);
    void _removeListed(FileItem *item);
    // dataChanged over every row and column, when there is a row.
    void _emitAllChanged();

    void prepareNewItem(const FileItem &item);
    void updateFileItem(const FileItem &item, FileItem *entry, bool selected);
    void removeItemByPath(const QString &path);
    void renameItemByPath(const QString &oldPath, const QString &newPath);

    QStringList mFilenameFilters;
    QList<QRegExp> mNameFilterRegExps;
    FS::PathInfo mCurrentPath;
    QList<FileItem *> mItems;
    QHash<QString, FileItem *> mItemHash;
    QVector<FileItem *> mListItems;
    ImageFileModelFilter *mFileFilter;
    FS::Watcher *mWatcher;
    QTimer *mRescanTimer;
    ThumbnailFolder *mThumbnailFolder;
    ThumbnailFile *mThumbnailFile;
    ThumbnailCache *mThumbnailCache;
    bool mCaseSensitive = false;
    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    int mFilterType = 0;
    QVariant mFilterData;
    bool mSortRequested = false;
    bool mFilterRequested = false;
    int mLastProgress = -1;
    QSize mCellSize{100, 100};
    bool mCellFill = false;
};

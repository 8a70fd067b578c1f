#pragma once

#include "FSPathInfo.h"
#include "FileItem.h"
#include "HIconListModel.h"

#include <QList>
#include <QRegExp>
#include <QStringList>
#include <QVariant>

class ThumbnailCache;
class ThumbnailFile;

// The strip model whose items are files: an ordered list of entries, each known at
// first by its path only and completed in the background by the model's own file
// thread, with thumbnails from the memory cache at the strip's cell size. A file is
// listed once however often it is loaded; duplicateItems alone may list it again.
// GUI thread only.
class TnListModel : public HIconListModel
{
    Q_OBJECT

public:
    explicit TnListModel(QObject *parent = nullptr);
    ~TnListModel() override;

    // Wildcard patterns ("*.jpg") that the names of loaded files must match, case
    // insensitively; none admits every name. Entries already listed stay.
    QStringList filenameFilters() const { return mFilenameFilters; }
    void setFilenameFilters(const QStringList &filters);
    bool multipleEntryEnabled() const { return mMultipleEntryEnabled; }
    void setMultipleEntryEnabled(bool enabled) { mMultipleEntryEnabled = enabled; }
    // Whether a dropped folder adds the files directly inside it.
    bool scanSubdirsEnabled() const { return mScanSubdirsEnabled; }
    void setScanSubdirsEnabled(bool enabled) { mScanSubdirsEnabled = enabled; }

    bool findPath(const QString &path) const;
    // The file is read again and its decoded thumbnail dropped.
    void reloadFile(const QString &path);
    // The file's thumbnail is decoded again (a video got a new picture).
    void reloadThumbnail(const QString &path);
    // Entries of oldPath take newPath; the rest of their record follows with the
    // next update.
    void replaceFile(const QString &oldPath, const QString &newPath);

    ThumbnailFile *thumbnailFile() const { return mThumbnailFile; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Folder, name, path and user data; no dataChanged is announced.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void clear() override;
    void moveRows(int first, int last, int to) override;
    bool isDropAcceptable(const QMimeData &data) override;
    int loadMimeData(const QMimeData &data, int row, int *first, int *last) override;
    int loadFiles(const QList<QString> &paths, int row, int *first, int *last) override;
    int duplicateItems(const QList<QModelIndex> &indexes, int *first, int *last) override;

private Q_SLOTS:
    void onThumbnailCached(qlonglong imageId, const QString &filePath);
    void onThumbnailItemUpdated(const FileItem &item, bool valid, bool selected);

private:
    struct Entry
    {
        // Set by the first paint that asks for the thumbnail.
        mutable bool requested = false;
        FileItem file;
        QVariant userData;
        // The path with every link resolved, as the file thread reports it; worked
        // out only when an update names no listed path.
        QString resolvedPath;
    };

    static Entry newEntry(const QString &path);
    // What a dropped location is: 2 a file, 1 a folder, 0 anything else (links
    // included).
    static int _kindOf(const FS::PathInfo &location);
    void _emitRowChanged(int row);

    QList<Entry> mEntries;
    QStringList mFilenameFilters;
    QList<QRegExp> mFilterRegExps;
    bool mMultipleEntryEnabled = true;
    bool mScanSubdirsEnabled = false;
    ThumbnailFile *mThumbnailFile;
    ThumbnailCache *mThumbnailCache;
};

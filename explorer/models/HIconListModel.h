#pragma once

#include <QAbstractItemModel>
#include <QSize>

class QMimeData;

// The item model behind every thumbnail strip: the operations the strip calls on
// its items (insert from files or dropped data, move, duplicate, clear) and the
// roles it reads. Subclasses hold the items and remove them through removeRows.
// Operations that insert rows report the first and last inserted row through the
// pointers (either may be null) and return how many rows they inserted; callers
// read first and last only when that count is above 0.
class HIconListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        StripFolderRole = Qt::UserRole + 1,
        StripNameRole,
        StripPathRole,
        // The thumbnail at the cell size; asking may start loading it.
        StripThumbnailRole,
        // The thumbnail only when it is decoded already; never starts work.
        StripCachedThumbnailRole,
        // A single dragged item: a path (QString) or a picture without a file (QImage).
        StripDragRole,
        StripUserDataRole,
    };

    explicit HIconListModel(QObject *parent = nullptr);

    // The cell in device pixels and the fill mode for which thumbnails are made;
    // stored silently (the strip sets them).
    QSize cellSize() const { return mCellSize; }
    bool cellFill() const { return mCellFill; }
    void setCellSize(const QSize &size, bool fill);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // One index: its drag form (a file or a named picture); several: their paths.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    virtual void clear() = 0;
    // Moves rows first..last in front of the row numbered to before the move (to may
    // be the row count); a to within first..last+1 changes nothing. Emits
    // orderChanged after a move.
    virtual void moveRows(int first, int last, int to) = 0;
    using QAbstractItemModel::moveRows;
    virtual bool isDropAcceptable(const QMimeData &data) = 0;
    // Inserts in front of row; a negative or too large row appends.
    virtual int loadMimeData(const QMimeData &data, int row, int *first, int *last) = 0;
    virtual int loadFiles(const QList<QString> &paths, int row, int *first, int *last) = 0;
    virtual int duplicateItems(const QList<QModelIndex> &indexes, int *first, int *last) = 0;

Q_SIGNALS:
    void orderChanged();
    void rowCountChanged(int rowCount);
    // After a load of files: the one message for the files it left out or found
    // damaged (none is sent when every file gave whole pictures).
    void loadReported(const QString &text);
    // The rows a load inserted after its call returned (its files read in the
    // background), first to last.
    void rowsLoaded(int first, int last);
    // Files are being read in the background (true), or the last of them are read.
    void filesLoading(bool loading);

private:
    QSize mCellSize{100, 100};
    bool mCellFill = false;
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>

#include <functional>

// The undo and redo store of the cut-out mask. A step is a whole mask pair (hard,
// feathered; Alpha8 of the photo's size). The oldest and the newest undo entry stay
// plain, every other entry is held zlib-compressed (level 1) in memory, so a step
// costs at most one compression and one decompression. No limit on the steps.
class CutoutHistory : public QObject
{
    Q_OBJECT

public:
    using ImagePair = QPair<QImage, QImage>;

    struct HistoryEntry
    {
        bool compressed = false;
        QSize firstSize = QSize(-1, -1);
        QSize secondSize = QSize(-1, -1);
        QImage first;
        QImage second;
        QByteArray firstData;
        QByteArray secondData;
    };

    explicit CutoutHistory(QObject *parent = nullptr);

    // Records the pair before the caller replaces it.
    void add(const ImagePair &pair);
    // Each replaces pair and returns true when it could step; false, pair untouched,
    // with nothing to step to or when a stored step cannot be decompressed.
    bool undo(ImagePair &pair);
    bool undoAll(ImagePair &pair);
    bool redo(ImagePair &pair);

    int undoCount() const { return mUndoList.size(); }
    int redoCount() const { return mRedoList.size(); }
    // The oldest and the newest undo entry's images; two null images when empty.
    ImagePair firstImagePair() const;
    ImagePair lastImagePair() const;
    void clear();

    static void compressEntry(HistoryEntry *entry);
    // False, the entry left compressed, when the data does not give back exactly
    // the image's bytes (memory exhausted, or damaged data).
    bool uncompressEntry(HistoryEntry *entry) const;

    const QList<HistoryEntry> &undoList() const { return mUndoList; }
    const QList<HistoryEntry> &redoList() const { return mRedoList; }

    // Tests only: replaces qUncompress (null restores it).
    using Uncompress = std::function<QByteArray(const QByteArray &)>;
    void setUncompressForTesting(Uncompress uncompress) { mUncompress = std::move(uncompress); }

private:
    static HistoryEntry _entry(const ImagePair &pair);
    void _appendUndo(const HistoryEntry &entry);
    bool _uncompressImage(const QByteArray &data, const QSize &size, QImage &image) const;

    QList<HistoryEntry> mUndoList;
    QList<HistoryEntry> mRedoList;
    Uncompress mUncompress;
};

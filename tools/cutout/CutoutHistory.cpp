/*
 * Keeps past and future mask pairs in two lists, while the caller holds the current pair and
 * passes it in by reference. A step back puts the current pair on the redo list and hands out the
 * newest undo entry; a step forward does the reverse. A new edit through add() empties the redo
 * list. Decompression works on a copy of an entry, so the lists change only once it has succeeded.
 */
#include "CutoutHistory.h"

#include <cstring>

CutoutHistory::CutoutHistory(QObject *parent) : QObject(parent) {}

CutoutHistory::HistoryEntry CutoutHistory::_entry(const ImagePair &pair)
{
    HistoryEntry entry;
    entry.first = pair.first;
    entry.second = pair.second;
    entry.firstSize = pair.first.isNull() ? QSize(-1, -1) : pair.first.size();
    entry.secondSize = pair.second.isNull() ? QSize(-1, -1) : pair.second.size();
    return entry;
}

void CutoutHistory::compressEntry(HistoryEntry *entry)
{
    // An entry with a null half stays plain as a whole, so the compressed flag describes both
    // halves at once.
    if (!entry || entry->compressed || entry->first.isNull() || entry->second.isNull())
        return;
    entry->compressed = true;
    entry->firstData = qCompress(entry->first.constBits(), int(entry->first.sizeInBytes()), 1);
    entry->first = QImage();
    entry->secondData = qCompress(entry->second.constBits(), int(entry->second.sizeInBytes()), 1);
    entry->second = QImage();
}

bool CutoutHistory::_uncompressImage(const QByteArray &data, const QSize &size, QImage &image) const
{
    QImage plain(size, QImage::Format_Alpha8);
    if (plain.isNull())
        return false;
    const QByteArray bytes = mUncompress ? mUncompress(data) : qUncompress(data);
    // The stored bytes include the row padding: an Alpha8 image 5 wide and 2 high takes 8 bytes a
    // row, 16 in all. The count must match before the copy, or memcpy would overrun the image or
    // leave part of it unset.
    if (qsizetype(bytes.size()) != plain.sizeInBytes())
        return false;
    std::memcpy(plain.bits(), bytes.constData(), size_t(bytes.size()));
    image = plain;
    return true;
}

bool CutoutHistory::uncompressEntry(HistoryEntry *entry) const
{
    if (!entry || !entry->compressed)
        return true;
    QImage first;
    QImage second;
    if (!_uncompressImage(entry->firstData, entry->firstSize, first) ||
        !_uncompressImage(entry->secondData, entry->secondSize, second))
        return false;
    entry->compressed = false;
    entry->first = first;
    entry->second = second;
    entry->firstData.clear();
    entry->secondData.clear();
    return true;
}

void CutoutHistory::_appendUndo(const HistoryEntry &entry)
{
    mUndoList.append(entry);
    // The former newest entry is now second to last and gets compressed. Starting at three entries
    // keeps index 0 plain: size 3 compresses index 1, size 4 index 2.
    if (mUndoList.size() >= 3)
        compressEntry(&mUndoList[mUndoList.size() - 2]);
}

void CutoutHistory::add(const ImagePair &pair)
{
    _appendUndo(_entry(pair));
    mRedoList.clear();
}

bool CutoutHistory::undo(ImagePair &pair)
{
    if (mUndoList.isEmpty())
        return false;
    // The entry that becomes the newest is decompressed before anything moves, so
    // a failure leaves both lists and the caller's pair as they were.
    HistoryEntry nextNewest;
    // With two entries the next newest is also the oldest and already plain; from three on it is a
    // compressed one.
    const bool hasNext = mUndoList.size() >= 3;
    if (hasNext) {
        nextNewest = mUndoList.at(mUndoList.size() - 2);
        if (!uncompressEntry(&nextNewest))
            return false;
    }
    HistoryEntry current = _entry(pair);
    compressEntry(&current);
    mRedoList.append(current);
    const HistoryEntry newest = mUndoList.takeLast();
    pair = qMakePair(newest.first, newest.second);
    if (hasNext)
        mUndoList.last() = nextNewest;
    return true;
}

bool CutoutHistory::undoAll(ImagePair &pair)
{
    if (mUndoList.isEmpty())
        return false;
    HistoryEntry current = _entry(pair);
    // Entries move over newest first, so redo() replays them in order: undo [A, B, C] with current
    // D leaves redo [D, C, B] and hands out A. Entries already compressed pass through
    // compressEntry() unchanged.
    while (!mUndoList.isEmpty()) {
        compressEntry(&current);
        mRedoList.append(current);
        current = mUndoList.takeLast();
    }
    // The oldest entry is always plain.
    pair = qMakePair(current.first, current.second);
    return true;
}

bool CutoutHistory::redo(ImagePair &pair)
{
    if (mRedoList.isEmpty())
        return false;
    HistoryEntry next = mRedoList.last();
    if (!uncompressEntry(&next))
        return false;
    mRedoList.removeLast();
    // The current pair goes in through _appendUndo(), because add() would empty the redo list that
    // is being walked.
    _appendUndo(_entry(pair));
    pair = qMakePair(next.first, next.second);
    return true;
}

CutoutHistory::ImagePair CutoutHistory::firstImagePair() const
{
    if (mUndoList.isEmpty())
        return ImagePair();
    return qMakePair(mUndoList.first().first, mUndoList.first().second);
}

CutoutHistory::ImagePair CutoutHistory::lastImagePair() const
{
    if (mUndoList.isEmpty())
        return ImagePair();
    return qMakePair(mUndoList.last().first, mUndoList.last().second);
}

void CutoutHistory::clear()
{
    mUndoList.clear();
    mRedoList.clear();
}

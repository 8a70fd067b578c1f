#pragma once

#include <Qt>
#include <QtGlobal>

class FileItem;

// The order of a file list by one of its six columns: 0 name, 1 type, 2 pixel count,
// 3 file size, 4 modification time, 5 capture time (files without one by their
// modification time). Names compare naturally and case-insensitively. A descending
// order reverses the key but not the tie-break: equal keys of columns 1 to 5 fall
// back to the ascending name order. Every key compares without arithmetic that can
// overflow, so any record values give a strict weak order.
class SortFileItemLessThan
{
public:
    SortFileItemLessThan(int column, Qt::SortOrder order);

    bool operator()(const FileItem &a, const FileItem &b) const;
    bool operator()(const FileItem *a, const FileItem *b) const { return (*this)(*a, *b); }

    // -1, 0 or 1 by the column's key alone, ascending.
    int compareKey(const FileItem &a, const FileItem &b) const;
    // -1, 0 or 1 by base name, then suffix.
    static int compareNames(const FileItem &a, const FileItem &b);

    int column;
    Qt::SortOrder order;
    // Local time minus UTC in milliseconds, taken when the object is made: capture
    // times are wall-clock readings, modification times are UTC.
    qint64 utcOffset;
};

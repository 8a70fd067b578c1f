/*
 * Orders two file records for sorting. operator() takes the column's key from compareKey, turns it
 * round for a descending order, and lets compareNames settle ties.
 */
#include "SortFileItemLessThan.h"

#include "CoStringUtil.h"
#include "FileItem.h"

#include <QDateTime>
#include <limits>

namespace {

// Comparing instead of subtracting keeps large 64-bit values from overflowing into the wrong sign.
template<typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The capture time moved to UTC, saturating instead of wrapping.
qint64 captureKey(const FileItem &item, qint64 utcOffset)
{
    // Zero or less means no capture time. The modification time is already UTC, so it is returned
    // unshifted.
    if (item.takenTime <= 0)
        return item.modifyTime;
    qint64 key = 0;
    // A reading of 12:00 at an offset of 7,200,000 ms (two hours) becomes 10:00 UTC. Subtracting a
    // negative offset can only overflow upwards, hence the limit chosen by its sign.
    if (__builtin_sub_overflow(item.takenTime, utcOffset, &key))
        return utcOffset < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return key;
}

} // namespace

// The offset is read once, so all comparisons of a sort use the same value and stay consistent.
SortFileItemLessThan::SortFileItemLessThan(int column, Qt::SortOrder order)
    : column(column)
    , order(order)
    , utcOffset(qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000)
{
}

int SortFileItemLessThan::compareNames(const FileItem &a, const FileItem &b)
{
    const int d = CoStringUtil::NatStrcmp(a.baseName, b.baseName, Qt::CaseInsensitive);
    if (d != 0)
        return d < 0 ? -1 : 1;
    const int s = CoStringUtil::NatStrcmp(a.suffix, b.suffix, Qt::CaseInsensitive);
    return s < 0 ? -1 : (s > 0 ? 1 : 0);
}

int SortFileItemLessThan::compareKey(const FileItem &a, const FileItem &b) const
{
    switch (column) {
    case 0:
        return compareNames(a, b);
    case 1: {
        const int d = QString::compare(a.suffix, b.suffix, Qt::CaseInsensitive);
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    case 2:
        // Pixel counts in 64 bits: a header may claim 300,000 x 300,000.
        return threeWay(qint64(a.width) * a.height, qint64(b.width) * b.height);
    case 3:
        return threeWay(a.fileSize, b.fileSize);
    case 4:
        return threeWay(a.modifyTime, b.modifyTime);
    case 5:
        return threeWay(captureKey(a, utcOffset), captureKey(b, utcOffset));
    // An unknown column makes all keys equal, which leaves the ascending name order.
    default:
        return 0;
    }
}

bool SortFileItemLessThan::operator()(const FileItem &a, const FileItem &b) const
{
    int d = compareKey(a, b);
    if (order == Qt::DescendingOrder)
        d = -d;
    if (d != 0)
        return d < 0;
    // The names were the key and are equal. Equal items must compare false in both directions for
    // std::sort.
    if (column == 0)
        return false;
    return compareNames(a, b) < 0;
}

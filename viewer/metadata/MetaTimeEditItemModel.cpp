/*
 * Holds the rows of the capture-time list as a flat table, each with the time as loaded and the
 * corrected time. setItems() appends rows with both times equal, updateDateTime() rewrites the
 * corrected ones, and toList() hands them out. Loaded times stay untouched, so each recomputation
 * starts afresh and repeated edits do not add up.
 */
#include "MetaTimeEditItemModel.h"

#include "CoLanguage.h"
#include "DateTimeUtil.h"

#include <QFileInfo>

MetaTimeEditItemModel::MetaTimeEditItemModel(QObject *parent)
    : QAbstractItemModel(parent), mLocale(CoLanguage::lang()), mFormat(DateTimeUtil::dateTimeFormatForEditing())
{
}

void MetaTimeEditItemModel::setItems(const QList<QVariant> &items)
{
    // An empty range has no last row to announce to the views.
    if (items.isEmpty())
        return;
    const int first = mItems.size();
    beginInsertRows(QModelIndex(), first, first + items.size() - 1);
    for (const QVariant &element : items) {
        const auto pair = element.value<QPair<QString, QDateTime>>();
        const QFileInfo info(pair.first);
        mItems.append({info.absoluteFilePath(), info.fileName(), pair.second, pair.second});
    }
    endInsertRows();
}

bool MetaTimeEditItemModel::updateDateTime(const QDateTime &dateTime, bool shift, qint64 interval)
{
    if (mItems.isEmpty())
        return false;
    // The offset is taken once from the first row: 10:00 corrected to 09:30 gives -1,800,000 ms,
    // which turns 11:15 into 10:45. If either time is invalid the offset is 0 and a shift moves
    // nothing.
    const QDateTime &first = mItems.first().originalTime;
    const qint64 offset = first.isValid() && dateTime.isValid() ? first.msecsTo(dateTime) : 0;
    QDateTime next = dateTime;
    bool changed = false;
    for (MetaTimeEditItem &item : mItems) {
        if (shift) {
            item.correctedTime = item.originalTime.addMSecs(offset);
        } else {
            // Row i gets dateTime plus i times interval, so the first row gets dateTime itself; an
            // interval of 0 gives all rows the same time.
            item.correctedTime = next;
            next = next.addMSecs(interval);
        }
        changed = changed || item.correctedTime != item.originalTime;
    }
    return changed;
}

QList<QPair<QString, QDateTime>> MetaTimeEditItemModel::toList() const
{
    QList<QPair<QString, QDateTime>> list;
    for (const MetaTimeEditItem &item : mItems)
        list << qMakePair(item.absolutePath, item.correctedTime);
    return list;
}

void MetaTimeEditItemModel::clear()
{
    // The reset makes attached views drop their indexes and selection along with the rows.
    beginResetModel();
    mItems.clear();
    endResetModel();
}

bool MetaTimeEditItemModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row >= mItems.size())
        return false;
    // A count reaching past the end is cut off: row 3 with count 5 in a list of 6 removes rows 3
    // to 5. The announced last row is inclusive, while erase() takes an exclusive end, hence the +
    // 1 below.
    const int last = qMin(row + count, mItems.size()) - 1;
    beginRemoveRows(QModelIndex(), row, last);
    mItems.erase(mItems.begin() + row, mItems.begin() + last + 1);
    endRemoveRows();
    return true;
}

QModelIndex MetaTimeEditItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= mItems.size() || column < 0 || column > 2)
        return QModelIndex();
    // The row number alone identifies the item, so no internal pointer is stored.
    return createIndex(row, column);
}

QModelIndex MetaTimeEditItemModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int MetaTimeEditItemModel::rowCount(const QModelIndex &parent) const
{
    // Rows are leaves; only the invisible root has rows below it.
    return parent.isValid() ? 0 : mItems.size();
}

int MetaTimeEditItemModel::columnCount(const QModelIndex &) const
{
    return 3;
}

bool MetaTimeEditItemModel::hasChildren(const QModelIndex &parent) const
{
    // The root answers true even while the list is empty.
    return !parent.isValid();
}

QVariant MetaTimeEditItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= mItems.size())
        return QVariant();
    const MetaTimeEditItem &item = mItems.at(index.row());
    switch (index.column()) {
    case 0:
        return item.fileName;
    case 1:
        return _text(item.originalTime);
    case 2:
        return _text(item.correctedTime);
    default:
        return QVariant();
    }
}

QVariant MetaTimeEditItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("file/filename");
    case 1:
        return tr("date/originaltime");
    case 2:
        return tr("date/correctedtime");
    default:
        return QVariant();
    }
}

QString MetaTimeEditItemModel::_text(const QDateTime &time) const
{
    // An invalid time shows as an empty cell. The pattern is the one the dialog's editors use.
    return time.isValid() ? mLocale.toString(time, mFormat) : QString();
}

/*
 * Holds the files to rename as a flat table of two columns, the old name and the new one. Adding
 * files reads their capture and file times once and stores them in the rows, and updateName() then
 * names the whole list from the current config. Each naming pass is followed by a conflict check
 * and by a signal to the view, in that order, because data() takes its colours and tooltips from
 * the stored flags. Rows renamed by a run are first marked with setDeleted() and leave the list
 * together in commitDelete().
 */
#include "BatchRenameListModel.h"

#include "BatchFilenameListModel.h"
#include "BatchWorker.h"
#include "CoParallel.h"
#include "FS.h"
#include "IMGExif.h"
#include "ThumbnailImage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QVector>

namespace {

// The capture time of the photo in seconds since 1970 (its zone-free reading taken
// as local time), 0 when it has none, from the explorer's own walk of JPEG, PNG and
// TIFF metadata, which answers for most photos. False for a file it cannot walk, or
// whose metadata holds no Exif time: that one is read in full (fullCaptureTime),
// which also finds the times kept in IPTC or XMP.
bool walkedCaptureTime(const QString &path, qint64 *seconds)
{
    ThumbnailImage facts;
    // A file that was walked and shows neither a time nor Exif counts as answered, with 0 seconds,
    // which spares it the slow full read.
    if (!facts.loadFacts(path) || (facts.takenTime() == 0 && facts.hasExif()))
        return false;
    *seconds = 0;
    if (facts.takenTime() != 0) {
        // The walk keeps the reading as if it were UTC.
        const QDateTime reading = QDateTime::fromMSecsSinceEpoch(facts.takenTime(), Qt::UTC);
        *seconds = qMax<qint64>(0, SaveNameConfig::localSeconds(reading.date(), reading.time()));
    }
    return true;
}

// Uses the same scale as walkedCaptureTime(): 0 for a file without a valid time and for times
// before 1970.
qint64 fullCaptureTime(const QString &path)
{
    const QDateTime captured = IMG::Exif(path).dateTime();
    return captured.isValid() ? qMax<qint64>(0, captured.toSecsSinceEpoch()) : 0;
}

// Files read by one helper thread at least, so that a short list stays on the
// calling thread.
constexpr int kFilesPerThread = 32;

} // namespace

BatchRenameListModel::BatchRenameListModel(QObject *parent)
    : QAbstractItemModel(parent)
    , mWarningColor(QColor(0xd9, 0x30, 0x25))
    , mFallbackColor(QColor(0xc2, 0x7c, 0x0e))
{
}

BatchRenameListModel::~BatchRenameListModel() = default;

// Returns the number of rows added. first and last may be null; they receive the inclusive range
// of the new rows, or -1 when nothing was added. A position outside the list appends.
int BatchRenameListModel::loadFiles(const QStringList &paths, int position, int *first, int *last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (paths.isEmpty())
        return 0;

    QHash<QString, int> listed;
    listed.reserve(mItems.size());
    for (int row = 0; row < mItems.size(); ++row)
        listed.insert(mItems.at(row).path, row);
    // The volume's case rule and the package walk are done once per folder.
    QHash<QString, bool> caseRules;
    QHash<QString, bool> bundleFolders;
    QList<Item> added;
    for (const QString &path : paths) {
        // Rows are kept under their absolute path, so a relative path to a listed file is caught
        // by the second lookup only.
        const QFileInfo info(path);
        // A path given twice in one call gets one row as well.
        if (listed.contains(path) || listed.contains(info.absoluteFilePath()) || FS::isBundlePath(path, bundleFolders))
            continue;
        Item item;
        item.folder = info.absolutePath();
        item.path = info.absoluteFilePath();
        item.oldName = info.fileName();
        item.newName = item.oldName;
        auto rule = caseRules.constFind(item.folder);
        if (rule == caseRules.constEnd())
            rule = caseRules.insert(item.folder, FS::isCaseSensitive(item.folder));
        item.caseSensitive = rule.value();
        // Needs caseSensitive to be set already, since _pathKey() folds the name by it.
        item.pathKey = _pathKey(item, item.oldName);
        listed.insert(item.path, -1);
        added.append(item);
    }
    if (added.isEmpty())
        return 0;

    // The times of the new files, read over the cores for a long list: each helper
    // fills the items of its own band. The full reads, through the metadata
    // library, stay on this thread.
    QVector<Item *> items;
    // The items are reached through pointers into added, so that list must not grow or shrink
    // until the times are read.
    items.reserve(added.size());
    for (Item &item : added)
        items.append(&item);
    QVector<char> walked(items.size(), 0);
    // The raw pointer is taken before the helpers start, because a non-const access to the vector
    // from several threads could detach it. Each helper writes only the bytes of its own band.
    char *walkedAt = walked.data();
    // 20 files give 20 / 32 = 0, raised to 1 thread; 100 files give 3, if that many cores are
    // usable.
    const int threads = qBound(1, items.size() / kFilesPerThread, CoParallel::usableCores());
    // Here first and end bound one band, end excluded, and first hides the outer pointer. The loop
    // after this call reads the results without a lock, so the bands must be finished when it
    // returns.
    CoParallel::inBands(items.size(), threads, [&items, walkedAt](int first, int end) {
        for (int i = first; i < end; ++i) {
            Item &item = *items.at(i);
            walkedAt[i] = walkedCaptureTime(item.path, &item.captureTime);
            qint64 created = 0;
            qint64 modified = 0;
            if (FS::getFileTime(item.path, created, modified)) {
                // The creation time is preferred, and the modification time stands in when there
                // is none above 0. fileTimeCreated records which it was, for the wording in
                // dateFallbackText().
                item.fileTime = created > 0 ? created : modified;
                item.fileTimeCreated = created > 0;
            }
        }
    });
    for (int i = 0; i < items.size(); ++i) {
        if (!walked.at(i))
            items.at(i)->captureTime = fullCaptureTime(items.at(i)->path);
    }

    // With 4 rows, position 2 and 3 new files, the new rows are 2 to 4; with position -1 they are
    // 4 to 6.
    const int at = position >= 0 && position < mItems.size() ? position : mItems.size();
    beginInsertRows(QModelIndex(), at, at + added.size() - 1);
    for (int i = 0; i < added.size(); ++i)
        mItems.insert(at + i, added.at(i));
    endInsertRows();
    if (first)
        *first = at;
    if (last)
        *last = at + added.size() - 1;
    // The whole list is named again, because files inserted in the middle shift the serial numbers
    // of the rows after them.
    updateName();
    return added.size();
}

int BatchRenameListModel::loadMimeData(const QMimeData &data, int position, int *first, int *last)
{
    return loadFiles(BatchFilenameListModel::extractFiles(data), position, first, last);
}

int BatchRenameListModel::findPath(const QString &path) const
{
    for (int row = 0; row < mItems.size(); ++row) {
        if (mItems.at(row).path == path)
            return row;
    }
    return -1;
}

void BatchRenameListModel::setSaveNameConfig(const SaveNameConfig &config)
{
    mConfig = config;
    updateName();
}

void BatchRenameListModel::updateName()
{
    // Every pass starts over from the configured number, so naming the same list twice gives the
    // same numbers. The number moves on once per row, in list order, whether or not the name
    // changes.
    mConfig.runningSerialNumber = mConfig.serialNumber;
    for (Item &item : mItems) {
        item.newName = mConfig.apply(item.oldName, QString(), item.fileTime, item.captureTime);
        item.dateSource = mConfig.dateSource(item.fileTime, item.captureTime, &item.dateUsed);
        mConfig.increaseSerialNumber();
    }
    _updateConflicts();
    _announceNames();
}

// Sets the mark only; the row stays visible, and a later call with false takes the mark back. A
// path not in the list is ignored.
void BatchRenameListModel::setDeleted(const QString &path, bool renamed)
{
    const int row = findPath(path);
    if (row >= 0)
        mItems[row].renamed = renamed;
}

void BatchRenameListModel::commitDelete()
{
    emit layoutAboutToBeChanged();
    // Goes from the end so that a removal does not shift rows still to be looked at. The remaining
    // rows keep their new names, but their conflicts are worked out again before the view is told.
    for (int row = mItems.size() - 1; row >= 0; --row) {
        if (mItems.at(row).renamed)
            mItems.removeAt(row);
    }
    _updateConflicts();
    emit layoutChanged();
}

QList<QPair<QString, QString>> BatchRenameListModel::toList() const
{
    QList<QPair<QString, QString>> pairs;
    pairs.reserve(mItems.size());
    for (const Item &item : mItems) {
        // The root folder already ends in a slash: "/" and "a.jpg" give "/a.jpg", while "/photos"
        // gives "/photos/a.jpg".
        const QString folder = item.folder.endsWith(QLatin1Char('/')) ? item.folder : item.folder + QLatin1Char('/');
        pairs.append({folder + item.oldName, folder + item.newName});
    }
    return pairs;
}

void BatchRenameListModel::clear()
{
    beginResetModel();
    mItems.clear();
    endResetModel();
}

// A key for comparing, not for opening files. Where case is ignored, "/p/IMG.JPG" and "/p/img.jpg"
// share one key. At the root the key starts with two slashes, which does no harm as all keys are
// built here.
QString BatchRenameListModel::_pathKey(const Item &item, const QString &name)
{
    const QString path = item.folder + QLatin1Char('/') + name;
    return item.caseSensitive ? path : path.toCaseFolded();
}

// The first pass collects the keys of all rows, the second judges each row against them. Only
// listed files count; a destination taken by some other file on disk is left to the progress
// dialog, which asks about it during the run.
void BatchRenameListModel::_updateConflicts()
{
    // Renaming runs in row order: a destination is safe when no other row ends there
    // and no other row's file is there at that moment, which holds only for the file
    // of an earlier row that moves away.
    const int count = mItems.size();
    QVector<QString> sourceKeys(count);
    QVector<QString> destinationKeys(count);
    QHash<QString, int> sourceRows;
    QHash<QString, int> destinationCounts;
    sourceRows.reserve(count);
    destinationCounts.reserve(count);
    for (int row = 0; row < count; ++row) {
        const Item &item = mItems.at(row);
        sourceKeys[row] = item.pathKey;
        destinationKeys[row] = item.newName == item.oldName ? sourceKeys.at(row) : _pathKey(item, item.newName);
        sourceRows.insert(sourceKeys.at(row), row);
        // Rows that stay where they are do not count as arrivals. A row renamed onto such a file
        // is still caught below, through sourceRows.
        if (destinationKeys.at(row) != sourceKeys.at(row))
            ++destinationCounts[destinationKeys.at(row)];
    }
    for (int row = 0; row < count; ++row) {
        Item &item = mItems[row];
        item.conflict = false;
        if (item.newName == item.oldName)
            continue;
        if (!BatchWorker::isPlainFileName(item.newName)) {
            item.conflict = true;
            continue;
        }
        const QString &key = destinationKeys.at(row);
        if (key == sourceKeys.at(row))
            continue; // only the letter case changes, on a volume that ignores it
        // The count includes this row, so 2 or more means that another row ends there too; all
        // rows sharing the destination are flagged.
        if (destinationCounts.value(key) > 1) {
            item.conflict = true;
            continue;
        }
        // If row 0 turns 2.jpg into 1.jpg and row 1 turns 3.jpg into 2.jpg, row 1 is fine, as row
        // 0 has left 2.jpg by then. If row 0 turns 1.jpg into 2.jpg while row 1 still holds 2.jpg,
        // row 0 is in conflict.
        const int other = sourceRows.value(key, -1);
        if (other >= 0 && other != row && !(other < row && destinationKeys.at(other) != sourceKeys.at(other)))
            item.conflict = true;
    }
}

void BatchRenameListModel::_announceNames()
{
    // Only the column of new names is redrawn. An empty list has no valid index to report, hence
    // the test.
    if (!mItems.isEmpty())
        emit dataChanged(index(0, 1), index(mItems.size() - 1, 1),
                         {Qt::DisplayRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

int BatchRenameListModel::firstConflict() const
{
    for (int row = 0; row < mItems.size(); ++row) {
        if (mItems.at(row).conflict)
            return row;
    }
    return -1;
}

// Like the accessors below, this takes any number, also the -1 that findPath() and firstConflict()
// return for no row.
bool BatchRenameListModel::isConflict(int row) const
{
    return row >= 0 && row < mItems.size() && mItems.at(row).conflict;
}

QString BatchRenameListModel::pathAt(int row) const
{
    return row >= 0 && row < mItems.size() ? mItems.at(row).path : QString();
}

QString BatchRenameListModel::oldNameAt(int row) const
{
    return row >= 0 && row < mItems.size() ? mItems.at(row).oldName : QString();
}

QString BatchRenameListModel::newNameAt(int row) const
{
    return row >= 0 && row < mItems.size() ? mItems.at(row).newName : QString();
}

QString BatchRenameListModel::conflictText(int row) const
{
    // Both names go into one arg() call, so that a "%1" or "%2" inside a file name is not replaced
    // in turn.
    return tr("rename/conflict").arg(oldNameAt(row), newNameAt(row));
}

// Tells whether the name uses a lesser date than the one asked for. A photo without a capture time
// that gets its file date is a fallback under Exif, but not under File, where that date was
// wanted.
bool BatchRenameListModel::isDateFallback(int row) const
{
    if (row < 0 || row >= mItems.size())
        return false;
    const SaveNameConfig::DateSource source = mItems.at(row).dateSource;
    switch (mConfig.dateType) {
    case SaveNameConfig::Exif:
        return source == SaveNameConfig::FileDate || source == SaveNameConfig::Today;
    case SaveNameConfig::File:
        return source == SaveNameConfig::Today;
    case SaveNameConfig::Now:
        break;
    }
    return false;
}

QString BatchRenameListModel::dateFallbackText(int row) const
{
    if (!isDateFallback(row))
        return QString();
    const Item &item = mItems.at(row);
    const QString when = QDateTime::fromSecsSinceEpoch(item.dateUsed, Qt::LocalTime)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Today is tested first, because fileTimeCreated describes the file's own time and says
    // nothing about today's date.
    const char *key = item.dateSource == SaveNameConfig::Today ? "rename/datefromtoday"
                      : item.fileTimeCreated                  ? "rename/datefromcreated"
                                                              : "rename/datefrommodified";
    return tr(key).arg(when);
}

void BatchRenameListModel::setWarningColor(const QColor &color)
{
    if (mWarningColor == color)
        return;
    mWarningColor = color;
    _announceNames();
}

// Indexes carry just a row and a column, without a pointer to an item, so they are only good until
// the rows change.
QModelIndex BatchRenameListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= mItems.size() || column < 0 || column > 1)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BatchRenameListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BatchRenameListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; without the 0 for a valid parent, a tree view would find the whole
    // list again under each row.
    return parent.isValid() ? 0 : mItems.size();
}

int BatchRenameListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BatchRenameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return QVariant();
    const Item &item = mItems.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? item.oldName : item.newName;
    case Qt::ForegroundRole:
        // A conflict outranks a date fallback in the colour, since it stops the rename; the
        // tooltip gives both explanations.
        if (index.column() == 1 && item.conflict)
            return mWarningColor;
        if (index.column() == 1 && isDateFallback(index.row()))
            return mFallbackColor;
        break;
    case Qt::ToolTipRole: {
        if (index.column() != 1)
            break;
        // As rich text, so that the long explanation wraps.
        QString tip;
        // Names can contain characters such as < or &, which must be escaped before they go into
        // rich text.
        if (item.conflict)
            tip += QStringLiteral("<p>%1</p>").arg(conflictText(index.row()).toHtmlEscaped());
        if (isDateFallback(index.row()))
            tip += QStringLiteral("<p>%1</p>").arg(dateFallbackText(index.row()).toHtmlEscaped());
        if (!tip.isEmpty())
            return tip;
        break;
    }
    default:
        break;
    }
    return QVariant();
}

QVariant BatchRenameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("original");
    if (section == 1)
        return tr("file/newname");
    return QVariant();
}

bool BatchRenameListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row >= mItems.size())
        return false;
    // The count is cut to the rows there are: with 5 rows, row 3 and count 9, two rows go.
    count = qMin(count, mItems.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    mItems.erase(mItems.begin() + row, mItems.begin() + row + count);
    endRemoveRows();
    // The names stay; whether they still collide may not.
    _updateConflicts();
    // Removing one of two colliding rows clears the conflict of the other, which has to be redrawn
    // although it did not move.
    _announceNames();
    return true;
}

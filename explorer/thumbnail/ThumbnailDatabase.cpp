/*
 * Keeps a row for each listed file in an SQLite database and its thumbnail in a file named by the
 * row's id. updateThumbnail() compares row and disk through selectDB(); where they differ it
 * decodes the photo, makes sure a row exists, saves the thumbnail and writes the row back. Flags,
 * video and audio thumbnails and pruning use the same set of prepared statements. mMutex guards
 * the one connection, and row operations first test _usable(), so they fail without a query once
 * the database is closed or its tables are dropped.
 */
#include "ThumbnailDatabase.h"

#include "CoSettings.h"
#include "CoSqlConnection.h"
#include "CoStandardPaths.h"
#include "FS.h"
#include "FileItem.h"
#include "ThumbnailImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

ThumbnailDatabase *ThumbnailDatabase::mInstance = nullptr;
QMutex ThumbnailDatabase::mInstanceLock;

namespace {

const char *const kConnectionName = "media";
const char *const kLogTag = "ThumbnailDatabase";
const qint64 kPruneAgeMs = 5184000000LL; // 60 days

QString gJournalMode = QStringLiteral("WAL");

const QString kPathTable = QStringLiteral("PATH3");
const QString kImageTable = QStringLiteral("IMAGES3");
const QString kConfigTable = QStringLiteral("CONFIG");

// The statements, with the table names substituted by arg().
const char *const kCreateConfig =
    "CREATE TABLE IF NOT EXISTS %1 (NAME     VARCHAR NOT NULL,VALUE    VARCHAR,PRIMARY KEY(NAME) )";
// PATH_ID is an integer primary key, so SQLite assigns it when an insert leaves it out.
// MODIFY_TIME is when the folder was added or last passed to updatePathTime(), not the folder's
// own time.
const char *const kCreatePath = "CREATE TABLE IF NOT EXISTS %1 (PATH_ID     INTEGER NOT NULL,PATH        VARCHAR "
                                " NOT NULL,OPTIONS     VARCHAR     NULL,MODIFY_TIME INTEGER NOT NULL,"
                                "PRIMARY KEY(PATH_ID),UNIQUE(PATH) )";
// For the pruning, which selects folders by this column. The marker occurs twice and makes the
// name PATH3_MODIFY_TIME_IDX.
const char *const kCreatePathIndex = "CREATE INDEX IF NOT EXISTS %1_MODIFY_TIME_IDX ON %1(MODIFY_TIME)";
// A file name occurs once per folder. Deleting a folder's row deletes its image rows through the
// cascade, so pruning touches the path table alone.
const char *const kCreateImages =
    "CREATE TABLE IF NOT EXISTS %1 (IMAGE_ID       INTEGER NOT NULL,PATH_ID        INTEGER NOT NULL,"
    "FILENAME       VARCHAR "
    " NOT NULL,FILETYPE       INTEGER NOT NULL,WIDTH          INTEGER NOT NULL,HEIGHT         INTEGER NOT NULL,"
    "SIZE           INTEGER NOT NULL,GPS            INTEGER NOT NULL,LATITUDE       REAL    NOT NULL,"
    "LONGITUDE      REAL    NOT NULL,EXIF           INTEGER NOT NULL,TAKEN_TIME     INTEGER NOT NULL,"
    "RATING         INTEGER NOT NULL,IMAGE_COUNT    INTEGER NOT NULL,DURATION       INTEGER NOT NULL,"
    "MAKE           VARCHAR     NULL,MODEL          VARCHAR     NULL,KEYWORDS       VARCHAR     NULL,"
    "FLAG           INTEGER NOT NULL,MODIFY_TIME    INTEGER NOT NULL,THUMBNAIL_SIZE INTEGER NOT NULL,"
    "THUMBNAIL_TIME INTEGER NOT NULL,THUMBNAIL_FLAG INTEGER NOT NULL,PRIMARY KEY(IMAGE_ID),"
    "UNIQUE(PATH_ID,FILENAME),FOREIGN KEY(PATH_ID) REFERENCES %2(PATH_ID) ON UPDATE CASCADE ON DELETE CASCADE )";

// selectDB() reads these columns by position, 0 for PATH_ID to 23 for THUMBNAIL_FLAG; a column
// added in the middle shifts the indexes there.
const char *const kSelectItem =
    "SELECT A.PATH_ID,A.PATH,B.IMAGE_ID,B.FILENAME,B.FILETYPE,B.WIDTH,B.HEIGHT,B.SIZE,B.GPS,B.LATITUDE,"
    "B.LONGITUDE,B.EXIF,B.TAKEN_TIME,B.RATING,B.IMAGE_COUNT,B.DURATION,B.MAKE,B.MODEL,B.KEYWORDS,B.FLAG,"
    "B.MODIFY_TIME,B.THUMBNAIL_SIZE,B.THUMBNAIL_TIME,B.THUMBNAIL_FLAG FROM %1 AS A JOIN %2 AS B ON "
    "( A.PATH_ID = B.PATH_ID ) WHERE A.PATH=? AND B.FILENAME=?";
const char *const kSelectPathId = "SELECT PATH_ID FROM %1 WHERE PATH=?";
const char *const kInsertPath = "INSERT INTO %1(PATH,OPTIONS,MODIFY_TIME) VALUES(?,null,?)";
// PATH_ID and FILENAME come first, then the twenty columns of bindColumns(). REPLACE removes a row
// that already has this folder and name, so the file's id has to be read back after the insert.
const char *const kInsertItem =
    "INSERT OR REPLACE INTO %1(PATH_ID,FILENAME,FILETYPE,WIDTH,HEIGHT,SIZE,GPS,LATITUDE,LONGITUDE,EXIF,"
    "TAKEN_TIME,RATING,IMAGE_COUNT,DURATION,MAKE,MODEL,KEYWORDS,FLAG,MODIFY_TIME,THUMBNAIL_SIZE,"
    "THUMBNAIL_TIME, THUMBNAIL_FLAG) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The same twenty columns in the same order, with IMAGE_ID as the last value.
const char *const kUpdateItem =
    "UPDATE %1 SET FILETYPE=?,WIDTH=?,HEIGHT=?,SIZE=?,GPS=?,LATITUDE=?,LONGITUDE=?,EXIF=?,TAKEN_TIME=?,"
    "RATING=?,IMAGE_COUNT=?,DURATION=?,MAKE=?,MODEL=?,KEYWORDS=?,FLAG=?,MODIFY_TIME=?,THUMBNAIL_SIZE=?,"
    "THUMBNAIL_TIME=?,THUMBNAIL_FLAG=? WHERE IMAGE_ID=?";
const char *const kUpdatePathTime = "UPDATE %1 SET MODIFY_TIME=? WHERE PATH=?";
// Folders that hold a flagged file stay: the flag lives nowhere else.
const char *const kPrunePaths = "DELETE FROM %1 WHERE MODIFY_TIME < ? AND NOT EXISTS "
                                "(SELECT 1 FROM %2 AS B WHERE B.PATH_ID = %1.PATH_ID AND B.FLAG != 0)";
const char *const kSelectFilePath =
    "SELECT A.PATH,B.FILENAME FROM %1 AS A JOIN %2 AS B ON ( A.PATH_ID = B.PATH_ID ) WHERE B.IMAGE_ID=?";
// The second marker takes an optional further condition, so the WHERE part ends in "IMAGE_ID=?" or
// in "IMAGE_ID=? AND FLAG == 0".
const char *const kDeleteId = "DELETE FROM %1 WHERE IMAGE_ID=?%2";
const char *const kSelectFlag =
    "SELECT B.FLAG FROM %1 AS A JOIN %2 AS B ON ( A.PATH_ID = B.PATH_ID ) WHERE A.PATH=? AND B.FILENAME=?";
// Here %1 is the image table and %2 the path table, the reverse of the SELECT statements; the
// arg() calls in Statements follow that.
const char *const kSetFlag = "UPDATE %1 SET FLAG=? WHERE IMAGE_ID IN (SELECT B.IMAGE_ID FROM %2 AS A JOIN %1 AS B "
                             "ON ( A.PATH_ID = B.PATH_ID ) WHERE A.PATH=? AND B.FILENAME=?)";
// A time of 0 no longer matches that of an existing thumbnail file, so the next selectDB() marks
// the item for an update.
const char *const kSetModified =
    "UPDATE %1 SET THUMBNAIL_TIME=0 WHERE IMAGE_ID IN (SELECT B.IMAGE_ID FROM %2 AS A JOIN %1 AS B ON "
    "( A.PATH_ID = B.PATH_ID ) WHERE A.PATH=? AND B.FILENAME=?)";
const char *const kSelectIdFlag = "SELECT B.IMAGE_ID,B.FLAG FROM %1 AS A JOIN %2 AS B ON ( A.PATH_ID = B.PATH_ID ) "
                                  "WHERE A.PATH=? AND B.FILENAME=?";
const char *const kClearFlagOfId = "UPDATE %1 SET FLAG=? WHERE IMAGE_ID=?";
const char *const kSelectIdType = "SELECT B.IMAGE_ID,B.FILETYPE FROM %1 AS A JOIN %2 AS B ON "
                                  "( A.PATH_ID = B.PATH_ID ) WHERE A.PATH=? AND B.FILENAME=?";
const char *const kUpdateMedia =
    "UPDATE %1 SET WIDTH=?,HEIGHT=?,DURATION=?,THUMBNAIL_SIZE=?,THUMBNAIL_TIME=?,THUMBNAIL_FLAG=? WHERE IMAGE_ID=?";
const char *const kDeleteUnflagged = "DELETE FROM %1 WHERE FLAG == 0";
const char *const kResetThumbnails = "UPDATE %1 SET THUMBNAIL_SIZE=0,THUMBNAIL_TIME=0,THUMBNAIL_FLAG=0 ";

QString sql(const char *statement)
{
    return QString::fromLatin1(statement);
}

// The statements with their table names, made once.
struct Statements
{
    const QString selectItem = sql(kSelectItem).arg(kPathTable, kImageTable);
    const QString selectPathId = sql(kSelectPathId).arg(kPathTable);
    const QString insertPath = sql(kInsertPath).arg(kPathTable);
    const QString insertItem = sql(kInsertItem).arg(kImageTable);
    const QString updateItem = sql(kUpdateItem).arg(kImageTable);
    const QString updatePathTime = sql(kUpdatePathTime).arg(kPathTable);
    const QString prunePaths = sql(kPrunePaths).arg(kPathTable, kImageTable);
    const QString selectFilePath = sql(kSelectFilePath).arg(kPathTable, kImageTable);
    const QString deleteId = sql(kDeleteId).arg(kImageTable, QString());
    const QString deleteUnflaggedId = sql(kDeleteId).arg(kImageTable, QStringLiteral(" AND FLAG == 0"));
    const QString selectFlag = sql(kSelectFlag).arg(kPathTable, kImageTable);
    const QString setFlag = sql(kSetFlag).arg(kImageTable, kPathTable);
    const QString setModified = sql(kSetModified).arg(kImageTable, kPathTable);
    const QString selectIdFlag = sql(kSelectIdFlag).arg(kPathTable, kImageTable);
    const QString clearFlagOfId = sql(kClearFlagOfId).arg(kImageTable);
    const QString selectIdType = sql(kSelectIdType).arg(kPathTable, kImageTable);
    const QString updateMedia = sql(kUpdateMedia).arg(kImageTable);
    const QString deleteUnflagged = sql(kDeleteUnflagged).arg(kImageTable);
    const QString resetThumbnails = sql(kResetThumbnails).arg(kImageTable);
};

const Statements &statements()
{
    // Built on the first call; C++ makes other threads wait until it is complete.
    static const Statements table;
    return table;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Resets a kept statement when the scope ends, so that it holds no read lock
// between operations.
class FinishedAtEnd
{
public:
    explicit FinishedAtEnd(QSqlQuery &query)
        : mQuery(query)
    {
    }
    // Operations declare this object after their mutex locker, so it is destroyed first and
    // finish() still runs with the mutex held.
    ~FinishedAtEnd() { mQuery.finish(); }

private:
    QSqlQuery &mQuery;
};

// A text column that must never be NULL (KEYWORDS of an empty list is "").
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The columns FILETYPE to THUMBNAIL_FLAG, in the order both the insert and the
// update name them.
void bindColumns(QSqlQuery &query, const FileItem &item)
{
    // Values are bound by position, so this order, the insert and the update have to change
    // together.
    query.addBindValue(int(item.fileType));
    query.addBindValue(int(item.width));
    query.addBindValue(int(item.height));
    query.addBindValue(item.fileSize);
    query.addBindValue(int(item.hasGps));
    query.addBindValue(double(item.latitude));
    query.addBindValue(double(item.longitude));
    query.addBindValue(int(item.hasExif));
    query.addBindValue(item.takenTime);
    query.addBindValue(int(item.rating));
    query.addBindValue(int(item.imageCount));
    query.addBindValue(item.duration);
    // A null make or model is stored as NULL, which these two columns allow.
    query.addBindValue(item.make);
    query.addBindValue(item.model);
    // The comma is the separator at which selectDB() splits the text again.
    query.addBindValue(nonNull(item.keywords.join(QLatin1Char(','))));
    query.addBindValue(item.flag);
    query.addBindValue(item.modifyTime);
    query.addBindValue(item.thumbnailSize);
    query.addBindValue(item.thumbnailTime);
    query.addBindValue(item.thumbnailFlag);
}

// A folder path or file name as the database keeps it: as text, or, when it holds
// bytes that are no UTF-8, as those bytes (SQLite would make other characters of
// such text, so that it neither compared nor came back as the name).
QVariant nameValue(const QString &name)
{
    // SQLite never finds text equal to a blob, so each query that stores or compares a name has to
    // bind it through this function; otherwise a name with raw bytes would not be found again.
    return FS::hasRawBytes(name) ? QVariant(QFile::encodeName(name)) : QVariant(name);
}

QString nameOf(const QVariant &value)
{
    // The stored type tells which way nameValue() went, so the name comes back with the same
    // bytes.
    return value.userType() == QMetaType::QByteArray ? QFile::decodeName(value.toByteArray()) : value.toString();
}

// The binding of the folder and file name of a path, as every path operation does.
void bindPath(QSqlQuery &query, const QString &path)
{
    // Adds two values, the folder and then the name. A statement with a value before them, such as
    // setFlag, needs that one bound first.
    const QFileInfo info(path);
    query.addBindValue(nameValue(info.absolutePath()));
    query.addBindValue(nameValue(info.fileName()));
}

// Deletes folder and everything below it, folders first, by name; stops a folder's
// deletion at the first entry that cannot be removed. A link is removed itself and
// never followed.
bool removeTree(const QString &folder)
{
    const QFileInfo info(folder);
    // A folder that is already gone counts as deleted.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        // isDir() is also true for a link to a folder, so the link test is what sends such a link
        // to QFile::remove() instead of into the folder it shows.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeTree(entry.filePath())
                                                                  : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    // rmdir() takes empty folders only, so the entries have to be gone by now.
    return QDir().rmdir(folder);
}

qint64 treeSize(const QString &folder)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Links are left out: what they show may lie outside the tree, and a link to a parent
        // folder would make the recursion endless.
        if (entry.isSymLink())
            continue;
        total += entry.isDir() ? treeSize(entry.filePath()) : entry.size();
    }
    return total;
}

// False when the file exists, is not empty and does not begin as every SQLite
// database does.
bool hasDatabaseHeader(const QString &path)
{
    QFile file(path);
    // SQLite accepts a missing or empty file as a new database, so neither counts as foreign.
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return true; // let SQLite report what is wrong
    // The length is given because the header includes the closing NUL: 15 characters and the NUL
    // make 16 bytes. A shorter file does not match either.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

ThumbnailDatabase *ThumbnailDatabase::instance()
{
    // Held while the constructor runs, so a second thread gets the finished object. Nothing the
    // constructor calls may therefore come back to instance().
    QMutexLocker lock(&mInstanceLock);
    if (!mInstance) {
        mInstance = new ThumbnailDatabase;
        // Qt's SQL module drops its connections early in the application object's
        // teardown; the database is closed before that, so that nothing queries a
        // dropped connection. Registered after the first connection was made, so it
        // runs before the module's own clean-up.
        if (QCoreApplication::instance())
            qAddPostRoutine(&ThumbnailDatabase::_onApplicationEnd);
    }
    return mInstance;
}

void ThumbnailDatabase::setJournalMode(const QString &mode)
{
    QMutexLocker lock(&mInstanceLock);
    gJournalMode = mode;
}

void ThumbnailDatabase::_onApplicationEnd()
{
    ThumbnailDatabase *db = mInstance;
    if (!db)
        return;
    // Waits for an operation under way, then closes. The object itself stays, so a thread that
    // still has the pointer is turned away by _usable() instead of using freed memory.
    QMutexLocker lock(&db->mMutex);
    db->mOpen = false;
    db->mConnection->close();
}

ThumbnailDatabase::ThumbnailDatabase()
    : QObject(nullptr)
{
    mDataPath = CoStandardPaths::data();
    // Thumbnails, paths, positions and cameras of the user's photos: the store is
    // readable by its owner alone, also one an older version left open to others
    // (the group folders and thumbnail files inside are tightened by the expunger's
    // walk, off this thread).
    FS::makePrivateFolder(mDataPath);
    FS::makePrivateFolder(thumbnailBasePath());
    mConnection.reset(new CoSqlConnection(QString::fromLatin1(kConnectionName),
                                          mDataPath + QStringLiteral("/media.sqlite"),
                                          {QStringLiteral("PRAGMA journal_mode = %1;").arg(gJournalMode),
                                           QStringLiteral("PRAGMA foreign_keys = ON;"),
                                           QStringLiteral("PRAGMA synchronous = EXTRA;")}));
    _open();
    // Signals reach their receivers from the application's thread, whichever thread
    // asked first.
    const QCoreApplication *app = QCoreApplication::instance();
    // A QObject can be moved only from the thread it lives in, here the one running the
    // constructor, so this cannot be left to a later caller on another thread.
    if (app && app->thread() != thread())
        moveToThread(app->thread());
}

ThumbnailDatabase::~ThumbnailDatabase()
{
    QMutexLocker lock(&mMutex);
    mOpen = false;
    mConnection->close();
}

// Opens the file and creates the tables, with at most two attempts. When createTables() reports
// corruption, the file is moved aside and the second attempt starts with a new one. mOpen is set
// once the tables are accepted; on the other ways out the connection is unusable and operations
// return their failure values.
void ThumbnailDatabase::_open()
{
    QMutexLocker lock(&mMutex);
    // A file that is not a database at all is moved aside before SQLite opens it:
    // SQLite would take a write-ahead log beside it for its own and delete it when
    // the connection closes.
    if (!hasDatabaseHeader(mConnection->path())) {
        CoSettings::addLog(QString::fromLatin1(kLogTag), QStringLiteral("Database corrupt: %1").arg(26));
        if (!_moveAsideCorrupt())
            return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (_database().isOpen()) {
            if (createTables()) {
                mOpen = true;
                return;
            }
            mConnection->close();
            if (!_moveAsideCorrupt())
                return;
        } else {
            // A connection that does not open is no proof of damage, so the file stays where it is
            // and is tried once more.
            mConnection->close();
        }
    }
    mConnection->close();
}

bool ThumbnailDatabase::_moveAsideCorrupt()
{
    // The pick/reject flags live nowhere else, so the damaged file is kept beside
    // the new one, replacing an older one. Its journal files go with it: a stale
    // write-ahead log next to a new file would be replayed into it.
    const QString base = mConnection->path();
    // The suffix goes at the very end: "media.sqlite-wal" becomes "media.sqlite.corrupt-wal", the
    // name SQLite looks for beside "media.sqlite.corrupt". The kept copy thus stays together with
    // its log.
    const QString aside = base + QStringLiteral(".corrupt");
    static const char *const suffixes[] = {"", "-wal", "-shm", "-journal"};
    // All four old names are cleared before the first rename, so that a log of an earlier copy
    // cannot end up beside the new one. On a failure here the damaged database has not been
    // touched.
    for (const char *suffix : suffixes) {
        const QString old = aside + QLatin1String(suffix);
        if (QFileInfo::exists(old) && !QFile::remove(old))
            return false;
    }
    for (const char *suffix : suffixes) {
        const QString from = base + QLatin1String(suffix);
        // Files that do not exist are passed over, as usually not all journal files are there. A
        // failed rename makes _open() give up, since a new database must not start beside the old
        // files.
        if (QFileInfo::exists(from) && !FS::atomicRename(from, aside + QLatin1String(suffix)))
            return false;
    }
    return true;
}

QSqlDatabase ThumbnailDatabase::_database()
{
    return mConnection->database();
}

bool ThumbnailDatabase::_usable() const
{
    // Two conditions, because deleteTables() leaves the connection open but without tables to
    // query. Callers that go on to query hold mMutex, so the answer stays true while they work.
    return mOpen && !mTablesDeleted;
}

bool ThumbnailDatabase::isValid() const
{
    return _usable();
}

// Run by _open() with mMutex held. The return value answers one question: whether the file is
// damaged and has to be moved aside.
bool ThumbnailDatabase::createTables()
{
    QSqlQuery query(_database());
    query.exec(QStringLiteral("DROP TABLE IF EXISTS PATH"));
    query.exec(QStringLiteral("DROP TABLE IF EXISTS IMAGES"));
    query.exec(QStringLiteral("DROP TABLE IF EXISTS PATH2"));
    query.exec(QStringLiteral("DROP TABLE IF EXISTS IMAGES2"));
    query.exec(sql(kCreateConfig).arg(kConfigTable));
    query.exec(sql(kCreatePath).arg(kPathTable));
    query.exec(sql(kCreatePathIndex).arg(kPathTable));
    // Only the result of this last statement is looked at. Damage that an earlier one ran into is
    // expected to show here too, as all of them need the schema.
    if (query.exec(sql(kCreateImages).arg(kImageTable, kPathTable)))
        return true;
    const QString code = query.lastError().nativeErrorCode();
    // These two codes are how SQLite reports a malformed file and one that is no database. Other
    // errors, such as a locked file, return true, so that a healthy file with its flags is not
    // moved aside.
    if (code == QLatin1String("11") || code == QLatin1String("26")) {
        CoSettings::addLog(QString::fromLatin1(kLogTag), QStringLiteral("Database corrupt: %1").arg(code));
        return false;
    }
    return true;
}

bool ThumbnailDatabase::dropTables()
{
    QSqlQuery query(_database());
    query.exec(QStringLiteral("DROP TABLE %1").arg(kConfigTable));
    // arg() fills the lowest marker present, so a lone %2 is replaced just as %1 is.
    query.exec(QStringLiteral("DROP TABLE %2").arg(kPathTable));
    return query.exec(QStringLiteral("DROP TABLE %1").arg(kImageTable));
}

// Fills the item from its row and decides whether its thumbnail is out of date. The item must come
// with names, size and modification time as they are on disk now, because the row is compared with
// them. The return value says whether the query ran; a missing row is no failure. needsUpdate is
// only ever set here and never cleared, so a caller's own wish for an update survives.
bool ThumbnailDatabase::selectDB(FileItem &item)
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    QSqlQuery &query = mConnection->prepared(statements().selectItem);
    const FinishedAtEnd finished(query);
    query.addBindValue(nameValue(item.dirPath));
    query.addBindValue(nameValue(item.fileName));
    if (!query.exec()) {
        item.needsUpdate = true;
        return false;
    }
    if (!query.next()) {
        // No row yet: the ids keep the values they came with, by default -1, which tells
        // updateThumbnail() to insert one.
        item.needsUpdate = true;
        return true;
    }
    item.pathId = query.value(0).toLongLong();
    item.imageId = query.value(2).toLongLong();
    item.fileType = query.value(4).toInt();
    item.width = query.value(5).toInt();
    item.height = query.value(6).toInt();
    // Kept apart from item.fileSize, which holds the size on disk; the two are compared below. The
    // same goes for the stored time.
    const qint64 storedSize = query.value(7).toLongLong();
    item.hasGps = query.value(8).toInt();
    item.latitude = query.value(9).toFloat();
    item.longitude = query.value(10).toFloat();
    item.hasExif = query.value(11).toInt();
    item.takenTime = query.value(12).toLongLong();
    item.rating = query.value(13).toInt();
    item.imageCount = query.value(14).toInt();
    item.duration = query.value(15).toLongLong();
    item.make = query.value(16).toString().trimmed();
    item.model = query.value(17).toString().trimmed();
    // Empty parts are skipped, so an empty column gives an empty list and not a list with one
    // empty keyword.
    item.keywords = query.value(18).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    item.flag = query.value(19).toLongLong();
    const qint64 storedTime = query.value(20).toLongLong();
    const qint64 storedThumbnailSize = query.value(21).toLongLong();
    const qint64 storedThumbnailTime = query.value(22).toLongLong();
    item.thumbnailFlag = query.value(23).toLongLong();

    // A broken file has no thumbnail, and its row holds 0 for size and time. Setting both to 0
    // here makes the comparison match, so the file is not decoded again at every scan but only
    // after it has changed.
    if (item.thumbnailFlag == ThumbnailImage::StateBroken) {
        item.thumbnailSize = 0;
        item.thumbnailTime = 0;
    } else {
        // Size and time come from the thumbnail file itself, so one that was deleted or replaced
        // behind the database's back is noticed.
        if (!FileItem::fileStamp(thumbnailFilePath(item.imageId), &item.thumbnailSize, &item.thumbnailTime))
            item.needsUpdate = true;
    }
    // Any single difference is enough: the photo was changed, or the thumbnail is not the one the
    // row was written for.
    if (storedSize != item.fileSize || storedTime != item.modifyTime || storedThumbnailSize != item.thumbnailSize
        || storedThumbnailTime != item.thumbnailTime)
        item.needsUpdate = true;
    return true;
}

// Finds or creates the folder's row, then writes the file's row and gives the item both new ids.
// The item's ids change only when the insert has succeeded.
bool ThumbnailDatabase::insertDB(FileItem &item)
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    qint64 pathId = -1;
    {
        // In a scope of its own, so that the statement is finished before the next one writes.
        QSqlQuery &query = mConnection->prepared(statements().selectPathId);
        const FinishedAtEnd finished(query);
        query.addBindValue(nameValue(item.dirPath));
        if (!query.exec())
            return false;
        if (query.next())
            pathId = query.value(0).toLongLong();
    }
    if (pathId < 0) {
        QSqlQuery &query = mConnection->prepared(statements().insertPath);
        const FinishedAtEnd finished(query);
        query.addBindValue(nameValue(item.dirPath));
        // A new folder starts with the present time; with an older one the next pruning could
        // remove it at once.
        query.addBindValue(nowMs());
        if (!query.exec())
            return false;
        pathId = query.lastInsertId().toLongLong();
    }
    QSqlQuery &query = mConnection->prepared(statements().insertItem);
    const FinishedAtEnd finished(query);
    query.addBindValue(pathId);
    query.addBindValue(nameValue(item.fileName));
    bindColumns(query, item);
    if (!query.exec())
        return false;
    // Read back in any case: for a file that already had a row, the replacement is a new row.
    item.imageId = query.lastInsertId().toLongLong();
    item.pathId = pathId;
    return true;
}

bool ThumbnailDatabase::updateDB(FileItem &item)
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    QSqlQuery &query = mConnection->prepared(statements().updateItem);
    const FinishedAtEnd finished(query);
    bindColumns(query, item);
    query.addBindValue(item.imageId);
    // True means that the statement ran, which it also does when no row has this id.
    return query.exec();
}

// Brings one item up to date: reads its row, and if something differs or the caller asked for it,
// decodes the file and renews thumbnail and row. mMutex is not held throughout; selectDB(),
// insertDB() and updateDB() each lock for themselves, so other threads can query during the slow
// decode.
bool ThumbnailDatabase::updateThumbnail(FileItem &item, bool &valid)
{
    // Remembered before selectDB(), which may set the flag as well: an item handed in with
    // needsUpdate is renewed even if its row matches.
    const bool forced = item.needsUpdate;
    valid = true;
    if (!selectDB(item))
        return false;
    if (!forced && !item.needsUpdate)
        return true;
    // Left set, so the caller can tell a renewed item from one that was already current.
    item.needsUpdate = true;

    const ThumbnailImage reader(item.filePath);
    const QImage image = reader.image();
    // The row has to exist before the thumbnail is saved, because the file is named by its id. It
    // is written with what the item holds so far and completed by updateDB() at the end.
    if (item.imageId < 0 && !insertDB(item))
        return false;

    item.fileType = reader.fileType();
    const QSize size = reader.originalSize();
    item.width = size.width();
    item.height = size.height();
    item.hasGps = reader.hasGps() ? 1 : 0;
    // Cleared without a position, so that coordinates from the old row do not survive.
    item.latitude = reader.hasGps() ? reader.latitude() : 0.0f;
    item.longitude = reader.hasGps() ? reader.longitude() : 0.0f;
    item.hasExif = reader.hasExif() ? 1 : 0;
    item.takenTime = reader.takenTime();
    item.rating = reader.rating();
    item.imageCount = reader.imageCount();
    item.duration = reader.duration();
    item.make = reader.make();
    item.model = reader.model();
    item.keywords = reader.keywords();
    item.thumbnailFlag = reader.imageState();

    // The database may have been closed or its tables dropped during the decode; no thumbnail file
    // is written for a row that cannot be updated any more.
    if (!isValid())
        return false;
    FS::makePrivateFolder(thumbnailPath(item.imageId));
    if (image.isNull()) {
        item.thumbnailSize = 0;
        item.thumbnailTime = 0;
    } else {
        // If saving fails, both values are 0. The row then does not match a file on disk, or none
        // is found, and the next selectDB() asks for the thumbnail again.
        saveThumbnailImage(item.imageId, image, &item.thumbnailSize, &item.thumbnailTime);
    }
    return updateDB(item);
}

// Marks the folders as used now, then deletes those unused for 60 days together with their image
// rows. A path without a row is passed over and does not count as a failure.
bool ThumbnailDatabase::updatePathTime(const QList<QString> &paths)
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    const qint64 now = nowMs();
    bool ok = true;
    for (const QString &path : paths) {
        QSqlQuery &query = mConnection->prepared(statements().updatePathTime);
        const FinishedAtEnd finished(query);
        query.addBindValue(now);
        query.addBindValue(nameValue(path));
        // exec() stands first so that a failure for one folder does not keep the remaining ones
        // from being refreshed.
        ok = query.exec() && ok;
    }
    // Pruned only after every refresh succeeded; otherwise a folder in use could still have its
    // old time and be deleted.
    if (ok) {
        QSqlQuery &query = mConnection->prepared(statements().prunePaths);
        const FinishedAtEnd finished(query);
        // With now at 6000000000 the limit is 816000000, and folders with a smaller time go.
        query.addBindValue(now - kPruneAgeMs);
        query.exec();
    }
    return ok;
}

// True with an empty path means that the query ran but no row has this id; false means it could
// not be asked.
bool ThumbnailDatabase::filePathFromId(qint64 imageId, QString &path)
{
    path.clear();
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    QSqlQuery &query = mConnection->prepared(statements().selectFilePath);
    const FinishedAtEnd finished(query);
    query.addBindValue(imageId);
    if (!query.exec())
        return false;
    if (query.next()) {
        // Both parts go through nameOf(), since a name with raw bytes is stored as a blob and
        // would not come back intact as text.
        const QString folder = nameOf(query.value(0));
        const QString name = nameOf(query.value(1));
        if (!folder.isEmpty() && !name.isEmpty())
            path = folder + QLatin1Char('/') + name;
    }
    return true;
}

bool ThumbnailDatabase::deleteId(qint64 imageId, bool onlyUnflagged)
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    // With onlyUnflagged a flagged row stays. The test is part of the DELETE itself, so the flag
    // cannot change between looking and deleting. The result is also true when nothing was
    // deleted.
    QSqlQuery &query = mConnection->prepared(onlyUnflagged ? statements().deleteUnflaggedId : statements().deleteId);
    const FinishedAtEnd finished(query);
    query.addBindValue(imageId);
    return query.exec();
}

int ThumbnailDatabase::flag(const QString &path, bool *found)
{
    // Preset to false because 0 is returned both for a file without a flag and for one without a
    // row; found tells them apart.
    if (found)
        *found = false;
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return 0;
    QSqlQuery &query = mConnection->prepared(statements().selectFlag);
    const FinishedAtEnd finished(query);
    bindPath(query, path);
    if (!query.exec() || !query.next())
        return 0;
    if (found)
        *found = true;
    return query.value(0).toInt();
}

// Changes the flag of an existing row and creates none. A path without a row still gives true, and
// with notify the signal is sent for it too.
bool ThumbnailDatabase::setFlag(const QString &path, int flag, bool notify)
{
    {
        QMutexLocker lock(&mMutex);
        if (!_usable())
            return false;
        QSqlQuery &query = mConnection->prepared(statements().setFlag);
        const FinishedAtEnd finished(query);
        // The flag is the first placeholder of the statement, before the folder and name that
        // bindPath() adds.
        query.addBindValue(flag);
        bindPath(query, path);
        if (!query.exec())
            return false;
    }
    // Outside the locked block, so that a directly connected slot does not run with the mutex
    // held.
    if (notify)
        emit flagChanged(QList<QString>{path}, flag);
    return true;
}

void ThumbnailDatabase::emitFlagChanged(const QList<QString> &pathList, int flag)
{
    // Lets a caller that changed several files with notify off announce them all in one signal.
    emit flagChanged(pathList, flag);
}

// Makes the next scan renew the thumbnail by invalidating the stored time, then tells receivers
// that the file changed. The row's flag and metadata stay.
bool ThumbnailDatabase::setModified(const QString &path)
{
    {
        QMutexLocker lock(&mMutex);
        if (!_usable())
            return false;
        QSqlQuery &query = mConnection->prepared(statements().setModified);
        const FinishedAtEnd finished(query);
        bindPath(query, path);
        if (!query.exec())
            return false;
    }
    Q_EMIT fileModified(path);
    return true;
}

// Carries the flag of oldPath over to newPath after a copy or move. The new row is made from the
// file on disk with no thumbnail yet, so the next scan decodes it.
bool ThumbnailDatabase::setModifiedWithCopyFlag(const QString &newPath, const QString &oldPath, bool moved)
{
    bool foundOld = false;
    qint64 oldFlag = 0;
    {
        QMutexLocker lock(&mMutex);
        if (!_usable())
            return false;
        qint64 oldId = -1;
        {
            QSqlQuery &query = mConnection->prepared(statements().selectIdFlag);
            const FinishedAtEnd finished(query);
            bindPath(query, oldPath);
            if (query.exec() && query.next()) {
                foundOld = true;
                oldId = query.value(0).toLongLong();
                oldFlag = query.value(1).toLongLong();
            }
        }
        // After a move the flag belongs to the new name alone. Left on the old row, it would also
        // keep the old folder from being pruned. A copy leaves the old row as it is.
        if (foundOld && moved) {
            QSqlQuery &query = mConnection->prepared(statements().clearFlagOfId);
            const FinishedAtEnd finished(query);
            query.addBindValue(0);
            query.addBindValue(oldId);
            query.exec();
        }
    }
    // With no old row there is no flag to carry, and a row that newPath already has keeps its own.
    // The locked block has ended because setModified() and insertDB() take the mutex themselves.
    if (!foundOld)
        return setModified(newPath);
    FileItem item(newPath);
    // Set before the insert, which replaces any row of newPath together with the flag it had.
    item.flag = oldFlag;
    return insertDB(item);
}

bool ThumbnailDatabase::setVideoThumbnail(const QString &path, const QImage &image, int width, int height,
                                          qint64 duration, int thumbnailFlag)
{
    return _setMediaThumbnail(path, image, width, height, duration, thumbnailFlag, ThumbnailImage::FileVideo);
}

bool ThumbnailDatabase::setAudioThumbnail(const QString &path, const QImage &image, qint64 duration,
                                          int thumbnailFlag)
{
    // Sound has no picture size, so width and height are stored as 0.
    return _setMediaThumbnail(path, image, 0, 0, duration, thumbnailFlag, ThumbnailImage::FileAudio);
}

// Stores a thumbnail for a video or audio file that already has a row. The thumbnail state decides
// what is written: nothing but zeros for a broken file, a placeholder where the medium has no
// picture, or the given image. An unknown state, or a ready one with a null image, changes nothing
// and returns false.
bool ThumbnailDatabase::_setMediaThumbnail(const QString &path, const QImage &image, int width, int height,
                                           qint64 duration, int thumbnailFlag, int fileType)
{
    {
        QMutexLocker lock(&mMutex);
        if (!_usable())
            return false;
        qint64 imageId = -1;
        {
            QSqlQuery &query = mConnection->prepared(statements().selectIdType);
            const FinishedAtEnd finished(query);
            bindPath(query, path);
            // A row of another type is refused, so a video result does not overwrite the row of a
            // file listed as something else.
            if (!query.exec() || !query.next() || query.value(1).toInt() != fileType)
                return false;
            imageId = query.value(0).toLongLong();
        }
        QSqlQuery &query = mConnection->prepared(statements().updateMedia);
        const FinishedAtEnd finished(query);
        if (thumbnailFlag == ThumbnailImage::StateBroken) {
            // Zeros for width, height, duration, thumbnail size and thumbnail time. selectDB()
            // expects 0 for the last two in a broken row and then leaves the file alone.
            for (int i = 0; i < 5; ++i)
                query.addBindValue(0);
            query.addBindValue(thumbnailFlag);
        } else {
            QImage stored;
            if (thumbnailFlag == ThumbnailImage::StateMediaNone) {
                // One transparent pixel, saved as PNG because it has an alpha channel. With a real
                // file behind the row, size and time match at the next selectDB() and the medium
                // is not asked again.
                stored = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
                stored.fill(Qt::transparent);
            } else if (thumbnailFlag == ThumbnailImage::StateReady) {
                if (image.isNull())
                    return false;
                stored = image;
            } else {
                return false;
            }
            qint64 size = 0;
            qint64 time = 0;
            FS::makePrivateFolder(thumbnailPath(imageId));
            // Saved before the update runs, since the row needs the size and time of the finished
            // file.
            if (!saveThumbnailImage(imageId, stored, &size, &time))
                return false;
            query.addBindValue(width);
            query.addBindValue(height);
            query.addBindValue(duration);
            query.addBindValue(size);
            query.addBindValue(time);
            query.addBindValue(thumbnailFlag);
        }
        // The last placeholder in both cases, after the six column values.
        query.addBindValue(imageId);
        if (!query.exec())
            return false;
    }
    emit videoThumbnailChange(path);
    return true;
}

bool ThumbnailDatabase::saveThumbnailImage(qint64 imageId, const QImage &image, qint64 *size, qint64 *time)
{
    *size = 0;
    *time = 0;
    // JPEG has no transparency, so pictures with an alpha channel become PNG at default
    // compression and the others JPEG at quality 80. The file name has no extension; readers go by
    // the content.
    const bool alpha = image.hasAlphaChannel();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, alpha ? "png" : "jpeg", alpha ? -1 : 80))
            return false;
    }
    // A new file renamed over the old one: the cache thread may be decoding the
    // old one at this moment, and must never see half a picture. Not synced to
    // disk: a thumbnail lost to a crash no longer matches its row's size and time,
    // and is made again by the next scan. Readable by its owner alone from the start,
    // as the photo it shows may be.
    const QString path = thumbnailFilePath(imageId);
    if (!FS::replacePrivateFile(path, bytes, false))
        return false;
    // Read back from the file instead of taken from the buffer and the clock, because selectDB()
    // later compares with exactly these values.
    FileItem::fileStamp(path, size, time);
    return true;
}

QString ThumbnailDatabase::thumbnailBasePath() const
{
    return mDataPath + QStringLiteral("/thumbnails");
}

QString ThumbnailDatabase::thumbnailPath(qint64 imageId) const
{
    // Spreads the files over at most 1000 folders for ids from 0 up: 1234567 / 1000 is 1234, and
    // 1234 % 1000 gives folder 234. Ids below 1000 go to folder 0.
    return thumbnailBasePath() + QStringLiteral("/%1").arg((imageId / 1000) % 1000);
}

QString ThumbnailDatabase::thumbnailFilePath(qint64 imageId) const
{
    // Id 1234567 is stored as "234/1234567". The path follows from the id alone, so it needs no
    // query and no lock.
    return thumbnailPath(imageId) + QStringLiteral("/%1").arg(imageId);
}

// Forgets what can be made again. Rows without a flag are deleted; flagged ones stay, but with
// their thumbnail columns at 0, which makes the next scan renew them.
bool ThumbnailDatabase::resetTables()
{
    QMutexLocker lock(&mMutex);
    if (!_usable())
        return false;
    {
        QSqlQuery &query = mConnection->prepared(statements().deleteUnflagged);
        const FinishedAtEnd finished(query);
        query.exec();
    }
    QSqlQuery &query = mConnection->prepared(statements().resetThumbnails);
    const FinishedAtEnd finished(query);
    return query.exec();
}

bool ThumbnailDatabase::deleteTables()
{
    QMutexLocker lock(&mMutex);
    // Tests mOpen alone and not _usable(), so a second call is accepted as well.
    if (!mOpen)
        return false;
    // Set before the tables go and not cleared again, so from here on _usable() is false and no
    // operation queries tables that are gone.
    mTablesDeleted = true;
    dropTables();
    return true;
}

bool ThumbnailDatabase::deleteThumbnailImages()
{
    // The rows are not touched. Their thumbnail files are then missing, so selectDB() marks the
    // items for an update; rows of broken files have none and stay as they are.
    removeTree(thumbnailBasePath());
    return true;
}

qint64 ThumbnailDatabase::thumbnailDirectorySize() const
{
    // Adds up file sizes in bytes by walking the whole tree at each call; a missing folder gives
    // 0.
    return treeSize(thumbnailBasePath());
}

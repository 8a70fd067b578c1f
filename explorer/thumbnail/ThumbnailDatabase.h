#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class CoSqlConnection;
class FileItem;
class QSqlDatabase;

// The media database: what the thumbnail engine knows of every file it has read
// (one row per file in IMAGES3, one per folder in PATH3) in "media.sqlite" in the
// application data folder, and one thumbnail file per row below "thumbnails"
// beside it, named by the row's image id. A process-wide singleton that any thread
// may call: one mutex serialises every query, each thread works through a
// connection of its own, and signals are emitted after the mutex is released.
class ThumbnailDatabase : public QObject
{
    Q_OBJECT

public:
    static ThumbnailDatabase *instance();

    // Whether opening succeeded and the tables have not been dropped since.
    bool isValid() const;

    // Looks the file up by dirPath and fileName and copies the row into the item;
    // sets needsUpdate when there is no row or it is out of date (the file's size or
    // time, or the thumbnail file, differ from what was stored). False when the
    // query fails.
    bool selectDB(FileItem &item);
    // Stores a row for the item (replacing one of the same folder and name), adding
    // the folder row when needed; sets imageId and pathId.
    bool insertDB(FileItem &item);
    // Rewrites every column but the ids and the name of the item's row.
    bool updateDB(FileItem &item);
    // Brings the item's row and thumbnail file up to date, reading the file with the
    // embedded reader when the row is missing or stale or needsUpdate was set.
    // valid is always set to true. False when the database could not be used.
    bool updateThumbnail(FileItem &item, bool &valid);
    // Stamps the folders just scanned with the current time and removes folders not
    // scanned for 60 days (with their file rows) unless one of their files carries a
    // pick/reject flag.
    bool updatePathTime(const QList<QString> &paths);
    // path is emptied, then set to the file of the row when there is one; true
    // whenever the query ran.
    bool filePathFromId(qint64 imageId, QString &path);
    bool deleteId(qint64 imageId, bool onlyUnflagged);

    // The pick/reject flag of the file's row; 0 when there is none.
    int flag(const QString &path, bool *found = nullptr);
    bool setFlag(const QString &path, int flag, bool notify);
    void emitFlagChanged(const QList<QString> &pathList, int flag);
    // Marks the file's thumbnail stale, so that the next scan reads it again, and
    // tells the folders shown (fileModified).
    bool setModified(const QString &path);
    // After a copy, move or rename: the new file gets the old one's flag (a move
    // takes it from the old row).
    bool setModifiedWithCopyFlag(const QString &newPath, const QString &oldPath, bool moved);
    // Complete the deferred thumbnail of a video or audio row: state 0 stores image,
    // 4 a transparent placeholder, 2 marks it broken.
    bool setVideoThumbnail(const QString &path, const QImage &image, int width, int height, qint64 duration,
                           int thumbnailFlag);
    bool setAudioThumbnail(const QString &path, const QImage &image, qint64 duration, int thumbnailFlag);

    // Writes the thumbnail file of the id (PNG with alpha, else JPEG at quality 80)
    // under a temporary name and renames it into place; size and time are those of
    // the new file, both 0 on failure.
    bool saveThumbnailImage(qint64 imageId, const QImage &image, qint64 *size, qint64 *time);
    QString thumbnailBasePath() const;
    QString thumbnailPath(qint64 imageId) const;
    QString thumbnailFilePath(qint64 imageId) const;

    // The cache purge: drops every unflagged row and resets the thumbnails of the
    // flagged ones.
    bool resetTables();
    // The full reset: drops the tables; every query fails until the next start.
    bool deleteTables();
    bool deleteThumbnailImages();
    qint64 thumbnailDirectorySize() const;

    // The journal mode of the connections opened from now on ("WAL" unless set);
    // for the benchmark, before the first instance().
    static void setJournalMode(const QString &mode);

Q_SIGNALS:
    void flagChanged(QList<QString> pathList, int flag);
    void videoThumbnailChange(QString path);
    // setModified marked the file's row: the file was rewritten by this program.
    void fileModified(QString path);

private:
    ThumbnailDatabase();
    ~ThumbnailDatabase() override;

    // Open and the tables still there; read under the mutex by the query operations.
    bool _usable() const;
    QSqlDatabase _database();
    bool createTables();
    bool dropTables();
    void _open();
    bool _moveAsideCorrupt();
    bool _setMediaThumbnail(const QString &path, const QImage &image, int width, int height, qint64 duration,
                            int thumbnailFlag, int fileType);
    static void _onApplicationEnd();

    QString mDataPath;
    std::unique_ptr<CoSqlConnection> mConnection;
    mutable QMutex mMutex;
    std::atomic<bool> mOpen{false};
    std::atomic<bool> mTablesDeleted{false};

    static ThumbnailDatabase *mInstance;
    static QMutex mInstanceLock;
};

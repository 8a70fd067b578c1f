#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDebug;

namespace IMG {
class Exif;
}

// One file of a folder listing: what the file system, the media database and the
// embedded reader know about it. A plain value record without thread affinity;
// copies share their strings and list until one side changes them.
class FileItem
{
public:
    FileItem();
    // The entry of one file: names, suffix, format class, size and modification
    // time, and the identity of the item at its name. Nothing else is read.
    explicit FileItem(const QString &path);
    FileItem(const FileItem &other) = default;
    FileItem &operator=(const FileItem &other) = default;
    virtual ~FileItem();

    // Takes over what metadata alone can give: GPS flag and position, metadata
    // flag, rating, make, model and keywords. Every other field is left alone.
    void setExif(const IMG::Exif &exif);

    // The capture time for display, sorting and filtering (the stored wall-clock
    // reading shown unchanged in local time); the modification time when unknown.
    QDateTime takenDateTime() const;
    QDateTime lastModifiedDateTime() const;

    // The size and modification time (milliseconds since the epoch) of the file a
    // path names, following links; false, with both 0, when there is none. Costs one
    // file status call and no time-zone work, so scans may call it per file.
    static bool fileStamp(const QString &path, qint64 *size, qint64 *modified);

    // The format class of a suffix: 1 JPEG, 2 PNG, 3 GIF, 4 TIFF, 5 SVG, 6 project
    // file, 0 anything else.
    static int formatTypeOfSuffix(const QString &suffix);

    // Registers "FileItem" and "QList<FileItem>" (a list in a QVariant can be
    // iterated element by element); models call it before they connect queued
    // signals that carry entries. Calling it again does nothing more.
    static void registerMetaTypes();

    qint64 imageId = -1;
    qint64 pathId = -1;
    QString dirPath;
    QString fileName;
    QString filePath;
    QString baseName;
    QString suffix;
    qint32 formatType = 0;
    qint32 fileType = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 hasGps = 0;
    float latitude = 0.0f;
    float longitude = 0.0f;
    qint32 hasExif = 0;
    // Capture time: the camera's wall clock counted as UTC milliseconds; 0 or less
    // when unknown.
    qint64 takenTime = 0;
    qint32 rating = 0;
    qint32 imageCount = 1;
    qint64 duration = 0;
    QString make;
    QString model;
    QStringList keywords;
    qint64 flag = 0;
    qint64 fileSize = 0;
    qint64 modifyTime = 0;
    // The device and inode of the item at the name itself (a link's own, not what it
    // shows) when it was listed: what a delete the user chooses must still find
    // there. 0 where unknown.
    quint64 device = 0;
    quint64 inode = 0;
    qint64 thumbnailSize = 0;
    qint64 thumbnailTime = 0;
    qint64 thumbnailFlag = 0;
    qint32 row = -1;
    qint32 previousRow = -1;
    bool selected = false;
    bool refreshCache = false;
    bool needsUpdate = false;
};

// "imageId,pathId,filePath".
QDebug operator<<(QDebug debug, const FileItem &item);

Q_DECLARE_METATYPE(FileItem)

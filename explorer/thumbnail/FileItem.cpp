/*
 * Builds the record of one file from its path and fills in what metadata gives. The path
 * constructor splits the name, looks up the format class and asks the file system for identity,
 * size and time. fileStamp() does the size and time part alone and also supplies them for links.
 * Sizes and times that can't be read stay 0.
 */
#include "FileItem.h"

#include "IMGExif.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

FileItem::FileItem() = default;

FileItem::FileItem(const QString &path)
{
    const QFileInfo info(path);
    dirPath = info.absolutePath();
    fileName = info.fileName();
    filePath = info.absoluteFilePath();
    // Split at the last dot, so ".profile" has an empty base name.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.b.jpg" gives the base name "a.b" and the suffix "jpg"; a name without a dot keeps an
    // empty suffix, which maps to format class 0.
    if (dot < 0) {
        baseName = fileName;
    } else {
        baseName = fileName.left(dot);
        suffix = fileName.mid(dot + 1);
    }
    formatType = formatTypeOfSuffix(suffix);
    // One call where the name holds no link, as it mostly does; the stamp is that of
    // what a link shows.
    struct stat st;
    // lstat() describes the name itself, so device and inode are a link's own. When it fails,
    // identity, size and time keep their defaults of 0.
    if (filePath.isEmpty() || ::lstat(QFile::encodeName(filePath).constData(), &st) != 0)
        return;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    if (S_ISLNK(st.st_mode)) {
        fileStamp(filePath, &fileSize, &modifyTime);
        return;
    }
    fileSize = qint64(st.st_size);
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345. fileStamp() must
    // round the same way, because its results are compared with this value.
    modifyTime = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

bool FileItem::fileStamp(const QString &path, qint64 *size, qint64 *modified)
{
    struct stat st;
    // Both outputs are written on either path, so neither pointer may be null.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *size = 0;
        *modified = 0;
        return false;
    }
    *size = qint64(st.st_size);
    *modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return true;
}

FileItem::~FileItem() = default;

int FileItem::formatTypeOfSuffix(const QString &suffix)
{
    static const QHash<QString, int> table = {
        {QStringLiteral("JPG"), 1}, {QStringLiteral("JPEG"), 1}, {QStringLiteral("PNG"), 2},
        {QStringLiteral("GIF"), 3}, {QStringLiteral("TIF"), 4},  {QStringLiteral("TIFF"), 4},
        {QStringLiteral("SVG"), 5}, {QStringLiteral("SVGZ"), 5}, {QStringLiteral("LVQPRJ"), 6},
    };
    // Upper-casing makes the lookup ignore case, so "jpg" and "JPG" both give 1.
    return table.value(suffix.toUpper(), 0);
}

void FileItem::setExif(const IMG::Exif &exif)
{
    const IMG::ExifGpsTag gps = exif.gpsTag();
    // Without a valid position the old coordinates stay as they were, so hasGps has to be tested
    // before they are used.
    hasGps = gps.valid ? 1 : 0;
    // The flag promises a position, so a known one comes with it.
    if (gps.valid) {
        latitude = gps.latitude;
        longitude = gps.longitude;
    }
    hasExif = exif.empty() ? 0 : 1;
    rating = exif.value(IMG::Exif::TagRating).toInt();
    make = exif.value(IMG::Exif::TagMake).toString();
    model = exif.value(IMG::Exif::TagModel).toString();
    keywords = exif.value(IMG::Exif::TagKeywords).toStringList();
}

QDateTime FileItem::takenDateTime() const
{
    if (takenTime <= 0)
        return lastModifiedDateTime();
    const qint64 offsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    return QDateTime::fromMSecsSinceEpoch(takenTime - offsetMs, Qt::LocalTime);
}

QDateTime FileItem::lastModifiedDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(modifyTime, Qt::LocalTime);
}

void FileItem::registerMetaTypes()
{
    // Qt gives a registered list type its sequential-iterable conversion.
    qRegisterMetaType<FileItem>("FileItem");
    qRegisterMetaType<QList<FileItem>>("QList<FileItem>");
}

QDebug operator<<(QDebug debug, const FileItem &item)
{
    // The path is substituted last, so that a "%1" inside a file name is not taken for a marker.
    debug << QStringLiteral("%1,%2,%3").arg(item.imageId).arg(item.pathId).arg(item.filePath);
    return debug;
}

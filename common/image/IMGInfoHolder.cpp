/*
 * Holds the facts of one file as a plain value and turns them into display text. One constructor
 * looks the file up on disk, the other takes each field from its caller; after that the display
 * methods work from the stored fields and do not go back to the file. An unknown or non-positive
 * number becomes an empty string. The summary gathers these texts, the metadata tags and, on
 * request, the thumbnail and colour profile into label and value lines.
 */
#include "IMGInfoHolder.h"

#include "CoLanguage.h"
#include "CoStringUtil.h"
#include "DateTimeUtil.h"
#include "FS.h"
#include "IMGLcms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>


namespace IMG {

namespace {

const QSize kThumbnailBound(100, 100);

// Zero stands for an unknown time and gives an empty string, as does a time before 1970. Other
// values are shown in local time.
QString timeString(qint64 seconds)
{
    if (seconds <= 0)
        return QString();
    return DateTimeUtil::toDateTimeString(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime));
}

// Appends nothing when the profile is empty or cannot be opened, so the caller need not check
// first.
void addProfileLines(const QByteArray &icc, InfoLines &lines)
{
    if (icc.isEmpty())
        return;
    const Lcms::Profile profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!profile.handle)
        return;
    // The signature's four bytes as letters, most significant first ("RGB ").
    const quint32 space = quint32(cmsGetColorSpace(profile.handle));
    QString spaceText;
    // A signature of 0x47524159 gives 0x47 at shift 24, then 0x52, 0x41 and 0x59, which reads
    // "GRAY".
    for (int shift = 24; shift >= 0; shift -= 8)
        spaceText += QLatin1Char(char((space >> shift) & 0xff));
    lines.append({QObject::tr("metadata/colorspace"), spaceText});
    const struct
    {
        cmsInfoType type;
        const char *key;
    } infos[] = {
        {cmsInfoDescription, QT_TR_NOOP("iccprofile/description")},
        {cmsInfoManufacturer, QT_TR_NOOP("iccprofile/manufacturer")},
        {cmsInfoModel, QT_TR_NOOP("iccprofile/model")},
        {cmsInfoCopyright, QT_TR_NOOP("iccprofile/copyright")},
    };
    for (const auto &info : infos) {
        char buffer[128] = {};
        const cmsUInt32Number length =
            cmsGetProfileInfoASCII(profile.handle, info.type, "en", "us", buffer, sizeof(buffer));
        // The profile has no such text, so its line is left out rather than shown blank.
        if (length == 0)
            continue;
        // The library ends the text within the buffer; the bound keeps a broken
        // profile from reading past it.
        const QString text = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof(buffer)))).trimmed();
        if (!text.isEmpty())
            lines.append({QObject::tr(info.key), text});
    }
    // Added for each profile that opens, even one with none of the four texts.
    lines.append({QObject::tr("file/size"), CoStringUtil::sizeToString(icc.size())});
}

} // namespace

InfoHolder::InfoHolder() = default;

// For a missing file the name and folder still come from the path, while the size stays 0 and
// exist() gives false.
InfoHolder::InfoHolder(const QString &path, const QSize &imageSize, const QPoint &dpi, qint64 duration,
                       const Exif &exif)
    : mImageSize(imageSize), mDpi(dpi), mDuration(duration), mExif(exif)
{
    const QFileInfo info(path);
    mExist = info.exists();
    mFileName = info.fileName();
    mFilePath = info.absolutePath();
    mFileSize = info.size();
    qint64 created = 0;
    qint64 modified = 0;
    // Read into locals, so that a failed call leaves both fields at 0, which is displayed as
    // empty.
    if (FS::getFileTime(path, created, modified)) {
        mCreatedTime = created;
        mModifiedTime = modified;
    }
}

// Marks the picture as existing without looking at the disk. No resolution is passed, so it stays
// 0, 0 and dpiString() is empty.
InfoHolder::InfoHolder(const QString &folder, const QString &fileName, qint64 fileSize, qint64 createdTime,
                       qint64 modifiedTime, const QSize &imageSize, qint64 duration, const Exif &exif)
    : mExist(true), mFilePath(folder), mFileName(fileName), mFileSize(fileSize), mCreatedTime(createdTime),
      mModifiedTime(modifiedTime), mImageSize(imageSize), mDuration(duration), mExif(exif)
{
}

QString InfoHolder::fileSizeString(bool detailed) const
{
    if (mFileSize <= 0)
        return QString();
    const QString size = CoStringUtil::sizeToString(mFileSize);
    if (!detailed)
        return size;
    // The exact byte count in brackets is grouped by the rules of the program's language.
    return QStringLiteral("%1 (%2)").arg(size, QLocale(CoLanguage::lang()).toString(mFileSize));
}

QString InfoHolder::createdTimeString() const
{
    return timeString(mCreatedTime);
}

QString InfoHolder::modifiedTimeString() const
{
    return timeString(mModifiedTime);
}

QString InfoHolder::imageSizeString() const
{
    if (mImageSize.width() < 1 || mImageSize.height() < 1)
        return QString();
    return QStringLiteral("%1 x %2").arg(mImageSize.width()).arg(mImageSize.height());
}

// Equal densities are shown once: 300 and 300 give "300", 300 and 150 give "300, 150".
QString InfoHolder::dpiString() const
{
    if (mDpi.x() < 1 || mDpi.y() < 1)
        return QString();
    if (mDpi.x() == mDpi.y())
        return QString::number(mDpi.x());
    return QStringLiteral("%1, %2").arg(mDpi.x()).arg(mDpi.y());
}

QString InfoHolder::durationString() const
{
    if (mDuration <= 0)
        return QString();
    const qint64 seconds = mDuration / 1000;
    // 93784000 ms are 93784 seconds, shown as "26:03:04"; QTime would be invalid from 24 hours on.
    if (seconds >= 24 * 3600) {
        // Longer than a time of day can hold: hours counted on.
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    // Part seconds are cut off by the formats, not rounded: 65500 ms give "01:05", and 3725000 ms
    // give "01:02:05".
    const QTime time(int((seconds / 3600) % 60), int((seconds / 60) % 60), int(seconds % 60), int(mDuration % 1000));
    return time.toString(seconds >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss"));
}

InfoSummary InfoHolder::summary(int flags) const
{
    InfoSummary s;
    s.fileLines.append({QObject::tr("file/name"), mFileName});
    s.fileLines.append({QObject::tr("file/location"), mFilePath});
    s.fileLines.append({QObject::tr("file/dimensions"), imageSizeString()});
    if (mDuration > 0)
        s.fileLines.append({QObject::tr("av/duration"), durationString()});
    s.fileLines.append({QObject::tr("file/filesize"), fileSizeString(true)});
    s.fileLines.append({QObject::tr("file/ctime"), createdTimeString()});
    s.fileLines.append({QObject::tr("file/mtime"), modifiedTimeString()});
    // The thumbnail and the profile both come from the metadata, so without it the flags have no
    // effect.
    if (mExif.empty())
        return s;

    const QList<ExifTag> tags = mExif.tagList();
    for (const ExifTag &tag : tags) {
        if (tag.key == Exif::TagDateTimeModified || tag.key == Exif::TagGps)
            continue;
        // The raw variants appear only when the caller asks for them with WithRawTags.
        if (!(flags & WithRawTags) && (tag.key == Exif::TagFocalLengthRaw || tag.key == Exif::TagSubjectDistanceRaw ||
                                       tag.key == Exif::TagLensModelRaw))
            continue;
        QString value = tag.displayValue;
        if (tag.key == Exif::TagDateTimeOriginal || tag.key == Exif::TagDateTimeDigitized) {
            const QDateTime dateTime = mExif.dateTime(tag.key);
            // Uses the same format as the file times above; a date that cannot be parsed keeps the
            // tag's own text.
            if (dateTime.isValid())
                value = DateTimeUtil::toDateTimeString(dateTime);
        }
        s.metadataLines.append({tag.name, value});
    }
    if (flags & WithThumbnail) {
        QSize size;
        const QImage thumbnail = mExif.thumbnail(kThumbnailBound, &size);
        // Without a thumbnail the summary keeps its null image and its size of -1, -1.
        if (!thumbnail.isNull()) {
            s.thumbnail = thumbnail;
            s.thumbnailSize = size;
        }
    }
    if (flags & WithColorProfile)
        addProfileLines(mExif.iccProfile(), s.iccLines);
    return s;
}

} // namespace IMG

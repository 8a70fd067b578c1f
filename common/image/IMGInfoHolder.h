#pragma once

#include "IMGExif.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>

namespace IMG {

using InfoLines = QList<QPair<QString, QString>>;

// What the information panes show of one file, as label and value lines.
struct InfoSummary
{
    InfoLines fileLines;
    InfoLines metadataLines;
    InfoLines iccLines;
    QSize thumbnailSize{-1, -1};
    QImage thumbnail;
};

// Everything the information panes show about one file: where it is, its size on
// disk and in pixels, its times, resolution, play length and metadata, with their
// display texts. A plain value: copies are complete, so they may cross threads.
class InfoHolder
{
public:
    enum SummaryFlag { WithThumbnail = 1, WithColorProfile = 2, WithRawTags = 4 };

    InfoHolder();
    // Reads the file's name, folder, size and times once, now.
    InfoHolder(const QString &path, const QSize &imageSize, const QPoint &dpi, qint64 duration, const Exif &exif);
    // A picture without a file of its own: every field as given.
    InfoHolder(const QString &folder, const QString &fileName, qint64 fileSize, qint64 createdTime,
               qint64 modifiedTime, const QSize &imageSize, qint64 duration, const Exif &exif);

    bool exist() const { return mExist; }
    // The folder that holds the file, not the file's own path.
    QString filePath() const { return mFilePath; }
    QString fileName() const { return mFileName; }
    qint64 fileSize() const { return mFileSize; }
    // Seconds since 1970 UTC; 0 when unknown.
    qint64 createdTime() const { return mCreatedTime; }
    qint64 modifiedTime() const { return mModifiedTime; }
    QSize imageSize() const { return mImageSize; }
    QPoint dpi() const { return mDpi; }
    bool hasDpi() const { return mDpi.x() > 0 && mDpi.y() > 0; }
    // Milliseconds; 0 for still images.
    qint64 duration() const { return mDuration; }
    const Exif &exif() const { return mExif; }

    QString fileSizeString(bool detailed) const;
    QString createdTimeString() const;
    QString modifiedTimeString() const;
    QString imageSizeString() const;
    QString dpiString() const;
    QString durationString() const;

    InfoSummary summary(int flags) const;

private:
    bool mExist = false;
    QString mFilePath;
    QString mFileName;
    qint64 mFileSize = 0;
    qint64 mCreatedTime = 0;
    qint64 mModifiedTime = 0;
    QSize mImageSize{0, 0};
    QPoint mDpi{0, 0};
    qint64 mDuration = 0;
    Exif mExif;
};

} // namespace IMG

Q_DECLARE_METATYPE(IMG::InfoHolder)

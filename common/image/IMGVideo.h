#pragma once

#include "IMGFormat.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace IMG {

// One row of a media table: upper-case name, lower-case format id and the file
// extensions (without the dot) in lookup order.
class MediaFormat
{
public:
    MediaFormat() = default;
    MediaFormat(const QString &name, const QString &format, const QStringList &extensions);
    // The extension is added only when it is not empty.
    MediaFormat(const QString &name, const QString &format, const QString &extension);

    QString name;
    QString format;
    QStringList extensions;
};

class VideoFormat : public MediaFormat
{
public:
    using MediaFormat::MediaFormat;
    // The whole table in order; filled once, read-only afterwards.
    static const QList<VideoFormat> &list();
    static QStringList formatList();
};

class AudioFormat : public MediaFormat
{
public:
    using MediaFormat::MediaFormat;
    static const QList<AudioFormat> &list();
    static QStringList formatList();
};

QList<VideoFormat> createVideoFormatList();
QList<AudioFormat> createAudioFormatList();

extern template class FormatLookup<VideoFormat>;
extern template class FormatLookup<AudioFormat>;

// Which files are video clips, by extension.
class Video : public FormatLookup<VideoFormat>
{
public:
    // A still of the clip within a square of side int(sqrt(maxPixels)), with its
    // displayed frame size and its duration in milliseconds (each pointer may be
    // null). Null when the clip has no picture to give.
    static QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration);
    // The media previews' picture of a clip (from within it) or of an audio file
    // (its cover), within maxPixels, with the upright stream size and the duration
    // in milliseconds (each pointer may be null; both are left alone when the file
    // cannot be opened). Synchronous and bounded to about two seconds. Null when
    // there is no picture.
    static QImage grabFrame(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration);
};

// Which files are audio clips, by extension.
class Audio : public FormatLookup<AudioFormat>
{
};

} // namespace IMG

#pragma once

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

// The lookups over one media table. Every comparison ignores case and the first
// matching row in table order wins. The name lookups take a row's name; since every
// name is its format id in capitals, a format id finds its own row.
template <typename Row>
class MediaLookup
{
public:
    static QStringList formatList();
    static QString extensionFromFormat(const QString &format);
    static QStringList extensionListFromFormat(const QString &format);
    static QStringList extensionListFromFormatList(const QStringList &formats);
    static QString formatFromExtension(const QString &extension);
    static QString formatFromFilePath(const QString &path);
};

extern template class MediaLookup<VideoFormat>;
extern template class MediaLookup<AudioFormat>;

// Which files are video clips, by extension.
class Video : public MediaLookup<VideoFormat>
{
public:
    // A still of the clip within a square of side int(sqrt(maxPixels)), with its
    // displayed frame size and its duration in milliseconds (each pointer may be
    // null). Null when the clip has no picture to give.
    static QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration);
};

// Which files are audio clips, by extension.
class Audio : public MediaLookup<AudioFormat>
{
};

} // namespace IMG

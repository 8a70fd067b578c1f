#include "IMGVideo.h"

#include "IMGFormat.h"
#include "IMGSys.h"

namespace IMG {

MediaFormat::MediaFormat(const QString &name, const QString &format, const QStringList &extensions)
    : name(name), format(format), extensions(extensions)
{
}

MediaFormat::MediaFormat(const QString &name, const QString &format, const QString &extension)
    : name(name), format(format)
{
    if (!extension.isEmpty())
        extensions << extension;
}

QList<VideoFormat> createVideoFormatList()
{
    QList<VideoFormat> rows;
    rows << VideoFormat(QStringLiteral("MPEG4"), QStringLiteral("mpeg4"), QStringList{"mp4", "mpg4"});
    rows << VideoFormat(QStringLiteral("MOV"), QStringLiteral("mov"), QStringLiteral("mov"));
    rows << VideoFormat(QStringLiteral("MKV"), QStringLiteral("mkv"), QStringLiteral("mkv"));
    rows << VideoFormat(QStringLiteral("M4V"), QStringLiteral("m4v"), QStringLiteral("m4v"));
    rows << VideoFormat(QStringLiteral("MPEG"), QStringLiteral("mpeg"), QStringList{"mpg", "mpeg"});
    // The remaining rows are named after their one extension.
    static const char *const plain[] = {"MP2",  "3GP",  "3GP2", "3GPP", "3G2", "AVI", "WEBM", "TS",  "M2TS", "M2T",
                                        "ASF",  "WMV",  "DIVX", "OGV",  "OGM", "OGX", "QT",   "QTZ", "SWF",  "SKM",
                                        "FLI",  "FLC",  "FLX",  "FLV",  "F4V", "MXF", "DV",   "DVD", "DXA",  "GXF",
                                        "H264", "MTS",  "RM",   "RMVB", "RV",  "TP",  "VCD",  "VFW", "VOB",  "XVID"};
    for (const char *name : plain) {
        const QString upper = QString::fromLatin1(name);
        const QString lower = upper.toLower();
        rows << VideoFormat(upper, lower, lower);
    }
    return rows;
}

QList<AudioFormat> createAudioFormatList()
{
    return {AudioFormat(QStringLiteral("MP3"), QStringLiteral("mp3"), QStringLiteral("mp3")),
            AudioFormat(QStringLiteral("WAV"), QStringLiteral("wav"), QStringLiteral("wav")),
            AudioFormat(QStringLiteral("OGG"), QStringLiteral("ogg"), QStringLiteral("ogg")),
            AudioFormat(QStringLiteral("M4A"), QStringLiteral("m4a"), QStringLiteral("m4a"))};
}

// Function-local statics are filled exactly once, even when two threads ask first.
const QList<VideoFormat> &VideoFormat::list()
{
    static const QList<VideoFormat> table = createVideoFormatList();
    return table;
}

const QList<AudioFormat> &AudioFormat::list()
{
    static const QList<AudioFormat> table = createAudioFormatList();
    return table;
}

template <typename Row>
QStringList MediaLookup<Row>::formatList()
{
    QStringList ids;
    for (const Row &row : Row::list())
        ids << row.format;
    return ids;
}

namespace {

template <typename Row>
const Row *byName(const QString &name)
{
    for (const Row &row : Row::list()) {
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

template <typename Row>
QString MediaLookup<Row>::extensionFromFormat(const QString &format)
{
    const Row *row = byName<Row>(format);
    return row && !row->extensions.isEmpty() ? row->extensions.constFirst() : QString();
}

template <typename Row>
QStringList MediaLookup<Row>::extensionListFromFormat(const QString &format)
{
    const Row *row = byName<Row>(format);
    return row ? row->extensions : QStringList();
}

template <typename Row>
QStringList MediaLookup<Row>::extensionListFromFormatList(const QStringList &formats)
{
    QStringList extensions;
    for (const QString &format : formats)
        extensions << extensionListFromFormat(format);
    return extensions;
}

template <typename Row>
QString MediaLookup<Row>::formatFromExtension(const QString &extension)
{
    if (extension.isEmpty())
        return QString();
    for (const Row &row : Row::list()) {
        if (row.extensions.contains(extension, Qt::CaseInsensitive))
            return row.format;
    }
    return QString();
}

template <typename Row>
QString MediaLookup<Row>::formatFromFilePath(const QString &path)
{
    return formatFromExtension(Format::extensionOfPath(path));
}

template class MediaLookup<VideoFormat>;
template class MediaLookup<AudioFormat>;

QStringList VideoFormat::formatList()
{
    return MediaLookup<VideoFormat>::formatList();
}

QStringList AudioFormat::formatList()
{
    return MediaLookup<AudioFormat>::formatList();
}

QImage Video::readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration)
{
    QSize frameSize(0, 0);
    qint64 length = 0;
    const QImage picture = VideoSys::readThumbnail(path, maxPixels, &frameSize, &length);
    if (size)
        *size = frameSize;
    if (duration)
        *duration = length;
    return picture;
}

} // namespace IMG

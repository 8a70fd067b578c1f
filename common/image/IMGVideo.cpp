/*
 * Builds the tables of video and audio formats and passes picture requests for clips on to
 * VideoSys. Each table is made by its create function on the first call of list() and shared
 * read-only from then on. The two picture calls keep no state here; they differ in what the
 * caller's size and duration hold after a failure.
 */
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
        // The table entry serves as the name unchanged and, in lower case, as both format id and
        // extension: "WEBM" gives WEBM, webm, webm. A new entry must therefore be written in upper
        // case.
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

QStringList VideoFormat::formatList()
{
    return FormatLookup<VideoFormat>::formatList();
}

QStringList AudioFormat::formatList()
{
    return FormatLookup<AudioFormat>::formatList();
}

QImage Video::readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration)
{
    // VideoSys writes only what it learns, so these starting values are what a caller gets for a
    // file that does not open: 0 x 0 and 0 ms, not its own old values.
    QSize frameSize(0, 0);
    qint64 length = 0;
    const QImage picture = VideoSys::readThumbnail(path, maxPixels, &frameSize, &length);
    // Filled in even when the picture is null, since size and duration may be known although no
    // frame decoded.
    if (size)
        *size = frameSize;
    if (duration)
        *duration = length;
    return picture;
}

QImage Video::grabFrame(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration)
{
    // The pointers go straight through, so early failures leave the caller's values alone; an
    // audio file without a cover sets the duration but not the size.
    return VideoSys::grabFrame(path, maxPixels, size, duration);
}

} // namespace IMG

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct AVFormatContext;
struct AVIOContext;
struct AVIOInterruptCB;
struct AVStream;

namespace IMG {

class DecodeBudget;
class ExifGpsTag;

// The system image reader layer. Formats are told by content and given the ids of
// the format table; JPEG goes through our own decoder (embedded RGB profiles and
// CMYK into sRGB), PNG, GIF, TIFF, BMP, PSD and WebP through the image layer's own
// readers (profiles converted into sRGB), sizes included: none of them is handed to
// the toolkit's readers. HEIF and HEIC go through libheif. The stored orientation is
// applied, so everything comes back upright. Camera raw files are recognised here
// but developed by IMG::Raw. All functions are re-entrant.
class Sys
{
public:
    // Format id of the file by content ("jpeg", "png", "gif", "bmp", "tiff", "psd",
    // "webp", "raw.<maker>", "raw.heif"), or empty. TIFF-shaped camera raw files are told
    // by their DNG version tag or, failing that, by a raw extension.
    static QString format(const QString &path);
    // The id that the first bytes of a file (64 are enough) show.
    static QString formatFromHeader(const QByteArray &head);

    // The pixel size as the file shows it upright; (-1, -1) when the file is not an
    // image this layer can open, (0, 0) when it states no size.
    static QSize readSize(const QString &path);

    // The first image of the file at full size, upright; null on failure. format
    // receives the id (only on success).
    static QImage readFile(const QString &path, QString *format = nullptr);
    // The same, shrunk on the way to a size box or, without one, a pixel budget (the
    // rules of IMG::Image), so that a JPEG is scaled in the decoder. sourceSize
    // receives the upright size of the stored image, damaged whether the decoder
    // found the data damaged (Jpeg::readImage). With a budget, a reduced read within
    // it: a picture that no decode of fits is refused (null, with tooLarge set and
    // sourceSize the picture's), as Image::_readImage refuses it.
    static QImage readFile(const QString &path, const QSize &box, unsigned int maxPixels, QString *format,
                           QSize *sourceSize, bool *damaged = nullptr, DecodeBudget *budget = nullptr,
                           bool *tooLarge = nullptr);

    // A picture within a square of side int(sqrt(maxPixels)) (whole when maxPixels
    // is 0), read as readFile reads a reduced picture within the budget of previews
    // (DecodeBudget::previews()); a HEIF's stored thumbnail serves where it covers the
    // square. Each out-parameter is optional: the id, the upright full size, the
    // capture time and the position. The capture time is the wall-clock time of the
    // file's original, digitised or modification date (in that order of preference,
    // each from Exif, IPTC or XMP as the metadata reader takes it), given as
    // milliseconds since the epoch as if that clock were UTC. A picture that no
    // decode of fits the budget is refused: null, with tooLarge set and the size told.
    static QImage readThumbnail(const QString &path, unsigned int maxPixels, QString *format, QSize *size,
                                qint64 *dateTime, ExifGpsTag *gps, bool *tooLarge = nullptr);

    // The Exif block (its TIFF structure) and the XMP packet of a HEIF, HEIC or AVIF
    // file, for readers with field parsers of their own; false for other content
    // or a file that cannot be opened. Either block may be empty.
    static bool readMetadataBlocks(const QString &path, QByteArray *exifTiff, QByteArray *xmp);
};

// Video clips through FFmpeg.
class VideoSys
{
public:
    // A still of the clip within a square of side int(sqrt(maxPixels)) (whole when
    // maxPixels is 0), turned as the clip is displayed. size receives the displayed
    // frame size (left alone without a video stream), duration the length in
    // milliseconds (left alone when unknown); both must be given. Null when no
    // frame can be decoded.
    static QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration);

    // The preview frame of a clip: a key frame at or before 9.5 s into it (half way
    // into a clip shorter than 19 s), else the first one; for an audio file its
    // cover. Shaped by the sample aspect ratio, turned upright by quarter turns and
    // scaled down to maxPixels (0: no budget). duration receives the length in
    // milliseconds (0 when unknown) and size the upright stream size, both only once
    // the file has opened; a file without a picture stream leaves size alone. With
    // io, the clip is read from it as openInput does. Gives up after timeoutMs and
    // after a bounded number of packets. Null when no picture came.
    static QImage grabFrame(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration,
                            AVIOContext *io = nullptr, int timeoutMs = 2000);
    // Where grabFrame looks in a clip of that length (milliseconds).
    static qint64 previewPosition(qint64 duration) { return duration >= 19000 ? 9500 : duration / 2; }

    // The one way every clip is opened: the local file under its "file:" name with
    // only the "file" protocol allowed, and no further file, URL or playlist entry
    // opened on the clip's behalf. With io given (a reader of bytes in memory) path
    // only names the input and nothing at all is opened. interrupt, when given, can
    // cut a blocking open or read short. Null on failure; the caller closes the
    // result with avformat_close_input.
    static AVFormatContext *openInput(const QString &path, const AVIOInterruptCB *interrupt = nullptr,
                                      AVIOContext *io = nullptr);
    // How far the display matrix of the stream turns the picture clockwise: 0, 90,
    // 180 or 270. A matrix that is not a quarter turn (a mirror, a scale, a skew or
    // an odd angle) counts as 0.
    static int quarterTurns(const AVStream *stream);
};

} // namespace IMG

#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVariant>

namespace IMG {

class ExifGpsTag;
class Format;

// Camera raw files: each question goes to the system reader first; the raw
// developer (LibRaw) is asked only when the system has no answer. Every
// out-parameter is optional; byLibRaw tells whether the developer was asked.
// damaged tells that the file is damaged, as the developer finds it while it reads
// the data of the picture given (or refused, for readFile): data it cannot decode,
// data cut short, raw data that begins past the end of the file or that asks for
// more than the file holds, a stored preview cut short or decoding damaged.
// Re-entrant: each call opens its own developer. A file whose container is damaged
// (RawContainer) is never handed to the developer, and one whose identification
// does not come back within the bound counts as unreadable from then on: that
// identification is stopped at its next access to the file, which it then closes.
class Raw
{
public:
    // The raw rows of the format table (HEIF among them).
    static QList<Format> formatList();

    static bool isRawFile(const QString &path, bool *byLibRaw = nullptr);
    // The upright size; (-1, -1) when neither reader can open the file.
    static QSize readSize(const QString &path, bool *byLibRaw = nullptr);
    // The developed picture at full size: "raw.general" as format when LibRaw
    // developed it, else the system's id. A picture given damaged has made-up parts
    // (black where the data ends); a null one with damaged set failed on damaged data.
    static QImage readFile(const QString &path, QString *format = nullptr, bool *byLibRaw = nullptr,
                           bool *damaged = nullptr);
    // The stored preview scaled to the size a read fitted to box (both sides above
    // 0) or within maxPixels gives, when the preview is at least that large and the
    // request is below the full size; null otherwise, for a full development.
    // fullSize receives the upright full size.
    static QImage readPreview(const QString &path, const QSize &box, unsigned int maxPixels, QSize *fullSize,
                              bool *damaged = nullptr);
    // A preview of at most maxPixels pixels: the stored preview where there is one,
    // else a (half-size when that is enough) development. size receives the upright
    // full size, dateTime the capture time as the system reader gives it (the
    // wall-clock time taken as UTC, in milliseconds), gps the position. A picture the
    // system reader refuses as too large to preview (Sys::readThumbnail) is null with
    // tooLarge set; the developer is not asked about it.
    static QImage readThumbnail(const QString &path, unsigned int maxPixels, QString *format = nullptr,
                                QSize *size = nullptr, qint64 *dateTime = nullptr, ExifGpsTag *gps = nullptr,
                                bool *damaged = nullptr, bool *tooLarge = nullptr);

    // What LibRaw reads of the metadata of a file, or of a file in memory, as Exif
    // keys of the metadata library with values: texts, whole numbers, and doubles
    // for the rational fields. For containers the metadata library never opens
    // (Canon CR3). Where LibRaw cannot open a CR3, the camera, orientation and
    // capture time its boxes hold; empty when they hold none, or for another file.
    using ExifFields = QList<QPair<QString, QVariant>>;
    static ExifFields readExifFields(const QString &path);
    static ExifFields readExifFieldsMem(const QByteArray &bytes);

    // A developed bitmap (colors samples a pixel, interleaved, one or two bytes each
    // with 16-bit samples in native order; rows packed) as an opaque picture of
    // their high bytes, in colour with three samples and grey from the first else, converted in bands over up to threads threads
    // (0: the machine's cores; a small picture stays on the caller's). Null when
    // the layout is not one of those or the picture cannot be had.
    static QImage bitmapToImage(const uchar *data, int width, int height, int colors, int bytesPerSample,
                                int threads = 0);

    // A picture whose rows each begin with its width of packed 8-bit red, green,
    // blue samples, widened in place to opaque pixels of those samples in bands over
    // up to threads threads (0: the machine's cores). Nothing for a picture of
    // another format than 32-bit ARGB.
    static void widenPackedRgb(QImage &picture, int threads = 0);

    // How long a caller waits for the developer to identify a file, in milliseconds
    // (0 or less: the default, which leaves room for a large file on a slow disk).
    static constexpr int kDefaultIdentificationBound = 10000;
    static void setIdentificationBound(int msecs);

    // A LibRaw time stamp (seconds since the epoch, made from the file's local
    // clock reading) as that clock reading taken as UTC, in milliseconds.
    static qint64 wallClockMsecs(qint64 timestamp);
};

} // namespace IMG

#pragma once

// Pieces of the system reader layer shared between its files. Only the layer
// includes this header.

#include "IMGExif.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace IMG {

class DecodeBudget;

class SysPrivate
{
public:
    // What the system reader learns from a file's metadata.
    struct Properties
    {
        int orientation = 0;
        bool hasDateTime = false;
        qint64 dateTime = 0; // wall-clock time taken as UTC, milliseconds since the epoch
        ExifGpsTag gps;
    };

    // The major and compatible brands of an ISO media file (HEIF, MP4, QuickTime
    // with a file-type box) from its first bytes; empty for any other content.
    static QList<QByteArray> isoBrands(const QByteArray &head);

    // What an ISO media or QuickTime file holds, by the brands of its file-type box
    // or, without one, by the type of its first box.
    enum class IsoMedia {
        None,     // not such a file
        Heif,     // HEIF, HEIC or AVIF still images: libheif reads them
        CanonRaw, // Canon CR3: LibRaw reads it
        Other,    // a clip, or a container nothing here knows
    };
    static IsoMedia isoMedia(const QByteArray &head);
    // The same for a file's first bytes; None when it cannot be opened.
    static IsoMedia isoMediaOfFile(const QString &path);
    // How many first bytes isoMedia looks at.
    static constexpr int kIsoHeadBytes = 256;

    // The Exif block (its TIFF structure) and the XMP packet of the primary image
    // of a HEIF, HEIC or AVIF file, or of such a file in memory, through libheif;
    // false when it cannot be opened. Either output may be empty.
    static bool heifMetadata(const QString &path, QByteArray *exifTiff, QByteArray *xmp);
    static bool heifMetadataMem(const QByteArray &bytes, QByteArray *exifTiff, QByteArray *xmp);

    // Properties from the metadata of a JPEG, PNG or TIFF file; false when there is
    // none to be read.
    static bool readProperties(const QString &path, Properties *properties);
    // Properties from a binary Exif block that starts with its TIFF header.
    static bool readExifProperties(const QByteArray &tiff, Properties *properties);

    // An Exif date-time text ("2024:05:01 10:00:00", or ISO form) as milliseconds since
    // the epoch of that wall-clock time taken as UTC; false when it is not a date.
    static bool parseDateTime(const QString &text, qint64 *msecs);

    // HEIF and HEIC through libheif. The size is the displayed one (the file's turns
    // and mirrors applied); (-1, -1) when the file cannot be opened.
    static QSize heifSize(const QString &path, Properties *properties);
    // The primary image, turned as the file says, its profile converted into sRGB,
    // fitted to the box or budget while it is decoded; sourceSize receives the
    // displayed full size as soon as the file is open, properties (optional) what
    // the Exif block holds. With useThumbnail, a stored thumbnail that covers the
    // fitted size stands in for the primary image. An HEVC picture or grid of them
    // without alpha is decoded by libde265 into its own YCbCr planes, converted row
    // by row into the fitted picture, a grid's tiles one at a time (IMGHeifItems);
    // anything else libheif decodes whole before it is fitted. Within a budget that
    // decode's peak is held, alone where it is larger than the budget
    // (DecodeBudget::Hold::alone), and a picture it does not fit even so is left
    // undecoded (tooLarge; sourceSize is still told).
    static QImage heifRead(const QString &path, const QSize &box, unsigned int maxPixels, QSize *sourceSize,
                           bool useThumbnail = false, Properties *properties = nullptr,
                           DecodeBudget *budget = nullptr, bool *tooLarge = nullptr);
    // What heifRead holds at its peak reading the primary image whole: the decoder's
    // planes beside the picture made of them; 0 when the file cannot be opened.
    static qint64 heifWholeBytes(const QString &path);

    // Sys::readSize, readFile and readThumbnail of the picture the content holds,
    // whatever the name says: a TIFF under a camera raw name that the developer does
    // not take is read as the TIFF it is.
    static QSize contentSize(const QString &path);
    static QImage readContent(const QString &path, const QSize &box, unsigned int maxPixels, QString *format,
                              QSize *sourceSize, bool *damaged = nullptr, DecodeBudget *budget = nullptr,
                              bool *tooLarge = nullptr);
    static QImage readContentThumbnail(const QString &path, unsigned int maxPixels, QString *format, QSize *size,
                                       qint64 *dateTime, ExifGpsTag *gps, bool *tooLarge = nullptr);

    // The threads a HEIF's HEVC pictures are decoded on: libde265's for one picture,
    // bands of a grid's columns of tiles; 0, the default, for the cores the decoding
    // thread may run on (for tests, which hold the pixels alike at every count).
    static void setHeifThreads(int threads);
};

} // namespace IMG

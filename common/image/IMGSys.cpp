#include "IMGSys.h"

#include "IMGDecodeBudget.h"
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGFormat.h"
#include "IMGImage.h"
#include "IMGPsd.h"
#include "IMGSysPrivate.h"
#include "IMGWebp.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

#include <exiv2/exiv2.hpp>

namespace IMG {

namespace {

bool at(const QByteArray &head, int offset, const char *magic, int length)
{
    return head.size() >= offset + length && memcmp(head.constData() + offset, magic, size_t(length)) == 0;
}

bool hasBrand(const QList<QByteArray> &brands, std::initializer_list<const char *> wanted)
{
    for (const QByteArray &brand : brands) {
        for (const char *known : wanted) {
            if (brand == known)
                return true;
        }
    }
    return false;
}

// The brands of HEIF and HEIC files that libheif decodes here.
bool isHeif(const QByteArray &head)
{
    return hasBrand(SysPrivate::isoBrands(head),
                    {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"});
}

// Whether the first directory of a TIFF file holds the DNG version tag.
bool hasDngVersion(QFile &file, const QByteArray &head)
{
    constexpr quint16 kDngVersionTag = 0xC612;
    constexpr int kMaxEntries = 4096;
    if (head.size() < 8)
        return false;
    const bool little = head.at(0) == 'I';
    auto u16 = [little](const char *p) { return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p); };
    auto u32 = [little](const char *p) { return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p); };
    const quint32 offset = u32(head.constData() + 4);
    if (offset < 8 || offset >= quint64(file.size()) || !file.seek(offset))
        return false;
    const QByteArray countBytes = file.read(2);
    if (countBytes.size() != 2)
        return false;
    const int count = qMin<int>(u16(countBytes.constData()), kMaxEntries);
    const QByteArray entries = file.read(qint64(count) * 12);
    for (int i = 0; i + 12 <= entries.size(); i += 12) {
        if (u16(entries.constData() + i) == kDngVersionTag)
            return true;
    }
    return false;
}

// A GPS coordinate in degrees from its degrees, minutes and seconds.
bool coordinate(const Exiv2::ExifData &exif, const char *key, double *value)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() < 1)
        return false;
    double v = 0;
    double unit = 1;
    for (long i = 0; i < qMin(it->count(), 3L); ++i) {
        const Exiv2::Rational r = it->toRational(i);
        if (r.second == 0)
            return false;
        v += double(r.first) / double(r.second) / unit;
        unit *= 60;
    }
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString text(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return QString();
    return QString::fromStdString(it->toString()).trimmed();
}

void propertiesFromMetadata(const Exiv2::ExifData &exif, const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp,
                            SysPrivate::Properties *properties)
{
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0)
        properties->orientation = int(orientation->toLong());

    for (int key : {Exif::TagDateTimeOriginal, Exif::TagDateTimeDigitized, Exif::TagDateTimeModified}) {
        qint64 msecs = 0;
        if (SysPrivate::parseDateTime(ExifPrivate::dateTimeText(key, exif, iptc, xmp), &msecs)) {
            properties->hasDateTime = true;
            properties->dateTime = msecs;
            break;
        }
    }

    double latitude = 0;
    double longitude = 0;
    const QString latRef = text(exif, "Exif.GPSInfo.GPSLatitudeRef");
    const QString lonRef = text(exif, "Exif.GPSInfo.GPSLongitudeRef");
    if (coordinate(exif, "Exif.GPSInfo.GPSLatitude", &latitude)
        && coordinate(exif, "Exif.GPSInfo.GPSLongitude", &longitude)
        && (latRef == QLatin1String("N") || latRef == QLatin1String("S"))
        && (lonRef == QLatin1String("E") || lonRef == QLatin1String("W"))) {
        properties->gps.valid = true;
        properties->gps.latitude = float(latRef == QLatin1String("S") ? -latitude : latitude);
        properties->gps.longitude = float(lonRef == QLatin1String("W") ? -longitude : longitude);
    }
}

bool isStreamFormat(const QString &id)
{
    return id == QLatin1String("jpeg") || id == QLatin1String("png") || id == QLatin1String("tiff")
           || id == QLatin1String("gif") || id == QLatin1String("bmp") || id == QLatin1String("psd")
           || id == QLatin1String("webp");
}

// The formats whose stored orientation turns the picture, as their own reads turn it.
bool hasMetadataFormat(const QString &id)
{
    return id == QLatin1String("jpeg") || id == QLatin1String("png") || id == QLatin1String("tiff")
           || id == QLatin1String("psd") || id == QLatin1String("webp");
}

bool isTurned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// What one read learns before it decodes: the id, the properties and the size.
struct Source
{
    QString id;
    SysPrivate::Properties properties;
};

// With byName, the id Sys::format gives (a TIFF under a raw name is raw); without,
// the id of the content alone.
Source inspect(const QString &path, bool byName = true)
{
    Source source;
    if (byName) {
        source.id = Sys::format(path);
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            source.id = Sys::formatFromHeader(file.read(64));
    }
    if (hasMetadataFormat(source.id))
        SysPrivate::readProperties(path, &source.properties);
    return source;
}

QSize sizeOf(const QString &path, Source &source)
{
    if (source.id == QLatin1String("raw.heif"))
        return SysPrivate::heifSize(path, &source.properties);
    if (!isStreamFormat(source.id))
        return QSize(-1, -1);
    // As the reader of the content states it: these formats are read here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize(-1, -1);
    QSize size = Image::_streamSize(&file);
    if (!size.isValid())
        return QSize(0, 0);
    if (isTurned(source.properties.orientation))
        size.transpose();
    return size;
}

// The one read of the layer behind readFile and readThumbnail, whole or reduced
// within a budget. A thumbnail (properties given, HEIF's Exif block read into them)
// may come from a HEIF's stored thumbnail.
QImage decode(const QString &path, const Source &source, const QSize &box, unsigned int maxPixels, QSize *sourceSize,
             bool *damaged, DecodeBudget *budget = nullptr, bool *tooLarge = nullptr,
             SysPrivate::Properties *thumbnailProperties = nullptr)
{
    if (source.id == QLatin1String("raw.heif"))
        return SysPrivate::heifRead(path, box, maxPixels, sourceSize, thumbnailProperties != nullptr,
                                    thumbnailProperties, budget, tooLarge);
    if (!isStreamFormat(source.id))
        return QImage(); // camera raw files are developed by IMG::Raw

    const int orientation = source.properties.orientation;
    // The box applies to the upright picture; the decoder sees the stored one.
    const QSize storedBox = isTurned(orientation) ? box.transposed() : box;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QString format;
    QSize stored(0, 0);
    Image::ImageType type = Image::Normal;
    int count = 1;
    QImage pixels;
    bool refused = false;
    Image::_readImage(&file, storedBox, maxPixels, &format, &stored, &type, &count, &pixels, 0, damaged, budget,
                      &refused);
    if (refused) {
        if (isTurned(orientation))
            stored.transpose();
        if (sourceSize)
            *sourceSize = stored;
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    if (pixels.isNull() || stored.width() <= 0 || stored.height() <= 0)
        return QImage();
    if (Exif::fixOrientation(pixels, orientation))
        stored.transpose();
    if (sourceSize)
        *sourceSize = stored;
    // Readers without scaled decoding (GIF) give the whole picture.
    const QSize target = Image::targetSize(pixels.size(), box, maxPixels);
    if (target != pixels.size())
        pixels = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixels;
}

} // namespace

// ---- format by content

QList<QByteArray> SysPrivate::isoBrands(const QByteArray &head)
{
    // A "ftyp" box: its size, the type, the major brand, a version and then the
    // compatible brands up to the end of the box.
    QList<QByteArray> brands;
    if (!at(head, 4, "ftyp", 4) || head.size() < 12)
        return brands;
    const quint32 boxSize = qFromBigEndian<quint32>(head.constData());
    brands << head.mid(8, 4);
    const int end = int(qMin<quint32>(boxSize, quint32(head.size())));
    for (int offset = 16; offset + 4 <= end; offset += 4)
        brands << head.mid(offset, 4);
    return brands;
}


SysPrivate::IsoMedia SysPrivate::isoMedia(const QByteArray &head)
{
    const QList<QByteArray> brands = isoBrands(head);
    if (!brands.isEmpty()) {
        if (isHeif(head) || hasBrand(brands, {"avif", "avis"}))
            return IsoMedia::Heif;
        if (hasBrand(brands, {"crx "}))
            return IsoMedia::CanonRaw;
        return IsoMedia::Other;
    }
    // QuickTime files may start with any of their top-level boxes.
    static const char *const movieBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "junk",
                                             "PICT", "pict", "udta", "uuid", "prfl", "sidx", "moof", "styp", "pdin"};
    for (const char *box : movieBoxes) {
        if (at(head, 4, box, 4))
            return IsoMedia::Other;
    }
    return IsoMedia::None;
}

SysPrivate::IsoMedia SysPrivate::isoMediaOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IsoMedia::None;
    return isoMedia(file.read(kIsoHeadBytes));
}

QString Sys::formatFromHeader(const QByteArray &head)
{
    if (at(head, 0, "\xFF\xD8\xFF", 3))
        return QStringLiteral("jpeg");
    if (at(head, 0, "\x89PNG\r\n\x1A\n", 8))
        return QStringLiteral("png");
    if (at(head, 0, "GIF87a", 6) || at(head, 0, "GIF89a", 6))
        return QStringLiteral("gif");
    if (at(head, 0, "BM", 2) && at(head, 6, "\0\0\0\0", 4))
        return QStringLiteral("bmp");
    // Camera raw files, several of them TIFF-shaped with a maker's signature.
    if (at(head, 0, "II*\0", 4) && at(head, 8, "CR\x02", 3))
        return QStringLiteral("raw.canon");
    if (at(head, 0, "II\x1A\0\0\0HEAPCCDR", 14))
        return QStringLiteral("raw.canon");
    if (at(head, 0, "IIRO", 4) || at(head, 0, "IIRS", 4) || at(head, 0, "MMOR", 4))
        return QStringLiteral("raw.olympus");
    if (at(head, 0, "IIU\0", 4))
        return QStringLiteral("raw.panasonic");
    if (at(head, 0, "FUJIFILMCCD-RAW", 15))
        return QStringLiteral("raw.fuji");
    if (at(head, 0, "\0MRM", 4))
        return QStringLiteral("raw.konicaminolta");
    if (at(head, 0, "II*\0", 4) || at(head, 0, "MM\0*", 4))
        return QStringLiteral("tiff");
    if (isHeif(head))
        return QStringLiteral("raw.heif");
    if (Psd::isPsd(head))
        return QStringLiteral("psd");
    if (Webp::isWebp(head))
        return QStringLiteral("webp");
    return QString();
}

QString Sys::format(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = file.read(64);
    const QString id = formatFromHeader(head);
    if (id != QLatin1String("tiff"))
        return id;
    // Most camera raw files are TIFF-shaped: a DNG says so in its first directory,
    // the others are known by a raw extension on TIFF content.
    if (hasDngVersion(file, head))
        return QStringLiteral("raw.adobe");
    const Format *row = Format::find(Image::formatFromFilePath(path));
    if (row && row->raw && row->format != QLatin1String("raw.heif"))
        return row->format;
    return id;
}

// ---- properties

bool SysPrivate::parseDateTime(const QString &text, qint64 *msecs)
{
    // The stored clock reading is kept as it is, whatever zone the camera was in.
    QDateTime clock;
    bool hasTime = false;
    if (!ExifPrivate::parseDateTime(text, &clock, &hasTime))
        return false;
    *msecs = clock.toMSecsSinceEpoch();
    return true;
}

namespace {

// Runs a read of Exif properties with the metadata library set up and locked; false
// when it fails or the library throws. A damaged or foreign source has no
// properties; it may still decode.
bool readUnderLibraryLock(const std::function<bool()> &read)
{
    QMutexLocker lock(&ExifPrivate::metadataMutex());
    ExifPrivate::initLibrary();
    try {
        return read();
    } catch (...) {
        return false;
    }
}

} // namespace

bool SysPrivate::readProperties(const QString &path, Properties *properties)
{
    return readUnderLibraryLock([&] {
        const std::unique_ptr<Exiv2::Image> image = Exiv2Io::openFile(path);
        if (!image)
            return false;
        image->readMetadata();
        propertiesFromMetadata(image->exifData(), image->iptcData(), image->xmpData(), properties);
        return true;
    });
}

bool SysPrivate::readExifProperties(const QByteArray &tiff, Properties *properties)
{
    if (!Exiv2Io::exifWithinBounds(tiff.constData(), tiff.size()))
        return false;
    return readUnderLibraryLock([&] {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                  uint32_t(tiff.size()));
        propertiesFromMetadata(exif, Exiv2::IptcData(), Exiv2::XmpData(), properties);
        return true;
    });
}

// ---- reading

QSize Sys::readSize(const QString &path)
{
    Source source = inspect(path);
    return sizeOf(path, source);
}

QSize SysPrivate::contentSize(const QString &path)
{
    Source source = inspect(path, false);
    return sizeOf(path, source);
}

QImage Sys::readFile(const QString &path, QString *format)
{
    return readFile(path, QSize(), 0, format, nullptr);
}

namespace {

QImage readSource(const QString &path, const Source &source, const QSize &box, unsigned int maxPixels,
                  QString *format, QSize *sourceSize, bool *damaged, DecodeBudget *budget, bool *tooLarge)
{
    if (damaged)
        *damaged = false;
    if (tooLarge)
        *tooLarge = false;
    QSize size;
    const QImage pixels = decode(path, source, box, maxPixels, &size, damaged, budget, tooLarge);
    if (tooLarge && *tooLarge && sourceSize)
        *sourceSize = size;
    if (pixels.isNull())
        return QImage();
    if (format)
        *format = source.id;
    if (sourceSize)
        *sourceSize = size;
    return pixels;
}

QImage readSourceThumbnail(const QString &path, Source source, unsigned int maxPixels, QString *format, QSize *size,
                           qint64 *dateTime, ExifGpsTag *gps, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const int side = int(std::sqrt(double(maxPixels)));
    const QSize box = side > 0 ? QSize(side, side) : QSize();
    // A thumbnail is a reduced read as any preview is, within their one budget.
    DecodeBudget *budget = &DecodeBudget::previews();
    bool refused = false;
    // A HEIF file is opened once for its size, properties and picture, which may
    // come from its stored thumbnail.
    const bool heif = source.id == QLatin1String("raw.heif");
    QSize upright(-1, -1);
    QImage picture;
    if (heif)
        picture = decode(path, source, box, 0, &upright, nullptr, budget, &refused, &source.properties);
    else
        upright = sizeOf(path, source);
    if (dateTime && source.properties.hasDateTime)
        *dateTime = source.properties.dateTime;
    if (gps && source.properties.gps.valid)
        *gps = source.properties.gps;
    if (upright.width() <= 0 || upright.height() <= 0)
        return QImage();
    if (size)
        *size = upright;

    if (!heif)
        picture = decode(path, source, box, 0, nullptr, nullptr, budget, &refused);
    if (refused && tooLarge)
        *tooLarge = true;
    if (picture.isNull())
        return QImage();
    if (format)
        *format = source.id;
    return picture;
}

} // namespace

QImage Sys::readFile(const QString &path, const QSize &box, unsigned int maxPixels, QString *format,
                     QSize *sourceSize, bool *damaged, DecodeBudget *budget, bool *tooLarge)
{
    return readSource(path, inspect(path), box, maxPixels, format, sourceSize, damaged, budget, tooLarge);
}

QImage SysPrivate::readContent(const QString &path, const QSize &box, unsigned int maxPixels, QString *format,
                               QSize *sourceSize, bool *damaged, DecodeBudget *budget, bool *tooLarge)
{
    return readSource(path, inspect(path, false), box, maxPixels, format, sourceSize, damaged, budget, tooLarge);
}

QImage Sys::readThumbnail(const QString &path, unsigned int maxPixels, QString *format, QSize *size,
                          qint64 *dateTime, ExifGpsTag *gps, bool *tooLarge)
{
    return readSourceThumbnail(path, inspect(path), maxPixels, format, size, dateTime, gps, tooLarge);
}

QImage SysPrivate::readContentThumbnail(const QString &path, unsigned int maxPixels, QString *format, QSize *size,
                                        qint64 *dateTime, ExifGpsTag *gps, bool *tooLarge)
{
    return readSourceThumbnail(path, inspect(path, false), maxPixels, format, size, dateTime, gps, tooLarge);
}

bool Sys::readMetadataBlocks(const QString &path, QByteArray *exifTiff, QByteArray *xmp)
{
    return SysPrivate::isoMediaOfFile(path) == SysPrivate::IsoMedia::Heif
           && SysPrivate::heifMetadata(path, exifTiff, xmp);
}

} // namespace IMG

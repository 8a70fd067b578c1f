// The field parsers of the embedded reader: TIFF/Exif directories with their
// dates and GPS position, IPTC-IIM datasets, Photoshop image resources and XMP.
#include "ThumbnailImage.h"

#include "IMGRating.h"
#include "ThumbnailBytes.h"

#include <QXmlStreamReader>

using namespace ThumbnailBytes;

namespace {

// Dates are read from at most this many bytes, camera names from at most this many.
constexpr qint64 kMaxDateBytes = 50;
constexpr qint64 kMaxNameBytes = 128;

// One 12-byte directory entry.
struct Entry
{
    Entry(const QByteArray &bytes, const Order &order)
        : tag(order.u16(bytes.constData())), type(order.u16(bytes.constData() + 2)),
          count(order.u32(bytes.constData() + 4)), field(bytes.mid(8, 4)), value(order.u32(bytes.constData() + 8))
    {
    }
    // The value field as a pointer: signed, and negative ones point nowhere.
    qint64 offset() const { return qint32(value) < 0 ? -1 : qint64(value); }
    quint16 firstShort(const Order &order) const { return order.u16(field.constData()); }
    // The first whole number in the value field, of any integer type, with all bits
    // set standing for -1; false for other types.
    bool firstInteger(const Order &order, qint32 *out) const
    {
        if (count < 1)
            return false;
        switch (type) {
        case 1: // BYTE
        case 6: // SBYTE
            *out = qint8(field.at(0));
            return true;
        case 3: // SHORT
        case 8: // SSHORT
            *out = qint16(order.u16(field.constData()));
            return true;
        case 4: // LONG
        case 9: // SLONG
            *out = qint32(value);
            return true;
        default:
            return false;
        }
    }

    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray field;
    quint32 value;
};

// Hands the entries of the directory at position to visit, read one at a time,
// until the count is reached or a read falls short.
template <typename Visit>
void forEachEntry(QIODevice *device, qint64 position, const Order &order, const Visit &visit)
{
    if (!seekTo(device, position))
        return;
    const QByteArray countBytes = device->read(2);
    if (countBytes.size() != 2)
        return;
    const int count = order.u16(countBytes.constData());
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = device->read(12);
        if (bytes.size() < 12)
            break;
        visit(Entry(bytes, order));
    }
}

// Text up to its first NUL, as UTF-8, trimmed.
QString nameText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.left(end < 0 ? bytes.size() : end)).trimmed();
}

// Make or model: in the value field when it fits, else at its offset.
QString readName(QIODevice *device, qint64 base, const Entry &entry)
{
    if (entry.count < 5)
        return nameText(entry.field);
    if (entry.offset() < 0)
        return QString();
    return nameText(readAt(device, base + entry.offset(), qMin<qint64>(entry.count, kMaxNameBytes)));
}

// An Exif date text ("YYYY:MM:DD HH:MM:SS" or any ISO 8601 form) as the camera's
// wall clock counted as UTC; out is left alone when it does not parse.
void readExifDateTime(QIODevice *device, qint64 position, qint64 count, QDateTime &out)
{
    const qint64 n = qMin(count, kMaxDateBytes);
    const QByteArray bytes = readAt(device, position, n);
    if (bytes.isEmpty())
        return;
    // The text ends at its NUL, which some writers leave out when the count is
    // just the 19 characters.
    QByteArray text = bytes;
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    const QString s = QString::fromLatin1(text).trimmed();
    // Read as UTC when the text names no zone, so that no local-time rule (a
    // daylight-saving gap) moves the clock reading.
    QDateTime parsed = QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(s, Qt::ISODate);
    if (parsed.isValid())
        out = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
}

// Degrees + minutes / 60 + seconds / 3600 from n rationals at position; false on a
// short read or a zero denominator.
bool readGpsCoordinate(QIODevice *device, qint64 position, int n, const Order &order, float *out)
{
    const QByteArray bytes = readAt(device, position, qint64(n) * 8);
    if (bytes.isEmpty())
        return false;
    float sum = 0;
    float divisor = 1;
    for (int i = 0; i < n; ++i) {
        const quint32 numerator = order.u32(bytes.constData() + 8 * i);
        const quint32 denominator = order.u32(bytes.constData() + 8 * i + 4);
        if (denominator == 0)
            return false;
        sum += float(numerator) / float(denominator) / divisor;
        divisor *= 60;
    }
    *out = sum;
    return true;
}

// Milliseconds from a SubSecTime entry, clamped to 0 to 999; current when the text
// elsewhere cannot be read.
int subSecondValue(QIODevice *device, qint64 base, const Entry &entry, int current)
{
    int value;
    if (entry.count <= 4) {
        // Digits in the value field: "5" is half a second, "045" 45 ms.
        const int digits = int(entry.count) - 1;
        const int v = QString::fromLatin1(entry.field.left(digits)).toInt();
        int scale = 1;
        for (int i = 0; i < digits; ++i)
            scale *= 10;
        value = int(qint64(v) * 1000 / scale);
    } else {
        if (entry.offset() < 0)
            return current;
        const QByteArray bytes = readAt(device, base + entry.offset(), 4);
        if (bytes.isEmpty())
            return current;
        value = QString::fromLatin1(bytes.left(3)).toInt();
    }
    return qBound(0, value, 999);
}

// A rating text of -1 to 5, or -2.
int ratingValue(const QStringRef &text)
{
    int value = 0;
    return IMG::ratingFromText(text.toString(), &value) ? value : -2;
}

} // namespace

void ThumbnailImage::parseExif(QIODevice *device, bool readEmbeddedBlocks)
{
    const qint64 base = device->pos();
    const QByteArray header = device->read(8);
    if (header.size() < 8 || !isTiffHeader(header))
        return;
    const Order order{header.at(0) == 'I'};
    const qint32 ifd0 = qint32(order.u32(header.constData() + 4));
    if (ifd0 < 8)
        return;
    qint64 dateOffset = -1;
    qint64 dateCount = 0;
    qint64 xmpOffset = -1;
    qint64 xmpLength = 0;
    qint64 iptcOffset = -1;
    qint64 iptcLength = 0;
    qint64 exifIfd = -1;
    qint64 gpsIfd = -1;
    forEachEntry(device, base + ifd0, order, [&](const Entry &entry) {
        switch (entry.tag) {
        case 0x010F: // Make
            if (mMake.isEmpty())
                mMake = readName(device, base, entry);
            break;
        case 0x0110: // Model
            if (mModel.isEmpty())
                mModel = readName(device, base, entry);
            break;
        case 0x0112: // Orientation
            mOrientation = entry.firstShort(order);
            break;
        case 0x0132: // DateTime
            if (entry.count >= 19 && entry.offset() >= 0) {
                dateOffset = entry.offset();
                dateCount = entry.count;
            }
            break;
        case 0x02BC: // XMP packet
            if (readEmbeddedBlocks && entry.offset() >= 0) {
                xmpOffset = entry.offset();
                xmpLength = entry.count;
            }
            break;
        case 0x4746: { // Rating; -1 stands for rejected
            qint32 rating = 0;
            if (entry.firstInteger(order, &rating))
                mExifRating = rating;
            break;
        }
        case 0x83BB: // IPTC-NAA, counted in 32-bit words
            if (entry.type == 4 && readEmbeddedBlocks && entry.offset() >= 0) {
                iptcOffset = entry.offset();
                iptcLength = qint64(entry.count) * 4;
            }
            break;
        case 0x8769: // Exif directory
            if (entry.offset() >= 0)
                exifIfd = entry.offset();
            break;
        case 0x8825: // GPS directory
            if (entry.offset() >= 0)
                gpsIfd = entry.offset();
            break;
        default:
            break;
        }
    });

    QDateTime original;
    QDateTime digitized;
    QDateTime modified;
    if (dateOffset >= 0)
        readExifDateTime(device, base + dateOffset, dateCount, modified);
    if (exifIfd >= 0)
        parseExifIfd(device, order.little, base, exifIfd, original, digitized, modified);
    for (const QDateTime &date : {original, digitized, modified}) {
        if (date.isValid()) {
            mTakenTime = date.toMSecsSinceEpoch();
            break;
        }
    }
    if (gpsIfd >= 0)
        parseGpsIfd(device, order.little, base, gpsIfd);

    // These two lie at their offset from the start of the file (TIFF-shaped files
    // only, where the header is at 0).
    if (iptcOffset >= 0 && iptcLength < kMaxBlockSize) {
        const QByteArray block = readAt(device, iptcOffset, iptcLength);
        if (!block.isEmpty())
            parseIptcData(block);
    }
    if (xmpOffset >= 0 && xmpLength < kMaxBlockSize) {
        const QByteArray packet = readAt(device, xmpOffset, xmpLength);
        if (!packet.isEmpty())
            parseXmp(packet);
    }
}

void ThumbnailImage::parseExifIfd(QIODevice *device, bool littleEndian, qint64 base, qint64 offset,
                                  QDateTime &original, QDateTime &digitized, QDateTime &modified)
{
    const Order order{littleEndian};
    int subOriginal = 0;
    int subDigitized = 0;
    int subModified = 0;
    forEachEntry(device, base + offset, order, [&](const Entry &entry) {
        switch (entry.tag) {
        case 0x9003: // DateTimeOriginal
        case 0x9004: // DateTimeDigitized
            if (entry.count >= 19 && entry.offset() >= 0)
                readExifDateTime(device, base + entry.offset(), entry.count,
                                 entry.tag == 0x9003 ? original : digitized);
            break;
        case 0x9290: // SubSecTime
            if (entry.count >= 2)
                subModified = subSecondValue(device, base, entry, subModified);
            break;
        case 0x9291: // SubSecTimeOriginal
            if (entry.count >= 2)
                subOriginal = subSecondValue(device, base, entry, subOriginal);
            break;
        case 0x9292: // SubSecTimeDigitized
            if (entry.count >= 2)
                subDigitized = subSecondValue(device, base, entry, subDigitized);
            break;
        default:
            break;
        }
    });
    if (original.isValid() && subOriginal > 0)
        original = original.addMSecs(subOriginal);
    if (digitized.isValid() && subDigitized > 0)
        digitized = digitized.addMSecs(subDigitized);
    if (modified.isValid() && subModified > 0)
        modified = modified.addMSecs(subModified);
}

void ThumbnailImage::parseGpsIfd(QIODevice *device, bool littleEndian, qint64 base, qint64 offset)
{
    const Order order{littleEndian};
    char latitudeRef = 0;
    char longitudeRef = 0;
    bool hasLatitudeRef = false;
    bool hasLongitudeRef = false;
    bool hasLatitude = false;
    bool hasLongitude = false;
    float latitude = 0;
    float longitude = 0;
    forEachEntry(device, base + offset, order, [&](const Entry &entry) {
        switch (entry.tag) {
        case 1:
            latitudeRef = entry.field.at(0);
            hasLatitudeRef = true;
            break;
        case 2:
            if (entry.count == 3 && entry.offset() >= 0)
                hasLatitude = readGpsCoordinate(device, base + entry.offset(), 3, order, &latitude);
            break;
        case 3:
            longitudeRef = entry.field.at(0);
            hasLongitudeRef = true;
            break;
        case 4:
            if (entry.count == 3 && entry.offset() >= 0)
                hasLongitude = readGpsCoordinate(device, base + entry.offset(), 3, order, &longitude);
            break;
        default:
            break;
        }
    });
    if (!hasLatitudeRef || !hasLongitudeRef || !hasLatitude || !hasLongitude)
        return;
    mHasGps = true;
    mLatitude = latitudeRef == 'S' ? -latitude : latitude;
    mLongitude = longitudeRef == 'W' ? -longitude : longitude;
}

void ThumbnailImage::parseIptcData(const QByteArray &block)
{
    const qint64 size = block.size();
    if (size < 4)
        return;
    const auto *data = reinterpret_cast<const uchar *>(block.constData());
    QList<QByteArray> found;
    QByteArray charset;
    qint64 i = 0;
    while (size - i >= 4) {
        if (data[i] != 0x1C) {
            ++i;
            continue;
        }
        // Tag marker, record, dataset, 16-bit length (its top bit: the count of
        // length bytes that follow).
        if (i + 5 > size)
            break;
        const int record = data[i + 1];
        const int dataset = data[i + 2];
        qint64 length = be16(block.constData() + i + 3);
        qint64 pos = i + 5;
        if (length & 0x8000) {
            const int lengthBytes = int(length & 0x7FFF);
            if (lengthBytes > 4)
                return;
            if (pos + lengthBytes > size)
                break;
            length = 0;
            for (int k = 0; k < lengthBytes; ++k)
                length = (length << 8) | data[pos + k];
            pos += lengthBytes;
        }
        if (length > size - pos)
            break;
        if (record == 2 && dataset == 25)
            found << block.mid(int(pos), int(length));
        else if (record == 1 && dataset == 90)
            charset = block.mid(int(pos), int(length));
        i = pos + length;
    }
    const bool utf8 = charset == QByteArray("\x1B%G");
    for (const QByteArray &bytes : found) {
        const int end = bytes.indexOf('\0');
        const QByteArray head = bytes.left(end < 0 ? bytes.size() : end);
        QString keyword = (utf8 ? QString::fromUtf8(head) : QString::fromLatin1(head)).trimmed();
        if (!keyword.isEmpty())
            mIptcKeywords << keyword.replace(QLatin1Char(','), QLatin1Char('_'));
    }
}

void ThumbnailImage::parsePhotoshopData(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    const qint64 size = block.size();
    const char *data = block.constData();
    QByteArray iptc;
    qint64 i = 0;
    while (size - i >= 12) {
        const QByteArray signature = block.mid(int(i), 4);
        if (signature != "8BIM" && signature != "AgHg" && signature != "DCSR" && signature != "PHUT")
            break;
        const quint16 id = be16(data + i + 4);
        // The name: a length byte and the text, padded to an even size.
        const qint64 nameField = (qint64(uchar(data[i + 6])) + 2) & ~qint64(1);
        qint64 pos = i + 6 + nameField;
        if (pos + 4 > size)
            break;
        const qint64 dataSize = be32(data + pos);
        pos += 4;
        if (dataSize > size - pos)
            break;
        if (id == 0x0404 && dataSize > 0) {
            if (iptc.size() + dataSize > kMaxBlockSize)
                break;
            iptc += block.mid(int(pos), int(dataSize));
        }
        i = pos + dataSize + (dataSize & 1);
    }
    if (!iptc.isEmpty()) {
        mHasExif = true;
        parseIptcData(iptc);
    }
}

void ThumbnailImage::parseXmp(const QByteArray &packet)
{
    // A byte-order mark or padding before the first element goes.
    const int first = packet.indexOf('<');
    const QByteArray xml = first > 0 ? packet.mid(first) : packet;
    if (xml.isEmpty())
        return;

    static const QString xmpNs = QString::fromLatin1(kXmpNamespace);
    static const QString dcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
    static const QString rdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    QXmlStreamReader reader(xml);
    bool inSubject = false;
    bool inBag = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef ns = reader.namespaceUri();
            const QString name = reader.name().toString().toLower();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (!attribute.value().isEmpty() && attribute.namespaceUri() == xmpNs
                    && attribute.name().compare(QLatin1String("rating"), Qt::CaseInsensitive) == 0) {
                    const int value = ratingValue(attribute.value());
                    if (value != -2)
                        mXmpRating = value;
                }
            }
            if (ns == xmpNs && name == QLatin1String("rating")) {
                reader.readNext();
                const int value = ratingValue(reader.text().trimmed());
                if (value != -2)
                    mXmpRating = value;
            } else if (ns == dcNs && name == QLatin1String("subject")) {
                inSubject = true;
            } else if (ns == rdfNs && name == QLatin1String("bag")) {
                if (inSubject)
                    inBag = true;
            } else if (ns == rdfNs && name == QLatin1String("li")) {
                if (inSubject && inBag) {
                    reader.readNext();
                    QString keyword = reader.text().trimmed().toString();
                    if (!keyword.isEmpty())
                        mXmpKeywords << keyword.replace(QLatin1Char(','), QLatin1Char('_'));
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringRef ns = reader.namespaceUri();
            const QString name = reader.name().toString().toLower();
            if (ns == dcNs && name == QLatin1String("subject")) {
                inSubject = false;
                inBag = false;
            } else if (ns == rdfNs && name == QLatin1String("bag")) {
                if (inSubject)
                    inBag = false;
            }
        }
    }
}

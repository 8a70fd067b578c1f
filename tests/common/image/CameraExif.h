// A JPEG with an Exif block laid out as a camera lays one out, built here byte by
// byte (neither the code under test nor the metadata library makes it), and the
// tests' own reader of such blocks, which walks the TIFF structure itself:
//   the first directory: a description, the orientation (or none), the resolution,
//     a time, the Exif and GPS directories; no make, model or software;
//   the Exif directory: exposure, capture time, pixel size and a maker note, an
//     opaque blob whose own directory points, by offsets from the TIFF header, at a
//     serial number stored outside it (as many makers' notes do, so that it reads
//     true only where the block's bytes stay where they were);
//   the GPS directory, and a second directory with an embedded JPEG thumbnail.
#pragma once

#include "ImageFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace CameraExif {

constexpr quint16 kOrientation = 0x0112;
constexpr quint16 kMakerNote = 0x927C;
const QByteArray kSerial("LV-SERIAL-004217", 17); // with its terminating zero
const QByteArray kMakerName("LVMAKER", 8);

inline QByteArray number(quint32 value, int bytes, bool bigEndian)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[bigEndian ? bytes - 1 - i : i] = char(value >> (8 * i));
    return out;
}

inline quint32 readNumber(const QByteArray &bytes, qint64 at, int size, bool bigEndian)
{
    if (at < 0 || at + size > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uchar(bytes.at(int(at + (bigEndian ? i : size - 1 - i))));
    return value;
}

// One entry to write: its value as bytes in the block's order.
struct Field
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value;
};

// A directory at offset with its entries and, after them, the values that do not
// fit in an entry, each on an even offset.
inline QByteArray directory(quint32 offset, const QList<Field> &fields, quint32 next, bool bigEndian)
{
    QByteArray entries = number(quint32(fields.size()), 2, bigEndian);
    QByteArray values;
    const quint32 valuesAt = offset + 2 + quint32(fields.size()) * 12 + 4;
    for (const Field &f : fields) {
        entries += number(f.tag, 2, bigEndian) + number(f.type, 2, bigEndian) + number(f.count, 4, bigEndian);
        if (f.value.size() <= 4) {
            entries += f.value + QByteArray(4 - f.value.size(), '\0');
        } else {
            entries += number(valuesAt + quint32(values.size()), 4, bigEndian);
            values += f.value;
            if (values.size() % 2)
                values += '\0';
        }
    }
    return entries + number(next, 4, bigEndian) + values;
}

inline QByteArray rationals(const QList<QPair<quint32, quint32>> &values, bool bigEndian)
{
    QByteArray out;
    for (const auto &v : values)
        out += number(v.first, 4, bigEndian) + number(v.second, 4, bigEndian);
    return out;
}

// What a block holds where cameras differ.
struct Layout
{
    bool bigEndian = true;
    int orientation = 1; // 0 leaves the tag out
    QSize pixels;        // the pixel dimensions stated
    quint16 pixelType = 4; // their type: 3 short, 4 long; 0 leaves them out
    QByteArray software;   // with its terminating zero; empty leaves the tag out
    bool imageSize = false; // the pixel dimensions also as the image width and length, shorts
    QByteArray thumbnail;
    bool serialLast = false; // the maker note's serial number after the thumbnail, at the block's end
};

// The TIFF structure of the block.
inline QByteArray tiffBlock(const Layout &layout)
{
    const bool be = layout.bigEndian;
    auto s = [be](quint32 v) { return number(v, 2, be); };
    auto l = [be](quint32 v) { return number(v, 4, be); };
    // The offsets do not change the sizes, so the layout is found with them unknown.
    auto build = [&](quint32 exifAt, quint32 serialAt, quint32 gpsAt, quint32 ifd1At, quint32 thumbAt,
                     QByteArray *ifd0, QByteArray *exif, QByteArray *gps, QByteArray *ifd1) {
        QList<Field> first;
        if (layout.imageSize)
            first << Field{0x0100, 3, 1, s(quint32(layout.pixels.width()))}
                  << Field{0x0101, 3, 1, s(quint32(layout.pixels.height()))};
        first << Field{0x010E, 2, 16, QByteArray("Harbour at dawn", 16)};
        if (layout.orientation > 0)
            first << Field{kOrientation, 3, 1, s(quint32(layout.orientation))};
        first << Field{0x011A, 5, 1, rationals({{300, 1}}, be)} << Field{0x011B, 5, 1, rationals({{300, 1}}, be)}
              << Field{0x0128, 3, 1, s(2)};
        if (!layout.software.isEmpty())
            first << Field{0x0131, 2, quint32(layout.software.size()), layout.software};
        first << Field{0x0132, 2, 20, QByteArray("2021:06:14 05:42:10", 20)} << Field{0x0213, 3, 1, s(1)}
              << Field{0x8769, 4, 1, l(exifAt)} << Field{0x8825, 4, 1, l(gpsAt)};
        *ifd0 = directory(8, first, ifd1At, be);
        // The maker note: its name, then a directory of its own whose offsets count
        // from the TIFF header.
        const QByteArray note = kMakerName + s(2) + s(0x0001) + s(2) + l(quint32(kSerial.size())) + l(serialAt)
                                + s(0x0002) + s(3) + l(1) + s(7) + s(0) + l(0);
        QList<Field> photo{{0x829A, 5, 1, rationals({{1, 250}}, be)},
                           {0x9000, 7, 4, QByteArray("0232")},
                           {0x9003, 2, 20, QByteArray("2021:06:14 05:42:10", 20)},
                           {0x9101, 7, 4, QByteArray("\x01\x02\x03\x00", 4)},
                           {kMakerNote, 7, quint32(note.size()), note},
                           {0xA000, 7, 4, QByteArray("0100")},
                           {0xA001, 3, 1, s(1)}};
        if (layout.pixelType == 3)
            photo << Field{0xA002, 3, 1, s(quint32(layout.pixels.width()))}
                  << Field{0xA003, 3, 1, s(quint32(layout.pixels.height()))};
        else if (layout.pixelType == 4)
            photo << Field{0xA002, 4, 1, l(quint32(layout.pixels.width()))}
                  << Field{0xA003, 4, 1, l(quint32(layout.pixels.height()))};
        *exif = directory(exifAt, photo, 0, be);
        *gps = directory(gpsAt,
                         {{0x0000, 1, 4, QByteArray("\x02\x03\x00\x00", 4)},
                          {0x0001, 2, 2, QByteArray("N", 2)},
                          {0x0002, 5, 3, rationals({{59, 1}, {54, 1}, {3012, 100}}, be)},
                          {0x0003, 2, 2, QByteArray("E", 2)},
                          {0x0004, 5, 3, rationals({{10, 1}, {44, 1}, {1517, 100}}, be)}},
                         0, be);
        *ifd1 = directory(ifd1At,
                          {{0x0103, 3, 1, s(6)},
                           {0x011A, 5, 1, rationals({{72, 1}}, be)},
                           {0x011B, 5, 1, rationals({{72, 1}}, be)},
                           {0x0128, 3, 1, s(2)},
                           {0x0201, 4, 1, l(thumbAt)},
                           {0x0202, 4, 1, l(quint32(layout.thumbnail.size()))}},
                          0, be);
    };
    QByteArray ifd0, exif, gps, ifd1;
    build(0, 0, 0, 0, 0, &ifd0, &exif, &gps, &ifd1);
    const QByteArray serial = kSerial + QByteArray(1, '\0');
    const quint32 exifAt = 8 + quint32(ifd0.size());
    const quint32 gpsAt = exifAt + quint32(exif.size()) + (layout.serialLast ? 0 : quint32(serial.size()));
    const quint32 ifd1At = gpsAt + quint32(gps.size());
    const quint32 thumbAt = ifd1At + quint32(ifd1.size());
    const quint32 thumbEnd = thumbAt + quint32(layout.thumbnail.size() + layout.thumbnail.size() % 2);
    const quint32 serialAt = layout.serialLast ? thumbEnd : exifAt + quint32(exif.size());
    build(exifAt, serialAt, gpsAt, ifd1At, thumbAt, &ifd0, &exif, &gps, &ifd1);
    const QByteArray header = QByteArray(be ? "MM\0\x2A" : "II\x2A\0", 4) + l(8);
    if (layout.serialLast)
        return header + ifd0 + exif + gps + ifd1 + layout.thumbnail
               + QByteArray(layout.thumbnail.size() % 2, '\0') + serial;
    return header + ifd0 + exif + serial + gps + ifd1 + layout.thumbnail;
}

// The block with the orientation given (0 leaves the tag out), the pixel dimensions
// as longs and no software.
inline QByteArray tiffBlock(bool bigEndian, int orientation, const QSize &pixels, const QByteArray &thumbnail)
{
    Layout layout;
    layout.bigEndian = bigEndian;
    layout.orientation = orientation;
    layout.pixels = pixels;
    layout.thumbnail = thumbnail;
    return tiffBlock(layout);
}

// A small JPEG of the picture, as cameras embed one.
inline QByteArray thumbnailOf(const QImage &picture)
{
    ImageFixture::Options options;
    options.quality = 80;
    return ImageFixture::encode(picture.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), options);
}

// An XMP packet as camera firmware writes one, with the orientation as an attribute.
inline QByteArray xmpPacket(int orientation)
{
    return QByteArray("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                      "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                      "tiff:Orientation=\"")
           + QByteArray::number(orientation)
           + "\" xmp:CreatorTool=\"Firmware 1.20\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

inline QByteArray segment(uchar marker, const QByteArray &payload)
{
    return QByteArray(1, '\xFF') + char(marker) + number(quint32(payload.size() + 2), 2, true) + payload;
}

// The picture as a camera's JPEG: the start marker, the Exif segment of layout (its
// pixel dimensions and thumbnail the picture's), the XMP packet when one is given,
// then the encoder's stream without its JFIF header.
inline QByteArray jpeg(const QImage &picture, Layout layout, const QByteArray &xmp = QByteArray(),
                       const ImageFixture::Options &options = ImageFixture::Options())
{
    QByteArray plain = ImageFixture::encode(picture, options);
    if (plain.mid(2, 2) == "\xFF\xE0")
        plain.remove(2, 2 + (uchar(plain.at(4)) << 8 | uchar(plain.at(5))));
    layout.pixels = picture.size();
    layout.thumbnail = thumbnailOf(picture);
    QByteArray segments = segment(0xE1, QByteArray("Exif\0\0", 6) + tiffBlock(layout));
    if (!xmp.isEmpty())
        segments += segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp);
    return plain.left(2) + segments + plain.mid(2);
}

inline QByteArray jpeg(const QImage &picture, bool bigEndian, int orientation, const QByteArray &xmp = QByteArray(),
                       const ImageFixture::Options &options = ImageFixture::Options())
{
    Layout layout;
    layout.bigEndian = bigEndian;
    layout.orientation = orientation;
    return jpeg(picture, layout, xmp, options);
}

// Where the digit of an XMP attribute tiff:Orientation stands in the file; -1
// without one.
inline int xmpOrientationAt(const QByteArray &jpeg)
{
    const QByteArray attribute("tiff:Orientation=\"");
    const int at = jpeg.indexOf(attribute);
    return at < 0 ? -1 : at + attribute.size();
}

// ---- The tests' reader.

// The TIFF structure of the first Exif segment and where it starts in the file.
struct Block
{
    QByteArray tiff;
    int at = -1;
    bool bigEndian = false;
    bool ok = false;
};

inline Block firstExifBlock(const QByteArray &jpeg)
{
    Block block;
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg.at(pos)) == 0xFF) {
        const int marker = uchar(jpeg.at(pos + 1));
        if (marker == 0xDA || marker == 0xD9)
            break;
        const int length = int(readNumber(jpeg, pos + 2, 2, true));
        if (marker == 0xE1 && jpeg.mid(pos + 4, 6) == QByteArray("Exif\0\0", 6)) {
            block.at = pos + 10;
            block.tiff = jpeg.mid(block.at, length - 8);
            block.bigEndian = block.tiff.startsWith("MM");
            block.ok = block.tiff.startsWith("MM\0\x2A") || block.tiff.startsWith(QByteArray("II\x2A\0", 4));
            return block;
        }
        pos += 2 + length;
    }
    return block;
}

// One entry as read: where it stands in the block and its value's bytes, taken
// from the entry or from the offset it gives.
struct Entry
{
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    int at = -1;
    QByteArray value;
};

inline int typeSize(quint16 type)
{
    switch (type) {
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 1;
    }
}

inline QList<Entry> entries(const Block &block, quint32 offset, quint32 *next = nullptr)
{
    QList<Entry> list;
    const quint32 count = readNumber(block.tiff, offset, 2, block.bigEndian);
    if (offset == 0 || offset + 2 + count * 12 > quint32(block.tiff.size()))
        return list;
    for (quint32 i = 0; i < count; ++i) {
        Entry e;
        e.at = int(offset + 2 + i * 12);
        e.tag = quint16(readNumber(block.tiff, e.at, 2, block.bigEndian));
        e.type = quint16(readNumber(block.tiff, e.at + 2, 2, block.bigEndian));
        e.count = readNumber(block.tiff, e.at + 4, 4, block.bigEndian);
        const int size = int(e.count) * typeSize(e.type);
        e.value = size <= 4 ? block.tiff.mid(e.at + 8, size)
                            : block.tiff.mid(int(readNumber(block.tiff, e.at + 8, 4, block.bigEndian)), size);
        list << e;
    }
    if (next)
        *next = readNumber(block.tiff, offset + 2 + count * 12, 4, block.bigEndian);
    return list;
}

inline Entry find(const QList<Entry> &list, quint16 tag)
{
    for (const Entry &e : list)
        if (e.tag == tag)
            return e;
    return Entry();
}

// Where the two bytes of the orientation's value stand in the file; -1 without
// the tag.
inline int orientationValueAt(const QByteArray &jpeg)
{
    const Block block = firstExifBlock(jpeg);
    const Entry e = find(entries(block, readNumber(block.tiff, 4, 4, block.bigEndian)), kOrientation);
    return e.at < 0 ? -1 : block.at + e.at + 8;
}

// The orientation the first directory gives; 0 without one.
inline int orientationOf(const QByteArray &jpeg)
{
    const Block block = firstExifBlock(jpeg);
    const Entry e = find(entries(block, readNumber(block.tiff, 4, 4, block.bigEndian)), kOrientation);
    return e.at < 0 || e.type != 3 || e.count != 1 ? 0 : int(readNumber(e.value, 0, 2, block.bigEndian));
}

// Every tag of the block by directory and number, with its type, count and value:
// the first directory (but the orientation), the Exif, GPS and second ones, the
// maker note's own directory with its values read where its offsets point, and
// the thumbnail that the second directory gives. Directory offsets are left out:
// where a directory lies is the writer's choice.
inline QMap<QString, QByteArray> tags(const QByteArray &jpeg)
{
    QMap<QString, QByteArray> out;
    const Block block = firstExifBlock(jpeg);
    if (!block.ok)
        return out;
    const bool be = block.bigEndian;
    auto add = [&](const QString &where, const Entry &e) {
        out.insert(QString("%1.%2").arg(where).arg(e.tag, 4, 16, QChar('0')),
                   number(e.type, 2, be) + number(e.count, 4, be) + e.value);
    };
    quint32 ifd1 = 0;
    const QList<Entry> first = entries(block, readNumber(block.tiff, 4, 4, be), &ifd1);
    for (const Entry &e : first)
        if (e.tag != kOrientation && e.tag != 0x8769 && e.tag != 0x8825)
            add("IFD0", e);
    for (const Entry &e : entries(block, readNumber(find(first, 0x8769).value, 0, 4, be))) {
        add("Exif", e);
        if (e.tag == kMakerNote && e.value.startsWith(kMakerName)) {
            const quint32 noteAt = readNumber(block.tiff, e.at + 8, 4, be);
            for (const Entry &m : entries(block, noteAt + quint32(kMakerName.size())))
                add("MakerNote", m);
        }
    }
    for (const Entry &e : entries(block, readNumber(find(first, 0x8825).value, 0, 4, be)))
        add("GPS", e);
    const QList<Entry> second = entries(block, ifd1);
    for (const Entry &e : second)
        if (e.tag != 0x0201)
            add("IFD1", e);
    const quint32 thumbAt = readNumber(find(second, 0x0201).value, 0, 4, be);
    const quint32 thumbSize = readNumber(find(second, 0x0202).value, 0, 4, be);
    if (thumbAt > 0)
        out.insert("Thumbnail", block.tiff.mid(int(thumbAt), int(thumbSize)));
    return out;
}

// The stream without its first Exif segment.
inline QByteArray withoutExifSegment(const QByteArray &jpeg)
{
    const Block block = firstExifBlock(jpeg);
    if (block.at < 0)
        return jpeg;
    const int marker = block.at - 10;
    return jpeg.left(marker) + jpeg.mid(marker + 2 + int(readNumber(jpeg, marker + 2, 2, true)));
}

// The first offsets (up to 16) at which two byte strings differ; past the end of
// the shorter every offset counts as different.
inline QList<int> differences(const QByteArray &a, const QByteArray &b)
{
    QList<int> out;
    const int size = qMax(a.size(), b.size());
    for (int i = 0; i < size && out.size() < 16; ++i)
        if (i >= a.size() || i >= b.size() || a.at(i) != b.at(i))
            out << i;
    return out;
}

// ---- What the metadata tools make of a file.

// What exiftool (libimage-exiftool-perl) reads of a file, tag by tag under its
// group, without what it tells of the file system and of itself; its warnings and
// its check of the structure stay ("ExifTool:Warning", "ExifTool:Validate").
// Empty when the tool is missing or reads nothing.
inline QVariantMap exiftoolTags(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable("exiftool");
    if (tool.isEmpty())
        return {};
    QProcess process;
    // Unknown tags too (a maker note's own directory among them), and the tool's
    // check of the structure.
    process.start(tool, {"-j", "-a", "-G1", "-n", "-s", "-u", "-All:All", "-Validate", "-Warning", path});
    if (!process.waitForFinished(60000))
        return {};
    const QJsonArray files = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QVariantMap tags = files.isEmpty() ? QVariantMap() : files.first().toObject().toVariantMap();
    for (auto it = tags.begin(); it != tags.end();) {
        const QString &key = it.key();
        if (key == "SourceFile" || key.startsWith("System:") || key.startsWith("File:")
            || key == "ExifTool:ExifToolVersion")
            it = tags.erase(it);
        else
            ++it;
    }
    return tags;
}

// What the two metadata tools find wrong with the file at path: every warning and
// error of exiftool's check of the structure (libimage-exiftool-perl), and what
// exiv2 prints besides the tags, or its failure, while it reads all of them. Empty
// where both read it cleanly; a tool that is missing says so.
inline QString readersComplaints(const QString &path)
{
    QString complaints;
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    const QString exiv2 = QStandardPaths::findExecutable("exiv2");
    if (exiftool.isEmpty() || exiv2.isEmpty())
        return "exiftool (libimage-exiftool-perl) or exiv2 is missing";
    QProcess check;
    check.start(exiftool, {"-a", "-G1", "-s", "-Validate", "-Warning", "-Error", path});
    if (!check.waitForFinished(60000) || check.exitCode() != 0)
        complaints += "exiftool failed\n";
    for (const QByteArray &line : check.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty() && !line.simplified().endsWith("Validate : OK"))
            complaints += QString::fromUtf8(line) + '\n';
    complaints += QString::fromUtf8(check.readAllStandardError());
    QProcess read;
    read.start(exiv2, {"-pa", path});
    if (!read.waitForFinished(60000) || read.exitCode() != 0)
        complaints += "exiv2 failed\n";
    complaints += QString::fromUtf8(read.readAllStandardError());
    return complaints;
}

} // namespace CameraExif

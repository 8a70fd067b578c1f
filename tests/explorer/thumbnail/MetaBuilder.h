// A small byte builder for metadata fixtures: TIFF structures with Exif and GPS
// directories, JPEG segments, PNG chunks, IPTC datasets, Photoshop resources and
// XMP packets, laid out by hand so that every length and offset is the test's own.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace MetaBuilder {

// TIFF field types.
enum Type { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };
// Directories of a TIFF structure.
enum Directory { Ifd0 = 0, ExifIfd = 1, GpsIfd = 2 };

// One TIFF structure: a header, the first directory and, when they have entries,
// an Exif and a GPS directory (their pointers are added to the first one). Values
// that do not fit into the 4-byte field are placed after the directories; offsets
// count from the header.
class Tiff
{
public:
    explicit Tiff(bool littleEndian = true) : mLittle(littleEndian) {}

    // A NUL-terminated text (count includes the NUL).
    Tiff &ascii(int dir, quint16 tag, const QByteArray &text);
    Tiff &shortValue(int dir, quint16 tag, quint16 value);
    Tiff &longValue(int dir, quint16 tag, quint32 value);
    Tiff &rationals(int dir, quint16 tag, const QList<QPair<quint32, quint32>> &values);
    // An entry whose data is written as given (in place when it has at most 4 bytes).
    Tiff &data(int dir, quint16 tag, quint16 type, quint32 count, const QByteArray &bytes);
    // An entry whose value field is exactly this number (a pointer anywhere).
    Tiff &field(int dir, quint16 tag, quint16 type, quint32 count, quint32 value);
    // A LONG entry pointing at a block placed after the directories.
    Tiff &pointer(int dir, quint16 tag, const QByteArray &block);
    // An 8-bit RGB picture in one uncompressed strip, so that image readers can
    // decode the structure.
    Tiff &picture(const QImage &image);

    // The structure; offsets assume it starts at position 0 of the TIFF stream.
    QByteArray bytes() const;

    QByteArray u16(quint16 v) const;
    QByteArray u32(quint32 v) const;

private:
    struct Item
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray data;   // out of line when above 4 bytes
        bool literal;      // value field given directly
        quint32 value;
        bool isPointer;    // data is a block that the value field points at
    };
    QList<Item> mDirs[3];
    bool mLittle;
};

// JPEG pieces.
QByteArray jpeg(int width, int height, int quality = 90);
QByteArray segment(quint8 marker, const QByteArray &payload);
QByteArray exifSegment(const QByteArray &tiff);
QByteArray xmpSegment(const QByteArray &packet);
QByteArray photoshopSegment(const QByteArray &resources);
// The segments placed right after the SOI marker, in order.
QByteArray withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments);

// PNG pieces.
QByteArray png(int width, int height);
QByteArray chunk(const char *type, const QByteArray &data);
QByteArray textChunk(const QByteArray &keyword, const QByteArray &text);
QByteArray ztxtChunk(const QByteArray &keyword, const QByteArray &text);
QByteArray itxtChunk(const QByteArray &keyword, const QByteArray &text, bool compressed = false);
// The chunks placed right after IHDR, in order.
QByteArray withChunks(const QByteArray &png, const QList<QByteArray> &chunks);
// A zlib stream of the bytes.
QByteArray deflated(const QByteArray &bytes);

// A text profile as image tools write them: "\n" type "\n" count "\n" hex lines.
QByteArray rawProfile(const QByteArray &type, const QByteArray &bytes);

// IPTC-IIM and Photoshop resources.
QByteArray iptcDataset(int record, int dataset, const QByteArray &data);
// A dataset whose length is given in lengthBytes extra bytes.
QByteArray iptcExtendedDataset(int record, int dataset, const QByteArray &data, int lengthBytes);
QByteArray iptcKeywords(const QList<QByteArray> &keywords, bool utf8Marker);
QByteArray resource(const QByteArray &signature, quint16 id, const QByteArray &name, const QByteArray &data);

// An XMP packet (with its xpacket wrapper) whose one RDF description has these
// attributes (besides the namespace declarations of xmp and dc) and content.
QByteArray xmpPacket(const QString &attributes, const QString &content);
// The rating as an attribute and the keywords as a subject bag.
QByteArray xmpPacket(int rating, const QStringList &keywords);

// A Qt-encoded picture of that size ("PNG", "JPEG", "TIFF", ...).
QByteArray encoded(const char *format, int width, int height);

} // namespace MetaBuilder

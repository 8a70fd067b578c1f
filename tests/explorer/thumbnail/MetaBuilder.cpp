/*
 * Builds small image files and the metadata blocks inside them from raw bytes, so that tests
 * control each field. Tiff collects entries for three directories, and its bytes() turns them into
 * one block with all offsets worked out. The other functions nest from the inside out: IPTC
 * datasets go into a Photoshop resource, that into a JPEG segment, and withSegments() puts the
 * segment into a picture; PNG text goes through chunk() and withChunks() in the same way. Sizes
 * and counts are not checked against the data, so callers can also write contradictory files.
 */
#include "MetaBuilder.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace MetaBuilder {

// ---- TIFF

QByteArray Tiff::u16(quint16 v) const
{
    QByteArray b(2, Qt::Uninitialized);
    if (mLittle)
        qToLittleEndian(v, b.data());
    else
        qToBigEndian(v, b.data());
    return b;
}

QByteArray Tiff::u32(quint32 v) const
{
    QByteArray b(4, Qt::Uninitialized);
    if (mLittle)
        qToLittleEndian(v, b.data());
    else
        qToBigEndian(v, b.data());
    return b;
}

// The count includes the closing NUL: "abc" is written with count 4.
Tiff &Tiff::ascii(int dir, quint16 tag, const QByteArray &text)
{
    return data(dir, tag, Ascii, quint32(text.size() + 1), text + QByteArray(1, '\0'));
}

Tiff &Tiff::shortValue(int dir, quint16 tag, quint16 value)
{
    return data(dir, tag, Short, 1, u16(value));
}

Tiff &Tiff::longValue(int dir, quint16 tag, quint32 value)
{
    return data(dir, tag, Long, 1, u32(value));
}

// Each pair is a numerator and a denominator of four bytes each, while the count is the number of
// pairs.
Tiff &Tiff::rationals(int dir, quint16 tag, const QList<QPair<quint32, quint32>> &values)
{
    QByteArray bytes;
    for (const auto &v : values)
        bytes += u32(v.first) + u32(v.second);
    return data(dir, tag, Rational, quint32(values.size()), bytes);
}

// The count is written as given, even if it does not match the bytes.
Tiff &Tiff::data(int dir, quint16 tag, quint16 type, quint32 count, const QByteArray &bytes)
{
    mDirs[dir].append({tag, type, count, bytes, false, 0, false});
    return *this;
}

// The value goes into the entry's four-byte slot as it stands, with no data behind it, so an
// offset can point anywhere.
Tiff &Tiff::field(int dir, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    mDirs[dir].append({tag, type, count, QByteArray(), true, value, false});
    return *this;
}

// The block goes to the data area even when it would fit the four-byte slot, because the entry
// must hold an offset.
Tiff &Tiff::pointer(int dir, quint16 tag, const QByteArray &block)
{
    mDirs[dir].append({tag, Long, 1, block, false, 0, true});
    return *this;
}

Tiff &Tiff::picture(const QImage &image)
{
    // Lines in a QImage are padded to four bytes, so width * 3 bytes are copied from each: 15 of
    // 16 for a width of 5.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    longValue(Ifd0, 256, quint32(rgb.width()));
    longValue(Ifd0, 257, quint32(rgb.height()));
    data(Ifd0, 258, Short, 3, u16(8) + u16(8) + u16(8));
    // Together these entries describe uncompressed RGB in a single strip, which is why the rows
    // per strip equal the height.
    shortValue(Ifd0, 259, 1);
    shortValue(Ifd0, 262, 2);
    pointer(Ifd0, 273, pixels);
    shortValue(Ifd0, 277, 3);
    longValue(Ifd0, 278, quint32(rgb.height()));
    longValue(Ifd0, 279, quint32(pixels.size()));
    shortValue(Ifd0, 284, 1);
    return *this;
}

QByteArray Tiff::bytes() const
{
    // Works on copies, so the pointer entries added below do not pile up when bytes() is called
    // again.
    QList<Item> dirs[3] = {mDirs[0], mDirs[1], mDirs[2]};
    // The pointer entries must exist before the layout is computed, since each takes 12 bytes.
    // Their value stays 0 until the offsets are known.
    if (!dirs[ExifIfd].isEmpty())
        dirs[Ifd0].append({0x8769, Long, 1, QByteArray(), true, 0, false});
    if (!dirs[GpsIfd].isEmpty())
        dirs[Ifd0].append({0x8825, Long, 1, QByteArray(), true, 0, false});
    // TIFF wants ascending tags. The stable sort keeps repeated tags in the order they were added.
    for (auto &list : dirs)
        std::stable_sort(list.begin(), list.end(), [](const Item &a, const Item &b) { return a.tag < b.tag; });

    quint32 dirOffset[3] = {0, 0, 0};
    quint32 pos = 8;
    for (int d = 0; d < 3; ++d) {
        // The first directory is written even when empty; the other two are left out.
        if (d > 0 && dirs[d].isEmpty())
            continue;
        dirOffset[d] = pos;
        // Entry count, 12 bytes per entry, then the next-directory offset. With two entries in the
        // first directory that is 2 + 24 + 4 = 30, so the next one starts at 38.
        pos += 2 + 12 * quint32(dirs[d].size()) + 4;
    }
    // Directory pointers of the first directory.
    for (Item &item : dirs[Ifd0]) {
        // An entry made with field() under this tag also matches and gets the real offset. Without
        // an Exif directory it keeps its own value.
        if (item.tag == 0x8769 && item.literal && item.data.isEmpty() && dirOffset[ExifIfd])
            item.value = dirOffset[ExifIfd];
        if (item.tag == 0x8825 && item.literal && item.data.isEmpty() && dirOffset[GpsIfd])
            item.value = dirOffset[GpsIfd];
    }

    QByteArray out = mLittle ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
    out += u32(8);
    QByteArray area;
    const quint32 areaStart = pos;
    for (int d = 0; d < 3; ++d) {
        if (d > 0 && dirs[d].isEmpty())
            continue;
        out += u16(quint16(dirs[d].size()));
        for (const Item &item : dirs[d]) {
            out += u16(item.tag) + u16(item.type) + u32(item.count);
            if (item.literal) {
                out += u32(item.value);
            } else if (!item.isPointer && item.data.size() <= 4) {
                // Values of up to four bytes sit in the slot itself, at its start, padded with
                // zeros.
                out += item.data + QByteArray(4 - item.data.size(), '\0');
            } else {
                // Offsets count from the start of the file. The area begins after all the
                // directories, so its start is known while they are still being written.
                out += u32(areaStart + quint32(area.size()));
                area += item.data;
                // The padding keeps the next value on an even offset and is not part of the item's
                // count.
                if (area.size() % 2)
                    area += '\0';
            }
        }
        // A next-directory offset of 0 ends the chain; the other directories are reached by their
        // pointer entries.
        out += u32(0);
    }
    return out + area;
}

// ---- JPEG

QByteArray encoded(const char *format, int width, int height)
{
    // A gradient from 0 to 255 along each axis. The qMax() keeps a side of one pixel from dividing
    // by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray jpeg(int width, int height, int quality)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(120, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    out[0] = char(0xFF);
    out[1] = char(marker);
    // The length counts its own two bytes but not the marker: 10 bytes of payload give 12. It has
    // 16 bits, so a payload can have at most 65533 bytes.
    qToBigEndian(quint16(payload.size() + 2), out.data() + 2);
    return out + payload;
}

QByteArray exifSegment(const QByteArray &tiff)
{
    // The explicit length keeps the NULs that belong to the identifier; a plain C string would
    // stop at the first.
    return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray xmpSegment(const QByteArray &packet)
{
    return segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

QByteArray photoshopSegment(const QByteArray &resources)
{
    return segment(0xED, QByteArray("Photoshop 3.0\0", 14) + resources);
}

QByteArray withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments)
{
    // The first two bytes are the start marker, so the new segments come before those the encoder
    // wrote.
    QByteArray out = jpeg.left(2);
    for (const QByteArray &s : segments)
        out += s;
    return out + jpeg.mid(2);
}

// ---- PNG

QByteArray png(int width, int height)
{
    return encoded("PNG", width, height);
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, Qt::Uninitialized);
    // The checksum covers type and data, while the length field above counts the data alone.
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return out + body + crc;
}

QByteArray deflated(const QByteArray &bytes)
{
    // compressBound() gives the worst case; compress2() then sets size to the length really used,
    // and the buffer is cut to it.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), 9);
    out.resize(int(size));
    return out;
}

QByteArray textChunk(const QByteArray &keyword, const QByteArray &text)
{
    return chunk("tEXt", keyword + '\0' + text);
}

QByteArray ztxtChunk(const QByteArray &keyword, const QByteArray &text)
{
    // The first NUL ends the keyword, the second is the compression method, 0 for deflate.
    return chunk("zTXt", keyword + '\0' + '\0' + deflated(text));
}

QByteArray itxtChunk(const QByteArray &keyword, const QByteArray &text, bool compressed)
{
    QByteArray data = keyword + '\0';
    // Compression flag and method, followed by the language and an empty translated keyword, each
    // ended by a NUL.
    data += compressed ? QByteArray("\x01\x00", 2) : QByteArray("\x00\x00", 2);
    data += QByteArray("en\0", 3) + QByteArray("\0", 1);
    data += compressed ? deflated(text) : text;
    return chunk("iTXt", data);
}

QByteArray withChunks(const QByteArray &png, const QList<QByteArray> &chunks)
{
    // Signature (8) and IHDR (4 + 4 + 13 + 4).
    QByteArray out = png.left(33);
    for (const QByteArray &c : chunks)
        out += c;
    // The rest of the file follows unchanged, so the added chunks stand before the picture data.
    return out + png.mid(33);
}

QByteArray rawProfile(const QByteArray &type, const QByteArray &bytes)
{
    // The length is that of the raw bytes, not of the hex text. Lines hold 72 digits: 40 bytes
    // become 80 digits, split into 72 and 8.
    QByteArray out = "\n" + type + "\n" + QByteArray::number(bytes.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = bytes.toHex();
    for (int i = 0; i < hex.size(); i += 72)
        out += hex.mid(i, 72) + "\n";
    return out;
}

// ---- IPTC and Photoshop

QByteArray iptcDataset(int record, int dataset, const QByteArray &data)
{
    QByteArray out(5, Qt::Uninitialized);
    out[0] = 0x1C;
    out[1] = char(record);
    out[2] = char(dataset);
    qToBigEndian(quint16(data.size()), out.data() + 3);
    return out + data;
}

QByteArray iptcExtendedDataset(int record, int dataset, const QByteArray &data, int lengthBytes)
{
    QByteArray out(5, Qt::Uninitialized);
    out[0] = 0x1C;
    out[1] = char(record);
    out[2] = char(dataset);
    // The set top bit says that the low bits give the number of length bytes that follow. For 300
    // bytes of data and lengthBytes 4 the header ends in 80 04, then 00 00 01 2C.
    qToBigEndian(quint16(0x8000 | lengthBytes), out.data() + 3);
    for (int i = lengthBytes - 1; i >= 0; --i)
        out += char(i < 4 ? (quint64(data.size()) >> (8 * i)) & 0xFF : 0);
    return out + data;
}

QByteArray iptcKeywords(const QList<QByteArray> &keywords, bool utf8Marker)
{
    QByteArray out;
    // The marker declares UTF-8. Leaving it out does not change the keyword bytes, just what a
    // reader is told about them.
    if (utf8Marker)
        out += iptcDataset(1, 90, QByteArray("\x1B%G"));
    out += iptcDataset(2, 0, QByteArray("\x00\x04", 2));
    for (const QByteArray &k : keywords)
        out += iptcDataset(2, 25, k);
    return out;
}

QByteArray resource(const QByteArray &signature, quint16 id, const QByteArray &name, const QByteArray &data)
{
    QByteArray out = signature;
    QByteArray idBytes(2, Qt::Uninitialized);
    qToBigEndian(id, idBytes.data());
    out += idBytes;
    out += char(name.size());
    out += name;
    // The length byte and the name together must be even: an empty name takes two bytes, the zero
    // length and one pad byte.
    if ((name.size() + 1) % 2)
        out += '\0';
    QByteArray size(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), size.data());
    out += size + data;
    // The pad byte is not counted in the size: 5 bytes of data are written as size 5 and take 6.
    if (data.size() % 2)
        out += '\0';
    return out;
}

// ---- XMP

QByteArray xmpPacket(const QString &attributes, const QString &content)
{
    // Both arguments are replaced in one pass, so a "%2" inside the attributes stays as it is.
    // They go in unescaped, so the caller must pass valid XML.
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                          "      xmlns:dc=\"http://purl.org/dc/elements/1.1/\" %1>\n"
                          "%2\n"
                          "  </rdf:Description>\n"
                          " </rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>")
        .arg(attributes, content)
        .toUtf8();
}

QByteArray xmpPacket(int rating, const QStringList &keywords)
{
    QString items;
    // Escaped because a keyword with "&" or "<" would break the packet.
    for (const QString &k : keywords)
        items += QStringLiteral("<rdf:li>%1</rdf:li>").arg(k.toHtmlEscaped());
    return xmpPacket(QStringLiteral("xmp:Rating=\"%1\"").arg(rating),
                     QStringLiteral("   <dc:subject><rdf:Bag>%1</rdf:Bag></dc:subject>").arg(items));
}

} // namespace MetaBuilder

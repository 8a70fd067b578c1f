#include "HostileProject.h"

#include <QtEndian>

#include <zlib.h>

namespace LvTest {

namespace {
// The zeros one repeated block holds.
constexpr int kBlock = 1 << 20;

// The bytes as raw deflate data, ended by flush: Z_FINISH makes a whole stream,
// Z_FULL_FLUSH data that ends on a byte boundary and, made from nothing before it,
// refers to nothing before it, so that copies of it follow one another in one stream.
QByteArray rawDeflate(const QByteArray &bytes, int flush)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, flush);
    out.resize(out.size() - int(z.avail_out));
    deflateEnd(&z);
    return (status == Z_OK || status == Z_STREAM_END) && z.avail_in == 0 ? out : QByteArray();
}

template <typename T>
void append(QByteArray &out, T value, bool bigEndian = false)
{
    uchar bytes[sizeof(T)];
    if (bigEndian)
        qToBigEndian(value, bytes);
    else
        qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char *>(bytes), int(sizeof(T)));
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray body(type, 4);
    body += data;
    QByteArray out;
    append(out, quint32(data.size()), true);
    out += body;
    append(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), true);
    return out;
}

struct ZipEntry
{
    QByteArray name;
    QByteArray deflated;
    quint32 crc;
    quint32 size;
};

QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipEntry &e : entries) {
        const quint32 offset = quint32(archive.size());
        // Local header, then the central directory's record of the entry.
        append(archive, quint32(0x04034b50));
        append(directory, quint32(0x02014b50));
        append(directory, quint16(20)); // made by
        for (QByteArray *header : {&archive, &directory}) {
            append(*header, quint16(20)); // needed to extract
            append(*header, quint16(0));  // flags
            append(*header, quint16(8));  // deflated
            append(*header, quint32(0));  // time and date
            append(*header, e.crc);
            append(*header, quint32(e.deflated.size()));
            append(*header, e.size);
            append(*header, quint16(e.name.size()));
            append(*header, quint16(0)); // extra field
        }
        append(directory, quint16(0)); // comment
        append(directory, quint16(0)); // disk
        append(directory, quint16(0)); // internal attributes
        append(directory, quint32(0)); // external attributes
        append(directory, offset);
        directory += e.name;
        archive += e.name;
        archive += e.deflated;
    }
    const quint32 directoryAt = quint32(archive.size());
    archive += directory;
    append(archive, quint32(0x06054b50));
    append(archive, quint16(0));
    append(archive, quint16(0));
    append(archive, quint16(entries.size()));
    append(archive, quint16(entries.size()));
    append(archive, quint32(directory.size()));
    append(archive, directoryAt);
    append(archive, quint16(0));
    return archive;
}

ZipEntry deflatedEntry(const QString &name, const QByteArray &bytes)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    return ZipEntry{name.toUtf8(), rawDeflate(bytes, Z_FINISH), crc, quint32(bytes.size())};
}
} // namespace

QByteArray deflatedZeros(qint64 count, bool zlib)
{
    QByteArray out;
    if (zlib)
        out.append("\x78\xda", 2);
    const QByteArray block = rawDeflate(QByteArray(kBlock, '\0'), Z_FULL_FLUSH);
    for (qint64 left = count / kBlock; left > 0; --left)
        out += block;
    if (count % kBlock)
        out += rawDeflate(QByteArray(int(count % kBlock), '\0'), Z_FULL_FLUSH);
    // The final block: fixed codes holding only the end of the block.
    out.append("\x03\x00", 2);
    if (zlib) {
        // Adler-32 of zeros: the first sum stays 1, the second grows by 1 a byte.
        append(out, quint32((quint32(count % 65521) << 16) | 1u), true);
    }
    return out;
}

QByteArray flatPng(int width, int height)
{
    QByteArray header;
    append(header, quint32(width), true);
    append(header, quint32(height), true);
    header.append(char(8)); // bits per sample
    header.append(char(2)); // RGB
    header.append(3, '\0'); // deflate, adaptive filters, no interlace
    // Every row: its filter byte ("none") and three zero bytes a pixel.
    const qint64 data = qint64(height) * (1 + 3 * qint64(width));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflatedZeros(data, true))
           + pngChunk("IEND", QByteArray());
}

QByteArray iconHolding(const QByteArray &png, int side)
{
    QByteArray icon;
    append(icon, quint16(0)); // reserved
    append(icon, quint16(1)); // an icon
    append(icon, quint16(1)); // one picture
    icon.append(char(side));
    icon.append(char(side));
    icon.append(char(0)); // no palette
    icon.append(char(0));
    append(icon, quint16(1));  // planes
    append(icon, quint16(32)); // bits a pixel
    append(icon, quint32(png.size()));
    append(icon, quint32(22)); // where the picture begins: after this entry
    return icon + png;
}

QByteArray zipWithZeros(const QList<QPair<QString, QByteArray>> &entries, const QString &zerosName, qint64 count)
{
    QList<ZipEntry> zip;
    for (const auto &entry : entries)
        zip.append(deflatedEntry(entry.first, entry.second));
    // The checksum of the zeros from that of one block, combined as the blocks follow.
    const QByteArray zeros(kBlock, '\0');
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(kBlock));
    uLong crc = 0;
    for (qint64 left = count / kBlock; left > 0; --left)
        crc = crc32_combine(crc, blockCrc, kBlock);
    if (count % kBlock) {
        const uLong rest = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(count % kBlock));
        crc = crc32_combine(crc, rest, z_off_t(count % kBlock));
    }
    zip.append(ZipEntry{zerosName.toUtf8(), deflatedZeros(count, false), quint32(crc), quint32(count)});
    return zipOf(zip);
}

} // namespace LvTest

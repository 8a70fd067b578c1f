#include "HostileProject.h"

#include "IMGLVQ.h"

#include <QFile>
#include <QTemporaryFile>
#include <QVariantMap>
#include <QtEndian>

#include <tiffio.h>
#include <vector>
#include <webp/encode.h>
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

QByteArray flatPng(int width, int height, int chunkBytes, int colourType, bool interlaced)
{
    QByteArray header;
    append(header, quint32(width), true);
    append(header, quint32(height), true);
    header.append(char(8)); // bits per sample
    header.append(char(colourType));
    header.append(2, '\0'); // deflate, adaptive filters
    header.append(char(interlaced ? 1 : 0));
    // Every row: its filter byte ("none") and zero bytes for its pixels; an
    // interlaced file has the rows of its seven passes.
    const int bytesPerPixel = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    qint64 data = qint64(height) * (1 + bytesPerPixel * qint64(width));
    if (interlaced) {
        static const int startX[7] = {0, 4, 0, 2, 0, 1, 0}, stepX[7] = {8, 8, 4, 4, 2, 2, 1};
        static const int startY[7] = {0, 0, 4, 0, 2, 0, 1}, stepY[7] = {8, 8, 8, 4, 4, 2, 2};
        data = 0;
        for (int pass = 0; pass < 7; ++pass) {
            const qint64 columns = width > startX[pass] ? (width - startX[pass] + stepX[pass] - 1) / stepX[pass] : 0;
            const qint64 rows = height > startY[pass] ? (height - startY[pass] + stepY[pass] - 1) / stepY[pass] : 0;
            if (columns > 0)
                data += rows * (1 + bytesPerPixel * columns);
        }
    }
    const QByteArray stream = deflatedZeros(data, true);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (colourType == 3)
        png += pngChunk("PLTE", QByteArray(3, '\0'));
    const int step = chunkBytes > 0 ? chunkBytes : stream.size();
    for (int at = 0; at < stream.size(); at += step)
        png += pngChunk("IDAT", stream.mid(at, step));
    return png + pngChunk("IEND", QByteArray());
}

namespace {
// A RIFF chunk: its type, its little-endian length, its data padded to an even size.
QByteArray riffChunk(const char *type, const QByteArray &data)
{
    QByteArray out(type, 4);
    append(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

void append24(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
}
} // namespace

QByteArray flatTiff(int width, int height)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    file.close();
    TIFF *tiff = TIFFOpen(QFile::encodeName(file.fileName()).constData(), "w");
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    const std::vector<uchar> row(size_t(width) * 3, 0);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uchar *>(row.data()), uint32_t(y), 0) >= 0;
    TIFFClose(tiff);
    QFile written(file.fileName());
    return ok && written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

QByteArray animatedWebp(const QSize &canvas, int frames, QRgb colour, int frameSide, const QPoint &first)
{
    const int kSide = frameSide;
    QByteArray rgba;
    for (int i = 0; i < kSide * kSide; ++i) {
        rgba.append(char(qRed(colour)));
        rgba.append(char(qGreen(colour)));
        rgba.append(char(qBlue(colour)));
        rgba.append(char(qAlpha(colour)));
    }
    uint8_t *encoded = nullptr;
    const size_t length = WebPEncodeLosslessRGBA(reinterpret_cast<const uint8_t *>(rgba.constData()), kSide, kSide,
                                                 kSide * 4, &encoded);
    // Past the file header ("RIFF", its length, "WEBP") lies the one "VP8L" chunk.
    const QByteArray still = length > 12 ? QByteArray(reinterpret_cast<const char *>(encoded) + 12, int(length) - 12)
                                         : QByteArray();
    WebPFree(encoded);
    if (still.isEmpty())
        return QByteArray();

    QByteArray vp8x;
    vp8x.append(char(0x12)); // animation and alpha
    vp8x.append(3, '\0');
    append24(vp8x, quint32(canvas.width() - 1));
    append24(vp8x, quint32(canvas.height() - 1));
    QByteArray anim;
    append(anim, quint32(0)); // background
    append(anim, quint16(0)); // loop for ever
    QByteArray body = QByteArray("WEBP") + riffChunk("VP8X", vp8x) + riffChunk("ANIM", anim);
    for (int k = 0; k < frames; ++k) {
        const int x = k == 0 ? first.x() : (k * kSide) % qMax(kSide, canvas.width() - kSide);
        QByteArray frame;
        append24(frame, quint32(x / 2));
        append24(frame, quint32(k == 0 ? first.y() / 2 : 0));
        append24(frame, kSide - 1);
        append24(frame, kSide - 1);
        append24(frame, 100); // ms
        frame.append(char(0x02)); // no blending, no disposal
        body += riffChunk("ANMF", frame + still);
    }
    QByteArray file("RIFF");
    append(file, quint32(body.size()));
    return file + body;
}

QByteArray flatProject(const QSize &picture, const QSize &thumbnail)
{
    const QVariantMap info{{"version", 1},
                           {"format", "lvqproject"},
                           {"width", picture.width()},
                           {"height", picture.height()},
                           {"image", "image.png"},
                           {"thumbnail", "thumbnail.png"}};
    return zipOf({deflatedEntry(QStringLiteral("lvqinfo.json"), IMG::LVQ::encodeInfo(info)),
                  deflatedEntry(QStringLiteral("image.png"), flatPng(picture.width(), picture.height(), 8192)),
                  deflatedEntry(QStringLiteral("thumbnail.png"),
                                flatPng(thumbnail.width(), thumbnail.height(), 8192))});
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

#include "HostileProject.h"

#include "IMGLVQ.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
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
    return rgbTiff(QSize(width, height), [](int, uchar *) {});
}

QByteArray rgbTiff(const QSize &size, const std::function<void(int y, uchar *samples)> &row, const QByteArray &icc)
{
    const int width = size.width();
    const int height = size.height();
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
    if (!icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    std::vector<uchar> samples(size_t(width) * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        std::fill(samples.begin(), samples.end(), uchar(0));
        row(y, samples.data());
        ok = TIFFWriteScanline(tiff, samples.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    QFile written(file.fileName());
    return ok && written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

QByteArray animatedWebp(const QSize &canvas, int frames, QRgb colour, int frameSide, const QPoint &first,
                        int statedSide, const QByteArray &icc)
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
    vp8x.append(char(icc.isEmpty() ? 0x12 : 0x32)); // animation and alpha, and a profile
    vp8x.append(3, '\0');
    append24(vp8x, quint32(canvas.width() - 1));
    append24(vp8x, quint32(canvas.height() - 1));
    QByteArray anim;
    append(anim, quint32(0)); // background
    append(anim, quint16(0)); // loop for ever
    QByteArray body = QByteArray("WEBP") + riffChunk("VP8X", vp8x);
    if (!icc.isEmpty())
        body += riffChunk("ICCP", icc);
    body += riffChunk("ANIM", anim);
    for (int k = 0; k < frames; ++k) {
        const int x = k == 0 ? first.x() : (k * kSide) % qMax(kSide, canvas.width() - kSide);
        QByteArray frame;
        append24(frame, quint32(x / 2));
        append24(frame, quint32(k == 0 ? first.y() / 2 : 0));
        const int stated = statedSide > 0 ? statedSide : kSide;
        append24(frame, quint32(stated - 1));
        append24(frame, quint32(stated - 1));
        append24(frame, 100); // ms
        frame.append(char(0x02)); // no blending, no disposal
        body += riffChunk("ANMF", frame + still);
    }
    QByteArray file("RIFF");
    append(file, quint32(body.size()));
    return file + body;
}

QByteArray inflatingTextPng(int width, int height, int count, int textBytes)
{
    const QByteArray flat = flatPng(width, height);
    // qCompress puts the length before the zlib stream.
    const QByteArray text = qCompress(QByteArray(textBytes, 'a'), 9).mid(4);
    QByteArray chunks;
    for (int i = 0; i < count; ++i)
        chunks += pngChunk("zTXt", "Comment" + QByteArray::number(i) + QByteArray(2, '\0') + text);
    // The signature (8 bytes) and the header chunk (25) come first.
    return flat.left(33) + chunks + flat.mid(33);
}

QByteArray flatProject(const QSize &picture, const QSize &thumbnail, const QSize &stated)
{
    const QSize told = stated.isValid() ? stated : picture;
    const QVariantMap info{{"version", 1},
                           {"format", "lvqproject"},
                           {"width", told.width()},
                           {"height", told.height()},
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

namespace {

// Bits written least significant first, as lossless WebP reads them.
class BitWriter
{
public:
    void put(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (mUsed == 0)
                mBytes.append('\0');
            if (value >> i & 1)
                mBytes[mBytes.size() - 1] = char(uchar(mBytes.at(mBytes.size() - 1)) | (1 << mUsed));
            mUsed = (mUsed + 1) % 8;
        }
    }
    QByteArray bytes() const { return mBytes; }

private:
    QByteArray mBytes;
    int mUsed = 0;
};

// One TIFF directory entry: its tag, type (3 SHORT, 4 LONG) and values.
struct TiffEntry
{
    quint16 tag;
    quint16 type;
    QList<quint32> values;
};

// A little-endian TIFF of one directory, its data after it.
QByteArray tiffOf(const QList<TiffEntry> &entries, const QByteArray &data, quint16 offsetTag)
{
    const quint32 ifdAt = 8;
    const quint32 ifdSize = 2 + 12 * quint32(entries.size()) + 4;
    QByteArray extra; // values that do not fit their entry
    QByteArray ifd;
    append(ifd, quint16(entries.size()));
    const quint32 extraAt = ifdAt + ifdSize;
    quint32 extraBytes = 0;
    for (const TiffEntry &e : entries)
        if (e.values.size() * (e.type == 3 ? 2 : 4) > 4)
            extraBytes += quint32(e.values.size()) * (e.type == 3 ? 2 : 4);
    const quint32 dataAt = extraAt + extraBytes;
    for (const TiffEntry &e : entries) {
        append(ifd, e.tag);
        append(ifd, e.type);
        append(ifd, quint32(e.values.size()));
        QByteArray values;
        for (quint32 v : e.values) {
            const quint32 value = e.tag == offsetTag ? dataAt + v : v;
            if (e.type == 3)
                append(values, quint16(value));
            else
                append(values, value);
        }
        if (values.size() > 4) {
            append(ifd, quint32(extraAt + quint32(extra.size())));
            extra += values;
        } else {
            ifd += values.leftJustified(4, '\0');
        }
    }
    append(ifd, quint32(0)); // no next directory
    QByteArray tiff("II*\0", 4);
    append(tiff, ifdAt);
    return tiff + ifd + extra + data;
}

} // namespace

QByteArray cutProgressiveJpeg(const QSize &size, int bytes)
{
    // A small picture of every colour is written progressive; its frame header is
    // then given the size.
    QImage small(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            small.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    if (!writer.write(small))
        return QByteArray();
    const int frame = jpeg.indexOf("\xFF\xC2");
    const int scan = jpeg.indexOf("\xFF\xDA");
    if (frame < 0 || scan < 0)
        return QByteArray();
    // Marker, length, precision, then height and width.
    uchar *sides = reinterpret_cast<uchar *>(jpeg.data()) + frame + 5;
    qToBigEndian(quint16(size.height()), sides);
    qToBigEndian(quint16(size.width()), sides + 2);
    const int scanHeader = 2 + int(qFromBigEndian<quint16>(jpeg.constData() + scan + 2));
    return jpeg.left(qMax(bytes, scan + scanHeader + 8));
}

QByteArray flatProgressiveJpeg(const QSize &size, int components, int sampling)
{
    QByteArray jpeg("\xFF\xD8", 2);
    const auto segment = [&jpeg](uchar marker, const QByteArray &body) {
        jpeg.append(char(0xFF)).append(char(marker));
        append(jpeg, quint16(body.size() + 2), true);
        jpeg.append(body);
    };
    segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, '\x08');
    append(frame, quint16(size.height()), true);
    append(frame, quint16(size.width()), true);
    frame.append(char(components));
    for (int c = 0; c < components; ++c) {
        const int factor = c == 0 && components > 1 ? sampling : 1;
        frame.append(char(c + 1)).append(char(factor << 4 | factor)).append('\0');
    }
    segment(0xC2, frame);
    // The 15 end-of-band run symbols (r << 4: a run of 2^r blocks and r more bits),
    // four bits each.
    QByteArray table(1, '\x10');
    QByteArray counts(16, '\0');
    counts[3] = 15;
    table.append(counts);
    for (int r = 0; r < 15; ++r)
        table.append(char(r << 4));
    segment(0xC4, table);
    const int most = components > 1 ? sampling : 1;
    for (int c = 0; c < components; ++c) {
        const int factor = c == 0 ? most : 1;
        const qint64 across = ((qint64(size.width()) * factor + most - 1) / most + 7) / 8;
        const qint64 down = ((qint64(size.height()) * factor + most - 1) / most + 7) / 8;
        segment(0xDA, QByteArray("\x01", 1) + char(c + 1) + QByteArray("\x00\x01\x3F\x00", 4));
        // Bits from the highest, a 0xFF byte followed by a stuffed zero.
        QByteArray data;
        quint32 pending = 0;
        int used = 0;
        const auto put = [&](quint32 value, int bits) {
            for (int i = bits - 1; i >= 0; --i) {
                pending = pending << 1 | (value >> i & 1);
                if (++used == 8) {
                    data.append(char(pending));
                    if (uchar(pending) == 0xFF)
                        data.append('\0');
                    pending = 0;
                    used = 0;
                }
            }
        };
        for (qint64 left = across * down; left > 0;) {
            const qint64 run = qMin<qint64>(left, 32767);
            int r = 0;
            while (r < 14 && (qint64(2) << r) <= run)
                ++r;
            put(quint32(r), 4);
            put(quint32(run - (qint64(1) << r)), r);
            left -= run;
        }
        if (used > 0)
            put(0xFF, 8 - used); // padded with ones
        jpeg.append(data);
    }
    jpeg.append("\xFF\xD9", 2);
    return jpeg;
}

QByteArray losslessWebp(const QSize &size, QRgb colour)
{
    BitWriter bits;
    bits.put(0x2f, 8); // signature
    bits.put(quint32(size.width() - 1), 14);
    bits.put(quint32(size.height() - 1), 14);
    bits.put(qAlpha(colour) != 255 ? 1 : 0, 1);
    bits.put(0, 3); // version
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // no meta prefix codes
    // Green, red, blue, alpha, distance: simple codes of one 8-bit symbol each (the
    // distance's a 1-bit 0), which take no bits to read.
    for (int channel : {qGreen(colour), qRed(colour), qBlue(colour), qAlpha(colour)}) {
        bits.put(1, 1);
        bits.put(0, 1);
        bits.put(1, 1);
        bits.put(quint32(channel), 8);
    }
    bits.put(1, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    // The file is one RIFF chunk.
    return riffChunk("RIFF", QByteArray("WEBP") + riffChunk("VP8L", bits.bytes()));
}

QByteArray rleBmp(const QSize &size, const QByteArray &data)
{
    constexpr quint32 kPalette = 256 * 4;
    constexpr quint32 kDataAt = 14 + 40 + kPalette;
    QByteArray bmp("BM");
    append(bmp, quint32(kDataAt + quint32(data.size())));
    append(bmp, quint32(0));
    append(bmp, kDataAt);
    append(bmp, quint32(40));
    append(bmp, qint32(size.width()));
    append(bmp, qint32(size.height()));
    append(bmp, quint16(1));  // planes
    append(bmp, quint16(8));  // bits a pixel
    append(bmp, quint32(1));  // RLE8
    append(bmp, quint32(data.size()));
    append(bmp, qint32(2835)); // 72 dots an inch
    append(bmp, qint32(2835));
    append(bmp, quint32(256));
    append(bmp, quint32(0));
    for (int i = 0; i < 256; ++i)
        append(bmp, quint32(qRgb(i, i, i)) & 0xFFFFFF);
    return bmp + data;
}

QByteArray endlessRowRuns(qint64 columns)
{
    constexpr int kRunsAJump = 64;
    constexpr qint64 kColumnsAGroup = 255 * (kRunsAJump + 1);
    QByteArray group;
    for (int i = 0; i < kRunsAJump; ++i)
        group.append("\xff\xc8", 2);
    group.append("\x00\x02\xff\x00", 4);
    const qint64 groups = columns / kColumnsAGroup + 1;
    QByteArray runs;
    runs.reserve(int(groups * group.size() + 8));
    for (qint64 i = 0; i < groups; ++i)
        runs += group;
    // The end of the row, five pixels of 100 on the next, the end of the picture.
    return runs + QByteArray("\x00\x00\x05\x64\x00\x01", 6);
}

QByteArray rlePsd(const QSize &size)
{
    constexpr int kChannels = 3;
    // A row of zeros: runs of 128 (header -127), the last one shorter.
    QByteArray row;
    for (int left = size.width(); left > 0; left -= 128) {
        const int run = qMin(128, left);
        row.append(char(1 - run));
        row.append('\0');
    }
    QByteArray psd("8BPS");
    append(psd, quint16(1), true);
    psd.append(6, '\0');
    append(psd, quint16(kChannels), true);
    append(psd, quint32(size.height()), true);
    append(psd, quint32(size.width()), true);
    append(psd, quint16(8), true); // depth
    append(psd, quint16(3), true); // RGB
    append(psd, quint32(0), true); // colour mode data
    append(psd, quint32(0), true); // image resources
    append(psd, quint32(0), true); // layers and masks
    append(psd, quint16(1), true); // RLE
    const qint64 rows = qint64(kChannels) * size.height();
    QByteArray counts;
    counts.reserve(int(rows * 2));
    for (qint64 i = 0; i < rows; ++i)
        append(counts, quint16(row.size()), true);
    psd.reserve(psd.size() + counts.size() + int(rows * row.size()));
    psd += counts;
    for (qint64 i = 0; i < rows; ++i)
        psd += row;
    return psd;
}

QByteArray oneStripTiff(const QSize &size, int samples, bool tiled)
{
    const quint32 w = quint32(size.width());
    const quint32 h = quint32(size.height());
    const QByteArray data = deflatedZeros(qint64(w) * h * samples, true);
    QList<quint32> depth;
    for (int i = 0; i < samples; ++i)
        depth << 8;
    QList<TiffEntry> entries{{256, 4, {w}}, {257, 4, {h}}, {258, 3, depth}, {259, 3, {8}},
                             {262, 3, {samples == 1 ? 1u : 2u}}};
    quint16 offsetTag = 273;
    if (tiled) {
        entries << TiffEntry{277, 3, {quint32(samples)}} << TiffEntry{284, 3, {1}} << TiffEntry{322, 4, {w}}
                << TiffEntry{323, 4, {h}} << TiffEntry{324, 4, {0}}
                << TiffEntry{325, 4, {quint32(data.size())}};
        offsetTag = 324;
    } else {
        entries << TiffEntry{273, 4, {0}} << TiffEntry{277, 3, {quint32(samples)}} << TiffEntry{278, 4, {h}}
                << TiffEntry{279, 4, {quint32(data.size())}} << TiffEntry{284, 3, {1}};
    }
    return tiffOf(entries, data, offsetTag);
}

QByteArray paletteTiff(const QSize &size, int bits)
{
    const int w = size.width();
    const int h = size.height();
    const int colours = 1 << bits;
    const int rowBytes = (w * bits + 7) / 8;
    QByteArray data(rowBytes * h, '\0');
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int index = (x + 3 * y) % colours;
            for (int b = 0; b < bits; ++b) {
                const int bit = x * bits + b;
                if (index & (1 << (bits - 1 - b)))
                    data[y * rowBytes + bit / 8] = char(data.at(y * rowBytes + bit / 8) | (0x80 >> (bit % 8)));
            }
        }
    }
    QList<quint32> map;
    for (int i = 0; i < colours; ++i)
        map << quint32((17 * i) % 256) * 257;
    for (int i = 0; i < colours; ++i)
        map << quint32(255 - i) * 257;
    for (int i = 0; i < colours; ++i)
        map << 64u * 257;
    const QList<TiffEntry> entries{{256, 4, {quint32(w)}},
                                   {257, 4, {quint32(h)}},
                                   {258, 3, {quint32(bits)}},
                                   {259, 3, {1}},
                                   {262, 3, {3}},
                                   {273, 4, {0}},
                                   {277, 3, {1}},
                                   {278, 4, {quint32(h)}},
                                   {279, 4, {quint32(data.size())}},
                                   {320, 3, map}};
    return tiffOf(entries, data, 273);
}

QByteArray cutTileTiff(const QSize &size, quint32 tileWidth, quint32 tileHeight)
{
    const quint32 w = quint32(size.width());
    const quint32 h = quint32(size.height());
    const qint64 across = (qint64(w) + tileWidth - 1) / tileWidth;
    const quint32 tiles = quint32(across * ((qint64(h) + tileHeight - 1) / tileHeight));
    QList<quint32> offsets;
    QList<quint32> counts;
    for (quint32 i = 0; i < tiles; ++i) {
        offsets << i;
        counts << 1;
    }
    const QList<TiffEntry> entries{{256, 4, {w}},          {257, 4, {h}},          {258, 3, {1}},
                                   {259, 3, {1}},          {262, 3, {1}},          {277, 3, {1}},
                                   {322, 4, {tileWidth}},  {323, 4, {tileHeight}}, {324, 4, offsets},
                                   {325, 4, counts}};
    return tiffOf(entries, QByteArray(int(tiles), '\0'), 324);
}

QByteArray withEmptyApp2Markers(const QByteArray &jpeg, int count)
{
    QByteArray markers;
    markers.reserve(4 * count);
    for (int i = 0; i < count; ++i)
        markers.append("\xff\xe2\x00\x02", 4);
    return jpeg.left(2) + markers + jpeg.mid(2);
}

QByteArray wideTileTiff(const QSize &size, quint32 tileWidth, quint32 tileRows, int samples, int bits)
{
    const bool rgba = samples == 4 && bits == 16;
    const QByteArray data = deflatedZeros((qint64(tileWidth) * samples * bits + 7) / 8 * tileRows, true);
    QList<quint32> depth;
    QList<quint32> extras;
    for (int i = 0; i < samples; ++i) {
        depth << quint32(bits);
        if (i > 0 && !rgba)
            extras << 0;
    }
    if (rgba)
        extras << 2;
    // The tiles down the picture, one across it; all of them the one tile's data.
    QList<quint32> offsets;
    QList<quint32> counts;
    for (quint32 top = 0; top < quint32(size.height()); top += tileRows) {
        offsets << 0;
        counts << quint32(data.size());
    }
    QList<TiffEntry> entries{{256, 4, {quint32(size.width())}}, {257, 4, {quint32(size.height())}},
                             {258, 3, depth},                   {259, 3, {8}},
                             {262, 3, {rgba ? 2u : 1u}},        {277, 3, {quint32(samples)}},
                             {284, 3, {1}},                     {322, 4, {tileWidth}},
                             {323, 4, {tileRows}},              {324, 4, offsets},
                             {325, 4, counts}};
    if (!extras.isEmpty())
        entries << TiffEntry{338, 3, extras};
    return tiffOf(entries, data, 324);
}

bool writeBlankBitmap(const QString &path, const QSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = QStringLiteral("P4\n%1 %2\n").arg(size.width()).arg(size.height()).toLatin1();
    return file.write(header) == header.size()
           && file.resize(header.size() + qint64((size.width() + 7) / 8) * size.height());
}

QByteArray claimingTextPng(quint32 claimed)
{
    QByteArray header;
    append(header, quint32(16), true);
    append(header, quint32(16), true);
    header.append(char(8)); // bits per sample
    header.append(char(2)); // RGB
    header.append(3, '\0'); // deflate, adaptive filters, not interlaced
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    append(png, claimed, true);
    png += QByteArray("iTXt", 4);
    // A keyword, its end, uncompressed, and the file ends.
    png += QByteArray("Comment\0\0\0\0\0\0\0\0", 16);
    return png;
}

QByteArray interlacedPng(const QSize &size, int colourType)
{
    const int bytesPerPixel = colourType == 6 ? 4 : 1;
    // The seven passes: where each starts and how far apart its pixels lie.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 raw = 0;
    for (const auto &pass : passes) {
        const qint64 columns = size.width() > pass[0] ? (size.width() - pass[0] + pass[2] - 1) / pass[2] : 0;
        const qint64 rows = size.height() > pass[1] ? (size.height() - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns > 0 && rows > 0)
            raw += rows * (1 + columns * bytesPerPixel);
    }
    QByteArray header;
    append(header, quint32(size.width()), true);
    append(header, quint32(size.height()), true);
    header.append(char(8));
    header.append(char(colourType));
    header.append(2, '\0');
    header.append(char(1)); // Adam7
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (colourType == 3)
        png += pngChunk("PLTE", QByteArray("\x20\x40\x60", 3));
    const QByteArray stream = deflatedZeros(raw, true);
    for (int at = 0; at < stream.size(); at += 8192)
        png += pngChunk("IDAT", stream.mid(at, 8192));
    return png + pngChunk("IEND", QByteArray());
}

} // namespace LvTest

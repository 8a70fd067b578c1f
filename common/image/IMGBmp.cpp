#include "IMGBmp.h"

#include "IMGRowSink.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace IMG
{
namespace Bmp
{

namespace
{

enum Compression : quint32 { Plain = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

constexpr int kFileHeader = 14;
// What the device is read in while runs are decoded.
constexpr qint64 kChunk = qint64(64) << 10;

// One channel of a bit-field pixel: its place and its levels scaled to 8 bits.
struct Field {
    quint32 mask = 0;
    int shift = 0;
    quint32 top = 0; // the largest value, 0 when the channel is absent

    explicit Field(quint32 m = 0)
        : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        top = m;
    }
    int level(quint32 pixel, int absent) const
    {
        if (!top)
            return absent;
        const quint64 v = (pixel & mask) >> shift;
        return int(std::min<quint64>(255, (v * 255 + top / 2) / top));
    }
};

struct Shape {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    quint32 compression = Plain;
    qint64 dataOffset = 0;
    qint64 stride = 0;
    // Where the colour table lies, its entries' bytes and how many the file holds:
    // read into the read's own buffer (readPalette()).
    qint64 tableStart = 0;
    int entryBytes = 4;
    int entries = 0;
    Field red;
    Field green;
    Field blue;
    Field alpha;
};

// Reads and checks the headers at the device's position; the position moves.
bool readShape(QIODevice *device, Shape *shape)
{
    const qint64 start = device->pos();
    const QByteArray head = device->read(kFileHeader + 4);
    if (head.size() < kFileHeader + 4 || !isBmp(head))
        return false;
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint32 offset = qFromLittleEndian<quint32>(h + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108
        && infoSize != 124)
        return false;
    const QByteArray info = QByteArray(head.constData() + kFileHeader, 4) + device->read(infoSize - 4);
    if (quint32(info.size()) != infoSize)
        return false;
    const auto *i = reinterpret_cast<const uchar *>(info.constData());
    qint64 width = 0;
    qint64 height = 0;
    int planes = 1;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(i + 4);
        height = qFromLittleEndian<quint16>(i + 6);
        planes = qFromLittleEndian<quint16>(i + 8);
        shape->bits = qFromLittleEndian<quint16>(i + 10);
    } else {
        width = qFromLittleEndian<qint32>(i + 4);
        height = qFromLittleEndian<qint32>(i + 8);
        planes = qFromLittleEndian<quint16>(i + 12);
        shape->bits = qFromLittleEndian<quint16>(i + 14);
        shape->compression = qFromLittleEndian<quint32>(i + 16);
    }
    if (planes != 1 || width < 1 || height == 0 || height == std::numeric_limits<qint32>::min()
        || width > 0x7fffffff)
        return false;
    shape->bottomUp = height > 0;
    shape->width = int(width);
    shape->height = int(qAbs(height));
    const int bits = shape->bits;
    switch (shape->compression) {
    case Plain:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        break;
    case Rle8:
        if (bits != 8)
            return false;
        break;
    case Rle4:
        if (bits != 4)
            return false;
        break;
    case BitFields:
    case AlphaBitFields:
        if (bits != 16 && bits != 32)
            return false;
        break;
    default:
        return false;
    }
    if (shape->compression == Rle8 || shape->compression == Rle4)
        shape->bottomUp = true; // a run stream is always stored from the bottom row up
    shape->stride = ((qint64(shape->width) * bits + 31) / 32) * 4;

    // Bit fields: in the header from its version 2 on, else just after it.
    quint32 masks[4] = {0, 0, 0, 0};
    qint64 tableStart = start + kFileHeader + infoSize;
    if (shape->compression == BitFields || shape->compression == AlphaBitFields) {
        const int count = shape->compression == AlphaBitFields ? 4 : 3;
        if (infoSize >= 52) {
            for (int m = 0; m < 4 && 40 + 4 * m + 4 <= int(infoSize); ++m)
                masks[m] = qFromLittleEndian<quint32>(i + 40 + 4 * m);
        } else if (infoSize == 40) {
            const QByteArray more = device->read(4 * count);
            if (more.size() != 4 * count)
                return false;
            for (int m = 0; m < count; ++m)
                masks[m] = qFromLittleEndian<quint32>(more.constData() + 4 * m);
            tableStart += 4 * count;
        }
        if (shape->compression == BitFields && infoSize < 56)
            masks[3] = 0;
    } else if (bits == 16) {
        masks[0] = 0x7c00;
        masks[1] = 0x03e0;
        masks[2] = 0x001f;
    } else if (bits >= 24) {
        masks[0] = 0xff0000;
        masks[1] = 0x00ff00;
        masks[2] = 0x0000ff;
    }
    if (bits >= 16 && !(masks[0] | masks[1] | masks[2]))
        return false;
    shape->red = Field(masks[0]);
    shape->green = Field(masks[1]);
    shape->blue = Field(masks[2]);
    shape->alpha = Field(masks[3]);

    if (bits <= 8) {
        const int entryBytes = infoSize == 12 ? 3 : 4;
        quint32 used = infoSize >= 40 ? qFromLittleEndian<quint32>(i + 32) : 0;
        const quint32 most = 1u << bits;
        if (used == 0 || used > most)
            used = most;
        // The table lies between the headers and the rows.
        const qint64 room = offset > tableStart - start ? (qint64(offset) - (tableStart - start)) / entryBytes : used;
        shape->entries = int(std::min<qint64>(used, room));
        shape->entryBytes = entryBytes;
        shape->tableStart = tableStart;
    }
    if (offset < quint32(kFileHeader) + infoSize)
        return false;
    shape->dataOffset = start + offset;
    return true;
}

// The palette of a picture of up to 8 bits a pixel: every index its bits can
// make, those the table does not hold black. False when the table cannot be read.
bool readPalette(QIODevice *device, const Shape &shape, HeldBuffer<QRgb> &palette, HeldBuffer<uchar> &table)
{
    if (palette.size() == 0)
        return true;
    if (!device->seek(shape.tableStart))
        return false;
    const qint64 got = device->read(reinterpret_cast<char *>(table.data()), table.size());
    const qint64 n = qMax<qint64>(0, got) / shape.entryBytes;
    for (qint64 e = 0; e < palette.size(); ++e) {
        if (e >= n) {
            palette[e] = qRgb(0, 0, 0);
            continue;
        }
        const uchar *c = table.data() + e * shape.entryBytes;
        palette[e] = qRgb(c[2], c[1], c[0]);
    }
    return true;
}

// A row as stored into pixels.
void convertRow(const Shape &shape, const QRgb *palette, const uchar *src, QRgb *out)
{
    const int w = shape.width;
    switch (shape.bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const int bits = shape.bits;
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < w; ++x) {
            const int index = (src[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask;
            out[x] = palette[index];
        }
        break;
    }
    default: {
        const int bytes = shape.bits / 8;
        for (int x = 0; x < w; ++x, src += bytes) {
            quint32 v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= quint32(src[b]) << (8 * b);
            out[x] = qRgba(shape.red.level(v, 0), shape.green.level(v, 0), shape.blue.level(v, 0),
                shape.alpha.level(v, 255));
        }
        break;
    }
    }
}

// Bytes of a run stream, read a chunk at a time into the buffer given.
class Stream
{
public:
    Stream(QIODevice *device, HeldBuffer<uchar> &chunk)
        : mDevice(device)
        , mChunk(chunk)
    {
    }
    // False once the data are used up.
    bool next(uchar *byte)
    {
        if (mAt == mFilled) {
            mFilled = qMax<qint64>(0, mDevice->read(reinterpret_cast<char *>(mChunk.data()), mChunk.size()));
            mAt = 0;
            if (mFilled == 0)
                return false;
        }
        *byte = mChunk[mAt++];
        return true;
    }

private:
    QIODevice *mDevice;
    HeldBuffer<uchar> &mChunk;
    qint64 mFilled = 0;
    qint64 mAt = 0;
};

// The buffers of a read: the palette and its table as stored, a row as stored (or
// the indices runs leave), a chunk of runs and a row of pixels.
struct Buffers {
    explicit Buffers(const Shape &shape)
        : palette(shape.bits <= 8 ? qint64(1) << shape.bits : 0)
        , table(shape.bits <= 8 ? qint64(shape.entries) * shape.entryBytes : 0)
        , line(shape.compression == Rle8 || shape.compression == Rle4 ? shape.width : shape.stride)
        , chunk(shape.compression == Rle8 || shape.compression == Rle4 ? kChunk : 0)
        , pixels(shape.width)
    {
    }
    qint64 bytes() const { return palette.bytes() + table.bytes() + line.bytes() + chunk.bytes() + pixels.bytes(); }
    bool take(DecodeBudget::Hold &hold)
    {
        return palette.take(hold) && table.take(hold) && line.take(hold) && chunk.take(hold) && pixels.take(hold);
    }

    HeldBuffer<QRgb> palette;
    HeldBuffer<uchar> table;
    HeldBuffer<uchar> line;
    HeldBuffer<uchar> chunk;
    HeldBuffer<QRgb> pixels;
};

// Rows from the bottom one up, each a row of palette indices as the runs leave it.
void readRuns(QIODevice *device, const Shape &shape, Buffers &buffers, RowSink &sink, bool *damaged)
{
    const int w = shape.width;
    HeldBuffer<uchar> &indices = buffers.line;
    HeldBuffer<QRgb> &pixels = buffers.pixels;
    const QRgb *palette = buffers.palette.data();
    const bool four = shape.compression == Rle4;
    int row = 0; // counted from the bottom
    // The column the runs and jumps have reached, held at the row's end however many
    // of them a file strings together without ending the row: what would pass it is
    // damage, never a write.
    qint64 x = 0;
    const auto reach = [&](qint64 column) {
        if (column > w) {
            *damaged = true;
            return qint64(w);
        }
        return column;
    };
    const auto flushRow = [&]() {
        for (int i = 0; i < w; ++i)
            pixels[i] = palette[indices[i]];
        sink.put(shape.height - 1 - row, pixels.data());
        std::fill(indices.begin(), indices.end(), 0);
        ++row;
        x = 0;
    };
    const auto set = [&](int index) {
        if (x < w)
            indices[x++] = uchar(index);
        else
            *damaged = true;
    };
    Stream in(device, buffers.chunk);
    bool ended = false;
    while (row < shape.height) {
        uchar count = 0;
        uchar value = 0;
        if (!in.next(&count) || !in.next(&value))
            break;
        if (count > 0) {
            const qint64 end = reach(x + count);
            for (qint64 n = 0; x + n < end; ++n)
                indices[x + n] = uchar(four ? ((n & 1) ? value & 0x0f : value >> 4) : value);
            x = end;
            continue;
        }
        if (value == 0) { // end of the row
            flushRow();
        } else if (value == 1) { // end of the picture
            ended = true;
            break;
        } else if (value == 2) { // a jump right and up
            uchar dx = 0;
            uchar dy = 0;
            if (!in.next(&dx) || !in.next(&dy))
                break;
            const qint64 column = reach(x + dx);
            for (int n = 0; n < dy && row < shape.height; ++n)
                flushRow();
            x = column;
        } else { // value indices as they stand, padded to a 16-bit boundary
            const int bytes = four ? (value + 1) / 2 : value;
            uchar byte = 0;
            bool ok = true;
            for (int n = 0; n < bytes && ok; ++n) {
                ok = in.next(&byte);
                if (!ok)
                    break;
                if (four) {
                    set(byte >> 4);
                    if (2 * n + 1 < value)
                        set(byte & 0x0f);
                } else {
                    set(byte);
                }
            }
            if (ok && (bytes & 1))
                ok = in.next(&byte);
            if (!ok)
                break;
        }
    }
    // The rows after the end mark are the palette's first colour; a stream that stops
    // early leaves the rest blank, its last row shown as far as it came.
    if (ended) {
        while (row < shape.height)
            flushRow();
    } else if (row < shape.height) {
        if (x > 0)
            flushRow();
        *damaged = true;
    }
}

void readRows(QIODevice *device, const Shape &shape, Buffers &buffers, RowSink &sink, bool *damaged)
{
    uchar *line = buffers.line.data();
    QRgb *pixels = buffers.pixels.data();
    for (int r = 0; r < shape.height; ++r) {
        if (device->read(reinterpret_cast<char *>(line), shape.stride) != shape.stride) {
            *damaged = true;
            break;
        }
        convertRow(shape, buffers.palette.data(), line, pixels);
        sink.put(shape.bottomUp ? shape.height - 1 - r : r, pixels);
    }
}

} // namespace

bool isBmp(const QByteArray &head)
{
    return head.size() >= 10 && head.startsWith("BM") && std::memcmp(head.constData() + 6, "\0\0\0\0", 4) == 0;
}

Header readHeader(QIODevice *device)
{
    Header header;
    if (!device || device->isSequential() || !isBmp(device->peek(10)))
        return header;
    const qint64 start = device->pos();
    Shape shape;
    if (readShape(device, &shape))
        header.size = QSize(shape.width, shape.height);
    device->seek(start);
    return header;
}

Decoded read(QIODevice *device, const ReadRequest &request)
{
    Decoded decoded;
    if (!device || device->isSequential() || !isBmp(device->peek(10)))
        return decoded;
    Shape shape;
    if (!readShape(device, &shape))
        return decoded;
    decoded.format = QStringLiteral("bmp");
    decoded.size = QSize(shape.width, shape.height);
    const QSize target = request.target(decoded.size);
    if (!target.isValid())
        return decoded;
    // The hold outlives every buffer taken from it.
    DecodeBudget::Hold hold;
    const bool alpha = shape.alpha.top != 0;
    RowSink sink(decoded.size, target, alpha, false);
    Buffers buffers(shape);
    hold = request.hold(decoded.size, target, sink.bytes() + buffers.bytes());
    if (!hold.isGranted()) {
        decoded.refused = true;
        return decoded;
    }
    if (!sink.take(hold) || !buffers.take(hold) || !readPalette(device, shape, buffers.palette, buffers.table)
        || !device->seek(shape.dataOffset))
        return decoded;
    bool damaged = false;
    if (shape.compression == Rle8 || shape.compression == Rle4)
        readRuns(device, shape, buffers, sink, &damaged);
    else
        readRows(device, shape, buffers, sink, &damaged);
    decoded.image = sink.result();
    decoded.damaged = damaged;
    return decoded;
}

} // namespace Bmp
} // namespace IMG

// GIFs whose picture data are made of codes chosen one by one, as no encoder writes
// them: frames whose data are clear codes alone, or runs of them between pixels.
// Every code has the width that follows a clear code (code size + 1 bits), so the
// codes given are clear codes and pixels, with fewer pixels between clear codes than
// would widen the codes; the palette is of grey levels.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QVector>

namespace LvTest {

// count codes, code(i) the i-th, packed from the lowest bit in data sub-blocks after
// the code size, with the terminator.
template<typename Code>
QByteArray gifCodeData(qint64 count, Code code, int codeSize)
{
    QByteArray packed;
    packed.reserve(int(count * (codeSize + 1) / 8 + 1));
    quint32 bits = 0;
    int filled = 0;
    for (qint64 i = 0; i < count; ++i) {
        bits |= quint32(code(i)) << filled;
        filled += codeSize + 1;
        while (filled >= 8) {
            packed += char(bits & 0xff);
            bits >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0)
        packed += char(bits & 0xff);
    QByteArray data(1, char(codeSize));
    data.reserve(packed.size() + packed.size() / 255 + 3);
    for (int i = 0; i < packed.size(); i += 255) {
        const QByteArray chunk = packed.mid(i, 255);
        data += char(chunk.size());
        data += chunk;
    }
    data += '\0';
    return data;
}

// A header and screen of size with a grey palette of 2^codeSize entries (at least 2).
inline QByteArray gifScreen(const QSize &size, int codeSize = 8)
{
    const int tableBits = qMax(1, codeSize);
    QByteArray gif("GIF89a");
    gif += char(size.width() & 0xff);
    gif += char(size.width() >> 8);
    gif += char(size.height() & 0xff);
    gif += char(size.height() >> 8);
    gif += char(0xf0 | (tableBits - 1));
    gif += QByteArray(2, '\0');
    for (int k = 0; k < (1 << tableBits); ++k)
        gif += QByteArray(3, char(k * 255 / ((1 << tableBits) - 1)));
    return gif;
}

inline QByteArray gifCodeData(const QVector<int> &codes, int codeSize)
{
    return gifCodeData(codes.size(), [&codes](qint64 i) { return codes.at(int(i)); }, codeSize);
}

// The extension and descriptor of a frame over rect (a delay of 100 ms, left in
// place), before its picture data.
inline QByteArray gifFrameHead(const QRect &rect)
{
    QByteArray frame = QByteArray::fromHex("21f904040a000000");
    frame += char(0x2c);
    for (int value : {rect.x(), rect.y(), rect.width(), rect.height()}) {
        frame += char(value & 0xff);
        frame += char(value >> 8);
    }
    frame += '\0';
    return frame;
}

// A frame over rect whose picture data are the codes given.
inline QByteArray gifFrame(const QRect &rect, const QVector<int> &codes, int codeSize = 8)
{
    return gifFrameHead(rect) + gifCodeData(codes, codeSize);
}

// A screen of size with one frame over all of it whose picture data are the codes
// given; the trailer after it.
inline QByteArray gifWithCodes(const QSize &size, const QVector<int> &codes, int codeSize = 8)
{
    return gifScreen(size, codeSize) + gifFrame(QRect(QPoint(0, 0), size), codes, codeSize) + ';';
}

// Picture data of about bytes of clear codes and nothing else.
inline QVector<int> clearCodes(int bytes, int codeSize = 8)
{
    return QVector<int>(int(qint64(bytes) * 8 / (codeSize + 1)), 1 << codeSize);
}

// A screen of size with one frame whose picture data are about bytes of clear
// codes alone.
inline QByteArray clearCodeGif(const QSize &size, qint64 bytes, int codeSize = 8)
{
    const int clear = 1 << codeSize;
    return gifScreen(size, codeSize) + gifFrameHead(QRect(QPoint(0, 0), size))
           + gifCodeData(bytes * 8 / (codeSize + 1), [clear](qint64) { return clear; }, codeSize) + ';';
}

} // namespace LvTest

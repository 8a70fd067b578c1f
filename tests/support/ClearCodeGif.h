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

// The codes packed from the lowest bit, in data sub-blocks after the code size, with
// the terminator.
inline QByteArray gifCodeData(const QVector<int> &codes, int codeSize)
{
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= quint32(code) << count;
        count += codeSize + 1;
        while (count >= 8) {
            packed += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        packed += char(bits & 0xff);
    QByteArray data(1, char(codeSize));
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

// A frame over rect (a delay of 100 ms, left in place) whose picture data are the
// codes given.
inline QByteArray gifFrame(const QRect &rect, const QVector<int> &codes, int codeSize = 8)
{
    QByteArray frame = QByteArray::fromHex("21f904040a000000");
    frame += char(0x2c);
    for (int value : {rect.x(), rect.y(), rect.width(), rect.height()}) {
        frame += char(value & 0xff);
        frame += char(value >> 8);
    }
    frame += '\0';
    frame += gifCodeData(codes, codeSize);
    return frame;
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

// A screen of size with one frame whose picture data are clear codes alone.
inline QByteArray clearCodeGif(const QSize &size, int bytes, int codeSize = 8)
{
    return gifWithCodes(size, clearCodes(bytes, codeSize), codeSize);
}

} // namespace LvTest

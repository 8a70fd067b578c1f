// Byte-level helpers of the embedded reader: bounded seeks and reads on a device
// and integers in either byte order.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace ThumbnailBytes {

// A seek within the device's data; a position outside it fails and leaves the
// device where it was.
inline bool seekTo(QIODevice *device, qint64 position)
{
    // Already there: a file's seek would drop its read buffer and ask for its size.
    if (position >= 0 && position == device->pos())
        return true;
    if (position < 0 || (!device->isSequential() && position > device->size()))
        return false;
    return device->seek(position);
}

// A move forward to position over the bytes between, which a file passes over in
// its read buffer without asking the system (a seek asks for the file's size and
// moves the system's position). False when the data ends first or position lies
// behind.
inline bool skipTo(QIODevice *device, qint64 position)
{
    const qint64 gap = position - device->pos();
    return gap == 0 || (gap > 0 && device->skip(gap) == gap);
}

// Exactly n bytes at position, read without moving the device; empty when they are
// not all there.
inline QByteArray readAt(QIODevice *device, qint64 position, qint64 n)
{
    const qint64 saved = device->pos();
    QByteArray bytes;
    if (n > 0 && seekTo(device, position))
        bytes = device->read(n);
    device->seek(saved);
    return bytes.size() == n ? bytes : QByteArray();
}

// "II*\0" (little-endian) or "MM\0*" (big-endian) at the start of bytes.
inline bool isTiffHeader(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
}

// The XMP basic namespace; with its terminating NUL (29 bytes) it also opens the
// APP1 segments of JPEG files that carry XMP.
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr int kXmpApp1IdSize = int(sizeof(kXmpNamespace));

// IPTC and XMP blocks from this size on are not read.
constexpr qint64 kMaxBlockSize = 8 * 1024 * 1024;

inline quint16 be16(const char *p)
{
    return qFromBigEndian<quint16>(p);
}

inline quint32 be32(const char *p)
{
    return qFromBigEndian<quint32>(p);
}

// The integers of one TIFF structure, in its byte order.
struct Order
{
    bool little;
    quint16 u16(const char *p) const { return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p); }
    quint32 u32(const char *p) const { return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p); }
};

} // namespace ThumbnailBytes

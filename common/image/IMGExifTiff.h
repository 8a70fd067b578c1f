// The TIFF structure that Exif blocks and TIFF files share, read and changed where
// it lies in memory: a header naming the byte order and the first directory, then
// directories of 12-byte entries (tag, type, count, value or offset), all offsets
// counted from the header. Every read is bounded by the structure's size.
#pragma once

#include <QtGlobal>

namespace IMG {
namespace ExifTiff {

// Entry types of the structure used here.
constexpr quint16 kAscii = 2;
constexpr quint16 kShort = 3;
constexpr quint16 kLong = 4;
constexpr quint16 kDirectory = 13;

// Tags used here.
constexpr quint16 kImageWidthTag = 0x0100;
constexpr quint16 kImageLengthTag = 0x0101;
constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kSoftwareTag = 0x0131;
constexpr quint16 kThumbnailOffsetTag = 0x0201;
constexpr quint16 kThumbnailLengthTag = 0x0202;
constexpr quint16 kExifDirectoryTag = 0x8769;
constexpr quint16 kGpsDirectoryTag = 0x8825;
constexpr quint16 kColorSpaceTag = 0xA001;
constexpr quint16 kPixelXDimensionTag = 0xA002;
constexpr quint16 kPixelYDimensionTag = 0xA003;
constexpr quint16 kInteropDirectoryTag = 0xA005;

// The bytes of one value of an entry type; 0 for a type the structure does not define.
int typeSize(quint16 type);

// A TIFF structure: its bytes from the header on and its byte order.
struct Structure
{
    const uchar *data = nullptr;
    quint32 size = 0;
    bool bigEndian = false;

    // Whether the bytes from offset on, count of them, lie inside.
    bool holds(qint64 offset, qint64 count) const { return offset >= 0 && count >= 0 && offset + count <= size; }
    // The unsigned number of bytes (1, 2 or 4) at offset; 0 where it does not lie inside.
    quint32 number(qint64 offset, int bytes) const;
    // The offset of the first directory, from the header.
    quint32 firstDirectory() const { return number(4, 4); }
    // The number of entries of the directory at offset; false when its count and
    // its entries do not lie inside.
    bool entryCount(qint64 directory, quint32 *count) const;
    // Where the entry of tag in the directory at offset starts; -1 when the directory
    // lacks it or does not lie inside.
    qint64 entryOf(qint64 directory, quint16 tag) const;
};

// The structure at data when it starts with a TIFF header ("II*\0" or "MM\0*").
bool open(const uchar *data, qint64 size, Structure *structure);

// Writes value as a number of bytes (1, 2 or 4) at data in the byte order given.
void putNumber(uchar *data, int bytes, bool bigEndian, quint32 value);

} // namespace ExifTiff
} // namespace IMG

/*
 * Finds directory entries and reads or writes numbers in either byte order; open must come first,
 * as it sets the bounds and order that the lookups use.
 */
#include "IMGExifTiff.h"

namespace IMG {
namespace ExifTiff {

quint32 Structure::number(qint64 offset, int bytes) const
{
    if (!holds(offset, bytes))
        return 0;
    quint32 value = 0;
    // Takes the most significant byte first: little-endian 12 01 is read from its end, giving
    // 0x0112.
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | data[offset + (bigEndian ? i : bytes - 1 - i)];
    return value;
}

bool Structure::entryCount(qint64 directory, quint32 *count) const
{
    if (!holds(directory, 2))
        return false;
    *count = number(directory, 2);
    // The count is already stored when this fails, so only the result tells whether it may be
    // used.
    return holds(directory + 2, qint64(*count) * 12);
}

qint64 Structure::entryOf(qint64 directory, quint16 tag) const
{
    quint32 count = 0;
    if (!entryCount(directory, &count))
        return -1;
    // Does not rely on sorted tags; of duplicates the first wins.
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (number(entry, 2) == tag)
            return entry;
    }
    return -1;
}

bool open(const uchar *data, qint64 size, Structure *structure)
{
    if (!data || size < 8 || size > 0xFFFFFFFFll || data[0] != data[1] || (data[0] != 'I' && data[0] != 'M'))
        return false;
    structure->data = data;
    structure->size = quint32(size);
    structure->bigEndian = data[0] == 'M';
    // Reads through the fields just set, so they stay filled even when this is false.
    return structure->number(2, 2) == 42;
}

int typeSize(quint16 type)
{
    switch (type) {
    case 1: // byte
    case 2: // text
    case 6: // signed byte
    case 7: // undefined
        return 1;
    case 3: // short
    case 8: // signed short
        return 2;
    case 4:  // long
    case 9:  // signed long
    case 11: // float
    case 13: // directory
        return 4;
    case 5:  // rational
    case 10: // signed rational
    case 12: // double
        return 8;
    default:
        return 0;
    }
}

void putNumber(uchar *data, int bytes, bool bigEndian, quint32 value)
{
    // Checks no bounds and drops higher bytes: 70000 written as 2 bytes becomes 4464.
    for (int i = 0; i < bytes; ++i)
        data[bigEndian ? bytes - 1 - i : i] = uchar(value >> (8 * i));
}

} // namespace ExifTiff
} // namespace IMG

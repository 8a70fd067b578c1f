// What the metadata library would hold after reading a TIFF structure, counted from
// what the structure states before the library sees it. The library copies every
// value it reads twice (as read and as a datum), also where many entries state the
// same bytes, and splits some arrays of makers' notes into one datum per value: a
// structure of a few megabytes may so claim gigabytes. The walk visits what the
// library visits, as the library bounds it.
#include "IMGExifTiff.h"
#include "IMGExiv2Io.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace IMG {
namespace Exiv2Io {

namespace {

// Measured on the library: an entry costs about half a kibibyte beside its value as
// read and as a datum, a datum of a split array about as much.
constexpr qint64 kEntryCost = 1024;
constexpr qint64 kItemCost = 512;
// What the library may hold of a structure: a small multiple of its size, and room
// for the entries, arrays and thumbnails of any camera's block.
constexpr qint64 kLoadPerByte = 4;
constexpr qint64 kLoadRoom = qint64(32) << 20;
// The library skips directories of more entries and entries of more values.
constexpr quint32 kMaxEntries = 256;
constexpr quint32 kMaxCount = 0x10000000;
// It reads the first directory and three chained after it, up to nine sub-images
// of a directory; the walk itself stops after this many directories.
constexpr int kChained = 4;
constexpr quint32 kSubImages = 9;
constexpr int kMaxDirectories = 128;
// A file that cannot be mapped is read to be checked up to this size.
constexpr qint64 kMaxUnmappedBytes = qint64(256) << 20;

// Tags of makers' notes whose arrays the library splits into a datum per value
// (camera settings, shot, panorama, custom function, picture, time, file and
// processing information of several makers, and one of enciphered bytes).
bool splitArray(quint16 tag)
{
    switch (tag) {
    case 0x0001:
    case 0x0003:
    case 0x0004:
    case 0x0005:
    case 0x000f:
    case 0x0012:
    case 0x0035:
    case 0x0093:
    case 0x00a0:
    case 0x0114:
    case 0x9402:
        return true;
    default:
        return false;
    }
}

// Tags of makers' notes that the library follows to directories of their own
// (a preview's directory, the equipment, settings, development, processing and
// focus directories).
bool makerDirectory(quint16 tag)
{
    switch (tag) {
    case 0x0011:
    case 0x2010:
    case 0x2020:
    case 0x2030:
    case 0x2031:
    case 0x2040:
    case 0x2050:
    case 0x3000:
    case 0x4000:
    case 0x5000:
        return true;
    default:
        return false;
    }
}

// The first directory, the second (the thumbnail's), the other directories of the
// structure, a maker's note and the directories its note points to.
enum class Kind { First, Second, Standard, Maker, MakerSub };

class Walk
{
public:
    explicit Walk(const ExifTiff::Structure &structure)
        : mS(structure)
        , mLimit(qint64(structure.size) * kLoadPerByte + kLoadRoom)
    {
    }

    bool over() const { return mLoad > mLimit; }

    void chain(qint64 at, Kind kind)
    {
        for (int i = 0; i < kChained && at > 0 && !over(); ++i) {
            const Kind which = i == 0 ? kind : i == 1 && kind == Kind::First ? Kind::Second : Kind::Standard;
            const qint64 next = directory(mS, at, 0, which);
            at = next;
        }
    }

private:
    void add(qint64 bytes) { mLoad = std::min(mLoad + std::max<qint64>(bytes, 0), mLimit + 1); }

    // Reads the directory at offset at (from the header) in the order of s; its
    // offsets count from base. Returns where the next directory starts, or 0.
    qint64 directory(const ExifTiff::Structure &s, qint64 at, qint64 base, Kind kind)
    {
        if (mSeen.contains(at) || mSeen.size() >= kMaxDirectories || !s.holds(at, 2))
            return 0;
        mSeen.insert(at);
        const quint32 count = s.number(at, 2);
        if (count > kMaxEntries)
            return 0;
        quint32 i = 0;
        for (; i < count && s.holds(at + 2 + qint64(i) * 12, 12) && !over(); ++i)
            entry(s, at + 2 + qint64(i) * 12, base, kind);
        if (i < count)
            return 0;
        const qint64 next = at + 2 + qint64(count) * 12;
        return s.holds(next, 4) ? qint64(s.number(next, 4)) : 0;
    }

    void entry(const ExifTiff::Structure &s, qint64 at, qint64 base, Kind kind)
    {
        const quint16 tag = quint16(s.number(at, 2));
        const quint16 type = quint16(s.number(at + 2, 2));
        const quint32 count = s.number(at + 4, 4);
        const quint32 value = s.number(at + 8, 4);
        add(kEntryCost);
        if (count >= kMaxCount)
            return;
        const qint64 size = qint64(count) * std::max(ExifTiff::typeSize(type), 1);
        const qint64 valueAt = size > 4 ? base + value : at + 8;
        const bool held = s.holds(valueAt, size);
        if (size > 4 && held)
            add(2 * size);
        // A thumbnail's or a preview's bytes are copied into its datum once more; the
        // picture's own strips are not.
        if ((tag == ExifTiff::kThumbnailLengthTag || tag == 0x0117) && kind != Kind::First && kind != Kind::Standard)
            add(std::min<qint64>(count == 1 ? value : s.size, s.size));
        if (kind == Kind::Maker || kind == Kind::MakerSub) {
            if (held && splitArray(tag))
                add(size * kItemCost);
            if (held && kind == Kind::Maker && makerDirectory(tag) && count >= 1)
                directory(s, base + s.number(valueAt, 4), base, Kind::MakerSub);
            return;
        }
        if (!held)
            return;
        switch (tag) {
        case ExifTiff::kExifDirectoryTag:
        case ExifTiff::kGpsDirectoryTag:
        case ExifTiff::kInteropDirectoryTag:
            chain(s.number(valueAt, 4), Kind::Standard);
            break;
        case 0x014a: // sub-images
            for (quint32 n = 0; n < std::min(count, kSubImages) && !over(); ++n)
                chain(s.number(valueAt + 4 * n, 4), Kind::Standard);
            break;
        case 0x927c: // a maker's note
        case 0xc634: // a maker's note kept by a converter
            if (size > 4)
                makerNote(valueAt, size);
            break;
        default:
            break;
        }
    }

    // A maker's note: its directory where the header of its maker puts it, its
    // offsets counted from the structure's start, the note's or the header's own,
    // in the byte order its header names or else the structure's.
    void makerNote(qint64 at, qint64 size)
    {
        const auto starts = [&](const char *text, int n) {
            return size >= n && std::memcmp(mS.data + at, text, size_t(n)) == 0;
        };
        ExifTiff::Structure s = mS;
        const auto orderAt = [&](qint64 mark) {
            if (mark + 2 <= size && mS.data[at + mark] == mS.data[at + mark + 1]
                && (mS.data[at + mark] == 'I' || mS.data[at + mark] == 'M'))
                s.bigEndian = mS.data[at + mark] == 'M';
        };
        qint64 directoryAt = at;
        qint64 base = 0;
        if (starts("Nikon\0\2", 7) && size >= 18) {
            ExifTiff::Structure own;
            if (!ExifTiff::open(mS.data + at + 10, size - 10, &own))
                return;
            base = at + 10;
            directoryAt = base + own.firstDirectory();
            s.bigEndian = own.bigEndian;
        } else if (starts("Nikon\0", 6) || starts("OLYMP\0", 6) || starts("KDK", 3)) {
            directoryAt = at + 8;
        } else if (starts("OLYMPUS\0", 8)) {
            directoryAt = at + 12;
            base = at;
            orderAt(8);
        } else if (starts("OM SYSTEM\0", 10)) {
            directoryAt = at + 16;
            base = at;
            orderAt(12);
        } else if (starts("FUJIFILM", 8) && size >= 12) {
            directoryAt = at + qFromLittleEndian<quint32>(mS.data + at + 8);
            base = at;
            s.bigEndian = false;
        } else if (starts("PENTAX \0", 8)) {
            directoryAt = at + 10;
            base = at;
            orderAt(8);
        } else if (starts("Apple iOS\0", 10)) {
            directoryAt = at + 14;
            base = at;
            s.bigEndian = true;
        } else if (starts("AOC\0", 4)) {
            directoryAt = at + 6;
            orderAt(4);
        } else if (starts("QVC\0", 4)) {
            directoryAt = at + 6;
            s.bigEndian = true;
        } else if (starts("SIGMA\0", 6) || starts("FOVEON\0", 7)) {
            directoryAt = at + 10;
        } else if (starts("LEICA\0", 6)) {
            directoryAt = at + 8;
        } else if (starts("Panasonic\0", 10) || starts("SONY", 4)) {
            directoryAt = at + 12;
        }
        directory(s, directoryAt, base, Kind::Maker);
    }

    const ExifTiff::Structure &mS;
    const qint64 mLimit;
    qint64 mLoad = 0;
    QSet<qint64> mSeen;
};

// The raw formats that keep the TIFF layout under another mark: "IIRO", "IIRS",
// "MMOR" and "IIU\0".
bool openAnyMark(const uchar *data, qint64 size, ExifTiff::Structure *structure)
{
    if (ExifTiff::open(data, size, structure))
        return true;
    if (size < 8 || size > 0xFFFFFFFFll)
        return false;
    if (std::memcmp(data, "IIRO", 4) != 0 && std::memcmp(data, "IIRS", 4) != 0 && std::memcmp(data, "MMOR", 4) != 0
        && std::memcmp(data, "IIU\0", 4) != 0)
        return false;
    structure->data = data;
    structure->size = quint32(size);
    structure->bigEndian = data[0] == 'M';
    return true;
}

bool structureWithin(const ExifTiff::Structure &structure)
{
    Walk walk(structure);
    walk.chain(structure.firstDirectory(), Kind::First);
    return !walk.over();
}

// An Exif block as a container holds it: the TIFF structure, after the "Exif\0\0"
// mark where there is one.
bool blockWithin(const uchar *data, qint64 size)
{
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    ExifTiff::Structure structure;
    if (!ExifTiff::open(data, size, &structure))
        return true; // the library finds no structure in it either
    return structureWithin(structure);
}

quint32 big32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

// Every Exif segment of a JPEG before its scan.
bool jpegWithin(const uchar *data, qint64 size)
{
    qint64 at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return true;
        const uchar marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const qint64 length = qFromBigEndian<quint16>(data + at + 2);
        if (length < 2 || at + 2 + length > size)
            return true;
        if (marker == 0xE1 && !blockWithin(data + at + 4, length - 2))
            return false;
        at += 2 + length;
    }
    return true;
}

// A text chunk's raw profile ("Raw profile type exif" or "APP1"): the library
// inflates at most 128 KiB of it and reads the hexadecimal digits after its
// header of name and length.
bool rawProfileWithin(const QByteArray &keyword, const uchar *text, qint64 size, bool compressed)
{
    if (keyword != "Raw profile type exif" && keyword != "Raw profile type APP1")
        return true;
    QByteArray plain;
    if (compressed) {
        plain.resize(128 * 1024);
        uLongf length = uLongf(plain.size());
        const int result = uncompress(reinterpret_cast<Bytef *>(plain.data()), &length, text, uLong(size));
        if (result != Z_OK && result != Z_BUF_ERROR)
            return true;
        plain.resize(int(length));
    } else {
        plain = QByteArray(reinterpret_cast<const char *>(text), int(std::min<qint64>(size, INT_MAX)));
    }
    // "\nexif\n    <length>\n" then the digits.
    int at = 0;
    for (int lines = 0; lines < 3 && at >= 0; ++lines)
        at = plain.indexOf('\n', at) + 1;
    if (at <= 0)
        return true;
    const QByteArray bytes = QByteArray::fromHex(plain.mid(at));
    return blockWithin(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

// A PNG's Exif chunk and its text chunks of raw profiles.
bool pngWithin(const uchar *data, qint64 size)
{
    qint64 at = 8;
    while (at + 12 <= size) {
        const qint64 length = big32(data + at);
        const uchar *type = data + at + 4;
        const uchar *body = data + at + 8;
        if (length > size - at - 12)
            return true;
        if (std::memcmp(type, "eXIf", 4) == 0 && !blockWithin(body, length))
            return false;
        const bool ztxt = std::memcmp(type, "zTXt", 4) == 0;
        const bool itxt = std::memcmp(type, "iTXt", 4) == 0;
        if (ztxt || itxt || std::memcmp(type, "tEXt", 4) == 0) {
            const uchar *end = static_cast<const uchar *>(std::memchr(body, 0, size_t(std::min<qint64>(length, 80))));
            if (end) {
                const QByteArray keyword(reinterpret_cast<const char *>(body), int(end - body));
                qint64 textAt = end - body + 1;
                bool compressed = ztxt;
                if (ztxt) {
                    textAt += 1; // the method
                } else if (itxt) {
                    // Flag, method, then a language and a translated keyword ending in zeros.
                    compressed = textAt < length && body[textAt] == 1;
                    textAt += 2;
                    for (int field = 0; field < 2 && textAt < length; ++field) {
                        const void *zero = std::memchr(body + textAt, 0, size_t(length - textAt));
                        textAt = zero ? static_cast<const uchar *>(zero) - body + 1 : length;
                    }
                }
                if (textAt < length && !rawProfileWithin(keyword, body + textAt, length - textAt, compressed))
                    return false;
            }
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return true;
}

// A WebP's Exif chunk.
bool webpWithin(const uchar *data, qint64 size)
{
    qint64 at = 12;
    while (at + 8 <= size) {
        const qint64 length = qFromLittleEndian<quint32>(data + at + 4);
        if (length > size - at - 8)
            return true;
        if (std::memcmp(data + at, "EXIF", 4) == 0 && !blockWithin(data + at + 8, length))
            return false;
        at += 8 + length + (length & 1);
    }
    return true;
}

} // namespace

bool exifWithinBounds(const char *data, qint64 size)
{
    return !data || size <= 0 || blockWithin(reinterpret_cast<const uchar *>(data), size);
}

bool contentWithinBounds(const char *content, qint64 size)
{
    const auto *data = reinterpret_cast<const uchar *>(content);
    if (!data || size < 8)
        return true;
    ExifTiff::Structure structure;
    if (openAnyMark(data, size, &structure))
        return structureWithin(structure);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return jpegWithin(data, size);
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return pngWithin(data, size);
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return webpWithin(data, size);
    // A Fuji raw file: the JPEG it embeds, where its header points.
    if (size >= 92 && std::memcmp(data, "FUJIFILMCCD-RAW ", 16) == 0) {
        const qint64 at = big32(data + 84);
        const qint64 length = big32(data + 88);
        if (at > 0 && length > 0 && at <= size && length <= size - at)
            return jpegWithin(data + at, length);
    }
    return true;
}

bool fileWithinBounds(QFile &file)
{
    const qint64 size = file.size();
    if (size <= 0)
        return true;
    // Mapped, not read: a raw file is the library's structure whole.
    uchar *mapped = file.map(0, size);
    if (!mapped) {
        // A file system without mappings: a file the library may read whole is read.
        if (size > kMaxUnmappedBytes || !file.seek(0))
            return false;
        const QByteArray bytes = file.read(size);
        return bytes.size() == size && contentWithinBounds(bytes.constData(), size);
    }
    const bool within = contentWithinBounds(reinterpret_cast<const char *>(mapped), size);
    file.unmap(mapped);
    return within;
}

} // namespace Exiv2Io
} // namespace IMG

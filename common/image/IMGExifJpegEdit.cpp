// A JPEG's metadata changed in its own bytes: a turn kept in the orientation tag
// changes that value and nothing else, and a turn of the coefficients the few tags
// it names, where the metadata writer would lay the whole Exif block out anew
// (moving a maker note away from the data its offsets point at).
#include "IMGExifJpegEdit.h"

#include "IMGExif.h"
#include "IMGExifTiff.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace IMG {
namespace ExifJpeg {

namespace {

const char kExifName[] = "Exif\0\0";
constexpr int kExifNameSize = 6;
const char kXmpName[] = "http://ns.adobe.com/xap/1.0/";
constexpr int kXmpNameSize = 29; // with its terminating zero

// One segment of the marker stream: where its marker and its payload start and
// where it ends.
struct Segment
{
    int marker = -1;
    int payload = -1;
    int end = -1;
};

// The segments before the picture that the orientation lives in.
struct Segments
{
    Segment exif; // the first Exif segment; marker -1 without one
    QList<Segment> xmp;
    int newExifAt = 2; // after the start marker and the APP0 segments right behind it
};

// Walks the segments from the start marker to the scan; false for a stream that is
// no plain run of segments (one cut short, stray bytes, a marker without a length).
bool walkSegments(const QByteArray &jpeg, Segments *out)
{
    const auto *d = reinterpret_cast<const uchar *>(jpeg.constData());
    // Positions in 64 bits: a segment's length added near the end of the largest
    // stream cannot wrap.
    const qint64 size = jpeg.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    bool leading = true;
    qint64 pos = 2;
    for (;;) {
        if (pos + 2 > size || d[pos] != 0xFF)
            return false;
        const uchar code = d[pos + 1];
        if (code == 0xFF) { // a fill byte
            ++pos;
            continue;
        }
        if (code == 0xDA || code == 0xD9)
            return true;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8) || pos + 4 > size)
            return false;
        const int length = d[pos + 2] << 8 | d[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return false;
        const Segment segment{int(pos), int(pos + 4), int(pos + 2 + length)};
        const int payloadSize = length - 2;
        if (code == 0xE0 && leading)
            out->newExifAt = segment.end;
        else
            leading = false;
        if (code == 0xE1) {
            const uchar *payload = d + segment.payload;
            if (out->exif.marker < 0 && payloadSize >= kExifNameSize
                && std::memcmp(payload, kExifName, kExifNameSize) == 0)
                out->exif = segment;
            else if (payloadSize >= kXmpNameSize && std::memcmp(payload, kXmpName, kXmpNameSize) == 0)
                out->xmp.append(segment);
        }
        pos = segment.end;
    }
}

// Puts the orientation digit into every tiff:Orientation of an XMP packet, an
// attribute (="6") or an element (>6<); false where the packet names an orientation
// in any other form, which only the metadata writer can follow.
bool setXmpOrientation(char *packet, int size, char digit)
{
    const QByteArray text = QByteArray::fromRawData(packet, size);
    static const QByteArray name("tiff:Orientation");
    for (int at = text.indexOf("Orientation"); at >= 0; at = text.indexOf("Orientation", at + 1)) {
        const int start = at + 11 - name.size();
        if (start < 0 || std::memcmp(packet + start, name.constData(), size_t(name.size())) != 0)
            return false;
        const int after = at + 11;
        if (start >= 2 && packet[start - 1] == '/' && packet[start - 2] == '<')
            continue; // the end of an element
        int digitAt = -1;
        if (start >= 1 && packet[start - 1] == '<') {
            if (after + 3 <= size && packet[after] == '>' && packet[after + 2] == '<')
                digitAt = after + 1;
        } else if (after + 4 <= size && packet[after] == '=' && (packet[after + 1] == '"' || packet[after + 1] == '\'')
                   && packet[after + 3] == packet[after + 1]) {
            digitAt = after + 2;
        }
        if (digitAt < 0 || packet[digitAt] < '1' || packet[digitAt] > '8')
            return false;
        packet[digitAt] = digit;
    }
    return true;
}

QByteArray number(int bytes, bool bigEndian, quint32 value)
{
    QByteArray out(bytes, '\0');
    ExifTiff::putNumber(reinterpret_cast<uchar *>(out.data()), bytes, bigEndian, value);
    return out;
}

// The orientation entry: a short, one of them, its value in the first half of
// the field.
QByteArray orientationEntry(bool bigEndian, int orientation)
{
    return number(2, bigEndian, ExifTiff::kOrientationTag) + number(2, bigEndian, ExifTiff::kShort)
           + number(4, bigEndian, 1) + number(2, bigEndian, quint32(orientation)) + number(2, bigEndian, 0);
}

// A new Exif segment that holds the orientation alone, big-endian as cameras write it.
QByteArray exifSegmentWith(int orientation)
{
    const QByteArray tiff = QByteArray("MM\0\x2A", 4) + number(4, true, 8) + number(2, true, 1)
                            + orientationEntry(true, orientation) + number(4, true, 0);
    return QByteArray("\xFF\xE1", 2) + number(2, true, quint32(2 + kExifNameSize + tiff.size()))
           + QByteArray(kExifName, kExifNameSize) + tiff;
}

// One directory of the block as the edit holds it: its entries of 12 bytes in
// their order and the offset of the next directory, with where it stood and how
// many entries it had there (at -1 for one the block lacked).
struct Directory
{
    qint64 at = -1;
    quint32 count = 0;
    QList<QByteArray> entries;
    quint32 next = 0;
    bool changed = false;
};

// Bytes of the block, from up to before to.
struct Range
{
    qint64 from;
    qint64 to;
};

// The TIFF structure of an Exif block being changed: read as it came, written into
// a copy whose bytes stay where they stood, but a thumbnail cut from its end, and
// which grows at its end alone. Every read is bounded by the block.
class BlockEdit
{
public:
    explicit BlockEdit(const QByteArray &tiff)
        : mSource(tiff)
        , mOut(tiff)
    {
        mOpen = ExifTiff::open(reinterpret_cast<const uchar *>(mSource.constData()), mSource.size(), &mTiff);
    }

    bool isOpen() const { return mOpen; }
    bool bigEndian() const { return mTiff.bigEndian; }
    quint32 firstDirectory() const { return mTiff.firstDirectory(); }
    const QByteArray &result() const { return mOut; }

    // A number of the entry: at 0 its tag, 2 its type, 4 its count, 8 its field.
    quint32 numberOf(const QByteArray &entry, int at, int bytes) const
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | uchar(entry.at(at + (mTiff.bigEndian ? i : bytes - 1 - i)));
        return value;
    }

    QByteArray entry(quint16 tag, quint16 type, quint32 count, const QByteArray &field) const
    {
        return number(2, mTiff.bigEndian, tag) + number(2, mTiff.bigEndian, type) + number(4, mTiff.bigEndian, count)
               + field;
    }

    // The directory at offset as the block holds it; false where it does not lie
    // inside, its link to the next one included.
    bool read(qint64 at, Directory *directory) const
    {
        quint32 count = 0;
        if (!mTiff.entryCount(at, &count) || !mTiff.holds(at + 2 + qint64(count) * 12, 4))
            return false;
        directory->at = at;
        directory->count = count;
        directory->entries.clear();
        for (quint32 i = 0; i < count; ++i)
            directory->entries.append(mSource.mid(int(at + 2 + qint64(i) * 12), 12));
        directory->next = mTiff.number(at + 2 + qint64(count) * 12, 4);
        return true;
    }

    int indexOf(const Directory &directory, quint16 tag) const
    {
        for (int i = 0; i < directory.entries.size(); ++i)
            if (numberOf(directory.entries.at(i), 0, 2) == tag)
                return i;
        return -1;
    }

    // The number of the entry of tag where it holds one long or one directory
    // offset; -1 for any other entry and where there is none.
    qint64 longOf(const Directory &directory, quint16 tag) const
    {
        const int i = indexOf(directory, tag);
        if (i < 0)
            return -1;
        const QByteArray &e = directory.entries.at(i);
        const quint32 type = numberOf(e, 2, 2);
        if ((type != ExifTiff::kLong && type != ExifTiff::kDirectory) || numberOf(e, 4, 4) != 1)
            return -1;
        return numberOf(e, 8, 4);
    }

    // Where the entry's value stands outside it and its size; -1 for a value held in
    // the entry (size up to 4), one of a type without a size, or one outside the block.
    qint64 valueArea(const QByteArray &entry, qint64 *size) const
    {
        *size = qint64(numberOf(entry, 4, 4)) * ExifTiff::typeSize(quint16(numberOf(entry, 2, 2)));
        const qint64 at = numberOf(entry, 8, 4);
        return *size > 4 && mTiff.holds(at, *size) ? at : -1;
    }

    // The entry in its place by tag: the one of the same tag replaced, a new one put
    // before the first of a higher tag.
    void put(Directory &directory, const QByteArray &entry) const
    {
        const quint32 tag = numberOf(entry, 0, 2);
        int i = 0;
        while (i < directory.entries.size() && numberOf(directory.entries.at(i), 0, 2) < tag)
            ++i;
        if (i < directory.entries.size() && numberOf(directory.entries.at(i), 0, 2) == tag)
            directory.entries[i] = entry;
        else
            directory.entries.insert(i, entry);
        directory.changed = true;
    }

    void remove(Directory &directory, quint16 tag) const
    {
        const int i = indexOf(directory, tag);
        if (i < 0)
            return;
        directory.entries.removeAt(i);
        directory.changed = true;
    }

    // The entry of tag set to value (the values of type, in the block's order): held
    // in the entry where it fits (the bytes after it kept where the type and count
    // stay), written over the old value where that was as long at least, and
    // otherwise put after the block.
    void setValue(Directory &directory, quint16 tag, quint16 type, const QByteArray &value)
    {
        const quint32 count = quint32(value.size() / ExifTiff::typeSize(type));
        const int i = indexOf(directory, tag);
        const QByteArray old = i < 0 ? QByteArray() : directory.entries.at(i);
        QByteArray field;
        if (value.size() <= 4) {
            const bool same = !old.isEmpty() && numberOf(old, 2, 2) == type && numberOf(old, 4, 4) == count;
            field = same ? old.mid(8) : QByteArray(4, '\0');
            field.replace(0, value.size(), value);
        } else {
            qint64 size = 0;
            const qint64 at = old.isEmpty() ? -1 : valueArea(old, &size);
            if (at >= 0 && size >= value.size() && at + size <= mOut.size()) {
                mOut.replace(int(at), int(size), value + QByteArray(int(size) - value.size(), '\0'));
                field = number(4, mTiff.bigEndian, quint32(at));
            } else {
                field = number(4, mTiff.bigEndian, append(value));
            }
        }
        put(directory, entry(tag, type, count, field));
    }

    // A count as a short where the entry holds one short that the value fits,
    // otherwise as a long.
    void setCount(Directory &directory, quint16 tag, quint32 value)
    {
        const int i = indexOf(directory, tag);
        const bool asShort = i >= 0 && numberOf(directory.entries.at(i), 2, 2) == ExifTiff::kShort
                             && numberOf(directory.entries.at(i), 4, 4) == 1 && value <= 0xFFFF;
        setValue(directory, tag, asShort ? ExifTiff::kShort : ExifTiff::kLong,
                 number(asShort ? 2 : 4, mTiff.bigEndian, value));
    }

    // Bytes put after the block's last one, on a word boundary as offsets are; their
    // offset.
    quint32 append(const QByteArray &bytes)
    {
        if (mOut.size() % 2)
            mOut.append('\0');
        const quint32 at = quint32(mOut.size());
        mOut.append(bytes);
        return at;
    }

    // The directory written where it stood where its entries fit there (the bytes it
    // no longer takes zeroed), otherwise after the block; its offset, -1 where it
    // holds more entries than a directory can.
    qint64 place(const Directory &directory)
    {
        if (directory.entries.size() > 0xFFFF)
            return -1;
        const QByteArray bytes = number(2, mTiff.bigEndian, quint32(directory.entries.size()))
                                 + directory.entries.join() + number(4, mTiff.bigEndian, directory.next);
        const qint64 extent = 2 + qint64(directory.count) * 12 + 4;
        if (directory.at >= 0 && quint32(directory.entries.size()) <= directory.count
            && directory.at + extent <= mOut.size()) {
            mOut.replace(int(directory.at), int(extent), bytes + QByteArray(int(extent) - bytes.size(), '\0'));
            return directory.at;
        }
        return append(bytes);
    }

    void setFirstDirectory(quint32 at) { mOut.replace(4, 4, number(4, mTiff.bigEndian, at)); }

    // Where the second directory at offset, its values and the thumbnail it gives
    // end the block: the offset from which the block holds nothing else (zeros
    // between them aside), and which nothing of the other directories lies past or
    // points past. -1 where they do not end it so.
    qint64 thumbnailTail(quint32 at, const QList<Directory> &others) const
    {
        Directory second;
        if (!read(at, &second) || second.next != 0)
            return -1;
        QList<Range> own{{at, at + 2 + qint64(second.count) * 12 + 4}};
        for (const QByteArray &e : second.entries) {
            qint64 size = 0;
            const qint64 area = valueArea(e, &size);
            if (size > 4 && area < 0)
                return -1;
            if (area >= 0)
                own.append({area, area + size});
        }
        const qint64 thumbnail = longOf(second, ExifTiff::kThumbnailOffsetTag);
        const qint64 length = longOf(second, ExifTiff::kThumbnailLengthTag);
        if (thumbnail >= 0 && length >= 0) {
            if (!mTiff.holds(thumbnail, length))
                return -1;
            own.append({thumbnail, thumbnail + length});
        }
        qint64 from = mTiff.size;
        for (const Range &r : own)
            from = qMin(from, r.from);
        QByteArray covered(int(mTiff.size - from), '\0');
        for (const Range &r : own)
            std::memset(covered.data() + (r.from - from), 1, size_t(r.to - r.from));
        for (qint64 i = from; i < mTiff.size; ++i)
            if (!covered.at(int(i - from)) && mTiff.data[i] != 0)
                return -1;
        // The pointers a directory of a JPEG's block may hold in its fields.
        static const quint16 pointerTags[] = {ExifTiff::kExifDirectoryTag, ExifTiff::kGpsDirectoryTag,
                                              ExifTiff::kInteropDirectoryTag, ExifTiff::kThumbnailOffsetTag,
                                              0x0111, 0x0144, 0x014A};
        for (const Directory &d : others) {
            if (d.at + 2 + qint64(d.count) * 12 + 4 > from)
                return -1;
            for (const QByteArray &e : d.entries) {
                qint64 size = 0;
                const qint64 area = valueArea(e, &size);
                if (area >= 0 && area + size > from)
                    return -1;
                const quint32 tag = numberOf(e, 0, 2);
                const bool pointer = numberOf(e, 2, 2) == ExifTiff::kDirectory
                                     || std::find(std::begin(pointerTags), std::end(pointerTags), tag)
                                            != std::end(pointerTags);
                if (pointer && size <= 4 && numberOf(e, 8, 4) >= from)
                    return -1;
            }
        }
        return from;
    }

    void truncate(qint64 size) { mOut.truncate(int(size)); }

private:
    QByteArray mSource;
    QByteArray mOut;
    ExifTiff::Structure mTiff;
    bool mOpen = false;
};

// The changes made in the TIFF structure of an Exif block; false, tiff untouched,
// where a directory they reach does not lie inside it.
bool editBlock(QByteArray &tiff, const Changes &changes)
{
    BlockEdit block(tiff);
    Directory first;
    if (!block.isOpen() || !block.read(block.firstDirectory(), &first))
        return false;
    const bool bigEndian = block.bigEndian();
    const qint64 exifAt = block.longOf(first, ExifTiff::kExifDirectoryTag);
    Directory exif;
    const bool exifChanges = changes.pixels.isValid() || changes.colorSpace > 0;
    if (exifChanges && block.indexOf(first, ExifTiff::kExifDirectoryTag) >= 0 && !block.read(exifAt, &exif))
        return false;

    if (changes.dropThumbnail && first.next != 0) {
        QList<Directory> others{first};
        Directory d;
        if (block.read(exifAt, &d)) {
            others.append(d);
            if (block.read(block.longOf(d, ExifTiff::kInteropDirectoryTag), &d))
                others.append(d);
        }
        if (block.read(block.longOf(first, ExifTiff::kGpsDirectoryTag), &d))
            others.append(d);
        const qint64 tail = block.thumbnailTail(first.next, others);
        if (tail >= 8)
            block.truncate(tail);
        first.next = 0;
        first.changed = true;
    }

    if (changes.orientation > 0)
        block.setValue(first, ExifTiff::kOrientationTag, ExifTiff::kShort,
                       number(2, bigEndian, quint32(changes.orientation)));
    else if (changes.orientation < 0)
        block.remove(first, ExifTiff::kOrientationTag);
    if (!changes.software.isEmpty())
        block.setValue(first, ExifTiff::kSoftwareTag, ExifTiff::kAscii, changes.software + '\0');
    if (changes.pixels.isValid()) {
        const quint32 width = quint32(changes.pixels.width());
        const quint32 height = quint32(changes.pixels.height());
        if (block.indexOf(first, ExifTiff::kImageWidthTag) >= 0)
            block.setCount(first, ExifTiff::kImageWidthTag, width);
        if (block.indexOf(first, ExifTiff::kImageLengthTag) >= 0)
            block.setCount(first, ExifTiff::kImageLengthTag, height);
        block.setCount(exif, ExifTiff::kPixelXDimensionTag, width);
        block.setCount(exif, ExifTiff::kPixelYDimensionTag, height);
    }
    if (changes.colorSpace > 0)
        block.setValue(exif, ExifTiff::kColorSpaceTag, ExifTiff::kShort,
                       number(2, bigEndian, quint32(changes.colorSpace)));

    // The Exif directory first, so that the first one points at where it went.
    if (exif.changed) {
        const qint64 at = block.place(exif);
        if (at < 0)
            return false;
        if (at != exif.at)
            block.put(first, block.entry(ExifTiff::kExifDirectoryTag, ExifTiff::kLong, 1,
                                         number(4, bigEndian, quint32(at))));
    }
    if (first.changed) {
        const qint64 at = block.place(first);
        if (at < 0)
            return false;
        if (at != first.at)
            block.setFirstDirectory(quint32(at));
    }
    tiff = block.result();
    return true;
}

} // namespace

bool edit(QByteArray &jpeg, const Changes &changes)
{
    if (changes.orientation < -1 || changes.orientation > 8)
        return false;
    Segments segments;
    if (!walkSegments(jpeg, &segments))
        return false;
    const bool orientationAlone = changes.orientation > 0 && !changes.pixels.isValid() && changes.colorSpace <= 0
                                  && changes.software.isEmpty() && !changes.dropThumbnail;
    if (segments.exif.marker < 0 && !orientationAlone)
        return false;
    QByteArray result = jpeg;
    // The packets keep their length, so the segments found stay where they are until
    // the Exif segment changes.
    if (changes.orientation != 0) {
        const char digit = char('0' + qMax(changes.orientation, 1));
        for (const Segment &xmp : segments.xmp) {
            const int packet = xmp.payload + kXmpNameSize;
            if (!setXmpOrientation(result.data() + packet, xmp.end - packet, digit))
                return false;
        }
    }
    if (segments.exif.marker < 0) {
        result.insert(segments.newExifAt, exifSegmentWith(changes.orientation));
        jpeg = result;
        return true;
    }
    const Segment &segment = segments.exif;
    const int tiffAt = segment.payload + kExifNameSize;
    QByteArray tiff = result.mid(tiffAt, segment.end - tiffAt);
    if (!editBlock(tiff, changes))
        return false;
    const int length = 2 + kExifNameSize + tiff.size();
    if (length > 0xFFFF)
        return false;
    result.replace(tiffAt, segment.end - tiffAt, tiff);
    ExifTiff::putNumber(reinterpret_cast<uchar *>(result.data()) + segment.marker + 2, 2, true, quint32(length));
    jpeg = result;
    return true;
}

} // namespace ExifJpeg

bool Exif::setJpegOrientation(QByteArray &jpeg, int orientation)
{
    if (orientation < 1 || orientation > 8)
        return false;
    ExifJpeg::Changes changes;
    changes.orientation = orientation;
    return ExifJpeg::edit(jpeg, changes);
}

} // namespace IMG

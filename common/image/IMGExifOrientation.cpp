// The orientation of a JPEG set in its own bytes: a turn kept in the tag changes
// that value and nothing else, where the metadata writer would lay the whole Exif
// block out anew (moving a maker note away from the data its offsets point at, and
// the thumbnail with it).
#include "IMGExif.h"

#include "IMGExifTiff.h"

#include <QList>

#include <cstring>

namespace IMG {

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
    const int size = jpeg.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    bool leading = true;
    int pos = 2;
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
        const Segment segment{pos, pos + 4, pos + 2 + length};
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

// The orientation of the Exif segment: in place where its first directory holds
// the tag as one short. Otherwise the directory is copied with the tag in its
// order after the block's last byte and the header points at the copy, so that no
// byte of the block moves and every offset in it, a maker note's own among them,
// stays true; the old directory is left where it was, unused.
bool setExifOrientation(QByteArray &jpeg, const Segment &segment, int orientation)
{
    const int tiffAt = segment.payload + kExifNameSize;
    ExifTiff::Structure tiff;
    if (!ExifTiff::open(reinterpret_cast<const uchar *>(jpeg.constData()) + tiffAt, segment.end - tiffAt, &tiff))
        return false;
    const quint32 first = tiff.firstDirectory();
    quint32 count = 0;
    if (!tiff.entryCount(first, &count) || !tiff.holds(first + 2 + qint64(count) * 12, 4))
        return false;
    const qint64 entry = tiff.entryOf(first, ExifTiff::kOrientationTag);
    if (entry >= 0 && tiff.number(entry + 2, 2) == ExifTiff::kShort && tiff.number(entry + 4, 4) == 1) {
        ExifTiff::putNumber(reinterpret_cast<uchar *>(jpeg.data()) + tiffAt + entry + 8, 2, tiff.bigEndian,
                            quint32(orientation));
        return true;
    }

    // The entries in the order of their tags; one of another type or count is replaced.
    const auto raw = [&](qint64 offset, int bytes) {
        return QByteArray(reinterpret_cast<const char *>(tiff.data) + offset, bytes);
    };
    QByteArray entries;
    bool placed = false;
    int written = 0;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = first + 2 + qint64(i) * 12;
        const quint32 tag = tiff.number(at, 2);
        if (tag == ExifTiff::kOrientationTag)
            continue;
        if (!placed && tag > ExifTiff::kOrientationTag) {
            entries += orientationEntry(tiff.bigEndian, orientation);
            placed = true;
            ++written;
        }
        entries += raw(at, 12);
        ++written;
    }
    if (!placed) {
        entries += orientationEntry(tiff.bigEndian, orientation);
        ++written;
    }
    // Directories start on a word boundary.
    const QByteArray padding(int(tiff.size % 2), '\0');
    const quint32 copyAt = tiff.size + quint32(padding.size());
    const QByteArray copy =
        padding + number(2, tiff.bigEndian, quint32(written)) + entries + raw(first + 2 + qint64(count) * 12, 4);
    const int length = segment.end - segment.marker - 2 + copy.size();
    if (length > 0xFFFF)
        return false;
    jpeg.insert(segment.end, copy);
    auto *d = reinterpret_cast<uchar *>(jpeg.data());
    ExifTiff::putNumber(d + segment.marker + 2, 2, true, quint32(length));
    ExifTiff::putNumber(d + tiffAt + 4, 4, tiff.bigEndian, copyAt);
    return true;
}

// A new Exif segment that holds the orientation alone, big-endian as cameras write it.
QByteArray exifSegmentWith(int orientation)
{
    const QByteArray tiff = QByteArray("MM\0\x2A", 4) + number(4, true, 8) + number(2, true, 1)
                            + orientationEntry(true, orientation) + number(4, true, 0);
    return QByteArray("\xFF\xE1", 2) + number(2, true, quint32(2 + kExifNameSize + tiff.size()))
           + QByteArray(kExifName, kExifNameSize) + tiff;
}

} // namespace

bool Exif::setJpegOrientation(QByteArray &jpeg, int orientation)
{
    if (orientation < 1 || orientation > 8)
        return false;
    Segments segments;
    if (!walkSegments(jpeg, &segments))
        return false;
    QByteArray result = jpeg;
    // The packets keep their length, so the segments found stay where they are until
    // the Exif segment grows.
    for (const Segment &xmp : segments.xmp) {
        const int packet = xmp.payload + kXmpNameSize;
        if (!setXmpOrientation(result.data() + packet, xmp.end - packet, char('0' + orientation)))
            return false;
    }
    if (segments.exif.marker < 0)
        result.insert(segments.newExifAt, exifSegmentWith(orientation));
    else if (!setExifOrientation(result, segments.exif, orientation))
        return false;
    jpeg = result;
    return true;
}

} // namespace IMG

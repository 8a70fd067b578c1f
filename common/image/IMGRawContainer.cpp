#include "IMGRawContainer.h"

#include "IMGSysPrivate.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace IMG {

namespace {

// Nesting and box counts beyond these are no camera file.
constexpr int kMaxDepth = 8;
constexpr int kMaxBoxes = 65536;
// Phase One directories hold a few hundred entries.
constexpr quint32 kMaxPhaseOneEntries = 65536;
// The Phase One tag of the sensor calibration block, which the developer walks.
constexpr quint32 kPhaseOneCalibration = 0x0110;
// Stored previews above this size are not taken.
constexpr qint64 kMaxPreviewBytes = 64 * 1024 * 1024;
// The maker's TIFF directories are a few kilobytes.
constexpr qint64 kMaxTiffBytes = 1024 * 1024;
constexpr int kMaxTiffEntries = 4096;
// Camera names and Exif times are short; longer texts are not taken.
constexpr quint32 kMaxTiffText = 256;

const char kCanonUuid[] = "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48";
const char kPreviewUuid[] = "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16";

QByteArray readAt(QIODevice *device, qint64 offset, qint64 length)
{
    if (!device->seek(offset))
        return QByteArray();
    return device->read(length);
}

// One box of an ISO media file: its type, its uuid (for "uuid" boxes), where its
// payload begins (after the size, the type and the uuid) and where it ends.
struct Box
{
    QByteArray type;
    QByteArray uuid;
    qint64 payload = 0;
    qint64 end = 0;
};

// The header of the box at pos of a parent ending at end; false when it cannot be
// read or the box does not lie inside the parent (64-bit sizes included).
bool readBox(QIODevice *device, qint64 pos, qint64 end, Box *box)
{
    const QByteArray head = readAt(device, pos, 8);
    if (head.size() != 8)
        return false;
    const quint32 size32 = qFromBigEndian<quint32>(head.constData());
    box->type = head.mid(4, 4);
    box->uuid.clear();
    qint64 header = 8;
    qint64 size = 0;
    if (size32 == 1) {
        if (end - pos < 16)
            return false;
        const QByteArray large = readAt(device, pos + 8, 8);
        if (large.size() != 8)
            return false;
        const quint64 size64 = qFromBigEndian<quint64>(large.constData());
        if (size64 < 16 || size64 > quint64(end - pos))
            return false;
        size = qint64(size64);
        header = 16;
    } else if (size32 == 0) {
        size = end - pos; // up to the end of the parent
    } else {
        if (size32 < 8 || qint64(size32) > end - pos)
            return false;
        size = qint64(size32);
    }
    if (box->type == "uuid") {
        if (size < header + 16)
            return false;
        box->uuid = readAt(device, pos + header, 16);
        if (box->uuid.size() != 16)
            return false;
        header += 16;
    }
    box->payload = pos + header;
    box->end = pos + size;
    return true;
}

// Whether the box whose header stands at pos reaches past the end of the data (its
// header, or the size it declares): the file was cut inside it.
bool runsPastTheEnd(QIODevice *device, qint64 pos)
{
    const qint64 size = device->size();
    const QByteArray head = readAt(device, pos, 16);
    if (head.size() < 8)
        return true;
    const quint32 size32 = qFromBigEndian<quint32>(head.constData());
    if (size32 == 1) {
        if (head.size() < 16)
            return true;
        const quint64 size64 = qFromBigEndian<quint64>(head.constData() + 8);
        return size64 > quint64(size - pos);
    }
    return size32 > 1 && qint64(size32) > size - pos;
}

// Where the developer reads the children of a box in its payload, by the path of
// box types down to it (as "moovtrak"); -1 for a box whose children it does not
// read. Its list of containers, and the fields that some of them hold before their
// children: the Canon box of the movie box is read after its uuid, its CCTP box after
// 12 bytes, a track's sample descriptions after their version and count, and a raw
// sample description after its 82 bytes of fields.
qint64 developerChildren(const Box &box, const QByteArray &path)
{
    if (path == "moovuuid")
        return box.uuid == QByteArray(kCanonUuid, 16) ? 0 : -1;
    if (path == "moovuuidCCTP")
        return 12;
    if (path == "moovtrakmdiaminfstblstsd")
        return 8;
    if (path == "moovtrakmdiaminfstblstsdCRAW")
        return 82;
    static const char *const containers[] = {"dinf", "edts", "fiin", "ipro", "iprp", "mdia", "meco",
                                             "mere", "mfra", "minf", "moof", "moov", "mvex", "paen",
                                             "schi", "sinf", "skip", "stbl", "stsd", "strk", "tapt",
                                             "traf", "trak", "CCTP", "CRAW"};
    for (const char *name : containers) {
        if (box.type == name)
            return 0;
    }
    return -1;
}

// Where the boxes that hold a CR3's previews and directories have their children:
// the movie box, the maker's box in it and the preview box (after a version and a
// length); -1 for the others.
qint64 makerChildren(const Box &box, const QByteArray &)
{
    if (box.type == "moov")
        return 0;
    if (box.type == "uuid" && box.uuid == QByteArray(kCanonUuid, 16))
        return 0;
    if (box.type == "uuid" && box.uuid == QByteArray(kPreviewUuid, 16))
        return 8;
    return -1;
}

// The boxes of an ISO media file, level by level, down the boxes whose children
// children() tells. A box that does not lie inside its parent ends the walk of that
// parent: nothing after it there can be found. Strict, the whole walk ends there and
// answers false; otherwise the box is dropped with the rest of its parent, the walk
// goes on after the parent, and the boxes that lie inside are collected.
class BoxWalk
{
public:
    using Children = qint64 (*)(const Box &, const QByteArray &);

    BoxWalk(QIODevice *device, Children children, bool strict)
        : mDevice(device), mChildren(children), mStrict(strict)
    {
    }

    // False when a box did not lie inside its parent, the nesting or the count of
    // boxes went beyond what a camera writes.
    bool walk(qint64 begin, qint64 end, int depth, const QByteArray &path)
    {
        bool whole = true;
        qint64 pos = begin;
        // Fewer than 8 bytes left over are padding.
        while (end - pos >= 8) {
            if (++mBoxes > kMaxBoxes)
                return false;
            Box box;
            if (!readBox(mDevice, pos, end, &box)) {
                if (runsPastTheEnd(mDevice, pos))
                    mCut = true;
                return false;
            }
            const QByteArray here = path + box.type;
            const qint64 skip = mChildren(box, here);
            if (skip >= 0) {
                const bool inside = depth + 1 < kMaxDepth && box.payload + skip <= box.end
                                    && walk(box.payload + skip, box.end, depth + 1, here);
                if (!inside && mStrict)
                    return false;
                whole = whole && inside;
            }
            if (!mStrict)
                collect(box);
            pos = box.end;
        }
        return whole;
    }

    // A box walked reached past the end of the data.
    bool cut() const { return mCut; }
    QByteArray preview() const { return mPreview; }
    QByteArray tiff() const { return mTiff; }
    QByteArray exif() const { return mExif; }

private:
    void collect(const Box &box)
    {
        if (box.type == "THMB" || box.type == "PRVW")
            takePreview(box.payload, box.end);
        else if (box.type == "CMT1" && mTiff.isEmpty() && box.end - box.payload <= kMaxTiffBytes)
            mTiff = readAt(mDevice, box.payload, box.end - box.payload);
        else if (box.type == "CMT2" && mExif.isEmpty() && box.end - box.payload <= kMaxTiffBytes)
            mExif = readAt(mDevice, box.payload, box.end - box.payload);
    }

    // The JPEG stream of a THMB or PRVW box: it follows a few fields of sizes, so
    // it is found by its start marker near the front and runs to the box's end.
    void takePreview(qint64 payload, qint64 boxEnd)
    {
        const qint64 length = boxEnd - payload;
        if (length <= 4 || length > kMaxPreviewBytes || length <= mPreview.size())
            return;
        const QByteArray bytes = readAt(mDevice, payload, length);
        if (bytes.size() != length)
            return;
        const int start = bytes.left(40).indexOf(QByteArray("\xFF\xD8\xFF", 3));
        if (start < 0)
            return;
        const QByteArray jpeg = bytes.mid(start);
        if (jpeg.size() > mPreview.size())
            mPreview = jpeg;
    }

    QIODevice *mDevice;
    Children mChildren;
    bool mStrict;
    int mBoxes = 0;
    bool mCut = false;
    QByteArray mPreview;
    QByteArray mTiff;
    QByteArray mExif;
};

// The first directory of a TIFF held in memory: the values of its entries that
// are numbers or texts held within the TIFF.
class TiffDirectory
{
public:
    explicit TiffDirectory(const QByteArray &tiff) : mTiff(tiff)
    {
        if (tiff.size() < 8 || !(tiff.startsWith("II") || tiff.startsWith("MM")))
            return;
        mLittle = tiff.at(0) == 'I';
        const qint64 directory = u32(4);
        if (directory + 2 > tiff.size())
            return;
        const int entries = u16(directory);
        if (entries > kMaxTiffEntries || directory + 2 + qint64(entries) * 12 > tiff.size())
            return;
        mFirst = directory + 2;
        mEntries = entries;
    }

    // A short or a long held in the entry of tag; -1 without one.
    qint64 number(int tag) const
    {
        const qint64 entry = find(tag);
        if (entry < 0 || u32(entry + 4) != 1)
            return -1;
        const int type = u16(entry + 2);
        return type == 3 ? u16(entry + 8) : type == 4 ? qint64(u32(entry + 8)) : -1;
    }

    // The text of tag up to its first NUL, trimmed; empty without one.
    QString text(int tag) const
    {
        const qint64 entry = find(tag);
        if (entry < 0 || u16(entry + 2) != 2)
            return QString();
        const quint32 count = u32(entry + 4);
        if (count == 0 || count > kMaxTiffText)
            return QString();
        const qint64 at = count <= 4 ? entry + 8 : qint64(u32(entry + 8));
        if (at + count > mTiff.size())
            return QString();
        const char *chars = mTiff.constData() + at;
        return QString::fromUtf8(chars, int(qstrnlen(chars, count))).trimmed();
    }

private:
    qint64 find(int tag) const
    {
        for (int i = 0; i < mEntries; ++i) {
            const qint64 entry = mFirst + qint64(i) * 12;
            if (u16(entry) == tag)
                return entry;
        }
        return -1;
    }

    quint16 u16(qint64 at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(mTiff.constData()) + at;
        return mLittle ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 u32(qint64 at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(mTiff.constData()) + at;
        return mLittle ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    QByteArray mTiff;
    bool mLittle = true;
    qint64 mFirst = 0;
    int mEntries = 0;
};

// The upright picture size of a TIFF's first directory (image width and length,
// turned by the orientation, which orientation receives); (0, 0) when it does not
// hold them.
QSize tiffSize(const TiffDirectory &directory, int *orientationTag)
{
    const qint64 width = directory.number(0x100);
    const qint64 height = directory.number(0x101);
    const qint64 orientation = directory.number(0x112);
    *orientationTag = orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return QSize(0, 0);
    const QSize size{int(width), int(height)};
    return *orientationTag >= 5 ? size.transposed() : size;
}

bool isIsoMedia(const QByteArray &head)
{
    return head.size() >= 8 && memcmp(head.constData() + 4, "ftyp", 4) == 0;
}

// A Phase One header as the developer looks for it: "IIII" or "MMMM" within the
// first 32 bytes, followed by the "Raw" mark; -1 when there is none.
int phaseOneBase(const QByteArray &head, bool *little)
{
    const QByteArray first = head.left(32);
    for (const char *order : {"MMMM", "IIII"}) {
        const int base = first.indexOf(order);
        if (base < 0 || head.size() < base + 12)
            continue;
        const char *p = head.constData() + base;
        const bool isLittle = order[0] == 'I';
        const quint32 mark = isLittle ? qFromLittleEndian<quint32>(p + 4) : qFromBigEndian<quint32>(p + 4);
        if ((mark >> 8) != 0x526177) // "Raw"
            continue;
        *little = isLittle;
        return base;
    }
    return -1;
}

quint32 phaseOneWord(const char *p, bool little)
{
    return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

// The entry count of a Phase One directory, its first word; false when the count
// and the word after it do not lie inside the file.
bool phaseOneEntries(QIODevice *device, qint64 directory, bool little, quint32 *entries)
{
    if (directory < 0 || directory + 8 > device->size())
        return false;
    const QByteArray count = readAt(device, directory, 4);
    if (count.size() != 4)
        return false;
    *entries = phaseOneWord(count.constData(), little);
    return true;
}

// The directory of the calibration block at offset, as the developer walks it
// (the block's first two bytes give the byte order, "II" little-endian and any
// other big-endian; the directory's offset in the block stands at byte 8; entries
// of 12 bytes): inside the file, with no more entries than a directory holds.
bool calibrationIsSound(QIODevice *device, qint64 offset)
{
    const qint64 size = device->size();
    if (offset < 0 || offset + 12 > size)
        return false;
    const QByteArray head = readAt(device, offset, 12);
    if (head.size() != 12)
        return false;
    const bool little = head.startsWith("II");
    const qint64 directory = offset + qint64(phaseOneWord(head.constData() + 8, little));
    quint32 entries = 0;
    return phaseOneEntries(device, directory, little, &entries) && entries <= kMaxPhaseOneEntries
           && qint64(entries) * 12 <= size - directory - 8;
}

bool phaseOneIsSound(QIODevice *device, const QByteArray &head, int base, bool little)
{
    const qint64 size = device->size();
    auto u32 = [little](const char *p) { return phaseOneWord(p, little); };
    const qint64 directory = base + qint64(u32(head.constData() + base + 8));
    // A directory without entries tells nothing of a picture.
    quint32 entries = 0;
    if (!phaseOneEntries(device, directory, little, &entries) || entries == 0 || entries > kMaxPhaseOneEntries
        || qint64(entries) * 16 > size - directory - 8)
        return false;
    const QByteArray table = readAt(device, directory + 8, qint64(entries) * 16);
    if (table.size() != int(entries) * 16)
        return false;
    // Without a calibration block the developer takes the file's start for it.
    qint64 calibration = 0;
    for (quint32 i = 0; i < entries; ++i) {
        const char *entry = table.constData() + i * 16;
        const quint32 tag = u32(entry);
        const quint32 length = u32(entry + 8);
        const qint64 at = base + qint64(u32(entry + 12));
        if (tag == kPhaseOneCalibration)
            calibration = at;
        // Values of up to four bytes are held in the entry; longer ones, and the
        // calibration block always, lie at the offset.
        if (length <= 4 && tag != kPhaseOneCalibration)
            continue;
        if (at > size || qint64(length) > size - at)
            return false;
    }
    return calibrationIsSound(device, calibration);
}

} // namespace

bool RawContainer::isSound(QIODevice *device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    const QByteArray head = readAt(device, 0, 64);
    if (isIsoMedia(head))
        return BoxWalk(device, developerChildren, true).walk(0, device->size(), 0, QByteArray());
    bool little = true;
    const int base = phaseOneBase(head, &little);
    if (base >= 0)
        return phaseOneIsSound(device, head, base, little);
    return true;
}

bool RawContainer::isSoundFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSound(&file);
}

bool RawContainer::isSoundData(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && isSound(&buffer);
}

RawContainer::CanonBoxes RawContainer::canonBoxes(QIODevice *device)
{
    CanonBoxes boxes;
    if (!device || !device->isOpen() || device->isSequential() || !isIsoMedia(readAt(device, 0, 64)))
        return boxes;
    BoxWalk walk(device, makerChildren, false);
    walk.walk(0, device->size(), 0, QByteArray());
    boxes.cut = walk.cut();
    boxes.preview = walk.preview();
    const TiffDirectory first(walk.tiff());
    boxes.size = tiffSize(first, &boxes.orientation);
    boxes.make = first.text(0x10F);
    boxes.model = first.text(0x110);
    const TiffDirectory exif(walk.exif());
    for (const QString &time : {exif.text(0x9003), exif.text(0x9004), first.text(0x132)}) {
        qint64 msecs = 0;
        if (SysPrivate::parseDateTime(time, &msecs)) {
            boxes.dateTime = time;
            break;
        }
    }
    return boxes;
}

RawContainer::CanonBoxes RawContainer::canonBoxesOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CanonBoxes();
    return canonBoxes(&file);
}

} // namespace IMG

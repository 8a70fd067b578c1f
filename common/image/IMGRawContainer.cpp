#include "IMGRawContainer.h"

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
// The maker's first TIFF directory is a few kilobytes.
constexpr qint64 kMaxTiffBytes = 1024 * 1024;
constexpr int kMaxTiffEntries = 4096;

const char kCanonUuid[] = "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48";
const char kPreviewUuid[] = "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16";

QByteArray readAt(QIODevice *device, qint64 offset, qint64 length)
{
    if (!device->seek(offset))
        return QByteArray();
    return device->read(length);
}

// The boxes of an ISO media file, each checked to lie inside its parent; the
// containers whose children the developer reads are walked too.
class BoxWalk
{
public:
    BoxWalk(QIODevice *device, bool wantBoxes) : mDevice(device), mWantBoxes(wantBoxes) {}

    bool walk(qint64 begin, qint64 end, int depth)
    {
        qint64 pos = begin;
        // Fewer than 8 bytes left over are padding.
        while (end - pos >= 8) {
            if (++mBoxes > kMaxBoxes)
                return false;
            const QByteArray head = readAt(mDevice, pos, 8);
            if (head.size() != 8)
                return false;
            const quint32 size32 = qFromBigEndian<quint32>(head.constData());
            const QByteArray type = head.mid(4, 4);
            qint64 header = 8;
            qint64 size = 0;
            if (size32 == 1) {
                if (end - pos < 16)
                    return false;
                const QByteArray large = readAt(mDevice, pos + 8, 8);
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
            QByteArray uuid;
            if (type == "uuid") {
                if (size < header + 16)
                    return false;
                uuid = readAt(mDevice, pos + header, 16);
                if (uuid.size() != 16)
                    return false;
                header += 16;
            }
            const qint64 payload = pos + header;
            const qint64 boxEnd = pos + size;
            const qint64 skip = childOffset(type, uuid);
            if (skip >= 0 && depth < kMaxDepth) {
                if (payload + skip > boxEnd || !walk(payload + skip, boxEnd, depth + 1))
                    return false;
            }
            if (mWantBoxes && (type == "THMB" || type == "PRVW"))
                takePreview(payload, boxEnd);
            if (mWantBoxes && type == "CMT1" && mTiff.isEmpty() && boxEnd - payload <= kMaxTiffBytes)
                mTiff = readAt(mDevice, payload, boxEnd - payload);
            pos = boxEnd;
        }
        return true;
    }

    QByteArray preview() const { return mPreview; }
    QByteArray tiff() const { return mTiff; }

private:
    // Where the children of a container begin in its payload; -1 for a box
    // without children that matter here.
    static qint64 childOffset(const QByteArray &type, const QByteArray &uuid)
    {
        static const char *const plain[] = {"moov", "trak", "mdia", "minf", "stbl", "dinf", "edts", "udta"};
        for (const char *name : plain) {
            if (type == name)
                return 0;
        }
        if (type == "meta")
            return 4; // version and flags first
        if (type == "uuid" && uuid == QByteArray(kCanonUuid, 16))
            return 0;
        if (type == "uuid" && uuid == QByteArray(kPreviewUuid, 16))
            return 8; // a version and a length before the preview box
        return -1;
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
    bool mWantBoxes;
    int mBoxes = 0;
    QByteArray mPreview;
    QByteArray mTiff;
};

// The upright picture size of a TIFF's first directory (image width and length,
// turned by the orientation, which orientation receives); (0, 0) when it does not
// hold them.
QSize tiffSize(const QByteArray &tiff, int *orientationTag)
{
    *orientationTag = 1;
    if (tiff.size() < 8 || !(tiff.startsWith("II") || tiff.startsWith("MM")))
        return QSize(0, 0);
    const bool little = tiff.at(0) == 'I';
    const auto *bytes = reinterpret_cast<const uchar *>(tiff.constData());
    auto u16 = [&](qint64 at) { return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at); };
    auto u32 = [&](qint64 at) { return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at); };
    const qint64 directory = u32(4);
    if (directory + 2 > tiff.size())
        return QSize(0, 0);
    const int entries = u16(directory);
    if (entries > kMaxTiffEntries || directory + 2 + qint64(entries) * 12 > tiff.size())
        return QSize(0, 0);
    qint64 width = 0;
    qint64 height = 0;
    int orientation = 1;
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        const int tag = u16(entry);
        const int type = u16(entry + 2);
        // A short or a long held in the entry.
        const qint64 value = type == 3 ? u16(entry + 8) : type == 4 ? qint64(u32(entry + 8)) : -1;
        if (u32(entry + 4) != 1 || value < 0)
            continue;
        if (tag == 0x100)
            width = value;
        else if (tag == 0x101)
            height = value;
        else if (tag == 0x112)
            orientation = int(value);
    }
    *orientationTag = orientation >= 1 && orientation <= 8 ? orientation : 1;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return QSize(0, 0);
    const QSize size{int(width), int(height)};
    return orientation >= 5 && orientation <= 8 ? size.transposed() : size;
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

bool phaseOneIsSound(QIODevice *device, const QByteArray &head, int base, bool little)
{
    const qint64 size = device->size();
    auto u32 = [little](const char *p) { return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p); };
    const qint64 directory = base + qint64(u32(head.constData() + base + 8));
    if (directory + 8 > size)
        return false;
    const QByteArray counts = readAt(device, directory, 8);
    if (counts.size() != 8)
        return false;
    const quint32 entries = u32(counts.constData());
    if (entries > kMaxPhaseOneEntries || qint64(entries) * 16 > size - directory - 8)
        return false;
    const QByteArray table = readAt(device, directory + 8, qint64(entries) * 16);
    if (table.size() != int(entries) * 16)
        return false;
    for (quint32 i = 0; i < entries; ++i) {
        const char *entry = table.constData() + i * 16;
        const quint32 tag = u32(entry);
        const quint32 length = u32(entry + 8);
        const qint64 at = base + qint64(u32(entry + 12));
        // Values of up to four bytes are held in the entry; longer ones, and the
        // calibration block always, lie at the offset.
        if (length <= 4 && tag != kPhaseOneCalibration)
            continue;
        if (at > size || qint64(length) > size - at)
            return false;
    }
    return true;
}

} // namespace

bool RawContainer::isSound(QIODevice *device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    const QByteArray head = readAt(device, 0, 64);
    if (isIsoMedia(head))
        return BoxWalk(device, false).walk(0, device->size(), 0);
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
    BoxWalk walk(device, true);
    if (!walk.walk(0, device->size(), 0))
        return boxes;
    boxes.preview = walk.preview();
    boxes.size = tiffSize(walk.tiff(), &boxes.orientation);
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

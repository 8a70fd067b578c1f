/*
 * Walks the boxes of a HEIF file to find its primary picture, either one HEVC image or a grid of
 * them, and tells where the coded bytes lie without decoding them. HeifItems::primary() loads the
 * meta box into memory, readMeta() sorts its boxes into a Meta keyed by item id, and the readers
 * after it resolve the item from those tables. Only then are tiles, turns and colour put into the
 * Picture, and data() later fetches the bytes of one coded image from the same file. What falls
 * outside the supported forms ends in false or an empty array.
 */
#include "IMGHeifItems.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>

namespace IMG {

// The helpers keep a namespace of their own: the image layer's files compile in
// unity batches.
namespace HeifBoxes {

namespace {

// Packs a four-letter name with its first letter in the top byte, so it compares directly with a
// type read big-endian: "meta" gives 0x6d657461. The array of five holds the letters and the
// terminator, so a literal of another length does not compile.
constexpr quint32 fourcc(const char (&name)[5])
{
    // Each letter goes through quint8 first: where char is signed, a value above 0x7f would
    // otherwise spread its sign over the higher bytes.
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
           | quint32(quint8(name[3]));
}

// Reads big-endian fields from bytes in memory; once a read runs past the end every
// later one gives 0 and ok() is false.
class Cursor
{
public:
    // An empty cursor is ok() until a read asks it for a byte; it serves as the target box()
    // fills.
    Cursor() = default;
    Cursor(const char *data, qint64 size)
        : mData(reinterpret_cast<const uchar *>(data))
        , mSize(size)
    {
    }

    bool ok() const { return mOk; }
    qint64 left() const { return mSize - mAt; }
    qint64 at() const { return mAt; }
    // The pointer is not checked against the end. Take it before skip() and use the bytes only
    // once skip() has returned true.
    const char *here() const { return reinterpret_cast<const char *>(mData + mAt); }

    // Takes 0 to 8 bytes. A read of 0 bytes gives 0 and leaves the state as it was, which sized()
    // relies on for absent fields; a failed read does not move the position.
    quint64 read(int bytes)
    {
        if (!mOk || bytes < 0 || bytes > 8 || left() < bytes) {
            mOk = false;
            return 0;
        }
        quint64 value = 0;
        // The first byte ends up highest: 01 02 gives 0x0102, 258.
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | mData[mAt + i];
        mAt += bytes;
        return value;
    }
    quint32 u8() { return quint32(read(1)); }
    quint32 u16() { return quint32(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    // Fails as read() does, leaving the position where it was and the cursor not ok().
    bool skip(qint64 bytes)
    {
        if (!mOk || bytes < 0 || left() < bytes)
            return mOk = false;
        mAt += bytes;
        return true;
    }
    // A field of 0, 4 or 8 bytes, as the item locations give their sizes.
    bool sized(int bytes, quint64 *value)
    {
        // A width of 0 means the field is absent and reads as 0. A width outside the three leaves
        // *value untouched, so callers set it beforehand.
        if (bytes != 0 && bytes != 4 && bytes != 8)
            return mOk = false;
        *value = read(bytes);
        return mOk;
    }
    // The next box inside: its type and a cursor over its content; false at the end
    // or when its size does not fit.
    bool box(quint32 *type, Cursor *content)
    {
        // Too few bytes for a header end the walk without clearing mOk. Loops over boxes therefore
        // ask ok() afterwards to tell the plain end from a box that did not fit.
        if (!mOk || left() < 8)
            return false;
        quint64 size = u32();
        *type = u32();
        qint64 header = 8;
        // A size of 1 says that the real size follows the type in 8 bytes. If those are not there,
        // read() clears mOk and the check below refuses the box.
        if (size == 1) {
            size = read(8);
            header = 16;
        } else if (size == 0) {
            // A size of 0 reaches to the end of the enclosing content. The 8 header bytes are
            // already consumed, so they are added back to make size count the whole box, as in the
            // other cases.
            size = quint64(left() + header);
        }
        // The header is compared first so that the subtraction cannot wrap, and the rest is
        // compared by subtraction so that a huge 64-bit size cannot overflow a sum.
        if (!mOk || size < quint64(header) || size - quint64(header) > quint64(left()))
            return mOk = false;
        *content = Cursor(here(), qint64(size) - header);
        // The parent moves past the content whether or not the caller reads it. A failure inside
        // the content cursor does not reach the parent, so each has to be checked on its own.
        mAt += qint64(size) - header;
        return true;
    }
    // The version of a full box (its flags in flags); its content follows.
    int fullBox(quint32 *flags = nullptr)
    {
        // One word holds both: the version in the top byte, the flags in the lower 24 bits.
        // 0x01000001 is version 1 with flag 1. A failed read looks like version 0, so ok() must be
        // asked later.
        const quint32 word = u32();
        if (flags)
            *flags = word & 0xffffff;
        return int(word >> 24);
    }

private:
    const uchar *mData = nullptr;
    qint64 mSize = 0;
    qint64 mAt = 0;
    bool mOk = true;
};

// Extents of one item at most: an item is stored in one piece or a few.
constexpr size_t kMaxExtents = 16;
// The parameter sets of a picture in at most so many bytes.
constexpr qint64 kMaxConfigurationBytes = 64 * 1024;

// Where the bytes of one item lie, in the order they are to be joined.
struct Location
{
    // 0 counts the offsets from the start of the file, 1 from the start of the idat box. -1 marks
    // an item readLocations() could not take; users accept only 0 and 1.
    int method = 0;
    std::vector<HeifItems::Coded::Extent> extents;
    // The sum of the lengths in extents. extentsData() sizes its buffer by it, so the two must
    // change together.
    qint64 bytes = 0;
};

// The content points into the bytes of the meta box and owns nothing: those bytes must outlive the
// Meta that holds the property.
struct Property
{
    quint32 type = 0;
    Cursor content;
};

// What an "hvcC" property says, made once however many tiles share it.
struct Configuration
{
    // Set only when the whole property was read in a supported form; until then the other fields
    // may be partly filled.
    bool ok = false;
    int chroma = 0;
    int bits = 8;
    int lengthBytes = 4;
    // Each set is preceded by its length in 4 big-endian bytes, whatever lengthBytes says of the
    // picture data.
    QByteArray parameterSets;
};

// The boxes of a meta box the reader needs.
struct Meta
{
    // 0 stands for no primary item, and readMeta() refuses it.
    quint32 primary = 0;
    std::map<quint32, quint32> types;
    std::map<quint32, Location> locations;
    std::map<quint32, std::vector<quint32>> tiles; // "dimg" references
    std::vector<Property> properties;
    std::map<quint32, std::vector<int>> associations; // 0-based property indexes in order
    QByteArray idat;
    std::map<int, Configuration> configurations; // by property index
};

// Fills types with the item type of each id. Fewer entries than the count promises are accepted
// when the box ends cleanly.
bool readInfo(Cursor content, Meta *meta)
{
    const int version = content.fullBox();
    const quint32 count = version == 0 ? content.u16() : content.u32();
    quint32 type = 0;
    Cursor entry;
    for (quint32 i = 0; i < count && content.box(&type, &entry); ++i) {
        if (type != fourcc("infe"))
            continue;
        const int entryVersion = entry.fullBox();
        // Older entries carry no four-letter item type. Such an item stays out of types, so
        // looking it up later fails.
        if (entryVersion < 2)
            continue;
        const quint32 id = entryVersion == 2 ? entry.u16() : entry.u32();
        entry.u16(); // protection index
        const quint32 itemType = entry.u32();
        if (!entry.ok())
            return false;
        meta->types[id] = itemType;
    }
    return content.ok();
}

// Fills locations. A malformed field fails the whole box, while an item merely outside the limits
// is marked and the others stay usable.
bool readLocations(Cursor content, Meta *meta)
{
    const int version = content.fullBox();
    if (version > 2)
        return false;
    // Two bytes hold four field widths of 4 bits each: 0x44 then 0x00 gives offsets and lengths of
    // 4 bytes and no base or index.
    const quint32 sizes = content.u8();
    const quint32 more = content.u8();
    const int offsetSize = int(sizes >> 4);
    const int lengthSize = int(sizes & 15);
    const int baseSize = int(more >> 4);
    // Version 0 gives these bits no meaning, so they must not make the loop read an index field.
    const int indexSize = version >= 1 ? int(more & 15) : 0;
    // Extents of no stated length (the rest of the file) are left to libheif.
    if (lengthSize == 0)
        return false;
    const quint32 count = version < 2 ? content.u16() : content.u32();
    // The count may be as large as 32 bits allow; asking ok() ends the loop as soon as the data
    // gives out.
    for (quint32 i = 0; i < count && content.ok(); ++i) {
        const quint32 id = version < 2 ? content.u16() : content.u32();
        Location location;
        if (version >= 1)
            location.method = int(content.u16() & 15);
        const quint32 reference = content.u16();
        quint64 base = 0;
        if (!content.sized(baseSize, &base))
            return false;
        const quint32 extents = content.u16();
        for (quint32 e = 0; e < extents; ++e) {
            quint64 index = 0;
            quint64 offset = 0;
            quint64 length = 0;
            if ((indexSize > 0 && !content.sized(indexSize, &index)) || !content.sized(offsetSize, &offset)
                || !content.sized(lengthSize, &length))
                return false;
            // Lengths of 0 (the rest of the file), data in other files and items in
            // many pieces are left to libheif.
            if (length == 0 || reference != 0 || location.extents.size() >= kMaxExtents
                || offset > quint64(HeifItems::kMaxCodedBytes) * 64
                || base > quint64(HeifItems::kMaxCodedBytes) * 64 || length > quint64(HeifItems::kMaxCodedBytes)
                || location.bytes + qint64(length) > HeifItems::kMaxCodedBytes) {
                // The loop goes on instead of breaking off, because the remaining extents must
                // still be read for the cursor to stand at the next item.
                location.method = -1;
                continue;
            }
            location.extents.push_back({qint64(base + offset), qint64(length)});
            location.bytes += qint64(length);
        }
        meta->locations[id] = std::move(location);
    }
    return content.ok();
}

// Collects the tile lists of grids. The order of the ids is kept, as it becomes the order of
// Picture::coded.
bool readReferences(Cursor content, Meta *meta)
{
    const int version = content.fullBox();
    // The version sets the width of both the source id and the ids it refers to.
    const int idBytes = version == 0 ? 2 : 4;
    quint32 type = 0;
    Cursor reference;
    while (content.box(&type, &reference)) {
        const quint32 from = quint32(reference.read(idBytes));
        const quint32 count = reference.u16();
        std::vector<quint32> to;
        for (quint32 i = 0; i < count && reference.ok(); ++i)
            to.push_back(quint32(reference.read(idBytes)));
        if (!reference.ok())
            return false;
        // A second list of tiles for one grid is not taken: libheif reads the first.
        if (type == fourcc("dimg") && !meta->tiles.count(from))
            meta->tiles[from] = std::move(to);
    }
    return content.ok();
}

bool readProperties(Cursor content, Meta *meta)
{
    quint32 type = 0;
    Cursor inside;
    while (content.box(&type, &inside)) {
        // Properties are numbered by their place in this box, so those of unused types are kept
        // too; dropping one would shift the indexes after it.
        if (type == fourcc("ipco")) {
            quint32 propertyType = 0;
            Cursor property;
            while (inside.box(&propertyType, &property))
                meta->properties.push_back({propertyType, property});
            if (!inside.ok())
                return false;
        } else if (type == fourcc("ipma")) {
            quint32 flags = 0;
            const int version = inside.fullBox(&flags);
            const quint32 count = inside.u32();
            for (quint32 i = 0; i < count && inside.ok(); ++i) {
                const quint32 id = version < 1 ? inside.u16() : inside.u32();
                const quint32 associations = inside.u8();
                // Taken by reference so that a further entry for the same item adds to its list.
                // Indexes are not checked here, since the property list may come later;
                // propertiesOf() does that.
                std::vector<int> &list = meta->associations[id];
                for (quint32 a = 0; a < associations && inside.ok(); ++a) {
                    // The top bit is a flag beside the index and is masked off. In the one-byte
                    // form 0x83 is index 3, stored below as 2; index 0 names no property.
                    const quint32 index = (flags & 1) ? inside.u16() & 0x7fff : inside.u8() & 0x7f;
                    if (index > 0)
                        list.push_back(int(index) - 1);
                }
            }
            if (!inside.ok())
                return false;
        }
    }
    return content.ok();
}

// Fills meta from the content of the meta box. The property cursors keep pointing into bytes, so
// the caller has to hold on to them while meta is in use.
bool readMeta(const QByteArray &bytes, Meta *meta)
{
    Cursor content(bytes.constData(), bytes.size());
    content.fullBox();
    quint32 type = 0;
    Cursor box;
    bool ok = true;
    while (ok && content.box(&type, &box)) {
        if (type == fourcc("pitm")) {
            const int version = box.fullBox();
            meta->primary = version == 0 ? box.u16() : box.u32();
            ok = box.ok();
        } else if (type == fourcc("iinf")) {
            ok = readInfo(box, meta);
        } else if (type == fourcc("iloc")) {
            ok = readLocations(box, meta);
        } else if (type == fourcc("iref")) {
            ok = readReferences(box, meta);
        } else if (type == fourcc("iprp")) {
            ok = readProperties(box, meta);
        } else if (type == fourcc("idat")) {
            // Copied, unlike the properties, because the Picture keeps it after the meta bytes are
            // gone.
            meta->idat = QByteArray(box.here(), int(box.left()));
        }
    }
    return ok && content.ok() && meta->primary != 0;
}

// The file's meta box, found among its top-level boxes; empty when there is none
// within the bound.
QByteArray metaBox(QIODevice &file)
{
    qint64 at = 0;
    const qint64 end = file.size();
    while (at + 8 <= end) {
        if (!file.seek(at))
            return QByteArray();
        // 16 bytes cover a header with a 64-bit size. A short last box may give fewer, which is
        // enough as long as its size is in the first 8.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return QByteArray();
        quint64 size = qFromBigEndian<quint32>(head.constData());
        const quint32 type = qFromBigEndian<quint32>(head.constData() + 4);
        qint64 header = 8;
        if (size == 1) {
            if (head.size() < 16)
                return QByteArray();
            size = qFromBigEndian<quint64>(head.constData() + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at);
        }
        // A box is at least as long as its header, so each step moves on by 8 bytes or more and
        // the walk ends.
        if (size < quint64(header) || size > quint64(end - at))
            return QByteArray();
        if (type == fourcc("meta")) {
            // The bound is checked before the read, so an oversized box is never loaded. What is
            // returned starts after the header, at the version and flags.
            if (qint64(size) - header > HeifItems::kMaxMetaBytes || !file.seek(at + header))
                return QByteArray();
            const QByteArray meta = file.read(qint64(size) - header);
            return meta.size() == qint64(size) - header ? meta : QByteArray();
        }
        at += qint64(size);
    }
    return QByteArray();
}

// The properties of an item in the order it lists them, by their indexes.
std::vector<int> propertiesOf(const Meta &meta, quint32 id)
{
    std::vector<int> found;
    const auto list = meta.associations.find(id);
    if (list == meta.associations.end())
        return found;
    // An index past the property list is passed over, so callers may index properties without a
    // check.
    for (int index : list->second)
        if (index < int(meta.properties.size()))
            found.push_back(index);
    return found;
}

bool readColour(Cursor content, HeifItems::Colour *colour)
{
    // Colour given in another form, such as an ICC profile, is no failure: given stays unset and a
    // later "colr" property can still fill it.
    if (content.u32() != fourcc("nclx"))
        return true;
    colour->primaries = int(content.u16());
    content.u16(); // transfer characteristics
    colour->matrix = int(content.u16());
    colour->fullRange = (content.u8() & 0x80) != 0;
    colour->given = content.ok();
    return content.ok();
}

bool readSize(Cursor content, QSize *size)
{
    content.fullBox();
    const quint32 w = content.u32();
    const quint32 h = content.u32();
    // An empty side is refused, and the upper limit keeps both sides well within int for QSize.
    if (!content.ok() || w == 0 || h == 0 || w > 65535 || h > 65535)
        return false;
    *size = QSize(int(w), int(h));
    return true;
}

// The decoder configuration of an HEVC picture: its format and its parameter sets.
Configuration readConfiguration(Cursor content)
{
    Configuration made;
    if (content.left() > kMaxConfigurationBytes)
        return made;
    // The format follows in bytes 16 to 22: chroma, luma depth, chroma depth, two bytes passed
    // over, the length width and the number of arrays.
    content.skip(16);
    made.chroma = int(content.u8() & 3);
    // Depths are stored less 8, so 2 means 10 bits; the length width below is stored less 1, so 3
    // means 4 bytes.
    made.bits = int(content.u8() & 7) + 8;
    const int chromaBits = int(content.u8() & 7) + 8;
    content.skip(2);
    made.lengthBytes = int(content.u8() & 3) + 1;
    const quint32 arrays = content.u8();
    // Returns with ok unset for luma and chroma of different depths and for lengths of 3 bytes.
    if (!content.ok() || chromaBits != made.bits || made.lengthBytes == 3)
        return made;
    for (quint32 a = 0; a < arrays && content.ok(); ++a) {
        content.u8(); // completeness and NAL unit type
        const quint32 units = content.u16();
        for (quint32 u = 0; u < units && content.ok(); ++u) {
            const quint32 length = content.u16();
            // Taken before the skip, which moves the cursor past the unit and proves that its
            // bytes are there.
            const char *unit = content.here();
            if (!content.skip(length))
                return made;
            char prefix[4];
            // A unit of 24 bytes is stored as 00 00 00 18 and then its bytes.
            qToBigEndian<quint32>(length, prefix);
            made.parameterSets.append(prefix, 4).append(unit, int(length));
        }
    }
    made.ok = content.ok();
    return made;
}

// A coded HEVC picture of the item, with no turn or crop of its own when it is a
// tile; false for anything else.
bool readCoded(Meta &meta, quint32 id, bool tile, HeifItems::Coded *coded)
{
    // Requires an "hvc1" item with at least one extent, in the file or in idat. Meta is not const
    // because configurations are added to it on first use.
    const auto type = meta.types.find(id);
    const auto location = meta.locations.find(id);
    if (type == meta.types.end() || type->second != fourcc("hvc1") || location == meta.locations.end()
        || location->second.method < 0 || location->second.method > 1 || location->second.extents.empty())
        return false;
    coded->id = id;
    bool configured = false;
    for (int index : propertiesOf(meta, id)) {
        const Property *property = &meta.properties[size_t(index)];
        if (property->type == fourcc("hvcC")) {
            // Tiles usually name the same property; keyed by its index, it is parsed for the first
            // tile and found again for the rest.
            auto made = meta.configurations.find(index);
            if (made == meta.configurations.end())
                made = meta.configurations.emplace(index, readConfiguration(property->content)).first;
            // A second configuration on one item is refused rather than chosen between.
            if (configured || !made->second.ok)
                return false;
            coded->chroma = made->second.chroma;
            coded->bits = made->second.bits;
            coded->lengthBytes = made->second.lengthBytes;
            coded->parameterSets = made->second.parameterSets;
            configured = true;
        } else if (property->type == fourcc("ispe")) {
            if (!readSize(property->content, &coded->size))
                return false;
        } else if (property->type == fourcc("colr")) {
            // The first colour that was given stands; later ones are not read.
            if (!coded->colour.given && !readColour(property->content, &coded->colour))
                return false;
        } else if (property->type == fourcc("clap")
                   || (tile && (property->type == fourcc("irot") || property->type == fourcc("imir")))) {
            // A crop is refused for any coded picture. Turns are refused only for tiles, since
            // those of the primary item are collected by readTurns().
            return false;
        }
    }
    coded->inIdat = location->second.method == 1;
    coded->extents = location->second.extents;
    coded->dataBytes = location->second.bytes;
    // Chroma 0, a picture without colour planes, is not taken.
    return configured && coded->size.isValid() && coded->chroma >= 1;
}

// The turns of the primary item; false where it is cropped.
bool readTurns(const Meta &meta, quint32 id, HeifItems::Picture *picture)
{
    // The turns are kept in listed order, because a mirror followed by a quarter turn differs from
    // the same two the other way round.
    for (int index : propertiesOf(meta, id)) {
        const Property *property = &meta.properties[size_t(index)];
        Cursor content = property->content;
        if (property->type == fourcc("irot")) {
            HeifItems::Turn turn;
            turn.quarters = int(content.u8() & 3);
            if (!content.ok())
                return false;
            picture->turns.push_back(turn);
        } else if (property->type == fourcc("imir")) {
            HeifItems::Turn turn;
            turn.mirror = true;
            turn.leftRight = (content.u8() & 1) != 0;
            if (!content.ok())
                return false;
            picture->turns.push_back(turn);
        } else if (property->type == fourcc("clap")) {
            return false;
        } else if (property->type == fourcc("colr") && picture->grid) {
            // Only a grid takes its colour here; a single picture gets it in readCoded().
            // picture->grid must therefore be set before this function is called.
            if (!picture->gridColour.given && !readColour(content, &picture->gridColour))
                return false;
        }
    }
    return true;
}

// Joins the extents into one array of bytes, which must be the sum of their lengths since the
// copies are not checked against the buffer. A failure at one extent gives an empty array, not a
// part.
QByteArray extentsData(QIODevice &file, const QByteArray &idat, bool inIdat,
                       const std::vector<HeifItems::Coded::Extent> &extents, qint64 bytes)
{
    // Checked before allocating: a file cannot give more than its own size. For idat each extent
    // is compared with the box instead.
    if (bytes <= 0 || bytes > HeifItems::kMaxCodedBytes || (!inIdat && bytes > file.size()))
        return QByteArray();
    // Read in place, never beside a copy.
    QByteArray data(int(bytes), Qt::Uninitialized);
    qint64 at = 0;
    for (const HeifItems::Coded::Extent &extent : extents) {
        if (inIdat) {
            // The offset is checked first, then the length against what remains, so that no sum
            // can overflow.
            if (extent.offset > idat.size() || extent.length > idat.size() - extent.offset)
                return QByteArray();
            std::memcpy(data.data() + at, idat.constData() + extent.offset, size_t(extent.length));
        } else if (extent.offset > file.size() || extent.length > file.size() - extent.offset
                   || !file.seek(extent.offset) || file.read(data.data() + at, extent.length) != extent.length) {
            return QByteArray();
        }
        at += extent.length;
    }
    return data;
}

} // namespace

} // namespace HeifBoxes

// Mirrors leave width and height in place, so only quarter turns count. Turns of 1 and 2 make 3,
// which is odd and swaps the sides; 1 and 3 make 4, which does not.
bool HeifItems::Picture::across() const
{
    int quarters = 0;
    for (const Turn &turn : turns)
        quarters += turn.mirror ? 0 : turn.quarters;
    return quarters % 2 != 0;
}

// The size after the turns: 4000 x 3000 with one quarter turn is shown as 3000 x 4000.
QSize HeifItems::Picture::shown() const
{
    return across() ? size.transposed() : size;
}

// The compressed bytes of the largest single coded picture, not their sum; 0 when there is none.
qint64 HeifItems::Picture::largestData() const
{
    qint64 most = 0;
    for (const Coded &one : coded)
        most = std::max(most, one.dataBytes);
    return most;
}

// Resets picture first and fills it as it goes, so after false it may hold parts and must not be
// used.
bool HeifItems::primary(QIODevice &file, Picture *picture)
{
    using namespace HeifBoxes;
    *picture = Picture();
    // Has to live as long as meta below, whose property cursors point into it.
    const QByteArray bytes = metaBox(file);
    Meta meta;
    if (bytes.isEmpty() || !readMeta(bytes, &meta))
        return false;
    const quint32 id = meta.primary;
    const auto type = meta.types.find(id);
    if (type == meta.types.end())
        return false;
    picture->id = id;
    picture->idat = meta.idat;
    // Set ahead of readTurns(), which decides by it whether to take the colour of the item.
    picture->grid = type->second == fourcc("grid");
    if (!readTurns(meta, id, picture))
        return false;
    if (type->second == fourcc("hvc1")) {
        Coded coded;
        if (!readCoded(meta, id, false, &coded))
            return false;
        picture->size = coded.size;
        // A single picture counts as its own one tile.
        picture->tile = coded.size;
        picture->coded.push_back(std::move(coded));
        return true;
    }
    const auto location = meta.locations.find(id);
    const auto tiles = meta.tiles.find(id);
    if (type->second != fourcc("grid") || location == meta.locations.end() || location->second.method < 0
        || location->second.method > 1 || location->second.bytes > 64 || tiles == meta.tiles.end())
        return false;
    const QByteArray description =
        extentsData(file, meta.idat, location->second.method == 1, location->second.extents, location->second.bytes);
    // When the description could not be read this cursor is empty; the reads below then give 0 and
    // grid.ok() fails.
    Cursor grid(description.constData(), description.size());
    const quint32 version = grid.u8();
    const quint32 flags = grid.u8();
    // Rows and columns are stored less one: bytes 1 and 2 mean 2 rows of 3 columns, which need
    // exactly 6 tiles.
    picture->rows = int(grid.u8()) + 1;
    picture->columns = int(grid.u8()) + 1;
    const int fieldBytes = (flags & 1) ? 4 : 2;
    const quint64 w = grid.read(fieldBytes);
    const quint64 h = grid.read(fieldBytes);
    if (!grid.ok() || version != 0 || w == 0 || h == 0 || w > 65535 || h > 65535
        || tiles->second.size() != size_t(picture->rows) * size_t(picture->columns))
        return false;
    picture->grid = true;
    picture->size = QSize(int(w), int(h));
    // The bytes that exist in total, against which the tiles' data is summed.
    const qint64 stored = file.size() + meta.idat.size();
    qint64 data = 0;
    for (quint32 tileId : tiles->second) {
        Coded coded;
        if (!readCoded(meta, tileId, true, &coded))
            return false;
        // Tiles must match the first in size, chroma and depth, since the picture has a single
        // tile size.
        if (!picture->coded.empty()) {
            const Coded &first = picture->coded.front();
            if (coded.size != first.size || coded.chroma != first.chroma || coded.bits != first.bits)
                return false;
        }
        // Tiles that share their data are taken no more often than it is stored.
        data += coded.dataBytes;
        if (data > stored)
            return false;
        picture->coded.push_back(std::move(coded));
    }
    // There is a first tile here: rows and columns are at least 1 and the list has as many ids as
    // their product.
    picture->tile = picture->coded.front().size;
    // The tiles cover the canvas, each column and row of them some of it, and reach
    // past it by no more than a coded picture's padding.
    const qint64 tw = picture->tile.width();
    const qint64 th = picture->tile.height();
    // With tiles 512 wide and a canvas of 4000, 8 columns pass: 4096 covers it and 7 columns,
    // 3584, do not. 7 columns fail the first test, and 9 fail the second because 8 already cover
    // it. The products are 64-bit.
    return tw * picture->columns >= qint64(w) && th * picture->rows >= qint64(h)
           && tw * (picture->columns - 1) < qint64(w) && th * (picture->rows - 1) < qint64(h)
           && tw <= qint64(w) + kMaxPadding && th <= qint64(h) + kMaxPadding && picture->rows <= kMaxGridSide
           && picture->columns <= kMaxGridSide;
}

// Reads the compressed bytes of one entry of picture.coded; the picture is needed for its idat.
// Empty when an extent cannot be read in full.
QByteArray HeifItems::data(QIODevice &file, const Picture &picture, const Coded &coded)
{
    return HeifBoxes::extentsData(file, picture.idat, coded.inIdat, coded.extents, coded.dataBytes);
}

} // namespace IMG

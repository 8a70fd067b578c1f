// Reading metadata through Exiv2 and deriving the 49 tags from it.
#include "IMGExifPrivate.h"
#include "IMGJpeg.h"
#include "IMGExiv2Io.h"
#include "IMGImage.h"
#include "IMGLVQ.h"
#include "IMGRating.h"
#include "IMGSysPrivate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <unordered_set>

namespace IMG {

namespace {

// Makers' private data: focal length and subject distance take the first key that
// has a value; the lens items are all collected.
const char *const focalLengthKeys[] = {
    "Exif.Canon.FocalLength",       "Exif.NikonLd2.FocalLength", "Exif.NikonLd3.FocalLength",
    "Exif.MinoltaCsNew.FocalLength", "Exif.Pentax.FocalLength",   "Exif.PentaxDng.FocalLength",
    "Exif.Casio2.FocalLength",
};

// loadMakerTag asks for these from the top, so a row's place is its precedence. A file with both
// Exif.Nikon3.FocusDistance and Exif.NikonLd2.FocusDistance shows the former.
const char *const subjectDistanceKeys[] = {
    "Exif.CanonFi.FocusDistanceUpper", "Exif.CanonSi.SubjectDistance", "Exif.MinoltaCsNew.FocusDistance",
    "Exif.Nikon1.FocusDistance",       "Exif.Nikon3.FocusDistance",    "Exif.NikonLd2.FocusDistance",
    "Exif.NikonLd3.FocusDistance",     "Exif.Olympus.FocusDistance",   "Exif.OlympusFi.FocusDistance",
    "Exif.Casio.ObjectDistance",       "Exif.Casio2.ObjectDistance",
};

// One maker's lens field. Labels need not be unique: the NikonLd1, NikonLd2 and NikonLd3 rows
// share theirs, so the same label comes out whichever of the three directories a file carries.
struct LensItem
{
    // Key in the tag's value map and the part before "=" in its displayed line.
    const char *label;
    const char *key;
};

// The displayed lines keep this order. In the value map a later row replaces an earlier one of the
// same label, while the displayed text keeps both lines.
const LensItem lensItems[] = {
    {"Nikon.Lens", "Exif.Nikon3.Lens"},
    {"Nikon.LensType", "Exif.Nikon3.LensType"},
    {"Nikon.LensIDNumber", "Exif.NikonLd1.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd1.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd1.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd1.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd1.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd1.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd1.MCUVersion"},
    {"Nikon.LensIDNumber", "Exif.NikonLd2.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd2.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd2.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd2.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd2.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd2.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd2.MCUVersion"},
    {"Nikon.LensIDNumber", "Exif.NikonLd3.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd3.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd3.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd3.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd3.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd3.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd3.MCUVersion"},
    {"Canon.LensType", "Exif.Canon.LensModel"},
    {"Canon.LensID", "Exif.CanonCs.LensType"},
    {"Canon.Lens", "Exif.CanonCs.Lens"},
    {"Pentax.LensType", "Exif.PentaxDng.LensType"},
    {"Pentax.LensInfo", "Exif.PentaxDng.LensInfo"},
    {"Pentax.LensType", "Exif.Pentax.LensType"},
    {"Pentax.LensInfo", "Exif.Pentax.LensInfo"},
    {"Pentax.FocalLength", "Exif.Pentax.FocalLength"},
    {"Sony.LensID", "Exif.Sony1.LensID"},
    {"Sony.LensID", "Exif.Sony2.LensID"},
    {"Minolta.LensID", "Exif.Minolta.LensID"},
    {"Olympus.Equipment.LensType", "Exif.OlympusEq.LensType"},
    {"Panasonic.LensType", "Exif.Panasonic.LensType"},
    {"Panasonic.Make", "Exif.PanasonicRaw.Make"},
    {"Panasonic.Model", "Exif.PanasonicRaw.Model"},
    {"Samsung.LensType", "Exif.Samsung2.LensType"},
    {"DNG.LensInfo", "Exif.Image.LensInfo"},
};

// An embedded thumbnail larger than this is not decoded: the size comes from the
// file and may be anything.
constexpr qint64 maxThumbnailPixels = 8192LL * 8192LL;

QString utf8Trimmed(const std::string &text)
{
    // The length is passed explicitly, so a NUL inside the text does not end it, and it is capped
    // because fromUtf8 takes an int.
    return QString::fromUtf8(text.data(), int(qMin<size_t>(text.size(), INT_MAX))).trimmed();
}

// Text as shown: NUL characters become blanks, then trimmed.
QString displayText(const std::string &text)
{
    // Blanks have to replace the NULs before the trim, as trimmed() does not count NUL as white
    // space: "Canon" padded with two NULs then gives "Canon".
    QString s = QString::fromUtf8(text.data(), int(qMin<size_t>(text.size(), INT_MAX)));
    s.replace(QChar(0), QLatin1Char(' '));
    return s.trimmed();
}

// The three tags that fillDatesUpTo fills by a precedence of their own; fillFromIptcXmp passes
// over them for that reason.
bool isDateTag(int key)
{
    return key == Exif::TagDateTimeOriginal || key == Exif::TagDateTimeDigitized || key == Exif::TagDateTimeModified;
}

QString ratingText(int rating)
{
    // Values outside 1 to 5 are shown as plain numbers. Zero does not get here from updateTag,
    // which treats it as no rating.
    switch (rating) {
    case 1:
        return QCoreApplication::translate("QObject", "rating/rating1");
    case 2:
        return QCoreApplication::translate("QObject", "rating/rating2");
    case 3:
        return QCoreApplication::translate("QObject", "rating/rating3");
    case 4:
        return QCoreApplication::translate("QObject", "rating/rating4");
    case 5:
        return QCoreApplication::translate("QObject", "rating/rating5");
    default:
        return QString::number(rating);
    }
}

} // namespace

// ---- Library access

void ExifPrivate::initLibrary()
{
    // The static initialiser runs once even when several threads arrive together, and later calls
    // only test it. Both load and decodeHeldXmp call this before they touch the library.
    static const bool ready = [] {
        // The library's own messages would only reach stderr; a failed read shows as
        // absent tags instead.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    Q_UNUSED(ready)
}

namespace Exiv2Io {

namespace {

// Attempts to open content through the library. It goes up just before the library is called, so
// an open that throws is counted, while content refused by the checks ahead of it is not. Atomic,
// since reads may run in several threads.
std::atomic<quint64> gOpenCount{0};

} // namespace

// Decides by the leading bytes alone, without regard to the file name. It is a list of refusals:
// content that matches none of the signatures is passed on, and the library then has to recognise
// it.
bool acceptsContent(const QByteArray &head)
{
    if (SysPrivate::isoMedia(head) != SysPrivate::IsoMedia::None)
        return false;
    // A RIFF file names its form after the tag and a four-byte size, at bytes 8 to 11. "RIFF",
    // size, "WEBP" passes; a WAV or AVI does not, nor does a head too short to hold the form.
    if (head.startsWith("RIFF") || head.startsWith("RIFX"))
        return head.mid(8, 4) == "WEBP";
    return !head.startsWith("\x1A\x45\xDF\xA3")                                   // Matroska, WebM
           && !head.startsWith(QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)); // ASF, WMV, WMA
}

// For callers that have not read the head yet. Null means the file could not be opened or was
// refused by the checks; content the library itself rejects makes it throw instead, so callers
// need to be ready for both.
std::unique_ptr<Exiv2::Image> openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return openFile(path, file.read(kHeadBytes));
}

std::unique_ptr<Exiv2::Image> openFile(const QString &path, const QByteArray &head)
{
    // Needs no file access, so unsuitable content is turned away before the file is opened at all.
    if (!acceptsContent(head))
        return nullptr;
    // This handle serves only the bounds check and is closed again; the library reads through a
    // handle of its own below.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !fileWithinBounds(file))
        return nullptr;
    file.close();
    ++gOpenCount;
    // Through a file I/O of our own: the library's path form would also take
    // "http://" and "data:" names as remote or inline sources.
    // The library takes it in a std::auto_ptr, which C++17 marks deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(QFile::encodeName(path).toStdString()));
#pragma GCC diagnostic pop
    // ImageFactory::open takes over the I/O object, and release() hands the image from the
    // library's auto_ptr to the unique_ptr, so there is one owner at each step.
    return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::open(io).release());
}

// The library reads the memory in place instead of copying it, so bytes has to outlive the
// returned image. The callers in this code keep it alive for the whole of load, where the image is
// also destroyed.
std::unique_ptr<Exiv2::Image> openMem(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !acceptsContent(bytes.left(kHeadBytes))
        || !contentWithinBounds(bytes.constData(), bytes.size()))
        return nullptr;
    ++gOpenCount;
    return std::unique_ptr<Exiv2::Image>(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()))
            .release());
}

quint64 openCount()
{
    return gOpenCount.load();
}

// Gives the complete current content of an image's I/O, or an empty array if it cannot be opened,
// is empty, exceeds what a QByteArray can index, or comes back short.
QByteArray readBack(Exiv2::Image &image)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return QByteArray();
    const long size = io.size();
    if (size <= 0 || size > INT_MAX) {
        io.close();
        return QByteArray();
    }
    io.seek(0, Exiv2::BasicIo::beg);
    // Left uninitialised because the read is to fill all of it; after a short read the array is
    // dropped, so unset bytes do not reach the caller.
    QByteArray bytes(int(size), Qt::Uninitialized);
    const long got = io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), size);
    io.close();
    if (got != size)
        return QByteArray();
    return bytes;
}

} // namespace Exiv2Io

// ---- Reading

void ExifPrivate::load(const std::function<std::unique_ptr<Exiv2::Image>()> &open, const Jpeg::XmpSegments *held)
{
    // With held null the decoded XMP is taken over at once. With held given, the stream had its
    // packets blanked out, and only the packet's text is put aside for decodeHeldXmp, which spares
    // the decoding when no tag asks for XMP.
    initLibrary();
    try {
        // Called inside the try, so an opener that throws ends like a failed read. A null image
        // leaves the members as they were before the call.
        std::unique_ptr<Exiv2::Image> image = open();
        if (!image)
            return;
        image->readMetadata();
        // The image goes right after: its data is moved, not copied.
        exifData = std::move(image->exifData());
        iptcData = std::move(image->iptcData());
        // Taken before writeXmpFromPacket below, so it is the state the read left, whatever that
        // call changes.
        const bool usePacket = image->xmpData().usePacket();
        // The packet as the file holds it: the library would otherwise serialise the
        // decoded data again only to give it back.
        image->writeXmpFromPacket(true);
        const std::string packet = image->xmpPacket();
        if (held) {
            // The library read blanks in place of each packet, as many as the
            // packet's place in the stream: they name the one it took.
            const size_t place = packet.find_first_not_of(' ') == std::string::npos ? packet.size() : 0;
            // Example: a packet of two blanks gives place 2 and so held->packets.at(1), the second
            // packet. Any other character, or an empty packet, gives place 0 and leaves taken
            // empty. The upper bound guards against a count of blanks that matches no held packet.
            if (place > 0 && place <= size_t(held->packets.size()))
                xmpHeld.taken = held->packets.at(int(place - 1)).toStdString();
            xmpHeld.usePacket = usePacket;
            // Tells decodeHeldXmp that there is work to do; until it has run, xmpData does not
            // reflect the file.
            pending.xmp = true;
        } else {
            // The order matters: the move replaces the whole object, so packet and flag can only
            // be set after it, and the flag goes last so that it ends as the read left it.
            xmpData = std::move(image->xmpData());
            xmpData.setPacket(packet);
            xmpData.usePacket(usePacket);
        }
        comment = image->comment();
        if (image->iccProfileDefined()) {
            // The profile belongs to the image, which is destroyed at the end of this block, so
            // its bytes are copied into the QByteArray.
            const Exiv2::DataBuf *profile = image->iccProfile();
            if (profile->size_ > 0 && profile->size_ <= INT_MAX)
                iccProfile = QByteArray(reinterpret_cast<const char *>(profile->pData_), int(profile->size_));
        }
    } catch (...) {
        // Malformed files raise more than the library's own errors; either way the
        // tags are derived from what was moved.
    }
}

namespace {

// A packet as the toolkit is given it: without the padding writers leave before
// the trailer (blanks kept as room for edits in place), which the toolkit would
// check byte by byte only to skip. Left whole unless it ends in the trailer after
// the close of an element.
std::string decodable(const std::string &packet)
{
    // The last trailer counts, should the text hold several. At position 0 there would be nothing
    // before it to keep.
    const size_t trailer = packet.rfind("<?xpacket end=");
    if (trailer == std::string::npos || trailer == 0)
        return packet;
    // Anything but white space after the trailer's "?>" means the packet does not end there, and
    // cutting before it could lose content.
    const size_t close = packet.find("?>", trailer);
    if (close == std::string::npos || packet.find_first_not_of(" \t\r\n", close + 2) != std::string::npos)
        return packet;
    // With the closing ">" at 1000 and the trailer at 3000, the 1999 blanks between them become
    // one newline. Fewer than 63 blanks are left alone, as the copy would save next to nothing.
    // Text that does not end in ">" is not touched either.
    const size_t last = packet.find_last_not_of(" \t\r\n", trailer - 1);
    if (last == std::string::npos || packet.at(last) != '>' || trailer - last < 64)
        return packet;
    std::string text;
    // Exactly the final length: last + 1 characters of content, the newline, and the rest from the
    // trailer on.
    text.reserve(last + 2 + packet.size() - trailer);
    text.append(packet, 0, last + 1);
    text.push_back('\n');
    text.append(packet, trailer, std::string::npos);
    return text;
}

} // namespace

// Replaces xmpData with the given packet. When it cannot be decoded xmpData ends empty; it does
// not fall back to what was there before. Both callers, loadJpegOrWhole and decodeHeldXmp, run it
// while metadataMutex is held.
void ExifPrivate::takeLastXmpPacket(const QByteArray &packet)
{
    try {
        const std::string text(packet.constData(), size_t(packet.size()));
        xmpData.clear();
        // Only the decoder gets the shortened text. The packet stored is the original with its
        // padding, so it still equals what the file holds.
        if (Exiv2::XmpParser::decode(xmpData, decodable(text)) == 0)
            xmpData.setPacket(text);
        else
            xmpData.clear();
    } catch (...) {
        xmpData.clear();
    }
}

void ExifPrivate::loadJpegOrWhole(QIODevice &device, const std::function<std::unique_ptr<Exiv2::Image>()> &whole)
{
    // Chooses between two ways to read. If the segments are plain, the library gets only
    // segments.head and the XMP waits; otherwise it reads the whole stream. Either way, with two
    // or more standard packets the last one decides the XMP.
    const Jpeg::XmpSegments segments = Jpeg::xmpSegments(&device);
    if (segments.plain) {
        load([&segments] { return Exiv2Io::openMem(segments.head); }, &segments);
        // Also after a failed read, as for a whole stream.
        if (segments.standardCount >= 2) {
            xmpHeld.last = segments.lastStandard.toStdString();
            xmpHeld.lastWins = true;
            pending.xmp = true;
        }
        return;
    }
    load(whole);
    // load has already decoded the library's own choice of packet on this path, so the replacement
    // happens at once and is not deferred.
    if (segments.standardCount >= 2)
        takeLastXmpPacket(segments.lastStandard);
}

// Only loads the metadata; tags are derived later, by deriveTags or one at a time by derivedTag. A
// .lvqprj file is read through the metadata JPEG it contains, and readMem then does its own reset
// and sets the pending flags. Without such a JPEG the object stays as reset left it.
void ExifPrivate::readFile(const QString &path)
{
    reset();
    if (path.endsWith(QLatin1String(".lvqprj"), Qt::CaseInsensitive)) {
        const QByteArray meta = LVQ::readMetaJpeg(path);
        if (!meta.isEmpty())
            readMem(meta);
        return;
    }
    static_assert(SysPrivate::kIsoHeadBytes == Exiv2Io::kHeadBytes, "one head serves both checks");
    // One open for the content check, the segments before the image data and, for
    // other formats, the library's own read.
    // Unbuffered: the walk reads in pieces of its own.
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const QByteArray head = opened ? file.read(SysPrivate::kIsoHeadBytes) : QByteArray();
    // Runs before metadataMutex is taken, so reads of ISO media do not hold up other threads that
    // are waiting for the library.
    const bool isoMedia = readIsoMedia(SysPrivate::isoMedia(head), path, nullptr);
    QMutexLocker lock(&metadataMutex());
    if (!isoMedia && opened && Exiv2Io::acceptsContent(head))
        loadJpegOrWhole(file, [&path, &head] { return Exiv2Io::openFile(path, head); });
    // Set even if nothing could be read: tags can then still be derived and come out absent, yet
    // with their key, row and name.
    pending.derivable = true;
    pending.filled = false;
}

// The in-memory counterpart of readFile, with the same order: reset, the ISO media check outside
// the lock, then the library under it. Empty input skips the library but still leaves the tags
// derivable.
void ExifPrivate::readMem(const QByteArray &bytes)
{
    reset();
    const bool isoMedia = readMemSys(bytes);
    QMutexLocker lock(&metadataMutex());
    if (!isoMedia && !bytes.isEmpty() && Exiv2Io::acceptsContent(bytes.left(Exiv2Io::kHeadBytes))) {
        // The buffer only serves the walk over the segments. If the whole content is needed, the
        // lambda gives the library the caller's bytes, which outlive this call.
        QBuffer buffer;
        buffer.setData(bytes);
        if (buffer.open(QIODevice::ReadOnly))
            loadJpegOrWhole(buffer, [&bytes] { return Exiv2Io::openMem(bytes); });
    }
    pending.derivable = true;
    pending.filled = false;
}

// Derives all tags in one go from the data now held. Values that an earlier fill added to exifData
// are still there and count as the Exif block's own.
void ExifPrivate::deriveTags(bool narrowed)
{
    decodeHeldXmp();
    tags.clear();
    pending.derivable = true;
    // Both fill markers go back, since the fills would otherwise take themselves for done and skip
    // data changed in the meantime.
    pending.datesFilled = 0;
    pending.filled = false;
    loadExifFromIptcXmp(narrowed);
    // parseGps works from the tags derived so far, which were cleared above, so in the tag table
    // the coordinate rows and their reference rows have to precede the GPS row.
    for (int row = 0; row < Exif::TagCount; ++row)
        updateTag(row);
    // Has to follow the loop: updateTag replaces the whole entry of a tag and would wipe out a
    // maker's value set before it.
    loadExifFromMakerNotes();
}

namespace {

// An Exif key name as the library's data holds it: its directory and tag number,
// which stand for the name wherever the directory's table gives the name and the
// number to one tag alone; else the name itself is compared.
struct DatumKey
{
    // False when the library rejected the name. That outcome is cached too, so the name is not
    // parsed again.
    bool known = false;
    // True when directory and number identify the tag; comparing two integers then saves building
    // a key string for each datum passed.
    bool byNumber = false;
    int ifd = 0;
    uint16_t tag = 0;
    std::string name;
};

// Looks a name up once and keeps the answer. The reference stays good after the lock is released,
// because nothing is erased from the map and an element is not changed once inserted.
const DatumKey &datumKey(const std::string &name)
{
    static QMutex mutex;
    static std::unordered_map<std::string, DatumKey> keys; // elements never move
    QMutexLocker lock(&mutex);
    const auto found = keys.find(name);
    if (found != keys.end())
        return found->second;
    DatumKey key;
    try {
        const Exiv2::ExifKey exifKey(name);
        key.ifd = exifKey.ifdId();
        key.tag = exifKey.tag();
        key.name = exifKey.key();
        key.known = true;
        const std::string tagName = exifKey.tagName();
        int sameName = 0;
        int sameNumber = 0;
        // Walks the directory's tag table to its 0xFFFF end mark. One hit each for name and number
        // is the plain case. Two entries sharing a number make the number ambiguous, so such a key
        // is compared by name. No table or no entry leaves both counts at 0, which also allows
        // comparison by number.
        for (const Exiv2::TagInfo *info = Exiv2::ExifTags::tagList(exifKey.groupName()); info && info->tag_ != 0xFFFF;
             ++info) {
            sameName += tagName == info->name_ ? 1 : 0;
            sameNumber += info->tag_ == key.tag ? 1 : 0;
        }
        key.byNumber = sameName <= 1 && sameNumber <= 1;
    } catch (...) {
        key.known = false;
    }
    return keys.emplace(name, key).first->second;
}

// The first datum of a key in data, or null; a name the library does not know
// throws, as its key does.
const Exiv2::Exifdatum *firstDatum(const Exiv2::ExifData &data, const std::string &key)
{
    // A linear search in the data's own order, so of several data with one key the first is
    // returned.
    const DatumKey &k = datumKey(key);
    if (!k.known)
        throw Exiv2::Error(Exiv2::kerInvalidKey, key);
    for (const Exiv2::Exifdatum &datum : data) {
        if (k.byNumber ? datum.tag() == k.tag && datum.ifdId() == k.ifd : datum.key() == k.name)
            return &datum;
    }
    return nullptr;
}

} // namespace

// Points into exifData, so it must not be kept once that datum is removed or the data replaced. It
// throws for a name the library does not know, which is why the callers here run inside a try
// block.
const Exiv2::Exifdatum *ExifPrivate::exifDatum(const std::string &key) const
{
    return firstDatum(exifData, key);
}

// ---- Dates

bool ExifPrivate::parseDateTime(const QString &text, QDateTime *clock, bool *hasTime)
{
    // "yyyy:MM:dd" (Exif) or "yyyy-MM-dd" (ISO), then a blank or "T" and "HH:mm",
    // optionally ":ss"; what follows (fraction, zone) is not read.
    const QString t = text.trimmed();
    // Reads exactly so many digits at a fixed offset; a text that ends too early or has another
    // character there fails.
    auto number = [&t](int at, int digits, int *value) {
        if (at + digits > t.size())
            return false;
        int v = 0;
        for (int i = at; i < at + digits; ++i) {
            if (!t.at(i).isDigit())
                return false;
            v = v * 10 + t.at(i).digitValue();
        }
        *value = v;
        return true;
    };
    auto isDateSeparator = [&t](int at) { return at < t.size() && (t.at(at) == ':' || t.at(at) == '-'); };
    int year = 0, month = 0, day = 0;
    // In "2010:05:03 14:07:09" the year starts at 0, month at 5, day at 8, hour at 11, minute at
    // 14 and second at 17. The two date separators are checked one by one and need not be the
    // same.
    if (!number(0, 4, &year) || !isDateSeparator(4) || !number(5, 2, &month) || !isDateSeparator(7)
        || !number(8, 2, &day))
        return false;
    // Also rejects the "0000:00:00" that some devices write for an unset clock.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    int hour = 0, minute = 0, second = 0;
    // A text of ten characters is a date alone and valid. A longer one must go on with a blank or
    // "T", otherwise the whole text is refused.
    const bool timed = t.size() > 10 && (t.at(10) == ' ' || t.at(10) == 'T');
    if (timed) {
        // Once a time has begun, hour and minute are both required. "2010:05:03 14:07" passes with
        // second 0, while "2010:05:03 14" is refused outright and not taken as a mere date.
        if (!number(11, 2, &hour) || t.size() < 14 || t.at(13) != ':' || !number(14, 2, &minute))
            return false;
        if (t.size() > 16 && t.at(16) == ':' && !number(17, 2, &second))
            return false;
    } else if (t.size() > 10) {
        return false;
    }
    // Out-of-range fields such as hour 24 or second 60 fail here. The outputs are written only
    // after this last check, so a caller's variables are untouched on failure. UTC keeps the
    // fields as written, with no shift for local daylight saving.
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return false;
    *clock = QDateTime(date, time, Qt::UTC);
    *hasTime = timed;
    return true;
}

// Returns a time in the Exif form "yyyy:MM:dd HH:mm:ss", or an empty string. A candidate with a
// time beats an earlier one without: IPTC "2010-05-03" and XMP "2010-05-03T14:07:09" give
// "2010:05:03 14:07:09". If there are only dates, the first is used with 00:00:00.
QString ExifPrivate::dateTimeText(int key, const Exiv2::ExifData &exif, const Exiv2::IptcData &iptc,
                                  const Exiv2::XmpData &xmp)
{
    // The keys are built once: a read may ask for the three times of every file.
    struct Sources
    {
        std::vector<std::string> exif;
        // Either empty, as for the modification time, or exactly two keys; the lookup below relies
        // on that order.
        std::vector<Exiv2::IptcKey> iptc; // the date and the time
        std::vector<Exiv2::XmpKey> xmp;
    };
    static const Sources original{{"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTimeOriginal"},
                                  {Exiv2::IptcKey("Iptc.Application2.DateCreated"),
                                   Exiv2::IptcKey("Iptc.Application2.TimeCreated")},
                                  {Exiv2::XmpKey("Xmp.exif.DateTimeOriginal"), Exiv2::XmpKey("Xmp.photoshop.DateCreated")}};
    static const Sources digitized{{"Exif.Photo.DateTimeDigitized"},
                                   {Exiv2::IptcKey("Iptc.Application2.DigitizationDate"),
                                    Exiv2::IptcKey("Iptc.Application2.DigitizationTime")},
                                   {Exiv2::XmpKey("Xmp.exif.DateTimeDigitized"), Exiv2::XmpKey("Xmp.xmp.CreateDate")}};
    static const Sources modified{
        {"Exif.Image.DateTime"}, {}, {Exiv2::XmpKey("Xmp.xmp.ModifyDate"), Exiv2::XmpKey("Xmp.tiff.DateTime")}};
    const Sources *sources = key == Exif::TagDateTimeOriginal    ? &original
                             : key == Exif::TagDateTimeDigitized ? &digitized
                             : key == Exif::TagDateTimeModified  ? &modified
                                                                 : nullptr;
    if (!sources)
        return QString();

    // The candidates in order of precedence.
    QStringList texts;
    for (const std::string &k : sources->exif) {
        if (const Exiv2::Exifdatum *datum = firstDatum(exif, k))
            texts << utf8Trimmed(datum->toString());
    }
    if (sources->iptc.size() == 2) {
        // The time is looked up only beside a date, as it means nothing alone. Joined with "T" the
        // two take the ISO form that parseDateTime reads.
        const auto date = iptc.findKey(sources->iptc.at(0));
        if (date != iptc.end()) {
            const auto time = iptc.findKey(sources->iptc.at(1));
            QString text = utf8Trimmed(date->toString());
            if (time != iptc.end())
                text += QLatin1Char('T') + utf8Trimmed(time->toString());
            texts << text;
        }
    }
    for (const Exiv2::XmpKey &k : sources->xmp) {
        const auto it = xmp.findKey(k);
        if (it != xmp.end())
            texts << utf8Trimmed(it->toString());
    }

    QDateTime dateOnly;
    for (const QString &text : qAsConst(texts)) {
        QDateTime clock;
        bool hasTime = false;
        if (!parseDateTime(text, &clock, &hasTime))
            continue;
        if (hasTime)
            return clock.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // Remembers the first date without a time but goes on searching, since a later source may
        // still have one.
        if (!dateOnly.isValid())
            dateOnly = clock;
    }
    return dateOnly.isValid() ? dateOnly.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) : QString();
}

namespace {

// The top-level property of an XMP key: "Xmp.exif.Flash/exif:Fired" gives
// "Xmp.exif.Flash".
std::string xmpProperty(const std::string &key)
{
    // Cuts at the first structure or array mark, so "Xmp.dc.subject[1]" gives "Xmp.dc.subject".
    // Parts of one property thus count as one when sets are compared.
    const size_t end = key.find_first_of("/[");
    return end == std::string::npos ? key : key.substr(0, end);
}

std::unordered_set<std::string> xmpProperties(const Exiv2::XmpData &xmp)
{
    std::unordered_set<std::string> properties;
    for (const Exiv2::Xmpdatum &datum : xmp)
        properties.insert(xmpProperty(datum.key()));
    return properties;
}

// Per tag-table row, the XMP properties the library converts into its Exif datum,
// learnt once from the rows' sample values: those the row's datum gives alone, and
// those that go when the row's datum leaves the full sample set (a latitude needs
// its reference to be converted). The library converts both ways by one table, so
// a row that gives no XMP property is filled from none (the lens make, say).
const std::vector<std::unordered_set<std::string>> &xmpSourcesOfRows()
{
    static const std::vector<std::unordered_set<std::string>> sources = [] {
        const QVector<ExifPrivate::TagRow> &table = ExifPrivate::tagTable();
        // One entry per table row, at the same index. Rows without an Exif key keep an empty set,
        // so fillFromIptcXmp can index it by row.
        std::vector<std::unordered_set<std::string>> out(size_t(table.size()));
        // Converts the sample values and returns the XMP properties that result. A negative
        // argument switches its condition off: (-1, -1) takes all samples, (-1, i) row i alone,
        // and (i, -1) all but row i.
        auto converted = [&table](int without, int only) {
            Exiv2::ExifData exif;
            for (int i = 0; i < table.size(); ++i) {
                const ExifPrivate::TagRow &row = table.at(i);
                if (row.exivKey.isEmpty() || row.sample.isEmpty() || i == without || (only >= 0 && i != only))
                    continue;
                // Caught row by row, so one sample the library refuses does not lose the rest.
                try {
                    exif[row.exivKey.toStdString()] = row.sample.toStdString();
                } catch (...) {
                }
            }
            Exiv2::XmpData xmp;
            try {
                Exiv2::copyExifToXmp(exif, xmp);
            } catch (...) {
            }
            return xmpProperties(xmp);
        };
        const std::unordered_set<std::string> all = converted(-1, -1);
        for (int i = 0; i < table.size(); ++i) {
            if (table.at(i).exivKey.isEmpty())
                continue;
            out[size_t(i)] = converted(-1, i);
            const std::unordered_set<std::string> rest = converted(i, -1);
            // A property that is in the full result but missing once row i is left out depends on
            // row i, even if the row alone does not produce it.
            for (const std::string &property : all) {
                if (!rest.count(property))
                    out[size_t(i)].insert(property);
            }
        }
        return out;
    }();
    return sources;
}

// The library's Exif form of an XMP packet, in as much as the properties of
// wanted hold (all of it when wanted is null).
Exiv2::ExifData exifOfXmp(const Exiv2::XmpData &xmp, const std::unordered_set<std::string> *wanted)
{
    Exiv2::ExifData exif;
    if (xmp.empty())
        return exif;
    // Errors of the conversion are not caught here; they end in the try block of fillFromIptcXmp.
    if (!wanted) {
        Exiv2::copyXmpToExif(xmp, exif);
        return exif;
    }
    // Filtering whole properties keeps their structure fields and array items together, so a
    // converted property is not cut in half.
    Exiv2::XmpData part;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (wanted->count(xmpProperty(datum.key())))
            part.add(datum);
    }
    if (!part.empty())
        Exiv2::copyXmpToExif(part, exif);
    return exif;
}

} // namespace

namespace {

// The date tags in the order their fills run.
const int kDateKeys[] = {Exif::TagDateTimeOriginal, Exif::TagDateTimeDigitized, Exif::TagDateTimeModified};

// The XMP properties the library converts IPTC datasets into, learnt once from a
// sample of every dataset of the application record: where none of them can fill
// a tag, the IPTC block need not be converted.
const std::unordered_set<std::string> &xmpPropertiesOfIptc()
{
    static const std::unordered_set<std::string> properties = [] {
        Exiv2::IptcData sample;
        for (const Exiv2::DataSet *set = Exiv2::IptcDataSets::application2RecordList(); set && set->number_ != 0xFFFF;
             ++set) {
            try {
                // Dates and times need text in their own form to be readable; "1" serves the
                // remaining types. A dataset whose sample does not parse is left out, and add()
                // copies the value, which remains owned here.
                auto value = Exiv2::Value::create(set->type_);
                const char *text = set->type_ == Exiv2::date   ? "2010-01-01"
                                   : set->type_ == Exiv2::time ? "12:00:00+00:00"
                                                               : "1";
                if (value->read(text) == 0)
                    sample.add(Exiv2::IptcKey(set->number_, Exiv2::IptcDataSets::application2), value.get());
            } catch (...) {
            }
        }
        Exiv2::XmpData xmp;
        try {
            Exiv2::copyIptcToXmp(sample, xmp);
        } catch (...) {
        }
        return xmpProperties(xmp);
    }();
    return properties;
}

} // namespace

// Fills the gaps of exifData from IPTC and XMP: first the three dates, then the other rows. The
// results go into exifData itself, so updateTag need not know where a value came from.
void ExifPrivate::loadExifFromIptcXmp(bool narrowed)
{
    decodeHeldXmp();
    fillDatesUpTo(Exif::TagDateTimeModified);
    fillFromIptcXmp(narrowed);
}

void ExifPrivate::fillFromIptcXmp(bool narrowed)
{
    // One run per load. The flag is set before the work, so a conversion that throws is not tried
    // again for the next tag; deriveTags and a new read clear it.
    if (pending.filled)
        return;
    pending.filled = true;
    decodeHeldXmp();
    try {
        // The rows the Exif data lacks, and the XMP properties that could fill them.
        std::vector<int> missing;
        // Stays empty unless narrowed, in which case it limits the conversion to properties that
        // can fill a missing row.
        std::unordered_set<std::string> wanted;

        const QVector<TagRow> &table = tagTable();
        for (int i = 0; i < table.size(); ++i) {
            const TagRow &row = table.at(i);
            if (row.exivKey.isEmpty() || isDateTag(row.key) || exifDatum(row.exivKey.toStdString()))
                continue;
            missing.push_back(i);
            if (narrowed) {
                const std::unordered_set<std::string> &sources = xmpSourcesOfRows().at(size_t(i));
                wanted.insert(sources.begin(), sources.end());
            }
        }
        // When the Exif block already has every row, both conversions are saved.
        if (missing.empty())
            return;
        const std::unordered_set<std::string> *filter = narrowed ? &wanted : nullptr;
        // IPTC reaches Exif by way of XMP. If none of the wanted properties can come from a
        // dataset, that first step is left out.
        bool iptcCanFill = !iptcData.empty();
        if (iptcCanFill && narrowed) {
            const std::unordered_set<std::string> &fromIptc = xmpPropertiesOfIptc();
            iptcCanFill = std::any_of(wanted.begin(), wanted.end(),
                                      [&fromIptc](const std::string &property) { return fromIptc.count(property) > 0; });
        }
        Exiv2::XmpData fromIptc;
        if (iptcCanFill)
            Exiv2::copyIptcToXmp(iptcData, fromIptc);
        // The two sources stay apart so that IPTC can take precedence over XMP for each row
        // separately: one row may be filled from e1 and the next from e2.
        const Exiv2::ExifData e1 = exifOfXmp(fromIptc, filter);
        const Exiv2::ExifData e2 = exifOfXmp(xmpData, filter);
        if (e1.empty() && e2.empty())
            return;
        for (int i : missing) {
            const Exiv2::ExifKey key(table.at(i).exivKey.toStdString());
            if (exifDatum(key.key())) // two rows of one key: added already
                continue;
            const Exiv2::Exifdatum *from = nullptr;
            const auto first = e1.findKey(key);
            if (first != e1.end()) {
                from = &*first;
            } else {
                const auto second = e2.findKey(key);
                if (second != e2.end())
                    from = &*second;
            }
            if (!from)
                continue;
            // add() stores a copy of the value, so e1 and e2 may go out of scope afterwards.
            exifData.add(key, &from->value());
        }
    } catch (...) {
    }
}

void ExifPrivate::fillDatesUpTo(int key)
{
    // The three times by their own precedence (several keys per source, dates
    // without a time last); a time the Exif block holds under its own key stays.
    const int upTo = int(std::find(std::begin(kDateKeys), std::end(kDateKeys), key) - std::begin(kDateKeys)) + 1;
    // datesFilled counts the finished entries of kDateKeys. If it is 1 and the modification time
    // is asked for, upTo is 3 and the loop does the other two in order. A key not in the list
    // gives 4, which the second condition stops at 3.
    while (pending.datesFilled < upTo && pending.datesFilled < int(std::size(kDateKeys))) {
        // Counted before the attempt, so a date that throws is not tried again.
        const int date = kDateKeys[pending.datesFilled++];
        try {
            const std::string exivKey = tagTable().at(rowOfKey(date)).exivKey.toStdString();
            // A value that cannot be parsed counts as missing and is replaced if another source
            // has a usable one; else it stays as it is.
            const Exiv2::Exifdatum *own = exifDatum(exivKey);
            QDateTime clock;
            bool hasTime = false;
            if (own && parseDateTime(utf8Trimmed(own->toString()), &clock, &hasTime))
                continue;
            // Only now, so that a file whose Exif times are readable does not pay for decoding its
            // XMP.
            decodeHeldXmp();
            const QString text = dateTimeText(date, exifData, iptcData, xmpData);
            if (!text.isEmpty())
                exifData[exivKey] = text.toStdString();
        } catch (...) {
        }
    }
}

// Brings xmpData up to date with a deferred packet; without one it returns at once, so each reader
// of xmpData can simply call it first. It takes metadataMutex itself.
void ExifPrivate::decodeHeldXmp()
{
    if (!pending.xmp)
        return;
    // Cleared first, so a packet that fails to decode is not tried again on every access.
    pending.xmp = false;
    HeldXmp held;
    // Moves the held text out, which leaves xmpHeld empty and frees the packets on return.
    std::swap(held, xmpHeld);
    QMutexLocker lock(&metadataMutex());
    initLibrary();
    // As the library's read decodes the packet it took, and as a last packet of
    // several then replaces it.
    try {
        xmpData.clear();
        // When the last packet wins, decoding the one the library took would be wasted, as
        // takeLastXmpPacket clears the result below.
        if (!held.lastWins && !held.taken.empty())
            Exiv2::XmpParser::decode(xmpData, decodable(held.taken));
        xmpData.setPacket(held.taken);
        xmpData.usePacket(held.usePacket);
    } catch (...) {
    }
    if (held.lastWins)
        takeLastXmpPacket(QByteArray::fromStdString(held.last));
}

// Derives a single tag on demand and remembers it. It returns an empty tag, and stores nothing,
// when no read has made tags derivable or the table has no row for the key. It takes no lock on
// the tags itself.
ExifTag ExifPrivate::derivedTag(int key)
{
    const auto found = tags.constFind(key);
    if (found != tags.constEnd())
        return *found;
    const int row = rowOfKey(key);
    if (!pending.derivable || row < 0)
        return ExifTag();
    const TagRow &r = tagTable().at(row);
    // The position is computed from other tags, so these are derived first. The loop runs over key
    // values: both coordinates and their references have to lie between TagGpsLatitudeRef and
    // TagGpsLongitude.
    if (key == Exif::TagGps) {
        for (int part = Exif::TagGpsLatitudeRef; part <= Exif::TagGpsLongitude; ++part)
            derivedTag(part);
    } else if (isDateTag(key)) {
        fillDatesUpTo(key);
    } else if (!r.exivKey.isEmpty()) {
        // IPTC and XMP are consulted only if the Exif data has no datum of its own, so for a file
        // with complete Exif data they may never be converted.
        bool present = false;
        try {
            present = exifDatum(r.exivKey.toStdString()) != nullptr;
        } catch (...) {
        }
        if (!present)
            fillFromIptcXmp();
    }
    updateTag(row);
    // After updateTag, as the maker's value is laid over the entry it inserts.
    if (key == Exif::TagFocalLengthRaw || key == Exif::TagSubjectDistanceRaw || key == Exif::TagLensModelRaw)
        loadMakerTag(key);
    return tags.value(key);
}

void ExifPrivate::settle()
{
    // Taken before metadataMutex, which decodeHeldXmp locks further in. Code that needs both has
    // to keep this order, or two threads could block each other.
    QMutexLocker lock(&guard.mutex);
    decodeHeldXmp();
    // Nothing to do without a read, or once the fill has run and each tag has its entry. updateTag
    // stores absent tags too, which is what lets the size be compared with TagCount.
    if (!pending.derivable || (pending.filled && tags.size() == Exif::TagCount))
        return;
    fillDatesUpTo(Exif::TagDateTimeModified);
    fillFromIptcXmp();
    for (int key = 0; key < Exif::TagCount; ++key)
        derivedTag(key);
}

// Gives access to the private data with nothing left pending. The pointer is the one exif holds,
// not a copy, and the lock taken by settle is released by the time it is returned.
ExifPrivate *ExifPrivate::settled(const Exif &exif)
{
    exif.d->settle();
    return exif.d;
}

// Builds a row's tag anew from the data now held and replaces its entry. A tag without a value is
// stored as well, with key, row and name but not present.
void ExifPrivate::updateTag(int row)
{
    if (row < 0 || row >= tagTable().size())
        return;
    const TagRow &r = tagTable().at(row);
    ExifTag tag;
    tag.key = r.key;
    tag.row = row;
    tag.name = Exif::nameOfId(r.id);

    switch (r.key) {
    case Exif::TagComment: {
        const QString text = commentText();
        if (!text.isEmpty()) {
            tag.present = true;
            tag.value = text;
            tag.displayValue = text;
        }
        break;
    }
    case Exif::TagRating: {
        // Zero stands for no rating, for an unreadable one and for a real 0 alike, so all three
        // leave the tag absent.
        const int r = rating();
        if (r != 0) {
            tag.present = true;
            tag.value = r;
            tag.displayValue = ratingText(r);
        }
        break;
    }
    case Exif::TagKeywords: {
        const QStringList list = keywords();
        if (!list.isEmpty()) {
            tag.present = true;
            tag.value = list;
            // keywords() has turned commas inside a keyword into underscores, so a comma in this
            // text separates two keywords.
            tag.displayValue = list.join(QStringLiteral(", "));
        }
        break;
    }
    case Exif::TagGps: {
        const ExifGpsTag gps = parseGps();
        if (gps.valid) {
            tag.present = true;
            tag.value = QVariant::fromValue(gps);
            tag.displayValue = gps.toString();
        }
        break;
    }
    default:
        if (r.exivKey.isEmpty())
            break;
        try {
            const Exiv2::Exifdatum *it = exifDatum(r.exivKey.toStdString());
            if (!it)
                break;
            const Exiv2::Value &value = it->value();
            switch (r.kind) {
            case KindInteger: {
                // A datum without components, or one that fails to convert, gives 0 and the tag
                // still counts as present. Of several components only the first is read.
                qlonglong v = 0;
                try {
                    if (value.count() > 0)
                        v = qlonglong(value.toLong(0));
                } catch (...) {
                }
                tag.value = v;
                break;
            }
            case KindDecimal: {
                float v = 0.0f;
                try {
                    if (value.count() > 0)
                        v = value.toFloat(0);
                } catch (...) {
                }
                tag.value = v;
                break;
            }
            case KindCoordinate: {
                // Degrees, minutes and seconds become decimal degrees: 48, 30, 36 gives 48 + 0.5 +
                // 0.01 = 48.51. Any number of components other than three gives 0. The sign is
                // applied later, in parseGps, from the reference tag.
                float v = 0.0f;
                if (value.count() == 3) {
                    try {
                        v += value.toFloat(0);
                        v += value.toFloat(1) / 60.0f;
                        v += value.toFloat(2) / 3600.0f;
                    } catch (...) {
                    }
                }
                tag.value = v;
                break;
            }
            case KindText:
                tag.value = utf8Trimmed(value.toString());
                break;
            }
            // The library's readable form. It is given the whole Exif data because the meaning of
            // some tags depends on others.
            tag.displayValue = displayText(it->print(&exifData));
            // The library writes a time whose denominator is no multiple of its
            // numerator as a decimal ("0.00676132 s" for 10/1479).
            if (r.key == Exif::TagExposureTime && value.typeId() == Exiv2::unsignedRational && value.count() > 0) {
                const Exiv2::Rational time = value.toRational(0);
                const QString text = Exif::exposureTimeText(time.first, time.second);
                // Empty when no text could be made of the fraction; the library's form then stays.
                if (!text.isEmpty())
                    tag.displayValue = text;
            }
            // A comment field holds its character set before the text; its text alone
            // is the value ("charset=Ascii" and nothing else is an empty comment).
            if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&value)) {
                const QString text = displayText(comment->comment());
                tag.value = text;
                tag.displayValue = text;
            }
            // An empty text is the same as no tag, whereas a number counts as present even at 0.
            tag.present = !(r.kind == KindText && tag.displayValue.isEmpty());
        } catch (...) {
            // The datum cannot be read: the tag stays absent.
            tag.present = false;
            // Drops what was set before the error, so an absent tag does not carry half a value.
            tag.value = QVariant();
            tag.displayValue.clear();
        }
        break;
    }
    tags.insert(r.key, tag);
}

// Refreshes a tag only if it has been derived already. One that has not is left alone, since
// derivedTag will build it from the current data when asked.
void ExifPrivate::updateTagByKey(int key)
{
    const auto it = tags.constFind(key);
    if (it == tags.constEnd() || it->key != key || it->row == -1)
        return;
    updateTag(it->row);
}

void ExifPrivate::loadExifFromMakerNotes()
{
    for (int key : {Exif::TagFocalLengthRaw, Exif::TagSubjectDistanceRaw, Exif::TagLensModelRaw})
        loadMakerTag(key);
}

void ExifPrivate::loadMakerTag(int key)
{
    // Takes the first key with a value. It starts from the existing entry to keep its key, row and
    // name, so updateTag has to have run for this tag before. If no key has a value, the entry
    // stays unchanged.
    auto firstOf = [this, key](const char *const *keys, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const QString text = valueOfKey(QLatin1String(keys[i]));
            if (text.isEmpty())
                continue;
            ExifTag tag = tags.value(key);
            tag.present = true;
            tag.value = text;
            tag.displayValue = text;
            tags.insert(key, tag);
            return;
        }
    };
    if (key == Exif::TagFocalLengthRaw) {
        firstOf(focalLengthKeys, std::size(focalLengthKeys));
        return;
    }
    if (key == Exif::TagSubjectDistanceRaw) {
        firstOf(subjectDistanceKeys, std::size(subjectDistanceKeys));
        return;
    }
    if (key != Exif::TagLensModelRaw)
        return;
    QVariantMap lens;
    QStringList lines;
    // Collects instead of stopping at the first hit, as the fields complement each other. Map and
    // lines are filled together, and the tag is touched only if at least one field was found.
    for (const LensItem &item : lensItems) {
        const QString text = valueOfKey(QLatin1String(item.key));
        if (text.isEmpty())
            continue;
        const QString label = QLatin1String(item.label);
        lens.insert(label, text);
        lines << label + QLatin1Char('=') + text;
    }
    if (!lens.isEmpty()) {
        ExifTag tag = tags.value(Exif::TagLensModelRaw);
        tag.present = true;
        tag.value = lens;
        tag.displayValue = lines.join(QLatin1Char('\n'));
        tags.insert(Exif::TagLensModelRaw, tag);
    }
}

// Gives the raw value as text, not the library's readable form. A missing datum, an unknown key
// name and a prefix other than "Exif." or "Xmp." all give an empty string.
QString ExifPrivate::valueOfKey(const QString &key)
{
    try {
        const std::string k = key.toStdString();
        if (key.startsWith(QLatin1String("Exif."))) {
            if (const Exiv2::Exifdatum *datum = exifDatum(k))
                return utf8Trimmed(datum->toString());
        } else if (key.startsWith(QLatin1String("Xmp."))) {
            decodeHeldXmp();
            const auto it = xmpData.findKey(Exiv2::XmpKey(k));
            if (it != xmpData.end())
                return utf8Trimmed(it->toString());
        }
    } catch (...) {
        // A key name the library does not know.
    }
    return QString();
}

QString ExifPrivate::commentText() const
{
    return displayText(comment);
}

int ExifPrivate::rating()
{
    decodeHeldXmp();
    try {
        std::string text;
        // XMP comes before Exif. An XMP rating decides even if its text is no rating: the result
        // is then 0 and the Exif value is not consulted.
        const auto xmp = xmpData.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        if (xmp != xmpData.end()) {
            text = xmp->toString();
        } else {
            const Exiv2::Exifdatum *exif = exifDatum("Exif.Image.Rating");
            if (!exif)
                return 0;
            text = exif->toString();
        }
        int r = 0;
        return ratingFromText(utf8Trimmed(text), &r) ? r : 0;
    } catch (...) {
        return 0;
    }
}

QStringList ExifPrivate::keywords()
{
    QStringList list;
    // The comma is the separator in the displayed list, so "Paris, France" is kept as "Paris_
    // France".
    auto append = [&list](QString text) {
        text.replace(QLatin1Char(','), QLatin1Char('_'));
        list << text;
    };
    try {
        // IPTC stores each keyword as a dataset of its own. If one or more are found, the XMP
        // subjects are not read at all; the two lists are not merged.
        for (const Exiv2::Iptcdatum &datum : iptcData) {
            if (datum.record() != Exiv2::IptcDataSets::application2 || datum.tag() != Exiv2::IptcDataSets::Keywords)
                continue;
            const QString text = utf8Trimmed(datum.toString());
            if (!text.isEmpty())
                append(text);
        }
    } catch (...) {
    }
    if (!list.isEmpty())
        return list;

    decodeHeldXmp();
    try {
        const auto it = xmpData.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        if (it == xmpData.end())
            return list;
        const Exiv2::Value &value = it->value();
        const Exiv2::TypeId type = value.typeId();
        // The usual case, an array, is taken item by item. Plain text and language alternatives
        // hold a single string and are handled below.
        if (type != Exiv2::langAlt && type != Exiv2::xmpText) {
            for (long n = 0; n < value.count(); ++n) {
                const std::string item = value.toString(n);
                if (value.ok() && !item.empty())
                    append(QString::fromUtf8(item.data(), int(qMin<size_t>(item.size(), INT_MAX))));
            }
            return list;
        }
        std::string text;
        if (type == Exiv2::langAlt) {
            text = value.toString(0);
            // Asking for one entry fails if there is no default language. With a single entry the
            // full form is used instead and its qualifier cut off up to the first blank: lang="de"
            // Berg gives Berg. With several entries and no default, nothing is added.
            if (!value.ok() && value.count() == 1) {
                text = value.toString();
                if (text.size() > 5 && text.compare(0, 5, "lang=") == 0) {
                    const size_t blank = text.find(' ');
                    if (blank != std::string::npos)
                        text.erase(0, blank + 1);
                }
            }
        } else {
            text = value.toString();
        }
        if (value.ok()) {
            const QString trimmed = utf8Trimmed(text);
            if (!trimmed.isEmpty())
                append(trimmed);
        }
    } catch (...) {
    }
    return list;
}

// Reads the derived tags and not exifData, so the two coordinates and their references must have
// been derived before.
ExifGpsTag ExifPrivate::parseGps() const
{
    const ExifTag lat = tags.value(Exif::TagGpsLatitude);
    const ExifTag latRef = tags.value(Exif::TagGpsLatitudeRef);
    const ExifTag lon = tags.value(Exif::TagGpsLongitude);
    const ExifTag lonRef = tags.value(Exif::TagGpsLongitudeRef);
    ExifGpsTag gps;
    if (!lat.present || !latRef.present || !lon.present || !lonRef.present)
        return gps;
    float latitude = lat.value.toFloat();
    float longitude = lon.value.toFloat();
    const QString ns = latRef.value.toString();
    // The stored coordinates carry no sign: 33.5 with "S" becomes -33.5. A reference that is
    // neither of the two letters makes the position invalid, as the hemisphere would be unknown.
    if (ns.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        latitude = -latitude;
    else if (ns.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0)
        return gps;
    const QString ew = lonRef.value.toString();
    if (ew.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0)
        longitude = -longitude;
    else if (ew.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        return gps;
    // Set only after both references were understood, so each earlier return hands back a position
    // without this mark.
    gps.valid = true;
    gps.latitude = latitude;
    gps.longitude = longitude;
    return gps;
}

QImage ExifPrivate::thumbnail(const QSize &maxSize, QSize *fullSize) const
{
    // Zero on every failure. It is filled only when maxSize gives a box to fit into; without one
    // it stays 0 x 0 and the caller has the full image itself.
    if (fullSize)
        *fullSize = QSize(0, 0);
    QByteArray bytes;
    try {
        const Exiv2::DataBuf buf = Exiv2::ExifThumbC(exifData).copy();
        if (buf.size_ <= 0 || buf.size_ > INT_MAX)
            return QImage();
        // Copied because the library's buffer ends with this block, while the reader below needs
        // the bytes until the image is decoded.
        bytes = QByteArray(reinterpret_cast<const char *>(buf.pData_), int(buf.size_));
    } catch (...) {
        return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A JPEG, or a TIFF the metadata library made of the stored strips: read by the
    // reader of its content, its size from its header before anything is decoded.
    const QSize size = Image::_streamSize(&buffer);
    // Widened before multiplying: 65535 x 65535 is 4294836225 and would overflow an int. The limit
    // itself is 67108864 pixels.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxThumbnailPixels)
        return QImage();
    const QSize box = maxSize.width() > 0 && maxSize.height() > 0 ? maxSize : QSize();
    QString format;
    QSize stored;
    Image::ImageType type = Image::Normal;
    int count = 1;
    QImage image;
    Image::_readImage(&buffer, box, 0, &format, &stored, &type, &count, &image, 0);
    if (image.isNull())
        return QImage();
    if (box.isValid()) {
        // The reader may deliver an image already reduced to the box, so the full size comes from
        // what it reports as stored, or else from the header.
        if (fullSize)
            *fullSize = stored.isValid() ? stored : size;
        // The target already has its final proportions, so scaling may ignore the aspect ratio; a
        // second fit could miss it by a pixel.
        const QSize target = Image::targetSize(image.size(), box, 0);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// ---- Facade

void Exif::readFile(const QString &path)
{
    d->readFile(path);
}

void Exif::readMem(const QByteArray &bytes)
{
    d->readMem(bytes);
}

QImage Exif::thumbnail(const QSize &maxSize, QSize *fullSize) const
{
    // Deriving tags under this lock, as settle does, may add data to exifData, which the thumbnail
    // is read from.
    QMutexLocker lock(&d->guard.mutex);
    return d->thumbnail(maxSize, fullSize);
}

} // namespace IMG

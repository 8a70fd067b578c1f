// Changing metadata, reconciling Exif, IPTC and XMP, and writing it back into
// files and encoded images.
#include "FS.h"
#include "IMGExifJpegEdit.h"
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGJpeg.h"
#include "IMGLVQ.h"
#include "IMGSys.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace IMG {

namespace {

// Files are rewritten in memory; anything larger is refused rather than loaded.
constexpr qint64 maxFileBytes = qint64(1) << 30;

const char gpsExifPrefix[] = "Exif.GPSInfo.";
const char gpsXmpPrefix[] = "Xmp.exif.GPS";

// The software that a newly saved image names.
const char kSoftware[] = "Lumivandra";

// The Exif colour space of an image with the ICC profile: sRGB (1) without one or
// with one that names itself so, otherwise uncalibrated (65535).
int colorSpaceOf(const QByteArray &profile)
{
    return profile.isEmpty() || (profile.size() >= 56 && profile.mid(52, 4) == "sRGB") ? 1 : 65535;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Removes every datum whose key passes the test. Errors pass.
template<class Data, class Test>
void eraseKeysIf(Data &data, const Test &test)
{
    for (auto it = data.begin(); it != data.end();) {
        if (test(it->key()))
            it = data.erase(it);
        else
            ++it;
    }
}

// Removes every datum whose key starts with one of the prefixes. Errors pass.
template<class Data>
void eraseByPrefix(Data &data, std::initializer_list<const char *> prefixes)
{
    eraseKeysIf(data, [prefixes](const std::string &key) {
        for (const char *prefix : prefixes) {
            if (startsWith(key, prefix))
                return true;
        }
        return false;
    });
}

// Removes every datum stored under exactly this key (IPTC and XMP may repeat one).
template<class Data>
void eraseAllOf(Data &data, const std::string &key)
{
    eraseKeysIf(data, [&key](const std::string &k) { return k == key; });
}

void eraseGpsData(Exiv2::ExifData &exif, Exiv2::XmpData &xmp)
{
    eraseByPrefix(exif, {gpsExifPrefix});
    eraseByPrefix(xmp, {gpsXmpPrefix});
}

// A 1x1 JPEG without metadata, the carrier of metadata on its own.
QByteArray emptyJpeg(QRgb fill)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

enum class Rewrite { Failed, Done, Untouched };

// Opens encoded bytes with the library under its lock and lets change work on the
// image: it writes the metadata and returns true, or returns false to leave the
// image alone. The image's new content then replaces the bytes.
Rewrite rewriteBytes(QByteArray &bytes, const std::function<bool(Exiv2::Image &)> &change)
{
    QByteArray result;
    {
        QMutexLocker lock(&ExifPrivate::metadataMutex());
        ExifPrivate::initLibrary();
        try {
            std::unique_ptr<Exiv2::Image> image = Exiv2Io::openMem(bytes);
            if (!image)
                return Rewrite::Failed;
            if (!change(*image))
                return Rewrite::Untouched;
            result = Exiv2Io::readBack(*image);
        } catch (...) {
            return Rewrite::Failed;
        }
    }
    if (result.isEmpty())
        return Rewrite::Failed;
    bytes = result;
    return Rewrite::Done;
}

// What a strip removes.
enum class Strip { All, Gps };

bool isGifOrBmp(const QString &format)
{
    return format == QLatin1String("gif") || format == QLatin1String("bmp");
}

// Strips metadata from encoded bytes in place. With skipGifBmp, GIF and BMP
// images are left alone and *untouched is set.
bool stripBytes(QByteArray &bytes, Strip what, bool skipGifBmp, bool *untouched)
{
    if (untouched)
        *untouched = false;
    // GIF and BMP carry no metadata worth stripping. The library build may not even
    // know GIF, so the content is looked at first.
    if (skipGifBmp && isGifOrBmp(Sys::formatFromHeader(bytes.left(64)))) {
        if (untouched)
            *untouched = true;
        return true;
    }
    const Rewrite outcome = rewriteBytes(bytes, [&](Exiv2::Image &image) {
        image.readMetadata();
        const std::string mime = image.mimeType();
        if (skipGifBmp && (mime == "image/gif" || mime == "image/x-ms-bmp"))
            return false;
        if (what == Strip::All) {
            image.clearExifData();
            image.clearIptcData();
            image.clearXmpPacket();
            image.clearXmpData();
            image.clearComment();
        } else {
            eraseGpsData(image.exifData(), image.xmpData());
        }
        image.writeMetadata();
        return true;
    });
    if (untouched)
        *untouched = outcome == Rewrite::Untouched;
    return outcome != Rewrite::Failed;
}

// Rewrites the metadata of a file through change, which works on encoded bytes and
// tells whether it changed them; only then is the file replaced, in one step, so a
// failure half way never leaves a damaged photo. Of a JPEG whose segments before the
// scan are a plain run, change gets those segments and the scan marker alone: the
// library rewrites the segments and copies what follows them as it stands, so the
// scan and the rest of the file follow the new head straight from the file (copied
// inside the kernel) and the picture never passes through memory. Any other file is
// rewritten whole. With staged, the new content is only staged there (see
// FS::StagedReplace) and the file stays as it is; untouched (when given) tells that
// change left the file alone. The file is opened once and read through that
// descriptor; it is replaced only while its name still shows the file read.
bool rewriteFile(const QString &path, const std::function<Rewrite(QByteArray &)> &change,
                 FS::StagedReplace *staged = nullptr, bool *untouched = nullptr)
{
    if (untouched)
        *untouched = false;
    FS::FileIdentity read;
    auto replace = [&](Rewrite outcome, const QByteArray &head, int tailFd, qint64 tailOffset) {
        if (outcome == Rewrite::Untouched) {
            if (untouched)
                *untouched = true;
            return true;
        }
        if (outcome != Rewrite::Done)
            return false;
        if (staged)
            return staged->stage(path, head, tailFd, tailOffset, &read);
        return FS::replaceFile(path, read, head, tailFd, tailOffset);
    };
    QFile file;
    const int fd = FS::openRegularFile(path);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (file.size() > maxFileBytes || !FS::fileIdentity(fd, &read))
        return false;
    const qint64 scanAt = Jpeg::xmpSegments(&file).scanAt;
    if (scanAt <= 0) {
        bool ok = false;
        QByteArray bytes = FS::readOpenFile(fd, maxFileBytes, &ok, &read, QFile::encodeName(path));
        if (!ok)
            return false;
        return replace(change(bytes), bytes, -1, 0);
    }
    const qint64 tail = scanAt + 2;
    QByteArray head;
    if (file.seek(0))
        head = file.read(tail);
    if (head.size() != tail)
        return false;
    return replace(change(head), head, file.handle(), tail);
}

// Strips a file, replacing it (or staging its replacement) only when something
// changed.
bool stripFile(const QString &path, Strip what, FS::StagedReplace *staged = nullptr, bool *untouched = nullptr)
{
    return rewriteFile(
        path,
        [what](QByteArray &bytes) {
            bool left = false;
            if (!stripBytes(bytes, what, true, &left))
                return Rewrite::Failed;
            return left ? Rewrite::Untouched : Rewrite::Done;
        },
        staged, untouched);
}

// Strips a project file's metadata JPEG: nothing to do when it has none.
bool stripProject(const QString &path, Strip what)
{
    QByteArray meta = LVQ::readMetaJpeg(path);
    if (meta.isEmpty())
        return true;
    if (what == Strip::All)
        return LVQ::writeMetaJpeg(path, emptyJpeg(0));
    if (!stripBytes(meta, what, false, nullptr))
        return false;
    return LVQ::writeMetaJpeg(path, meta);
}

bool stripPath(const QString &path, Strip what)
{
    return LVQ::isProjectPath(path) ? stripProject(path, what) : stripFile(path, what);
}

// The table row of a tag that may be changed, or -1 when the value was never read.
int editableRow(const QHash<int, ExifTag> &tags, int key)
{
    const ExifTag current = tags.value(key);
    return current.key == key ? current.row : -1;
}

// Runs a change of the library's data; false when the library threw.
template<class Change>
bool withoutError(const Change &change)
{
    try {
        change();
        return true;
    } catch (...) {
        return false;
    }
}

// Removes one datum where present. Errors pass.
template<class Data, class Key>
void eraseKey(Data &data, const Key &key)
{
    const auto it = data.findKey(key);
    if (it != data.end())
        data.erase(it);
}

// Whether a text holds only characters someone meant: no replacement character and
// no lone surrogate, the traces of bytes that were decoded as text and were none.
bool isStorableText(const QString &text)
{
    return text.isValidUtf16() && !text.contains(QChar(QChar::ReplacementCharacter));
}

} // namespace

// ---- Changing tags

bool ExifPrivate::setValue(int key, const QVariant &v)
{
    settle();
    if (key >= Exif::TagGpsLatitudeRef && key <= Exif::TagGpsLongitude)
        return false;
    const int row = editableRow(tags, key);
    if (row == -1)
        return false;

    switch (key) {
    case Exif::TagComment:
        comment = v.toString().toStdString();
        break;
    case Exif::TagRating:
        setRating(v.toInt());
        break;
    case Exif::TagKeywords:
        if (v.type() == QVariant::StringList)
            setKeywords(v.toStringList());
        else if (v.type() == QVariant::String)
            setKeywords(v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts));
        else
            setKeywords(QStringList());
        break;
    case Exif::TagGps: {
        const ExifGpsTag gps = v.value<ExifGpsTag>();
        if (!gps.valid)
            return eraseValue(key);
        setGps(gps.latitude, gps.longitude);
        refreshGpsTags();
        return true;
    }
    default: {
        const QByteArray &exivKey = tagTable().at(row).exivKey;
        if (exivKey.isEmpty())
            break;
        const QString given = v.toString();
        // A replacement character or a lone surrogate is what is left of bytes that
        // were no text: the tag keeps what it holds rather than take it.
        if (!isStorableText(given))
            return false;
        const std::string text = given.toStdString();
        if (text.empty())
            return eraseValue(key);
        try {
            exifData[exivKey.toStdString()] = text;
            const char *alsoKey = key == Exif::TagPixelYDimension   ? "Exif.Image.ImageLength"
                                  : key == Exif::TagPixelXDimension ? "Exif.Image.ImageWidth"
                                                                    : nullptr;
            if (alsoKey) {
                const auto it = exifData.findKey(Exiv2::ExifKey(alsoKey));
                if (it != exifData.end())
                    it->setValue(text);
            }
        } catch (...) {
            return false;
        }
        setTags.insert(key);
        break;
    }
    }
    updateTag(row);
    return true;
}

bool ExifPrivate::eraseValue(int key)
{
    settle();
    const int row = editableRow(tags, key);
    if (row == -1)
        return false;
    switch (key) {
    case Exif::TagComment:
        comment.clear();
        break;
    case Exif::TagRating:
        setRating(0);
        break;
    case Exif::TagKeywords:
        setKeywords(QStringList());
        break;
    case Exif::TagGps:
        eraseGps();
        refreshGpsTags();
        return true;
    default: {
        const QByteArray &exivKey = tagTable().at(row).exivKey;
        if (exivKey.isEmpty())
            break;
        try {
            eraseKey(exifData, Exiv2::ExifKey(exivKey.toStdString()));
        } catch (...) {
            return false;
        }
        setTags.remove(key);
        break;
    }
    }
    updateTag(row);
    return true;
}

void ExifPrivate::refreshGpsTags()
{
    for (int key = Exif::TagGpsLatitudeRef; key <= Exif::TagGps; ++key)
        updateTagByKey(key);
}

void ExifPrivate::setRating(int rating)
{
    settle();
    if (rating < -1)
        rating = 0;
    // The percent fields of the other programs that rate: 1, 25, 50, 75 and 99 for
    // one to five stars, nothing for a rejected or unrated photo.
    static const int percents[] = {0, 1, 25, 50, 75, 99};
    const int percent = rating > 0 ? percents[qMin(rating, 5)] : 0;
    try {
        const Exiv2::ExifKey exifKey("Exif.Image.Rating");
        const Exiv2::ExifKey exifPercentKey("Exif.Image.RatingPercent");
        const Exiv2::XmpKey xmpKey("Xmp.xmp.Rating");
        const Exiv2::XmpKey microsoftKey("Xmp.MicrosoftPhoto.Rating");
        if (rating == 0) {
            eraseKey(xmpData, xmpKey);
            eraseKey(xmpData, microsoftKey);
            eraseKey(exifData, exifKey);
            eraseKey(exifData, exifPercentKey);
            return;
        }
        // The XMP rating is always written; every other rating field the file
        // already holds is set to agree with it, so no stale one stays beside it.
        xmpData["Xmp.xmp.Rating"] = std::to_string(rating);
        const auto microsoft = xmpData.findKey(microsoftKey);
        if (microsoft != xmpData.end())
            microsoft->setValue(std::to_string(percent));
        const auto e = exifData.findKey(exifKey);
        if (e != exifData.end())
            *e = static_cast<int32_t>(rating);
        const auto p = exifData.findKey(exifPercentKey);
        if (p != exifData.end())
            *p = static_cast<uint16_t>(percent);
    } catch (...) {
    }
}

void ExifPrivate::setKeywords(const QStringList &list)
{
    settle();
    QStringList cleaned;
    for (const QString &entry : list) {
        const QString t = entry.trimmed();
        if (!t.isEmpty())
            cleaned << t;
    }
    try {
        eraseAllOf(iptcData, "Iptc.Application2.Keywords");
        eraseKey(xmpData, Exiv2::XmpKey("Xmp.dc.subject"));
    } catch (...) {
        // Old entries that cannot be removed do not stop the new ones.
    }
    if (cleaned.isEmpty())
        return;
    try {
        auto bag = Exiv2::Value::create(Exiv2::xmpBag);
        for (const QString &entry : cleaned)
            bag->read(entry.toStdString());
        const Exiv2::XmpKey key("Xmp.dc.subject");
        xmpData.add(key, bag.get());
        Exiv2::XmpData only;
        only.add(key, bag.get());
        Exiv2::copyXmpToIptc(only, iptcData);
    } catch (...) {
    }
}

void ExifPrivate::setGps(float latitude, float longitude)
{
    settle();
    eraseGps();
    try {
        Exiv2::ExifData position;
        position["Exif.GPSInfo.GPSVersionID"] = std::string("2 0 0 0");
        position["Exif.GPSInfo.GPSLatitudeRef"] = std::string(latitude < 0 ? "S" : "N");
        position["Exif.GPSInfo.GPSLatitude"] = toGpsRationalString(latitude).toStdString();
        position["Exif.GPSInfo.GPSLongitudeRef"] = std::string(longitude < 0 ? "W" : "E");
        position["Exif.GPSInfo.GPSLongitude"] = toGpsRationalString(longitude).toStdString();
        for (const Exiv2::Exifdatum &datum : position)
            exifData.add(datum);
        if (!xmpData.empty())
            Exiv2::copyExifToXmp(position, xmpData);
    } catch (...) {
    }
}

void ExifPrivate::eraseGps()
{
    settle();
    try {
        eraseGpsData(exifData, xmpData);
    } catch (...) {
    }
}

bool ExifPrivate::eraseThumbnail()
{
    settle();
    return withoutError([this] { Exiv2::ExifThumb(exifData).erase(); });
}

bool ExifPrivate::eraseIfd23()
{
    settle();
    return withoutError([this] { eraseByPrefix(exifData, {"Exif.Image2.", "Exif.Image3."}); });
}

bool ExifPrivate::eraseWhitePoint()
{
    settle();
    return withoutError([this] {
        for (const char *key : {"Exif.Image.WhitePoint", "Exif.Image.PrimaryChromaticities"})
            eraseKey(exifData, Exiv2::ExifKey(key));
    });
}

QString ExifPrivate::toGpsRationalString(float v)
{
    int degrees = 0;
    int minutes = 0;
    float seconds = 0.0f;
    toDMS(std::fabs(v), &degrees, &minutes, &seconds);
    if (seconds == std::trunc(seconds))
        return QStringLiteral("%1/1 %2/1 %3/1").arg(degrees).arg(minutes).arg(double(seconds));
    return QStringLiteral("%1/1 %2/1 %3/10000").arg(degrees).arg(minutes).arg(std::lround(seconds * 10000.0f));
}

// ---- Reconciliation

void ExifPrivate::syncMetadata()
{
    settle();
    const bool xmpEmpty = xmpData.empty();
    const bool iptcEmpty = iptcData.empty();
    try {
        Exiv2::ExifData missing;
        Exiv2::ExifData present;
        for (const TagRow &row : tagTable()) {
            if (!row.sync || row.exivKey.isEmpty())
                continue;
            const Exiv2::ExifKey key(row.exivKey.toStdString());
            const auto it = exifData.findKey(key);
            if (it == exifData.end())
                missing[row.exivKey.toStdString()] = row.sample.toStdString();
            else
                present.add(key, &it->value());
        }
        if (!xmpEmpty || !iptcEmpty) {
            // An Exif tag that is gone takes its XMP and IPTC counterparts with it;
            // the sample values only tell the library which keys those are.
            Exiv2::XmpData counterparts;
            Exiv2::copyExifToXmp(missing, counterparts);
            for (const Exiv2::Xmpdatum &datum : counterparts)
                eraseAllOf(xmpData, datum.key());
            Exiv2::IptcData iptcCounterparts;
            Exiv2::copyXmpToIptc(counterparts, iptcCounterparts);
            for (const Exiv2::Iptcdatum &datum : iptcCounterparts)
                eraseAllOf(iptcData, datum.key());
        }
        if (!iptcEmpty) {
            Exiv2::XmpData viaXmp;
            Exiv2::copyExifToXmp(present, viaXmp);
            Exiv2::copyXmpToIptc(viaXmp, iptcData);
        }
        if (!xmpEmpty)
            Exiv2::copyExifToXmp(present, xmpData);
    } catch (...) {
    }
}

// ---- Writing

quint32 pngCrc(const char *data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The library writes a PNG colour profile with an empty name, which PNG readers
// refuse ("bad keyword") and so ignore the profile: the chunk is given a name.
void namePngProfile(QByteArray &png)
{
    static const char signature[] = "\x89PNG\r\n\x1A\n";
    if (!png.startsWith(QByteArray::fromRawData(signature, 8)))
        return;
    qint64 pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (length > quint32(png.size()) || pos + 12 + qint64(length) > png.size())
            return;
        const QByteArray type = png.mid(int(pos + 4), 4);
        if (type == "iCCP" && length > 0 && png.at(int(pos + 8)) == '\0') {
            QByteArray chunk = "iCCP" + QByteArray("ICC Profile") + png.mid(int(pos + 8), int(length));
            QByteArray replacement(4, '\0');
            qToBigEndian<quint32>(quint32(chunk.size() - 4), replacement.data());
            replacement += chunk;
            QByteArray crc(4, '\0');
            qToBigEndian<quint32>(pngCrc(chunk.constData(), chunk.size()), crc.data());
            replacement += crc;
            png.replace(int(pos), int(12 + length), replacement);
            return;
        }
        if (type == "IDAT" || type == "IEND")
            return;
        pos += 12 + length;
    }
}

namespace {

// The library spells the MicrosoftPhoto namespace with a closing slash, which the
// programs that wrote the namespace first do not; the packet is written with their
// spelling, which the library also reads back under the same prefix.
void writeMicrosoftNamespace(Exiv2::Image &image)
{
    const Exiv2::XmpData &data = image.xmpData();
    const bool used = std::any_of(data.begin(), data.end(), [](const Exiv2::Xmpdatum &datum) {
        return datum.groupName() == "MicrosoftPhoto";
    });
    if (!used)
        return;
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0)
        return;
    const std::string librarySpelling = "\"http://ns.microsoft.com/photo/1.0/\"";
    const std::string rightSpelling = "\"http://ns.microsoft.com/photo/1.0\"";
    bool replaced = false;
    for (std::string::size_type at = packet.find(librarySpelling); at != std::string::npos;
         at = packet.find(librarySpelling, at + rightSpelling.size())) {
        packet.replace(at, librarySpelling.size(), rightSpelling);
        replaced = true;
    }
    if (!replaced)
        return;
    image.setXmpPacket(packet);
    image.writeXmpFromPacket(true);
}

} // namespace

bool ExifPrivate::writeMetadata(Exiv2::Image &image) const
{
    auto writable = [&image](Exiv2::MetadataId id) { return (image.checkMode(id) & Exiv2::amWrite) != 0; };
    if (writable(Exiv2::mdExif))
        image.setExifData(exifData);
    if (writable(Exiv2::mdIptc))
        image.setIptcData(iptcData);
    if (writable(Exiv2::mdXmp)) {
        image.setXmpData(xmpData);
        writeMicrosoftNamespace(image);
    }
    if (writable(Exiv2::mdComment))
        image.setComment(comment);
    Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(iccProfile.constData()), long(iccProfile.size()));
    image.setIccProfile(profile, false);
    image.writeMetadata();
    return true;
}

QList<int> ExifPrivate::tagsNotIn(const QByteArray &bytes) const
{
    QList<int> missing;
    if (setTags.isEmpty())
        return missing;
    QMutexLocker lock(&metadataMutex());
    try {
        std::unique_ptr<Exiv2::Image> image = Exiv2Io::openMem(bytes);
        if (!image)
            return setTags.values();
        image->readMetadata();
        const Exiv2::ExifData &written = image->exifData();
        for (const int key : setTags) {
            const Exiv2::ExifKey exivKey(tagTable().at(rowOfKey(key)).exivKey.toStdString());
            const auto wanted = exifData.findKey(exivKey);
            const auto stored = written.findKey(exivKey);
            if (wanted != exifData.end()
                && (stored == written.end() || stored->value().toString() != wanted->value().toString()))
                missing << key;
        }
    } catch (...) {
        return setTags.values();
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

bool ExifPrivate::writeMem(QByteArray &bytes) const
{
    unwritten.clear();
    QByteArray result = bytes;
    if (rewriteBytes(result, [this](Exiv2::Image &image) { return writeMetadata(image); }) != Rewrite::Done)
        return false;
    // Written in full or not at all: a tag the image did not take leaves the bytes
    // as they were, with the old value in place of the one asked for.
    unwritten = tagsNotIn(result);
    if (!unwritten.isEmpty())
        return false;
    if (!iccProfile.isEmpty())
        namePngProfile(result);
    bytes = result;
    return true;
}

bool ExifPrivate::stageFile(const QString &path, FS::StagedReplace &replacement) const
{
    return !LVQ::isProjectPath(path)
           && rewriteFile(
               path, [this](QByteArray &bytes) { return writeMem(bytes) ? Rewrite::Done : Rewrite::Failed; },
               &replacement);
}

bool ExifPrivate::writeFile(const QString &path) const
{
    if (LVQ::isProjectPath(path)) {
        QByteArray meta = LVQ::readMetaJpeg(path);
        if (meta.isEmpty())
            meta = emptyJpeg(0);
        if (!writeMem(meta))
            return false;
        return LVQ::writeMetaJpeg(path, meta);
    }
    return rewriteFile(path, [this](QByteArray &bytes) { return writeMem(bytes) ? Rewrite::Done : Rewrite::Failed; });
}

bool ExifPrivate::eraseAll(const QString &path)
{
    return stripPath(path, Strip::All);
}

bool ExifPrivate::eraseAllMem(QByteArray &bytes)
{
    return stripBytes(bytes, Strip::All, false, nullptr);
}

bool ExifPrivate::eraseGps(const QString &path)
{
    return stripPath(path, Strip::Gps);
}

bool ExifPrivate::stageEraseGps(const QString &path, FS::StagedReplace &replacement, bool *untouched)
{
    return !LVQ::isProjectPath(path) && stripFile(path, Strip::Gps, &replacement, untouched);
}

bool ExifPrivate::eraseGpsMem(QByteArray &bytes)
{
    return stripBytes(bytes, Strip::Gps, false, nullptr);
}

// ---- Facade

bool Exif::setValue(int key, const QVariant &value)
{
    return d->setValue(key, value);
}

bool Exif::eraseValue(int key)
{
    return d->eraseValue(key);
}

bool Exif::eraseIfd23()
{
    return d->eraseIfd23();
}

bool Exif::setDpi(int x, int y)
{
    const bool xSet = setValue(TagXResolution, QStringLiteral("%1/1").arg(x));
    const bool ySet = setValue(TagYResolution, QStringLiteral("%1/1").arg(y));
    const bool unitSet = setValue(TagResolutionUnit, QStringLiteral("2"));
    return xSet && ySet && unitSet;
}

bool Exif::prepareWrite(int width, int height, bool eraseWhitePoint)
{
    eraseValue(TagOrientation);
    setValue(TagPixelXDimension, QString::number(width));
    setValue(TagPixelYDimension, QString::number(height));
    setValue(TagColorSpace, QString::number(colorSpaceOf(d->iccProfile)));
    setValue(TagSoftware, QString::fromLatin1(kSoftware));
    d->eraseThumbnail();
    if (eraseWhitePoint)
        d->eraseWhitePoint();
    return true;
}

bool Exif::prepareJpeg(QByteArray &jpeg, int width, int height) const
{
    ExifJpeg::Changes changes;
    changes.orientation = -1;
    changes.pixels = QSize(width, height);
    changes.colorSpace = colorSpaceOf(d->iccProfile);
    changes.software = kSoftware;
    changes.dropThumbnail = true;
    return ExifJpeg::edit(jpeg, changes);
}

bool Exif::writeFile(const QString &path)
{
    d->syncMetadata();
    return d->writeFile(path);
}

bool Exif::stageFile(const QString &path, FS::StagedReplace &replacement)
{
    d->syncMetadata();
    return d->stageFile(path, replacement);
}

bool Exif::writeMem(QByteArray &bytes)
{
    d->syncMetadata();
    return d->writeMem(bytes);
}

QList<int> Exif::unwrittenTags() const
{
    return d->unwritten;
}

bool Exif::writeFile(const QString &path, int width, int height, bool eraseWhitePoint)
{
    prepareWrite(width, height, eraseWhitePoint);
    return writeFile(path);
}

bool Exif::writeMem(QByteArray &bytes, int width, int height, bool eraseWhitePoint)
{
    prepareWrite(width, height, eraseWhitePoint);
    return writeMem(bytes);
}

QByteArray Exif::dataImage() const
{
    QByteArray bytes = emptyJpeg(qRgba(255, 255, 255, 255));
    if (empty())
        return bytes;
    d->settle();
    ExifPrivate copy(*d);
    copy.eraseThumbnail();
    copy.eraseWhitePoint();
    copy.writeMem(bytes);
    return bytes;
}

bool Exif::eraseAll(const QString &path, bool keepFileTime)
{
    return FS::keepingFileTime(path, keepFileTime, [&path] { return ExifPrivate::eraseAll(path); });
}

bool Exif::stageEraseGps(const QString &path, FS::StagedReplace &replacement, bool *untouched)
{
    return ExifPrivate::stageEraseGps(path, replacement, untouched);
}

bool Exif::eraseGps(const QString &path, bool keepFileTime)
{
    return FS::keepingFileTime(path, keepFileTime, [&path] { return ExifPrivate::eraseGps(path); });
}

} // namespace IMG

#include "ThumbnailImage.h"

#include "IMGDecodeBudget.h"
#include "IMGExif.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGLVQ.h"
#include "IMGLoadReport.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGVideo.h"
#include "ThumbnailBytes.h"

#include <QBuffer>
#include <QFile>

#include <zlib.h>

using namespace ThumbnailBytes;

namespace {

// PSD and PSB files above this size are measured from their header, not decoded.
constexpr qint64 kLargePsdSize = 100 * 1024 * 1024;
// Inflated PNG text beyond this size is dropped.
constexpr int kMaxInflatedText = 131072;

// A 1x1 transparent picture standing in for one that is not made here.
QImage placeholder()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// The picture scaled down to the pixel budget (no side below 1).
QImage capped(const QImage &image, unsigned int maxPixels)
{
    if (image.isNull())
        return image;
    const QSize target = IMG::Image::targetSize(image.size(), QSize(), maxPixels);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

enum class Kind { None, Jpeg, Psd, Tiff, Png };

Kind sniff(const QByteArray &head)
{
    if (head.size() >= 2 && uchar(head.at(0)) == 0xFF && uchar(head.at(1)) == 0xD8)
        return Kind::Jpeg;
    if (head.startsWith("8BPS"))
        return Kind::Psd;
    if (isTiffHeader(head))
        return Kind::Tiff;
    if (head == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return Kind::Png;
    return Kind::None;
}

bool startsWith(const QByteArray &bytes, const char *text, int length)
{
    return bytes.size() >= length && memcmp(bytes.constData(), text, size_t(length)) == 0;
}

} // namespace

ThumbnailImage::ThumbnailImage() = default;

ThumbnailImage::ThumbnailImage(const QString &path)
{
    load(path, maxPixels());
}

unsigned int ThumbnailImage::maxPixels()
{
    return 0x40000;
}

IMG::DecodeBudget &ThumbnailImage::decodeBudget()
{
    return IMG::DecodeBudget::previews();
}

int ThumbnailImage::imageState() const
{
    return mImage.isNull() ? int(StateBroken) : mImageState;
}

int ThumbnailImage::rating() const
{
    if (mXmpRating >= -1 && mXmpRating <= 5)
        return mXmpRating;
    if (mExifRating >= -1 && mExifRating <= 5)
        return mExifRating;
    return 0;
}

QStringList ThumbnailImage::keywords() const
{
    return mIptcKeywords.isEmpty() ? mXmpKeywords : mIptcKeywords;
}

// ---- dispatch

void ThumbnailImage::load(const QString &path, unsigned int maxPixels)
{
    // The extension decides for clips, camera raw and project files, whatever
    // they hold; everything else is told by its first bytes.
    if (!IMG::Video::formatFromFilePath(path).isEmpty()) {
        mFileType = FileVideo;
        mImage = IMG::Video::readThumbnail(path, maxPixels, &mOriginalSize, &mDuration);
        if (mImage.isNull()) {
            mImage = placeholder();
            mImageState = StateMediaLater;
        }
        return;
    }
    if (!IMG::Audio::formatFromFilePath(path).isEmpty()) {
        mFileType = FileAudio;
        mImage = placeholder();
        mImageState = StateMediaLater;
        return;
    }
    if (IMG::Image::isRawFormat(path)) {
        _loadRaw(path, maxPixels);
        return;
    }
    if (path.endsWith(QLatin1String(".lvqprj"), Qt::CaseInsensitive)) {
        _loadProject(path, maxPixels);
        return;
    }
    _loadByContent(path, maxPixels);
    // A file that gave no picture holds none at all where no reader takes its
    // content: the grid then says it is no image, as the viewer does.
    if (mImage.isNull() && !IMG::hasImageFormat(path))
        mImageCount = 0;
}

void ThumbnailImage::_loadRaw(const QString &path, unsigned int maxPixels)
{
    mFileType = FileRaw;
    IMG::ExifGpsTag gps;
    QString format;
    bool damaged = false;
    bool tooLarge = false;
    mImage = capped(
        IMG::Raw::readThumbnail(path, maxPixels, &format, &mOriginalSize, &mTakenTime, &gps, &damaged, &tooLarge),
        maxPixels);
    // A damaged file shows as broken, as a cut JPEG does (its size stays known).
    if (damaged)
        mImage = QImage();
    // Its size is known, and the grid says why it shows no picture.
    if (tooLarge) {
        mImage = placeholder();
        mImageState = StateTooLarge;
    }
    mImageCount = 1;
    if (gps.valid) {
        mHasGps = true;
        mLatitude = gps.latitude;
        mLongitude = gps.longitude;
    }
    // Most raw files are TIFF-shaped; their own fields replace the developer's.
    // The preview comes upright, so the orientation read here is not applied.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && isTiffHeader(file.read(4))) {
        parseTiffExif(file);
        return;
    }
    file.close();
    // HEIF keeps an Exif block and an XMP packet as items of its own; of other
    // containers (Canon CR3) the developer reads the camera and the clock.
    QByteArray tiff;
    QByteArray xmp;
    if (!IMG::Sys::readMetadataBlocks(path, &tiff, &xmp)) {
        _takeRawFields(IMG::Raw::readExifFields(path));
        return;
    }
    QBuffer buffer(&tiff);
    if (!tiff.isEmpty() && buffer.open(QIODevice::ReadOnly)) {
        parseExif(&buffer, false);
        mHasExif = true;
    }
    if (!xmp.isEmpty()) {
        parseXmp(xmp);
        mHasExif = true;
    }
}

void ThumbnailImage::_takeRawFields(const QList<QPair<QString, QVariant>> &fields)
{
    for (const auto &field : fields) {
        if (field.first == QLatin1String("Exif.Image.Make"))
            mMake = field.second.toString();
        else if (field.first == QLatin1String("Exif.Image.Model"))
            mModel = field.second.toString();
        else
            continue;
        mHasExif = true;
    }
}

void ThumbnailImage::_loadProject(const QString &path, unsigned int maxPixels)
{
    QByteArray metadata;
    mImage = IMG::LVQ::readThumbnail(path, maxPixels, &mOriginalSize, &metadata);
    mImageCount = 1;
    if (mImage.isNull()) {
        mOriginalSize = QSize(0, 0);
        return;
    }
    // The metadata is a JPEG marker stream of the source picture.
    QBuffer buffer(&metadata);
    if (buffer.open(QIODevice::ReadOnly))
        parseJpegExif(buffer);
}

bool ThumbnailImage::loadFacts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    switch (sniff(file.peek(8))) {
    case Kind::Jpeg:
        parseJpegExif(file);
        return true;
    case Kind::Tiff:
        parseTiffExif(file);
        return true;
    case Kind::Png:
        parsePngExif(file);
        return true;
    default:
        return false;
    }
}

void ThumbnailImage::_loadByContent(const QString &path, unsigned int maxPixels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(64);
    // HEIF under a name the format table lacks is still read as HEIF.
    if (IMG::Sys::formatFromHeader(head) == QLatin1String("raw.heif")) {
        file.close();
        _loadRaw(path, maxPixels);
        return;
    }
    const Kind kind = sniff(head.left(8));
    bool damaged = false;
    bool tooLarge = false;
    if (kind == Kind::Jpeg) {
        parseJpegExif(file);
        if (!file.seek(0))
            return;
        QString format;
        IMG::Image::ImageType type = IMG::Image::Normal;
        IMG::Image::_readImage(&file, QSize(), maxPixels, &format, &mOriginalSize, &type, &mImageCount, &mImage,
                               IMG::Image::KeepJpegColors, &damaged, &decodeBudget(), &tooLarge);
    } else {
        if (kind == Kind::Tiff)
            parseTiffExif(file);
        else if (kind == Kind::Png)
            parsePngExif(file);
        if (!file.seek(0))
            return;
        if (kind == Kind::Psd && file.size() > kLargePsdSize)
            _measureLargePsd(file);
        else
            _decode(file, maxPixels, &damaged, &tooLarge);
    }
    file.close();
    // Its size is known, and the grid says why it shows no picture.
    if (tooLarge) {
        mImage = placeholder();
        mImageState = StateTooLarge;
        mImageCount = 1;
    }
    if (IMG::Exif::fixOrientation(mImage, mOrientation))
        mOriginalSize.transpose();
    // The made-up part of a damaged picture would pass for the photo: the file
    // shows as broken instead (its size stays known).
    if (damaged)
        mImage = QImage();
}

void ThumbnailImage::_measureLargePsd(QFile &file)
{
    mImage = placeholder();
    mImageState = StateLargePsd;
    // Signature, version, 6 reserved bytes, channels, height, width, depth, mode.
    const QByteArray header = file.peek(26);
    if (header.size() < 26 || !header.startsWith("8BPS"))
        return;
    const quint16 version = be16(header.constData() + 4);
    const qint32 height = qint32(be32(header.constData() + 14));
    const qint32 width = qint32(be32(header.constData() + 18));
    if ((version == 1 || version == 2) && width > 0 && height > 0)
        mOriginalSize = QSize(width, height);
}

void ThumbnailImage::_decode(QFile &file, unsigned int maxPixels, bool *damaged, bool *tooLarge)
{
    // A header may claim any size, and some readers allocate the whole picture
    // even when asked for a smaller one: refuse what the image layer would not
    // hold before anything is decoded.
    if (!IMG::Image::_pngChunksFit(&file))
        return;
    const QSize stated = IMG::Image::_streamSize(&file);
    if (qint64(stated.width()) * stated.height() > IMG::Jpeg::kMaxPixels || !file.seek(0))
        return;
    QString format;
    QSize size;
    IMG::Image::ImageType type = IMG::Image::Normal;
    int count = 1;
    QImage picture;
    IMG::Image::_readImage(&file, QSize(), maxPixels, &format, &size, &type, &count, &picture, 0, damaged,
                           &decodeBudget(), tooLarge);
    mOriginalSize = size.isValid() ? size : picture.size();
    mImage = capped(picture, maxPixels);
    mImageCount = qMax(1, count);
}

// ---- container walkers

void ThumbnailImage::parseJpegExif(QIODevice &device)
{
    if (!seekTo(&device, 0))
        return;
    QByteArray photoshop;
    // Of several standard XMP packets only the last counts: a writer that adds one
    // leaves the earlier in place.
    QByteArray xmp;
    bool xmpSeen = false;
    bool exifSeen = false;
    for (;;) {
        const QByteArray marker = device.read(2);
        if (marker.size() < 2 || uchar(marker.at(0)) != 0xFF)
            break;
        const uchar code = uchar(marker.at(1));
        if (code == 0xD8 || code == 0xFF || code == 0x01)
            continue;
        if (code == 0xD9 || code == 0xDA)
            break;
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() < 2)
            break;
        const int length = be16(lengthBytes.constData());
        if (length < 2)
            break;
        const qint64 start = device.pos();
        const int payloadSize = length - 2;
        if (code == 0xE1 || code == 0xED || code == 0xFE) {
            const QByteArray payload = device.read(payloadSize);
            if (payload.size() != payloadSize)
                break;
            if (code == 0xE1) {
                if (!exifSeen && length > 8 && startsWith(payload, "Exif\0\0", 6)) {
                    // Only the first Exif segment counts.
                    exifSeen = true;
                    // From the segment read already: its offsets stay inside it, and
                    // the file is not asked for each small field.
                    QBuffer segment;
                    segment.setData(payload);
                    if (segment.open(QIODevice::ReadOnly) && seekTo(&segment, 6)) {
                        parseExif(&segment, false);
                        mHasExif = true;
                    }
                } else if (length > 31 && startsWith(payload, kXmpNamespace, kXmpApp1IdSize)) {
                    xmp = payload.mid(kXmpApp1IdSize);
                    xmpSeen = true;
                }
            } else if (code == 0xED) {
                if (length > 16 && startsWith(payload, "Photoshop 3.0\0", 14)
                    && photoshop.size() + payloadSize - 14 <= kMaxBlockSize)
                    photoshop += payload.mid(14);
            } else {
                const int end = payload.indexOf('\0');
                if (!QString::fromLatin1(payload.left(end < 0 ? payload.size() : end)).trimmed().isEmpty())
                    mHasExif = true;
            }
        }
        // Segments before the picture data are short: passed over, not sought past.
        if (!skipTo(&device, start + payloadSize))
            break;
    }
    if (xmpSeen) {
        parseXmp(xmp);
        mHasExif = true;
    }
    parsePhotoshopData(photoshop);
}

void ThumbnailImage::parsePngExif(QFile &file)
{
    if (!seekTo(&file, 8))
        return;
    const qint64 fileSize = file.size();
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            break;
        const quint32 length = be32(header.constData());
        const QByteArray type = header.mid(4);
        const qint64 start = file.pos();
        if ((length & 0x80000000u) || fileSize - start < qint64(length))
            break;
        if (type == "IEND")
            break;
        if (type == "IHDR") {
            if (length < 8 || file.read(length).size() != int(length))
                break;
        } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            const int kind = type == "tEXt" ? 1 : type == "zTXt" ? 0 : 2;
            // Text beyond the block bound is passed over unread.
            if (length < kMaxBlockSize && !decodePngTXTChunk(&file, int(length), kind))
                break;
        }
        // The CRC is passed over, not checked.
        if (!seekTo(&file, start + length + 4))
            break;
    }
}

bool ThumbnailImage::decodePngTXTChunk(QIODevice *device, int length, int kind)
{
    if (length <= 0)
        return false;
    const QByteArray data = device->read(length);
    if (data.size() < length)
        return false;
    const int keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0 || keywordEnd + 1 >= data.size())
        return false;
    const QByteArray keyword = data.left(keywordEnd);
    int pos = keywordEnd + 1;
    QByteArray text;
    if (kind == 1) {
        text = data.mid(pos);
    } else if (kind == 0) {
        if (data.at(pos) != 0 || pos + 1 >= data.size())
            return false;
        if (!uncompressText(data.constData() + pos + 1, data.size() - pos - 1, &text))
            return false;
    } else {
        // Compression flag and method, language tag, translated keyword, text.
        if (pos + 2 >= data.size())
            return false;
        const char compressed = data.at(pos);
        const char method = data.at(pos + 1);
        pos += 2;
        const int languageEnd = data.indexOf('\0', pos);
        if (languageEnd < 0)
            return false;
        const int translatedEnd = data.indexOf('\0', languageEnd + 1);
        if (translatedEnd < 0 || translatedEnd + 1 >= data.size())
            return false;
        pos = translatedEnd + 1;
        if (compressed == 0) {
            text = data.mid(pos);
        } else if (compressed == 1 && method == 0) {
            if (!uncompressText(data.constData() + pos, data.size() - pos, &text))
                return false;
        } else {
            return false;
        }
    }

    if (keyword.startsWith("Raw profile type exif") || keyword.startsWith("Raw profile type APP1")) {
        QByteArray profile = decodeRawProfile(text);
        const int exif = profile.indexOf(QByteArray("Exif\0\0", 6));
        if (exif >= 0 && exif < profile.size() - 6) {
            QBuffer buffer(&profile);
            if (buffer.open(QIODevice::ReadOnly) && buffer.seek(exif + 6))
                parseExif(&buffer, false);
        }
    } else if (keyword.startsWith("Raw profile type iptc")) {
        parsePhotoshopData(decodeRawProfile(text));
    } else if (keyword.startsWith("Raw profile type xmp")) {
        const QByteArray packet = decodeRawProfile(text);
        if (!packet.isEmpty()) {
            parseXmp(packet);
            mHasExif = true;
        }
    } else if (keyword.startsWith("XML:com.adobe.xmp")) {
        if (!text.isEmpty()) {
            parseXmp(text);
            mHasExif = true;
        }
    } else if (keyword.startsWith("Description")) {
        const int end = text.indexOf('\0');
        const QByteArray head = text.left(end < 0 ? text.size() : end);
        const QString description = kind == 2 ? QString::fromUtf8(head) : QString::fromLatin1(head);
        if (!description.trimmed().isEmpty())
            mHasExif = true;
    }
    return true;
}

void ThumbnailImage::parseTiffExif(QFile &file)
{
    if (!file.seek(0))
        return;
    parseExif(&file, true);
    mHasExif = true;
}

// ---- text helpers

bool ThumbnailImage::uncompressText(const char *source, int n, QByteArray *out)
{
    if (!source || n <= 0)
        return false;
    // Twice the source to start with, doubled while that stays within the bound,
    // then one last try at the bound itself.
    qint64 capacity = 2 * qint64(n);
    for (;;) {
        out->resize(int(capacity));
        uLongf produced = uLongf(capacity);
        const int result = uncompress(reinterpret_cast<Bytef *>(out->data()), &produced,
                                      reinterpret_cast<const Bytef *>(source), uLong(n));
        if (result == Z_OK) {
            out->resize(int(produced));
            return true;
        }
        if (result != Z_BUF_ERROR || capacity >= kMaxInflatedText)
            break;
        capacity = qMin<qint64>(capacity * 2, kMaxInflatedText);
    }
    out->clear();
    return false;
}

QByteArray ThumbnailImage::decodeRawProfile(const QByteArray &text)
{
    const int size = text.size();
    if (size < 2)
        return QByteArray();
    // The line break after the type name; the leading one is skipped.
    int i = text.indexOf('\n', 1);
    if (i < 0)
        return QByteArray();
    ++i;
    while (i < size && (text.at(i) == '\0' || text.at(i) == '\n' || text.at(i) == ' '))
        ++i;
    const int countStart = i;
    while (i < size && text.at(i) != '\n' && text.at(i) != ' ')
        ++i;
    if (i >= size)
        return QByteArray();
    bool ok = false;
    const qint64 count = text.mid(countStart, i - countStart).toLongLong(&ok);
    if (!ok || count <= 0 || count > (size - i) / 2)
        return QByteArray();

    QByteArray bytes;
    bytes.reserve(int(count));
    qint64 digits = 0;
    int high = -1;
    for (; i < size && digits < 2 * count; ++i) {
        const char c = text.at(i);
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c == '\0')
            return QByteArray();
        else
            continue;
        ++digits;
        if (high < 0) {
            high = value;
        } else {
            bytes.append(char((high << 4) | value));
            high = -1;
        }
    }
    return bytes;
}

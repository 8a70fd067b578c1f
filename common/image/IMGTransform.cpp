// Rotating and flipping image files in place.
#include "IMGTransform.h"

#include "FS.h"
#include "IMGExif.h"
#include "IMGExifTiff.h"
#include "IMGGif.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGRaw.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTransform>


namespace IMG {
namespace Transform {

namespace {

// What the 8-bit decode would lose of a TIFF: more than 8 bits per sample, or CMYK
// (photometric interpretation 5, separated), read from the first directory.
bool tiffNeedsMoreThan8BitRgb(const QByteArray &bytes)
{
    ExifTiff::Structure tiff;
    if (!ExifTiff::open(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), &tiff))
        return false;
    const quint32 directory = tiff.firstDirectory();
    const qint64 photometric = tiff.entryOf(directory, 262);
    if (photometric >= 0 && tiff.number(photometric + 8, 2) == 5)
        return true;
    const qint64 bits = tiff.entryOf(directory, 258);
    if (bits < 0)
        return false;
    // Short values: inline up to two, otherwise at the offset.
    const qint64 at = tiff.number(bits + 4, 4) <= 2 ? bits + 8 : tiff.number(bits + 8, 4);
    return tiff.number(at, 2) > 8;
}

// For each stored orientation (rows 1 to 8) and requested code (columns 1 to 6):
// the one JPEG transform that makes the pixels upright and applies the request
// (7 transposes, 8 transverses), which is also how the photo is to be shown after it.
const int kJpegCodes[8][6] = {
    {1, 2, 3, 4, 5, 6},
    {2, 1, 5, 8, 3, 7},
    {5, 3, 2, 6, 1, 4},
    {3, 5, 1, 7, 2, 8},
    {7, 4, 6, 2, 8, 3},
    {4, 7, 8, 5, 6, 1},
    {8, 6, 4, 3, 7, 2},
    {6, 8, 7, 1, 4, 5},
};

// The orientation tag that shows stored pixels as each JPEG transform (1 to 8)
// would turn them.
const int kOrientationOfTransform[8] = {1, 2, 4, 6, 3, 8, 5, 7};

// Encoded files are turned in memory; anything larger is refused rather than loaded.
constexpr qint64 kMaxFileBytes = Jpeg::kMaxTransformBytes;

bool transformJpegBytes(int code, const QByteArray &in, QByteArray *out, int *width, int *height)
{
    QBuffer source;
    source.setData(in);
    QBuffer target(out);
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)
           && Jpeg::losslessTransform(code, &source, &target, width, height);
}

// The box of the decode that checks a JPEG's picture data: small enough that the
// decoder's own scaling of an eighth does all the shrinking of a photo.
constexpr int kCheckBoxSide = 64;

// The stored size of a JPEG; invalid when its header cannot be read.
QSize storedJpegSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) ? Jpeg::readHeader(&buffer).size : QSize();
}

// Whether the picture data of a JPEG reads whole (nothing missing or garbled),
// decoded at the smallest scale, which still reads every code of it.
bool jpegReadsWhole(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImage image;
    bool damaged = false;
    return buffer.open(QIODevice::ReadOnly)
           && Jpeg::readImage(&buffer, QSize(kCheckBoxSide, kCheckBoxSide), 0, nullptr, &image, 0, &damaged) && !damaged;
}

// Where every block that moves is whole, the coefficients move (none where the
// request makes the stored pixels upright), the stored orientation folded in, and
// the result carries no orientation tag; the copied markers still hold the old tag
// until the metadata is written again, so a result whose metadata cannot be written
// would show turned twice and counts as failed. Where a partial block group would
// have to move, or the request brings the stored pixels back upright, the picture
// data stays byte for byte and the turn goes into the orientation tag, which every
// reader honours: a turn never encodes the photo again. The tag is set where it
// stands, so that the file differs in that value alone and four quarter turns give
// it back as it was; the metadata writer, which lays the whole block out anew, sets
// it only where the bytes cannot take it so.
bool transformJpeg(int code, const QString &path, const QByteArray &bytes, QByteArray *result)
{
    Exif exif(path);
    int orientation = exif.value(Exif::TagOrientation).toInt();
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    const int transform = kJpegCodes[orientation - 1][code - 1];
    const bool movesBlocks = transform != 1 && Jpeg::movesWholeBlocks(transform, bytes);
    // Where no block moves, a damaged photo fails as it does where they move.
    if (!movesBlocks && !jpegReadsWhole(bytes))
        return false;
    QByteArray turned = bytes;
    // Code 1 on an upright photo asks for nothing but the metadata of a new save.
    if (movesBlocks || (transform == 1 && code == 1)) {
        QSize size = storedJpegSize(bytes);
        if (movesBlocks && !transformJpegBytes(transform, bytes, &turned, &size.rwidth(), &size.rheight()))
            return false;
        if (!size.isValid() || (!exif.empty() && !exif.writeMem(turned, size.width(), size.height(), false)))
            return false;
    } else {
        const int shown = kOrientationOfTransform[transform - 1];
        if (!Exif::setJpegOrientation(turned, shown)
            && !(exif.setValue(Exif::TagOrientation, QString::number(shown)) && exif.writeMem(turned)))
            return false;
    }
    *result = turned;
    return true;
}

// Decodes, turns and encodes again at the highest quality; -1 for a format that
// cannot be written, or a file the 8-bit decode would not give back whole.
int reencode(int code, const QByteArray &bytes, QByteArray *result)
{
    Image image(bytes);
    if (image.isNull())
        return 0;
    if (!Image::isWritableFormat(image.format()) || !_reencodeKeepsContent(bytes, image.imageCount()))
        return -1;
    QImage pixels = image.qImage();
    switch (code) {
    case 2:
        pixels = pixels.mirrored(true, false);
        break;
    case 3:
        pixels = pixels.mirrored(false, true);
        break;
    case 4:
    case 5:
    case 6:
        pixels = pixels.transformed(QTransform().rotate(90 * (code - 3)), Qt::FastTransformation);
        break;
    default:
        break;
    }
    if (pixels.isNull())
        return 0;
    image.setQImage(pixels);
    return image.writeMem(*result, image.format(), 100) ? 1 : 0;
}

// The result replaces the original through the one write of the program: written
// beside it with its permissions under a marked temporary name of its own, synced,
// then renamed over it. The caller's temporary name only has to lie beside the file:
// one elsewhere (a folder that is not the file's) is refused before anything is
// written. Nothing is made under that name, nor removed.
bool replaceWith(const QByteArray &bytes, const QString &path, const QString &tempPath)
{
    if (tempPath.isEmpty() || QFileInfo(tempPath).absolutePath() != QFileInfo(path).absolutePath())
        return false;
    return FS::replaceFile(path, bytes);
}

int transformFile(int code, const QString &path, const QString &tempPath)
{
    bool ok = false;
    const QByteArray bytes = FS::readWholeFile(path, kMaxFileBytes, &ok);
    if (!ok || bytes.size() <= 2)
        return 0;

    QByteArray result;
    if (bytes.startsWith("GIF")) {
        if (!Gif::losslessTransform(code, &bytes, &result, nullptr, nullptr))
            return 0;
    } else if (uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xD8) {
        if (!transformJpeg(code, path, bytes, &result))
            return 0;
    } else {
        const int encoded = reencode(code, bytes, &result);
        if (encoded != 1)
            return encoded;
    }
    return replaceWith(result, path, tempPath) ? 1 : 0;
}

} // namespace

// Whether decoding to 8-bit RGB and encoding again keeps the file's content: one
// image, at most 8 bits per channel, no CMYK. The formats re-encoded here are read
// by the image layer's own readers, which tell the pages; the depth is in the
// headers.
bool _reencodeKeepsContent(const QByteArray &bytes, int pages)
{
    static const char pngSignature[] = "\x89PNG\r\n\x1a\n";
    if (pages > 1)
        return false;
    if (bytes.startsWith(pngSignature) && bytes.size() > 24 && uchar(bytes.at(24)) > 8)
        return false;
    return !tiffNeedsMoreThan8BitRgb(bytes);
}

int lossless(int code, const QString &path, const QString &tempPath, bool keepFileTime)
{
    if (code < 1 || code > 6)
        return 0;
    if (Image::isVideoFormat(path) || Raw::isRawFile(path))
        return -1;
    int result = 0;
    FS::keepingFileTime(path, keepFileTime, [&] {
        result = transformFile(code, path, tempPath);
        return result == 1;
    });
    return result;
}

} // namespace Transform
} // namespace IMG

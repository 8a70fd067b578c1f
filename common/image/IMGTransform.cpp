// Rotating and flipping image files in place.
#include "IMGTransform.h"

#include "FS.h"
#include "IMGExif.h"
#include "IMGExifTiff.h"
#include "IMGFormat.h"
#include "IMGGif.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGRaw.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTransform>

#include <unistd.h>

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
// until the metadata is changed, so a result whose metadata cannot be changed would
// show turned twice and counts as failed. Where a partial block group would have to
// move, or the request brings the stored pixels back upright, the picture data
// stays byte for byte and the turn goes into the orientation tag, which every
// reader honours: a turn never encodes the photo again. Either way the metadata is
// changed in the file's own bytes, the tag set where it stands (so that the file
// differs in that value alone and four quarter turns give it back as it was) or the
// few tags of a new save, so that the rest of the Exif block, a maker note and the
// offsets in it among them, stays byte for byte; the metadata writer, which lays
// the whole block out anew, does it only where the bytes cannot take it so.
bool transformJpeg(int code, const QByteArray &bytes, QByteArray *result)
{
    Exif exif;
    exif.readMem(bytes);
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
        if (!size.isValid())
            return false;
        if (!exif.empty() && !exif.prepareJpeg(turned, size.width(), size.height())
            && !exif.writeMem(turned, size.width(), size.height(), false))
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

// The photo at path opened once: its kind, its bytes and the identity of the file
// they were read from all come from that one descriptor, whatever another user of
// its folder makes the name show meanwhile. 1 when read, -1 for a kind that cannot
// be transformed (video, camera raw: by the name's extension, or by the content of
// the file opened, through its descriptor's entry), 0 on failure.
int readPhoto(const QString &path, QByteArray *bytes, FS::FileIdentity *identity)
{
    if (Image::isVideoFormat(path))
        return -1;
    const Format *row = Format::find(Image::formatFromFilePath(path));
    if (row && row->raw)
        return -1;
    QFile photo;
    const int fd = FS::openRegularFile(path);
    if (fd < 0 || !photo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    if (Raw::isRawFile(QStringLiteral("/proc/self/fd/%1").arg(fd)))
        return -1;
    bool ok = false;
    *bytes = FS::readOpenFile(fd, kMaxFileBytes, &ok, identity, QFile::encodeName(path));
    return ok && bytes->size() > 2 ? 1 : 0;
}

// The transform of the photo at path into result (1, 0 or -1 as lossless answers),
// read says of which file.
int transformRead(int code, const QString &path, QByteArray *result, FS::FileIdentity *read)
{
    if (code < 1 || code > 6)
        return 0;
    QByteArray bytes;
    const int kind = readPhoto(path, &bytes, read);
    if (kind != 1)
        return kind;
    if (bytes.startsWith("GIF"))
        return Gif::losslessTransform(code, &bytes, result, nullptr, nullptr) ? 1 : 0;
    if (uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xD8)
        return transformJpeg(code, bytes, result) ? 1 : 0;
    return reencode(code, bytes, result);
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

int transformed(int code, const QString &path, QByteArray *result)
{
    return transformRead(code, path, result, nullptr);
}

int lossless(int code, const QString &path, const QString &tempPath, bool keepFileTime)
{
    QByteArray result;
    FS::FileIdentity read;
    const int made = transformRead(code, path, &result, &read);
    if (made != 1)
        return made;
    // The caller's temporary name only has to lie beside the file: one elsewhere (a
    // folder that is not the file's) is refused before anything is written. Nothing
    // is made under that name, nor removed: the result replaces the original through
    // the one write of the program, and only the file it was read from.
    if (tempPath.isEmpty() || QFileInfo(tempPath).absolutePath() != QFileInfo(path).absolutePath())
        return 0;
    return FS::keepingFileTime(path, keepFileTime, [&] { return FS::replaceFile(path, read, result); }) ? 1 : 0;
}

} // namespace Transform
} // namespace IMG

// Writing of IMG::Image: the pixels prepared for the target format, encoded by Qt's
// writers, the metadata written back into the encoded bytes.
#include "IMGImage.h"

#include "CoParallel.h"
#include "FS.h"
#include "IMGColorProfile.h"
#include "IMGGif.h"
#include "IMGJpeg.h"
#include "IMGPng.h"

#include <QBuffer>
#include <QColorSpace>
#include <QPainter>
#include <QThread>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <vector>

namespace IMG {

namespace {

bool takesProfile(const QString &id)
{
    return id == QLatin1String("jpeg") || id == QLatin1String("png") || id == QLatin1String("tiff");
}

bool lacksAlpha(const QString &id)
{
    return id == QLatin1String("jpeg") || id == QLatin1String("gif") || id == QLatin1String("bmp");
}

// GIF keeps transparency only as on or off: pixels that are all either opaque or
// clear, with at least one clear, can keep their alpha channel.
bool hasOnOffTransparency(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool anyClear = false;
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha != 0 && alpha != 255)
                return false;
            anyClear = anyClear || alpha == 0;
        }
    }
    return anyClear;
}

QImage flatten(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Image::backgroundColorForNTF());
    {
        QPainter painter(&flat);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, image);
    }
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    return flat;
}

} // namespace

namespace {

// The pixels of source prepared for the format id (lower case) as _imageForWrite
// prepares them, but never flattened.
QImage unflattenedForWrite(const Image &source, const QString &id, Exif &metadata)
{
    QImage image = source.qImage();
    // A colour profile is embedded through the metadata alone, never by Qt's writers.
    if (image.colorSpace().isValid())
        image.setColorSpace(QColorSpace());

    metadata.setIccProfile(QByteArray());
    if (takesProfile(id) && !source.iccProfile().isEmpty() && ColorProfile::convertImage(image, source.iccProfile()))
        metadata.setIccProfile(source.iccProfile());

    if (id == QLatin1String("tiff"))
        metadata.eraseIfd23();
    return image;
}

// A 32-bit picture as a JPEG through the band writer, each band flattened on its
// own when the picture has alpha, so that no flattened copy of the whole picture
// is made. Gives the bytes Qt's writer gives for the flattened picture.
bool writeJpegInBands(const QImage &pixels, int quality, QIODevice *device)
{
    const bool alpha = pixels.hasAlphaChannel();
    return Jpeg::writeImage(device, pixels.size(), pixels.dotsPerMeterX(), pixels.dotsPerMeterY(), quality,
                            [&pixels, alpha](int top, int rows) {
                                const QImage band(pixels.constScanLine(top), pixels.width(), rows,
                                                  pixels.bytesPerLine(), pixels.format());
                                return alpha ? flatten(band) : band;
                            });
}

// A picture this large is deflated in bands on every core: below it the threads
// would cost more than they save.
constexpr qint64 kBandPngPixels = qint64(1) << 20;

// A 32-bit picture without texts (which Qt's writer would add as text chunks) at the
// writer's default quality goes through the band encoder with the writer's own
// settings: the same pixels, channels and density in a file of about the same size.
bool takesBandPng(const QImage &pixels, int quality)
{
    const QImage::Format f = pixels.format();
    return quality < 0 && qint64(pixels.width()) * pixels.height() >= kBandPngPixels &&
           (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
           pixels.textKeys().isEmpty();
}

// An opaque 32-bit picture this large is written as TIFF by the band writer below.
bool takesBandTiff(const QImage &pixels)
{
    return pixels.format() == QImage::Format_RGB32 && qint64(pixels.width()) * pixels.height() >= kBandPngPixels &&
           pixels.dotsPerMeterX() > 0 && pixels.dotsPerMeterY() > 0 && pixels.textKeys().isEmpty();
}

// One directory entry of a little-endian TIFF: tag, type, count and the value (or
// its offset) as the four bytes after them.
void putEntry(char *at, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    qToLittleEndian<quint16>(tag, at);
    qToLittleEndian<quint16>(type, at + 2);
    qToLittleEndian<quint32>(count, at + 4);
    if (type == 3 && count == 1) {
        qToLittleEndian<quint16>(quint16(value), at + 8);
        qToLittleEndian<quint16>(0, at + 10);
    } else {
        qToLittleEndian<quint32>(value, at + 8);
    }
}

// An opaque 32-bit picture as the uncompressed RGB TIFF that Qt's writer makes of
// it: 8 bits per sample in strips of about 4 MB, orientation top-left, the
// resolution in pixels per centimetre when both densities are whole, else in
// pixels per inch. The rows are converted straight into the file's bytes on every
// core, while a helper maps the pages in.
bool writeTiffInBands(const QImage &pixels, QByteArray &data)
{
    const qint64 w = pixels.width();
    const qint64 h = pixels.height();
    const qint64 rowBytes = w * 3;
    const qint64 rowsPerStrip = qBound<qint64>(1, (qint64(4) << 20) / rowBytes, std::numeric_limits<quint32>::max() / 8);
    const qint64 strips = (h + rowsPerStrip - 1) / rowsPerStrip;
    const qint64 pixelBytes = rowBytes * h;
    // The directory starts on a word boundary after the pixels; the values that do
    // not fit in their entries follow it.
    constexpr int kEntries = 14;
    const qint64 directory = 8 + pixelBytes + (pixelBytes & 1);
    const qint64 extra = directory + 2 + kEntries * 12 + 4;
    const qint64 xResolution = extra;
    const qint64 yResolution = extra + 8;
    const qint64 bitsPerSample = extra + 16;
    const qint64 stripCounts = extra + 22;
    const qint64 stripOffsets = stripCounts + (strips > 1 ? 4 * strips : 0);
    const qint64 total = stripOffsets + (strips > 1 ? 4 * strips : 0);
    if (total > std::numeric_limits<int>::max())
        return false;
    try {
        data = QByteArray(int(total), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (data.size() != int(total))
        return false;
    char *out = data.data();
    {
        CoParallel::Prefault prefault(out, size_t(total));
        const int threads = qMax(1, qMin(CoParallel::usableCores(), int(h)));
        CoParallel::inBands(int(h), threads, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
                auto *row = reinterpret_cast<uchar *>(out + 8 + rowBytes * y);
                for (qint64 x = 0; x < w; ++x) {
                    const QRgb p = in[x];
                    row[0] = uchar(qRed(p));
                    row[1] = uchar(qGreen(p));
                    row[2] = uchar(qBlue(p));
                    row += 3;
                }
            }
        });
    }
    std::memcpy(out, "II*\0", 4);
    qToLittleEndian<quint32>(quint32(directory), out + 4);
    if (pixelBytes & 1)
        out[8 + pixelBytes] = 0;

    const int dpmX = pixels.dotsPerMeterX();
    const int dpmY = pixels.dotsPerMeterY();
    const bool centimetres = dpmX % 100 == 0 && dpmY % 100 == 0;
    const quint32 resolutionX = quint32(centimetres ? dpmX / 100 : qRound(dpmX * 0.0254));
    const quint32 resolutionY = quint32(centimetres ? dpmY / 100 : qRound(dpmY * 0.0254));
    const quint16 stripRowsType = quint16(rowsPerStrip > 0xffff ? 4 : 3);

    char *entry = out + directory;
    qToLittleEndian<quint16>(kEntries, entry);
    entry += 2;
    const auto put = [&entry](quint16 tag, quint16 type, quint32 count, quint32 value) {
        putEntry(entry, tag, type, count, value);
        entry += 12;
    };
    put(256, w > 0xffff ? 4 : 3, 1, quint32(w));               // width
    put(257, h > 0xffff ? 4 : 3, 1, quint32(h));               // height
    put(258, 3, 3, quint32(bitsPerSample));                    // 8, 8, 8
    put(259, 3, 1, 1);                                         // no compression
    put(262, 3, 1, 2);                                         // RGB
    put(273, 4, quint32(strips), quint32(strips > 1 ? stripOffsets : 8));
    put(274, 3, 1, 1);                                         // top-left
    put(277, 3, 1, 3);                                         // samples per pixel
    put(278, stripRowsType, 1, quint32(rowsPerStrip));
    put(279, 4, quint32(strips), quint32(strips > 1 ? stripCounts : pixelBytes));
    put(282, 5, 1, quint32(xResolution));
    put(283, 5, 1, quint32(yResolution));
    put(284, 3, 1, 1);                                         // samples together
    put(296, 3, 1, centimetres ? 3 : 2);
    qToLittleEndian<quint32>(0, entry);                        // the last directory

    qToLittleEndian<quint32>(resolutionX, out + xResolution);
    qToLittleEndian<quint32>(1, out + xResolution + 4);
    qToLittleEndian<quint32>(resolutionY, out + yResolution);
    qToLittleEndian<quint32>(1, out + yResolution + 4);
    for (int i = 0; i < 3; ++i)
        qToLittleEndian<quint16>(8, out + bitsPerSample + 2 * i);
    if (strips > 1) {
        for (qint64 i = 0; i < strips; ++i) {
            const qint64 rows = qMin(rowsPerStrip, h - i * rowsPerStrip);
            qToLittleEndian<quint32>(quint32(rows * rowBytes), out + stripCounts + 4 * i);
            qToLittleEndian<quint32>(quint32(8 + i * rowsPerStrip * rowBytes), out + stripOffsets + 4 * i);
        }
    }
    return true;
}

} // namespace

QImage Image::_imageForWrite(const QString &format, Exif &metadata) const
{
    const QString id = format.toLower();
    QImage image = unflattenedForWrite(*this, id, metadata);
    if (lacksAlpha(id) && image.hasAlphaChannel()) {
        if (id == QLatin1String("gif") && hasOnOffTransparency(image))
            return image;
        return flatten(image);
    }
    return image;
}

bool Image::writeMem(QByteArray &data, const QString &format, int quality) const
{
    if (!isWritableFormat(format))
        return false;
    Exif metadata = exif();
    data.clear();
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    if (format.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0) {
        // RGB32 and ARGB32 pictures without texts (which Qt's writer would add as
        // comments) go through the band writer.
        const QImage pixels = unflattenedForWrite(*this, QStringLiteral("jpeg"), metadata);
        const QImage::Format f = pixels.format();
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
            pixels.textKeys().isEmpty()) {
            if (!writeJpegInBands(pixels, quality, &buffer))
                return false;
            buffer.close();
            if (!metadata.empty())
                metadata.writeMem(data, pixels.width(), pixels.height(), true);
            return true;
        }
    }
    const QImage pixels = _imageForWrite(format, metadata);
    if (format.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // GIF files carry no metadata.
        if (!Gif::write(pixels, pixels.hasAlphaChannel(), &buffer))
            return false;
        buffer.close();
        return true;
    }
    const bool tiff = format.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0 ||
                      format.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0;
    if (tiff && takesBandTiff(pixels)) {
        buffer.close();
        if (!writeTiffInBands(pixels, data))
            return false;
    } else if (format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 && takesBandPng(pixels, quality)) {
        buffer.close();
        // Unpremultiplied as Qt's writer does it, to the same values.
        const QImage straight = pixels.format() == QImage::Format_ARGB32_Premultiplied
                                    ? pixels.convertToFormat(QImage::Format_ARGB32)
                                    : pixels;
        data = Png::encode(straight, Png::writerSettings());
        if (data.isEmpty())
            return false;
    } else {
        if (pixels.isNull() || !pixels.save(&buffer, format.toUtf8().constData(), quality))
            return false;
        buffer.close();
    }
    // The image counts as written even when its metadata cannot be put back.
    if (!metadata.empty())
        metadata.writeMem(data, pixels.width(), pixels.height(), true);
    return true;
}

bool Image::writeFile(const QString &path, const QString &format, int quality, bool replace,
                      const FS::FileIdentity *read) const
{
    QByteArray bytes;
    if (!writeMem(bytes, format, quality))
        return false;
    if (read)
        return FS::replaceFile(path, *read, bytes);
    return replace ? FS::replaceFile(path, bytes) : FS::writeNewFile(path, bytes);
}

} // namespace IMG

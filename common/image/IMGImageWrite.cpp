// Writing of IMG::Image: the pixels prepared for the target format, encoded by Qt's
// writers, the metadata written back into the encoded bytes.
#include "IMGImage.h"

#include "FS.h"
#include "IMGColorProfile.h"
#include "IMGGif.h"
#include "IMGJpeg.h"
#include "IMGPng.h"

#include <QBuffer>
#include <QColorSpace>
#include <QPainter>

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
    if (format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 && takesBandPng(pixels, quality)) {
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

bool Image::writeFile(const QString &path, const QString &format, int quality, bool replace) const
{
    QByteArray bytes;
    if (!writeMem(bytes, format, quality))
        return false;
    return replace ? FS::replaceFile(path, bytes) : FS::writeNewFile(path, bytes);
}

} // namespace IMG

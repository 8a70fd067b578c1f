// Writing of IMG::Image: the pixels prepared for the target format, encoded by Qt's
// writers, the metadata written back into the encoded bytes.
#include "IMGImage.h"

#include "FS.h"
#include "IMGColorProfile.h"
#include "IMGGif.h"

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

QImage Image::_imageForWrite(const QString &format, Exif &metadata) const
{
    const QString id = format.toLower();
    QImage image = qImage();
    // A colour profile is embedded through the metadata alone, never by Qt's writers.
    if (image.colorSpace().isValid())
        image.setColorSpace(QColorSpace());

    metadata.setIccProfile(QByteArray());
    if (takesProfile(id) && !iccProfile().isEmpty() && ColorProfile::convertImage(image, iccProfile()))
        metadata.setIccProfile(iccProfile());

    if (id == QLatin1String("tiff"))
        metadata.eraseIfd23();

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
    const QImage pixels = _imageForWrite(format, metadata);
    data.clear();
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    if (format.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // GIF files carry no metadata.
        if (!Gif::write(pixels, pixels.hasAlphaChannel(), &buffer))
            return false;
        buffer.close();
        return true;
    }
    if (pixels.isNull() || !pixels.save(&buffer, format.toUtf8().constData(), quality))
        return false;
    buffer.close();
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

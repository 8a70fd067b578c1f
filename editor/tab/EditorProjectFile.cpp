#include "EditorProjectFile.h"

#include "IMGImage.h"
#include "ProjectReader.h"

#include <QtMath>

namespace EditorProjectFile {

namespace {
const char kProjectEntry[] = "lvqproject.json";
const char kMetaEntry[] = "meta.jpg";

void releaseImage(void *info)
{
    delete static_cast<QImage *>(info);
}
} // namespace

QStringList namesToLoad(const QStringList &imageList)
{
    QStringList names;
    if (imageList.isEmpty())
        return names;
    QStringList chosen{imageList.first()};
    chosen += imageList.mid(qMax(1, imageList.size() - kMaxStates));
    names << chosen.first();
    for (int i = 1; i < chosen.size(); ++i) {
        if (chosen.at(i) != chosen.at(i - 1))
            names << chosen.at(i);
    }
    return names;
}

bool read(ProjectReader &reader, Content &content)
{
    QVariantMap project;
    if (!reader.get(QLatin1String(kProjectEntry), project))
        return false;
    bool ok = false;
    if (project.value(QStringLiteral("version")).toInt(&ok) != kVersion || !ok)
        return false;
    const QStringList names = namesToLoad(project.value(QStringLiteral("imageList")).toStringList());
    if (names.isEmpty())
        return false;

    // The pictures decode side by side within the reader's pixel budget of a
    // document: a project whose pictures have more pixels in all is refused.
    QVector<QImage> images;
    if (!reader.get(names, images))
        return false;
    for (QImage &image : images)
        if (!image.isNull())
            image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    Content read;
    read.images = images.toList();
    const QImage &first = read.images.first();
    if (first.dotsPerMeterX() > 0 && first.dotsPerMeterY() > 0)
        read.dpi = QPoint(dpiOfDotsPerMeter(first.dotsPerMeterX()), dpiOfDotsPerMeter(first.dotsPerMeterY()));
    // Only the metadata of the JPEG is wanted: its pixels are never decoded, so an
    // entry of another kind cannot make the editor decode a picture of any size.
    QByteArray meta;
    if (reader.get(QLatin1String(kMetaEntry), meta) && !meta.isEmpty())
        read.exif.readMem(meta);
    read.decoration = project.value(QStringLiteral("decoration"));
    read.objects = project.value(QStringLiteral("object"));
    content = read;
    return true;
}

int dotsPerMeter(int dpi)
{
    return int(dpi * 100.0 / 2.54);
}

int dpiOfDotsPerMeter(int dotsPerMeter)
{
    return qRound(dotsPerMeter * 2.54 / 100);
}

QImage thumbnail(const QImage &picture)
{
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels <= kThumbnailPixels)
        return picture;
    const double factor = std::sqrt(double(kThumbnailPixels) / double(pixels));
    return picture.scaled(qMax(1, int(picture.width() * factor)), qMax(1, int(picture.height() * factor)),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray metaJpeg(const IMG::Exif &exif)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(0);
    QByteArray bytes;
    if (!IMG::Image(pixel).writeMem(bytes, QStringLiteral("jpeg"), -1))
        return QByteArray();
    IMG::Exif metadata = exif;
    metadata.eraseValue(IMG::Exif::TagPixelXDimension);
    metadata.eraseValue(IMG::Exif::TagPixelYDimension);
    if (!metadata.empty())
        metadata.writeMem(bytes);
    return bytes;
}

QImage withDotsPerMeter(const QImage &image, int dotsPerMeterX, int dotsPerMeterY)
{
    if (image.isNull())
        return image;
    auto *keep = new QImage(image);
    // The non-const constructor: a picture over const data would copy it on the
    // first change of any field.
    QImage shared(const_cast<uchar *>(keep->constBits()), keep->width(), keep->height(), keep->bytesPerLine(),
                  keep->format(), releaseImage, keep);
    shared.setColorTable(keep->colorTable());
    shared.setDotsPerMeterX(dotsPerMeterX);
    shared.setDotsPerMeterY(dotsPerMeterY);
    return shared;
}

} // namespace EditorProjectFile

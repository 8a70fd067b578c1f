// Camera-like files for the thumbnail benchmarks, made on demand and kept: a
// 24-megapixel JPEG with the metadata a camera writes, a PNG and a DNG (with a
// JPEG preview) from it, and a video clip. An existing non-empty file is kept.
#pragma once

#include "MediaFixture.h"
#include "PhotoFixture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace CameraFixture {

inline bool exists(const QString &path)
{
    return QFileInfo(path).size() > 0;
}

inline QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// The photo fixture of the seed with a 160 x 120 Exif thumbnail, camera, capture
// time, GPS position and an XMP rating and keyword.
inline bool makeCameraJpeg(const QString &path, quint32 seed = 77)
{
    if (exists(path))
        return true;
    const QString plain = path + QStringLiteral(".plain.jpg");
    if (!PhotoFixture::makeJpeg(plain, seed))
        return false;
    const QImage thumbnail = QImage(plain).scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(plain).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = "Lumivandra";
        exif["Exif.Image.Model"] = "Bench Camera";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"] = "2021:08:09 10:11:12";
        exif["Exif.Photo.SubSecTimeOriginal"] = "345";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "46/1 12/1 3000/100";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "6/1 8/1 1500/100";
        const QByteArray thumb = jpegBytes(thumbnail, 80);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        image->xmpData()["Xmp.xmp.Rating"] = "4";
        image->xmpData()["Xmp.dc.subject"] = "lake";
        image->writeMetadata();
    } catch (...) {
        return false;
    }
    return QFile::rename(plain, path);
}

inline bool makePng(const QString &path, const QString &jpeg)
{
    return exists(path) || QImage(jpeg).save(path, "PNG", 50);
}

// A 6000 x 4000 DNG whose first directory holds a 1620 x 1080 JPEG preview.
inline bool makeDng(const QString &path, const QString &jpeg)
{
    if (exists(path))
        return true;
    MediaFixture::DngOptions options;
    options.size = QSize(6000, 4000);
    options.previewSize = QSize(1620, 1080);
    options.previewJpeg = jpegBytes(QImage(jpeg).scaled(options.previewSize), 85);
    options.dateTime = QStringLiteral("2021:08:09 10:11:12");
    return MediaFixture::writeDng(path, options);
}

// A 1080p H.264 clip of the given length; the seconds also vary the test picture.
inline bool makeClip(const QString &path, int seconds = 10)
{
    return exists(path)
           || MediaFixture::ffmpeg({"-f", "lavfi", "-i",
                                    QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds),
                                    "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
}

} // namespace CameraFixture

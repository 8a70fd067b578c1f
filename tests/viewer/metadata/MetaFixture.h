// Photos with chosen fields for the metadata dialogs' tests, written by the image
// tests' fixture writer (the metadata library itself, not the code under test).
#pragma once

#include "ExifFixture.h"
#include "LvTest.h"

#include <QDateTime>
#include <QDir>

namespace MetaFixture {

struct Fields
{
    QString artist;
    QString rating;
    QString dateTimeOriginal; // Exif form, "2024:03:31 02:15:00"
    bool gps = false;
};

inline QByteArray jpeg(const Fields &fields)
{
    return ExifFixture::jpeg([&fields](Exiv2::Image &image) {
        Exiv2::ExifData &exif = image.exifData();
        if (!fields.artist.isEmpty())
            exif["Exif.Image.Artist"] = fields.artist.toStdString();
        if (!fields.dateTimeOriginal.isEmpty())
            exif["Exif.Photo.DateTimeOriginal"] = fields.dateTimeOriginal.toStdString();
        if (!fields.rating.isEmpty())
            image.xmpData()["Xmp.xmp.Rating"] = fields.rating.toStdString();
        if (fields.gps) {
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 296/10";
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 402/10";
        }
    });
}

// Writes the photos as 1.jpg, 2.jpg, ... into dir; empty when one cannot be written.
inline QList<QString> write(const QString &dir, const QList<Fields> &photos)
{
    QList<QString> paths;
    for (int i = 0; i < photos.size(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.jpg").arg(i + 1));
        if (!LvTest::writeFile(path, jpeg(photos.at(i))))
            return {};
        paths << path;
    }
    return paths;
}

} // namespace MetaFixture

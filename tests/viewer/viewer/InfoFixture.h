// Helpers of the information and filter tests: the camera fields of a test photo and
// the reading of a five-star picture.
#pragma once

#include "CoResource.h"

#include <QImage>
#include <QPixmap>

#include <exiv2/exiv2.hpp>

namespace InfoFixture {

// Canon EOS R5 at 1/250 s, f/2.8, ISO 400, 50 mm and -1/3 EV.
inline void addCameraFields(Exiv2::ExifData &data)
{
    data["Exif.Image.Make"] = "Canon";
    data["Exif.Image.Model"] = "Canon EOS R5";
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    data["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    data["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    data["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
}

// How many of the five stars of a picture are lit, comparing each star with the
// theme's lit and unlit images; -1 when a star matches neither, -2 when the picture
// is not five stars wide.
inline int litStars(const QPixmap &pixmap, const QString &unlitName, const QString &litName)
{
    const auto format = QImage::Format_ARGB32_Premultiplied;
    const QImage unlit = QImage(CoResource::themePath(unlitName)).convertToFormat(format);
    const QImage lit = QImage(CoResource::themePath(litName)).convertToFormat(format);
    const QImage image = pixmap.toImage().convertToFormat(format);
    if (image.size() != QSize(5 * unlit.width(), unlit.height()) || lit == unlit)
        return -2;
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        const QImage star = image.copy(i * unlit.width(), 0, unlit.width(), unlit.height());
        if (star == lit)
            ++count;
        else if (star != unlit)
            return -1;
    }
    return count;
}

} // namespace InfoFixture

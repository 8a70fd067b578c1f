// The photo the object benchmarks paint over: 6000 x 4000, a sky fading into a hill.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace ObjectBench
{

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

inline QImage generatedPhoto()
{
    QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, kPhotoHeight);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(0.6, QColor(230, 200, 150));
    sky.setColorAt(1, QColor(70, 110, 60));
    painter.fillRect(photo.rect(), sky);
    return photo;
}

} // namespace ObjectBench

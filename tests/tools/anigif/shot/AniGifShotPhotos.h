// The photos of the Animated GIF screenshot programs: one landscape in tints, so
// that the fade between two of them shows.
#pragma once

#include "WidgetGallery.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace AniGifShot {

const QColor kTints[] = {QColor(255, 80, 0, 0), QColor(0, 90, 255, 150), QColor(160, 0, 200, 110),
                         QColor(0, 200, 80, 110)};

inline QImage tinted(QImage image, const QColor &tint)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(image.rect(), tint);
    return image;
}

} // namespace AniGifShot

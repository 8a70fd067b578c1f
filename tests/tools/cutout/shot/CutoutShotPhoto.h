// The stand-in photo of the Cutout tab's screenshots.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace CutoutShot {

// An orange ball with a highlight over a pale blue background that darkens a
// little towards the bottom.
inline QImage ballPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(206, 228, 246));
    sky.setColorAt(1, QColor(188, 214, 236));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() * 0.55, size.height() * 0.52);
    const double radius = size.height() * 0.32;
    QRadialGradient ball(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    ball.setColorAt(0, QColor(255, 214, 120));
    ball.setColorAt(0.5, QColor(240, 130, 30));
    ball.setColorAt(1, QColor(150, 60, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ball);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(60, 110, 40));
    painter.drawRect(QRectF(size.width() * 0.15, size.height() * 0.72, size.width() * 0.18, size.height() * 0.12));
    return image;
}

} // namespace CutoutShot

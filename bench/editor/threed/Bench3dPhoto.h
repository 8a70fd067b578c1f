// The stand-in photo of the 3D benchmarks: a sky, a sun and a meadow in gradients.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

inline QImage bench3dPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.6, QColor(250, 200, 140));
    sky.setColorAt(1, QColor(40, 120, 60));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 240, 200));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.1, size.height() * 0.1);
    return image;
}

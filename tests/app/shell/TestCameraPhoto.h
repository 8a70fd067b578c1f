// Camera-like photos for the shell's tests of the main window.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// A JPEG of size in soft gradients around hue, as a camera's photo is smooth.
inline bool writeCameraPhoto(const QString &path, const QSize &size, int hue)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = QColor::fromHsv(hue, 60 + x * 150 / size.width(), 90 + y * 150 / size.height()).rgb();
    }
    return image.save(path, "JPEG", 88);
}

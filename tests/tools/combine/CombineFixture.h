// Pictures and files that the Combine tests feed the tab: plain photos of a size
// and colour, and GIFs with many frames written through giflib.
#pragma once

#include "LvTest.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <gif_lib.h>

namespace CombineFixture {

// A photo with a colour band on each side, so that crops and scales show in its
// pixels: red left quarter, blue right quarter, the given colour in between.
inline QImage photo(const QSize &size, const QColor &middle = QColor(0, 160, 0))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(middle);
    QPainter painter(&image);
    const int quarter = qMax(1, size.width() / 4);
    painter.fillRect(0, 0, quarter, size.height(), Qt::red);
    painter.fillRect(size.width() - quarter, 0, quarter, size.height(), Qt::blue);
    return image;
}

inline QString writePhoto(const QString &dir, const QString &name, const QSize &size,
                          const QColor &middle = QColor(0, 160, 0))
{
    const QString path = dir + QLatin1Char('/') + name;
    if (!photo(size, middle).save(path))
        return QString();
    return path;
}

// A GIF of frames frames of size, frame k filled with palette colour k % 4.
inline QString writeGif(const QString &dir, const QString &name, int frames, const QSize &size)
{
    const QString path = dir + QLatin1Char('/') + name;
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return QString();
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, size.width(), size.height(), 2, 0, map);
    QByteArray line(size.width(), 0);
    for (int k = 0; k < frames; ++k) {
        const GifByteType control[4] = {0x04, 10, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, nullptr);
        line.fill(char(k % 4));
        for (int y = 0; y < size.height(); ++y)
            EGifPutLine(gif, reinterpret_cast<GifPixelType *>(line.data()), size.width());
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return path;
}

} // namespace CombineFixture

// Pictures and files that the animated GIF tests feed the frame list: plain
// colours, pictures with soft edges, and GIFs with chosen frame delays written
// through giflib; written GIFs decoded frame by frame through giflib.
#pragma once

#include "LvTest.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <gif_lib.h>

namespace AniGifFixture {

inline QImage solid(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// An opaque picture whose first rows hold one pixel of each given alpha (the rest
// of those rows, and every other row, opaque or fully transparent).
inline QImage softEdged(const QSize &size, const QList<int> &alphas)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    for (int y = 0; y < alphas.size() && y < size.height(); ++y) {
        image.setPixel(0, y, qRgba(0, 0, 0, 0));
        image.setPixel(1, y, qRgba(200, 40, 40, alphas.at(y)));
    }
    return image;
}

inline QString writeImage(const QString &dir, const QString &name, const QImage &image)
{
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// A GIF with one frame per delay (hundredths of a second), frame k in palette
// colour k % 4.
inline QString writeGif(const QString &dir, const QString &name, const QList<int> &delays, const QSize &size)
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
    for (int k = 0; k < delays.size(); ++k) {
        const GifByteType control[4] = {0x04, GifByteType(delays.at(k) & 0xff), GifByteType(delays.at(k) >> 8), 0};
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

// The smallest rectangle holding every pixel whose alpha is above minAlpha.
inline QRect inkRect(const QImage &image, int minAlpha = 127)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > minAlpha) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// ---- GIFs read back

inline int readGifBuffer(GifFileType *gif, GifByteType *data, int length)
{
    return int(static_cast<QBuffer *>(gif->UserData)->read(reinterpret_cast<char *>(data), length));
}

struct DecodedFrame
{
    QImage image; // ARGB32; the transparent index decodes as 0x00000000
    int delay = 0;
    int transparentIndex = -1;
};

// Every frame of a GIF decoded by giflib, or an empty list when giflib cannot read the file.
inline QList<DecodedFrame> decodeFrames(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *gif = DGifOpen(&buffer, readGifBuffer, &error);
    QList<DecodedFrame> out;
    if (!gif)
        return out;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &s = gif->SavedImages[i];
            GraphicsControlBlock gcb;
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            gcb.DelayTime = 0;
            DGifSavedExtensionToGCB(gif, i, &gcb);
            const ColorMapObject *map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
            DecodedFrame f;
            f.delay = gcb.DelayTime;
            f.transparentIndex = gcb.TransparentColor;
            f.image = QImage(s.ImageDesc.Width, s.ImageDesc.Height, QImage::Format_ARGB32);
            for (int y = 0; y < s.ImageDesc.Height; ++y) {
                for (int x = 0; x < s.ImageDesc.Width; ++x) {
                    const int index = s.RasterBits[y * s.ImageDesc.Width + x];
                    if (index == gcb.TransparentColor || !map || index >= map->ColorCount) {
                        f.image.setPixel(x, y, 0);
                    } else {
                        const GifColorType &c = map->Colors[index];
                        f.image.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
                    }
                }
            }
            out << f;
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

} // namespace AniGifFixture

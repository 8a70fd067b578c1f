// A GIF of many one-pixel frames on a large screen, as small as a file gets per
// frame: frame k is a dot of palette colour k % 4 at (k % width, k % height), shown
// for delay hundredths of a second. With loops of 0 or more the file has a looping
// block asking for that many repeats (0: without end); without, it has none.
#pragma once

#include <QFile>
#include <QSize>
#include <QString>

#include <gif_lib.h>

namespace LvTest {

inline const QRgb kDotColors[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

inline QString writeDotGif(const QString &path, const QSize &screen, int frames, int loops = -1, int delay = 2)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return QString();
    GifColorType colors[4];
    for (int k = 0; k < 4; ++k)
        colors[k] = {GifByteType(qRed(kDotColors[k])), GifByteType(qGreen(kDotColors[k])),
                     GifByteType(qBlue(kDotColors[k]))};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 2, 0, map);
    if (loops >= 0) {
        const GifByteType repeat[3] = {1, GifByteType(loops & 0xff), GifByteType(loops >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, repeat);
        EGifPutExtensionTrailer(gif);
    }
    for (int k = 0; k < frames; ++k) {
        const GifByteType control[4] = {0x04, GifByteType(delay & 0xff), GifByteType(delay >> 8), 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, k % screen.width(), k % screen.height(), 1, 1, false, nullptr);
        GifPixelType pixel = GifPixelType(k % 4);
        EGifPutLine(gif, &pixel, 1);
    }
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    GifFreeMapObject(map);
    return closed ? path : QString();
}

} // namespace LvTest

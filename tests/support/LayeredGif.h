// A GIF whose frames build on each other: a full patterned frame, a rectangle of
// one colour over it, and a patterned rectangle with transparent holes, each left
// in place, with delays of 50, 60 and 70 ms.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <gif_lib.h>

namespace LvTest {

inline QString writeLayeredGif(const QString &path, const QSize &size)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return QString();
    GifColorType colors[4] = {{200, 30, 30}, {30, 180, 60}, {40, 60, 220}, {240, 220, 40}};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, size.width(), size.height(), 2, 0, map);
    const QList<QRect> rects{QRect(QPoint(0, 0), size),
                             QRect(size.width() / 8, size.height() / 9, size.width() / 3, size.height() / 3),
                             QRect(size.width() / 2, size.height() / 2, size.width() / 3, size.height() / 3)};
    bool ok = true;
    for (int k = 0; k < rects.size() && ok; ++k) {
        const QRect r = rects.at(k);
        // The last frame's index 3 is transparent.
        const GifByteType control[4] = {GifByteType(0x04 | (k == 2 ? 1 : 0)), GifByteType(5 + k), 0, 3};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK
             && EGifPutImageDesc(gif, r.x(), r.y(), r.width(), r.height(), false, nullptr) == GIF_OK;
        QByteArray line(r.width(), 0);
        for (int y = 0; y < r.height() && ok; ++y) {
            for (int x = 0; x < r.width(); ++x)
                line[x] = char(k == 1 ? 2 : k == 0 ? (x / 37 + y / 53) % 4 : ((x / 9 + y / 7) % 2 ? 3 : 1));
            ok = EGifPutLine(gif, reinterpret_cast<GifPixelType *>(line.data()), r.width()) == GIF_OK;
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? path : QString();
}

} // namespace LvTest

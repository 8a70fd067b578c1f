#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Two small process-wide caches of rendered fill tiles (SVG pattern tiles by size,
// texture tiles by hue and saturation), each the 16 most recently used, each
// behind its own mutex so that filter threads and the GUI may ask at once.
class CoBrushCache
{
public:
    static constexpr int kCapacity = 16;
    // Largest side of a rendered pattern tile; larger requests render smaller.
    static constexpr int kMaxPatternSide = 4096;
    // Largest side of a texture image that is read at all.
    static constexpr int kMaxTextureSide = 12000;

    static QImage patternImage(const QString &path, const QSize &tileSize);
    static QImage textureImage(const QString &path, int hue, int saturation);

    // Rendering without the cache, for tests and tools.
    static QImage renderPattern(const QString &path, const QSize &tileSize);
    static QImage renderTexture(const QString &path, int hue, int saturation);
    // Saturation, then hue rotation, of premultiplied pixels; alpha is kept.
    static void applyColorMatrix(QImage &image, int hue, int saturation);

    // Keys from the most to the least recently used.
    static QStringList patternKeys();
    static QStringList textureKeys();
    static void clear();
};

/*
 * Renders pattern and texture tiles and keeps recent ones in two separate lists. A request builds
 * a text key and goes through lookup(), which returns the stored image or runs the matching render
 * function and stores its result. The render functions ask CoBrush for an acceptable file first
 * and return a null image if there is none. Textures also pass through a colour matrix for hue and
 * saturation.
 */
#include "CoBrushCache.h"

#include "CoBrush.h"
#include "CoImageLoader.h"

#include <QImageReader>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSvgRenderer>

#include <cmath>

namespace {

struct Cache {
    QMutex mutex;
    QList<QPair<QString, QImage>> entries; // most recently used first
};

Cache &patternCache()
{
    static Cache c;
    return c;
}

Cache &textureCache()
{
    static Cache c;
    return c;
}

// Renders with the mutex held, so a second thread asking for the same key waits and then finds the
// tile. The render callback must not call lookup() on the same cache: the mutex is not recursive
// and the thread would block itself.
template<typename Render> QImage lookup(Cache &cache, const QString &key, Render render)
{
    QMutexLocker lock(&cache.mutex);
    for (int i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries.at(i).first == key) {
            cache.entries.move(i, 0);
            return cache.entries.first().second;
        }
    }
    // The slot is reserved and the oldest entry dropped before rendering, so a new tile is not
    // built beside a full cache. The lock hides the empty slot from other threads.
    cache.entries.prepend(qMakePair(QString(), QImage()));
    while (cache.entries.size() > CoBrushCache::kCapacity)
        cache.entries.removeLast();
    const QImage image = render();
    // A null image is stored as well, so a failed render is not tried again until its entry is
    // evicted or cleared.
    cache.entries.first() = qMakePair(key, image);
    return image;
}

QStringList keysOf(Cache &cache)
{
    QMutexLocker lock(&cache.mutex);
    QStringList keys;
    for (const auto &e : cache.entries)
        keys << e.first;
    return keys;
}

} // namespace

QImage CoBrushCache::patternImage(const QString &path, const QSize &tileSize)
{
    // The key holds the path as requested, not the fallback file that may be drawn for it, for
    // example "a.svg|300|200".
    const QString key = QStringLiteral("%1|%2|%3").arg(path).arg(tileSize.width()).arg(tileSize.height());
    return lookup(patternCache(), key, [&] { return renderPattern(path, tileSize); });
}

QImage CoBrushCache::textureImage(const QString &path, int hue, int saturation)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(path).arg(hue).arg(saturation);
    return lookup(textureCache(), key, [&] { return renderTexture(path, hue, saturation); });
}

QImage CoBrushCache::renderPattern(const QString &path, const QSize &tileSize)
{
    const QString file = CoBrush::patternPath(path);
    if (file.isEmpty())
        return QImage();
    QSvgRenderer renderer(file);
    const QSizeF box = renderer.viewBoxF().size();
    const QSize view(qRound(box.width()), qRound(box.height()));
    // A tile side of 720 means natural size, and the smaller side decides: a 360 by 720 tile gives
    // 0.5, so a 100 by 80 view box is drawn at 50 by 40.
    const double f = qMin(tileSize.width() / 720.0, tileSize.height() / 720.0);
    auto side = [f](int length) {
        const double v = length * f;
        return (!std::isfinite(v) || v < 1.0) ? 1 : int(qMin(v, 1e6));
    };
    const QSize target(side(view.width()), side(view.height()));
    QSize size = view.scaled(target, Qt::KeepAspectRatio);
    if (size.width() > kMaxPatternSide || size.height() > kMaxPatternSide)
        size = size.scaled(kMaxPatternSide, kMaxPatternSide, Qt::KeepAspectRatio);
    // Scaling can round a thin side down to 0: 8192 by 1 shrinks to 4096 by 0, and is raised to
    // 4096 by 1 here.
    return CoImageLoader::renderSvg(renderer, size.expandedTo(QSize(1, 1)));
}

QImage CoBrushCache::renderTexture(const QString &path, int hue, int saturation)
{
    const QString file = CoBrush::texturePath(path);
    if (file.isEmpty())
        return QImage();
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Checked before read(), so an oversized image is not decoded. If the format cannot tell its
    // size, reading goes ahead.
    if (size.isValid() && (size.width() > kMaxTextureSide || size.height() > kMaxTextureSide))
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Converted before the crop, because the area beyond the image can be transparent only in a
    // format with alpha. A 600 by 600 image fills just the top left 500 by 500 of the 1000 by 1000
    // tile.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Outside the image the tile stays zero (transparent).
    if (!file.contains(QLatin1String("-nop.")))
        image = image.copy(QRect(100, 100, 1000, 1000));
    applyColorMatrix(image, hue, saturation);
    return image;
}

void CoBrushCache::applyColorMatrix(QImage &image, int hue, int saturation)
{
    if ((hue == 0 && saturation == 0) || image.isNull())
        return;
    float h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (hue != 0) {
        const float a = float(hue * M_PI / 180.0);
        const float c = float(std::cos(double(a)));
        const float s = float(std::sin(double(a)));
        // Each row sums to 1 at every angle, so greys keep their value when the hue turns.
        const float m[9] = {0.213f + 0.787f * c - 0.213f * s, 0.715f - 0.715f * c - 0.715f * s,
                            0.072f - 0.072f * c + 0.928f * s, 0.213f - 0.213f * c + 0.143f * s,
                            0.715f + 0.285f * c + 0.140f * s, 0.072f - 0.072f * c - 0.283f * s,
                            0.213f - 0.213f * c - 0.787f * s, 0.715f - 0.715f * c + 0.715f * s,
                            0.072f + 0.928f * c + 0.072f * s};
        std::copy(m, m + 9, h);
    }
    float s[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (saturation != 0) {
        // Maps -100 to 0, where all three rows are equal and the result is grey, 0 to 1, the
        // identity, and 100 to 2.
        const float v = float((saturation + 100) / 100.0);
        const float m[9] = {0.213f * (1 - v) + v, 0.715f * (1 - v), 0.072f * (1 - v),
                            0.213f * (1 - v), 0.715f * (1 - v) + v, 0.072f * (1 - v),
                            0.213f * (1 - v), 0.715f * (1 - v), 0.072f * (1 - v) + v};
        std::copy(m, m + 9, s);
    }
    // The product h times s applies saturation first and hue second; swapping the factors would
    // swap that order.
    float m[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = h[r * 3] * s[c] + h[r * 3 + 1] * s[3 + c] + h[r * 3 + 2] * s[6 + c];

    // The loop reads rows as 32-bit QRgb values, so other formats must be converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int alpha = qAlpha(px);
            // The matrix is linear, so it can work on the premultiplied values directly, without
            // dividing by alpha first.
            const float r = qRed(px), g = qGreen(px), b = qBlue(px);
            // Premultiplied components may not exceed the pixel's alpha.
            auto out = [alpha](float v) { return qBound(0, int(v), alpha); };
            line[x] = qRgba(out(m[0] * r + m[1] * g + m[2] * b), out(m[3] * r + m[4] * g + m[5] * b),
                            out(m[6] * r + m[7] * g + m[8] * b), alpha);
        }
    }
}

QStringList CoBrushCache::patternKeys() { return keysOf(patternCache()); }
QStringList CoBrushCache::textureKeys() { return keysOf(textureCache()); }

void CoBrushCache::clear()
{
    // The mutexes are taken one after the other, not together. Images already handed out stay
    // valid, since QImage shares its data by reference count.
    for (Cache *c : {&patternCache(), &textureCache()}) {
        QMutexLocker lock(&c->mutex);
        c->entries.clear();
    }
}

// The recolouring of a light-effect element's instance (hue, saturation and value
// shifts, brightness, tint; shifts taken from the photo under it) and the cache
// of recoloured images that a worker keeps between renders.
#include "LensflareEngine.h"

#include "ColorUtil.h"

#include <cstdlib>

namespace LensflareEngine {

namespace {

// A coordinate of a point mirrored into 0 .. n - 1, so that a point slightly
// outside the photo reads the pixel across the edge.
int colouringMirrored(double x, int n)
{
    // Widened before abs, since the smallest int has no positive counterpart.
    qint64 i = std::abs(qint64(truncatedInt(x)));
    if (i >= n) {
        const qint64 period = 2 * qint64(n);
        // Past the far edge the edge pixel is read twice: with n = 10, 10 gives 9 and 12 gives 7.
        // At the near edge it is not, as −3 simply gives 3.
        i = (period - 1 - (i % period)) % n;
    }
    return int(i);
}

// A shift added to a channel without wrapping, kept inside int.
int colouringShifted(int value, int shift)
{
    // The sum is made in 64 bits and held to half the int range, which leaves room for further
    // arithmetic.
    return int(qBound<qint64>(INT_MIN / 2, qint64(value) + shift, INT_MAX / 2));
}

qint64 colouringBytes(const QImage &image)
{
    return image.sizeInBytes();
}

} // namespace

// ---------------------------------------------------------------- the cache

bool ColouredImageCache::find(const QString &key, QImage *image) const
{
    // A hit does not make the entry newer, so images are dropped in the order they were stored,
    // not by last use. On a miss the caller's image is left as it was.
    const auto it = mImages.constFind(key);
    if (it == mImages.constEnd())
        return false;
    *image = *it;
    return true;
}

// Keeps three things in step: mImages, the key list from oldest to newest, and mBytes as the sum
// of the stored sizes.
void ColouredImageCache::insert(const QString &key, const QImage &image)
{
    const auto it = mImages.find(key);
    if (it != mImages.end()) {
        // The old image's size must come off before it is overwritten, or mBytes would keep
        // counting it.
        mBytes -= colouringBytes(*it);
        *it = image;
        // Stored again: the newest now, and listed once.
        mKeys.removeOne(key);
    } else {
        mImages.insert(key, image);
    }
    mBytes += colouringBytes(image);
    mKeys.append(key);
    // The entry just stored always stays.
    while (mKeys.size() > 1 && (mImages.size() > kMaxEntries || mBytes > kMaxBytes))
        _dropOldest();
}

// Needs a non-empty key list, which the loop in insert ensures by its size test.
void ColouredImageCache::_dropOldest()
{
    const QString oldest = mKeys.takeFirst();
    const auto it = mImages.find(oldest);
    if (it == mImages.end())
        return;
    mBytes -= colouringBytes(*it);
    mImages.erase(it);
}

void ColouredImageCache::removeStartingWith(const QString &first, const QString &second)
{
    for (auto it = mKeys.begin(); it != mKeys.end();) {
        if (it->startsWith(first) || it->startsWith(second)) {
            // Bytes and image go before the key is erased, because the lookup reads the key
            // through the list iterator.
            const auto image = mImages.find(*it);
            if (image != mImages.end()) {
                mBytes -= colouringBytes(*image);
                mImages.erase(image);
            }
            it = mKeys.erase(it);
        } else {
            ++it;
        }
    }
}

void ColouredImageCache::clear()
{
    mImages.clear();
    mKeys.clear();
    mBytes = 0;
}

bool ColouredImageCache::contains(const QString &key) const
{
    return mImages.contains(key);
}

int ColouredImageCache::count() const
{
    return mImages.size();
}

qint64 ColouredImageCache::bytes() const
{
    return mBytes;
}

QStringList ColouredImageCache::keys() const
{
    return mKeys;
}

// ---------------------------------------------------------------- colouring

void LensflareObjVar::prepareBackground(const QImage &photo, const QPointF &point, const QSize &)
{
    if (!hueFromBackground && !saturationFromBackground && !lightnessFromBackground)
        return;
    // Without a photo the shifts keep the values they had.
    if (photo.isNull())
        return;
    const int i = colouringMirrored(point.x(), photo.width());
    const int j = colouringMirrored(point.y(), photo.height());
    const QRgb px = photo.pixel(i, j);
    int h = 0, s = 0, v = 0;
    ColorUtil::RgbToHsv(qRed(px), qGreen(px), qBlue(px), h, s, v);
    // Rounded to tens, so that small differences in the background lead to fewer different cache
    // keys: a hue of 237 becomes 230.
    if (hueFromBackground)
        hue = (h / 10) * 10;
    if (saturationFromBackground)
        saturation = (s / 10) * 10;
    // Measured against 200 and cut towards zero: 255 gives 50, 195 gives 0 and 100 gives −100.
    if (lightnessFromBackground)
        lightness = ((v - 200) / 10) * 10;
}

// Shifts are printed as unsigned hex, so −10 appears as fffffff6. The tint adds a field, which
// keeps tinted and plain keys apart. The colon after the id lets a prefix such as "1f:" pick one
// resource.
QString LensflareObjVar::colourKey(int hueShift, int saturationShift, int valueShift, int brightness, bool tint,
                                   unsigned int tintColor) const
{
    if (tint)
        return QString::asprintf("%x:%x-%x-%x-%x-%x", unsigned(resourceId), unsigned(hueShift),
                                 unsigned(saturationShift), unsigned(valueShift), unsigned(brightness), tintColor);
    return QString::asprintf("%x:%x-%x-%x-%x", unsigned(resourceId), unsigned(hueShift), unsigned(saturationShift),
                             unsigned(valueShift), unsigned(brightness));
}

QImage LensflareObjVar::prepareImage(const QImage &image, int brightness, bool tint, unsigned int tintColor,
                                     ColouredImageCache &cache, bool redraw)
{
    // The element's own brightness counts in hundredths: 0.5 with a passed 20 gives 70, a factor
    // of 1.7.
    if (this->brightness != 0)
        brightness = truncatedInt(brightness + this->brightness * 100);
    if (image.isNull())
        return image;

    const double u = seqRate();
    // Cut to whole numbers here, so that the key and the pixels use exactly the same shifts.
    const int hs = truncatedInt(hueRange.getRange(u, 0) + hue);
    const int ss = truncatedInt(saturationRange.getRange(u, 0) + saturation);
    const int vs = truncatedInt(lightnessRange.getRange(u, 0) + lightness);

    if (!tint) {
        // A tint from the caller wins; the element's own is used only without one, and is made
        // opaque.
        if (hasTint) {
            tint = true;
            tintColor = this->tintColor.rgb() | 0xff000000u;
        } else if (brightness == 0 && hs == 0 && ss == 0 && vs == 0) {
            // With nothing to change the source image goes back and takes no room in the cache.
            return image;
        }
    }

    // The brightness does not act on a reflect element: keyed as 0, so that a
    // reflect and a plain element of one source never share a wrong image.
    const QString key = colourKey(hs, ss, vs, reflect ? 0 : brightness, tint, tintColor);
    QImage out;
    // redraw skips the lookup only; the new image still replaces the cached one below.
    if (!redraw && cache.find(key, &out))
        return out;

    // Unpremultiplied, so the channels hold the real colour whatever the alpha.
    out = image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const double factor = (double(brightness) + 100.0) / 100.0;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int alpha = qAlpha(px);
            // Black is left out because a value shift or tint would turn an unlit background grey.
            if (alpha == 0 || (px & 0x00ffffffu) == 0)
                continue;
            int h = 0, s = 0, v = 0;
            ColorUtil::RgbToHsv(qRed(px), qGreen(px), qBlue(px), h, s, v);
            // Saturation and value are clamped below but the hue is not, so HsvToRgb can be given
            // 350 + 20 = 370.
            h = colouringShifted(h, hs);
            s = colouringShifted(s, ss);
            v = colouringShifted(v, vs);
            // Bounded before the cut to int, so that a huge product stays convertible.
            if (!reflect)
                v = truncatedInt(qBound(-1.0, v * factor, 256.0));
            v = qBound(0, v, 255);
            s = qBound(0, s, 255);
            int r = 0, g = 0, b = 0;
            ColorUtil::HsvToRgb(h, s, v, r, g, b);
            r = qMin(r, 255);
            g = qMin(g, 255);
            b = qMin(b, 255);
            if (!tint) {
                line[x] = qRgba(r, g, b, alpha);
            } else {
                // The grey carries the shifted value, so the tint follows brightness too; the
                // result is then mixed with the recoloured pixel.
                const unsigned int grey = qRgba(v, v, v, alpha);
                const unsigned int tinted = ColorUtil::blendPixel(grey, tintColor, ColorUtil::BlendColor, 100);
                line[x] = ColorUtil::blendPixel(qRgba(r, g, b, alpha), tinted, ColorUtil::BlendNormal, 50);
            }
        }
    }
    cache.insert(key, out);
    return out;
}

} // namespace LensflareEngine

#pragma once

#include <QHash>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

// Reduced copies of the large images that one drawer paints, so that a zoomed-out
// canvas draws a small copy instead of scaling the full picture on every paint.
// Copies are halvings: at level n each key's copy is 1/2^n of the full size. A copy
// is made only while the painter paints smoothly, so fast-mode painting never waits
// for a reduction. GUI thread only; one holder per drawer.
class ScaledImageHolder
{
public:
    ScaledImageHolder() = default;

    // 1 / 2^n at level n > 0; 0 while no reduction is in use.
    double scale() const;
    int level() const { return mLevel; }
    // s: screen pixels per image pixel. The level becomes the largest n with
    // 1/2^n >= s (0 for s >= 1 or s <= 0). A new level drops every copy; returns
    // whether the level changed.
    bool setScale(double s);

    void clearAll();
    void clear(const QString &key);

    // The copy of the key, made from full when create is true and none exists; a
    // null image when the full image is to be drawn (level 0, or no copy and create
    // false). An existing copy is returned whatever full image is passed.
    QImage image(const QString &key, const QImage &full, bool create);
    // The stored copy, for owners that change it in place; null when there is none.
    QImage *scaledImagePtr(const QString &key);

    // Where source (in pixels of a full image of size full) lies in that image's copy
    // at the current level; the copy's sides were rounded up, half of that going to
    // each edge.
    QRectF copySource(const QRectF &source, const QSize &full, const QSize &copy) const;

    // Draws source (in full-image pixels) of the full image into target, through the
    // key's copy when there is one or the painter is smooth.
    void drawImage(QPainter *painter, const QRectF &target, const QImage &full, const QRectF &source,
                   const QString &key);

    // The size of the copy at a level: each side times 1/2^level, rounded up, at least 1.
    static QSize reducedSize(const QSize &full, int level);
    // An area-averaged reduction of image to exactly size (each side at most the
    // image's), spread in row bands over the cores. The result is premultiplied
    // ARGB when the image has an alpha channel, else RGB32. threads 0 means one per
    // core.
    static QImage reduce(const QImage &image, const QSize &size, int threads = 0);

private:
    int mLevel = 0;
    QHash<QString, QImage> mCopies;
};

/*
 * Keeps where and at which scale one picture lies in a view, and draws its visible part from the
 * pixels or from a reduced copy. setImage and setPixels bring the pixels, layout derives the range
 * that setScale then limits to, and setScale and setClip pass each new clip through limitClip.
 * Clip and content size count pixels of the laid-out picture, not of the QImage, so finer pixels
 * can come in without moving the view. draw makes no copy itself: it returns the scale it lacked
 * and uses cacheImage once cacheScale equals that scale.
 */
#include "ImageZoomViewDelegate.h"

#include "ScaledImageHolder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int atLeastOne(int scale)
{
    return std::max(1, scale);
}

} // namespace

void ImageZoomViewDelegate::clear()
{
    path.clear();
    image = QImage();
    cacheImage = QImage();
    cacheScale = 0;
    pendingCacheId = 0;
    pendingCacheKey = 0;
    pendingCacheScale = 0;
    loading = false;
    failed = false;
    damaged = false;
    reduced = false;
    fullSizeOnly = false;
    note.clear();
}

void ImageZoomViewDelegate::setImage(const QString &newPath, const QImage &newImage, bool newLoading, bool newFailed,
                                     bool newDamaged, const QSize &content)
{
    damaged = newDamaged;
    const QSize laidOut = content.isValid() ? content : newImage.isNull() ? QSize(0, 0) : newImage.size();
    // A cache key names the pixel data, so a file read again under the same path gets past this
    // test. Equal pixels keep the reduced copy and any request pending for it, while the flags and
    // the size are still renewed.
    if (newPath == path && newImage.cacheKey() == image.cacheKey()) {
        loading = newLoading;
        failed = newFailed;
        contentWidth = laidOut.width();
        contentHeight = laidOut.height();
        return;
    }
    path = newPath;
    // This also resets reduced, so the flag has to be set after the call for a fitted copy.
    _takePixels(newImage);
    loading = newLoading;
    failed = newFailed;
    contentWidth = laidOut.width();
    contentHeight = laidOut.height();
}

void ImageZoomViewDelegate::setPixels(const QImage &newImage)
{
    // A null image leaves the present pixels in place.
    if (!newImage.isNull())
        _takePixels(newImage);
}

void ImageZoomViewDelegate::_takePixels(const QImage &newImage)
{
    image = newImage;
    reduced = false;
    cacheScale = 0;
    cacheImage = QImage();
    // A pending request describes the old pixels, so it is forgotten together with the copy made
    // from them.
    pendingCacheId = 0;
    pendingCacheKey = 0;
    pendingCacheScale = 0;
}

bool ImageZoomViewDelegate::wantsFullSize(double s, double d) const
{
    if (!reduced || image.isNull() || contentWidth <= 0 || image.width() >= contentWidth)
        return false;
    // A copy 2000 wide of a picture 8000 wide holds 0.25 pixels per picture pixel, so above s * d
    // = 0.25 it would be magnified.
    return s * d > double(image.width()) / contentWidth;
}

bool ImageZoomViewDelegate::layout(int vw, int vh)
{
    // At least 1, so that an empty picture does not divide by zero below.
    const double w = std::max(1, contentWidth);
    const double h = std::max(1, contentHeight);
    const int a = smartFitAmount;
    // A view too small for the margins counts as one pixel wide or high.
    const double reducedW = vw - 2 * a > 0 ? vw - 2 * a : 1;
    const double reducedH = vh - 2 * a > 0 ? vh - 2 * a : 1;
    // Smart fit never enlarges. With a margin of 20, a 1000 x 800 view and a 4000 x 3000 picture
    // give min(960 / 4000, 760 / 3000) = 0.24, hence fitSmartScale 2400 and minScale 1200.
    const double smart = std::min(1.0, std::min(reducedW / w, reducedH / h));

    const int oldMin = minScale;
    const int oldMax = maxScale;
    const int oldFit = fitScale;
    const int oldSmart = fitSmartScale;

    // An image far larger than its view (or a view not laid out yet) rounds to 0;
    // every scale is kept at least 1 so that nothing divides by it.
    fitSmartScale = atLeastOne(qRound(smart * 10000));
    minScale = atLeastOne(qRound(0.5 * smart * 10000));
    fitScale = atLeastOne(qRound(std::min(vw / w, vh / h) * 10000));
    fitWidthScale = atLeastOne(qRound(float(vw) * 10000.0f / float(w)));
    fitHeightScale = atLeastOne(qRound(float(vh) * 10000.0f / float(h)));
    fillScale = std::max(fitWidthScale, fitHeightScale);
    // The upper end is at least 200 %, and higher for a small picture so that filling the view
    // stays in range: 100 x 100 in 1000 x 800 gives 100000.
    maxScale = atLeastOne(qRound(std::max(2.0, std::max(vw / w, vh / h)) * 10000));

    return oldMin != minScale || oldMax != maxScale || oldFit != fitScale || oldSmart != fitSmartScale;
}

int ImageZoomViewDelegate::scaleOfFitMode(int fitMode) const
{
    switch (fitMode) {
    case 0:
        return fitScale;
    case 1:
        return fitWidthScale;
    case 2:
        return fitHeightScale;
    case 3:
        return fillScale;
    case 5:
        return 10000;
    default:
        return fitSmartScale;
    }
}

bool ImageZoomViewDelegate::sameClip(const QRectF &a, const QRectF &b)
{
    // The comparison is relative, so 0 equals only an exact 0; limitClip yields that exact 0 at
    // the left and top edges.
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
        && qFuzzyCompare(a.height(), b.height());
}

QRectF ImageZoomViewDelegate::limitClip(const QRectF &rect, int cw, int ch)
{
    double x = rect.x();
    double y = rect.y();
    double w = rect.width();
    double h = rect.height();
    if (w > cw) {
        w = cw;
        x = 0;
    }
    if (h > ch) {
        h = ch;
        y = 0;
    }
    // The width is at most cw by now, so the shift back from the far edge cannot make x negative:
    // with cw 1000, a clip 500 wide at 700 moves to 500.
    x = std::max(0.0, x);
    if (x + w > cw)
        x = cw - w;
    y = std::max(0.0, y);
    if (y + h > ch)
        y = ch - h;
    return QRectF(x, y, w, h);
}

void ImageZoomViewDelegate::setScale(int value, int vw, int vh, double ax, double ay, bool *scaleChanged,
                                     bool *clipChanged)
{
    const int newScale = std::min(maxScale, std::max(minScale, value));
    if (scaleChanged)
        *scaleChanged = newScale != scale;
    scale = newScale;

    const double s = scale / 10000.0;
    const double nw = vw / s;
    const double nh = vh / s;
    double nx;
    double ny;
    // An empty clip contains no point, which also keeps the divisions by its width and height from
    // meeting zero.
    if (clipRect.contains(QPointF(ax, ay))) {
        // The anchor keeps its fraction of the clip. In a clip from 0 to 1000, anchor 250 lies at
        // a quarter; with nw 500 the new clip starts at 125, and 250 is again a quarter in.
        // Limiting may still shift it near an edge.
        nx = ax - (ax - clipRect.x()) * nw / clipRect.width();
        ny = ay - (ay - clipRect.y()) * nh / clipRect.height();
    } else {
        nx = std::trunc(clipRect.x() + clipRect.width() * 0.5) - nw * 0.5;
        ny = std::trunc(clipRect.y() + clipRect.height() * 0.5) - nh * 0.5;
    }
    const QRectF limited = limitClip(QRectF(nx, ny, nw, nh), contentWidth, contentHeight);
    const bool changed = !sameClip(limited, clipRect);
    if (changed)
        clipRect = limited;
    if (clipChanged)
        *clipChanged = changed;
}

bool ImageZoomViewDelegate::setClip(const QRectF &rect)
{
    const QRectF limited = limitClip(rect, contentWidth, contentHeight);
    if (sameClip(limited, clipRect))
        return false;
    clipRect = limited;
    return true;
}

bool ImageZoomViewDelegate::scrollBy(double dx, double dy)
{
    return setClip(QRectF(clipRect.x() + dx, clipRect.y() + dy, clipRect.width(), clipRect.height()));
}

QImage ImageZoomViewDelegate::thumbnail(int width, int height) const
{
    if (image.isNull())
        return QImage();
    if (image.width() < width && image.height() < height)
        return image;
    const QSize fitted = image.size().scaled(QSize(std::max(1, width), std::max(1, height)), Qt::KeepAspectRatio);
    // A very long picture can round to nothing on its short side: 10000 x 10 fitted into 100 x 100
    // gives 100 x 0, raised here to 100 x 1.
    return ScaledImageHolder::reduce(image, fitted.expandedTo(QSize(1, 1)));
}

double ImageZoomViewDelegate::draw(QPainter *painter, const QRect &source, const QRect &target, double s, double d)
{
    if (image.isNull() || contentWidth <= 0 || contentHeight <= 0)
        return 0;
    // The source in the pixels' own terms: a fitted copy has fewer than the size.
    const double kx = double(image.width()) / contentWidth;
    const double ky = double(image.height()) / contentHeight;
    const QRectF pixels(source.x() * kx, source.y() * ky, source.width() * kx, source.height() * ky);
    const double e = s * d;
    // Half size is measured against the pixels held, not the laid-out size: for a copy with kx
    // 0.25 the limit is 0.125.
    if (e >= 0.5 * kx) {
        painter->drawImage(QRectF(target), image, pixels);
        return 0;
    }
    // The exact comparison holds only if cacheScale is the very value of s * d returned earlier,
    // not one rounded on the way.
    if (!cacheImage.isNull() && cacheScale == e) {
        const QRectF cached(std::trunc(source.x() * cacheScale), std::trunc(source.y() * cacheScale),
                            std::trunc(source.width() * cacheScale), std::trunc(source.height() * cacheScale));
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(QRectF(target), cacheImage, cached);
        return 0;
    }
    // No copy for this scale yet: the image is drawn without smoothing, as in fast
    // mode, which costs about the target's pixels whatever the image's size. A
    // smooth painter wants the copy.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRectF(target), image, pixels);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return smooth ? e : 0;
}

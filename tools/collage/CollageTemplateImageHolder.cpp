/*
 * Implements the holder operations that change several fields together. Loading, restoring and
 * storing an image of another size go through clear(), which resets the fields to those of a new
 * holder, and then set what should remain. The shown image starts as the photo as loaded and
 * shares its data until a filter result replaces it.
 */
#include "CollageTemplateImageHolder.h"

#include <cmath>

namespace {

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

CollageTemplateImageHolder::CollageTemplateImageHolder() = default;

CollageTemplateImageHolder::~CollageTemplateImageHolder() = default;

void CollageTemplateImageHolder::clear()
{
    *this = CollageTemplateImageHolder();
}

void CollageTemplateImageHolder::loadImage(const QImage &image)
{
    // This drops the filter parameters as well, so a new photo starts unfiltered.
    clear();
    mOriginalImage = image;
    mImage = image;
}

void CollageTemplateImageHolder::setImage(const QImage &image)
{
    if (image.size() == mImage.size()) {
        mImage = image;
        // The display copy was made from the previous pixels and would show the old filter result
        // if it stayed.
        mDisplayImage = QImage();
        mDisplayScale = 0;
        return;
    }
    // Copied out first because clear() would wipe them; zoom, angle, flips and the shown part do
    // start afresh.
    const QImage original = mOriginalImage;
    const QVariantMap parameters = mParameters;
    clear();
    mOriginalImage = original;
    mParameters = parameters;
    mImage = image;
}

void CollageTemplateImageHolder::setFlip(bool horizontal, bool on)
{
    (horizontal ? mFlipX : mFlipY) = on;
}

void CollageTemplateImageHolder::toggleFlip(bool horizontal)
{
    bool &flag = horizontal ? mFlipX : mFlipY;
    flag = !flag;
}

QVariant CollageTemplateImageHolder::saveState() const
{
    QVariantMap map;
    if (!mOriginalImage.isNull())
        map.insert(QStringLiteral("image"), mOriginalImage);
    // An unfiltered photo shares its cache key with the original, so the same pixels are not
    // stored twice.
    if (!mImage.isNull() && mImage.cacheKey() != mOriginalImage.cacheKey())
        map.insert(QStringLiteral("filteredImage"), mImage);
    map.insert(QStringLiteral("zoom"), mZoom);
    map.insert(QStringLiteral("angle"), mAngle);
    map.insert(QStringLiteral("flipX"), mFlipX);
    map.insert(QStringLiteral("flipY"), mFlipY);
    map.insert(QStringLiteral("sourceRect"), mSourceRect);
    map.insert(QStringLiteral("sourceRectOffset"), mSourceRectOffset);
    return map;
}

void CollageTemplateImageHolder::restoreState(const QVariant &state)
{
    const QVariantMap map = state.toMap();
    const QImage image = map.value(QStringLiteral("image")).value<QImage>();
    const QImage filtered = map.value(QStringLiteral("filteredImage")).value<QImage>();
    clear();
    mOriginalImage = image;
    mImage = image.isNull() || filtered.isNull() ? image : filtered;
    // A missing zoom reads as 0 and so becomes 100.
    mZoom = qBound(100, map.value(QStringLiteral("zoom")).toInt(), 200);
    // One turn is the same picture; keeping the angle small keeps its negation defined.
    mAngle = map.value(QStringLiteral("angle")).toInt() % 360;
    mFlipX = map.value(QStringLiteral("flipX")).toBool();
    mFlipY = map.value(QStringLiteral("flipY")).toBool();
    const QRectF rect = map.value(QStringLiteral("sourceRect")).toRectF();
    if (finitePoint(rect.topLeft()) && finitePoint(rect.bottomRight()) && std::isfinite(rect.width())
        && std::isfinite(rect.height()) && rect.width() >= 0 && rect.height() >= 0)
        mSourceRect = rect;
    const QPointF offset = map.value(QStringLiteral("sourceRectOffset")).toPointF();
    if (finitePoint(offset))
        mSourceRectOffset = offset;
}

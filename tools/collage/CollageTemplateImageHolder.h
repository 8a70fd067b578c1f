#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QVariantMap>

// The photo of one collage region and its placement: the photo before and after the
// region's filters, a copy at display resolution, zoom, angle, flips, the shown part
// of the photo and the fields of a sliding change of photo. A copyable value whose
// images are shared, not duplicated. The region fits and moves it.
class CollageTemplateImageHolder
{
public:
    CollageTemplateImageHolder();
    virtual ~CollageTemplateImageHolder();
    CollageTemplateImageHolder(const CollageTemplateImageHolder &) = default;
    CollageTemplateImageHolder &operator=(const CollageTemplateImageHolder &) = default;

    void clear();
    void loadImage(const QImage &image);
    // A filter result: same size keeps the placement, another size starts it afresh.
    void setImage(const QImage &image);
    QImage originalImage() const { return mOriginalImage; }
    QImage image() const { return mImage; }
    bool hasImage() const { return !mImage.isNull(); }

    int zoom() const { return mZoom; }
    void setZoom(int zoom) { mZoom = zoom; }
    int angle() const { return mAngle; }
    void setAngle(int angle) { mAngle = angle; }
    bool flip(bool horizontal) const { return horizontal ? mFlipX : mFlipY; }
    void setFlip(bool horizontal, bool on);
    void toggleFlip(bool horizontal);
    bool isSource() const { return mIsSource; }
    void setIsSource(bool source) { mIsSource = source; }

    double scale() const { return mScale; }
    QRectF sourceRect() const { return mSourceRect; }
    QPointF sourceRectOffset() const { return mSourceRectOffset; }
    QRectF rotatedBounds() const { return mRotatedBounds; }
    QPointF slideDirection() const { return mSlideDirection; }
    double slideAmount() const { return mSlideAmount; }
    QImage displayImage() const { return mDisplayImage; }
    double displayScale() const { return mDisplayScale; }

    // "image", "zoom", "angle", "flipX", "flipY", "sourceRect", "sourceRectOffset",
    // and "filteredImage" when the shown photo is a filter result. The parameters
    // are not part of it.
    QVariant saveState() const;
    // Outside data: the zoom is kept in 100 ... 200, the angle in one turn, and
    // rectangles or offsets that are not finite (or a rectangle of negative size)
    // read as empty. Without "filteredImage" the photo shows unfiltered.
    void restoreState(const QVariant &state);

    QVariant parameter(const QString &key) const { return mParameters.value(key); }
    void setParameter(const QString &key, const QVariant &value) { mParameters.insert(key, value); }
    QVariantMap parameters() const { return mParameters; }
    void setParameters(const QVariantMap &parameters) { mParameters = parameters; }

private:
    friend class CollageTemplateRegion;

    QImage mOriginalImage;
    QImage mImage;
    QImage mDisplayImage;
    double mDisplayScale = 0;
    int mZoom = 100;
    int mAngle = 0;
    bool mFlipX = false;
    bool mFlipY = false;
    double mScale = 1.0;
    QRectF mSourceRect;
    QPointF mSourceRectOffset;
    QRectF mRotatedBounds;
    QPointF mSlideDirection;
    double mSlideAmount = 0;
    bool mIsSource = false;
    QVariantMap mParameters;
};

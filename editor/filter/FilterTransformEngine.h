#pragma once

#include "ImageMath.h"

#include <QRect>

// The base of a geometric mapping run by the "Transform" kernel: for every
// destination pixel the kernel asks transformInverse for the source position to
// sample, with the engine's overflow method, and lays partly transparent samples
// over the background colour. The destination covers transformedRect(); rect() is
// the source rectangle the mapping was made for.
class FilterTransformEngine
{
public:
    FilterTransformEngine() = default;
    virtual ~FilterTransformEngine() = default;

    FilterTransformEngine(const FilterTransformEngine &) = delete;
    FilterTransformEngine &operator=(const FilterTransformEngine &) = delete;

    virtual QRect transformedRect() const = 0;
    // The source position of destination pixel (x, y) into out[0], out[1].
    virtual void transformInverse(int x, int y, float *out) const = 0;
    // The source positions of destination pixels (x, y) .. (x + count - 1, y) into
    // out, two floats each, exactly as transformInverse gives them one by one;
    // engines override it with a loop of their own when one call per pixel costs.
    virtual void transformInverseRow(int x, int y, int count, float *out) const
    {
        for (int i = 0; i < count; ++i)
            transformInverse(x + i, y, out + 2 * i);
    }

    ImageMath::OverflowMethod overflowMethod() const { return mOverflowMethod; }
    void setOverflowMethod(ImageMath::OverflowMethod method) { mOverflowMethod = method; }
    unsigned int backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(unsigned int color) { mBackgroundColor = color; }
    QRect rect() const { return mRect; }
    void setRect(const QRect &rect) { mRect = rect; }

private:
    // Positions outside the source read the background until a user picks a method.
    ImageMath::OverflowMethod mOverflowMethod = ImageMath::OverflowNone;
    unsigned int mBackgroundColor = 0;
    QRect mRect;
};

#pragma once

#include "FilterWorker.h"

// Adds a mirror image below the photo, as if it stood on a glossy floor: the canvas
// grows by "refSize" (0.1..1) of the photo's height, the bottom of the photo is
// mirrored into the new strip and fades out towards the bottom edge with a sine
// profile ("refSlope" 1..2: the strip starts at full opacity at 1, at half at 2),
// "backgroundBrush" (a CoBrush in its saved text form) goes behind everything, and
// "refPerspective" (-0.5..0.5, a fraction of a right angle) turns the whole about a
// vertical axis (kernel "Transform"): negative values push the left edge back,
// positive ones the right edge.
class FilterReflectionWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

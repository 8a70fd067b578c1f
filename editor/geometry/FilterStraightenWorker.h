#pragma once

#include "FilterWorker.h"

// Turns the whole image by a small "angle" (degrees, clockwise) so that no empty
// corner remains: with "keepOriginalSize" the turned picture is enlarged until it
// covers the frame; without it the frame shrinks instead. Paints with QPainter on
// the calling thread into an image of its own. An angle that is a whole multiple
// of 360, or not finite, gives the source.
class FilterStraightenWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The enlargement for the turn by angle degrees of a width x height picture.
    static double scaleFactor(double angle, int width, int height);
};

#pragma once

#include "FilterWorker.h"

// Turns the whole image clockwise by "angle" degrees. Whole quarter turns copy
// pixels exactly (kernel "Rotate90x"); any other angle samples bilinearly (kernel
// "Rotate"). The result is the bounding box of the turned picture, or the
// source's size with "keepOriginalSize"; uncovered pixels show "backgroundBrush"
// (a CoBrush in its saved text form, transparent when missing) anchored at the
// result's centre. A non-finite angle gives the source.
class FilterRotateWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // Paints the whole image with the fill of "backgroundBrush".
    static void fillImage(QImage &image, const QVariantMap &parameters);
};

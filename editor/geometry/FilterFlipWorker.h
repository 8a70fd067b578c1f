#pragma once

#include "FilterWorker.h"

// Mirrors the whole image: "direction" "x" left to right, "y" upside down (kernel
// "Flip" over row bands). Any other direction gives a copy of the source.
class FilterFlipWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

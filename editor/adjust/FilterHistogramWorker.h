#pragma once

#include "FilterWorker.h"

// Counts red, green and blue of an image into the Histogram behind the pointer
// "histogram" (reset first) and returns the image unchanged; without a histogram
// it counts nothing.
class FilterHistogramWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

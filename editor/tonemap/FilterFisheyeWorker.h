#pragma once

#include "FilterWorker.h"

// The fisheye and the other circle mappings: one pass of the "Circle" kernel from
// the source into a new image of its size, the whole parameter map handed to
// every band. The output starts transparent, as "border" leaves the pixels beyond
// the circle unwritten.
class FilterFisheyeWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

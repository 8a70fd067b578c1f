#pragma once

#include "FilterWorker.h"

// Removes specks through the "Despeckle" kernel, handed the action's parameters:
// each pixel becomes a pixel of the median luminance among its window's pixels
// strictly between "black" and "white" (0 to 255), itself when there is none;
// "radius" 1 to 30, which "adaptive" lets shrink over flat areas. Cancellable
// after each row.
class FilterDespeckleWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

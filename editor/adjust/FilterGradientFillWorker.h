#pragma once

#include "FilterWorker.h"

// The gradient fill tool's worker: a linear, radial, angle or reflected gradient
// ("style"; any other text is linear) of the colour stops "gradientColor" and the
// opacity stops "gradientOpacity", eased by "smoothness" percent, turned by "angle",
// lengthened by "scale" percent, centred at "pointparameters"/"centerpos"
// (image-relative), optionally reversed, and blended over the photo by "blend" at
// "alpha" percent through the "GradientFill" kernel.
class FilterGradientFillWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

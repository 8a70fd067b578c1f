#pragma once

#include "FilterWorker.h"

// An image blended with itself, after an optional blur: "blur" is the blur radius
// for a picture whose shorter side is 960 pixels (0: none), "blend" the blend
// mode's id and "alpha" the opacity in percent. Hard mix at full opacity
// posterizes.
class FilterBlendImageWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The blur radius in pixels of a picture of that size.
    static double blurRadius(const QSize &size, int blur);
};

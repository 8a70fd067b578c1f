#pragma once

#include "FilterWorker.h"

// The gradient map tool's worker: every pixel takes the colour that the gradient
// "gradientColor" (eased by "smoothness" percent, optionally reversed) has at its
// luminance, blended over it by "blend" at "alpha" percent through the
// "GradientMap" kernel. The opacity stops only reach the table's alpha, which the
// kernel does not use.
class FilterGradientMapWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The 256 colours (non-premultiplied 0xAARRGGBB) from dark to light.
    static void makeTable(unsigned int *table, const QVariantMap &parameters);
};

#pragma once

#include "FilterWorker.h"

// The colour fill tool's worker: one colour "color" (0xAARRGGBB) laid over the
// photo by the blend mode "blend" at "alpha" percent, through the "BlendColor"
// kernel. With "alpha" 0 or absent the input itself comes back.
class FilterFillWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

#pragma once

#include "FilterWorker.h"

// The hue and saturation tool's worker: "channel" channels (the master, then the
// hue ranges) of "hue%d", "saturation%d", "lightness%d" and ranges "hr0_%d" ..
// "hr3_%d", mixed by "opacity" percent, through the "HueSaturation" kernel. With
// "process" 0 or absent nothing is adjusted and the input itself comes back.
class FilterHueSaturationWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The ranges of the tool's panel, for the ten channels the kernel has.
    FilterParamSpec parameterSpec() const override;
};

#pragma once

#include "FilterWorker.h"

// The selective colour tool's worker: "channel" colour classes of "cyan%d",
// "magenta%d", "yellow%d" and "black%d", the "relative" or absolute method and the
// "opacity" mix, through the "SelectiveColor" kernel. With "process" 0 or absent
// nothing is adjusted and the input itself comes back.
class FilterSelectiveColorWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The ranges of the tool's panel, for the ten classes the kernel has room for.
    FilterParamSpec parameterSpec() const override;
};

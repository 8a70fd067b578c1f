#pragma once

#include "FilterWorker.h"

// The white balance worker: "color" (an ARGB colour that ought to be neutral)
// gives the temperature and tint of a prepared FilterWhiteBalanceEngine, which
// the "WhiteBalance" kernel applies to every pixel; "preserve_luminosity" keeps
// each pixel's luminance. No preset levels, no batch parameters.
class FilterWhiteBalanceWorker : public FilterWorker
{
public:
    // A new premultiplied image of the source's size.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
